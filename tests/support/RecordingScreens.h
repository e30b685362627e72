#pragma once

#include "kit/Screens.h"

#include <QStringList>

#include <functional>
#include <map>

namespace testing_support {

// Screens that are not shown but recorded; a test may give a screen an action of its own (a
// chooser that picks a record, an editor that saves). By default every screen exists.
class RecordingScreens final : public kit::Screens {
public:
    bool has(const QString& name) const override { return missing.indexOf(name) < 0; }
    void show(const QString& name) override
    {
        shown << name;
        if (const auto it = actions.find(name); it != actions.end())
            it->second();
    }

    QStringList shown;
    QStringList missing;
    std::map<QString, std::function<void()>> actions;
};

} // namespace testing_support
