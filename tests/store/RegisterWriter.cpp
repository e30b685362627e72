// A second user of the same registers, for the tests that run two processes at once: it inserts
// `count` brews into the register `path`, waiting politely while the other one holds the lock.
// Given a fourth argument, it first waits until that file exists (looking without pause), so
// that several of them start within a moment.
#include "platform/Prompt.h"
#include "platform/SystemClock.h"
#include "store/Context.h"
#include "store/IoError.h"
#include "store/Registers.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

class PatientPrompt final : public platform::Prompt {
public:
    void showMessage(const QString&) override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    bool askYesNo(const QString&, platform::PromptIcon) override { return false; } // never override
    bool askNoOk(const QString&, platform::PromptIcon) override { return false; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s register count tag [start-file]\n", argv[0]);
        return 2;
    }
    if (argc == 5)
        while (!std::filesystem::exists(argv[4]))
            std::this_thread::yield();
    PatientPrompt prompt;
    platform::SystemClock clock;
    store::Context ctx(prompt, clock);
    const int count = std::atoi(argv[2]);
    try {
        for (int i = 0; i < count; ++i) {
            store::InitMovement(ctx.MovEdit);
            ctx.MovEdit.DATMOV = 45292 + i % 7;
            ctx.MovEdit.TIPMOV = "C";
            ctx.MovEdit.NUMDOC = argv[3];
            store::InsertMovementByDate(ctx, argv[1]);
        }
    } catch (const store::IoError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
