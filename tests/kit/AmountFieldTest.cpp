/*
 * Types into line edits prepared by kit::MakeAmountField and checks the text they show and, in the
 * first test, the number the store parser reads from it. Keys go to the field one event at a time,
 * so regrouping after each keystroke is exercised, which setting the whole text at once would not
 * do. Only the last test needs a visible window, because it follows the focus.
 */
#include "kit/AmountField.h"

#include "store/Numbers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Keys pressed and released in the field as a keyboard sends them; "\b" is Backspace.
void type(QLineEdit* field, const QString& keys)
{
    for (const QChar c : keys) {
        const bool backspace = c == u'\b';
        // For digits, comma, point and minus, Qt's key codes equal the character codes, so no
        // lookup table is needed. Backspace has its own code and carries no text.
        const int key = backspace ? int(Qt::Key_Backspace) : int(c.unicode());
        const QString text = backspace ? QString() : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &release);
    }
}

TEST(AmountField, GroupsThousandsWhileTyped)
{
    // A typed point counts as the decimal comma, so 1234.5 shows as 1.234,5. Digits past the
    // second decimal stay on display but are rounded when read: 1.234,567 gives 1234.57.
    const struct {
        const char* typed;
        const char* shown;
        double value; // read back with two decimals
    } cases[] = {
        {"1234567", "1.234.567", 1234567},
        {"1234.5", "1.234,5", 1234.5},
        {"1234,567", "1.234,567", 1234.57},
        {"12,3,4", "12,34", 12.34},        // one comma only
        {"-1234", "-1.234", -1234},
        {"12-3", "123", 123},              // a minus only in an empty field
        {"1a2 b3", "123", 123},            // anything else is refused
        {"12345\b", "1.234", 1234},
        {"1234,5\b\b", "1.234", 1234},     // the comma erased: grouped again as a whole number
        {"1000000,\b\b\b\b", "1.000", 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit field;
        kit::MakeAmountField(&field);
        type(&field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field.text(), QString::fromLatin1(c.shown));
        EXPECT_DOUBLE_EQ(store::ParseDecimalLoose(field.text(), 2), c.value);
    }
}

TEST(AmountField, ACommaTypedInsideTheNumberRegroupsWhatIsBeforeIt)
{
    QLineEdit field;
    kit::MakeAmountField(&field);
    type(&field, QStringLiteral("1234567"));
    // The comma lands after 1.234, and the point that followed it goes, since decimals are not
    // grouped.
    field.setCursorPosition(5); // "1.234|.567"
    type(&field, QStringLiteral("."));
    EXPECT_EQ(field.text(), QStringLiteral("1.234,567"));
}

TEST(AmountField, HoldsAtMostThirtyCharacters)
{
    QLineEdit field;
    kit::MakeAmountField(&field);
    type(&field, QString(40, u'9'));
    // The limit counts separators too: 23 digits and 7 points make 30 characters, while a 24th
    // digit would need 31.
    EXPECT_EQ(field.text(), QStringLiteral("99.999.999.999.999.999.999.999")); // 23 digits
}

TEST(AmountField, EnterMovesToTheNextField)
{
    QWidget window;
    // The window owns both fields and the layout as their parent, so nothing is deleted by hand.
    auto* amount = new QLineEdit(&window);
    auto* next = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(amount);
    layout->addWidget(next);
    kit::MakeAmountField(amount);
    window.show();
    // Focus takes effect only in an active window, so it is activated before setFocus, and pending
    // events are processed before the key is sent.
    QApplication::setActiveWindow(&window);
    amount->setFocus();
    QApplication::processEvents();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(amount, &enter);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(amount->text(), QString());
}

} // namespace
