#pragma once

#include <QDateTime>

namespace platform {

// Today's date and the time of day, behind a seam so that tests can fix them.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // local time
};

} // namespace platform
