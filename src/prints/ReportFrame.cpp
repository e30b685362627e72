/*
 * Prepares a print job, has the report generated once and hands the result to the preview or to a
 * PDF file. RunReport takes printer, paper and folder from the context by way of PrepareJob, then
 * generates and previews. The letter functions need no context: they build an A4 job themselves.
 * BusyGuard is separate, and keeps a screen from starting a second report while one is running.
 */
#include "prints/ReportFrame.h"

#include "platform/Printers.h"
#include "platform/Prompt.h"
#include "prints/FontMeasurer.h"
#include "store/Context.h"
#include "store/Cp1252.h"
#include "store/FileIo.h"
#include "store/IoError.h"

#include <QPrinterInfo>

namespace prints {

ReportSetup LetterSetup()
{
    return ReportSetup{Orientation::Portrait, true, kLetterTitle};
}

std::vector<InstalledPrinter> InstalledPrinters(const store::Context& ctx)
{
    std::vector<InstalledPrinter> out;
    for (const QString& name : ctx.printers().names()) {
        // The system keeps no port beside a printer here; its description (maker and model, or
        // what the administrator wrote) is what the user may have typed instead.
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        out.push_back({name, info.isNull() ? QString() : info.description()});
    }
    return out;
}

QString MatchPrinter(const QString& wanted, const std::vector<InstalledPrinter>& installed)
{
    // An empty text would be "contained" in every name and pick the first printer at random.
    if (wanted.trimmed().isEmpty())
        return {};
    // Exact names get a full pass first: with "Office 2" and "Office" installed in that order,
    // "Office" must find the second, though the first contains it too.
    for (const InstalledPrinter& printer : installed)
        if (printer.name == wanted)
            return printer.name;
    for (const InstalledPrinter& printer : installed)
        if (printer.name.contains(wanted, Qt::CaseInsensitive) ||
            printer.description.contains(wanted, Qt::CaseInsensitive))
            return printer.name;
    return {};
}

std::optional<QString> ReadPrinterSetting(const store::Context& ctx)
{
    QByteArray bytes;
    try {
        bytes = store::ReadFileBytes(ctx.DataFolder / "STAMPANTE.TXT");
    } catch (const store::IoError&) {
        return std::nullopt;
    }
    if (bytes.isEmpty())
        return std::nullopt;
    // Without a newline the whole file is the line. "Office\r\nspare" gives "Office"; a file that
    // starts with a newline gives an empty text, which MatchPrinter turns down.
    QByteArray line = bytes.left(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n'));
    if (line.endsWith('\r'))
        line.chop(1);
    return store::Cp1252ToUnicode(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
}

QString ReportPrinterName(const store::Context& ctx)
{
    if (const std::optional<QString> wanted = ReadPrinterSetting(ctx)) {
        const QString chosen = MatchPrinter(*wanted, InstalledPrinters(ctx));
        if (!chosen.isEmpty())
            return chosen;
    }
    // Reached both when there is no setting and when it matches no installed printer.
    return ctx.printers().defaultName();
}

namespace {

QPageSize PrinterPaper(const QString& printerName)
{
    if (!printerName.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
        // An unknown printer or one without a valid default size falls through to A4.
        if (!info.isNull() && info.defaultPageSize().isValid())
            return info.defaultPageSize();
    }
    return QPageSize(QPageSize::A4);
}

} // namespace

ReportJob PrepareJob(const store::Context& ctx, const ReportSetup& setup)
{
    ReportJob job;
    job.title = setup.title;
    job.printerName = ReportPrinterName(ctx);
    // Needs printerName, so the printer has to be chosen before the paper.
    job.format.paper = setup.a4Paper ? QPageSize(QPageSize::A4) : PrinterPaper(job.printerName);
    job.format.orientation = setup.orientation;
    job.pdfFolder = UserDocumentsFolder();
    return job;
}

bool RunReport(store::Context& ctx, const ReportSetup& setup, const ReportGenerator& generate,
               const TextMeasurer* measurer)
{
    ReportDocument document;
    try {
        // The set-up runs inside the try as well, so an I/O error from it also ends in the
        // message.
        document = GenerateDocument(PrepareJob(ctx, setup), measurer ? *measurer : StandardMeasurer(), generate);
    } catch (const store::IoError& error) {
        ctx.prompt().showMessage(error.text());
        return false;
    }
    // Outside the try: an error thrown by the preview is not caught here. The document stays alive
    // until show returns.
    ctx.reportPreview().show(document);
    return true;
}

ReportDocument GenerateLetter(const ReportGenerator& generate, const TextMeasurer* measurer)
{
    const ReportSetup setup = LetterSetup();
    // Printer name and PDF folder stay empty; writing the PDF uses neither.
    ReportJob job;
    job.title = setup.title;
    job.format.paper = QPageSize(QPageSize::A4);
    job.format.orientation = setup.orientation;
    return GenerateDocument(job, measurer ? *measurer : StandardMeasurer(), generate);
}

ReportDocument WriteLetterPdf(const std::filesystem::path& file, const ReportGenerator& generate,
                              const TextMeasurer* measurer)
{
    ReportDocument document = GenerateLetter(generate, measurer);
    WriteReportPdf(document, file);
    return document;
}

// Remembers whether this guard took the flag. A second guard on a busy flag gets acquired_ false,
// and its destructor then leaves the flag set for the first one.
BusyGuard::BusyGuard(BusyFlag& flag) : flag_(flag), acquired_(!flag.busy_)
{
    if (acquired_)
        flag_.busy_ = true;
}

BusyGuard::~BusyGuard()
{
    if (acquired_)
        flag_.busy_ = false;
}

} // namespace prints
