/*
 * Works out where raw materials and wort stand at a chosen date, and prints each position as a
 * framed table. Both computations go through the register years in order: movements of years
 * before the date's year are netted into an opening figure, while those of the date's year stay
 * split by kind. SummaryScreen validates the date and passes it, with the kind of sheet, to the
 * print override of the derived screen. That override computes first and opens the report only if
 * the file work succeeded. In both printers the frame is drawn when a page is finished, because
 * its height depends on the rows already placed.
 */
#include "prints/RegisterSummaries.h"

#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/OpeningStocks.h"
#include "store/Paths.h"
#include "store/RecordFile.h"
#include "store/Registers.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace prints {

namespace {

const PageStyle kSummaryStyle{.fontSize = 10, .a = 60, .b = 60, .family = kTimes};

// The parameter is a copy that RoundDecimals changes in place, so the movement record keeps its
// unrounded figure.
double Rounded(double value)
{
    store::RoundDecimals(value, 5);
    return value;
}

QString Amount(double value)
{
    return store::FormatItalianNumber(0, 0, value);
}

// The 0.1 margin absorbs small floating-point differences between equal days: against a date of
// 45000, a movement at 45000 is taken and one at 45001 is not.
bool UpTo(double day, double date)
{
    return day <= date + 0.1;
}

// The heading of a summary on blank sheets: the titles, then the labels, the empty office box and
// the company box `boxesAt` below the register title.
void DrawBoxes(ReportCanvas& canvas, const PageGeometry& g, const store::UserRecord& company, double y)
{
    DrawStampingBoxes(canvas, g, RegisterJob{}, company, y, false);
}

// The title line over the frame, in 10 pt bold on 14 LH.
void DrawTitleLine(ReportCanvas& canvas, const PageGeometry& g, const QString& text)
{
    canvas.setFont(kTimes, 10);
    canvas.setBold(true);
    canvas.textCentre(g.PW / 2, 14 * g.LH, text);
    SetBaseFont(canvas, g);
}

// A column title and the horizontal position of its centre, in the units that PageGeometry's at()
// converts.
struct Title {
    double at;
    QString text;
};

} // namespace

// ---- Raw materials ---------------------------------------------------------------------------

std::vector<RawMaterialTotal> ComputeRawMaterialTotals(const std::vector<RegisterYear>& years, double date)
{
    const int dateYear = store::YearText(date).toInt();
    std::vector<RawMaterialTotal> totals;
    // Maps a trimmed name to an index in totals. An index stays valid when push_back reallocates
    // the vector, where a pointer or reference would not, and totals itself keeps the order of
    // first appearance.
    std::map<QString, std::size_t> byName;
    for (const RegisterYear& y : years) {
        const bool earlier = y.year < dateYear;
        for (const store::MovementRecord& r : y.records) {
            // The test comes before the lookup, so a material whose movements are all later than
            // the date gets no entry.
            if (!UpTo(r.DATMOV, date))
                continue;
            const double kilograms = Rounded(r.LITRII);
            const QString name = r.TBIRRA.toQString().trimmed();
            auto found = byName.find(name);
            if (found == byName.end()) {
                found = byName.emplace(name, totals.size()).first;
                // Keeps this movement as the material's first and starts its three sums at zero;
                // the movement's own quantity is added just below, like that of later ones.
                totals.push_back({r});
            }
            RawMaterialTotal& t = totals[found->second];
            // For a date in 2024, a 2023 load of 500 and unload of 120 give an opening of 380. A
            // 2024 load of 200 and unload of 50 then stay separate, and stock() returns 380 + 200
            // - 50 = 530.
            if (earlier)
                t.opening += IsLoad(r) ? kilograms : -kilograms;
            else if (IsLoad(r))
                t.loads += kilograms;
            else
                t.unloads += kilograms;
        }
    }
    return totals;
}

void WriteRawMaterialTotalsFile(const store::Context& ctx, const std::vector<RawMaterialTotal>& totals)
{
    std::vector<store::MovementRecord> records;
    for (const RawMaterialTotal& t : totals) {
        // Works on a copy, so the caller's totals stay intact. Fields not overwritten below, such
        // as the date, remain those of the first movement. Materials with three zero totals are
        // written too, although the printed table leaves them out.
        store::MovementRecord r = t.first;
        r.MECUBI = t.opening;
        r.KILOGR = t.loads;
        r.ELITRI = t.unloads;
        store::PadMovement(r);
        records.push_back(r);
    }
    store::MovementFile(ctx.TempFolder / "TOTALI.MP").writeAll(records);
}

