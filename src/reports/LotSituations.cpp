/*
 * Builds and prints two reports from the registers: the situation of each lot and recipe, and the
 * stock of packaged containers at a date. Each Compute function scans the yearly registers,
 * filters the records, adds them to sums held in first-seen order, writes these to APPOGGIO.DAT in
 * the work folder and returns them as rows. The Print functions read no register; they lay out the
 * rows they are given for the page and the CSV. Both computations use ClassifyPackaged and
 * store::PackagedStockSign to decide where a movement counts, so a change there reaches both
 * reports.
 */
#include "reports/LotSituations.h"

#include "movements/LotBalances.h"
#include "reports/SearchCommon.h"
#include "reports/SearchReport.h"
#include "store/Cp1252.h"
#include "store/Dates.h"
#include "store/Registers.h"

#include <array>
#include <cmath>
#include <optional>

namespace reports {

// The match is case-sensitive: "E" is a sale while "e" is a guarantee. A type not listed here
// becomes Other rather than an error, and still reaches the stock and excise sums of the lot
// situation.
PackagedMove ClassifyPackaged(const store::MovementRecord& record)
{
    const std::string_view type = record.TIPMOV.view();
    if (type == "C")
        return PackagedMove::Packaging;
    // One type covers two kinds of waste, and only the final one enters the waste columns;
    // transfer waste acts through the stock sign and the excise alone.
    if (type == "Z")
        return store::IsWortWaste(record) ? PackagedMove::FinalWaste : PackagedMove::TransferWaste;
    if (type == "S" || type == "E")
        return PackagedMove::Sale;
    if (type == "R")
        return PackagedMove::Return;
    if (type == "I")
        return PackagedMove::TransferUnload;
    if (type == "K")
        return PackagedMove::TransferLoad;
    if (type == "G" || type == "e")
        return PackagedMove::Guarantee;
    return PackagedMove::Other;
}

namespace {

// The registers of this program start in 2019.
constexpr int kFirstRegisterYear = 2019;

// The day has to be a valid date, because the decoded result is read without a test.
int YearOf(double day)
{
    return store::DecodeDate(day)->year;
}

// A text filter as the records hold their texts (trimmed, code page 1252).
std::string FilterBytes(const QString& filter)
{
    // A blank filter comes out empty, which the callers take as no filter.
    return store::UnicodeToCp1252(filter.trimmed());
}

// ---- The situations ----------------------------------------------------------------------------

// The sums of one lot and recipe while the registers are read.
struct SituationSums {
    // Lot and recipe together are the key of an entry. They stay in the registers' bytes so that
    // they compare directly with the records, and are converted to Unicode only for the finished
    // row.
    std::string lot;
    std::string beer;
    // These are indexes into the amounts, and Count gives the array its size, so a new amount goes
    // before Count. It also has to be added to the work file and to Finished, which name the
    // amounts one by one.
    enum Amount {
        WortLitres,
        WortDegrees,
        PackedLitres,
        PackedDegrees,
        WasteLitres,
        WasteDegrees,
        ReleasedLitres,
        ReleasedDegrees,
        StockLitres,
        StockDegrees,
        Excise,
        Count
    };
    std::array<double, Count> amounts{};
};

// What a record adds to its lot's sums; nothing when it takes no part.
std::optional<std::array<double, SituationSums::Count>> Contribution(const store::MovementRecord& r, bool wortRegister)
{
    // Starts at zero, so an amount that a case does not set leaves the lot's sum unchanged.
    std::array<double, SituationSums::Count> add{};
    if (wortRegister) {
        if (r.TIPMOV.view() != "C")
            return std::nullopt; // sanitisations
        add[SituationSums::WortLitres] = r.LITRII;
        // Litres times degrees over 100 gives hectolitre-degrees: 1000 litres at 12.5 degrees make
        // 125.
        add[SituationSums::WortDegrees] = Rounded(r.LITRII * r.GRAREA / 100, 5);
        return add;
    }
    switch (ClassifyPackaged(r)) {
    case PackagedMove::Guarantee:
        // No contribution at all, unlike the zeros of Other: a guarantee movement can neither
        // change a lot nor start one.
        return std::nullopt;
    case PackagedMove::Packaging:
        // In the packaged register LITRII holds the hectolitre-degrees, whereas in the wort
        // register it holds the litres.
        add[SituationSums::PackedLitres] = r.RESPRE;
        add[SituationSums::PackedDegrees] = r.LITRII;
        break;
    case PackagedMove::FinalWaste:
        // The waste litres come from ELITRI, not from RESPRE as in the other cases; RESPRE still
        // drives the stock below.
        add[SituationSums::WasteLitres] = r.ELITRI;
        add[SituationSums::WasteDegrees] = r.LITRII;
        break;
    case PackagedMove::Sale:
        add[SituationSums::ReleasedLitres] = r.RESPRE;
        add[SituationSums::ReleasedDegrees] = r.LITRII;
        break;
    case PackagedMove::Return:
        // A return is taken off the releases: 100 litres sold and 20 returned leave 20 less, 80
        // released.
        add[SituationSums::ReleasedLitres] = -r.RESPRE;
        add[SituationSums::ReleasedDegrees] = -r.LITRII;
        break;
    case PackagedMove::TransferUnload:
    case PackagedMove::TransferLoad:
    case PackagedMove::TransferWaste:
    case PackagedMove::Other:
        break; // their excise, and the stock below
    }
    // The sign decides whether the movement raises the stock, lowers it or leaves it alone. The
    // excise is added as the record holds it, without this sign.
    const int sign = store::PackagedStockSign(r);
    add[SituationSums::StockLitres] = sign * r.RESPRE;
    add[SituationSums::StockDegrees] = sign * r.LITRII;
    add[SituationSums::Excise] = r.KIWATT;
    return add;
}

// APPOGGIO.DAT: one record per entry, its amounts in the record's real fields.
void WriteSituationWorkFile(const std::filesystem::path& workFolder, const std::vector<SituationSums>& entries)
{
    // The fields serve here as plain storage: FlowDate, DATMOV and DATPRE carry litres and
    // degrees, not dates. The sums are written as accumulated, before the rounding and the waste
    // adjustment of Finished, so they can differ from the returned rows.
    std::vector<store::MovementRecord> records;
    records.reserve(entries.size());
    for (const SituationSums& e : entries) {
        store::MovementRecord m;
        store::InitMovement(m);
        m.LMOSTO = e.lot;
        m.TBIRRA = e.beer;
        m.FlowDate = e.amounts[SituationSums::WortLitres];
        m.DATMOV = e.amounts[SituationSums::WortDegrees];
        m.DATPRE = e.amounts[SituationSums::PackedLitres];
        m.LITPRE = e.amounts[SituationSums::PackedDegrees];
        m.GRAPRE = e.amounts[SituationSums::WasteLitres];
        m.RESPRE = e.amounts[SituationSums::WasteDegrees];
        m.LITRII = e.amounts[SituationSums::ReleasedLitres];
        m.GRAREA = e.amounts[SituationSums::ReleasedDegrees];
        m.ELITRI = e.amounts[SituationSums::StockLitres];
        m.MECUBI = e.amounts[SituationSums::StockDegrees];
        m.KIWATT = e.amounts[SituationSums::Excise];
        records.push_back(m);
    }
    movements::WriteLotFile(workFolder / "APPOGGIO.DAT", records);
}

// Rounds to five decimals to drop the binary noise that many additions leave. In the packaging
// situation a used-up lot has its waste degrees replaced, not increased: 125 degrees of wort and
// 120 packed give 5, whatever the waste records summed to.
LotSituation Finished(const SituationSums& e, SituationKind kind)
{
    const auto& a = e.amounts;
    LotSituation s;
    s.lot = store::Cp1252ToUnicode(e.lot);
    s.beer = store::Cp1252ToUnicode(e.beer);
    s.wortLitres = Rounded(a[SituationSums::WortLitres], 5);
    s.wortDegrees = Rounded(a[SituationSums::WortDegrees], 5);
    s.packedLitres = Rounded(a[SituationSums::PackedLitres], 5);
    s.packedDegrees = Rounded(a[SituationSums::PackedDegrees], 5);
    s.wasteLitres = Rounded(a[SituationSums::WasteLitres], 5);
    s.wasteDegrees = Rounded(a[SituationSums::WasteDegrees], 5);
    s.releasedLitres = Rounded(a[SituationSums::ReleasedLitres], 5);
    s.releasedDegrees = Rounded(a[SituationSums::ReleasedDegrees], 5);
    s.stockLitres = Rounded(a[SituationSums::StockLitres], 5);
    s.stockDegrees = Rounded(a[SituationSums::StockDegrees], 5);
    s.excise = Rounded(a[SituationSums::Excise], 5);
    // A lot whose wort is used up keeps no hectolitre-degrees: what is left counts as waste.
    if (kind == SituationKind::Packaging && s.wortLitresLeft() <= 0.000009)
        s.wasteDegrees = Rounded(s.wortDegrees - s.packedDegrees, 5);
    return s;
}

} // namespace

// The two kinds run in opposite directions: the wort situation goes forward from the date to
// thisYear, the packaging situation goes back from the date to the first register year and does
// not use thisYear. The rows come out in the order in which their lots were first met.
std::vector<LotSituation> ComputeLotSituation(const std::filesystem::path& registersFolder,
                                              const std::filesystem::path& workFolder, SituationKind kind,
                                              double date, int thisYear, const SituationFilters& filters)
{
    const bool wort = kind == SituationKind::Wort;
    const int dateYear = YearOf(date);
    const std::string beer = FilterBytes(filters.beer);
    // The wort situation ignores the lot filter and narrows by recipe only.
    const std::string lot = wort ? std::string() : FilterBytes(filters.lot);
    std::vector<SituationSums> entries;

    // Reads one register of one year. The order of these calls matters, because a record can be
    // added only to an entry that exists or that it may create itself.
    const auto read = [&](const QString& extension, int year) {
        const bool wortRegister = extension == QLatin1String("CTT");
        ScanRegisterYears(registersFolder, extension, year, year, MissingYear::Create,
                          [&](const store::MovementRecord& r, int) {
                              // The wort situation drops what comes before the date, the packaging
                              // situation what comes after it.
                              if (wort ? !NotBefore(r.DATMOV, date, 0.1) : !NotAfter(r.DATMOV, date, 0.1))
                                  return;
                              if (!lot.empty() && r.LMOSTO.view() != lot)
                                  return;
                              if (!beer.empty() && r.TBIRRA.view() != beer)
                                  return;
                              const auto add = Contribution(r, wortRegister);
                              if (!add)
                                  return;
                              // An entry that exists takes the contribution from either register
                              // and from whatever year is being read; the rule on creating entries
                              // below concerns only lots not met yet.
                              for (SituationSums& e : entries) {
                                  if (e.lot == r.LMOSTO.view() && e.beer == r.TBIRRA.view()) {
                                      for (int i = 0; i < SituationSums::Count; ++i)
                                          e.amounts[i] += (*add)[i];
                                      return;
                                  }
                              }
                              // The wort situation starts a lot at its brews; the packaging
                              // situation at the packaged movements of the date's year.
                              const bool creates = wort ? wortRegister : !wortRegister && year == dateYear;
                              // A record that finds no entry and may not create one is dropped for
                              // good, since no register is read twice.
                              if (creates)
                                  entries.push_back({r.LMOSTO.str(), r.TBIRRA.str(), *add});
                          });
    };
    // Within each year the wort register comes first, so that a lot exists before its packaged
    // movements are met. From a date in 2021 with thisYear 2022 the order is CTT 2021, CND 2021,
    // CTT 2022, CND 2022.
    if (wort) {
        for (int year = dateYear; year <= thisYear; ++year) {
            read(QStringLiteral("CTT"), year);
            read(QStringLiteral("CND"), year);
        }
    } else {
        // The packaged register of the date's year has to come first, as it alone creates entries;
        // the wort registers and the earlier years then complete them. For a date in 2020 the
        // order is CND 2020, CTT 2020, CND 2019, CTT 2019. A date before the first register year
        // reads nothing and gives no rows.
        for (int year = dateYear; year >= kFirstRegisterYear; --year) {
            read(QStringLiteral("CND"), year);
            read(QStringLiteral("CTT"), year);
        }
    }
    WriteSituationWorkFile(workFolder, entries);

    std::vector<LotSituation> rows;
    rows.reserve(entries.size());
    for (const SituationSums& e : entries)
        rows.push_back(Finished(e, kind));
    return rows;
}

// The rows are printed as they come, with no filtering or sorting. The titles, rules, amounts
// table and CSV header describe the same columns and have to change together.
void PrintLotSituation(prints::ReportCanvas& canvas, SituationKind kind, const QString& dateText,
                       const std::vector<LotSituation>& rows, const std::filesystem::path& csv)
{
    SearchLayout layout;
    layout.style = {.fontSize = 8, .a = 80, .b = 80};
    layout.title = kind == SituationKind::Wort ? QStringLiteral("Riepilogo Mosto prodotto dalla data ") + dateText
                                               : QStringLiteral("Riepilogo dei condizionamenti alla data ") + dateText;
    // Two heading lines: the groups, then the units, the first row a line and a half under them.
    layout.firstLine = 7.5;
    layout.titlesLine = 7;
    layout.underRule = 7.5;
    // Each group spans the rules of its columns: 43 to 61 covers litres and degrees, while 61 to
    // 83 also takes in the yield.
    layout.groupTitles = {{43, 61, QStringLiteral("Mosto prodotto")},
                          {61, 83, QStringLiteral("Condizionamenti")},
                          {83, 97, QStringLiteral("Scarto finale")},
                          {97, 115, QStringLiteral("Giacenza Mosto")},
                          {115, 133, QStringLiteral("Immissioni in consumo")},
                          {133, 151, QStringLiteral("Giacenza condizionato")},
                          {151, 160, QStringLiteral("Accisa")}};
    const QString litres = QStringLiteral("litri");
    const QString degrees = QStringLiteral("ettogradi");
    layout.titles = {{6.5, QStringLiteral("Lotto mosto")},
                     {28, QStringLiteral("Tipo birra - codice ricetta")},
                     {47.5, litres},
                     {56.5, degrees},
                     {65.5, litres},
                     {74.5, degrees},
                     {81, QStringLiteral("resa")},
                     {86.5, litres},
                     {93.5, degrees},
                     {101.5, litres},
                     {110.5, degrees},
                     {119.5, litres},
                     {128.5, degrees},
                     {137.5, litres},
                     {146.5, degrees},
                     {155.5, QStringLiteral("dovuta")}};
    // Seventeen rules enclose sixteen columns: lot, recipe, thirteen amounts and the yield, as
    // many as the CSV header names.
    layout.rules = {0, 13, 43, 52, 61, 70, 79, 83, 90, 97, 106, 115, 124, 133, 142, 151, 160};
    layout.csvHeader = QStringLiteral("Lotto;Ricetta;Lt mosto;Hlg mosto;Lt condiz;Hlg condiz;resa;Lt scarto;Hlg scarto;"
                                      "Lt Riman. mosto;Hlg Riman. mosto;Lt vendite;Hlg vendite;Lt giacenza;Hlg giacenza;"
                                      "ACCISA")
                           .split(u';');

    // The amount columns but "resa": their right edges, printed and CSV decimals.
    struct Amount {
        double right;
        int printed;
        int csv;
    };
    // The entries pair by index with the array that the values lambda builds, so both must keep
    // the same order. The step from 79 to 90 leaves room for the yield column, which closes at 83.
    // The page shows whole numbers where the CSV keeps decimals; only the excise has two decimals
    // in both.
    static constexpr std::array<Amount, 13> amounts = {{{52, 0, 2},
                                                        {61, 0, 5},
                                                        {70, 0, 5},
                                                        {79, 0, 5},
                                                        {90, 0, 5},
                                                        {97, 0, 5},
                                                        {106, 0, 5},
                                                        {115, 0, 5},
                                                        {124, 0, 5},
                                                        {133, 0, 5},
                                                        {142, 0, 5},
                                                        {151, 0, 5},
                                                        {160, 2, 2}}};
    const auto values = [](const LotSituation& s) {
        return std::array<double, 13>{s.wortLitres,       s.wortDegrees,       s.packedLitres,   s.packedDegrees,
                                      s.wasteLitres,      s.wasteDegrees,      s.wortLitresLeft(), s.wortDegreesLeft(),
                                      s.releasedLitres,   s.releasedDegrees,   s.stockLitres,    s.stockDegrees,
                                      s.excise};
    };

    // The layout is moved into the report, so it must be complete before this point.
    SearchReport report(canvas, std::move(layout), csv);
    // The totals add the full values, not the printed ones, so the bottom line can differ slightly
    // from the sum of the whole numbers above it.
    std::array<double, 13> totals{};
    for (const LotSituation& s : rows) {
        const std::array<double, 13> v = values(s);
        // Wort degrees are zero when no brew of the lot was found in the registers read. The yield
        // then shows as an asterisk, which also avoids a division by zero.
        const bool noYield = s.wortDegrees == 0;
        // 120 degrees packed out of 125 of wort give a yield of 96 percent.
        const double yield = noYield ? 0 : s.packedDegrees / s.wortDegrees * 100;
        std::vector<Cell> cells = {Centre(6.5, s.lot, 13), Centre(28, s.beer, 30)};
        for (std::size_t i = 0; i < v.size(); ++i) {
            cells.push_back(Right(amounts[i].right - 0.5, Printed(v[i], amounts[i].printed)));
            totals[i] += v[i];
            // The yield is no part of the amounts array, so it is slipped in after the packed
            // degrees, the value at index 3. Its column is only 4 units wide, hence the smaller
            // type. The CSV callback below inserts it at the same index to stay in line with its
            // header.
            if (i == 3) {
                Cell resa = Right(82.5, noYield ? QStringLiteral("*") : Printed(yield, 2));
                resa.size = 6;
                cells.push_back(resa);
            }
        }
        report.row(cells, [&](prints::CsvCopy& line) {
            line.text(s.lot).text(s.beer);
            for (std::size_t i = 0; i < v.size(); ++i) {
                line.number(v[i], amounts[i].csv);
                if (i == 3) {
                    if (noYield)
                        line.text(QStringLiteral("*"));
                    else
                        line.number(yield, 2);
                }
            }
        });
    }
    std::vector<Cell> total;
    // The yield column stays empty here, because percentages of single lots do not add up.
    for (std::size_t i = 0; i < totals.size(); ++i)
        total.push_back(Right(amounts[i].right - 0.5, Printed(totals[i], amounts[i].printed)));
    report.line(1.3, total, true);
    report.finish();
}

// ---- The packaged stock ------------------------------------------------------------------------

namespace {

// The containers of one product in one lot. The key is taken from the first record of the group
// and later ones do not change it; loads, returns and unloads are kept as separate counts for
// their own columns.
struct StockSums {
    std::string lot;
    std::string beer;
    std::int32_t container = 0;
    double plato = 0;
    double volume = 0;
    std::int32_t loaded = 0;
    std::int32_t returned = 0;
    std::int32_t unloaded = 0;

