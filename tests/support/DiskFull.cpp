/*
 * Checks that a failed save left the registers folder untouched and told the user so. The second
 * function provokes the failure with a file size limit, then passes the folder and the last
 * message to the first.
 */
#include "support/DiskFull.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace testing_support {

void ExpectRegistersLeftAsTheyWere(const std::map<std::string, std::string>& before,
                                   const std::filesystem::path& registers, const QString& error)
{
    // Compared inside EXPECT_TRUE, so a failure does not print the bytes of every file.
    EXPECT_TRUE(folderBytes(registers) == before);
    EXPECT_TRUE(error.contains(QStringLiteral("i registri sono rimasti come erano"))) << error.toStdString();
}

void ExpectConfirmRefusedOnAFullDisk(const std::map<std::string, std::string>& before,
                                     const std::filesystem::path& registerFile, const std::function<void()>& confirm,
                                     const std::function<QStringList()>& messages)
{
    {
        // A register of 1000 bytes may then reach only 999, so even an unchanged rewrite fails.
        // The file must already exist, and the limit ends with this block.
        const DiskFullAt full(std::filesystem::file_size(registerFile) - 1);
        confirm();
    }
    const QStringList shown = messages();
    // Stops here when nothing was shown, since last() needs a non-empty list.
    ASSERT_FALSE(shown.isEmpty());
    ExpectRegistersLeftAsTheyWere(before, registerFile.parent_path(), shown.last());
    EXPECT_TRUE(shown.last().contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << shown.last().toStdString();
}

} // namespace testing_support
