/*
 * Builds a program context on test doubles, then points its folders into a temporary folder and
 * creates them.
 */
#include "support/TestContext.h"

namespace testing_support {

// ctx is the last member, so the services it is given are built before it and destroyed after it.
TestContext::TestContext() : ctx(prompt, clock)
{
    ctx.attach(launcher);
    ctx.attach(http);
    ctx.attach(screens);
    ctx.attach(printers);
    ctx.attach(preview);
    UseFolders(ctx, dir);
}

void UseFolders(store::Context& ctx, const TempDir& dir)
{
    ctx.ProgramFolder = dir.path();
    ctx.DataFolder = dir / "DATI_GEN";
    ctx.RegistersFolder = dir / "REGISTRI";
    ctx.LogFolder = dir / "LOG";
    ctx.TempFolder = dir / "TEMP_QUERNALDO";
    for (const auto& folder : {ctx.DataFolder, ctx.RegistersFolder, ctx.LogFolder, ctx.TempFolder})
        std::filesystem::create_directories(folder);
}

} // namespace testing_support
