/*
 * Prints raw-material movements in blocks by day, each block starting on its own page.
 * ComputeRawCarryOver reads the yearly records up to the first movement of the period and leaves
 * running balances; IndexByDay groups the movements from that position on, and ByDayPrinter turns
 * each group into a block. Printing a block moves its balance on, so blocks must be printed in
 * ascending day order for the carried totals to hold.
 */
#include "prints/RawMaterialsByDay.h"

#include "store/Context.h"
#include "store/Dates.h"
#include "store/Numbers.h"

#include <QHash>

#include <cmath>
#include <map>

namespace prints {

namespace {

double Rounded(double value, int decimals)
{
    store::RoundDecimals(value, decimals);
    return value;
}

// The movements of the period, day by day, in stored order.
using DayIndex = std::map<double, std::vector<const store::MovementRecord*>>;

// The map gives the days back in ascending order even when the records are not stored so. It holds
// pointers into `records`, which must outlive it unchanged.
DayIndex IndexByDay(const std::vector<store::MovementRecord>& records, std::size_t start, double from, double to)
{
    DayIndex days;
    for (std::size_t i = start; i < records.size(); ++i) {
        const store::MovementRecord& r = records[i];
        if (!InPeriod(r, from, to))
            continue;
        // Dates within 0.1 of a whole day share that day's key: 45000.04 is filed under 45000,
        // while 45000.3 is left out.
        const double day = std::round(r.DATMOV);
        if (std::abs(r.DATMOV - day) <= 0.1)
            days[day].push_back(&r);
    }
    return days;
}

class ByDayPrinter {
public:
    ByDayPrinter(ReportCanvas& canvas, const store::UserRecord& company, RegisterJob& job, bool perMaterial)
        : pages_(canvas, company, job), perMaterial_(perMaterial)
    {
    }

    // One block: the day's movements of a material (or of all), in stored order. True when it had
    // rows.
    bool block(RawBalance& balance, double day, const std::vector<const store::MovementRecord*>& movements);

private:
    void totals(RawBalance& balance, double day, double loads, double unloads);

