#pragma once

#include "platform/Screens.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class QDialog;

namespace kit {

using Screens = platform::Screens;

// The screens of the running program. Each is created on first use and kept until the program
// ends, as the user expects a screen to reopen as it was left; a screen registered as fresh is
// created for each use and freed afterwards.
class ScreenRegistry final : public Screens {
public:
    using Factory = std::function<std::unique_ptr<QDialog>()>;

    ScreenRegistry();
    ~ScreenRegistry() override;

    void add(const QString& name, Factory factory, bool freshEachTime = false);
    bool has(const QString& name) const override;
    void show(const QString& name) override;
    // The names registered, in alphabetical order.
    QStringList names() const;

private:
    struct Entry {
        Factory factory;
        bool fresh = false;
        std::unique_ptr<QDialog> instance;
    };
    std::map<QString, Entry> entries_;
};

} // namespace kit
