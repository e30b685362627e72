#pragma once

// The options block that every register print screen shares: what to print (the whole register
// on blank sheets, only the movements on sheets already stamped, only the headings the customs
// office stamps, the headings with a test page), the period, the stamping settings kept per
// register kind, the cover, the per-sheet stamping heading and the hand-written grid.
//
// The logic works on plain values (RegisterOptionValues, RegisterJob) so that it is tested
// without a window; RegisterOptionsBlock is only the controls that show and edit those values.

#include "prints/ReportFrame.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace store {
class Context;
struct UserRecord;
} // namespace store

namespace prints {

enum class PrintMode { Blank = 0, PreStamped = 1, Headings = 2, TestPage = 3 };

// What differs between the register screens in the block.
struct RegisterKind {
    QString settingsFile;   // in the data folder: PROT.CTT, PROT.MPR or PROT.CND
    QString extension;      // of the year's register file: CTT, MPR, CND
    int firstYear = 2000;   // the years the dates may fall in
    int lastYear = 2100;
    bool manualVersion = true; // the "Versione MANUALE" box is offered
};

RegisterKind WortRegisterKind();

// The contents of the block's controls.
struct RegisterOptionValues {
    int option = 1;          // RTIPO: 0 blank sheets, 1 pre-stamped sheets, 2 headings only
    QString from;            // MDADA, "DD/MM/YYYY"
    QString to;              // MDAAL
    QString protocol;        // ST12502
    QString protocolLine;    // INTERI2
    QString year;            // INTERI0
    QString sheets;          // MFOGLI
    QString firstPage;       // IDAPAG
    QString sheetsSuffix;    // DIFOGLI
    bool testPage = false;   // CTEST
    QString authorisation;   // ST12500
    QString office;          // ST12501
    bool manual = false;     // CMANUALE
};

// The values a screen starts from when it is shown: option 1, this month up to today, the
// financial year (the next one from November), the stamping texts kept in the settings file and
// the company's customs office from TA03. Throws store::IoError on an unreadable file.
RegisterOptionValues ProposeOptions(store::Context& ctx, const RegisterKind& kind);

// The financial year proposed on `today`: its year, or the next one in November and December.
int ProposedFinancialYear(double today);

// The control the focus goes back to when a check fails.
enum class OptionsField { None, From, To, Sheets };

// The checks of the two dates, in their order: a readable from date in the kind's years, a
// readable to date, the same year, not before the from date.
OptionsField CheckDates(const RegisterOptionValues& values, const RegisterKind& kind);

// The dates' checks, then with option 2 at least one sheet.
OptionsField CheckForConfirm(const RegisterOptionValues& values, const RegisterKind& kind);

// The number of sheets to head: MFOGLI with option 2, otherwise 1.
int SheetCount(const RegisterOptionValues& values);

// The text printed after a sheet's number: " di " + sheets + " Es. Fin. " + year.
QString SheetsSuffixText(const RegisterOptionValues& values);

// Rewrites the kind's settings file with the one record of the typed stamping data (through
// `ProtRecord`). Throws store::IoError.
void SaveStampingSettings(store::Context& ctx, const RegisterKind& kind, const RegisterOptionValues& values);

// One report's options, taken from checked values.
struct RegisterJob {
    PrintMode mode = PrintMode::PreStamped;
    double from = 0;       // day numbers
    double to = 0;
    QString yearText;      // the year of the from date
    int pageCounter = -1;  // the last page number printed; -1: no page numbers
    int sheets = 1;
    int protocolLine = 0;
    QString protocol;      // ST12502
    QString authorisation; // ST12500
    QString office;        // ST12501
    QString financialYear; // INTERI0
    QString sheetsSuffix;  // DIFOGLI
    bool manual = false;