    RawMaterialsPages pages_;
    bool perMaterial_;
    // Constructing pages_ already sets up the first page, so the first block with rows must not
    // ask for another.
    bool first_ = true;
};

bool ByDayPrinter::block(RawBalance& balance, double day, const std::vector<const store::MovementRecord*>& movements)
{
    int line = balance.line;
    double loads = 0;
    double unloads = 0;
    bool any = false;
    const QString date = store::FormatItalianDate(day);
    const QString dateLine = perMaterial_ ? QStringLiteral("Sezionale: ") + balance.name
                                                + QStringLiteral("     - data dei movimenti: ") + date
                                          : QStringLiteral("data dei movimenti: ") + date;
    for (const store::MovementRecord* r : movements) {
        if (!any && !first_)
            pages_.newPage(); // every block starts a page of its own
        any = true;
        first_ = false;
        ++line;
        const double kilograms = Rounded(r->LITRII, 5);
        // Tested before the row is placed, so the last row lies at most one line below BREAK, 7 LH
        // above the page's foot, and the four total lines, 4.8 LH deep, still fit.
        if (pages_.page().pastBreak()) {
            pages_.finish(dateLine);
            pages_.newPage();
        }
        pages_.row(*r, line, kilograms);
        (IsLoad(*r) ? loads : unloads) += kilograms;
    }
    balance.line = line;
    if (!any)
        return false;
    if (perMaterial_)
        totals(balance, day, loads, unloads);
    pages_.finish(dateLine);
    return true;
}

// Moves the balance on halfway through: the brought-forward line needs it before the day is added,
// the carry-forward line after. With 100 loaded and 30 unloaded before, and 20 and 5 on the day,
// the lines read 20/5, 100/30, 120/35 and a stock of 85.
void ByDayPrinter::totals(RawBalance& balance, double day, double loads, double unloads)
{
    const QString date = store::FormatItalianDate(day);
    pages_.totalsBox(4);
    pages_.totalLine(QStringLiteral("Totali del giorno ") + date, loads, &unloads, true);
    pages_.totalLine(QStringLiteral("Riporti dal giorno precedente"), balance.loads, &balance.unloads, true);
    balance.loads += loads;
    balance.unloads += unloads;
    pages_.totalLine(QStringLiteral("Totali complessivi da riportare"), balance.loads, &balance.unloads, true);
    pages_.totalLine(QStringLiteral("Giacenza alla data ") + date, balance.loads - balance.unloads, nullptr, false);
}

} // namespace

RawCarryOver ComputeRawCarryOver(const std::vector<RegisterYear>& years,
                                 const std::optional<std::vector<QString>>& materials, double from, double to)
{
    RawCarryOver carry;
    QHash<QString, std::size_t> byName;
    if (materials) {
        for (const QString& name : *materials) {
            if (!byName.contains(name)) // a name listed twice counts in its first entry
                byName.insert(name, carry.balances.size());
            carry.balances.push_back({name});
        }
    } else {
        carry.balances.push_back({});
    }

    for (std::size_t y = 0; y < years.size(); ++y) {
        // The stock at the end of the year before becomes the opening load.
        for (RawBalance& b : carry.balances) {
            // Only the net stock crosses into a new year: 500 loaded and 380 unloaded become an
            // opening load of 120, and numbering restarts.
            b.loads -= b.unloads;
            b.unloads = 0;
            b.line = 0;
        }
        const std::vector<store::MovementRecord>& records = years[y].records;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const store::MovementRecord& r = records[i];
            if (InPeriod(r, from, to)) {
                // Reading stops at the first movement in the period, but its position matters only
                // in the last year, the one being printed.
                if (y + 1 == years.size())
                    carry.periodStart = i;
                break;
            }
            // Only movements whose rounded date is before `from` count; one dated after `to` may
            // be stored ahead of the period's first movement and must not enter the balances.
            if (std::round(r.DATMOV) >= from)
                continue;
            RawBalance* balance = &carry.balances.front();
            if (materials) {
                const auto it = byName.constFind(r.TBIRRA.toQString());
                if (it == byName.constEnd())
                    continue; // no longer in the table
                balance = &carry.balances[*it];
            }
            ++balance->line;
            (IsLoad(r) ? balance->loads : balance->unloads) += r.LITRII;
        }
    }
    return carry;
}

void PrintRawMaterialsByDay(ReportCanvas& canvas, store::Context& ctx, RegisterJob job, int actionMode)
{
    const store::UserRecord& company = ctx.CompanyData;
    const RegisterRows rows =
        PrintStampingPart(canvas, ctx, RawMaterialsLayout(company), RawMaterialsByDayKind(), job, company);
    if (rows == RegisterRows::None)
        return;

    const bool perMaterial = actionMode != kRawAllMaterials;
    const std::vector<RegisterYear> years = ReadRawMaterialYears(ctx, store::YearText(job.from).toInt());
    std::optional<std::vector<QString>> materials;
    if (perMaterial)
        materials = RawMaterialNames(ctx);
    RawCarryOver carry = ComputeRawCarryOver(years, materials, job.from, job.to);
    // An empty period prints no rows. This return also protects years.back() below, since an empty
    // `years` leaves periodStart unset.
    if (!carry.periodStart)
        return;

    const DayIndex days = IndexByDay(years.back().records, *carry.periodStart, job.from, job.to);
    ByDayPrinter printer(canvas, company, job, perMaterial);
    const std::vector<const store::MovementRecord*> none;
    for (const auto& [day, movements] : days) {
        // Each material's movements of the day in stored order; the blocks follow the table.
        QHash<QString, std::vector<const store::MovementRecord*>> byMaterial;
        if (perMaterial)
            for (const store::MovementRecord* r : movements)
                byMaterial[r->TBIRRA.toQString()].push_back(r);
        // Blocks follow the order of the balances, not that of the movements. A material that did
        // not move gets the empty list, and block then returns false without using a page.
        for (RawBalance& balance : carry.balances) {
            const auto own = byMaterial.constFind(balance.name);
            const auto& block = !perMaterial ? movements : own == byMaterial.constEnd() ? none : *own;
            if (printer.block(balance, day, block) && rows == RegisterRows::TestPage)
                return; // the test page shows one block
        }
    }
}

} // namespace prints
