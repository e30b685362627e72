#pragma once

#include "platform/CurlHttpClient.h"
#include "store/Context.h"
#include "support/FixedClock.h"
#include "support/FixedPrinters.h"
#include "support/RecordingLauncher.h"
#include "support/RecordingPreview.h"
#include "support/RecordingScreens.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

namespace testing_support {

// A program context of its own for one test: a program folder in a temporary folder with the
// data folders below it, a scripted prompt, a fixed clock, a launcher and screens that only
// record, and the real HTTP client (for servers the test starts itself).
struct TestContext {
    TestContext();

    TempDir dir;
    ScriptedPrompt prompt;
    FixedClock clock;
    RecordingLauncher launcher;
    RecordingScreens screens;
    FixedPrinters printers;
    RecordingPreview preview;
    platform::CurlHttpClient http;
    store::Context ctx;

    std::filesystem::path data(const std::string& name) const { return ctx.DataFolder / name; }
    std::filesystem::path registers(const std::string& name) const { return ctx.RegistersFolder / name; }
};

// The program folder and the data folders below it in `dir`, created, for a context made by hand
// (with a prompt of its own).
void UseFolders(store::Context& ctx, const TempDir& dir);

} // namespace testing_support
