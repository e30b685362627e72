/*
 * Starts the program: it creates the platform services, lends them to the shared context, prepares
 * the data, registers the screens and hands over to the event loop. The services, the context and
 * the window are locals of main, destroyed in reverse order, so the window goes before the context
 * and the context before the services. A refused start or a storage error during preparation ends
 * with exit code 1 before a window exists.
 */
#include "app/Activation.h"
#include "store/StandardStructures.h"
#include "app/Folders.h"
#include "app/ProgramInUse.h"
#include "app/ScreenCatalog.h"
#include "kit/Screens.h"
#include "plant/LabellerMailbox.h"
#include "app/TFPRINCIPALE.h"
#include "app/Translations.h"
#include "plant/PlantExchange.h"
#include "platform/CurlHttpClient.h"
#include "platform/CurlSmtpSender.h"
#include "platform/DesktopLauncher.h"
#include "platform/Printers.h"
#include "platform/ProgramLook.h"
#include "platform/QtPrompt.h"
#include "platform/SystemClock.h"
#include "prints/ReportOutput.h"
#include "store/Context.h"
#include "store/InstallationSettings.h"
#include "store/IoError.h"

#include <QApplication>
#include <QTimer>

#include <filesystem>

namespace {

// The last line of defence for input/output errors: a screen's handler that lets one through ends
// that action with its message instead of the program.
class QuernaldoApplication final : public QApplication {
public:
    using QApplication::QApplication;
    // Not owned. Null until main has built its prompt; an IoError caught before that is dropped
    // without a message.
    platform::Prompt* prompt = nullptr;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const store::IoError& error) {
            if (prompt)
                prompt->showMessage(error.text());
            // Reports the event as handled, so the event loop goes on. Other exception types are
            // not caught here.
            return true;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QuernaldoApplication application(argc, argv);
    platform::InstallProgramLook(application);
    // For the updater: the program file is not replaced while this runs.
    const app::ProgramInUse inUse(QCoreApplication::applicationFilePath());
    QApplication::setApplicationName(QStringLiteral("QUERNALDO"));
    // No display name: the window system would add it to every screen's caption.
    app::InstallQtItalian(application);

    platform::QtPrompt prompt(QStringLiteral("Quernaldo"));
    application.prompt = &prompt;
    // Asked before the folders and data are touched, so a refused start leaves them as they were.
    if (!app::MayStart(inUse, prompt))
        return 1;
    platform::SystemClock clock;
    platform::CurlHttpClient http;
    platform::CurlSmtpSender mail;
    platform::DesktopLauncher launcher;
    platform::SystemPrinters printers;
    prints::DialogPreview preview;
    store::Context ctx(prompt, clock);
    ctx.attach(http);
    ctx.attach(mail);
    ctx.attach(launcher);
    ctx.attach(printers);
    ctx.attach(preview);

    try {
        // The folders come first: the two calls below read ctx.DataFolder.
        app::SetUpFolders(ctx, std::filesystem::current_path(), app::DefaultTempFolder());
        ctx.Installation = store::ReadInstallationSettings(ctx.DataFolder, prompt);
        store::EnsureStandardStructures(ctx.DataFolder);
    } catch (const store::IoError& error) {
        prompt.showMessage(error.text());
        return 1;
    }

    kit::ScreenRegistry screens;
    ctx.attach(screens);
    app::RegisterProgramScreens(screens, ctx);
    plant::InstallPlantExchange(ctx);
    plant::InstallLabellerMailbox(ctx);

    app::TFPRINCIPALE window(ctx, screens, app::UpdaterPath());
    // Needs the folders, settings, screens and plant functions set above, since it runs the
    // start-up exchanges and works out which entries are available.
    window.FormCreate();
    window.show();
    // The zero timer fires once exec() is running, so messages from the activation steps appear
    // over a window already shown.
    QTimer::singleShot(0, &window, &app::TFPRINCIPALE::FormActivate);
    return QApplication::exec();
}
