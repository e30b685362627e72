#pragma once

#include "platform/Clock.h"

namespace testing_support {

// A clock that shows the time a test sets.
class FixedClock final : public platform::Clock {
public:
    explicit FixedClock(QDateTime now = QDateTime(QDate(2024, 3, 15), QTime(10, 30))) : now_(now) {}
    QDateTime now() const override { return now_; }
    void set(const QDateTime& now) { now_ = now; }

private:
    QDateTime now_;
};

} // namespace testing_support