    bool numbered() const { return pageCounter >= 0; }
};

// Call only on values that pass CheckForConfirm.
RegisterJob MakeRegisterJob(const RegisterOptionValues& values, const RegisterKind& kind);

// The text is printed when it holds more than blanks and is not the single character "!".
bool IsPrintableStampText(const QString& text);

// ---- Drawing ---------------------------------------------------------------------------------

// Each register's part in the stamping pages.
struct RegisterLayout {
    PageStyle style;        // the register's base font and margins
    QString firstTitle;     // the cover's first line
    QString coverTitle;
    // The register's heading of a sheet (title lines, page number, boxes) on a fresh page.
    std::function<void(ReportCanvas&, RegisterJob&)> sheetHeading;
    // The empty ruled grid of the hand-written version, after a sheet heading.
    std::function<void(ReportCanvas&)> emptyGrid;
};

// The cover page (it ends with a new page).
void DrawCover(ReportCanvas& canvas, const RegisterLayout& layout, const RegisterJob& job,
               const store::UserRecord& company);

// "Pagina " + the next page number + the sheets' suffix, right at RIGHT - u on line y (10 pt),
// when the job numbers its pages; the counter moves on.
void DrawPageNumber(ReportCanvas& canvas, const PageGeometry& base, RegisterJob& job, double y);

// The office box and the company box with their labels on line y, in 10 pt (u of 10 pt, the
// page's LEFT, C and RIGHT). The sheet headings also carry the authorisation in the office box.
void DrawStampingBoxes(ReportCanvas& canvas, const PageGeometry& base, const RegisterJob& job,
                       const store::UserRecord& company, double y, bool withAuthorisation);

// The sheet heading of the wort and packaged-product registers: the first title and the register
// title in 14 pt bold on lines 3 and 4 (14 pt), then the page number and the boxes below them.
void DrawTwoLineSheetHeading(ReportCanvas& canvas, const PageGeometry& base, RegisterJob& job,
                             const store::UserRecord& company, const QString& firstTitle,
                             const QString& registerTitle);

// On pre-stamped sheets: the stamping protocol on its line, when there is one to print.
void DrawProtocolLine(ReportCanvas& canvas, const PageGeometry& base, const RegisterJob& job);

// Modes 2 and 3: the cover, then one sheet heading per sheet, each followed by the empty grid
// in the hand-written version. The last sheet does not start a new page.
void PrintStampingSheets(ReportCanvas& canvas, const RegisterLayout& layout, RegisterJob& job,
                         const store::UserRecord& company);

// The row rules of a hand-written grid: from `firstRule` one every 2 LH across the page, as long
// as the previous one lies above the break line. Returns the last, where the column rules end.
double DrawEmptyRows(ReportCanvas& canvas, const PageGeometry& page, double firstRule);

// What follows the stamping pages of a job.
enum class RegisterRows { None, Register, TestPage };

// Modes 2 and 3 print the cover and the sheet headings; mode 3 then starts the test page on a new
// page and turns the job into it (blank sheets, numbered from 1, the test page's period). Modes 0
// and 1 print nothing here. Says which rows the register prints next.
RegisterRows PrintStampingPart(ReportCanvas& canvas, const store::Context& ctx, const RegisterLayout& layout,
                               const RegisterKind& kind, RegisterJob& job, const store::UserRecord& company);

// The period of the test page: the job's dates, or the whole previous year when the register
// file of the dates' year is missing or empty.
std::pair<double, double> TestPagePeriod(const store::Context& ctx, const RegisterKind& kind, double from, double to);

// Turns a job of mode 3 into the mode-0 test page that follows the headings: numbered from 1,
// with the test page's period.
void PrepareTestPage(const store::Context& ctx, const RegisterKind& kind, RegisterJob& job);

// ---- The block of controls -------------------------------------------------------------------

class RegisterOptionsBlock final : public QWidget {
    Q_OBJECT

public:
    RegisterOptionsBlock(const RegisterKind& kind, QWidget* parent = nullptr);

    void setValues(const RegisterOptionValues& values);
    // The values a screen proposes when it is shown; "Versione MANUALE" keeps the state the user
    // left it in.
    void showProposal(RegisterOptionValues values);
    RegisterOptionValues values() const;

    int option() const;
    void setOption(int option);

    // Shows the controls of the selected option and gives the focus to its first field.
    void applyVisibility();

    // Puts the focus on the control a check pointed at.
    void focusField(OptionsField field);

    QGroupBox* RTIPO = nullptr;
    QButtonGroup* rtipoGroup = nullptr;
    QRadioButton* RTIPO0 = nullptr;
    QRadioButton* RTIPO1 = nullptr;
    QRadioButton* RTIPO2 = nullptr;
    QLabel* LMDADA = nullptr;
    QLineEdit* MDADA = nullptr;
    QLabel* LMDAAL = nullptr;
    QLineEdit* MDAAL = nullptr;
    QLabel* LST12502 = nullptr;
    QLineEdit* ST12502 = nullptr;
    QLabel* LINTERI2 = nullptr;
    QLineEdit* INTERI2 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* LINTERI0 = nullptr;
    QLineEdit* INTERI0 = nullptr;
    QLabel* LMFOGLI = nullptr;
    QLineEdit* MFOGLI = nullptr;
    QLabel* LIDAPAG = nullptr;
    QLineEdit* IDAPAG = nullptr;
    QLineEdit* DIFOGLI = nullptr;
    QCheckBox* CTEST = nullptr;
    QLabel* LST12500 = nullptr;
    QLineEdit* ST12500 = nullptr;
    QLabel* LST12501 = nullptr;
    QLineEdit* ST12501 = nullptr;
    QCheckBox* CMANUALE = nullptr;

private:
    RegisterKind kind_;
};

} // namespace prints
