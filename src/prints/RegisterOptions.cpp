/*
 * Turns what the user picks on a register print screen into a print job and draws the pages that
 * customs stamps. Values travel one way: ProposeOptions fills a RegisterOptionValues,
 * RegisterOptionsBlock shows and returns it, CheckForConfirm vets it, and MakeRegisterJob converts
 * it into the RegisterJob that the drawing functions take. PrintStampingPart then prints the cover
 * and sheet headings if the mode asks for them and tells the caller which rows come next. The job
 * is changed along the way: its page counter advances with each number drawn, and a test page
 * replaces its mode, period and numbering. The stamping texts outlast a print through the kind's
 * settings file, written by SaveStampingSettings and read back by ProposeOptions.
 */
#include "prints/RegisterOptions.h"

#include "kit/EntryKit.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordFile.h"
#include "store/Records.h"
#include "store/Tables.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>

namespace prints {

RegisterKind WortRegisterKind()
{
    // The fields are filled by position, so this list must follow the declaration order of
    // RegisterKind.
    return {QStringLiteral("PROT.CTT"), QStringLiteral("CTT"), 2000, 2100, true};
}

// A day in October 2023 gives 2023, one in November 2023 gives 2024. A day number that cannot be
// decoded gives 0, which ProposeOptions would show as "0".
int ProposedFinancialYear(double today)
{
    const std::optional<store::CivilDate> date = store::DecodeDate(today);
    if (!date)
        return 0;
    return date->month >= 11 ? date->year + 1 : date->year;
}

// The number of sheets, the sheets' suffix and both check boxes are left at their defaults, so a
// proposal switched to option 2 still needs a sheet count.
RegisterOptionValues ProposeOptions(store::Context& ctx, const RegisterKind& kind)
{
    RegisterOptionValues v;
    v.option = 1;
    const double today = ctx.today();
    v.to = store::FormatItalianDate(today);
    // Replaces only the day and keeps the rest from the third character on: "17/05/2024" becomes
    // "01/05/2024".
    v.from = QStringLiteral("01") + v.to.mid(2);
    v.year = QString::number(ProposedFinancialYear(today));
    v.firstPage = QStringLiteral("1");

    // Reads the same slots that SaveStampingSettings writes: text 0 is the authorisation, text 2
    // the protocol, integer 2 the protocol line. The saved year and office are not taken from
    // here, since the year follows from today and the office from the company data. With no first
    // record the three values stay empty.
    const store::ConfigFile settings(ctx.DataFolder / kind.settingsFile.toStdString());
    if (std::optional<store::ConfigRecord> record = settings.read(0)) {
        store::TrimConfigRecord(*record);
        v.authorisation = record->ST1250[0].toQString().trimmed();
        v.protocol = record->ST1250[2].toQString().trimmed();
        v.protocolLine = QString::number(record->INTERI[2]);
    }

    // The stamping office is the company's customs office, named as the table TA03 names it.
    const QString officeCode = ctx.CompanyData.UFFDO1.toQString().trimmed();
    // The table file is looked for first, so a data folder without TA03 just leaves the office
    // empty.
    if (!officeCode.isEmpty() && std::filesystem::exists(store::TablePath(ctx.DataFolder, u"TA03", u"TAB"))) {
        store::ConfigRecord key;
        store::InitConfigRecord(key);
        key.ST1250[0].setQString(officeCode);
        // The duplicate check serves as a lookup: the key record carries the office code in text
        // 0, and on a match the row's name is read from ctx.FoundTableRecord. That record is
        // shared, so it must be read before another lookup.
        if (store::IsDuplicateKey(ctx, key, QStringLiteral("TA03")))
            v.office = officeCode + QStringLiteral(" di ") + ctx.FoundTableRecord.ST1250[1].toQString().trimmed();
    }
    return v;
}

namespace {

// Empty for a day that cannot be decoded. The callers put 0 in its place, which the range check in
// CheckDates refuses for a kind whose years start at 2000.
std::optional<int> YearOf(double day)
{
    const std::optional<store::CivilDate> date = store::DecodeDate(day);
    if (!date)
        return std::nullopt;
    return date->year;
}

} // namespace

// Stops at the first failure, and each later check relies on the earlier ones. The range is tested
// on the from date alone, both limits included; the to date is covered because it must fall in the
// same year.
OptionsField CheckDates(const RegisterOptionValues& values, const RegisterKind& kind)
{
    const std::optional<double> from = store::ParseItalianDate(values.from);
    if (!from)
        return OptionsField::From;
    const int fromYear = YearOf(*from).value_or(0);
    if (fromYear < kind.firstYear || fromYear > kind.lastYear)
        return OptionsField::From;
    const std::optional<double> to = store::ParseItalianDate(values.to);
    if (!to)
        return OptionsField::To;
    // A period across two years sends the focus to the from date: 01/12/2023 to 15/01/2024 returns
    // From, not To. The limit matters because the register files are kept one per year.
    if (YearOf(*to).value_or(0) != fromYear)
        return OptionsField::From;
    // Equal dates pass, so a single day is a valid period.
    if (*to < *from)
        return OptionsField::From;
    return OptionsField::None;
}

// Does not judge the number: zero or a negative count comes back as typed, and CheckForConfirm is
// what refuses it.
int SheetCount(const RegisterOptionValues& values)
{
    return values.option == 2 ? store::ParseIntLoose(values.sheets) : 1;
}

OptionsField CheckForConfirm(const RegisterOptionValues& values, const RegisterKind& kind)
{
    const OptionsField dates = CheckDates(values, kind);
    if (dates != OptionsField::None)
        return dates;
    if (values.option == 2 && SheetCount(values) < 1)
        return OptionsField::Sheets;
    return OptionsField::None;
}

// With 30 sheets and year 2024 this gives " di 30 Es. Fin. 2024", so that DrawPageNumber prints
// "Pagina 3 di 30 Es. Fin. 2024". The leading blank is needed because the suffix is joined
// straight to the number.
QString SheetsSuffixText(const RegisterOptionValues& values)
{
    return QStringLiteral(" di ") + values.sheets + QStringLiteral(" Es. Fin. ") + values.year;
}

void SaveStampingSettings(store::Context& ctx, const RegisterKind& kind, const RegisterOptionValues& values)
{
    // Works on the context's shared record, whose previous content is lost. It is initialised
    // first so that slots not set here carry nothing over from an earlier use.
    store::ConfigRecord& record = ctx.ProtRecord;
    store::InitConfigRecord(record);
    record.INTERI[0] = store::ParseIntLoose(values.year.trimmed());
    // Texts are cut to 250 characters before they go into the record. The entry fields stop at 50
    // already, but values built without the controls have no such limit.
    record.ST1250[0].setQString(values.authorisation.left(250));
    record.ST1250[1].setQString(values.office.left(250));
    record.ST1250[2].setQString(values.protocol.left(250));
    record.INTERI[2] = store::ParseIntLoose(values.protocolLine.trimmed());
    store::PadConfigRecord(record);
    // writeAll receives a single record, which therefore becomes record 0, the one ProposeOptions
    // reads.
    store::ConfigFile(ctx.DataFolder / kind.settingsFile.toStdString()).writeAll({record});
}

RegisterJob MakeRegisterJob(const RegisterOptionValues& values, const RegisterKind& kind)
{
    RegisterJob job;
    // The cast works because options 0 to 2 have the same numbers as the first three PrintMode
    // values; keep the two in step. TestPage has no radio button of its own and comes from option
    // 2 with the box ticked.
    job.mode = static_cast<PrintMode>(values.option);
    if (values.option == 2 && values.testPage)
        job.mode = PrintMode::TestPage;
    // An unreadable date would silently become day 0, which is why the values must have been
    // checked before.
    job.from = store::ParseItalianDate(values.from).value_or(0);
    job.to = store::ParseItalianDate(values.to).value_or(0);
    job.yearText = store::YearText(job.from);
    // Only the stamping headings are numbered; the test page numbers itself when it starts.
    const bool headings = job.mode == PrintMode::Headings || job.mode == PrintMode::TestPage;
    // The counter holds the last number printed, so it starts one below the first page: "5" gives
    // 4 and the first sheet prints 5. Typing "0" gives -1, which numbered() takes as no page
    // numbers.
    job.pageCounter = headings ? store::ParseIntLoose(values.firstPage) - 1 : -1;
    // Brings a negative first page back to the one value that stands for no numbering: "-3" would
    // give -4 and becomes -1.
    if (job.pageCounter < -1)
        job.pageCounter = -1;
    job.sheets = SheetCount(values);
    job.protocolLine = store::ParseIntLoose(values.protocolLine.trimmed());
    job.protocol = values.protocol;
    job.authorisation = values.authorisation;
    job.office = values.office;
    job.financialYear = values.year;
    job.sheetsSuffix = values.sheetsSuffix;
    // Checked against the kind again, so values that did not come from the controls cannot turn on
    // a version the register does not offer.
    job.manual = values.manual && kind.manualVersion;
    return job;
}

bool IsPrintableStampText(const QString& text)
{
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && trimmed != QStringLiteral("!");
}

// ---- Drawing ---------------------------------------------------------------------------------

void DrawPageNumber(ReportCanvas& canvas, const PageGeometry& base, RegisterJob& job, double y)
{
    if (!job.numbered())
        return;
    // Advances before drawing, and on the caller's job, so the numbering runs on from sheet to
    // sheet. Call it once per page; an unnumbered job returns above with its counter untouched.
    ++job.pageCounter;
    canvas.setFont(kTimes, 10);
    // The width of "E" is the horizontal unit of these layouts. It must be measured after setFont,
    // because it depends on the font in force.
    const double u = canvas.textWidth(QStringLiteral("E"));
    canvas.textRight(base.RIGHT - u, y,
                     QStringLiteral("Pagina ") + QString::number(job.pageCounter) + job.sheetsSuffix);
}

// The labels stand on line y and the frames run from a fifth of a line below it to 4.3 lines
// below, enclosing four text lines at y + LH to y + 4 LH. In the office box the second of these
// stays empty and the fourth is used only for the authorisation. On return the font is 10 pt and
// bold is off, whatever it was before.
void DrawStampingBoxes(ReportCanvas& canvas, const PageGeometry& base, const RegisterJob& job,
                       const store::UserRecord& company, double y, bool withAuthorisation)
{
    canvas.setFont(kTimes, 10);
    const double u = canvas.textWidth(QStringLiteral("E"));
    const double LH = canvas.lineHeight();
    const double LEFT = base.LEFT;
    const double C = base.C;
    const double RIGHT = base.RIGHT;

    canvas.textLeft(LEFT + u, y, QStringLiteral("RILASCIATO DALL'UFFICIO:"));
    canvas.textLeft(C + 2 * u, y, QStringLiteral("ALLA DITTA:"));

    canvas.setBold(true);
    canvas.textLeft(LEFT + 0.5 * u, y + LH, job.office);
    canvas.textLeft(LEFT + 0.5 * u, y + 3 * LH, job.protocol);
    if (withAuthorisation && IsPrintableStampText(job.authorisation))
        canvas.textLeft(LEFT + 0.5 * u, y + 4 * LH, QStringLiteral("autorizzazione: ") + job.authorisation);
    canvas.rectangle(LEFT, y + LH / 5, C, y + 4.3 * LH);

    const auto field = [](const auto& f) { return f.toQString().trimmed(); };
    const double x = C + 1.3 * u;
    canvas.textLeft(x, y + LH, field(company.DENOM1));
    canvas.textLeft(x, y + 2 * LH, field(company.INDIR1) + QStringLiteral(", ") + field(company.AddressExtra));
    canvas.textLeft(x, y + 3 * LH, field(company.C_A_P1) + QStringLiteral(" ") + field(company.CITTA1));
    canvas.textLeft(x, y + 4 * LH,
                    QStringLiteral("Partita IVA ") + field(company.PARIVA) + QStringLiteral(" - Codice Accisa: ")
                        + field(company.CACCI1));
    canvas.rectangle(C + u, y + LH / 5, RIGHT, y + 4.3 * LH);
    canvas.setBold(false);
}

void DrawCover(ReportCanvas& canvas, const RegisterLayout& layout, const RegisterJob& job,
               const store::UserRecord& company)
{
    // The geometry comes from the register's own base font and margins; the fonts set afterwards
    // change the line height used for Y but not these margins.
    const PageGeometry base = SetUpPage(canvas, layout.style);
    const double half = base.PW / 2;

    canvas.setFont(kTimes, 16);
    canvas.setBold(true);
    const double LH16 = canvas.lineHeight();
    canvas.textCentre(half, 4 * LH16, layout.firstTitle);
    canvas.textCentre(half, 10 * LH16, layout.coverTitle);
    double y = 10 * LH16;

    canvas.setFont(kTimes, 10);
    const double LH = canvas.lineHeight();
    // From here Y is counted in 10 pt lines, starting from a title position measured in 16 pt
    // lines. LH16 and LH must not be mixed up when spacing is changed.
    y += 5 * LH;
    // The authorisation is left out of the box because the cover prints it on a line of its own
    // further down.
    DrawStampingBoxes(canvas, base, job, company, y, false);

    // Needed again, since DrawStampingBoxes switches bold off before it returns.
    canvas.setBold(true);
    const QString sheets = QString::number(job.sheets);
    y += 8 * LH;
    canvas.textCentre(base.C, y,
                      QStringLiteral("Il presente registro si compone di numero ") + sheets
                          + QStringLiteral(" fogli numerati dal n°1 al n° ") + sheets
                          + QStringLiteral(", esclusa questa copertina."));
    y += 4 * LH;
    canvas.textCentre(base.C, y,
                      QStringLiteral("Valido per l'esercizio finanziario ") + job.financialYear + QStringLiteral("."));
    y += 4 * LH;
    if (IsPrintableStampText(job.authorisation))
        canvas.textCentre(base.C, y,
                          QStringLiteral("Autorizzazione alla tenuta informatizzata: ") + job.authorisation.trimmed());
    // Y moves on even when no authorisation was printed, so the line for place and date keeps its
    // position on every cover.
    y += 4 * LH;
    canvas.textCentre(base.C, y, QStringLiteral("Luogo e data _________________________________________"));
    canvas.setBold(false);
    // PrintStampingSheets relies on this page: it draws the first sheet heading without starting
    // one.
    canvas.newPage();
}

void DrawTwoLineSheetHeading(ReportCanvas& canvas, const PageGeometry& base, RegisterJob& job,
                             const store::UserRecord& company, const QString& firstTitle,
                             const QString& registerTitle)
{
    canvas.setFont(kTimes, 14);
    canvas.setBold(true);
    const double LH14 = canvas.lineHeight();
    canvas.textCentre(base.PW / 2, 3 * LH14, firstTitle);
    canvas.textCentre(base.PW / 2, 4 * LH14, registerTitle);
    canvas.setFont(kTimes, 10);
    const double LH10 = canvas.lineHeight();
    // Mixes both line heights. If they were 14 and 10 units, the titles would stand at 42 and 56,
    // the page number at 14 + 60 = 74 and the box labels at 94.
    const double y = LH14 + 6 * LH10;
    DrawPageNumber(canvas, base, job, y);
    DrawStampingBoxes(canvas, base, job, company, y + 2 * LH10, true);
}

void DrawProtocolLine(ReportCanvas& canvas, const PageGeometry& base, const RegisterJob& job)
{
    // Both conditions must hold: a text worth printing and a positive line number. An empty, zero
    // or negative line therefore turns the protocol off.
    if (!IsPrintableStampText(job.protocol) || job.protocolLine <= 0)
        return;
    canvas.setFont(kTimes, 8);
    const double u = canvas.textWidth(QStringLiteral("E"));
    const double LH = canvas.lineHeight();
    canvas.textLeft(base.LEFT + 0.5 * u, job.protocolLine * LH, job.protocol.trimmed());
}

void PrintStampingSheets(ReportCanvas& canvas, const RegisterLayout& layout, RegisterJob& job,
                         const store::UserRecord& company)
{
    DrawCover(canvas, layout, job, company);
    // Page breaks go between sheets only: with 3 sheets there are 3 headings and 2 breaks, the
    // first sheet using the page the cover opened. The last sheet's page stays current, and the
    // caller must break before printing more.
    for (int sheet = 0; sheet < job.sheets; ++sheet) {
        if (sheet > 0)
            canvas.newPage();
        // Called without a test, so a layout has to supply sheetHeading, while emptyGrid may be
        // left unset. The job is passed on as modifiable because the heading advances the page
        // counter.
        layout.sheetHeading(canvas, job);
        if (job.manual && layout.emptyGrid)
            layout.emptyGrid(canvas);
    }
}

// The last rule may lie below the break line, by up to 2 LH. With firstRule 100, LH 5 and BREAK
// 125 the rules fall at 100, 110, 120 and 130, and 130 is returned. LH must be positive for the
// loop to end.
double DrawEmptyRows(ReportCanvas& canvas, const PageGeometry& page, double firstRule)
{
    double rule = firstRule;
    canvas.line(page.LEFT, rule, page.RIGHT, rule);
    while (rule <= page.BREAK) {
        rule += 2 * page.LH;
        canvas.line(page.LEFT, rule, page.RIGHT, rule);
    }
    return rule;
}

RegisterRows PrintStampingPart(ReportCanvas& canvas, const store::Context& ctx, const RegisterLayout& layout,
                               const RegisterKind& kind, RegisterJob& job, const store::UserRecord& company)
{
    if (job.mode != PrintMode::Headings && job.mode != PrintMode::TestPage)
        return RegisterRows::Register;
    PrintStampingSheets(canvas, layout, job, company);
    if (job.mode == PrintMode::Headings)
        return RegisterRows::None;
    // After at least one sheet the current page is used. With none, the page opened by the cover
    // is still blank and serves as it is.
    if (job.sheets > 0)
        canvas.newPage();
    PrepareTestPage(ctx, kind, job);
    // From here the rows are printed as on blank sheets, and the job no longer shows that it began
    // as a test page; the returned value is what tells the caller.
    job.mode = PrintMode::Blank;
    return RegisterRows::TestPage;
}

std::pair<double, double> TestPagePeriod(const store::Context& ctx, const RegisterKind& kind, double from, double to)
{
    // A test page needs movements to show: an empty year borrows the whole year before it.
    const int year = YearOf(from).value_or(0);
    // Only the file of the from date's year is looked at, and it counts as a whole: one movement
    // anywhere in it keeps the typed period, even if none falls inside. With an empty 2024 file
    // the period becomes 01/01/2023 to 31/12/2023.
    const store::MovementFile file(store::RegisterPath(ctx.RegistersFolder, QString::number(year), kind.extension));
    if (file.count() > 0)
        return {from, to};
    return {store::EncodeDate(year - 1, 1, 1).value_or(from), store::EncodeDate(year - 1, 12, 31).value_or(to)};
}

void PrepareTestPage(const store::Context& ctx, const RegisterKind& kind, RegisterJob& job)
{
    const auto [from, to] = TestPagePeriod(ctx, kind, job.from, job.to);
    job.from = from;
    job.to = to;
    // Taken from the new from date, so that the year text matches a period moved back a year.
    job.yearText = store::YearText(from);
    // Zero makes the next number 1 and also turns numbering on, even if the headings were printed
    // without numbers.
    job.pageCounter = 0;
}

// ---- The block of controls -------------------------------------------------------------------

namespace {

// A maxLength of 0 leaves Qt's default limit in place. The parent owns the field, and the object
// name repeats the member's name so that the control can be found by it.
QLineEdit* Field(QWidget* parent, const char* name, int maxLength)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        field->setMaxLength(maxLength);
    kit::MoveFocusOnEnter(field);
    return field;
}

// The buddy is handed over at once, so a field has to be created before its label.
QLabel* Label(QWidget* parent, const char* name, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    return label;
}

} // namespace

