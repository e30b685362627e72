#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace store {
class Context;
}

namespace prints {

// The CSV copy of a search, in the work folder: a header line, then one line per printed row.
// Code page 1252, lines ended by CR LF, every field followed by ";" (the last one too). The lines
// are gathered as the rows are printed and written at `close`, checked with the system, so that
// a full disk is reported rather than leaving a copy cut short.
//
// Texts are written as held, except that a text holding ";", a double quote or a line break is
// put in double quotes (inner quotes doubled), so that it stays one field, and a text starting
// with "=", "+", "-", "@", a tab or a carriage return gets a leading "'", so that a spreadsheet shows it instead of
// running it as a formula. Numbers are never quoted: a decimal comma and no thousands
// separator; dates "DD/MM/YYYY".
class CsvCopy {
public:
    // Creates the file anew; a previous copy is overwritten. Throws store::IoError.
    explicit CsvCopy(const std::filesystem::path& path);
    ~CsvCopy();
    CsvCopy(const CsvCopy&) = delete;
    CsvCopy& operator=(const CsvCopy&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The fields of the line being built.
    CsvCopy& text(const QString& value);
    CsvCopy& number(double value, int decimals);
    // A number as the reports print it: Italian format with "." thousands separators.
    CsvCopy& printedNumber(double value, int decimals);
    CsvCopy& integer(long long value);
    CsvCopy& date(double dayNumber);

    // Ends the line and writes it. Throws store::IoError.
    void endLine();
    // A header line of texts; a few copies end it without the final ";".
    void header(const QStringList& titles, bool finalSeparator = true);
    // Writes the file, reporting what the system could not write. Throws store::IoError.
    void close();

private:
    void field(const QByteArray& bytes);

    std::filesystem::path path_;
    QByteArray content_;
    QByteArray line_;
    bool open_ = true;
};

// The text field as the CSV copy writes it (Unicode; the file holds it in code page 1252).
QString CsvText(const QString& value);

// TempFolder/<fileName>; throws store::IoError when the name is not a plain file name.
std::filesystem::path CsvCopyPath(const store::Context& ctx, const QString& fileName);

// The label of a search screen that names its CSV copy: "Ricerca salvata in: " and the path.
QString CsvSavedText(const std::filesystem::path& path);

// "apri il file": hands the CSV copy to the desktop, which opens it in the user's spreadsheet.
// False when that failed.
bool OpenCsvCopy(store::Context& ctx, const std::filesystem::path& path);

} // namespace prints
