#include "app/ScreenCatalog.h"

#include "kit/Screens.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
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

// No screen has a default button that an Enter typed in a field would press (only the few whose
// CONFERMA is meant to take it), and Enter on a check box or a radio button moves on, never pressing
// a button.
TEST(ScreenCatalog, EnterOnAChoiceMovesOnAndNoButtonIsTheDefaultOne)
{
    // The opening stocks, the beer types and the register prints keep Enter for their buttons.
    const QStringList confirmOnEnter = {QStringLiteral("FGIACENZE/BCONF"), QStringLiteral("FPRODAZ/*")};
    testing_support::TestContext t;
    kit::ScreenRegistry registry;
    app::RegisterProgramScreens(registry, t.ctx);
    ASSERT_GT(registry.names().size(), 60);
    for (const QString& name : registry.names()) {
        SCOPED_TRACE(name.toStdString());
        showAndClose(registry, name, [&](QDialog* screen) {
            int pressed = 0;
            for (QPushButton* button : screen->findChildren<QPushButton*>()) {
                QObject::connect(button, &QPushButton::clicked, screen, [&pressed] { ++pressed; });
                const QString id = screen->objectName() + u'/' + button->objectName();
                const bool allowed = confirmOnEnter.contains(id)
                    || confirmOnEnter.contains(screen->objectName() + QStringLiteral("/*"))
                    || screen->objectName().startsWith(QStringLiteral("FSTAREG"));
                if (!allowed)
                    EXPECT_FALSE(button->isDefault() || button->autoDefault()) << id.toStdString();
            }
            for (QAbstractButton* choice : screen->findChildren<QAbstractButton*>()) {
                if (qobject_cast<QPushButton*>(choice) || !choice->isVisible() || !choice->isEnabled()
                    || choice->focusPolicy() == Qt::NoFocus)
                    continue;
                choice->setFocus(Qt::TabFocusReason);
                if (QApplication::focusWidget() != choice)
                    continue;
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QApplication::sendEvent(choice, &enter);
                EXPECT_EQ(pressed, 0) << choice->objectName().toStdString() << " " << choice->text().toStdString();
                EXPECT_NE(QApplication::focusWidget(), choice)
                    << choice->objectName().toStdString() << " " << choice->text().toStdString();
                pressed = 0;
            }
        });
    }
}
