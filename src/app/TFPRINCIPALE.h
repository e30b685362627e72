#pragma once

#include "app/MainMenu.h"

#include <QMainWindow>

#include <vector>

class QAction;
class QCloseEvent;
class QLabel;
class QStatusBar;

namespace store {
class Context;
}

namespace app {

using Screens = platform::Screens;

// The main window: the menu bar that leads everywhere, the cover picture and the status bar with
// the program folder. Each time it becomes active again after a screen closes it runs its
// activation steps (update offer, certificate warning, excise reminder, labeller mailbox).
class TFPRINCIPALE final : public QMainWindow {
    Q_OBJECT

public:
    TFPRINCIPALE(store::Context& ctx, Screens& screens, QString updaterPath, QWidget* parent = nullptr);
    ~TFPRINCIPALE() override;

    // The creation steps once the folders are set: size, cover, precondition check, start-up
    // exchanges with the plant, menu by regime.
    void FormCreate();
    // The activation steps; a second call while they run (a message box closing) does nothing.
    void FormActivate();
    // Whether a screen (any dialog) is open over the main window.
    static bool ScreenOpen();
    void RefreshStatusAndMenu();

    // The action of a menu entry (MainMenuEntries() order) and running it as a click would.
    QAction* actionOf(std::size_t index) const { return actions_.at(index); }
    void runEntry(std::size_t index);

    QLabel* Image1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    // The program folder, kept in the status bar while menu hints come and go.
    QLabel* StatusFolder = nullptr;

protected:
    // The window system may ask to close the main window at any time (its close button, the
    // taskbar); while a screen is open over it the program stays: the screen's work would be cut
    // short and the program end under it. The program's own closes (ending it) pass.
    void closeEvent(QCloseEvent* event) override;

private:
    class CountingScreens;

    void buildMenu();
    void applyRegime();

    store::Context& ctx_;
    std::unique_ptr<CountingScreens> screens_;
    QString updaterPath_;
    std::vector<QAction*> actions_;
    bool activating_ = false;
};

} // namespace app
