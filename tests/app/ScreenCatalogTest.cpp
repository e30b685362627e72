#include "app/ScreenCatalog.h"

#include "kit/Screens.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Shows a screen through the registry as the menu does (modally) and closes it as soon as it is up;
// `seen` is given the screen while it is open.
void showAndClose(kit::ScreenRegistry& registry, const QString& name, const std::function<void(QDialog*)>& seen)
{
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* screen = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            seen(screen);
            screen->reject();
        }
    });
    closer.start();
    registry.show(name);
}

} // namespace

// The flow screen with integrated signing starts from nothing for every flow; the screens of the
// outside signing program are kept like the others.
TEST(ScreenCatalog, TheFlowScreensAreThereAndTheIntegratedOneIsMadeForEachFlow)
{
    testing_support::TestContext t;
    kit::ScreenRegistry registry;
    app::RegisterProgramScreens(registry, t.ctx);
    for (const char* name : {"TFCREAFIRMAINVIACHILKAT", "TFCREAFIRMAINVIAREGISTRO", "TFTELEMATICO"})
        EXPECT_TRUE(registry.has(QString::fromLatin1(name))) << name;

    for (const auto& [name, kept] : {std::pair{"TFCREAFIRMAINVIACHILKAT", false}, std::pair{"TFTELEMATICO", true}}) {
        SCOPED_TRACE(name);
        QString objectName;
        bool markedBefore = false;
        for (int use = 0; use < 2; ++use) {
            showAndClose(registry, QString::fromLatin1(name), [&](QDialog* screen) {
                objectName = screen->objectName();
                if (use == 1)
                    markedBefore = screen->property("usato").toBool();
                screen->setProperty("usato", true);
            });
        }
        EXPECT_EQ(objectName, QString::fromLatin1(name).mid(1));
        EXPECT_EQ(markedBefore, kept);
    }
}

// Every registered screen opens from its menu entry under its own name (the object name drops the
// leading "T" of the class name).
TEST(ScreenCatalog, TheLaterScreensShowUnderTheirNames)
{
    testing_support::TestContext t;
    kit::ScreenRegistry registry;
    app::RegisterProgramScreens(registry, t.ctx);
    for (const char* name : {"TFIMPORTA_GESTIONALE", "TFIMPORTA_ZEBLORA",
                             "TFRICREGDER", "TFRIC_CAUZIONI", "TFRICPREV", "TFCONTR_CONTAL",
                             "TFREGINDUSTRIA40", "TFREGINDUSTRIA40COTTE",
                             "TFRIC_INDUSTRIA40SND", "TFRIC_INDUSTRIA40RCV", "TFRIC_INDUSTRIA40CTR",
                             "TFRIC_INDUSTRIA40CTS", "TFRIC_INDUSTRIA40TCH", "TFRIC_INDUSTRIA40FTR",
                             "TFBILANCIO", "TFBILANCIO_MAT", "TFRESE", "TFBILANCIO_ENERGIA", "TFRIEP_PRODUZIONE",
                             "TFSIT_MOSTO", "TFSIT_CONDIZIONAMENTI", "TFSIT_GIACENZE", "TFACCOUNT_MAIL"}) {
        SCOPED_TRACE(name);
        QString objectName;
        showAndClose(registry, QString::fromLatin1(name), [&](QDialog* screen) { objectName = screen->objectName(); });
        EXPECT_EQ(objectName, QString::fromLatin1(name).mid(1));
    }
}
