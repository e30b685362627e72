/*
 * Turns a year's register files into four tables and draws them. The Compute functions scan the
 * registers and add up the figures; the Print functions take the returned rows and read no
 * register. Where two registers are joined, the one that is looked up is scanned first and held in
 * memory. The three recipe tables group their rows through KeyedRows and are laid out by
 * PrintRecipeTable, while the monthly summary has twelve fixed slots and draws its own single page
 * beside the CSV copy.
 */
#include "reports/YearBalances.h"

#include "prints/CsvCopy.h"
#include "prints/PageFrame.h"
#include "reports/SearchCommon.h"
#include "reports/SearchReport.h"
#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/Registers.h"

#include <cmath>
#include <string>
#include <unordered_map>

namespace reports {

namespace {

using store::MovementRecord;

// Reads one register file of the year, created empty when missing.
void ScanYear(const std::filesystem::path& registersFolder, const char* extension, int year,
              const std::function<void(const MovementRecord&)>& visit)
{
    ScanRegisterYears(registersFolder, QString::fromLatin1(extension), year, year, MissingYear::Create,
                      [&visit](const MovementRecord& r, int) { visit(r); });
}

// Holds for rows of the CTT register only: in MPR the same "C" marks a load and in CND a
// packaging.
bool IsBrew(const MovementRecord& r)
{
    return r.TIPMOV == "C";
}

// Rows kept in the order their keys are first met.
template <typename Row>
class KeyedRows {
public:
    // The row of `key`; a new one made by `make` when the key is new.
    Row& at(std::string_view key, const std::function<Row()>& make)
    {
        // The position is taken before the row exists: with two rows stored, a new key gets
        // position 2 and the push_back below fills rows_[2]. For a known key try_emplace changes
        // nothing and returns the stored position.
        const auto [it, inserted] = index_.try_emplace(std::string(key), rows_.size());
        if (inserted)
            rows_.push_back(make());
        // The reference holds until a later call adds a row, since the vector may then move its
        // elements; callers use it within one visited record.
        return rows_[it->second];
    }
    // Null means the key was not met; nothing is added.
    Row* find(std::string_view key)
    {
        const auto it = index_.find(std::string(key));
        return it == index_.end() ? nullptr : &rows_[it->second];
    }
    // Handed out by reference so that the Compute functions can move the finished rows out. After
    // that the index no longer matches, so it has to be the last use of the object.
    std::vector<Row>& rows() { return rows_; }

private:
    std::vector<Row> rows_;
    std::unordered_map<std::string, std::size_t> index_;
};

QString RecipeText(const MovementRecord& r)
{
    return r.TBIRRA.toQString();
}

// ---- The per-recipe tables -------------------------------------------------------------------

struct RecipeTable {
    double fontSize = 10;
    QString title;
    std::vector<ColumnTitle> headings;
};

// Title and headings on every page, rows from two lines below the headings, a new page when a
// row would pass the break line, then the rule under the last row and the bold totals line.
void PrintRecipeTable(prints::ReportCanvas& canvas, const RecipeTable& table,
                      const std::vector<std::vector<Cell>>& rows, const std::vector<Cell>& totals)
{
    constexpr double kWidth = 90;
    const auto draw = [&canvas](const prints::PageGeometry& g, const std::vector<Cell>& cells) {
        for (const Cell& cell : cells)
            if (!cell.text.isEmpty())
                canvas.text(cell.align, g.at(cell.at), g.Y, cell.text);
    };
    prints::PageCycle cycle(canvas, {.fontSize = table.fontSize, .a = kWidth / 2, .b = kWidth / 2},
                            {.startPage =
                                 [&](prints::PageGeometry& g) {
                                     canvas.setBold(true);
                                     canvas.textCentre(g.C, 2 * g.LH, table.title);
                                     for (const ColumnTitle& h : table.headings)
                                         canvas.textCentre(g.at(h.at), 4 * g.LH, h.text);
                                     canvas.setBold(false);
                                     g.Y = 5 * g.LH;
                                 },
                             .finishPage = {}});
    // Checks the room first, then moves down. After a break the page is asked for again and the
    // step is added to the Y that startPage set. std::ref keeps the lambda from returning a copy
    // of the geometry.
    const auto nextLine = [&](double advance) {
        prints::PageGeometry& g = cycle.page();
        if (g.Y + advance * g.LH > g.BREAK)
            cycle.breakPage();
        cycle.page().Y += advance * cycle.page().LH;
        return std::ref(cycle.page());
    };
    for (const std::vector<Cell>& row : rows)
        draw(nextLine(1), row);
    const prints::PageGeometry& last = nextLine(0);
    const double rule = last.Y + last.LH / 5;
    canvas.line(last.at(0), rule, last.at(kWidth), rule);
    const prints::PageGeometry& g = nextLine(1.3);
    canvas.setBold(true);
    draw(g, totals);
    canvas.setBold(false);
    cycle.finish();
}

QString Recipe30(const QString& recipe)
{
    // Cut first and trimmed afterwards, so that a cut just after a space leaves no blank to push
    // the centred text aside. Rows are grouped by the whole field, so two recipes alike in their
    // first 30 characters print as two lines with the same name.
    return recipe.left(30).trimmed();
}

// A ratio with 2 decimals; nothing when the divisor is 0.
QString Ratio(double dividend, double divisor, double factor = 1)
{
    return divisor != 0 ? Printed(dividend / divisor * factor, 2) : QString();
}

} // namespace

// ---- Raw material per recipe -----------------------------------------------------------------

std::vector<MaterialBalanceRow> ComputeMaterialBalance(const std::filesystem::path& registersFolder, int year)
{
    // The unloads of each brew, gathered in one reading of the raw-materials register.
    std::unordered_map<std::int32_t, double> unloads;
    // Comes before the brews because each brew looks its kilograms up here by number. Unloads of
    // 120 and 30 linked to brew 7 make 150. An unload whose link matches no brew of the year adds
    // to no recipe.
    ScanYear(registersFolder, "MPR", year, [&](const MovementRecord& r) {
        if (r.TIPMOV == "S")
            unloads[r.LinkNumber] += r.LITRII;
    });
    KeyedRows<MaterialBalanceRow> recipes;
    ScanYear(registersFolder, "CTT", year, [&](const MovementRecord& r) {
        if (!IsBrew(r))
            return;
        // A brew without unloads still counts, with 0 kilograms, so its litres and degrees enter
        // the recipe's figures.
        const auto found = unloads.find(r.Number);
        const double kg = found == unloads.end() ? 0 : found->second;
        MaterialBalanceRow& row = recipes.at(r.TBIRRA.view(), [&] { return MaterialBalanceRow{RecipeText(r)}; });
        row.brews += 1;
        row.litres += r.LITRII;
        // Litres over 100 are hectolitres, times the degree: 1000 litres at 12 give 120.
        row.degrees += r.LITRII * r.GRAREA / 100;
        row.kilograms += kg;
    });
    return std::move(recipes.rows());
}

void PrintMaterialBalance(prints::ReportCanvas& canvas, const QString& yearText, const std::vector<MaterialBalanceRow>& rows)
{
    RecipeTable table;
    table.title = QStringLiteral("Bilancio e rese di materia prima anno: ") + yearText;
    table.headings = {{15, QStringLiteral("TIPO DI BIRRA - RICETTA")}, {33, QStringLiteral("N.Cotte")},
                      {42.5, QStringLiteral("Litri")},                  {55.5, QStringLiteral("Ettogradi")},
                      {68.5, QStringLiteral("KG mat. prime")},          {81, QStringLiteral("Resa (Kg/Hlg)")}};
    std::vector<std::vector<Cell>> lines;
    MaterialBalanceRow total;
    for (const MaterialBalanceRow& r : rows) {
        lines.push_back({Centre(15, Recipe30(r.recipe)), Centre(33, QString::number(r.brews)), Centre(42.5, Printed(r.litres)),
                         Centre(55.5, Printed(r.degrees)), Centre(68.5, Printed(r.kilograms)),
                         Centre(81, Ratio(r.kilograms, r.degrees))});
        total.brews += r.brews;
        total.litres += r.litres;
        total.degrees += r.degrees;
        total.kilograms += r.kilograms;
    }
    // The overall ratio comes from the summed figures and is not a mean of the rows' ratios: 200
    // kg for 100 degrees and 900 kg for 300 give 1100 / 400 = 2.75, not 2.5.
    PrintRecipeTable(canvas, table, lines,
                     {Centre(15, QStringLiteral("TOTALI")), Centre(33, QString::number(total.brews)),
                      Centre(42.5, Printed(total.litres)), Centre(55.5, Printed(total.degrees)),
                      Centre(68.5, Printed(total.kilograms)), Centre(81, Ratio(total.kilograms, total.degrees))});
}

// ---- Yields of fully packaged lots -----------------------------------------------------------

std::vector<YieldRow> ComputeYields(const std::filesystem::path& registersFolder, int year)
{
    // Gathers one lot over both registers. Recipe text and key are set by the lot's first brew,
    // and later brews add wort alone, so a lot brewed with two recipes is counted wholly under the
    // first.
    struct Lot {
        QString recipe; // of its first brew
        std::string recipeKey;
        double wort = 0;
        double packaged = 0;
        double waste = 0;
    };
    KeyedRows<Lot> lots;
    // Must run before the packaged register, whose rows are matched against the lots found here.
    ScanYear(registersFolder, "CTT", year, [&](const MovementRecord& r) {
        if (!IsBrew(r))
            return;
        Lot& lot = lots.at(r.LMOSTO.view(), [&] { return Lot{RecipeText(r), std::string(r.TBIRRA.view())}; });
        lot.wort += r.LITRII;
    });
    ScanYear(registersFolder, "CND", year, [&](const MovementRecord& r) {
        // A transfer's waste is of beer already counted as packaged.
        const bool packaging = r.TIPMOV == "C";
        if (!packaging && !store::IsWortWaste(r))
            return;
        // find() is used so that packaging of an older lot creates no lot without wort.
        Lot* lot = lots.find(r.LMOSTO.view());
        if (!lot)
            return; // brewed in another year
        if (packaging)
            lot->packaged += r.RESPRE;
        else
            lot->waste += r.ELITRI;
    });
    KeyedRows<YieldRow> recipes;
    for (const Lot& lot : lots.rows()) {
        // Wort 1000, waste 30 and packaged 968 leave 2 litres open, so the lot counts; with 950
        // packaged 20 are open and it is passed over. The test waits until both registers are
        // read, because a lot's packaging may be spread over several rows.
        if (!store::DifferByLessThan(lot.wort - lot.waste, lot.packaged, kFullyPackagedTolerance))
            continue;
        YieldRow& row = recipes.at(lot.recipeKey, [&] { return YieldRow{lot.recipe}; });
        row.lots += 1;
        // The wort is added whole, waste included, so waste lowers the yield: the lot above gives
        // 968 / 1000, or 96.8 %.
        row.wort += lot.wort;
        row.packaged += lot.packaged;
    }
    return std::move(recipes.rows());
}

void PrintYields(prints::ReportCanvas& canvas, const QString& yearText, const std::vector<YieldRow>& rows)
{
    RecipeTable table;
    table.title = QStringLiteral("Rese Condizionato/Mosto prodotto e finito di condizionare nell'anno: ") + yearText;
    table.headings = {{15, QStringLiteral("TIPO DI BIRRA - RICETTA")}, {33, QStringLiteral("N.Lotti")},
                      {42.5, QStringLiteral("Litri di mosto")},         {55.5, QStringLiteral("Litri condizionati")},
                      {68, QStringLiteral("RESA")}};
    std::vector<std::vector<Cell>> lines;
    YieldRow total;
    for (const YieldRow& r : rows) {
        lines.push_back({Centre(15, Recipe30(r.recipe)), Centre(33, QString::number(r.lots)), Centre(42.5, Printed(r.wort)),
                         Centre(55.5, Printed(r.packaged)), Centre(68, Ratio(r.packaged, r.wort, 100))});
        total.lots += r.lots;
        total.wort += r.wort;
        total.packaged += r.packaged;
    }
    PrintRecipeTable(canvas, table, lines,
                     {Centre(15, QStringLiteral("TOTALI")), Centre(33, QString::number(total.lots)), Centre(42.5, Printed(total.wort)),
                      Centre(55.5, Printed(total.packaged)), Centre(68, Ratio(total.packaged, total.wort, 100))});
}

// ---- Energy per recipe -----------------------------------------------------------------------

std::vector<EnergyRow> ComputeEnergyBalance(const std::filesystem::path& registersFolder, int year)
{
    KeyedRows<EnergyRow> recipes;
    ScanYear(registersFolder, "CTT", year, [&](const MovementRecord& r) {
        if (!IsBrew(r))
            return;
        EnergyRow& row = recipes.at(r.TBIRRA.view(), [&] { return EnergyRow{RecipeText(r)}; });
        row.brews += 1;
        row.litres += r.LITRII;
        row.degrees += r.LITRII * r.GRAREA / 100;
        row.kilowattHours += r.KIWATT;
        row.kilograms += r.KILOGR;
        row.cubicMetres += r.MECUBI;
        row.fuelLitres += r.ELITRI;
    });
    return std::move(recipes.rows());
}

void PrintEnergyBalance(prints::ReportCanvas& canvas, const QString& yearText, const std::vector<EnergyRow>& rows)
{
    RecipeTable table;
    table.fontSize = 8;
    table.title = QStringLiteral("Bilancio e rese di ENERGIA anno: ") + yearText;
    table.headings = {{15, QStringLiteral("TIPO DI BIRRA - RICETTA")}, {33, QStringLiteral("N.Cotte")}, {42, QStringLiteral("Litri")},
                      {53, QStringLiteral("Ettogradi")}, {63, QStringLiteral("in KW")}, {71, QStringLiteral("in KG")},
                      {79, QStringLiteral("in MC")}, {87, QStringLiteral("in LT")}};
    const auto cells = [](const QString& label, const EnergyRow& r) {
        return std::vector<Cell>{Centre(15, label), Centre(33, QString::number(r.brews)), Centre(42, Printed(r.litres)),
                                 Centre(53, Printed(r.degrees)), Centre(63, Printed(r.kilowattHours)),
                                 Centre(71, Printed(r.kilograms)), Centre(79, Printed(r.cubicMetres)),
                                 Centre(87, Printed(r.fuelLitres))};
    };
    std::vector<std::vector<Cell>> lines;
    EnergyRow total;
    for (const EnergyRow& r : rows) {
        lines.push_back(cells(Recipe30(r.recipe), r));
        total.brews += r.brews;
        total.litres += r.litres;
        total.degrees += r.degrees;
        total.kilowattHours += r.kilowattHours;
        total.kilograms += r.kilograms;
        total.cubicMetres += r.cubicMetres;
        total.fuelLitres += r.fuelLitres;
    }
    PrintRecipeTable(canvas, table, lines, cells(QStringLiteral("TOTALI"), total));
}

// ---- Monthly production ----------------------------------------------------------------------

ProductionSummary ComputeProductionSummary(const std::filesystem::path& registersFolder, int year)
{
    ProductionSummary months{};
    for (const int y : {year - 1, year}) {
        const bool current = y == year;
        // The month comes from the row's date, the year from the file it was read from. A date
        // that can't be decoded gives null and the row is left out. The range check keeps the
        // index within 0 to 11: March, month 3, goes to months[2].
        const auto inMonth = [&months](const MovementRecord& r) -> MonthProduction* {
            const std::optional<store::CivilDate> d = store::DecodeDate(r.DATMOV);
            if (!d || d->month < 1 || d->month > 12)
                return nullptr;
            return &months[static_cast<std::size_t>(d->month - 1)];
        };
        // Skip reads a missing file as empty and creates none, unlike ScanYear, so asking for a
        // year adds no register files to the folder.
        ScanRegisterYears(registersFolder, QStringLiteral("CTT"), y, y, MissingYear::Skip, [&](const MovementRecord& r, int) {
            if (!IsBrew(r))
                return;
            if (MonthProduction* m = inMonth(r))
                (current ? m->wort : m->wortBefore) += r.LITRII;
        });
        ScanRegisterYears(registersFolder, QStringLiteral("CND"), y, y, MissingYear::Skip, [&](const MovementRecord& r, int) {
            MonthProduction* m = inMonth(r);
            if (!m)
                return;
            if (r.TIPMOV == "C")
                (current ? m->packaged : m->packagedBefore) += r.RESPRE;
            else if (r.TIPMOV == "S")
                (current ? m->sold : m->soldBefore) += r.RESPRE;
        });
    }
    return months;
}

void PrintProductionSummary(prints::ReportCanvas& canvas, int year, const ProductionSummary& months,
                            const std::filesystem::path& csvPath)
{
    static const char* const kMonths[12] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                            "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
    const QString y = QString::number(year);
    const QString p = QString::number(year - 1);
    prints::CsvCopy csv(csvPath);
    csv.header({QStringLiteral("Mese"), QStringLiteral("Mosto ") + y, QStringLiteral("Mosto ") + p,
                QStringLiteral("Differenza Mosto"), QStringLiteral("Condiz. ") + y, QStringLiteral("Condiz. ") + p,
                QStringLiteral("Differenza Condiz"), QStringLiteral("Vendite ") + y, QStringLiteral("Vendite ") + p,
                QStringLiteral("Differenza Vendite")});

    // 51 on either side make the 102 units of the table: 12 for the month and three groups of 30.
    prints::PageGeometry g = prints::SetUpPage(canvas, {.fontSize = 10, .a = 51, .b = 51});
    canvas.setFont(g.family, 12);
    canvas.setBold(true);
    canvas.textCentre(g.C, 2 * g.LH, QStringLiteral("Riepilogo della produzione del ") + y);
    prints::SetBaseFont(canvas, g);

    // Headings: the month column, then three groups of three columns of 10 u.
    const double top = 4.2 * g.LH;
    const double groupRule = 5.7 * g.LH;
    const double headRule = 7.2 * g.LH;
    canvas.textCentre(g.at(6), 6 * g.LH, QStringLiteral("Mese"));
    const QString groups[3] = {QStringLiteral("Litri di mosto"), QStringLiteral("Litri condizionati"),
                               QStringLiteral("Litri venduti")};
    for (int k = 0; k < 3; ++k) {
        const double start = 12 + 30 * k;
        canvas.textCentre(g.at(start + 15), 5.2 * g.LH, groups[k]);
        canvas.textCentre(g.at(start + 5), 6.8 * g.LH, QStringLiteral("anno ") + y);
        canvas.textCentre(g.at(start + 15), 6.8 * g.LH, QStringLiteral("anno ") + p);
        canvas.textCentre(g.at(start + 25), 6.8 * g.LH, QStringLiteral("Differenza"));
    }

    // Twelve rows, then the totals.
    std::array<double, 9> totals{};
    g.Y = 8.5 * g.LH;
    for (std::size_t n = 0; n < 12; ++n) {
        const MonthProduction& m = months[n];
        // Rounding comes before the subtraction, so that the difference is that of the rounded
        // figures and tiny remainders of the floating-point sums don't show up in it.
        const double pairs[3][2] = {{Rounded(m.wort, 5), Rounded(m.wortBefore, 5)},
                                    {Rounded(m.packaged, 5), Rounded(m.packagedBefore, 5)},
                                    {Rounded(m.sold, 5), Rounded(m.soldBefore, 5)}};
        const QString name = QString::fromLatin1(kMonths[n]);
        canvas.textCentre(g.at(6), g.Y, name);
        csv.text(name);
        for (int k = 0; k < 3; ++k) {
            const double values[3] = {pairs[k][0], pairs[k][1], pairs[k][0] - pairs[k][1]};
            for (int c = 0; c < 3; ++c) {
                // The right edge lies half a unit inside the column: for k = 1 and c = 0 it is
                // 51.5, with the border at 52.
                canvas.textRight(g.at(21.5 + 30 * k + 10 * c), g.Y, Printed(values[c]));
                csv.number(values[c], 5);
                // One slot per column, in the order printed: the packaged difference, k = 1 and c
                // = 2, goes to slot 5.
                totals[static_cast<std::size_t>(3 * k + c)] += values[c];
            }
        }
        csv.endLine();
        canvas.line(g.LEFT, g.Y + g.LH / 5, g.at(102), g.Y + g.LH / 5);
        // December doesn't move down, so that bottom, taken from Y after the loop, meets the rule
        // already drawn under its row.
        if (n < 11)
            g.Y += g.LH;
    }
    const double bottom = g.Y + g.LH / 5;
    canvas.line(g.LEFT, top, g.at(102), top);
    canvas.line(g.at(12), groupRule, g.at(102), groupRule);
    canvas.line(g.LEFT, headRule, g.at(102), headRule);
    for (const double x : {0.0, 12.0, 42.0, 72.0, 102.0})
        canvas.line(g.at(x), top, g.at(x), bottom);
    for (const double x : {22.0, 32.0, 52.0, 62.0, 82.0, 92.0})
        canvas.line(g.at(x), groupRule, g.at(x), bottom);

    g.Y += 1.3 * g.LH;
    canvas.setBold(true);
    for (std::size_t c = 0; c < 9; ++c)
        canvas.textRight(g.at(21.5 + 10 * static_cast<double>(c)), g.Y, Printed(totals[c]));
    prints::SetBaseFont(canvas, g);
    // The CSV ends with December: the totals are drawn on the page but not written to it.
    csv.close();
}

} // namespace reports
