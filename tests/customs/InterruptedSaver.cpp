// A program that saves a change of the registers of a program folder and stops in the middle of it,
// to be killed there by the test that started it, as a power cut or a killed program stops a save.
//
//     interrupted_saver <save> <program folder> <stop> [wait]
//
// <save>: brew (a new brew with its raw-material unloads), brew-deleted (the first brew of 2024),
// raw-moved (the first raw-material movement of 2023 moved to 2024), transfer-moved (the transfer
// numbered 1, 2, 3 of 2023 moved to 2024), advance-moved (the first advance communication of 2023
// moved to 2024), append (a raw-material load at the end of 2024). At the <stop>-th step of the
// save where a kill must leave nothing half done (after each register is renamed into place, in the
// middle of a write in place) it says "STOPPED" and waits to be killed; with "wait" it goes on once
// a line comes in, and says what became of the save; run so by root, it works as the user nobody,
// so that a folder made read-only stops it.
#include "customs/AdvanceCommunications.h"
#include "movements/BrewEntry.h"
#include "movements/RawMaterialEntry.h"
#include "movements/Transfers.h"
#include "platform/Prompt.h"
#include "platform/SystemClock.h"
#include "store/ChangeJournal.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Paths.h"
#include "store/RecordFile.h"
#include "store/Registers.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

class SilentPrompt final : public platform::Prompt {
public:
    void showMessage(const QString& text) override { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }
    bool askYesNo(const QString&, platform::PromptIcon) override { return false; }
    bool askNoOk(const QString&, platform::PromptIcon) override { return false; }
};

int stopAt = 0;
bool waitForLine = false;
int steps = 0;

void stopHere(const char* step)
{
    if (++steps != stopAt)
        return;
    std::printf("STOPPED %s\n", step);
    std::fflush(stdout);
    if (waitForLine) {
        std::string line;
        std::getline(std::cin, line);
        return;
    }
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

double day(const char* date)
{
    return *store::ParseItalianDate(QString::fromLatin1(date));
}

store::MovementRecord first(const store::Context& ctx, const char* year, const char16_t* extension, const char* type)
{
    for (const store::MovementRecord& r :
         store::MovementFile(store::RegisterPath(ctx.RegistersFolder, QString::fromLatin1(year), extension)).readAll())
        if (type == nullptr || r.TIPMOV == type)
            return r;
    throw store::IoError(QStringLiteral("nessun movimento da modificare"));
}

void save(store::Context& ctx, const std::string& what)
{
    if (what == "brew") {
        store::InitMovement(ctx.MovEdit);
        ctx.MovEdit.DATMOV = day("10/03/2024");
        ctx.MovEdit.NUMDOC = "7";
        ctx.MovEdit.TBIRRA = "BIONDA";
        ctx.MovEdit.LMOSTO = "L7";
        ctx.MovEdit.LITRII = 1000;
        movements::SaveBrew(ctx, {{QStringLiteral("MALTO"), 200, 0}, {QStringLiteral("LUPPOLO"), 3, 0}}, false);
    } else if (what == "brew-deleted") {
        ctx.MovChosen = first(ctx, "2024", u"CTT", "C");
        store::DeleteMovement(ctx, ctx.MovChosen.Number, store::RegisterPath(ctx.RegistersFolder, u"2024", u"CTT"));
    } else if (what == "raw-moved") {
        ctx.MovChosen = first(ctx, "2023", u"MPR", nullptr);
        ctx.MovEdit = ctx.MovChosen;
        ctx.MovEdit.DATMOV = day("05/01/2024");
        movements::SaveRawMaterialMovement(ctx, true);
    } else if (what == "transfer-moved") {
        movements::TransferEntry entry;
        entry.date = day("08/01/2024");
        entry.operation = QStringLiteral("T1");
        entry.lot = QStringLiteral("L1");
        entry.beer = QStringLiteral("ROSSA");
        entry.unload = {12, 2, 10, 20};
        entry.load = {12, 1, 40, 5};
        entry.wasteLitres = 0;
        movements::SaveTransfer(ctx, entry, movements::ReplacedTransfer{QStringLiteral("2023"), 1, 2, 3});
    } else if (what == "advance-moved") {
        ctx.MovChosen = first(ctx, "2023", u"PRV", nullptr);
        ctx.MovEdit = ctx.MovChosen;
        ctx.MovEdit.DATMOV = day("03/01/2024");
        ctx.MovEdit.NUMCTT = 1;
        customs::SaveAdvanceCommunication(ctx, true);
    } else if (what == "append") {
        store::InitMovement(ctx.MovEdit);
        ctx.MovEdit.DATMOV = day("30/12/2024");
        ctx.MovEdit.TIPMOV = "C";
        ctx.MovEdit.TBIRRA = "MALTO";
        ctx.MovEdit.LITRII = 500;
        store::InsertMovementByDate(ctx, store::RegisterPath(ctx.RegistersFolder, u"2024", u"MPR"));
    } else {
        throw store::IoError(QStringLiteral("salvataggio sconosciuto"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s save program-folder stop [wait]\n", argv[0]);
        return 2;
    }
    stopAt = std::atoi(argv[3]);
    waitForLine = argc == 5 && std::strcmp(argv[4], "wait") == 0;
    if (waitForLine && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        std::perror("setuid");
        return 2;
    }
    QCoreApplication app(argc, argv);
    store::SetJournalStepHook(stopHere);

    SilentPrompt prompt;
    platform::SystemClock clock;
    store::Context ctx(prompt, clock);
    ctx.ProgramFolder = argv[2];
    ctx.RegistersFolder = ctx.ProgramFolder / "REGISTRI";
    ctx.DataFolder = ctx.ProgramFolder / "DATI_GEN";
    ctx.TempFolder = ctx.ProgramFolder / "TEMP";
    try {
        save(ctx, argv[1]);
    } catch (const store::IoError& e) {
        std::printf("ERROR %s\n", e.text().toUtf8().constData());
        return 1;
    }
    std::printf("SAVED\n");
    return 0;
}
