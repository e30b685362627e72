/*
 * Gives a test its own temporary folder and helpers that move whole files as exact bytes. Files
 * are opened in binary mode, so line endings pass through unchanged.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

// path_ is taken from dir_, which works because dir_ is declared first and is therefore
// constructed first.
TempDir::TempDir() : path_(dir_.path().toStdString())
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

std::string readBytes(const std::filesystem::path& file)
{
    // A file that cannot be opened gives an empty string, just like an empty file.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::string> folderBytes(const std::filesystem::path& folder)
{
    // The map sorts by name, so two snapshots compare equal whatever order the directory is listed
    // in.
    std::map<std::string, std::string> files;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = readBytes(entry.path());
    return files;
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state, so this one test covers it as well.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::string fromHex(std::string_view hex)
{
    std::string out;
    // Holds the first digit of a pair, or -1 between pairs: "4a" stores 4, then appends 4 * 16 +
    // 10 = 74.
    int high = -1;
    for (char c : hex) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        // Both cases of a letter give the same value: 'F' is lowered to 'f', and 102 - 97 + 10 =
        // 15.
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                   : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        if (v < 0 || v > 15)
            throw std::invalid_argument("not a hex digit");
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("odd number of hex digits");
    return out;
}

} // namespace testing_support
