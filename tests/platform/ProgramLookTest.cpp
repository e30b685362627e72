#include "platform/ProgramLook.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

// Enter presses the button that has the focus, so while the focus is on "Abbandona" the default
// CONFERMA is drawn as a plain button (it kept the default outline beside the focus mark, and the
// clerk saw two places where Enter might land); back in a field, CONFERMA is the default again.
TEST(ProgramLook, TheDefaultButtonLooksPlainWhileAnotherButtonHasTheFocus)
{
    QDialog dialog;
    auto* field = new QLineEdit(&dialog);
    auto* conferma = new QPushButton(QStringLiteral("CONFERMA"), &dialog);
    auto* abbandona = new QPushButton(QStringLiteral("Abbandona"), &dialog);
    conferma->setAutoDefault(true);
    conferma->setDefault(true);
    abbandona->setAutoDefault(false);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(conferma);
    layout->addWidget(abbandona);
    dialog.show();
    dialog.activateWindow();
    field->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);
    const QImage asDefault = conferma->grab().toImage();

    PaintCounter counter;
    conferma->installEventFilter(&counter);
    abbandona->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), abbandona);
    EXPECT_GT(counter.paints, 0) << "CONFERMA is drawn again when the focus reaches another button";
    const QImage whileAbbandona = conferma->grab().toImage();

    conferma->setDefault(false);
    conferma->setAutoDefault(false);
    const QImage plain = conferma->grab().toImage();
    conferma->setAutoDefault(true);
    conferma->setDefault(true);

    ASSERT_NE(asDefault, plain) << "the style draws a default button differently";
    EXPECT_EQ(whileAbbandona, plain);

    field->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(conferma->grab().toImage(), asDefault);
}
