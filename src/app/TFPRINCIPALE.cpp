/*
 * Builds the main window's menu, cover picture and status bar, carries out the start-up work and
 * turns a menu click into a run of its entry. Menu actions are stored in the order of
 * MainMenuEntries(), so one index reaches both the entry and its action. Start-up ends in the same
 * refresh that the menu entries can ask for, which sets the state of the actions from the company
 * data. A count of shown screens, compared before and after an entry runs, decides whether the
 * activation steps follow. Storage errors in the guarded steps become messages, and the work goes
 * on with the next step.
 */
#include "app/TFPRINCIPALE.h"

#include "app/Activation.h"
#include "kit/Preconditions.h"
#include "kit/Screens.h"
#include "platform/Prompt.h"
#include "store/ChangeJournal.h"
#include "store/Context.h"
#include "store/IoError.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <map>

namespace app {

// Tells whether a menu action showed a screen: the main window is active again when it closes.
class TFPRINCIPALE::CountingScreens final : public Screens {
public:
    explicit CountingScreens(Screens& inner) : inner_(inner) {}
    bool has(const QString& name) const override { return inner_.has(name); }
    void show(const QString& name) override
    {
        // Counts a name the inner object knows; the call is passed on either way, so the inner
        // object decides what happens with an unknown one.
        if (inner_.has(name))
            ++shown;
        inner_.show(name);
    }
    int shown = 0;

private:
    Screens& inner_;
};

namespace {

// Each call guards one step: an IoError ends that step with a message and the caller carries on
// with the next. Other exceptions pass through.
void reportIoErrors(store::Context& ctx, const std::function<void()>& step)
{
    try {
        step();
    } catch (const store::IoError& error) {
        ctx.prompt().showMessage(error.text());
    }
}

} // namespace

// A modal widget of any kind counts at once; otherwise a visible top-level QDialog is looked for,
// which also finds modeless ones. Dialogs that exist but are hidden do not count.
bool TFPRINCIPALE::ScreenOpen()
{
    if (QApplication::activeModalWidget())
        return true;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget* w) { return w->isVisible() && qobject_cast<const QDialog*>(w); });
}

TFPRINCIPALE::TFPRINCIPALE(store::Context& ctx, Screens& screens, QString updaterPath, QWidget* parent)
    : QMainWindow(parent), ctx_(ctx), screens_(std::make_unique<CountingScreens>(screens)),
      updaterPath_(std::move(updaterPath))
{
    setObjectName(QStringLiteral("FPRINCIPALE"));
    setWindowTitle(QStringLiteral("Quernaldo"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    setCentralWidget(Image1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    // A permanent part of the bar: the hints of the menu entries pass over it and leave it shown.
    StatusFolder = new QLabel(StatusBar1);
    StatusFolder->setObjectName(QStringLiteral("StatusFolder"));
    StatusBar1->addWidget(StatusFolder, 1);
    buildMenu();
}

TFPRINCIPALE::~TFPRINCIPALE() = default;

void TFPRINCIPALE::buildMenu()
{
    // Keyed by the menu path used in the entries: the titles are put in first, the "top/sub" paths
    // are added when an entry first names them.
    std::map<QString, QMenu*> menus;
    for (const QString& title : MainMenuTitles()) {
        if (!menus.empty())
            menuBar()->addSeparator();
        menus[title] = menuBar()->addMenu(title);
    }
    const std::vector<MenuEntry>& entries = MainMenuEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& entry = entries[i];
        QAction* action = nullptr;
        if (entry.menu.isEmpty()) {
            action = menuBar()->addAction(entry.caption);
        } else {
            // operator[] puts a null pointer under a path not met before, so null means the
            // submenu is still to be made; through the reference the new menu is stored for the
            // next entry with the same path.
            QMenu*& menu = menus[entry.menu];
            if (!menu) {
                // A submenu: "top/sub".
                const QString top = entry.menu.section(u'/', 0, 0);
                // at() throws when the part before the slash is not one of MainMenuTitles(), so a
                // submenu entry needs its top menu listed there.
                menu = menus.at(top)->addMenu(entry.menu.section(u'/', 1));
            }
            action = menu->addAction(entry.caption);
        }
        action->setData(entry.tag);
        action->setVisible(!entry.hidden);
        connect(action, &QAction::triggered, this, [this, i] { runEntry(i); });
        // Hidden entries get an action too: applyRegime and runEntry rely on position i being the
        // same entry in both lists.
        actions_.push_back(action);
    }
}

void TFPRINCIPALE::FormCreate()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Leaves a margin around the largest form: a 1920 x 1080 screen gives 1870 x 980.
        ctx_.MaxFormWidth = screen->geometry().width() - 50;
        ctx_.MaxFormHeight = screen->geometry().height() - 100;
        resize(830, 600);
        move(screen->availableGeometry().center() - rect().center());
    } else {
        resize(830, 600);
    }
    const QString cover = store::PathText(ctx_.ProgramFolder / "COPERTINA.jpg");
    if (QFileInfo::exists(cover))
        Image1->setPixmap(QPixmap(cover));

    ctx_.PasswordWarnings = 0;
    // A save of several registers that a kill, a power cut or a lost share cut short is undone
    // before anything reads the registers.
    reportIoErrors(ctx_, [this] { store::RecoverInterruptedChanges(ctx_.prompt(), ctx_.RegistersFolder); });
    // Comes after the recovery above, so the check sees registers that are already restored.
    reportIoErrors(ctx_, [this] { kit::CheckPreconditions(ctx_); });
    // Export and import share one guarded step: an IoError coming out of the export skips the
    // import, while the steps below still run.
    reportIoErrors(ctx_, [this] {
        const store::InstallationSettings& s = ctx_.Installation;
        if (s.BrewhousePlc) {
            ctx_.runPlant(ctx_.Plant.ExportPendingPreventive);
            ctx_.runPlant(ctx_.Plant.ImportBrewhousePlcData);
        }
    });
    // The packaging-line import reports its failure to its caller; the temperatures are still loaded.
    reportIoErrors(ctx_, [this] {
        if (ctx_.Installation.PackagingPlc)
            ctx_.runPlant(ctx_.Plant.ImportPackagingPlcData);
    });
    reportIoErrors(ctx_, [this] {
        if (ctx_.Installation.FermenterTemperatures)
            ctx_.runPlant(ctx_.Plant.ImportTemperatures);
    });
    // Last, so that the menu reflects what the steps above left in the context.
    RefreshStatusAndMenu();
}

