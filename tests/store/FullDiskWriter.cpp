// A program that writes the data files with a file-size limit in force, as on a full disk: every
// write that would make a file larger than the limit fails ("File too large"). It runs one
// rewrite and reports how it ended: 0 done, 1 refused with the input/output error (its text on
// the error output), 2 wrong arguments.
//
//   full_disk_writer insert <register> <day> <limit>   a brew dated <day> into the register
//   full_disk_writer killed <register> <day> <limit>   the same, but the write past the limit
//                                                      kills the program halfway through
//   full_disk_writer table <TA03.TAB> <limit>          a customs office that sorts first
//   full_disk_writer company <UTENTE.001> <limit>      the brewery's record saved again
#include "platform/Prompt.h"
#include "platform/SystemClock.h"
#include "store/Context.h"
#include "store/IoError.h"
#include "store/Registers.h"
#include "store/Tables.h"
#include "store/UserFile.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

namespace {

class SilentPrompt final : public platform::Prompt {
public:
    void showMessage(const QString&) override {}
    bool askYesNo(const QString&, platform::PromptIcon) override { return false; }
    bool askNoOk(const QString&, platform::PromptIcon) override { return false; }
};

bool limitFileSize(const char* bytes, bool killed = false)
{
    if (!killed)
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the program
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    limit.rlim_cur = std::strtoull(bytes, nullptr, 10);
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    SilentPrompt prompt;
    platform::SystemClock clock;
    store::Context ctx(prompt, clock);
    const std::string op = argc > 1 ? argv[1] : "";
    try {
        if ((op == "insert" || op == "killed") && argc == 5) {
            store::InitMovement(ctx.MovEdit);
            ctx.MovEdit.DATMOV = std::atof(argv[3]);
            ctx.MovEdit.TIPMOV = "C";
            ctx.MovEdit.NUMDOC = "NUOVA";
            if (!limitFileSize(argv[4], op == "killed"))
                return 2;
            store::InsertMovementByDate(ctx, argv[2]);
        } else if (op == "table" && argc == 4) {
            store::InitConfigRecord(ctx.EditTableRecord);
            ctx.EditTableRecord.ST1250[0] = "AAA";
            ctx.EditTableRecord.ST1250[1] = "PRIMO UFFICIO";
            if (!limitFileSize(argv[3]))
                return 2;
            store::InsertTableRecordSorted(ctx, argv[2]);
        } else if (op == "company" && argc == 4) {
            const std::filesystem::path path = argv[2];
            ctx.DataFolder = path.parent_path();
            std::optional<store::LoadedUserRecord> loaded = store::ReadUserFile(path, ctx.secretKey());
            if (!loaded)
                return 2;
            loaded->record.DENOM1 = "BIRRIFICIO RINOMINATO";
            if (!limitFileSize(argv[3]))
                return 2;
            store::WriteUserFile(path, loaded->record, ctx.secretKey());
        } else {
            std::fprintf(stderr, "usage: %s insert|killed|table|company file [day] limit\n", argv[0]);
            return 2;
        }
    } catch (const store::IoError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
