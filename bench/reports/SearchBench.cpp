// Searches over seven years of 20,000 movements each: every register file is read once and each
// listed record printed and copied to the CSV file. Target: under 1 s for a search (one lot, one
// kind of movement) and for the raw-material totals; listing every movement of the seven years
// (some 3,500 pages) is measured too, to show what the drawing of the pages costs.

#include "FlatMeasurer.h"
#include "prints/ReportDocument.h"
#include "reports/PackagedSearch.h"
#include "reports/RawMaterialSearch.h"
#include "reports/SearchCommon.h"
#include "store/Dates.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// Times searches of the packaged registers and the totals of the raw materials over generated
// years. Registers only makes the folders; write() then fills one kind of register for all the
// years, with a callback that sets the fields peculiar to it. The three packaged searches share
// the registers held by Packaged() and differ only in the filters they give to PackagedSearch(),
// while the totals use a set of their own in another temporary folder. Both sets are ready before
// the timed loops begin.
constexpr int kFirstYear = 2018;
constexpr int kYears = 7;
constexpr int kPerYear = 20000;

using reports_bench::FlatMeasurer;

struct Registers {
    QTemporaryDir dir;
    std::filesystem::path folder;
    std::filesystem::path work;

    Registers()
    {
        folder = std::filesystem::path(dir.path().toStdString()) / "REGISTRI";
        work = std::filesystem::path(dir.path().toStdString()) / "TEMP";
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(work);
    }

    // Call it once for each extension needed. fill gets the record after the common fields are set
    // and before it is padded, so it can replace any of them, as the raw-material callback does
    // with TIPMOV and TBIRRA.
    void write(const char* extension, const std::function<void(store::MovementRecord&, int)>& fill)
    {
        static const char* const types[] = {"C", "S", "R", "Z", "E", "I", "K", "G"};
        for (int y = 0; y < kYears; ++y) {
            const int year = kFirstYear + y;
            const double first = store::EncodeDate(year, 1, 1).value();
            std::vector<store::MovementRecord> records;
            records.reserve(kPerYear);
            for (int i = 0; i < kPerYear; ++i) {
                store::MovementRecord r;
                store::InitMovement(r);
                r.Number = i + 1;
                // Whole days from 0 to 363 after 1 January, so the movements stay in the year of
                // their register.
                r.DATMOV = first + i * 364 / kPerYear;
                r.TIPMOV = types[i % 8];
                r.NUMDOC = std::to_string(i);
                r.LMOSTO = "L" + std::to_string(i % 300);
                r.TBIRRA = "BIRRA " + std::to_string(i % 12);
                r.ANNOTA = "movimento di prova";
                fill(r, i);
                store::PadMovement(r);
                records.push_back(r);
            }
            store::MovementFile(store::RegisterPath(folder, QString::number(year), QString::fromLatin1(extension)))
                .writeAll(records);
        }
    }
};

Registers& Packaged()
{
    // The lambda fills the registers before the static counts as built. Returning r constructs the
    // static in place or moves it, so a single QTemporaryDir owns the folder and the files last
    // until the program ends.
    static Registers registers = [] {
        Registers r;
        r.write("CND", [](store::MovementRecord& m, int i) {
            m.INIZIO = i % 6;
            m.FINALE = 24;
            m.LITPRE = 0.33;
            m.RESPRE = 7.92;
            m.LITRII = 0.95;
            m.GRAREA = 12;
            m.KIWATT = 2.85;
        });
        return r;
    }();
    return registers;
}

reports::DateRange WholeRange()
{
    // These literals have to follow kFirstYear and kYears: 2018 + 7 - 1 = 2024. The texts are
    // parsed on each pass, inside the timed loop.
    return reports::CheckSearchDates(QStringLiteral("01/01/2018"), QStringLiteral("31/12/2024")).range;
}

void PackagedSearch(benchmark::State& state, const reports::PackagedFilters& filters)
{
    Registers& r = Packaged();
    const FlatMeasurer measurer;
    prints::ReportJob job;
    job.format.orientation = prints::Orientation::Landscape;
    for (auto _ : state) {
        const prints::ReportDocument d = prints::GenerateDocument(job, measurer, [&](prints::ReportCanvas& canvas) {
            reports::PrintPackagedSearch(canvas, r.folder, filters, WholeRange(), r.work / "RICERCA_CONDIZIONATI.CSV");
        });
        benchmark::DoNotOptimize(d.pages.size());
    }
}

void BM_PackagedSearchOneLot(benchmark::State& state)
{
    reports::PackagedFilters filters;
    // Lot 17 comes back every 300 movements: 67 times a year, 469 times in the seven years.
    filters.lot = QStringLiteral("L17");
    PackagedSearch(state, filters);
}
BENCHMARK(BM_PackagedSearchOneLot)->Unit(benchmark::kMillisecond);

void BM_PackagedSearchOneKind(benchmark::State& state)
{
    reports::PackagedFilters filters;
    // The filter holds a plain int, hence the cast. Each of the eight letters in types is on 2,500
    // movements a year.
    filters.kind = static_cast<int>(reports::PackagedKind::Waste);
    PackagedSearch(state, filters);
}
BENCHMARK(BM_PackagedSearchOneKind)->Unit(benchmark::kMillisecond);

void BM_PackagedSearchEveryMovement(benchmark::State& state)
{
    // Default filters, meant to let through all 140,000 movements.
    PackagedSearch(state, {});
}
BENCHMARK(BM_PackagedSearchEveryMovement)->Unit(benchmark::kMillisecond);

void BM_RawMaterialTotals(benchmark::State& state)
{
    static Registers registers = [] {
        Registers r;
        r.write("MPR", [](store::MovementRecord& m, int i) {
            // Replaces the kind chosen by write(): one load to two unloads. As 3 and the 40
            // materials share no factor, every material gets both.
            m.TIPMOV = i % 3 == 0 ? "C" : "S";
            m.TBIRRA = "MATERIA " + std::to_string(i % 40);
            m.LITRII = 12.5;
        });
        return r;
    }();
    const double date = store::EncodeDate(2024, 12, 31).value();
    for (auto _ : state) {
        const std::vector<reports::MaterialTotals> totals = reports::ComputeRawMaterialTotals(registers.folder, date);
        benchmark::DoNotOptimize(totals.size());
    }
}
BENCHMARK(BM_RawMaterialTotals)->Unit(benchmark::kMillisecond);

} // namespace
