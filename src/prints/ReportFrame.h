#pragma once

// The frame every print of the program runs in: the printer and page set-up before printing,
// one generation into a recorded document, then the preview (or a PDF file for the letters).
//
//   prints::BusyGuard busy(busy_);            // screens that keep a busy flag
//   if (!busy) return;
//   prints::RunReport(ctx, {prints::Orientation::Landscape}, [&](prints::ReportCanvas& canvas) {
//       prints::PageCycle cycle(canvas, {.fontSize = 8, .a = 80, .b = 80}, hooks);
//       ...
//       cycle.finish();
//   });

#include "prints/CsvCopy.h"
#include "prints/PageFrame.h"
#include "prints/ReportCanvas.h"
#include "prints/ReportDocument.h"
#include "prints/ReportOutput.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace store {
class Context;
}

namespace prints {

inline const QString kReportTitle = QStringLiteral("ReportPrinter Report");
inline const QString kLetterTitle = QStringLiteral("fattura");

// A report's fixed settings.
struct ReportSetup {
    Orientation orientation = Orientation::Landscape;
    bool a4Paper = false; // letters ask for A4; the reports use the printer's paper
    QString title = kReportTitle;
};

// The set-up of the letters sent by certified mail: A4 portrait, titled "fattura".
ReportSetup LetterSetup();

// ---- Printer choice --------------------------------------------------------------------------

struct InstalledPrinter {
    QString name;
    QString description; // what the system says of it besides the name (may be empty)
};

// The printers installed, in the system's order, from the context's printer list.
std::vector<InstalledPrinter> InstalledPrinters(const store::Context& ctx);

// The printer that a setting names: the one with exactly that name; failing that, the first
// whose name or description contains the text, ignoring case. Empty when none matches or the
// text is blank, which keeps the printer in use.
QString MatchPrinter(const QString& wanted, const std::vector<InstalledPrinter>& installed);

// The first line of DATI_GEN/STAMPANTE.TXT; nothing when the file is missing, unreadable or empty.
std::optional<QString> ReadPrinterSetting(const store::Context& ctx);

// The printer the reports go to: the one STAMPANTE.TXT names when it matches an installed
// printer, else the system's default. Never shows a message.
QString ReportPrinterName(const store::Context& ctx);

// The set-up before printing: the printer, its paper (A4 when asked for or when the printer's
// is unknown) in the report's orientation, the job's title.
ReportJob PrepareJob(const store::Context& ctx, const ReportSetup& setup);

// ---- Running a report ------------------------------------------------------------------------

// Sets the job up, generates the report once and shows it in the context's report preview.
// An I/O error thrown while generating ends the report with its message and no
// preview (false); anything else thrown passes through. `measurer` defaults to the real fonts.
bool RunReport(store::Context& ctx, const ReportSetup& setup, const ReportGenerator& generate,
               const TextMeasurer* measurer = nullptr);

// A letter generated on A4 portrait, not yet written anywhere.
ReportDocument GenerateLetter(const ReportGenerator& generate, const TextMeasurer* measurer = nullptr);

// A letter: generated on A4 portrait and written straight to `file`. Throws store::IoError.
// Returns the document, for a letter that is also previewed.
ReportDocument WriteLetterPdf(const std::filesystem::path& file, const ReportGenerator& generate,
                              const TextMeasurer* measurer = nullptr);

// ---- Busy flag of report screens -------------------------------------------------------------

// Set while a screen's report is being generated, so that a second click does nothing.
class BusyFlag {
public:
    bool busy() const { return busy_; }
    // When the screen is shown again.
    void clear() { busy_ = false; }

private:
    friend class BusyGuard;
    bool busy_ = false;
};

// Takes the flag when it is free and gives it back when it goes out of scope, whichever way the
// report ends. Test it before doing anything: a guard that did not take the flag means another
// report is running.
class BusyGuard {
public:
    explicit BusyGuard(BusyFlag& flag);
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    bool acquired() const { return acquired_; }
    explicit operator bool() const { return acquired_; }

private:
    BusyFlag& flag_;
    bool acquired_;
};

} // namespace prints
