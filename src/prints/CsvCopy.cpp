#include "prints/CsvCopy.h"

#include "platform/Launcher.h"
#include "store/Context.h"
#include "store/Cp1252.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Paths.h"

#include <QDir>
#include <QUrl>

namespace prints {

namespace {

QByteArray Cp1252(const QString& text)
{
    const std::string bytes = store::UnicodeToCp1252(text);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

QString CsvText(const QString& value)
{
    QString out = value;
    // A spreadsheet also runs a formula after a leading tab or carriage return, which texts
    // imported from other programs can carry.
    if (!out.isEmpty() && QStringView(u"=+-@\t\r").contains(out[0]))
        out.prepend(u'\'');
    if (out.contains(u';') || out.contains(u'"') || out.contains(u'\n') || out.contains(u'\r')) {
        out.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        out = u'"' + out + u'"';
    }
    return out;
}

CsvCopy::CsvCopy(const std::filesystem::path& path) : path_(path)
{
    store::WriteFileAtomically(path_, QByteArray()); // anew, and a folder that cannot take it is said now
}

CsvCopy::~CsvCopy()
{
    try {
        close();
    } catch (const store::IoError&) {
        // Left by an error that already ends the action; that error is the one shown.
    }
}

void CsvCopy::field(const QByteArray& bytes)
{
    line_ += bytes;
    line_ += ';';
}

CsvCopy& CsvCopy::text(const QString& value)
{
    field(Cp1252(CsvText(value)));
    return *this;
}

CsvCopy& CsvCopy::number(double value, int decimals)
{
    field(store::FloatToCommaString(decimals, value).toLatin1());
    return *this;
}

CsvCopy& CsvCopy::printedNumber(double value, int decimals)
{
    field(store::FormatItalianNumber(0, decimals, value).toLatin1());
    return *this;
}

CsvCopy& CsvCopy::integer(long long value)
{
    field(QByteArray::number(value));
    return *this;
}

CsvCopy& CsvCopy::date(double dayNumber)
{
    field(store::FormatItalianDate(dayNumber).toLatin1());
    return *this;
}

void CsvCopy::endLine()
{
    line_ += "\r\n";
    content_ += line_;
    line_.clear();
}

void CsvCopy::header(const QStringList& titles, bool finalSeparator)
{
    for (const QString& title : titles)
        text(title);
    if (!finalSeparator && line_.endsWith(';'))
        line_.chop(1);
    endLine();
}

void CsvCopy::close()
{
    if (!open_)
        return;
    open_ = false;
    store::WriteFileAtomically(path_, content_);
}

std::filesystem::path CsvCopyPath(const store::Context& ctx, const QString& fileName)
{
    // Only a plain name: never a way out of the work folder ("../", a folder, an absolute path).
    if (!store::IsPlainFileName(fileName))
        throw store::IoError(QStringLiteral("Nome non valido per la copia CSV: \"%1\"").arg(fileName));
    return ctx.TempFolder / store::PathFromText(fileName);
}

QString CsvSavedText(const std::filesystem::path& path)
{
    return QStringLiteral("Ricerca salvata in: ") + QDir::toNativeSeparators(store::PathText(path));
}

bool OpenCsvCopy(store::Context& ctx, const std::filesystem::path& path)
{
    return ctx.launcher().openUrl(QUrl::fromLocalFile(store::PathText(path)));
}

} // namespace prints