void PrintRawMaterialsSummary(ReportCanvas& canvas, const std::vector<RawMaterialTotal>& totals, double date,
                              bool blankSheets, const store::UserRecord& company)
{
    const QString year = store::YearText(date);
    double lastRule = 0;
    // Runs at the end of each page, when lastRule holds the height of the last row's rule; the
    // vertical rules could not be drawn to the right length any earlier.
    const auto finish = [&](PageGeometry& g) {
        // Sheets already headed and stamped carry this part, so it is drawn only on blank ones.
        // The frame below sits at the same height in both cases.
        if (blankSheets) {
            canvas.setFont(kTimes, 14);
            canvas.setBold(true);
            // The line height must be read while the 14 pt font is set; after the change to 10 pt
            // it would give a different position.
            const double y = 2 * canvas.lineHeight();
            canvas.textCentre(g.PW / 2, y, QStringLiteral("DEPOSITI FISCALI - MICROBIRRIFICI"));
            canvas.setFont(kTimes, 10);
            canvas.setBold(true);
            canvas.textCentre(g.C, y + 1.5 * g.LH, QStringLiteral("REGISTRO DELLE MATERIE PRIME"));
            canvas.setBold(false);
            DrawBoxes(canvas, g, company, y + 3.5 * g.LH);
        }
        DrawTitleLine(canvas, g, QStringLiteral("Riepilogo delle materie prime al ") + store::FormatItalianDate(date));
        const double top = 16 * g.LH;
        canvas.line(g.LEFT, top, g.RIGHT, top);
        canvas.line(g.LEFT, top + 2 * g.LH, g.RIGHT, top + 2 * g.LH);
        for (const double n : {0.0, 40.0, 51.0, 62.0, 73.0, 84.0})
            canvas.line(g.at(n), top, g.at(n), lastRule);
        canvas.line(g.RIGHT, top, g.RIGHT, lastRule);
        // Each title is centred between its column's rules: 45.5 lies midway between 40 and 51.
        const Title titles[] = {{20, QStringLiteral("Materia Prima")},
                                {45.5, QStringLiteral("Iniziale")},
                                {56.5, QStringLiteral("Carichi ") + year},
                                {67.5, QStringLiteral("Scarichi ") + year},
                                {78.5, QStringLiteral("Giacenza")},
                                {102, QStringLiteral("Note / differenza giacenza effettiva")}};
        for (const Title& t : titles)
            canvas.textCentre(g.at(t.at), top + 1.5 * g.LH, t.text);
    };
    PageCycle cycle(canvas, kSummaryStyle,
                    {.startPage =
                         [&](PageGeometry& g) {
                             // Rows advance Y before drawing, so the first text stands at 18.85
                             // line heights and its rule at 19.05. Starting lastRule at 18, the
                             // lower edge of the title band, closes the frame there on a page
                             // without rows.
                             g.Y = 17.85 * g.LH;
                             lastRule = 18 * g.LH;
                         },
                     .finishPage = finish});
    for (const RawMaterialTotal& t : totals) {
        // A row is dropped only when all three figures are zero. A material loaded and fully
        // unloaded within the year has no stock but is still listed.
        if (t.opening == 0 && t.loads == 0 && t.unloads == 0)
            continue;
        // This call may move on to a new page, so the geometry is fetched after it and not kept
        // from one row to the next.
        cycle.beforeRow();
        PageGeometry& g = cycle.page();
        g.Y += g.LH;
        canvas.textCentre(g.at(20), g.Y, t.name());
        // Amounts end one unit before the rule on their right, here 50 against the rule at 51.
        canvas.textRight(g.at(50), g.Y, Amount(t.opening));
        canvas.textRight(g.at(61), g.Y, Amount(t.loads));
        canvas.textRight(g.at(72), g.Y, Amount(t.unloads));
        canvas.textRight(g.at(83), g.Y, Amount(t.stock()));
        // Must follow every row: finish extends the vertical rules down to this value.
        lastRule = g.Y + g.LH / 5;
        canvas.line(g.LEFT, lastRule, g.RIGHT, lastRule);
    }
    cycle.finish();
}

