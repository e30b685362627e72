#include "app/ScreenCatalog.h"

#include "kit/Screens.h"
#include "platform/ProgramLook.h"
#include "support/ShowAndClose.h"
#include "support/TestContext.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using testing_support::showAndClose;

// While it lives, the focus moves without the screens hearing of it: their checks on entering and
// leaving a field would move the focus on or show messages, and only the drawing is looked at here.
class UnheardFocus final : public QObject {
public:
    UnheardFocus() { qApp->installEventFilter(this); }
    ~UnheardFocus() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    }
};

// A control the clerk reaches with Tab, and not a part of another one (the line edit inside a combo
// box or a spin box takes the focus for it).
bool takesFocus(const QWidget* w)
{
    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
        return false;
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)
            || qobject_cast<const QAbstractScrollArea*>(p))
            return false;
    return true;
}

const char* const kKinds[] = {"QPushButton", "QRadioButton", "QCheckBox", "QLineEdit", "QPlainTextEdit",
                             "QAbstractItemView"};

} // namespace

// Every control that takes the focus shows it on every screen, also when the focus came there by the
// program (as Enter moving on, a check sending it back and the showing of a screen put it) and not
// by a Tab typed in that window, after which alone the style drew its mark: a push button, a radio
// button or a check box with the focus looked the same as without it.
TEST(ScreenLook, EveryControlThatTakesTheFocusShowsIt)
{
    testing_support::TestContext t;
    kit::ScreenRegistry registry;
    app::RegisterProgramScreens(registry, t.ctx);
    ASSERT_GT(registry.names().size(), 60);
    QMap<QString, int> looked; // per kind of control
    for (const QString& name : registry.names()) {
        SCOPED_TRACE(name.toStdString());
        showAndClose(registry, name, [&](QDialog* screen) {
            const UnheardFocus unheard;
            for (QWidget* control : screen->findChildren<QWidget*>()) {
                if (!takesFocus(control))
                    continue;
                control->clearFocus();
                const QImage without = control->grab().toImage();
                control->setFocus(Qt::OtherFocusReason);
                if (QApplication::focusWidget() != control)
                    continue;
                const QImage with = control->grab().toImage();
                control->clearFocus();
                EXPECT_NE(with, without) << screen->objectName().toStdString() << "/"
                                         << control->objectName().toStdString() << " ("
                                         << control->metaObject()->className() << ")";
                for (const char* kind : kKinds)
                    if (control->inherits(kind))
                        ++looked[QString::fromLatin1(kind)];
            }
        });
    }
    // The kinds the screens are made of were all looked at.
    for (const char* kind : kKinds)
        EXPECT_GT(looked.value(QString::fromLatin1(kind)), 0) << kind << " " << looked.keys().join(u' ').toStdString();
}

// Every screen of the catalogue is as wide as its whole caption needs beside the title bar's
// buttons, through the one step the program's look applies to every window it shows: title bars
// showed "VERSAMENTO NUOVA CAUZIO..." or "Stampa il riepi...stro del Mosto".
TEST(ScreenLook, EveryScreenIsWideEnoughForItsCaption)
{
    testing_support::TestContext t;
    kit::ScreenRegistry registry;
    app::RegisterProgramScreens(registry, t.ctx);
    for (const QString& name : registry.names()) {
        SCOPED_TRACE(name.toStdString());
        showAndClose(registry, name, [&](QDialog* screen) {
            EXPECT_GE(screen->width(), platform::CaptionWidth(screen)) << screen->windowTitle().toStdString();
            // A caption changed while the screen is up ("MODIFICA " put before it) is fitted too.
            screen->setWindowTitle(QStringLiteral("MODIFICA ") + screen->windowTitle() + screen->windowTitle());
            EXPECT_GE(screen->width(), platform::CaptionWidth(screen)) << screen->windowTitle().toStdString();
        });
    }
}
