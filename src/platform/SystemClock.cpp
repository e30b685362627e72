/*
 * Reads the machine's local date and time on each call.
 */
#include "platform/SystemClock.h"

namespace platform {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

} // namespace platform
