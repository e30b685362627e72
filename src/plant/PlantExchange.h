#pragma once

namespace store {
class Context;
}

namespace plant {

// Puts the exchanges with the plant into the context's hooks, so that start-up, the menu, the saves
// and the deletions run them: the exports of the lots and of the announced brews, and the imports of
// the brewhouse, packaging-line, temperature and labeller data. A failing exchange ends with its
// message shown; the action that triggered it goes on. The packaging-line and labeller imports
// throw store::IoError instead: their callers must not take the data as filed.
void InstallPlantExchange(store::Context& ctx);

// Runs one exchange, showing its input/output error instead of letting it end the caller.
void RunExchange(store::Context& ctx, void (*exchange)(store::Context&));

} // namespace plant
