/*
 * Prints the register as one list in a single pass over the years' records, in stored order.
 * Movements dated before the period only change the net stock, and those inside it become rows.
 * loads_ and unloads_ feed the brought-forward line, its repeat on each new page and the closing
 * totals, so earlier movements must arrive before the first row for the opening figure to include
 * them.
 */
#include "prints/RawMaterialsByPeriod.h"

#include "store/Context.h"
#include "store/Dates.h"
#include "store/Numbers.h"

#include <cmath>

namespace prints {

namespace {

class ByPeriodPrinter {
public:
    ByPeriodPrinter(ReportCanvas& canvas, const store::UserRecord& company, RegisterJob& job, bool perMaterial,
                    const QString& material)
        : pages_(canvas, company, job), perMaterial_(perMaterial),
          dateLine_(perMaterial ? QStringLiteral("Sezionale: ") + material : QString())
    {
    }

    // A movement dated before the period: it only moves the stock brought forward.
    void before(const store::MovementRecord& r) { loads_ += IsLoad(r) ? r.LITRII : -r.LITRII; }
    void row(const store::MovementRecord& r, int line);
    void end();

private:
    void riporti()
    {
        if (perMaterial_)
            pages_.riporti(loads_, unloads_);
    }

    RawMaterialsPages pages_;
    bool perMaterial_;
    QString dateLine_;
    bool started_ = false;
    double loads_ = 0;   // all loads less all unloads before the period, then plus the loads printed
    double unloads_ = 0; // the unloads printed
};

void ByPeriodPrinter::row(const store::MovementRecord& r, int line)
{
    // Delayed to the first row rather than done at construction, since loads_ is still being built
    // up until then.
    if (!started_) {
        started_ = true;
        riporti();
    }
    double kilograms = r.LITRII;
    store::RoundDecimals(kilograms, 5);
    if (pages_.page().pastBreak()) {
        pages_.finish(dateLine_);
        pages_.newPage();
        // The new page repeats the totals so far: 120 brought in, then 50 loaded and 30 unloaded,
        // shows 170 and 30.
        riporti();
    }
    pages_.row(r, line, kilograms);
    (IsLoad(r) ? loads_ : unloads_) += kilograms;
}

void ByPeriodPrinter::end()
{
    // Runs even when the period had no row: the totals then show the stock brought in and 0
    // unloaded.
    if (perMaterial_) {
        pages_.totalsBox(2);
        pages_.totalLine(QStringLiteral("Totali"), loads_, &unloads_, true);
        pages_.totalLine(QStringLiteral("Rimanenza"), loads_ - unloads_, nullptr, false);
    }
    pages_.finish(dateLine_);
}

} // namespace

void PrintRawMaterialsByPeriod(ReportCanvas& canvas, store::Context& ctx, RegisterJob job, int actionMode,
                               const QString& material)
{
    const store::UserRecord& company = ctx.CompanyData;
    if (PrintStampingPart(canvas, ctx, RawMaterialsLayout(company), RawMaterialsByPeriodKind(), job, company)
        == RegisterRows::None)
        return;

    const bool perMaterial = actionMode != kRawAllMaterials;
    const QString name = material.trimmed();
    const std::vector<RegisterYear> years = ReadRawMaterialYears(ctx, store::YearText(job.from).toInt());
    ByPeriodPrinter printer(canvas, company, job, perMaterial, name);
    for (const RegisterYear& year : years) {
        int line = 0;
        for (const store::MovementRecord& r : year.records) {
            if (perMaterial && r.TBIRRA.toQString() != name)
                continue;
            // Counted before the date tests, so printed rows carry on their year's numbering:
            // after 12 earlier movements the first is number 13.
            ++line;
            if (std::round(r.DATMOV) < job.from)
                printer.before(r);
            if (InPeriod(r, job.from, job.to))
                printer.row(r, line);
        }
    }
    printer.end();
}

} // namespace prints
