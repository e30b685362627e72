#pragma once

#include <QTemporaryDir>

#include <filesystem>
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
// Bytes from hex text; blanks and line breaks between the digit pairs are ignored.
std::string fromHex(std::string_view hex);

} // namespace testing_support
