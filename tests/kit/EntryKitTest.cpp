#include "kit/EntryKit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextEdit>
#include <QTimer>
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

namespace {

// An entry screen in small: a field, a list button made before any other, a radio group with its
// middle choice chosen, a second field and CONFERMA.
struct ChoiceForm {
    QDialog window;
    QLineEdit* field = new QLineEdit(&window);
    QPushButton* list = kit::MakeButton(&window, "BLIST", "Elenco");
    QGroupBox* box = new QGroupBox(&window);
    QButtonGroup* group = new QButtonGroup(box);
    QLineEdit* after = new QLineEdit(&window);
    QPushButton* confirm = kit::MakeButton(&window, "BCONF", "&CONFERMA");
    int listed = 0;
    int confirmed = 0;
    int chosenByKey = 0;

    ChoiceForm()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(list);
        auto* row = new QHBoxLayout(box);
        for (int i = 0; i < 3; ++i) {
            auto* b = new QRadioButton(QString::number(i), box);
            group->addButton(b, i);
            row->addWidget(b);
        }
        group->button(1)->setChecked(true);
        layout->addWidget(box);
        layout->addWidget(after);
        layout->addWidget(confirm);
        // The list button last, as a screen reaches it with the mouse only.
        QWidget* order[] = {field, group->button(0), group->button(1), group->button(2), after, confirm, list};
        for (std::size_t i = 1; i < std::size(order); ++i)
            QWidget::setTabOrder(order[i - 1], order[i]);
        kit::MoveFocusOnEnter(field);
        kit::MoveFocusOnEnter(after);
        kit::RadioGroupKeys(group, [this] { ++chosenByKey; });
        QObject::connect(list, &QPushButton::clicked, [this] { ++listed; });
        QObject::connect(confirm, &QPushButton::clicked, [this] { ++confirmed; });
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
};

} // namespace

