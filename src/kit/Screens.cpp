/*
 * Maps screen names to dialog factories and runs the chosen dialog modally, so show returns once
 * it closes.
 */
#include "kit/Screens.h"

#include <QDialog>

namespace kit {

ScreenRegistry::ScreenRegistry() = default;
ScreenRegistry::~ScreenRegistry() = default;

void ScreenRegistry::add(const QString& name, Factory factory, bool freshEachTime)
{
    // Adding a name again replaces its entry and destroys the instance kept for it.
    entries_[name] = Entry{std::move(factory), freshEachTime, nullptr};
}

bool ScreenRegistry::has(const QString& name) const
{
    return entries_.count(name) != 0;
}

QStringList ScreenRegistry::names() const
{
    QStringList list;
    for (const auto& entry : entries_)
        list << entry.first;
    return list;
}

void ScreenRegistry::show(const QString& name)
{
    const auto it = entries_.find(name);
    // An unknown name is ignored without a message; has tells beforehand.
    if (it == entries_.end())
        return;
    Entry& entry = it->second;
    if (entry.fresh) {
        const std::unique_ptr<QDialog> screen = entry.factory();
        screen->exec();
        return;
    }
    if (!entry.instance)
        entry.instance = entry.factory();
    entry.instance->exec();
}

} // namespace kit
