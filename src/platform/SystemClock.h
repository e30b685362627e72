/*
 * Implements the clock interface with the machine's own current time.
 */
#pragma once

#include "platform/Clock.h"

namespace platform {

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
};

} // namespace platform
