// The situations by lot over a year of 20,000 packaged-product movements of 300 lots (every lot in
// all six container types, so the stock has 1,800 groups), each lot brewed once: the registers
// read, the entries gathered and the report drawn with its CSV copy. Target: under 1 s each.

#include "../prints/PrintsBench.h"
#include "prints/ReportDocument.h"
#include "reports/LotSituations.h"
#include "store/Dates.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Times the wort and packaging situations and the packaged stock over one generated year.
// TheYear() writes a register of brews and one of packaged movements on its first call; both name
// lots and beers by the same formulas, so their entries can be matched by lot. Each benchmark
// fetches that year before its loop, so only the work on it is timed: the computation runs inside
// the drawing callback, and the report is drawn from its result with a CSV path in the work
// folder.
constexpr int kLots = 300;
constexpr int kMovements = 20000;

using bench::FlatMeasurer;

struct Year {
    QTemporaryDir dir;
    std::filesystem::path registers;
    std::filesystem::path work;

    Year()
    {
        registers = std::filesystem::path(dir.path().toStdString()) / "REGISTRI";
        work = std::filesystem::path(dir.path().toStdString()) / "TEMP";
        std::filesystem::create_directories(registers);
        std::filesystem::create_directories(work);
        const double first = store::EncodeDate(2024, 1, 1).value();
        std::vector<store::MovementRecord> brews;
        for (int lot = 0; lot < kLots; ++lot) {
            store::MovementRecord r;
            store::InitMovement(r);
            r.Number = lot + 1;
            // With 300 lots this is simply one brew a day, from 1 January for lot 0 to 26 October
            // for lot 299. A larger kLots would put several brews on a day but keep the same span.
            r.DATMOV = first + lot * 300 / kLots;
            r.TIPMOV = "C";
            r.LMOSTO = "L" + std::to_string(lot);
            r.TBIRRA = "BIRRA " + std::to_string(lot % 12);
            r.LITRII = 2000;
            r.GRAREA = 12;
            store::PadMovement(r);
            brews.push_back(r);
        }
        store::MovementFile(store::RegisterPath(registers, QStringLiteral("2024"), QStringLiteral("CTT"))).writeAll(brews);

        // Lots repeat every 300 movements and kinds every 8, so a lot meets only two kinds, four
        // places apart: lot 0 has C and E, lot 1 has S and I. A change to either length changes
        // this mix.
        static const char* const types[] = {"C", "S", "R", "Z", "E", "I", "K", "G"};
        std::vector<store::MovementRecord> moves;
        moves.reserve(kMovements);
        for (int i = 0; i < kMovements; ++i) {
            const int lot = i % kLots;
            store::MovementRecord r;
            store::InitMovement(r);
            r.Number = i + 1;
            // Whole days from 0 to 363 after 1 January, about 55 movements to each.
            r.DATMOV = first + i * 364 / kMovements;
            r.TIPMOV = types[i % 8];
            r.LMOSTO = "L" + std::to_string(lot);
            r.TBIRRA = "BIRRA " + std::to_string(lot % 12);
            // Moves on by one after each full round of the lots, so a lot goes through all six
            // values in six rounds. Taking i % 6 instead would tie the value to the lot, since 300
            // is a multiple of 6, and leave 300 groups in place of 1,800.
            r.INIZIO = (i / kLots) % 6;
            r.FINALE = 24;
            r.LITPRE = 0.33;
            // Written out rather than computed: 24 * 0.33 = 7.92, and LITRII is close to 7.92 * 12
            // / 100 = 0.9504. A change to FINALE or LITPRE has to be carried over by hand.
            r.RESPRE = 7.92;
            r.LITRII = 0.95;
            // 300 is a multiple of 3, so i % 3 depends only on the lot: it keeps one value, 12,
            // 12.02 or 12.04, in all its movements and is not split into further groups.
            r.GRAREA = 12 + (i % 3) * 0.02;
            r.KIWATT = 2.85;
            store::PadMovement(r);
            moves.push_back(r);
        }
        store::MovementFile(store::RegisterPath(registers, QStringLiteral("2024"), QStringLiteral("CND"))).writeAll(moves);
    }
};

Year& TheYear()
{
    static Year year;
    return year;
}

prints::ReportJob Landscape()
{
    prints::ReportJob job;
    job.format.orientation = prints::Orientation::Landscape;
    return job;
}

// Shared by the wort and packaging benchmarks, which differ only in kind and date. The year is
// passed as a fixed 2024, so the date has to belong to the generated year.
void Situation(benchmark::State& state, reports::SituationKind kind, double date)
{
    Year& y = TheYear();
    const FlatMeasurer measurer;
    for (auto _ : state) {
        const prints::ReportDocument d = prints::GenerateDocument(Landscape(), measurer, [&](prints::ReportCanvas& canvas) {
            const std::vector<reports::LotSituation> rows
                = reports::ComputeLotSituation(y.registers, y.work, kind, date, 2024, {});
            reports::PrintLotSituation(canvas, kind, QStringLiteral("date"), rows, y.work / "S.CSV");
        });
        benchmark::DoNotOptimize(d.pages.size());
    }
}

void BM_WortSituation(benchmark::State& state)
{
    Situation(state, reports::SituationKind::Wort, store::EncodeDate(2024, 1, 1).value());
}
BENCHMARK(BM_WortSituation)->Unit(benchmark::kMillisecond);

void BM_PackagingSituation(benchmark::State& state)
{
    Situation(state, reports::SituationKind::Packaging, store::EncodeDate(2024, 12, 31).value());
}
BENCHMARK(BM_PackagingSituation)->Unit(benchmark::kMillisecond);

void BM_PackagedStock(benchmark::State& state)
{
    Year& y = TheYear();
    const FlatMeasurer measurer;
    // Worked out once before the loop, so the conversion is not part of the time.
    const double date = store::EncodeDate(2024, 12, 31).value();
    for (auto _ : state) {
        const prints::ReportDocument d = prints::GenerateDocument(Landscape(), measurer, [&](prints::ReportCanvas& canvas) {
            const std::vector<reports::StockGroup> groups = reports::ComputePackagedStock(y.registers, y.work, date, {});
            reports::PrintPackagedStock(canvas, QStringLiteral("date"), groups, true, y.work / "G.CSV");
        });
        benchmark::DoNotOptimize(d.pages.size());
    }
}
BENCHMARK(BM_PackagedStock)->Unit(benchmark::kMillisecond);

} // namespace