    // Degrees closer than 0.06 and volumes within a millionth of a litre are the same product. The
    // difference of two typed degrees carries binary noise (12,11 - 12,05 comes out a hair under
    // 0.06), so degrees exactly 0.06 apart must not slip under the limit.
    bool holds(const store::MovementRecord& r) const
    {
        // The comparison is with the group's first record, so close degrees do not chain: after
        // 12.00, a record at 12.05 joins the group but one at 12.10 starts another. The recipe is
        // not compared, so the group shows that of its first record.
        return container == r.INIZIO && std::abs(plato - r.GRAREA) < 0.06 - 1e-9
            && std::abs(volume - r.LITPRE) < 0.000001 && lot == r.LMOSTO.view();
    }

    // Containers in or out by the registers' shared rule; a return in has a column of its own.
    void add(const store::MovementRecord& r)
    {
        // FINALE is the number of containers and the sign only picks the count it goes to, so
        // unloads are summed as positive numbers. A movement with sign 0 touches none of the
        // three.
        const int sign = store::PackagedStockSign(r);
        if (sign < 0)
            unloaded += r.FINALE;
        else if (sign > 0)
            (ClassifyPackaged(r) == PackagedMove::Return ? returned : loaded) += r.FINALE;
    }
};

} // namespace

// Stock is what remains of all earlier movements, so the scan starts at the first register year,
// not at the year of the date. A missing year is skipped here, where the lot situation creates its
// file.
std::vector<StockGroup> ComputePackagedStock(const std::filesystem::path& registersFolder,
                                             const std::filesystem::path& workFolder, double date, const QString& lot)
{
    const std::string lotFilter = FilterBytes(lot);
    std::vector<StockSums> groups;
    ScanRegisterYears(registersFolder, QStringLiteral("CND"), kFirstRegisterYear, YearOf(date), MissingYear::Skip,
                      [&](const store::MovementRecord& r, int) {
                          if (!NotAfter(r.DATMOV, date, 0.1) || ClassifyPackaged(r) == PackagedMove::Guarantee)
                              return;
                          if (!lotFilter.empty() && r.LMOSTO.view() != lotFilter)
                              return;
                          for (StockSums& g : groups) {
                              if (g.holds(r)) {
                                  g.add(r);
                                  return;
                              }
                          }
                          // Only the key is given, and the three counts start at zero before the
                          // first record is added. A movement with sign 0 therefore still opens a
                          // group.
                          StockSums g{r.LMOSTO.str(), r.TBIRRA.str(), r.INIZIO, r.GRAREA, r.LITPRE};
                          g.add(r);
                          groups.push_back(std::move(g));
                      });

    std::vector<store::MovementRecord> records;
    std::vector<StockGroup> out;
    records.reserve(groups.size());
    out.reserve(groups.size());
    for (const StockSums& g : groups) {
        store::MovementRecord m;
        store::InitMovement(m);
        m.LMOSTO = g.lot;
        m.TBIRRA = g.beer;
        m.INIZIO = g.container;
        m.GRAREA = g.plato;
        m.LITPRE = g.volume;
        // The three counts travel in integer fields that have other uses in a register: loads in
        // LinkNumber, returns in Reserved8 and unloads in FlowNumber. The lot situation fills the
        // same file name with a different arrangement.
        m.LinkNumber = g.loaded;
        m.Reserved8 = g.returned;
        m.FlowNumber = g.unloaded;
        records.push_back(m);
        out.push_back({store::Cp1252ToUnicode(g.lot), store::Cp1252ToUnicode(g.beer), g.container, g.plato, g.volume,
                       g.loaded, g.returned, g.unloaded});
    }
    movements::WriteLotFile(workFolder / "APPOGGIO.DAT", records);
    return out;
}

// Zero stocks are left out only here, so the computed groups and the work file hold them whatever
// showZero says.
void PrintPackagedStock(prints::ReportCanvas& canvas, const QString& dateText, const std::vector<StockGroup>& groups,
                        bool showZero, const std::filesystem::path& csv)
{
    SearchLayout layout;
    layout.style = {.fontSize = 8, .a = 78, .b = 78};
    layout.title = QStringLiteral("Giacenze dei condizionamenti alla data ") + dateText;
    layout.titles = {{10, QStringLiteral("Lotto mosto")}, {60, QStringLiteral("Tipo birra - codice ricetta")},
                     {103.5, QStringLiteral("Gr.Pl.")},   {110.5, QStringLiteral("Volume")},
                     {118, QStringLiteral("Carichi")},    {126, QStringLiteral("Resi")},
                     {134, QStringLiteral("Scarichi")},   {142, QStringLiteral("Giacenza")},
                     {151, QStringLiteral("Contenitore")}};
    layout.rules = {0, 20, 100, 107, 114, 122, 130, 138, 146, 156};
    layout.csvHeader = QStringLiteral("Lotto;Ricetta;Gr.Pl.;Volume;Carichi;Resi;Scarichi;Giacenza;Contenitore").split(u';');
    layout.csvHeaderFinalSeparator = false;

    SearchReport report(canvas, std::move(layout), csv);
    for (const StockGroup& g : groups) {
        // Skipping the row leaves the group out of the CSV too, as its line is written through the
        // same call. A negative stock is not zero and stays visible.
        if (g.stock() == 0 && !showZero)
            continue;
        // A type outside the known ones shows its number rather than nothing.
        const QString container = ContainerName(g.container).isEmpty() ? QString::number(g.container)
                                                                        : ContainerName(g.container);
        report.row({Centre(10, g.lot, 20), Centre(60, g.beer, 80), Centre(103.5, Printed(g.plato)),
                    Centre(110.5, Printed(g.volume)), Centre(118, QString::number(g.loaded)),
                    Centre(126, QString::number(g.returned)), Centre(134, QString::number(g.unloaded)),
                    Centre(142, QString::number(g.stock())), Centre(151, container)},
                   [&](prints::CsvCopy& line) {
                       // The order is that of the CSV header, with the container last. The
                       // container is the same text as on the page, including the bare number for
                       // an unknown type.
                       line.text(g.lot).text(g.beer).number(g.plato, 1).number(g.volume, 5);
                       line.integer(g.loaded).integer(g.returned).integer(g.unloaded).integer(g.stock());
                       line.text(container);
                   });
    }
    report.finish();
}

} // namespace reports
