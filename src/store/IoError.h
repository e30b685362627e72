#pragma once

#include <QString>

#include <filesystem>
#include <stdexcept>

namespace store {

// A failing read or write of a data file. It ends the current action: the menu action or button
// that started it catches it and shows its text; it never crosses the event loop.
class IoError : public std::runtime_error {
public:
    explicit IoError(const QString& text);
    const QString& text() const { return text_; }

private:
    QString text_;
};

QString PathText(const std::filesystem::path& path);
std::filesystem::path PathFromText(const QString& text);

} // namespace store