RegisterOptionsBlock::RegisterOptionsBlock(const RegisterKind& kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    setObjectName(QStringLiteral("RegisterOptions"));

    RTIPO = new QGroupBox(this);
    RTIPO->setObjectName(QStringLiteral("RTIPO"));
    rtipoGroup = new QButtonGroup(this);
    RTIPO0 = new QRadioButton(QStringLiteral("Stampa il Registro su fogli non intestati"), RTIPO);
    RTIPO1 = new QRadioButton(QStringLiteral("Stampa Solo i MOVIMENTI sui fogli già intestati e vidimati"), RTIPO);
    RTIPO2 = new QRadioButton(QStringLiteral("Stampa Solo le INTESTAZIONI per la vidimazione"), RTIPO);
    RTIPO0->setObjectName(QStringLiteral("RTIPO0"));
    RTIPO1->setObjectName(QStringLiteral("RTIPO1"));
    RTIPO2->setObjectName(QStringLiteral("RTIPO2"));
    // The ids are the option numbers that option() returns and MakeRegisterJob casts to a mode.
    // Without explicit ids Qt would assign negative ones, and option() would read every choice as
    // 1.
    rtipoGroup->addButton(RTIPO0, 0);
    rtipoGroup->addButton(RTIPO1, 1);
    rtipoGroup->addButton(RTIPO2, 2);
    kit::RadioGroupKeys(rtipoGroup);
    auto* radios = new QVBoxLayout(RTIPO);
    radios->addWidget(RTIPO0);
    radios->addWidget(RTIPO1);
    radios->addWidget(RTIPO2);

    MDADA = Field(this, "MDADA", 0);
    MDAAL = Field(this, "MDAAL", 0);
    kit::MakeDateField(MDADA);
    kit::MakeDateField(MDAAL);
    LMDADA = Label(this, "LMDADA", QStringLiteral("Dalla data"), MDADA);
    LMDAAL = Label(this, "LMDAAL", QStringLiteral("Alla data"), MDAAL);

    ST12502 = Field(this, "ST12502", 50);
    LST12502 = Label(this, "LST12502",
                     QStringLiteral("Numero e data del protocollo di vidimazione del registro (indicare solo se non è "
                                    "già stampato sui fogli vidimati)"),
                     ST12502);
    INTERI2 = Field(this, "INTERI2", 5);
    kit::AcceptDigits(INTERI2, true);
    LINTERI2 = Label(this, "LINTERI2", QStringLiteral(">>>> da stampare alla riga n."), INTERI2);

    // Groups the controls of option 2, so that applyVisibility can show or hide them together. The
    // protocol fields above stay outside it because they are also used with the other options.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    INTERI0 = Field(Panel1, "INTERI0", 4);
    kit::AcceptDigits(INTERI0);
    LINTERI0 = Label(Panel1, "LINTERI0", QStringLiteral("Il registro da utilizzare nell'anno finanziario:"), INTERI0);
    MFOGLI = Field(Panel1, "MFOGLI", 5);
    kit::AcceptDigits(MFOGLI, true);
    LMFOGLI = Label(Panel1, "LMFOGLI", QStringLiteral("Numero dei fogli da stampare per la vidimazione"), MFOGLI);
    IDAPAG = Field(Panel1, "IDAPAG", 5);
    kit::AcceptDigits(IDAPAG, true);
    LIDAPAG = Label(Panel1, "LIDAPAG",
                    QStringLiteral("A partire dal numero di pagina [digita 0 per non numerare le pagine]"), IDAPAG);
    // Has no label and no length limit: it holds the text printed right after the page number and
    // sits beside IDAPAG in the grid.
    DIFOGLI = Field(Panel1, "DIFOGLI", 0);
    CTEST = new QCheckBox(
        QStringLiteral("Stampa una pagina test per l'approvazione delle dogane(solo se richiesta)"), Panel1);
    CTEST->setObjectName(QStringLiteral("CTEST"));
    ST12500 = Field(Panel1, "ST12500", 50);
    LST12500 = Label(Panel1, "LST12500",
                     QStringLiteral("Autorizzazione alla tenuta informatizzata (indicare numero e data protocollo solo "
                                    "se richiesto dalla dogana)"),
                     ST12500);
    ST12501 = Field(Panel1, "ST12501", 50);
    LST12501 = Label(Panel1, "LST12501", QStringLiteral("Ufficio doganale vidimante"), ST12501);
    CMANUALE = new QCheckBox(QStringLiteral("Versione MANUALE"), Panel1);
    CMANUALE->setObjectName(QStringLiteral("CMANUALE"));
    // Hiding the box is not enough to rule the version out, so values() also tests the kind.
    CMANUALE->setVisible(kind_.manualVersion);
    kit::MoveFocusOnEnter(CTEST);
    kit::MoveFocusOnEnter(CMANUALE);

    auto* dates = new QHBoxLayout;
    dates->addWidget(LMDADA);
    dates->addWidget(MDADA);
    dates->addSpacing(24);
    dates->addWidget(LMDAAL);
    dates->addWidget(MDAAL);
    dates->addStretch();

    auto* protocolLine = new QHBoxLayout;
    protocolLine->addWidget(ST12502, 1);
    protocolLine->addWidget(LINTERI2);
    protocolLine->addWidget(INTERI2);

    auto* panel = new QGridLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(LINTERI0, 0, 0);
    panel->addWidget(INTERI0, 0, 1);
    panel->addWidget(LMFOGLI, 1, 0);
    panel->addWidget(MFOGLI, 1, 1);
    panel->addWidget(LIDAPAG, 2, 0);
    panel->addWidget(IDAPAG, 2, 1);
    panel->addWidget(DIFOGLI, 2, 2);
    panel->addWidget(CTEST, 3, 0, 1, 3);
    panel->addWidget(LST12500, 4, 0, 1, 3);
    panel->addWidget(ST12500, 5, 0, 1, 3);
    panel->addWidget(LST12501, 6, 0, 1, 3);
    panel->addWidget(ST12501, 7, 0, 1, 3);
    panel->addWidget(CMANUALE, 8, 0, 1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RTIPO);
    layout->addLayout(dates);
    layout->addWidget(LST12502);
    layout->addLayout(protocolLine);
    layout->addWidget(Panel1);

    // Each call places the second control after the first, so the calls must run in chain order.
    // There are two chains, one for the date and protocol fields and one for the controls in
    // Panel1.
    setTabOrder(MDADA, MDAAL);
    setTabOrder(MDAAL, ST12502);
    setTabOrder(ST12502, INTERI2);
    setTabOrder(INTERI0, MFOGLI);
    setTabOrder(MFOGLI, IDAPAG);
    setTabOrder(IDAPAG, DIFOGLI);
    setTabOrder(DIFOGLI, CTEST);
    setTabOrder(CTEST, ST12500);
    setTabOrder(ST12500, ST12501);
    setTabOrder(ST12501, CMANUALE);

    // A change of option emits this signal twice, for the button released and for the one pressed;
    // the test makes the layout change once. It is connected last, when all the controls that
    // applyVisibility touches exist.
    connect(rtipoGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            applyVisibility();
    });
}

