#pragma once

#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <string>

namespace testing_support {

// A folder of its own for one test, removed afterwards.
class TempDir {
public:
    TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    QTemporaryDir dir_;
    std::filesystem::path path_;
};

// Whole-file helpers for fixtures written independently of the codecs.
std::string readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const std::string& bytes);
// Every file of a folder (not its subfolders) by name with its bytes: what a failed change must
// leave exactly as it was, with no file added or removed.
std::map<std::string, std::string> folderBytes(const std::filesystem::path& folder);
// Bytes from hex text; blanks and line breaks between the digit pairs are ignored.
std::string fromHex(std::string_view hex);

} // namespace testing_support
