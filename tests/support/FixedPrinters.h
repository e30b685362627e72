#pragma once

#include "platform/Printers.h"

namespace testing_support {

// The printers a test says are installed.
class FixedPrinters final : public platform::Printers {
public:
    QStringList installed;
    QString standard;
    QStringList names() const override { return installed; }
    QString defaultName() const override { return standard; }
};

} // namespace testing_support