// ---- Wort ------------------------------------------------------------------------------------

WortSummary ComputeWortSummary(const store::Context& ctx, double date)
{
    WortSummary s;
    const int dateYear = store::YearText(date).toInt();
    // A year without a file counts as a year without movements, so gaps between the years do not
    // stop the computation.
    const auto read = [&](int year, QStringView extension) {
        const store::MovementFile file(store::RegisterPath(ctx.RegistersFolder, QString::number(year), extension));
        return file.exists() ? file.readAll() : std::vector<store::MovementRecord>{};
    };
    // The opening stock is not read from anywhere: it is rebuilt by summing all the years from the
    // first one, so a correction in an old register shows up in later summaries.
    for (int year = store::kFirstRegisterYear; year <= dateYear; ++year) {
        const bool earlier = year < dateYear;
        for (const store::MovementRecord& r : read(year, u"CTT")) {
            if (r.TIPMOV != "C" || !UpTo(r.DATMOV, date))
                continue;
            const double litres = Rounded(r.LITRII);
            // Brews have their hectolitre-degrees computed here: 1000 litres with a GRAREA of 12
            // give 120.
            const double hecto = litres * r.GRAREA / 100;
            (earlier ? s.openingLitres : s.producedLitres) += litres;
            (earlier ? s.openingHecto : s.producedHecto) += hecto;
        }
        for (const store::MovementRecord& r : read(year, u"CND")) {
            // Sales, returns, transfers and a transfer's waste move beer already packaged.
            const bool packaging = r.TIPMOV == "C";
            if ((!packaging && !store::IsWortWaste(r)) || !UpTo(r.DATMOV, date))
                continue;
            // The litres sit in different fields, RESPRE for a packaging and ELITRI for final
            // waste. For both, LITRII already holds the hectolitre-degrees, so they are taken as
            // stored and not computed as for brews.
            const double litres = Rounded(packaging ? r.RESPRE : r.ELITRI);
            const double hecto = r.LITRII;
            // Earlier packagings and waste reduce the opening instead of filling their own
            // columns. With 1000 litres brewed, 700 packaged and 50 wasted in earlier years, the
            // opening is 250; 500 brewed and 300 packaged in the date's year then leave a stock of
            // 450.
            if (earlier) {
                s.openingLitres -= litres;
                s.openingHecto -= hecto;
            } else {
                (packaging ? s.packagedLitres : s.wasteLitres) += litres;
                (packaging ? s.packagedHecto : s.wasteHecto) += hecto;
            }
        }
    }
    return s;
}

