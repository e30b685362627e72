#include "store/Context.h"

namespace store {

Context::Context(platform::Prompt& prompt, platform::Clock& clock) : prompt_(&prompt), clock_(&clock) {}

void Context::clearChosen()
{
    InitMovement(MovChosen);
}

} // namespace store
