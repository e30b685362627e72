/*
 * Works the advance communication screen as a user would, with focus changes, typed keys and
 * clicks, and then checks the register, the letter, the messages and the other screens asked for.
 * An Office prepares clock, company, beer types and register; the screen is opened afterwards
 * because it takes its proposals from them. Fields are checked when the focus leaves them and
 * again on confirmation, so the order of entering, filling and confirming matters. Other screens
 * are recorded by name, and an action can answer for the pick list.
 */
#include "customs/AdvanceCommunications.h"
#include "customs/TFPREVENTIVA.h"
#include "platform/QtPrompt.h"
#include "store/Dates.h"
#include "store/RecordFile.h"
#include "customs/CustomsFixtures.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace customs;
using namespace store;
using namespace testing_support;

namespace {

// The brewery on 9 March 2025 at 10:30, two beer types, the communications of March so far.
struct Office {
    // The time is a parameter so that a test can place the same day just after midnight or just
    // before the next one.
    explicit Office(const QTime& time = QTime(10, 30))
    {
        t.clock.set(QDateTime(QDate(2025, 3, 9), time));
        UserRecord c;
        InitUserRecord(c);
        c.CACCI1 = "IT00TVB00123X";
        c.DENOM1 = "BIRRIFICIO DEL PONTE SRL";
        PadUserRecord(c);
        UserRecordFile(t.data("UTENTE.001")).writeAll({c});
        // The fourth value ends up in GRAPRE of a saved communication: 12 for BIONDA and 0 for
        // ROSSA.
        writeBeerTypes(t.ctx, {{1, "BIONDA", 75, 12, {}}, {2, "ROSSA", 70, 0, {}}});
        // Yearly number 8 is left free between 7 and 9. For the proposed 10/03/2025 the last
        // record not after that day is 7, so 8 is proposed. The last record has a sending date, so
        // opening gives no warning.
        writeRegister(t.ctx, "2025", "PRV",
                      {advanceRecord(1, "03/03/2025", 6, "02/03/2025"), advanceRecord(2, "05/03/2025", 7, "04/03/2025"),
                       advanceRecord(3, "20/03/2025", 9, "08/03/2025")});
    }

    // Kept apart from the constructor so that a test can change the context or the register first.
    // The screen must be active, since otherwise its fields would not get the keyboard focus.
    void open(QWidget* screenParent = nullptr)
    {
        screen = std::make_unique<TFPREVENTIVA>(t.ctx, screenParent);
        showActive(screen.get());
    }

    // Moving the focus runs the check of the field being left, and a refusal can bring the focus
    // back there.
    void enter(QWidget* w) { w->setFocus(Qt::TabFocusReason); }

    void fill(QLineEdit* field, const QString& text)
    {
        // Entering comes first, because the keys go to the focused widget; selecting all makes the
        // typed text replace the old one.
        enter(field);
        field->selectAll();
        typeKeys(text);
    }

    void confirm()
    {
        // click() does not move the focus by itself. Without this step the field being edited
        // would never be left and its own check would not run.
        enter(screen->BCONF);
        screen->BCONF->click();
    }

    // Everything a new communication needs, typed in; the date is left as proposed.
    void typeCommunication(const QString& litres = QStringLiteral("1000"))
    {
        // Typed without the colon; the saved record has 07:30. The focus ends in ANNOTA, from
        // where a following confirm leaves.
        fill(screen->NUMDOC, QStringLiteral("0730"));
        fill(screen->TBIRRA, QStringLiteral("BIONDA"));
        fill(screen->LITPRE, litres);
        fill(screen->ANNOTA, QStringLiteral("CONSEGNA MALTO IN MATTINATA"));
    }

    // Reads the whole 2025 register from disk at each call, not only the month of March.
    std::vector<MovementRecord> march() const { return readRegister(t.ctx, "2025", "PRV"); }

    // Declared before the screen, so that it is destroyed after it: the screen works on this
    // context until its own end.
    TestContext t;
    std::unique_ptr<TFPREVENTIVA> screen;
};

} // namespace

