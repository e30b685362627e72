/*
 * Checks what the main program does around its start and close: offering an update, warning of an
 * expiring signing certificate, and guarding the main window while a screen is open. The update
 * tests serve one version file from a local server, put another in the data folder, and read the
 * result from the prompts shown and the programs started. Dates are day numbers stored as
 * eight-byte doubles. The window tests use real Qt dialogs and events, so they depend on event
 * loops running at the right moments.
 */
#include "app/Activation.h"
#include "app/TFPRINCIPALE.h"
#include "platform/QtPrompt.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/RecordFile.h"
#include "support/LocalHttpServer.h"
#include "support/QueuedInput.h"
#include "support/RecordingScreens.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <bit>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const QString kOffer = QStringLiteral("E'disponibile un nuovo aggiornamento - premi \"OK\" per AGGIORNARE ");
const QString kUpdater = QStringLiteral("/opt/quernaldo/AGGIORNAMENTO");

QByteArray dateBytes(double date)
{
    // Low byte first: 45000 is 40E5F90000000000 as a double, so the bytes are five zeros, then F9,
    // E5 and 40. The cast keeps just the low eight bits of the shifted value.
    const auto bits = std::bit_cast<std::uint64_t>(date);
    QByteArray bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>(bits >> (8 * i));
    return bytes;
}

// The update server's folder, offering a release of the given date.
struct UpdateSite {
    TempDir dir;
    explicit UpdateSite(const QByteArray& versionFile)
    {
        fs::create_directories(dir / "aggiornamenti");
        store::WriteFileAtomically(dir / "aggiornamenti" / "VERS_QUERNALDO.DAT", versionFile);
    }
};

void installLocalVersion(TestContext& t, double date)
{
    store::WriteFileAtomically(t.data("VERS_QUERNALDO.DAT"), dateBytes(date));
}

} // namespace

TEST(VersionCheck, ANewerReleaseIsOfferedAndOkStartsTheUpdater)
{
    TestContext t;
    installLocalVersion(t, 45000);
    UpdateSite site(dateBytes(45010));
    LocalHttpServer server(site.dir.path());
    t.ctx.Installation.UpdateServer = server.baseUrl();

    t.prompt.answer(true);
    EXPECT_TRUE(app::OfferUpdate(t.ctx, kUpdater));
    ASSERT_EQ(t.prompt.shown().size(), 1u);
    EXPECT_EQ(t.prompt.shown()[0].kind, ScriptedPrompt::Kind::NoOkDefaultNo);
    EXPECT_EQ(t.prompt.shown()[0].text, kOffer);
    ASSERT_EQ(t.launcher.programs().size(), 1u);
    EXPECT_EQ(t.launcher.programs()[0].program, kUpdater);
    EXPECT_TRUE(t.launcher.programs()[0].arguments.isEmpty());
    EXPECT_EQ(store::ReadFileBytes(t.ctx.TempFolder / "VERS_QUERNALDO.DAT"), dateBytes(45010));

    t.prompt.answer(false); // No keeps the program running
    EXPECT_FALSE(app::OfferUpdate(t.ctx, kUpdater));
    EXPECT_EQ(t.launcher.programs().size(), 1u);
}

TEST(VersionCheck, OverTlsWithTheServersCertificateTrusted)
{
    TestContext t;
    installLocalVersion(t, 45000);
    // One day newer is enough for an offer. Both halves of the test use the same server and dates,
    // so the trusted certificate alone decides the outcome.
    UpdateSite site(dateBytes(45001));
    LocalHttpServer::Options options;
    options.tls = true;
    LocalHttpServer server(site.dir.path(), options);
    t.ctx.Installation.UpdateServer = server.baseUrl();
    t.ctx.Installation.CaFile = server.caFile();
    t.prompt.answer(false);
    app::OfferUpdate(t.ctx, kUpdater);
    EXPECT_EQ(t.prompt.shown().size(), 1u);

    // Not trusted: no answer, so nothing to offer.
    t.prompt.clear();
    t.ctx.Installation.CaFile.clear();
    EXPECT_FALSE(app::OfferUpdate(t.ctx, kUpdater));
    EXPECT_TRUE(t.prompt.shown().empty());
}

