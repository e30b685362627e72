// The packaged-product register of a busy year printed to PDF: 20,000 movements of every kind in
// the year printed, after six earlier years as full for the carry-over. Each register file is read
// once per print; the time splits between laying out the pages and writing the PDF.
#include "PrintsBench.h"
#include "platform/SystemClock.h"
#include "prints/FontMeasurer.h"
#include "prints/PackagedRegister.h"
#include "prints/ReportOutput.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/RecordFile.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Measures how long the register takes to print in several layouts, from data it generates itself.
// The first call to TheRegisters() writes one register per year into a temporary folder and later
// calls reuse it, so the benchmarks share the same input. print() holds the measured loop: it lays
// the report out through PrintPackagedRegister and, if asked, writes the resulting document as a
// PDF. main hands over to RunPrintBenchmarks, which creates the GUI application before a benchmark
// runs.
constexpr int kFirstYear = 2019;
constexpr int kPrintedYear = 2025;
constexpr int kMovements = 20000;

struct Registers {
    QTemporaryDir dir;
    bench::SilentPrompt prompt;
    platform::SystemClock clock;
    // Built from prompt and clock. Members are initialised in the order they are declared, so this
    // one has to stay below both.
    store::Context ctx{prompt, clock};

    Registers()
    {
        const std::filesystem::path root(dir.path().toStdString());
        ctx.DataFolder = root / "DATI_GEN";
        ctx.RegistersFolder = root / "REGISTRI";
        ctx.TempFolder = root / "TEMP";
        for (const auto& folder : {ctx.DataFolder, ctx.RegistersFolder, ctx.TempFolder})
            std::filesystem::create_directories(folder);
        ctx.CompanyData.TIPOIN = "S";
        static const char* const kinds[] = {"C", "S", "S", "E", "R", "K", "I", "Z", "G", "e"};
        for (int year = kFirstYear; year <= kPrintedYear; ++year) {
            const double january = store::EncodeDate(year, 1, 2).value();
            std::vector<store::MovementRecord> records;
            for (int k = 0; k < kMovements; ++k) {
                store::MovementRecord m;
                store::InitMovement(m);
                m.Number = k + 1;
                // Integer division spreads the movements over working days 0 to 249, 80 to each.
                // The next line lays them out five days in a row and then skips two, whatever the
                // weekday: k = 600 gives working day 7, so 7 / 5 * 7 + 7 % 5 = 9 days after 2
                // January, the 11th. The last day is 347 days after 2 January, still in the same
                // year.
                const int workingDay = k * 250 / kMovements;
                m.DATMOV = january + workingDay / 5 * 7 + workingDay % 5;
                m.TIPMOV = kinds[k % 10];
                m.LMOSTO = "L" + std::to_string(k / 40);
                m.NUMDOC = "DDT " + std::to_string(k + 1);
                m.TBIRRA = "BIONDA DEL QUERNO - R" + std::to_string(k % 7);
                m.GRAREA = 12.5;
                m.INIZIO = k % 6;
                m.LITPRE = 0.33;
                m.FINALE = 24 + k % 100;
                // Each amount builds on the one before, so the order matters: for k = 0, FINALE is
                // 24, RESPRE is 24 * 0.33 = 7.92 and LITRII is 7.92 * 12.5 / 100 = 0.99.
                m.RESPRE = m.FINALE * 0.33;
                m.LITRII = m.RESPRE * 12.5 / 100;
                // The tests on k % 10 here and below are positions in kinds and must follow it if
                // the list is reordered: 1 is the first of the two S, 3 is E, 7 is Z, 8 is G and 9
                // is e.
                m.ELITRI = k % 10 == 7 ? 15 : 0;
                m.GRAPRE = 2.99;
                m.KIWATT = k % 10 == 1 ? m.LITRII * 2.99 : 0;
                m.DATPRE = k % 10 >= 8 || k % 10 == 3 ? 50 : 0;
                m.FlowDate = k % 10 == 3 ? 500 : 0;
                m.ANNOTA = "DE00012345678";
                store::PadMovement(m);
                records.push_back(m);
            }
            store::MovementFile(ctx.RegistersFolder / (std::to_string(year) + ".CND")).writeAll(records);
        }
    }
};

Registers& TheRegisters()
{
    static Registers registers;
    return registers;
}

prints::RegisterJob WholeYear()
{
    prints::RegisterJob job;
    job.mode = prints::PrintMode::PreStamped;
    job.from = store::EncodeDate(kPrintedYear, 1, 1).value();
    job.to = store::EncodeDate(kPrintedYear, 12, 31).value();
    job.yearText = QString::number(kPrintedYear);
    return job;
}

void print(benchmark::State& state, int actionMode, prints::PackagedWidth width, bool pdf)
{
    prints::ReportJob report;
    report.format.orientation = prints::Orientation::Landscape;
    // Kept outside the loop so that the count of the last pass is still there for the counter; the
    // passes print the same data.
    std::size_t pages = 0;
    for (auto _ : state) {
        const prints::ReportDocument document =
            prints::GenerateDocument(report, prints::StandardMeasurer(), [&](prints::ReportCanvas& canvas) {
                prints::PrintPackagedRegister(canvas, TheRegisters().ctx, WholeYear(), actionMode, width);
            });
        if (pdf)
            prints::WriteReportPdf(document,
                                   std::filesystem::path(TheRegisters().dir.path().toStdString()) / "registro.pdf");
        pages = document.pages.size();
    }
    state.counters["pages"] = static_cast<double>(pages);
}

void BM_PerPeriodPlain(benchmark::State& s) { print(s, prints::kPackagedPerPeriod, prints::PackagedWidth::Plain, true); }
// Same layout as BM_PerPeriodPlain without the PDF, so the difference between the two is the cost
// of writing the file.
void BM_PerPeriodPlainPagesOnly(benchmark::State& s) { print(s, prints::kPackagedPerPeriod, prints::PackagedWidth::Plain, false); }
void BM_PerDayPlain(benchmark::State& s) { print(s, prints::kPackagedPerDay, prints::PackagedWidth::Plain, true); }
void BM_PerPeriodGuarantees(benchmark::State& s)
{
    print(s, prints::kPackagedPerPeriod, prints::PackagedWidth::WithGuarantees, true);
}
void BM_PerDayGuarantees(benchmark::State& s) { print(s, prints::kPackagedPerDay, prints::PackagedWidth::WithGuarantees, true); }

// A fixed count of three passes replaces the library's own search for a suitable number.
BENCHMARK(BM_PerPeriodPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PerPeriodPlainPagesOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PerDayPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PerPeriodGuarantees)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PerDayGuarantees)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunPrintBenchmarks(argc, argv);
}
