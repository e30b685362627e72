#pragma once

#include <QString>

namespace platform {

// The program's screens by name (TFPRODUZIONE, TFLISTVIEW, ...). Menu actions and screens open
// other screens through this, so that tests can record what would open and script what it does.
class Screens {
public:
    virtual ~Screens() = default;
    virtual bool has(const QString& name) const = 0;
    // Shows the screen modally; returns when it has closed.
    virtual void show(const QString& name) = 0;
};

} // namespace platform
