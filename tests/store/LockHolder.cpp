// A program that takes the lock of a file, says "HELD" on its output and then waits to be
// killed, as a program that dies while it holds the lock.
#include "platform/Prompt.h"
#include "store/IoError.h"
#include "store/LockFile.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

class RefusingPrompt final : public platform::Prompt {
public:
    void showMessage(const QString&) override {}
    bool askYesNo(const QString&, platform::PromptIcon) override { return false; }
    bool askNoOk(const QString&, platform::PromptIcon) override { return false; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s file\n", argv[0]);
        return 2;
    }
    RefusingPrompt prompt;
    try {
        store::LockFile(prompt, argv[1]);
    } catch (const store::IoError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("HELD\n");
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