void PrintWortSummary(ReportCanvas& canvas, const WortSummary& s, double date, bool blankSheets,
                      const store::UserRecord& company)
{
    const QString at = store::FormatItalianDate(date);
    double lastRule = 0;
    // As in the raw-materials table, heading and frame wait for the end of the page, when lastRule
    // is known.
    const auto finish = [&](PageGeometry& g) {
        if (blankSheets) {
            canvas.setFont(kTimes, 14);
            canvas.setBold(true);
            const double LH14 = canvas.lineHeight();
            canvas.textCentre(g.PW / 2, 3 * LH14,
                              QStringLiteral("MICROBIRRIFICIO (art.35, comma 3 bis, del Testo Unico delle Accise)"));
            canvas.setFont(kTimes, 10);
            canvas.setBold(true);
            const double y = LH14 + 4.5 * g.LH;
            canvas.textCentre(g.C, y, QStringLiteral("REGISTRO DEL MOSTO"));
            canvas.setBold(false);
            DrawBoxes(canvas, g, company, y + 2 * g.LH);
        }
        DrawTitleLine(canvas, g, QStringLiteral("Riepilogo del MOSTO al ") + at);
        const double top = 16 * g.LH;
        for (const double m : {0.0, 1.2, 2.5})
            canvas.line(g.LEFT, top + m * g.LH, g.RIGHT, top + m * g.LH);
        for (const double n : {0.0, 24.0, 48.0, 72.0, 96.0})
            canvas.line(g.at(n), top, g.at(n), lastRule);
        canvas.line(g.RIGHT, top, g.RIGHT, lastRule);
        // These rules split each group into litres and hectolitre-degrees. They start 1.2 line
        // heights below the top so as not to cut through the group title, which spans both halves.
        for (const double n : {12.0, 36.0, 60.0, 84.0, 108.0})
            canvas.line(g.at(n), top + 1.2 * g.LH, g.at(n), lastRule);
        const Title groups[] = {{12, QStringLiteral("Giacenza iniziale")},
                                {36, QStringLiteral("Mosto prodotto al: ") + at},
                                {60, QStringLiteral("Birra condizionata al ") + at},
                                {84, QStringLiteral("Scarti di lavorazione al ") + at},
                                {108, QStringLiteral("Giacenza mosto al ") + at}};
        for (const Title& t : groups)
            canvas.textCentre(g.at(t.at), top + 0.9 * g.LH, t.text);
        for (int k = 0; k < 5; ++k) {
            canvas.textCentre(g.at(6 + 24 * k), top + 2 * g.LH, QStringLiteral("litri"));
            canvas.textCentre(g.at(18 + 24 * k), top + 2 * g.LH, QStringLiteral("ettogradi"));
        }
    };
    PageCycle cycle(canvas, kSummaryStyle,
                    {.startPage =
                         [&](PageGeometry& g) {
                             g.Y = 18.5 * g.LH;
                             // Matches the lower edge of the title band, 16 + 2.5 line heights, so
                             // the frame is closed even before the row is placed.
                             lastRule = 18.5 * g.LH;
                         },
                     .finishPage = finish});
    PageGeometry& g = cycle.page();
    g.Y += g.LH;
    // The order must follow the printed columns: litres then hectolitre-degrees, group by group.
    // Element k is centred at 6 + 12k, so element 3, producedHecto, lands at 42, under the second
    // group's "ettogradi" at 18 + 24.
    const double amounts[] = {s.openingLitres,  s.openingHecto,  s.producedLitres, s.producedHecto, s.packagedLitres,
                              s.packagedHecto, s.wasteLitres,   s.wasteHecto,     s.stockLitres(), s.stockHecto()};
    for (int k = 0; k < 10; ++k)
        canvas.textCentre(g.at(6 + 12 * k), g.Y, Amount(amounts[k]));
    // Has to be set before cycle.finish(), which closes the page and needs the final height for
    // the vertical rules.
    lastRule = g.Y + g.LH / 5;
    canvas.line(g.LEFT, lastRule, g.RIGHT, lastRule);
    cycle.finish();
}

// ---- Screens ---------------------------------------------------------------------------------

SummaryScreen::SummaryScreen(store::Context& ctx, const QString& objectName, const QString& caption, QWidget* parent)
    : QDialog(parent), ctx_(ctx)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    auto* label = new QLabel(QStringLiteral("Alla data"), this);
    ALLADATA = new QLineEdit(this);
    ALLADATA->setObjectName(QStringLiteral("ALLADATA"));
    kit::MakeDateField(ALLADATA);
    kit::MoveFocusOnEnter(ALLADATA);
    RTIPO = new QGroupBox(this);
    RTIPO->setObjectName(QStringLiteral("RTIPO"));
    RTIPO0 = new QRadioButton(QStringLiteral("Stampa sui fogli non intestati"), RTIPO);
    RTIPO1 = new QRadioButton(QStringLiteral("Stampa sui fogli già intestati e vidimati"), RTIPO);
    RTIPO0->setObjectName(QStringLiteral("RTIPO0"));
    RTIPO1->setObjectName(QStringLiteral("RTIPO1"));
    rtipoGroup = new QButtonGroup(this);
    // The ids carry meaning: BCONFClick takes id 0 as blank sheets, so the two must not be
    // swapped.
    rtipoGroup->addButton(RTIPO0, 0);
    rtipoGroup->addButton(RTIPO1, 1);
    kit::RadioGroupKeys(rtipoGroup);
    auto* radios = new QVBoxLayout(RTIPO);
    radios->addWidget(RTIPO0);
    radios->addWidget(RTIPO1);
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");

    auto* date = new QHBoxLayout;
    date->addWidget(label);
    date->addWidget(ALLADATA);
    date->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BCONF);
    buttons->addStretch();
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(date);
    layout->addWidget(RTIPO);
    layout->addStretch();
    layout->addLayout(buttons);
    BCONF->setAutoDefault(true);
    // Push buttons in a QDialog are auto-default unless told otherwise; switching it off keeps
    // Enter from choosing this button as the default.
    BABBANDONA->setAutoDefault(false);

    // An early check that only sends the focus back to a wrong date; its result is dropped here
    // because BCONFClick checks again.
    kit::OnConfirmReached(this, BCONF, [this] { checkDate(); });
    connect(BCONF, &QPushButton::clicked, this, &SummaryScreen::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &SummaryScreen::BABBANDONAClick);
}

