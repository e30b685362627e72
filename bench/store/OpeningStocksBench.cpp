// Opening stocks of a year after seven full years of registers: every register is read once and
// the work data stays in memory, so the computation should take well under a second.
#include "store/Dates.h"
#include "store/OpeningStocks.h"
#include "store/RecordFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times ComputeOpeningStocks for the year that follows seven generated ones. SevenYears writes
// three registers per year into a temporary folder as it is constructed: brews, raw materials and
// packaged products. Each record starts from cleared(), gets its own fields and is padded last.
// The benchmark holds the data in a static built before the loop, so only the computation is
// timed, and it reports the number of memo lines as a counter.
constexpr int kFirstYear = 2019;
constexpr int kYears = 7;
// 2019 + 7 = 2026, the year after the last one written; the loop that writes the registers stops
// short of it.
constexpr int kComputedYear = kFirstYear + kYears;
constexpr int kBrews = 5000;
constexpr int kRawMaterialMovements = 10000;
constexpr int kPackagedMovements = 20000;
constexpr int kLots = 300;
constexpr int kMaterials = 40;

std::string lotName(int year, int lot)
{
    return "L" + std::to_string(year) + "-" + std::to_string(lot);
}

// Initialises the record before setting kind and date, so that these two are not overwritten.
// Padding is left to the caller, who still has text to fill in.
store::MovementRecord cleared(const char* type, double day)
{
    store::MovementRecord m;
    store::InitMovement(m);
    m.TIPMOV = type;
    m.DATMOV = day;
    return m;
}

// Seven years of a busy brewery: per year 5,000 brews, 10,000 raw-material and 20,000
// packaged-product movements over 300 lots, each lot bottled in two sizes and kegged.
struct SevenYears {
    QTemporaryDir dir;
    // Its initialiser reads dir, so it has to be declared after it.
    std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "REGISTRI";

    SevenYears()
    {
        std::filesystem::create_directories(folder);
        for (int year = kFirstYear; year < kComputedYear; ++year) {
            const double january = store::EncodeDate(year, 1, 1).value();
            // Spreads count movements over days 0 to 359, in whole days because the division is
            // between integers: brew 2,500 of 5,000 falls 180 days after 1 January.
            const auto day = [january](int k, int count) { return january + (k * 360) / count; };
            const auto file = [&](const char* extension) {
                return store::MovementFile(folder / (std::to_string(year) + "." + extension));
            };

            std::vector<store::MovementRecord> wort;
            for (int k = 0; k < kBrews; ++k) {
                store::MovementRecord m = cleared(k % 10 == 9 ? "S" : "C", day(k, kBrews));
                m.Number = k + 1;
                m.LMOSTO = lotName(year, k % kLots);
                // The beer follows from the lot number, as in the packaged register below, so a
                // lot has the same beer in both.
                m.TBIRRA = "BIRRA " + std::to_string(k % kLots % 12);
                m.LITRII = 1000 + k % 7 * 10;
                m.GRAREA = 11 + k % 5 * 0.5;
                store::PadMovement(m);
                wort.push_back(m);
            }
            file("CTT").writeAll(wort);

            std::vector<store::MovementRecord> raw;
            for (int k = 0; k < kRawMaterialMovements; ++k) {
                store::MovementRecord m = cleared(k % 3 == 0 ? "C" : "S", day(k, kRawMaterialMovements));
                m.Number = k + 1;
                m.TBIRRA = "MATERIA PRIMA " + std::to_string(k % kMaterials);
                // Every three movements bring in 250.125 and take out 2 * 100.0000004, so about
                // 50.125 is left over. The 40 materials share no factor with 3, so each one has
                // loads as well as unloads.
                m.LITRII = k % 3 == 0 ? 250.125 : 100.0000004;
                store::PadMovement(m);
                raw.push_back(m);
            }
            file("MPR").writeAll(raw);

            static const char* const kTypes[] = {"C", "S", "S", "C", "E", "Z", "R", "I", "K", "S"};
            static const double kVolumes[] = {0.33, 0.75, 20};
            std::vector<store::MovementRecord> packaged;
            for (int k = 0; k < kPackagedMovements; ++k) {
                store::MovementRecord m = cleared(kTypes[k % 10], day(k, kPackagedMovements));
                m.Number = k + 1;
                m.LMOSTO = lotName(year, k % kLots);
                m.TBIRRA = "BIRRA " + std::to_string(k % kLots % 12);
                // Changes after each full round of 300 lots, so every lot comes in all three
                // sizes: k = 0 to 299 take 0.33, k = 300 to 599 take 0.75 and the next 300 take
                // 20.
                const int size = k / kLots % 3;
                m.INIZIO = size == 2 ? 2 : 0;
                m.LITPRE = kVolumes[size];
                // 300 is a multiple of 4, so this depends only on the lot, which keeps one value
                // between 12 and 12.03.
                m.GRAREA = 12 + k % 4 * 0.01;
                m.FINALE = 24;
                m.RESPRE = 24 * m.LITPRE;
                // Needs RESPRE from the line above: for 0.33 and 12 it is 7.92 * 12 / 100 =
                // 0.9504.
                m.LITRII = m.RESPRE * m.GRAREA / 100;
                m.ELITRI = 5;
                store::PadMovement(m);
                packaged.push_back(m);
            }
            file("CND").writeAll(packaged);
        }
    }
};

void BM_OpeningStocksAfterSevenYears(benchmark::State& state)
{
    static const SevenYears registers;
    qsizetype lines = 0;
    for (auto _ : state) {
        const QStringList memo = store::ComputeOpeningStocks(registers.folder, kComputedYear, true);
        lines = memo.size();
    }
    state.counters["memo_lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_OpeningStocksAfterSevenYears)->Unit(benchmark::kMillisecond);

} // namespace