// With no button pressed Qt reports -1, which is read as option 1, the same default as
// RegisterOptionValues.
int RegisterOptionsBlock::option() const
{
    const int id = rtipoGroup->checkedId();
    return id < 0 ? 1 : id;
}

// A number without a button changes nothing. A real change runs applyVisibility through the signal
// and so moves the focus too; choosing the option already selected emits nothing, and the controls
// stay as they are.
void RegisterOptionsBlock::setOption(int option)
{
    if (QAbstractButton* button = rtipoGroup->button(option))
        button->setChecked(true);
}

void RegisterOptionsBlock::setValues(const RegisterOptionValues& v)
{
    setOption(v.option);
    MDADA->setText(v.from);
    MDAAL->setText(v.to);
    ST12502->setText(v.protocol);
    INTERI2->setText(v.protocolLine);
    INTERI0->setText(v.year);
    MFOGLI->setText(v.sheets);
    IDAPAG->setText(v.firstPage);
    DIFOGLI->setText(v.sheetsSuffix);
    CTEST->setChecked(v.testPage);
    ST12500->setText(v.authorisation);
    ST12501->setText(v.office);
    CMANUALE->setChecked(v.manual);
}

void RegisterOptionsBlock::showProposal(RegisterOptionValues values)
{
    // The proposal always carries manual as false, so without this the user's tick would be lost
    // at each showing. The parameter is a copy, which leaves the caller's values unchanged.
    values.manual = CMANUALE->isChecked();
    setValues(values);
}