void TFPRINCIPALE::RefreshStatusAndMenu()
{
    // The company file is ensured before the check that follows it. If either fails, the folder
    // text and the menu are still updated.
    reportIoErrors(ctx_, [this] {
        kit::EnsureCompanyFile(ctx_);
        kit::CheckPreconditions(ctx_);
    });
    StatusFolder->setText(QDir::toNativeSeparators(store::PathText(ctx_.ProgramFolder)));
    applyRegime();
}

void TFPRINCIPALE::applyRegime()
{
    const bool suspended = ctx_.CompanyData.TIPOIN == "S";
    MenuEnvironment env{ctx_, *screens_, {}};
    const std::vector<MenuEntry>& entries = MainMenuEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& entry = entries[i];
        QAction* action = actions_[i];
        // Regime acts in two ways: without "S" in TIPOIN an EnabledOnlySuspended entry stays in
        // the menu greyed, while a VisibleOnlySuspended one disappears. An entry marked hidden
        // stays hidden in both cases.
        action->setEnabled(entry.available(env) && (entry.regime != Regime::EnabledOnlySuspended || suspended));
        action->setVisible(!entry.hidden && (entry.regime != Regime::VisibleOnlySuspended || suspended));
        // Compares the entry's stored caption, not the action's text, so the entry is still found
        // after an earlier refresh has changed that text.
        if (entry.caption == QLatin1String(kSalesImportStoredCaption))
            action->setText(SalesImportCaption(ctx_.Installation));
    }
}

void TFPRINCIPALE::runEntry(std::size_t index)
{
    const MenuEntry& entry = MainMenuEntries().at(index);
    MenuEnvironment env{ctx_, *screens_, [this] { RefreshStatusAndMenu(); }};
    // The counter only grows, so a difference means at least one screen was shown; an entry that
    // opens two still leads to a single activation.
    const int shownBefore = screens_->shown;
    RunMenuEntry(entry, env);
    if (screens_->shown != shownBefore)
        FormActivate(); // a screen closed over the main window
}

void TFPRINCIPALE::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous() && ScreenOpen()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TFPRINCIPALE::FormActivate()
{
    if (activating_)
        return;
    activating_ = true;
    // Stays false when an IoError cuts the steps short, and the program then goes on.
    bool endProgram = false;
    reportIoErrors(ctx_, [&] { endProgram = RunActivationSteps(ctx_, updaterPath_, ScreenOpen()); });
    activating_ = false;
    if (endProgram) {
        // The updater replaces this program's file: end once the steps are done.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
}

} // namespace app
