// The year-end declaration and the yearly balances over seven years of 35,000 movements in each
// register: every register file is read once. Target: under 1 s for the declaration (its six
// figures and its letter) and for each balance (computation and report).

#include "../prints/PrintsBench.h"
#include "prints/ReportFrame.h"
#include "reports/YearBalances.h"
#include "reports/YearEndDeclaration.h"
#include "store/Dates.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times the year-end declaration, three balances and the production summary against registers
// generated in a temporary folder. Seven() writes the registers on its first call and hands the
// same ones to each benchmark, which fetches them before its loop so that writing them is not
// timed. Inside the loop a benchmark computes its figures from the register folder and then draws
// them, through Portrait() or with a job of its own. Text is measured with FlatMeasurer, and
// results go to DoNotOptimize so that the compiler cannot drop the work.
constexpr int kFirstYear = 2018;
constexpr int kYears = 7;
constexpr int kPerYear = 35000;
// The last year written, 2018 + 7 - 1 = 2024, and the one the benchmarks ask for.
constexpr int kLastYear = kFirstYear + kYears - 1;

using bench::FlatMeasurer;

// The three registers of seven years: brews of 60 recipes in lots of two brews, raw-material
// loads and brew unloads, packaging, sales, transfers, returns and waste.
struct Registers {
    QTemporaryDir dir;
    // The root of the temporary folder, which stands in for the program's own folder; the other
    // three paths lie below it.
    std::filesystem::path program;
    std::filesystem::path folder;
    std::filesystem::path data;
    std::filesystem::path work;

    Registers()
    {
        program = std::filesystem::path(dir.path().toStdString());
        folder = program / "REGISTRI";
        data = program / "DATI_GEN";
        work = program / "TEMP";
        for (const auto& f : {folder, data, work})
            std::filesystem::create_directories(f);
        // Indexed by i % 8, while a lot covers two consecutive values of i, so a lot gets one of
        // the pairs C S, E R, Z C or S I. The movements with i = 2 and 3, for example, give lot 1
        // of the year an E and an R.
        static const char* const packaged[] = {"C", "S", "E", "R", "Z", "C", "S", "I"};
        for (int year = kFirstYear; year <= kLastYear; ++year) {
            const double first = store::EncodeDate(year, 1, 1).value();
            std::vector<store::MovementRecord> wort, raw, cnd;
            for (int i = 0; i < kPerYear; ++i) {
                // Integer division keeps the date a whole day: i runs to 34,999, so the offset
                // runs from 0 to 363 and stays inside the year, with about 96 values of i to a
                // day.
                const double date = first + i * 364 / kPerYear;
                const std::string lot = std::to_string(year) + "-" + std::to_string(i / 2);
                // The common part of the three records made from this i. It is copied before any
                // padding, so each copy sets its own fields first and is then padded once, and the
                // three registers agree on number, date, lot and recipe.
                store::MovementRecord r;
                store::InitMovement(r);
                r.Number = i + 1;
                r.DATMOV = date;
                r.TBIRRA = "RICETTA " + std::to_string(i % 60);
                r.LMOSTO = lot;

                store::MovementRecord brew = r;
                // One brew in ten is an S. As the lot is i / 2, the lot with i = 8 and 9 holds one
                // C and one S.
                brew.TIPMOV = i % 10 == 9 ? "S" : "C";
                brew.LITRII = 1000;
                brew.GRAREA = 12.5;
                brew.KIWATT = 150;
                brew.MECUBI = 20;
                store::PadMovement(brew);
                wort.push_back(brew);

                store::MovementRecord material = r;
                // One load to three unloads. The note set below uses the same test, so kind and
                // note have to change together.
                material.TIPMOV = i % 4 == 0 ? "C" : "S";
                material.LinkNumber = i;
                material.LITRII = 80;
                material.ANNOTA = i % 4 == 0 ? "CARICO" : "SCARICO AUTOMATICO COTTA";
                store::PadMovement(material);
                raw.push_back(material);

                store::MovementRecord p = r;
                p.TIPMOV = packaged[i % 8];
                p.RESPRE = 495;
                p.ELITRI = 5;
                store::PadMovement(p);
                cnd.push_back(p);
            }
            const QString y = QString::number(year);
            store::MovementFile(store::RegisterPath(folder, y, QStringLiteral("CTT"))).writeAll(wort);
            store::MovementFile(store::RegisterPath(folder, y, QStringLiteral("MPR"))).writeAll(raw);
            store::MovementFile(store::RegisterPath(folder, y, QStringLiteral("CND"))).writeAll(cnd);
        }
    }
};