TEST(AdvanceScreen, ShowsTomorrowAndTheNextNumber)
{
    Office o;
    o.open();
    EXPECT_EQ(o.screen->DATMOV->text(), QStringLiteral("10/03/2025"));
    EXPECT_EQ(o.screen->NUMCTT->text(), QStringLiteral("8"));
    EXPECT_EQ(o.screen->NUMDOC->text(), QStringLiteral("06:00"));
    EXPECT_TRUE(o.screen->CINVIA->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), o.screen->DATMOV);
    EXPECT_TRUE(o.t.prompt.texts().isEmpty()) << o.t.prompt.texts().join(u'|').toStdString();
}

TEST(AdvanceScreen, ANewCommunicationIsSavedWrittenAsALetterAndHandedToTheMail)
{
    struct Case {
        bool sendByMail;
        bool brewhousePlc;
    };
    // The two settings change together, so the pairs do not cover mail without the plant or the
    // plant without mail.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.sendByMail);
        Office o;
        o.t.ctx.Installation.BrewhousePlc = c.brewhousePlc;
        int exports = 0;
        // Counts the calls to the plant export, which is expected once with BrewhousePlc set and
        // not at all without it.
        o.t.ctx.Plant.ExportPendingPreventive = [&](Context&) { ++exports; };
        o.t.ctx.EditExisting = false;
        o.open();
        o.typeCommunication();
        o.screen->CINVIA->setChecked(c.sendByMail);
        o.confirm();

        const std::vector<MovementRecord> file = o.march();
        ASSERT_EQ(file.size(), 4u);
        const MovementRecord& saved = file[2]; // between 7 and 9
        EXPECT_EQ(saved.Number, 4);
        EXPECT_EQ(saved.NUMCTT, 8);
        EXPECT_DOUBLE_EQ(saved.DATMOV, day("10/03/2025"));
        EXPECT_EQ(saved.NUMDOC, "07:30");
        EXPECT_EQ(saved.TBIRRA, "BIONDA");
        EXPECT_DOUBLE_EQ(saved.GRAPRE, 12); // from the beer type
        EXPECT_DOUBLE_EQ(saved.LITPRE, 1000);
        EXPECT_EQ(saved.ANNOTA, "CONSEGNA MALTO IN MATTINATA");
        // Asking for the mail screen does not count as sending: the date stays 0 in both cases.
        EXPECT_DOUBLE_EQ(saved.DATPRE, 0);
        // Written whether or not mail is chosen, and named by the yearly number 8, not by the
        // record number 4.
        EXPECT_TRUE(std::filesystem::exists(o.t.dir / "PREVENTIVE" / "2025" / "8.PDF"));
        EXPECT_EQ(exports, c.brewhousePlc ? 1 : 0);

        EXPECT_EQ(o.t.screens.shown.contains(QStringLiteral("TFINVIA_PEC")), c.sendByMail);
        if (c.sendByMail) {
            EXPECT_EQ(o.t.ctx.ModeLetter, QStringLiteral("P"));
        }
        EXPECT_EQ(o.t.ctx.MovChosen.Number, 4);
        EXPECT_EQ(o.t.ctx.MovChosen.NUMCTT, 8);
        EXPECT_FALSE(o.screen->isVisible());
        EXPECT_TRUE(o.t.prompt.texts().isEmpty()) << o.t.prompt.texts().join(u'|').toStdString();
    }
}

TEST(AdvanceScreen, AnUntouchedScreenSendsTheFirstConfirmToTheDate)
{
    Office o;
    o.open();
    o.confirm();
    // The proposed date is valid, and yet the first confirm stops there without saving or closing.
    EXPECT_EQ(QApplication::focusWidget(), o.screen->DATMOV);
    EXPECT_TRUE(o.screen->isVisible());
    EXPECT_EQ(o.march().size(), 3u);
}