TEST(VersionCheck, NothingIsOfferedWhenTheServerHasNothingNewerOrCannotSay)
{
    struct Case {
        const char* name;
        QByteArray served;
        int forcedStatus;
    };
    // The "not found" case serves 45010, which would be newer, so it is the status 404 that has to
    // suppress the offer. The short file has three bytes where a date needs eight.
    const Case cases[] = {
        {"same release", dateBytes(45000), 0},
        {"older release", dateBytes(44000), 0},
        {"not found", dateBytes(45010), 404},
        {"short file", QByteArray("abc"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh context per case keeps one case's prompts, launches and files out of the next.
        TestContext t;
        installLocalVersion(t, 45000);
        UpdateSite site(c.served);
        LocalHttpServer::Options options;
        options.forcedStatus = c.forcedStatus;
        LocalHttpServer server(site.dir.path(), options);
        t.ctx.Installation.UpdateServer = server.baseUrl();
        EXPECT_FALSE(app::OfferUpdate(t.ctx, kUpdater));
        EXPECT_TRUE(t.prompt.shown().empty());
        EXPECT_TRUE(t.launcher.calls().empty());
    }
}

TEST(VersionCheck, AnUnreachableOrSlowServerIsQuietlyNoUpdate)
{
    TestContext t;
    installLocalVersion(t, 45000);
    UpdateSite site(dateBytes(45010));
    QString stoppedAddress;
    {
        // The block destroys this server before its address is used, leaving an address where it
        // no longer answers.
        LocalHttpServer stopped(site.dir.path());
        stoppedAddress = stopped.baseUrl();
    }
    t.ctx.Installation.UpdateServer = stoppedAddress;
    EXPECT_DOUBLE_EQ(app::FetchServerVersion(t.ctx), 0);

    LocalHttpServer::Options slow;
    // The server waits 30 seconds but the check has to return within 12, so passing shows that the
    // fetch has a time limit of its own.
    slow.delaySeconds = 30;
    LocalHttpServer server(site.dir.path(), slow);
    t.ctx.Installation.UpdateServer = server.baseUrl();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(app::OfferUpdate(t.ctx, kUpdater));
    EXPECT_LT(timer.elapsed(), 12000);
    EXPECT_TRUE(t.prompt.shown().empty());
}

TEST(VersionCheck, WithoutAnUpdateServerNothingIsFetched)
{
    // A new context names no server. Besides the 0, the absent file shows that no version was
    // stored in the temporary folder.
    TestContext t;
    EXPECT_DOUBLE_EQ(app::FetchServerVersion(t.ctx), 0);
    EXPECT_FALSE(fs::exists(t.ctx.TempFolder / "VERS_QUERNALDO.DAT"));
}

TEST(VersionCheck, AMissingLocalVersionFileIsCreatedWithToday)
{
    TestContext t;
    // The call has to return today's date and also store it, so that a later one finds a file.
    EXPECT_DOUBLE_EQ(app::ReadLocalVersion(t.ctx), t.ctx.today());
    EXPECT_EQ(store::ReadFileBytes(t.data("VERS_QUERNALDO.DAT")), dateBytes(t.ctx.today()));
}

TEST(CertificateWarning, FromThirtyDaysBeforeExpiryOn)
{
    TestContext clockOnly;
    const double today = clockOnly.ctx.today();
    struct Case {
        double expiry;
        bool warns;
    };
    // The limit is strict: with 30 days left there is no warning, with 29 there is. An expired
    // date still warns, as today - 100 shows, but 0 does not.
    const Case cases[] = {
        {0, false},          {44000, false},      {today + 31, false}, {today + 30, false},
        {today + 29, true},  {today, true},       {today - 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiry);
        TestContext t;
        store::ConfigRecord settings;
        store::InitConfigRecord(settings);
        settings.REALI1[0] = c.expiry;
        store::ConfigFile(t.ctx.TempFolder / "APPL.CFG").writeAll({settings});
        app::WarnCertificateExpiry(t.ctx);
        EXPECT_EQ(t.prompt.messages(),
                  c.warns ? QStringList{QStringLiteral("Attenzione il certificato di firma scade il ")
                                        + store::FormatItalianDate(c.expiry)}
                          : QStringList());
    }
}

TEST(CertificateWarning, AMissingSettingsFileIsCreatedCleared)
{
    TestContext t;
    app::WarnCertificateExpiry(t.ctx);
    EXPECT_TRUE(t.prompt.shown().empty());
    EXPECT_EQ(store::ConfigFile(t.ctx.TempFolder / "APPL.CFG").count(), 1);
}

namespace {

// A prompt under which every message box, on closing, activates the main window again.
class ReactivatingPrompt final : public platform::Prompt {
public:
    app::TFPRINCIPALE* window = nullptr;
    QStringList messages;
    void showMessage(const QString& text) override
    {
        // Recorded before the window is activated again, so a warning repeated by that nested call
        // would show up as a second entry. Without a guard in FormActivate() the two would call
        // each other without end.
        messages << text;
        if (window)
            window->FormActivate();
    }
    bool askYesNo(const QString&, platform::PromptIcon) override { return false; }
    bool askNoOk(const QString&, platform::PromptIcon) override { return false; }
};

} // namespace

TEST(MainWindowActivation, RunsOnceWhenAMessageBoxClosesAndAgainAfterAScreen)
{
    TestContext t;
    // A separate context is needed because t.ctx uses the scripted prompt. It shares the folders,
    // launcher and HTTP client of t.
    ReactivatingPrompt prompt;
    store::Context ctx(prompt, t.clock);
    ctx.attach(t.launcher);
    ctx.attach(t.http);
    ctx.ProgramFolder = t.ctx.ProgramFolder;
    ctx.DataFolder = t.ctx.DataFolder;
    ctx.RegistersFolder = t.ctx.RegistersFolder;
    ctx.LogFolder = t.ctx.LogFolder;
    ctx.TempFolder = t.ctx.TempFolder;
    store::ConfigRecord settings;
    store::InitConfigRecord(settings);
    settings.REALI1[0] = ctx.today() + 5; // a certificate about to expire: one message per activation
    store::ConfigFile(ctx.TempFolder / "APPL.CFG").writeAll({settings});

    RecordingScreens screens;
    app::TFPRINCIPALE window(ctx, screens, kUpdater);
    prompt.window = &window;
    window.FormActivate();
    const QString warning = QStringLiteral("Attenzione il certificato di firma scade il ")
        + store::FormatItalianDate(ctx.today() + 5);
    EXPECT_EQ(prompt.messages, QStringList{warning});

    // A screen opened from the menu and closed again: the window is active once more.
    const auto& entries = app::MainMenuEntries();
    const auto info = std::find_if(entries.begin(), entries.end(),
                                   [](const app::MenuEntry& e) { return e.caption == QStringLiteral("&Info"); });
    ASSERT_NE(info, entries.end());
    // The entry was found by its caption, so the test does not depend on the menu's order. The
    // second warning comes from within runEntry(), as the test does not call FormActivate() again.
    window.runEntry(static_cast<std::size_t>(info - entries.begin()));
    EXPECT_EQ(screens.shown, QStringList{QStringLiteral("TFINFO")});
    EXPECT_EQ(prompt.messages, (QStringList{warning, warning}));
}

// The update offer ends the program: an Enter typed ahead into it answers No, and while a screen is
// open over the main window nothing is offered at all (the entry in hand is never cut short).
TEST(VersionCheck, AStrayEnterAnswersNoAndNoOfferComesOverAnOpenScreen)
{
    TestContext t;
    installLocalVersion(t, 45000);
    UpdateSite site(dateBytes(45010));
    LocalHttpServer server(site.dir.path());
    t.ctx.Installation.UpdateServer = server.baseUrl();

    {
        // Real message boxes are used here, because the question is which button Qt presses on
        // Enter.
        platform::QtPrompt boxes(QStringLiteral("QUERNALDO"));
        store::Context ctx(boxes, t.clock);
        ctx.attach(t.launcher);
        ctx.attach(t.http);
        ctx.DataFolder = t.ctx.DataFolder;
        ctx.TempFolder = t.ctx.TempFolder;
        ctx.Installation = t.ctx.Installation;
        int asked = 0;
        QTimer enter;
        enter.setInterval(30);
        // OfferUpdate() blocks in the box's own event loop, where the timer still fires. Ticks
        // without a visible box do nothing; press and release go to the focused widget, or to the
        // box when there is none.
        QObject::connect(&enter, &QTimer::timeout, [&asked] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            ++asked;
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &key);
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &up);
        });
        enter.start();
        EXPECT_FALSE(app::OfferUpdate(ctx, kUpdater));
        // One Enter was enough to close one box, and it counted as No.
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(t.launcher.programs().empty());
    }

    RecordingScreens screens;
    app::TFPRINCIPALE window(t.ctx, screens, kUpdater);
    // This dialog has no parent and is not modal, yet it has to hold back the offer.
    QDialog entry;
    entry.show();
    window.FormActivate();
    EXPECT_TRUE(t.prompt.texts().isEmpty()) << t.prompt.texts().join(u'|').toStdString();
    entry.hide();
    t.prompt.answer(false);
    // The activation that was held back has not used up the offer: with the dialog hidden, the
    // same call asks.
    window.FormActivate();
    ASSERT_EQ(t.prompt.shown().size(), 1u);
    EXPECT_EQ(t.prompt.shown()[0].kind, ScriptedPrompt::Kind::NoOkDefaultNo);
    EXPECT_TRUE(t.launcher.programs().empty());
}

