/*
 * Runs the exchange of plant CSV files through the main window and checks what ends up in the log
 * folder. The first two tests set the installation flags, write the input files and install the
 * exchange before FormCreate, because the expectations right after that call already look for its
 * results. The last test needs no window: it opens catalogue screens by name and closes them from
 * a timer.
 */
#include "app/ScreenCatalog.h"
#include "app/TFPRINCIPALE.h"
#include "kit/Screens.h"
#include "plant/PlantExchange.h"
#include "store/RecordFile.h"
#include "support/RecordingScreens.h"
#include "support/TestContext.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace {

void Write(const std::filesystem::path& path, const std::string& content)
{
    std::filesystem::create_directories(path.parent_path());
    // Opening for output truncates, so a second call on the same path replaces the content; binary
    // mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << content;
}

std::int64_t Filed(const testing_support::TestContext& t, const char* name)
{
    return store::MovementFile(t.ctx.LogFolder / name).count();
}

} // namespace

TEST(PlantExchangeAtStart, TheStartImportsAndExportsWhatTheInstallationHasAndTheMenuLoadsTemperatures)
{
    testing_support::TestContext t;
    testing_support::RecordingScreens screens;
    t.ctx.Installation.BrewhousePlc = true;
    t.ctx.Installation.PackagingPlc = true;
    t.ctx.Installation.FermenterTemperatures = true;
    Write(t.ctx.LogFolder / "DATA.CSV", "0001;10;9;1;330;01/03/2024;02/03/2024;ipa;f1;s1\r\n");
    Write(t.ctx.LogFolder / "DATAINVIATI.CSV", "21;bionda;02/03/2024;l7\r\n");
    Write(t.ctx.LogFolder / "2024" / "FERM.CSV", "1;14/03/2024 08:00:00;11\r\n");
    plant::InstallPlantExchange(t.ctx);

    app::TFPRINCIPALE window(t.ctx, screens, QString());
    window.FormCreate();
    EXPECT_EQ(Filed(t, "2024.RCV"), 1);
    EXPECT_EQ(Filed(t, "2024.CTS"), 1);
    EXPECT_EQ(Filed(t, "2024.TFR"), 1);
    EXPECT_TRUE(std::filesystem::exists(t.ctx.LogFolder / "PREVENTIVE.CSV"));
    EXPECT_FALSE(std::filesystem::exists(t.ctx.LogFolder / "LOTTI.CSV")) << "the lots are not exported at start";

    QAction* load = nullptr;
    // The search also descends into nested objects; without a match load stays null and the test
    // stops before using it.
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == QStringLiteral("&Carica i dati dal PLC"))
            load = action;
    ASSERT_NE(load, nullptr);
    ASSERT_TRUE(load->isEnabled());
    // This replaces row 1 by row 2 in FERM.CSV, so a count of 2 after the trigger means the row
    // filed at start was kept and the new one added.
    Write(t.ctx.LogFolder / "2024" / "FERM.CSV", "2;14/03/2024 09:00:00;12\r\n");
    load->trigger();
    EXPECT_EQ(Filed(t, "2024.TFR"), 2);
}

TEST(PlantExchangeAtStart, AFailingPackagingImportIsShownAndTheTemperaturesAreStillLoaded)
{
    testing_support::TestContext t;
    testing_support::RecordingScreens screens;
    t.ctx.Installation.PackagingPlc = true;
    t.ctx.Installation.FermenterTemperatures = true;
    Write(t.ctx.LogFolder / "DATASEND.CSV", "0001;10;330;ipa;f1;s1;01/03/2024\r\n");
    std::filesystem::create_directories(t.ctx.LogFolder / "2024.SND"); // cannot be written
    Write(t.ctx.LogFolder / "2024" / "FERM.CSV", "1;14/03/2024 08:00:00;11\r\n");
    plant::InstallPlantExchange(t.ctx);

    app::TFPRINCIPALE window(t.ctx, screens, QString());
    window.FormCreate();
    EXPECT_EQ(t.prompt.messages().filter(QStringLiteral("2024.SND")).size(), 1) << t.prompt.messages().join(u'|').toStdString();
    EXPECT_EQ(Filed(t, "2024.TFR"), 1);
}

TEST(PlantExchangeAtStart, TheMachineDataSearchesAreInTheCatalog)
{
    testing_support::TestContext t;
    kit::ScreenRegistry registry;
    app::RegisterProgramScreens(registry, t.ctx);
    for (const char* name : {"TFRIC_INDUSTRIA40SND", "TFRIC_INDUSTRIA40RCV", "TFRIC_INDUSTRIA40CTR", "TFRIC_INDUSTRIA40CTS",
                             "TFRIC_INDUSTRIA40TCH", "TFRIC_INDUSTRIA40FTR"}) {
        QString objectName;
        QTimer closer;
        closer.setInterval(20);
        // Started before show so that it can tick while the dialog is modal; a tick that finds no
        // modal dialog does nothing and the next comes 20 ms later. If none ever appears,
        // objectName stays empty and the comparison fails.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* screen = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                objectName = screen->objectName();
                screen->reject();
            }
        });
        closer.start();
        registry.show(QString::fromLatin1(name));
        // The object name lacks the leading T: TFRIC_INDUSTRIA40SND must give FRIC_INDUSTRIA40SND.
        EXPECT_EQ(objectName, QString::fromLatin1(name).mid(1));
    }
}