SummaryScreen::~SummaryScreen() = default;

void SummaryScreen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a showing requested by the program resets the form; a window restored by the system
    // keeps the date and sheet choice entered.
    if (!event->spontaneous())
        FormShow();
}

void SummaryScreen::FormShow()
{
    ALLADATA->setText(store::FormatItalianDate(ctx_.today()));
    RTIPO1->setChecked(true);
    ALLADATA->setFocus();
}

bool SummaryScreen::checkDate()
{
    const std::optional<double> date = store::ParseItalianDate(kit::DateFieldText(ALLADATA));
    // Text that is not a date gives year 0, and the year limits below refuse any date outside the
    // register years. The upper limit also bounds the year-by-year loop of the wort summary.
    const int year = date ? store::YearText(*date).toInt() : 0;
    if (date && year >= store::kFirstRegisterYear && year <= 2100)
        return true;
    ALLADATA->setFocus();
    return false;
}

void SummaryScreen::BCONFClick()
{
    // A summary is printed only at a date the check accepts, whatever the focus did before.
    if (!checkDate())
        return;
    // value() cannot throw here: checkDate has just parsed the same text successfully.
    const double date = store::ParseItalianDate(kit::DateFieldText(ALLADATA)).value();
    print(date, rtipoGroup->checkedId() == 0);
    // The dialog stays open after printing, ready for another date.
    ALLADATA->setFocus();
}

void SummaryScreen::BABBANDONAClick()
{
    reject();
}

TFSTAREGTOTALIMP::TFSTAREGTOTALIMP(store::Context& ctx, QWidget* parent)
    : SummaryScreen(ctx, QStringLiteral("FSTAREGTOTALIMP"), QStringLiteral("Stampa il riepilogo del registro materie prime"),
                    parent)
{
}

void TFSTAREGTOTALIMP::print(double date, bool blankSheets)
{
    std::vector<RawMaterialTotal> totals;
    try {
        // The file and the printed table both come from this one result, so they agree on the
        // figures.
        totals = ComputeRawMaterialTotals(ReadRawMaterialYears(ctx_, store::YearText(date).toInt()), date);
        // Written before the report opens; if reading or writing fails, the message is shown and
        // nothing is printed.
        WriteRawMaterialTotalsFile(ctx_, totals);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }
    RunReport(
        ctx_, {Orientation::Landscape},
        [&](ReportCanvas& canvas) { PrintRawMaterialsSummary(canvas, totals, date, blankSheets, ctx_.CompanyData); },
        measurer);
}

TFSTAREGTOTALIMOSTO::TFSTAREGTOTALIMOSTO(store::Context& ctx, QWidget* parent)
    : SummaryScreen(ctx, QStringLiteral("FSTAREGTOTALIMOSTO"), QStringLiteral("Stampa il riepilogo del registro del Mosto"),
                    parent)
{
}

void TFSTAREGTOTALIMOSTO::print(double date, bool blankSheets)
{
    WortSummary summary;
    try {
        // Lives only inside the try block, so it is destroyed before an error message appears or
        // the report starts.
        kit::WaitCursor wait;
        summary = ComputeWortSummary(ctx_, date);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }
    RunReport(
        ctx_, {Orientation::Landscape},
        [&](ReportCanvas& canvas) { PrintWortSummary(canvas, summary, date, blankSheets, ctx_.CompanyData); },
        measurer);
}

} // namespace prints
