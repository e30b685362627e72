// The raw-materials registers of a busy year printed to PDF: 50 materials and 10,000 movements
// in the year printed, after six earlier years as full. Every register file is read once per
// print, so the time goes into laying out the pages and writing the PDF.
#include "PrintsBench.h"
#include "platform/SystemClock.h"
#include "prints/FontMeasurer.h"
#include "prints/RawMaterialsByDay.h"
#include "prints/RawMaterialsByPeriod.h"
#include "prints/ReportOutput.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/RecordFile.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kFirstYear = 2019;
constexpr int kPrintedYear = 2025;
constexpr int kMaterials = 50;
constexpr int kMovements = 10000;

std::string materialName(int k)
{
    return "MATERIA PRIMA " + std::to_string(k);
}

// Seven years of registers, 10,000 movements each over its 250 working days (40 a day): loads
// and the unloads of the brews, each with its document and a note. A day's movements fall on
// `materialsPerDay` materials; 40 is the worst case, every movement a block of its own.
struct Registers {
    QTemporaryDir dir;
    bench::SilentPrompt prompt;
    platform::SystemClock clock;
    store::Context ctx{prompt, clock};

    explicit Registers(int materialsPerDay)
    {
        const std::filesystem::path root(dir.path().toStdString());
        ctx.DataFolder = root / "DATI_GEN";
        ctx.RegistersFolder = root / "REGISTRI";
        ctx.TempFolder = root / "TEMP";
        for (const auto& folder : {ctx.DataFolder, ctx.RegistersFolder, ctx.TempFolder})
            std::filesystem::create_directories(folder);

        std::vector<store::ConfigRecord> table;
        for (int k = 0; k < kMaterials; ++k) {
            store::ConfigRecord c;
            store::InitConfigRecord(c);
            c.Number = k + 1;
            c.ST1250[0] = materialName(k);
            store::PadConfigRecord(c);
            table.push_back(c);
        }
        store::ConfigFile(ctx.DataFolder / "MATPRIME.TAB").writeAll(table);

        for (int year = kFirstYear; year <= kPrintedYear; ++year) {
            const double january = store::EncodeDate(year, 1, 2).value();
            std::vector<store::MovementRecord> records;
            for (int k = 0; k < kMovements; ++k) {
                store::MovementRecord m;
                store::InitMovement(m);
                m.Number = k + 1;
                const int workingDay = k * 250 / kMovements;
                m.DATMOV = january + workingDay / 5 * 7 + workingDay % 5;
                m.TIPMOV = k % 5 == 0 ? "C" : "S";
                m.TBIRRA = materialName((workingDay * 7 + k % materialsPerDay) % kMaterials);
                m.LITRII = k % 5 == 0 ? 500 + k % 13 : 12.5 + k % 7 * 0.125;
                m.LMOSTO = k % 5 == 0 ? "DDT" : "COTTA";
                m.DATPRE = m.DATMOV - 1;
                m.NUMDOC = std::to_string(k / 8 + 1);
                m.ANNOTA = k % 5 == 0 ? "Carico da fornitore" : "Scarico per la cotta n. " + std::to_string(k / 8 + 1);
                store::PadMovement(m);
                records.push_back(m);
            }
            store::MovementFile(ctx.RegistersFolder / (std::to_string(year) + ".MPR")).writeAll(records);
        }
    }
};

// Every movement of a day on a material of its own: one page per movement.
Registers& TheRegisters()
{
    static Registers registers(40);
    return registers;
}

// A brewing day: the day's movements on a dozen materials.
Registers& TypicalRegisters()
{
    static Registers registers(12);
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

void printToPdf(benchmark::State& state, const prints::ReportGenerator& generate, Registers& r = TheRegisters())
{
    prints::ReportJob report;
    report.format.orientation = prints::Orientation::Landscape;
    std::size_t pages = 0;
    for (auto _ : state) {
        const prints::ReportDocument document = prints::GenerateDocument(report, prints::StandardMeasurer(), generate);
        prints::WriteReportPdf(document, std::filesystem::path(r.dir.path().toStdString()) / "registro.pdf");
        pages = document.pages.size();
    }
    state.counters["pages"] = static_cast<double>(pages);
}

void BM_ByDayPerMaterial(benchmark::State& state)
{
    printToPdf(state, [](prints::ReportCanvas& canvas) {
        prints::PrintRawMaterialsByDay(canvas, TheRegisters().ctx, WholeYear(), prints::kRawPerMaterial);
    });
}

// The same register laid out without writing the PDF: what the register itself costs.
void BM_ByDayPerMaterialPagesOnly(benchmark::State& state)
{
    prints::ReportJob report;
    report.format.orientation = prints::Orientation::Landscape;
    std::size_t pages = 0;
    for (auto _ : state) {
        const prints::ReportDocument document =
            prints::GenerateDocument(report, prints::StandardMeasurer(), [](prints::ReportCanvas& canvas) {
                prints::PrintRawMaterialsByDay(canvas, TheRegisters().ctx, WholeYear(), prints::kRawPerMaterial);
            });
        pages = document.pages.size();
    }
    state.counters["pages"] = static_cast<double>(pages);
}

void BM_ByDayPerMaterialTypicalDays(benchmark::State& state)
{
    printToPdf(
        state,
        [](prints::ReportCanvas& canvas) {
            prints::PrintRawMaterialsByDay(canvas, TypicalRegisters().ctx, WholeYear(), prints::kRawPerMaterial);
        },
        TypicalRegisters());
}

void BM_ByDayAllMaterials(benchmark::State& state)
{
    printToPdf(state, [](prints::ReportCanvas& canvas) {
        prints::PrintRawMaterialsByDay(canvas, TheRegisters().ctx, WholeYear(), prints::kRawAllMaterials);
    });
}

void BM_ByPeriodOneMaterial(benchmark::State& state)
{
    printToPdf(state, [](prints::ReportCanvas& canvas) {
        prints::PrintRawMaterialsByPeriod(canvas, TheRegisters().ctx, WholeYear(), prints::kRawPerMaterial,
                                          QString::fromStdString(materialName(7)));
    });
}

void BM_ByPeriodAllMaterials(benchmark::State& state)
{
    printToPdf(state, [](prints::ReportCanvas& canvas) {
        prints::PrintRawMaterialsByPeriod(canvas, TheRegisters().ctx, WholeYear(), prints::kRawAllMaterials, {});
    });
}

BENCHMARK(BM_ByDayPerMaterial)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByDayPerMaterialPagesOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByDayPerMaterialTypicalDays)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByDayAllMaterials)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByPeriodOneMaterial)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByPeriodAllMaterials)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunPrintBenchmarks(argc, argv);
}
