#include "kit/EntryKit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

void type(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

void press(QWidget* target, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A window with three fields, shown and active so that the focus really moves.
struct Form {
    QWidget window;
    QLineEdit* first = new QLineEdit(&window);
    QLineEdit* second = new QLineEdit(&window);
    QLineEdit* third = new QLineEdit(&window);

    Form()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(third);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        first->setFocus();
        QApplication::processEvents();
    }
};

} // namespace

TEST(EntryKit, KeyFiltersKeepOnlyWhatTheFieldTakes)
{
    struct Case {
        const char* name;
        void (*setUp)(QLineEdit*);
        const char* typed;
        const char* result;
    };
    const Case cases[] = {
        {"digits", [](QLineEdit* f) { kit::AcceptDigits(f); }, "1a2-3.4", "1234"},
        {"digits with a leading minus", [](QLineEdit* f) { kit::AcceptDigits(f, true); }, "-12-3", "-123"},
        {"decimal", [](QLineEdit* f) { kit::AcceptDecimal(f); }, "12.5,7x-", "12,57"},
        {"decimal with a minus", [](QLineEdit* f) { kit::AcceptDecimal(f, true); }, "-0.25", "-0,25"},
        {"capitals", [](QLineEdit* f) { kit::ForceCapitals(f); }, "it00abà", "IT00ABÀ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit field;
        c.setUp(&field);
        type(&field, QString::fromUtf8(c.typed));
        EXPECT_EQ(field.text(), QString::fromUtf8(c.result));
    }
}

TEST(EntryKit, EnterMovesToTheNextFieldPassingOverWhatTakesNoFocus)
{
    Form form;
    kit::MoveFocusOnEnter(form.first);
    kit::MoveFocusOnEnter(form.second);
    press(form.first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.second);

    form.third->setEnabled(false);
    auto* label = new QLabel(QStringLiteral("etichetta"), &form.window);
    auto* last = new QLineEdit(&form.window);
    form.window.layout()->addWidget(label);
    form.window.layout()->addWidget(last);
    QWidget::setTabOrder(form.second, label);
    QWidget::setTabOrder(label, last);
    label->show();
    last->show();
    press(form.second, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), last);
}

TEST(EntryKit, AFieldIsCheckedWhenLeftForAnotherControl)
{
    Form form;
    kit::FieldExits exits(&form.window);
    QWidget* next = nullptr;
    int checks = 0;
    exits.on(form.first, [&](QWidget* now) {
        ++checks;
        next = now;
        form.first->setFocus(); // a failed check keeps the focus: no second check from that
    });
    form.third->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(next, form.third);
    EXPECT_EQ(QApplication::focusWidget(), form.first);

    exits.suspend(true);
    form.second->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(checks, 1);
}

TEST(EntryKit, DateFieldsReadWithoutTheirMaskBlanks)
{
    QLineEdit field;
    kit::MakeDateField(&field);
    EXPECT_EQ(kit::DateFieldText(&field), QString());
    field.setText(QStringLiteral("15/03/2024"));
    EXPECT_EQ(kit::DateFieldText(&field), QStringLiteral("15/03/2024"));
    field.setText(QStringLiteral("5/3/2024"));
    EXPECT_EQ(kit::DateFieldText(&field).remove(u'/').size(), 6);
}

TEST(EntryKit, AnyKeyTypedInAWatchedFieldClearsTheUntouchedFlag)
{
    struct Case {
        int key;
        const char* text;
        bool clears;
    } cases[] = {
        {Qt::Key_A, "a", true},
        {Qt::Key_5, "5", true},
        {Qt::Key_Backspace, "", true},
        {Qt::Key_Delete, "", true},
        {Qt::Key_Return, "\r", true},
        {Qt::Key_Enter, "\r", true},
        {Qt::Key_Left, "", false},
        {Qt::Key_Shift, "", false},
    };
    for (const Case& c : cases) {
        Form form;
        kit::MoveFocusOnEnter(form.first);
        kit::UntouchedFlag flag;
        flag.watch(form.first);
        flag.set();
        QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
        QApplication::sendEvent(form.first, &key);
        EXPECT_EQ(!flag.isSet(), c.clears) << c.key;
        // The flag is cleared before Enter moves on, so that the field left is checked.
        if (c.key == Qt::Key_Return) {
            EXPECT_EQ(QApplication::focusWidget(), form.second);
        }
    }
}