Registers& Seven()
{
    // Built once, on the first call. The library may run a benchmark function several times while
    // it looks for a suitable number of passes, and the static keeps those runs from writing the
    // registers again.
    static Registers registers;
    return registers;
}

prints::ReportDocument Portrait(const std::function<void(prints::ReportCanvas&)>& draw)
{
    // Its widths depend only on text length and font size: ten characters at size 12 measure 10 *
    // 12 / 64 = 1.875.
    static const FlatMeasurer measurer;
    prints::ReportJob job;
    job.format.orientation = prints::Orientation::Portrait;
    return prints::GenerateDocument(job, measurer, draw);
}

void BM_YearEndDeclaration(benchmark::State& state)
{
    Registers& r = Seven();
    const FlatMeasurer measurer;
    for (auto _ : state) {
        // The result is dereferenced directly, so the text has to be a date that ReadBalanceDate
        // accepts; here it is 31/12/2024.
        const reports::BalanceDate date = *reports::ReadBalanceDate(QStringLiteral("31/12/%1").arg(kLastYear));
        const reports::YearEndFigures f = reports::ComputeYearEndFigures(r.folder, date);
        // Turning the six figures into text is part of the timed work, as is the writing of the
        // letter.
        reports::DeclarationTexts texts;
        texts.dateText = QStringLiteral("31/12/%1").arg(kLastYear);
        texts.RESPRE = reports::FigureText(f.RESPRE);
        texts.ELITRI = reports::FigureText(f.ELITRI);
        texts.LITRII = reports::FigureText(f.LITRII);
        texts.GRAREA = reports::FigureText(f.GRAREA);
        texts.KILOGR = reports::FigureText(f.KILOGR);
        texts.MECUBI = reports::FigureText(f.MECUBI);
        benchmark::DoNotOptimize(reports::WriteYearEndDeclaration(r.program, r.data, texts, &measurer));
    }
}
BENCHMARK(BM_YearEndDeclaration)->Unit(benchmark::kMillisecond);

void BM_MaterialBalance(benchmark::State& state)
{
    Registers& r = Seven();
    for (auto _ : state) {
        const auto rows = reports::ComputeMaterialBalance(r.folder, kLastYear);
        // rows is captured by reference; the document is generated and its pages counted before
        // the statement ends, while rows is still alive.
        benchmark::DoNotOptimize(
            Portrait([&](prints::ReportCanvas& c) { reports::PrintMaterialBalance(c, QString::number(kLastYear), rows); }).pages.size());
    }
}
BENCHMARK(BM_MaterialBalance)->Unit(benchmark::kMillisecond);

void BM_Yields(benchmark::State& state)
{
    Registers& r = Seven();
    for (auto _ : state) {
        const auto rows = reports::ComputeYields(r.folder, kLastYear);
        benchmark::DoNotOptimize(
            Portrait([&](prints::ReportCanvas& c) { reports::PrintYields(c, QString::number(kLastYear), rows); }).pages.size());
    }
}
BENCHMARK(BM_Yields)->Unit(benchmark::kMillisecond);

void BM_EnergyBalance(benchmark::State& state)
{
    Registers& r = Seven();
    for (auto _ : state) {
        const auto rows = reports::ComputeEnergyBalance(r.folder, kLastYear);
        benchmark::DoNotOptimize(
            Portrait([&](prints::ReportCanvas& c) { reports::PrintEnergyBalance(c, QString::number(kLastYear), rows); }).pages.size());
    }
}
BENCHMARK(BM_EnergyBalance)->Unit(benchmark::kMillisecond);

void BM_ProductionSummary(benchmark::State& state)
{
    Registers& r = Seven();
    for (auto _ : state) {
        const reports::ProductionSummary months = reports::ComputeProductionSummary(r.folder, kLastYear);
        static const FlatMeasurer measurer;
        // Left with its default format, unlike the jobs made by Portrait(), which is why this
        // benchmark calls GenerateDocument itself. The CSV path is the same on each pass.
        prints::ReportJob job;
        const prints::ReportDocument d = prints::GenerateDocument(job, measurer, [&](prints::ReportCanvas& c) {
            reports::PrintProductionSummary(c, kLastYear, months, r.work / "RIEPILOGO_PRODUZIONE.CSV");
        });
        benchmark::DoNotOptimize(d.pages.size());
    }
}
BENCHMARK(BM_ProductionSummary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunPrintBenchmarks(argc, argv);
}
