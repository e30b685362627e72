#pragma once

#include "platform/Screens.h"

#include <QString>

#include <functional>
#include <vector>

namespace store {
class Context;
struct InstallationSettings;
} // namespace store

namespace app {

using Screens = platform::Screens;

// Where an entry stands with the excise regime of the company: enabled only when excise is
// suspended until sale ("S"), or shown only then.
enum class Regime { Any, EnabledOnlySuspended, VisibleOnlySuspended };

// What a menu handler works with.
struct MenuEnvironment {
    store::Context& ctx;
    Screens& screens;
    std::function<void()> refreshStatusAndMenu; // after the company data are edited
};

// One entry of the main menu: where it stands, its caption as stored ("&" before the accelerator
// letter), its tag, and its handler. `available` tells whether what it opens exists in this build;
// an entry that cannot work yet is shown disabled.
struct MenuEntry {
    QString menu;    // top-level caption, followed by "/" and the submenu's caption when nested;
                     // empty for an action on the menu bar itself
    QString caption;
    int tag = 0;
    Regime regime = Regime::Any;
    bool hidden = false;
    std::function<void(MenuEnvironment&)> run;
    std::function<bool(const MenuEnvironment&)> available;
};

// The whole menu, in the order it is shown.
const std::vector<MenuEntry>& MainMenuEntries();

// The top-level menus, in order.
const std::vector<QString>& MainMenuTitles();

// The sales-import entry's caption for the installation's import source.
QString SalesImportCaption(const store::InstallationSettings& settings);
inline constexpr const char* kSalesImportStoredCaption = "Imp&orta Carichi / Scarichi da gestionale";

// Runs an entry's handler as an action of its own: an input/output error ends it with its message.
void RunMenuEntry(const MenuEntry& entry, MenuEnvironment& env);

} // namespace app
