// Cost of inserting into and deleting from a register, against a plain copy of a file of the
// same size: a rewrite should cost about one copy, whatever the position. A change of two registers
// (with its rollback journal) should cost at most one and a half times two plain copies.
#include "platform/Prompt.h"
#include "platform/SystemClock.h"
#include "store/Context.h"
#include "store/FileIo.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "store/Registers.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

class SilentPrompt final : public platform::Prompt {
public:
    void showMessage(const QString&) override {}
    bool askYesNo(const QString&, platform::PromptIcon) override { return true; }
    bool askNoOk(const QString&, platform::PromptIcon) override { return true; }
};

constexpr double kFirstDay = 45292;

struct Register {
    QTemporaryDir dir;
    std::filesystem::path path;
    QByteArray original;

    explicit Register(int count)
    {
        path = std::filesystem::path(dir.path().toStdString()) / "2024.CND";
        std::vector<store::MovementRecord> records(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            store::MovementRecord& m = records[static_cast<std::size_t>(i)];
            store::InitMovement(m);
            m.Number = i + 1;
            m.DATMOV = kFirstDay + (i * 300) / count; // whole days over the year, as registers hold
            m.TIPMOV = "S";
            store::PadMovement(m);
        }
        store::MovementFile(path).writeAll(records);
        original = store::ReadFileBytes(path);
    }
    void restore() const { store::WriteFileAtomically(path, original); }
};

void insertAt(benchmark::State& state, double dayOffset)
{
    const int count = static_cast<int>(state.range(0));
    Register reg(count);
    SilentPrompt prompt;
    platform::SystemClock clock;
    store::Context ctx(prompt, clock);
    for (auto _ : state) {
        store::InitMovement(ctx.MovEdit);
        ctx.MovEdit.DATMOV = kFirstDay + dayOffset;
        ctx.MovEdit.TIPMOV = "S";
        store::InsertMovementByDate(ctx, reg.path);
        state.PauseTiming();
        reg.restore();
        state.ResumeTiming();
    }
}

void BM_InsertAtStart(benchmark::State& state) { insertAt(state, -1); }
void BM_InsertInMiddle(benchmark::State& state) { insertAt(state, 150); }
void BM_InsertAtEnd(benchmark::State& state) { insertAt(state, 400); }

void BM_DeleteInMiddle(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Register reg(count);
    SilentPrompt prompt;
    platform::SystemClock clock;
    store::Context ctx(prompt, clock);
    for (auto _ : state) {
        store::DeleteMovement(ctx, count / 2, reg.path);
        state.PauseTiming();
        reg.restore();
        state.ResumeTiming();
    }
}

// Read the whole file, write it whole to another file and flush it to disk.
void plainCopy(const std::filesystem::path& from, const QString& target)
{
    QFile in(QString::fromStdString(from.string()));
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    QFile out(target);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(bytes);
    out.flush();
    ::fsync(out.handle());
}

void BM_PlainCopy(benchmark::State& state)
{
    Register reg(static_cast<int>(state.range(0)));
    const QString target = reg.dir.filePath(QStringLiteral("copy.bin"));
    for (auto _ : state)
        plainCopy(reg.path, target);
}

// A movement moved from one register to another (the two in the same folder, as the registers of
// two years are), with its rollback journal, against plain copies of the two files.
struct TwoRegisters {
    Register first;
    std::filesystem::path second;
    QByteArray secondOriginal;

    explicit TwoRegisters(int count) : first(count)
    {
        second = first.path.parent_path() / "2025.CND";
        store::WriteFileAtomically(second, first.original);
        secondOriginal = first.original;
    }
    void restore() const
    {
        first.restore();
        store::WriteFileAtomically(second, secondOriginal);
    }
};

void BM_ChangeOfTwoRegisters(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TwoRegisters regs(count);
    SilentPrompt prompt;
    platform::SystemClock clock;
    store::Context ctx(prompt, clock);
    for (auto _ : state) {
        store::ChangeRegisters(ctx, {regs.first.path, regs.second}, [&](store::RegisterChange& change) {
            change.remove(count / 2, regs.first.path);
            store::InitMovement(ctx.MovEdit);
            ctx.MovEdit.DATMOV = kFirstDay + 366 + 150;
            ctx.MovEdit.TIPMOV = "S";
            change.insert(ctx.MovEdit, regs.second);
        });
        state.PauseTiming();
        regs.restore();
        state.ResumeTiming();
    }
}

void BM_TwoPlainCopies(benchmark::State& state)
{
    TwoRegisters regs(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        plainCopy(regs.first.path, regs.first.dir.filePath(QStringLiteral("copy1.bin")));
        plainCopy(regs.second, regs.first.dir.filePath(QStringLiteral("copy2.bin")));
    }
}

} // namespace

BENCHMARK(BM_PlainCopy)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertAtStart)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertInMiddle)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertAtEnd)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteInMiddle)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoPlainCopies)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeOfTwoRegisters)->Arg(50000)->Unit(benchmark::kMillisecond);

