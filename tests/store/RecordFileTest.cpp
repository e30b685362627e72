/*
 * Exercises the fixed-size record files of the store against real files, each test in a TempDir of
 * its own. Records go in through writeAll, append and writeAt and are checked twice over: through
 * readAll, read and count, and as raw bytes on disk, so that a layout error cannot hide behind
 * matching read and write code. The refusals matter as much as the successes: a file whose length
 * is not a whole number of records may be read but not changed, and failures surface as IoError.
 */
#include "store/IoError.h"
#include "store/RecordCodec.h"
#include "store/RecordFile.h"
#include "support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <filesystem>

using namespace store;
using testing_support::readBytes;
using testing_support::TempDir;
using testing_support::writeBytes;

namespace {

// Number, lot and date all follow from the arguments, so records with different numbers differ in
// DATMOV too: number 3 gives 45003.
MovementRecord movement(int number, const char* lot)
{
    MovementRecord m;
    InitMovement(m);
    m.Number = number;
    m.LMOSTO = lot;
    m.DATMOV = 45000 + number;
    return m;
}

// The expected on-disk form of one record, for comparison with a slice of the file.
std::string encodedBytes(const MovementRecord& m)
{
    const auto b = EncodeRecord(m);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

} // namespace

TEST(RecordFile, MissingFileReadsAsEmpty)
{
    TempDir dir;
    MovementFile file(dir / "2024.CTT");
    EXPECT_FALSE(file.exists());
    EXPECT_TRUE(file.readAll().empty());
    EXPECT_EQ(file.count(), 0);
    EXPECT_FALSE(file.read(0).has_value());
    EXPECT_FALSE(file.isDamaged());
    EXPECT_FALSE(file.exists()); // reading creates nothing
}

TEST(RecordFile, RecordKLiesAtKTimesTheSize)
{
    TempDir dir;
    MovementFile file(dir / "2024.CND");
    file.writeAll({movement(1, "A"), movement(2, "B")});
    file.append(movement(3, "C"));

    const std::string bytes = readBytes(file.path());
    // Record k starts at byte k * 552, so the second record is at 552 and the third at 1104, with
    // no header before the first.
    ASSERT_EQ(bytes.size(), 3u * 552u);
    EXPECT_EQ(bytes.substr(552, 552), encodedBytes(movement(2, "B")));
    EXPECT_EQ(bytes.substr(1104, 552), encodedBytes(movement(3, "C")));

    // Overwriting the middle record must leave both neighbours in place, hence the checks of
    // records 0 and 2 below.
    file.writeAt(1, movement(20, "Z"));
    const std::vector<MovementRecord> all = file.readAll();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].Number, 1);
    EXPECT_EQ(all[1].Number, 20);
    EXPECT_EQ(all[1].LMOSTO, "Z");
    EXPECT_EQ(all[2].Number, 3);
    EXPECT_EQ(file.read(2)->LMOSTO, "C");
    EXPECT_FALSE(file.read(3).has_value());
}

TEST(RecordFile, WriteAllReplacesTheWholeContentAndLeavesNoWorkFile)
{
    TempDir dir;
    MovementFile file(dir / "2024.MPR");
    file.writeAll({movement(1, "A"), movement(2, "B"), movement(3, "C")});
    file.writeAll({movement(2, "B")});
    EXPECT_EQ(file.count(), 1);
    // Listing the folder, not just the register, shows up a work file left behind under another
    // name.
    EXPECT_EQ(QDir(PathText(dir.path())).entryList(QDir::Files), QStringList{QStringLiteral("2024.MPR")});

    // Writing no records empties the file but does not remove it.
    file.writeAll({});
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(file.byteSize(), 0);
}

TEST(RecordFile, DamagedFileIsReadWholeAndNeverRewritten)
{
    TempDir dir;
    MovementFile file(dir / "2024.CTT");
    file.writeAll({movement(1, "A"), movement(2, "B")});
    // Two whole records and 100 stray bytes: 2 * 552 + 100 = 1204, which is not a multiple of 552.
    // Reading still yields the two whole records.
    const std::string damaged = readBytes(file.path()) + std::string(100, '\x7F');
    writeBytes(file.path(), damaged);

    EXPECT_TRUE(file.isDamaged());
    ASSERT_EQ(file.readAll().size(), 2u);
    EXPECT_EQ(file.readAll()[1].LMOSTO, "B");

    EXPECT_THROW(file.requireWhole(), IoError);
    EXPECT_THROW(file.writeAll({movement(1, "A")}), IoError);
    EXPECT_THROW(file.append(movement(3, "C")), IoError);
    EXPECT_THROW(file.writeAt(0, movement(9, "X")), IoError);
    // One comparison after all the refused calls proves that none of them changed a byte, not even
    // by cutting off the stray tail.
    EXPECT_EQ(readBytes(file.path()), damaged);

    try {
        file.requireWhole();
    } catch (const IoError& e) {
        EXPECT_TRUE(e.text().contains(PathText(file.path())));
        // The message carries the actual file size in bytes.
        EXPECT_TRUE(e.text().contains(QStringLiteral("1204")));
    }
}

TEST(RecordFile, WritingPastTheEndIsRefused)
{
    TempDir dir;
    MovementFile file(dir / "2024.DER");
    // The file has no records yet, so index 1 would leave a gap. Index 0 equals the count and is
    // accepted as an append.
    EXPECT_THROW(file.writeAt(1, movement(1, "A")), IoError);
    EXPECT_THROW(file.writeAt(-1, movement(1, "A")), IoError);
    file.writeAt(0, movement(1, "A"));
    EXPECT_EQ(file.count(), 1);
}

TEST(RecordFile, CreateIfMissingMakesAnEmptyFileAndKeepsAnExistingOne)
{
    TempDir dir;
    ConfigFile file(dir / "TA03.TAB");
    file.createIfMissing();
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(file.byteSize(), 0);

    ConfigRecord c;
    c.ST1250[0] = "X";
    file.append(c);
    // The second call meets a file with a record in it and must not empty it.
    file.createIfMissing();
    EXPECT_EQ(file.count(), 1);
    EXPECT_EQ(file.read(0)->ST1250[0], "X");
}

TEST(RecordFile, FailuresAreIoErrorsNamingTheFile)
{
    TempDir dir;
    // The parent folder does not exist, and neither writeAll nor append may create it silently.
    MovementFile inMissingFolder(dir / "NO_SUCH_FOLDER" / "2024.CTT");
    try {
        inMissingFolder.writeAll({movement(1, "A")});
        FAIL() << "writing into a missing folder must fail";
    } catch (const IoError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("2024.CTT")));
    }
    EXPECT_THROW(inMissingFolder.append(movement(1, "A")), IoError);

    // A folder where a file is expected cannot be read.
    std::filesystem::create_directory(dir / "2025.CTT");
    EXPECT_THROW(MovementFile(dir / "2025.CTT").readAll(), IoError);
}