// Enter moves from field to field, radio groups included, and presses only the button it is typed
// on; the arrows move between the choices of a group and choose.
TEST(EntryKit, EnterMovesOnThroughRadioGroupsAndPressesOnlyTheButtonItIsTypedOn)
{
    struct Case {
        const char* name;
        int start;   // 0 the field, 1-3 a choice (id + 1), 4 CONFERMA, 5 the field after the group
        int key;
        const char* focusAfter; // "field", "choice0".."choice2", "after", "confirm"
        int chosen;  // the choice made afterwards
        int byKey;   // how many times the arrows chose
        int confirmed;
    } cases[] = {
        {"Enter in a field enters the group on its choice", 0, Qt::Key_Return, "choice1", 1, 0, 0},
        {"Enter on the chosen choice moves past the group", 2, Qt::Key_Return, "after", 1, 0, 0},
        {"Enter on a choice not chosen moves on too", 1, Qt::Key_Enter, "after", 1, 0, 0},
        {"the right arrow chooses the next choice", 2, Qt::Key_Right, "choice2", 2, 1, 0},
        {"the up arrow chooses the one before", 2, Qt::Key_Up, "choice0", 0, 1, 0},
        {"the up arrow on the first choice stays there", 1, Qt::Key_Up, "choice0", 1, 0, 0},
        {"the down arrow on the last choice stays there", 3, Qt::Key_Down, "choice2", 1, 0, 0},
        {"Tab from the field enters the group on its chosen choice", 0, Qt::Key_Tab, "choice1", 1, 0, 0},
        {"Shift+Tab from after the group enters it on its chosen choice", 5, Qt::Key_Backtab, "choice1", 1, 0, 0},
        {"Enter on CONFERMA presses it", 4, Qt::Key_Return, "confirm", 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChoiceForm f;
        EXPECT_FALSE(f.list->autoDefault() || f.list->isDefault());
        EXPECT_FALSE(f.confirm->autoDefault() || f.confirm->isDefault());
        QWidget* start = c.start == 0 ? static_cast<QWidget*>(f.field)
            : c.start == 4            ? static_cast<QWidget*>(f.confirm)
            : c.start == 5            ? static_cast<QWidget*>(f.after)
                                      : static_cast<QWidget*>(f.group->button(c.start - 1));
        start->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        press(QApplication::focusWidget(), c.key);
        QApplication::processEvents();
        const QString focus = QString::fromLatin1(c.focusAfter);
        QWidget* expected = focus == QLatin1String("field") ? static_cast<QWidget*>(f.field)
            : focus == QLatin1String("after")                ? static_cast<QWidget*>(f.after)
            : focus == QLatin1String("confirm")              ? static_cast<QWidget*>(f.confirm)
                                                             : static_cast<QWidget*>(f.group->button(focus.back().digitValue()));
        EXPECT_EQ(QApplication::focusWidget(), expected);
        EXPECT_EQ(f.group->checkedId(), c.chosen);
        EXPECT_EQ(f.chosenByKey, c.byKey);
        EXPECT_EQ(f.confirmed, c.confirmed);
        EXPECT_EQ(f.listed, 0);
    }
}

// Enter on a focused button presses that button, whatever the screen made its default: a screen
// that made CONFERMA its default pressed CONFERMA on an Enter typed on "Abbandona", and one whose
// CONFERMA was hidden after use did nothing at all on "Abbandona".
TEST(EntryKit, EnterOnAFocusedButtonPressesThatButton)
{
    struct Case {
        const char* name;
        bool confirmDefault; // CONFERMA the window's default button
        bool confirmHidden;
        bool abandonAutoDefault;
    } cases[] = {
        {"CONFERMA the default", true, false, false},
        {"CONFERMA the default and hidden", true, true, false},
        {"no default button", false, false, false},
        {"Abbandona auto-default, as Qt presses it", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog window;
        auto* field = new QLineEdit(&window);
        auto* confirm = new QPushButton(QStringLiteral("&CONFERMA"), &window);
        auto* abandon = new QPushButton(QStringLiteral("&Abbandona"), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(confirm);
        layout->addWidget(abandon);
        confirm->setAutoDefault(c.confirmDefault);
        confirm->setDefault(c.confirmDefault);
        abandon->setAutoDefault(c.abandonAutoDefault);
        int confirmed = 0;
        int abandoned = 0;
        QObject::connect(confirm, &QPushButton::clicked, [&confirmed] { ++confirmed; });
        QObject::connect(abandon, &QPushButton::clicked, [&abandoned] { ++abandoned; });
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        confirm->setVisible(!c.confirmHidden);
        abandon->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), abandon);
        press(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(abandoned, 1);
        EXPECT_EQ(confirmed, 0);
        if (c.abandonAutoDefault)
            continue;
        // Enter in a field still goes to the window's default button, as before.
        field->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        press(field, Qt::Key_Return);
        EXPECT_EQ(abandoned, 1);
        EXPECT_EQ(confirmed, c.confirmDefault && !c.confirmHidden ? 1 : 0);
    }
}

TEST(EntryKit, ALotFieldWritesCapitalsAndGivesTheFocusBackWhenNoLotIsFound)
{
    struct Case {
        const char* name;
        kit::LotLookUp found;
        bool picked;
        int lists;
        bool backInTheField;
    } cases[] = {
        {"found", kit::LotLookUp::Shown, false, 0, false},
        {"picked from the list", kit::LotLookUp::NotFound, true, 1, false},
        {"nothing picked", kit::LotLookUp::NotFound, false, 1, true},
        {"the look-up stopped itself", kit::LotLookUp::Stopped, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        delete f.first;
        f.first = kit::MakeLotField(&f.window, "LMOSTO");
        f.window.layout()->addWidget(f.first);
        f.first->show();
        f.first->setFocus();
        type(f.first, QStringLiteral("l001a"));
        EXPECT_EQ(f.first->text(), QStringLiteral("L001A"));
        EXPECT_EQ(f.first->maxLength(), 20);
        f.second->setFocus();
        int lists = 0;
        kit::LeaveLotField(f.first, [&] { return c.found; }, [&] {
            ++lists;
            return c.picked;
        });
        EXPECT_EQ(lists, c.lists);
        EXPECT_EQ(QApplication::focusWidget(), c.backInTheField ? static_cast<QWidget*>(f.first) : f.second);
    }
}

// The one rule of every text field: entered by keyboard, or filled by the program while the clerk is
// in it, its whole text is selected, so that what is typed replaces it; entered with the mouse, or
// come back to from another window with the text left in it, it keeps the caret.
TEST(EntryKit, AFieldEnteredByKeyboardIsTypedOverAndOneClickedKeepsItsCaret)
{
    struct Case {
        const char* name;
        void (*arrive)(Form&); // from the first field to the second, which holds "12,4"
        const char* result;     // after typing "13"
    } cases[] = {
        {"Tab", [](Form& f) { press(f.first, Qt::Key_Tab); }, "13"},
        {"Shift+Tab from the field after it", [](Form& f) {
             f.third->setFocus(Qt::MouseFocusReason);
             press(f.third, Qt::Key_Backtab);
         }, "13"},
        {"Enter", [](Form& f) {
             kit::MoveFocusOnEnter(f.first);
             press(f.first, Qt::Key_Return);
         }, "13"},
        {"a check sending the focus there", [](Form& f) { f.second->setFocus(Qt::OtherFocusReason); }, "13"},
        {"filled by a check as the clerk arrives", [](Form& f) {
             f.second->setText(QString());
             kit::FieldExits* exits = new kit::FieldExits(&f.window);
             exits->on(f.first, [&f](QWidget*) { f.second->setText(QStringLiteral("12,4")); });
             press(f.first, Qt::Key_Tab);
         }, "13"},
        {"filled while the clerk is in it", [](Form& f) {
             f.second->setFocus(Qt::MouseFocusReason);
             f.second->setText(QStringLiteral("12,5"));
         }, "13"},
        {"back from a list that filled it", [](Form& f) {
             f.second->setFocus(Qt::MouseFocusReason);
             QWidget list;
             list.show();
             QApplication::setActiveWindow(&list);
             f.second->setText(QStringLiteral("12,5"));
             QApplication::setActiveWindow(&f.window);
         }, "13"},
        {"a click", [](Form& f) { f.second->setFocus(Qt::MouseFocusReason); }, "12,413"},
        {"back from another window, the text unchanged", [](Form& f) {
             f.second->setFocus(Qt::MouseFocusReason);
             QWidget other;
             other.show();
             QApplication::setActiveWindow(&other);
             QApplication::setActiveWindow(&f.window);
         }, "12,413"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        f.second->setText(QStringLiteral("12,4"));
        c.arrive(f);
        ASSERT_EQ(QApplication::focusWidget(), f.second);
        type(f.second, QStringLiteral("13"));
        EXPECT_EQ(f.second->text(), QString::fromLatin1(c.result));
    }
}

// A full field with a limit or a mask takes what is typed over it: the year 2027 of a four-character
// field the screen opens on becomes 2026 (typing was ignored), and a date field keeps nothing of the
// date it held (Qt would overwrite from its start, leaving the old year behind).
TEST(EntryKit, AFullFieldWithALimitOrAMaskIsTypedOverToo)
{
    Form f;
    f.second->setMaxLength(4);
    kit::AcceptDigits(f.second);
    f.second->setText(QStringLiteral("2027"));
    kit::MakeDateField(f.third);
    f.third->setText(QStringLiteral("18/12/2026"));
    f.second->setFocus(Qt::OtherFocusReason);
    type(f.second, QStringLiteral("2026"));
    EXPECT_EQ(f.second->text(), QStringLiteral("2026"));
    press(f.second, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f.third);
    type(f.third, QStringLiteral("a")); // a key the date does not take leaves it whole
    EXPECT_EQ(f.third->text(), QStringLiteral("18/12/2026"));
    type(f.third, QStringLiteral("0102"));
    EXPECT_EQ(kit::DateFieldText(f.third), QStringLiteral("01/02/"));
}

// A field a check sends the clerk back to after a real message box is typed over.
TEST(EntryKit, AFieldACheckSendsBackToAfterAMessageIsTypedOver)
{
    Form f;
    f.first->setText(QStringLiteral("37,08"));
    kit::FieldExits exits(&f.window);
    exits.on(f.first, [&f](QWidget*) {
        QTimer::singleShot(50, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->accept();
        });
        QMessageBox::information(&f.window, QStringLiteral("QUERNALDO"), QStringLiteral("IMPORTO ERRATO"));
        f.first->setFocus(Qt::OtherFocusReason);
        QApplication::setActiveWindow(&f.window);
    });
    f.first->setFocus(Qt::MouseFocusReason);
    press(f.first, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), f.first);
    type(f.first, QStringLiteral("40"));
    EXPECT_EQ(f.first->text(), QStringLiteral("40"));
}

// Tab leaves a text of several lines, as it leaves a field, instead of typing a tab into it.
TEST(EntryKit, TabLeavesATextOfSeveralLines)
{
    Form f;
    auto* text = new QTextEdit(&f.window);
    f.window.layout()->addWidget(text);
    QWidget::setTabOrder(f.first, text);
    QWidget::setTabOrder(text, f.second);
    text->show();
    text->setFocus(Qt::MouseFocusReason);
    type(text, QStringLiteral("Spett."));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(text, &tab);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Spett."));
    EXPECT_EQ(QApplication::focusWidget(), f.second);
}
