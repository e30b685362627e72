#include "app/ScreenCatalog.h"

#include "kit/EntryKit.h"
#include "kit/Screens.h"
#include "support/Fixtures.h"
#include "support/Keys.h"
#include "support/ShowAndClose.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using testing_support::showAndClose;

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

namespace {

// The controls of `screen` that Tab reaches, in the order it reaches them.
QList<QWidget*> tabStops(QDialog* screen)
{
    QList<QWidget*> stops;
    for (QWidget* w = screen->nextInFocusChain(); w && w != screen; w = w->nextInFocusChain())
        if (w->window() == screen && w->isVisibleTo(screen) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            stops << w;
    return stops;
}

QString describe(const QWidget* w)
{
    if (!w)
        return QStringLiteral("(nothing)");
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        name += QStringLiteral(" \"") + b->text() + u'"';
    return name;
}

// What a field that holds nothing shows once `keys` are typed into it: the mask's blanks and
// separators included.
QString typedIntoEmpty(const QLineEdit* like, const QString& keys)
{
    QLineEdit empty;
    empty.setInputMask(like->inputMask());
    empty.setMaxLength(like->maxLength());
    empty.setValidator(like->validator());
    for (const QChar c : keys) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(&empty, &press);
    }
    return empty.text();
}

} // namespace

// Over the whole catalogue: every editable field that holds a value, entered from the control before
// it by a real Tab (or from the one after it by Shift+Tab, where the one before keeps the focus), and
// typed over, holds only what was typed: the proposed value is replaced, never added to.
TEST(ScreenCatalog, AFieldEnteredByKeyboardAndTypedOverHoldsOnlyWhatWasTyped)
{
    const QString keys = QStringLiteral("7");
    testing_support::TestContext t;
    kit::ScreenRegistry registry;
    app::RegisterProgramScreens(registry, t.ctx);
    int fieldsChecked = 0;
    for (const QString& name : registry.names()) {
        SCOPED_TRACE(name.toStdString());
        for (int i = 0; i < 4; ++i)
            t.prompt.answerPath(QString()); // a file dialog opened on the way is left
        showAndClose(registry, name, [&](QDialog* screen) {
            testing_support::ShowActive(screen);
            QList<QLineEdit*> fields;
            for (QWidget* stop : tabStops(screen))
                if (auto* field = qobject_cast<QLineEdit*>(stop); field && !field->isReadOnly())
                    fields << field;
            for (QLineEdit* field : fields) {
                if (!field->isVisible() || !field->isEnabled())
                    continue;
                const QList<QWidget*> stops = tabStops(screen);
                const auto at = stops.indexOf(field);
                if (at < 0)
                    continue;
                // A value to replace: the one the screen holds, else one given now.
                if (typedIntoEmpty(field, QString()) == field->text())
                    field->setText(QStringLiteral("34"));
                const QString before = field->text();
                QWidget* previous = stops.at((at + stops.size() - 1) % stops.size());
                QWidget* next = stops.at((at + 1) % stops.size());
                previous->setFocus(Qt::MouseFocusReason);
                testing_support::PressKey(Qt::Key_Tab);
                if (QApplication::focusWidget() != field) {
                    next->setFocus(Qt::MouseFocusReason);
                    testing_support::PressKey(Qt::Key_Backtab);
                }
                if (QApplication::focusWidget() != field || field->text() != before)
                    continue; // the screen's own checks took the focus elsewhere, or refilled the field
                testing_support::TypeKeys(keys);
                EXPECT_EQ(field->text(), typedIntoEmpty(field, keys))
                    << describe(field).toStdString() << " held " << before.toStdString();
                ++fieldsChecked;
            }
        });
    }
    EXPECT_GT(fieldsChecked, 100);
}

// Over the whole catalogue: from the field a screen opens on, Enter alone goes from control to control
// up to CONFERMA, never coming back to a control it left, never pressing a button, opening a list or
// showing a message or a dialog on the way. The values are taken as valid: the checks run when a
// field is left are held back, so that what is walked is where Enter leads.
TEST(ScreenCatalog, EnterAloneWalksEveryScreenToConferma)
{
    // Screens reached only by other keys, with the reason.
    const QStringList exempt = {
        QStringLiteral("TFPRODAZ"),  // the recipe grid, where Enter goes from cell to cell
        QStringLiteral("TFSTRUTAB"), // the structure grid, the same
        // Walked with a lot and its figures by their own tests: their fields are checked as they are
        // left by checks of their own, which a screen holding no lot does not pass.
        QStringLiteral("TFCONDIZIONAMENTO"),
        QStringLiteral("TFPRODUZIONE"),
    };
    testing_support::TestContext t;
    // The year's opening stocks, without which the entry screens close as they open.
    testing_support::writeRegister(t.ctx, "2024", "GMS", {});
    testing_support::writeOpeningMaterials(t.ctx, "2024", {});
    kit::ScreenRegistry registry;
    app::RegisterProgramScreens(registry, t.ctx);
    int walked = 0;
    for (const QString& name : registry.names()) {
        SCOPED_TRACE(name.toStdString());
        if (exempt.contains(name))
            continue;
        for (int i = 0; i < 4; ++i)
            t.prompt.answerPath(QString()); // a file dialog opened on reaching CONFERMA is left
        showAndClose(registry, name, [&](QDialog* screen) {
            testing_support::ShowActive(screen);
            auto* confirm = screen->findChild<QPushButton*>(QStringLiteral("BCONF"));
            if (!confirm || !confirm->isVisible() || !confirm->isEnabled())
                return; // nothing to reach
            if (qobject_cast<QPushButton*>(QApplication::focusWidget()))
                return; // a screen with no field, opened on a button
            for (kit::FieldExits* exits : screen->findChildren<kit::FieldExits*>())
                exits->suspend(true);
            int pressed = 0;
            for (QPushButton* button : screen->findChildren<QPushButton*>())
                QObject::connect(button, &QPushButton::clicked, screen, [&pressed] { ++pressed; });
            const qsizetype listsBefore = t.screens.shown.size();
            const std::size_t shownBefore = t.prompt.shown().size();
            // Reaching CONFERMA runs its checks, which may send the focus on at once.
            bool reached = false;
            const QMetaObject::Connection arrival =
                QObject::connect(qApp, &QApplication::focusChanged, screen, [&reached, confirm](QWidget*, QWidget* now) {
                    if (now == confirm)
                        reached = true;
                });
            QStringList path;
            QList<QWidget*> visited;
            for (int step = 0; step < 60 && !reached; ++step) {
                QWidget* focus = QApplication::focusWidget();
                path << describe(focus);
                if (focus == confirm) {
                    reached = true;
                    break;
                }
                if (!focus || focus->window() != screen || visited.contains(focus))
                    break;
                visited << focus;
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QApplication::sendEvent(focus, &enter);
                if (pressed > 0 || t.screens.shown.size() != listsBefore || t.prompt.shown().size() != shownBefore
                    || QApplication::activeModalWidget() != screen)
                    break;
            }
            QObject::disconnect(arrival);
            EXPECT_TRUE(reached) << path.join(QStringLiteral(" > ")).toStdString() << " | pressed " << pressed
                                 << " lists " << t.screens.shown.mid(listsBefore).join(u' ').toStdString() << " shown "
                                 << (t.prompt.shown().size() - shownBefore);
            ++walked;
        });
        t.prompt.clear();
    }
    EXPECT_GT(walked, 40);
}