// The window system's close of the main window (its button, the taskbar) does nothing while a
// screen is open over it: a modal one, as the menu opens them, or any dialog shown. With no screen
// open the window closes.
TEST(MainWindowClose, TheMainWindowStaysWhileAScreenIsOpenOverIt)
{
    // Time allowed for a queued close to take effect before visibility is read; with too short a
    // wait, the window could seem to stay just because the close had not arrived yet.
    constexpr std::chrono::milliseconds kSettle{150};
    TestContext t;
    RecordingScreens screens;
    app::TFPRINCIPALE window(t.ctx, screens, kUpdater);
    window.show();
    TakeEventsFor(kSettle);

    QDialog modal(&window);
    bool stayed = false;
    // exec() does not return until the dialog closes, so the check is queued to run inside its
    // loop. It stores the result and then rejects the dialog to let exec() end.
    QTimer::singleShot(0, &modal, [&] {
        QueueClose(&window);
        TakeEventsFor(kSettle);
        stayed = window.isVisible();
        modal.reject();
    });
    modal.exec();
    EXPECT_TRUE(stayed) << "a modal screen open";

    QDialog shown;
    shown.show();
    TakeEventsFor(kSettle);
    QueueClose(&window);
    TakeEventsFor(kSettle);
    EXPECT_TRUE(window.isVisible()) << "a dialog shown";
    EXPECT_TRUE(shown.isVisible());

    shown.hide();
    // The same queued close works once the dialog is hidden, which shows that the earlier ones
    // were refused and not merely lost.
    QueueClose(&window);
    TakeEventsFor(kSettle);
    EXPECT_FALSE(window.isVisible()) << "no screen open";
}