RegisterOptionValues RegisterOptionsBlock::values() const
{
    RegisterOptionValues v;
    v.option = option();
    // Dates are read through the kit's date field helper, the counterpart of MakeDateField, rather
    // than as raw text like the other fields.
    v.from = kit::DateFieldText(MDADA);
    v.to = kit::DateFieldText(MDAAL);
    v.protocol = ST12502->text();
    v.protocolLine = INTERI2->text();
    v.year = INTERI0->text();
    v.sheets = MFOGLI->text();
    v.firstPage = IDAPAG->text();
    v.sheetsSuffix = DIFOGLI->text();
    // The test page is asked for only where it can be seen, with the headings.
    v.testPage = CTEST->isChecked() && v.option == 2;
    v.authorisation = ST12500->text();
    v.office = ST12501->text();
    v.manual = CMANUALE->isChecked() && kind_.manualVersion;
    return v;
}

// Options 0 and 1 show the dates, option 2 shows Panel1 instead, and the protocol line number
// appears with option 1 alone. The protocol text is not touched here and stays in view with all
// three. Hidden controls keep their contents, so switching back and forth loses nothing typed.
void RegisterOptionsBlock::applyVisibility()
{
    const int selected = option();
    const bool dates = selected != 2;
    LMDADA->setVisible(dates);
    MDADA->setVisible(dates);
    LMDAAL->setVisible(dates);
    MDAAL->setVisible(dates);
    Panel1->setVisible(!dates);
    LINTERI2->setVisible(selected == 1);
    INTERI2->setVisible(selected == 1);
    if (dates)
        MDADA->setFocus();
    else
        INTERI0->setFocus();
}

void RegisterOptionsBlock::focusField(OptionsField field)
{
    switch (field) {
    case OptionsField::From: MDADA->setFocus(); break;
    // CheckForConfirm returns Sheets only with option 2, when the panel holding this field is
    // shown.
    case OptionsField::To: MDAAL->setFocus(); break;
    case OptionsField::Sheets: MFOGLI->setFocus(); break;
    case OptionsField::None: break;
    }
}

} // namespace prints
