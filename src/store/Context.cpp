/*
 * Hands out the attached services, the secret key and the current date. The prompt and the clock
 * come with the constructor; the other services must be attached before their getter is called,
 * which otherwise throws std::logic_error. The key is loaded at the first request and then kept,
 * while dates are read from the clock at each call.
 */
#include "store/Context.h"

#include "platform/Clock.h"
#include "store/Dates.h"

#include <cmath>
#include <stdexcept>

namespace store {

// Only the addresses are kept, so both objects must outlive the context.
Context::Context(platform::Prompt& prompt, platform::Clock& clock) : prompt_(&prompt), clock_(&clock) {}

platform::HttpClient& Context::http() const
{
    if (!http_)
        throw std::logic_error("no HTTP client attached to the context");
    return *http_;
}

platform::Launcher& Context::launcher() const
{
    if (!launcher_)
        throw std::logic_error("no launcher attached to the context");
    return *launcher_;
}

platform::MailTransport& Context::mail() const
{
    if (!mail_)
        throw std::logic_error("no mail transport attached to the context");
    return *mail_;
}

platform::Screens& Context::screens() const
{
    if (!screens_)
        throw std::logic_error("no screens attached to the context");
    return *screens_;
}

platform::Printers& Context::printers() const
{
    if (!printers_)
        throw std::logic_error("no printers attached to the context");
    return *printers_;
}

prints::ReportPreview& Context::reportPreview() const
{
    if (!preview_)
        throw std::logic_error("no report preview attached to the context");
    return *preview_;
}

const SecretKey& Context::secretKey()
{
    // DataFolder must be set before the first call; once a key is held, changing it has no effect
    // here.
    if (!secretKey_)
        secretKey_ = SecretKey::LoadOrCreate(DataFolder);
    return *secretKey_;
}

double Context::today() const
{
    // Drops the fraction of the day: 45000.75 becomes 45000.
    return std::floor(now());
}

double Context::now() const
{
    return DayNumberFromDateTime(clock_->now());
}

void Context::clearChosen()
{
    InitMovement(MovChosen);
}

} // namespace store