TEST(AdvanceScreen, EachRefusedFieldKeepsTheFocusAndSavesNothing)
{
    struct Case {
        const char* name;
        // A pointer to member, so that one table can name a field of the new screen built for each
        // case.
        QLineEdit* TFPREVENTIVA::*field;
        const char* text;
        QStringList messages;
        bool pickList;
    };
    const Case cases[] = {
        {"no date", &TFPREVENTIVA::DATMOV, "31/02/2025", {}, false},
        {"hour 24", &TFPREVENTIVA::NUMDOC, "24:00", {kHoursRange}, false},
        {"minute 60", &TFPREVENTIVA::NUMDOC, "12:60", {kTimeFormat}, false},
        {"number 0", &TFPREVENTIVA::NUMCTT, "0", {}, false},
        {"unknown beer", &TFPREVENTIVA::TBIRRA, "WEISS", {}, true},
        {"no litres", &TFPREVENTIVA::LITPRE, "", {}, false},
        {"litres 0", &TFPREVENTIVA::LITPRE, "0", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Office o;
        // Answers the pick list as left without a choice, so the unknown beer type stays
        // unresolved.
        o.t.screens.actions[QStringLiteral("TFLISTVIEW")] = [&] { o.t.ctx.ListChoice = -1; };
        o.open();
        o.typeCommunication();
        (o.screen.get()->*c.field)->setText(QString::fromLatin1(c.text));
        // The text was set without entering the field, so no check on leaving has seen it.
        // Clearing here drops what the typing recorded, and the counts below belong to the
        // confirmations alone.
        o.t.prompt.clear();
        o.t.screens.shown.clear();
        // Confirmed from the note: the confirmation's checks refuse and send the focus to the field.
        o.confirm();
        EXPECT_EQ(QApplication::focusWidget(), o.screen.get()->*c.field);
        EXPECT_EQ(o.t.prompt.messages(), c.messages);
        // Confirmed again from the field: its own check refuses on the way out and the click that
        // follows does nothing more.
        o.confirm();
        EXPECT_EQ(QApplication::focusWidget(), o.screen.get()->*c.field);
        // The record is not cleared between the confirmations, so two refusals give the field's
        // message twice, and the pick list is asked for twice for the unknown beer.
        EXPECT_EQ(o.t.prompt.messages(), c.messages + c.messages);
        EXPECT_EQ(o.t.screens.shown.count(QStringLiteral("TFLISTVIEW")), c.pickList ? 2 : 0);
        EXPECT_EQ(o.march().size(), 3u);
        // The refusal comes before the letter, so not even its folder is made.
        EXPECT_FALSE(std::filesystem::exists(o.t.dir / "PREVENTIVE"));
        EXPECT_TRUE(o.screen->isVisible());
    }
}

TEST(AdvanceScreen, TheLastUnsentWarningComesOncePerProposedDate)
{
    Office o;
    // Replaces the register with one whose last record has no sending date.
    writeRegister(o.t.ctx, "2025", "PRV", {advanceRecord(1, "03/03/2025", 6, "02/03/2025"), advanceRecord(2, "05/03/2025", 7)});
    o.open();
    EXPECT_EQ(o.t.prompt.messages(), QStringList{kLastAdvanceUnsent});

    // The same day as proposed on opening, typed again: leaving the field must not repeat the
    // warning.
    o.fill(o.screen->DATMOV, QStringLiteral("10032025"));
    o.enter(o.screen->NUMDOC);
    EXPECT_EQ(o.t.prompt.messages().count(kLastAdvanceUnsent), 1) << "the same date again";

    o.fill(o.screen->DATMOV, QStringLiteral("04032025"));
    o.enter(o.screen->NUMDOC);
    // Counts this one message instead of comparing the whole list, because a date already past can
    // bring its own warning as well.
    EXPECT_EQ(o.t.prompt.messages().count(kLastAdvanceUnsent), 2);
    // Only number 6 is dated up to 4 March, so 7 is proposed although the record of 5 March
    // already has it.
    EXPECT_EQ(o.screen->NUMCTT->text(), QStringLiteral("7"));
}

TEST(AdvanceScreen, AProductionDateOfTodayWarnsButSaves)
{
    Office o;
    o.open();
    // The clock stands at 9 March, so this is today: the warning comes on leaving the field but
    // does not hold the focus.
    o.fill(o.screen->DATMOV, QStringLiteral("09032025"));
    o.enter(o.screen->NUMDOC);
    EXPECT_EQ(o.t.prompt.messages(), QStringList{kProductionDateNotAhead});
    o.typeCommunication();
    o.confirm();
    EXPECT_EQ(o.march().size(), 4u);
    EXPECT_FALSE(o.screen->isVisible());
}

TEST(AdvanceScreen, TomorrowDoesNotWarnEvenEarlyInTheMorning)
{
    // At 23:59 the day number carries a fraction of about 0.999. A comparison that kept or rounded
    // it could take tomorrow for today.
    for (const QTime time : {QTime(0, 1), QTime(2, 30), QTime(23, 59)}) {
        SCOPED_TRACE(time.toString().toStdString());
        Office o(time);
        o.open();
        o.fill(o.screen->DATMOV, QStringLiteral("10032025"));
        o.enter(o.screen->NUMDOC);
        EXPECT_TRUE(o.t.prompt.messages().isEmpty()) << o.t.prompt.messages().join(u'|').toStdString();
    }
}

TEST(AdvanceScreen, ANumberAlreadyInTheYearIsOnlyAWarning)
{
    Office o;
    o.open();
    // Number 9 belongs to the record of 20 March; the check runs when the focus moves on to the
    // note.
    o.fill(o.screen->NUMCTT, QStringLiteral("9"));
    o.enter(o.screen->ANNOTA);
    EXPECT_EQ(o.t.prompt.messages(), QStringList{kAdvanceNumberTaken});
    // Left again with the same number: not checked a second time.
    o.enter(o.screen->NUMCTT);
    o.enter(o.screen->ANNOTA);
    EXPECT_EQ(o.t.prompt.messages().size(), 1);
    o.typeCommunication();
    o.confirm();
    // Saved in spite of the warning, so a yearly number can occur twice in one register.
    EXPECT_EQ(o.march().size(), 4u);
}

TEST(AdvanceScreen, ThePickListFillsTheBeerType)
{
    Office o;
    int choice = 2;
    // Runs in place of the list screen. The choice is captured by reference, so the later
    // assignments change what the next click returns.
    o.t.screens.actions[QStringLiteral("TFLISTVIEW")] = [&] {
        EXPECT_EQ(o.t.ctx.TableName, QStringLiteral("PRAZ"));
        o.t.ctx.ListChoice = choice;
    };
    o.open();
    o.screen->BPRODAZ->click();
    EXPECT_EQ(o.screen->TBIRRA->text(), QStringLiteral("ROSSA"));
    EXPECT_EQ(QApplication::focusWidget(), o.screen->TBIRRA);
    choice = -1; // left without a choice
    o.screen->BPRODAZ->click();
    EXPECT_EQ(o.screen->TBIRRA->text(), QStringLiteral("ROSSA"));
    choice = 7; // an entry no longer in the table
    o.screen->BPRODAZ->click();
    // An entry that is not found empties the field, unlike leaving without a choice, which keeps
    // the earlier text.
    EXPECT_EQ(o.screen->TBIRRA->text(), QString());

    // A beer type with no expected degrees: the letter leaves the Plato line out.
    o.typeCommunication();
    // Replaces the BIONDA just typed, so the degrees must follow the final beer type: 0 and not
    // 12.
    o.fill(o.screen->TBIRRA, QStringLiteral("ROSSA"));
    o.confirm();
    EXPECT_DOUBLE_EQ(o.march()[2].GRAPRE, 0);
}

TEST(AdvanceScreen, AModificationMovedIntoTheNextYearKeepsItsSendingStamp)
{
    Office o;
    o.t.ctx.EditExisting = true;
    // Yearly number 7, sent on 4 March. It has to be chosen before opening, because the screen
    // fills its fields from it.
    o.t.ctx.MovChosen = o.march()[1];
    o.open();
    EXPECT_EQ(o.screen->DATMOV->text(), QStringLiteral("05/03/2025"));
    EXPECT_EQ(o.screen->NUMCTT->text(), QStringLiteral("7"));
    EXPECT_EQ(o.screen->LITPRE->text(), QStringLiteral("800"));
    EXPECT_EQ(o.screen->TBIRRA->text(), QStringLiteral("BIONDA"));
    o.fill(o.screen->DATMOV, QStringLiteral("02012026"));
    o.fill(o.screen->NUMCTT, QStringLiteral("1"));
    o.fill(o.screen->LITPRE, QStringLiteral("1200"));
    o.confirm();

    const std::vector<MovementRecord> march = o.march();
    // The moved record has left 2025, so the numbers 6 and 9 remain; the 2026 register did not
    // exist before.
    ASSERT_EQ(march.size(), 2u);
    EXPECT_EQ(march[0].NUMCTT, 6);
    EXPECT_EQ(march[1].NUMCTT, 9);
    const std::vector<MovementRecord> january = readRegister(o.t.ctx, "2026", "PRV");
    ASSERT_EQ(january.size(), 1u);
    EXPECT_EQ(january[0].NUMCTT, 1);
    EXPECT_DOUBLE_EQ(january[0].LITPRE, 1200);
    EXPECT_DOUBLE_EQ(january[0].DATPRE, day("04/03/2025"));
    // Not typed in this test, so it has to be carried over from the chosen record.
    EXPECT_EQ(january[0].LMOSTO, "09:15");
    EXPECT_TRUE(std::filesystem::exists(o.t.dir / "PREVENTIVE" / "2026" / "1.PDF"));
    EXPECT_TRUE(o.t.screens.shown.contains(QStringLiteral("TFINVIA_PEC")));
}

// The time check on leaving the field shows its message in a real modal box, from inside the
// focus change.
TEST(AdvanceScreen, ARefusedTimeShowsItsMessageInAModalBox)
{
    Office o;
    platform::QtPrompt boxes(QStringLiteral("QUERNALDO"));
    // A second context with real message boxes, sharing the clock, the folders and the recorded
    // screens of the Office, whose own screen is not opened.
    Context ctx(boxes, o.t.clock);
    ctx.attach(o.t.screens);
    ctx.ProgramFolder = o.t.ctx.ProgramFolder;
    ctx.DataFolder = o.t.ctx.DataFolder;
    ctx.RegistersFolder = o.t.ctx.RegistersFolder;
    ctx.TempFolder = o.t.ctx.TempFolder;
    TFPREVENTIVA screen(ctx);
    showActive(&screen);

    QStringList seen;
    // The box runs its own event loop and holds up the setFocus call below, so only something
    // driven by events can close it. The timer looks for a box every 20 ms, notes its text and
    // accepts it.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen << box->text();
            box->accept();
        }
    });
    closer.start();
    // Closes whatever modal window is still up after ten seconds, so that a box the timer does not
    // recognise cannot hang the test. Tied to the screen, it no longer fires once the screen is
    // gone.
    QTimer::singleShot(10000, &screen, [] {
        if (QWidget* stuck = QApplication::activeModalWidget())
            stuck->close();
    });

    screen.NUMDOC->setFocus(Qt::TabFocusReason);
    screen.NUMDOC->selectAll();
    typeKeys(QStringLiteral("2400"));
    // Returns only after the box has been closed, since the check runs inside this focus change.
    screen.NUMCTT->setFocus(Qt::TabFocusReason);
    // Lets queued events run before the checks; a second box would be noted in the list and fail
    // the comparison.
    QApplication::processEvents();
    closer.stop();

    EXPECT_EQ(seen, QStringList{kHoursRange});
    // Asks the window for its own focus field, which does not depend on the window being active
    // again after the box.
    EXPECT_EQ(screen.focusWidget(), screen.NUMDOC);
}
