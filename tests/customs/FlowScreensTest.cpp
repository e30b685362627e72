/*
 * Drives three screens as a clerk would: one re-activates the records of a sent flow, one marks
 * unsent records as sent by hand, one clears the signing folders. The tests for the first two
 * write a small register, open the screen on it, fill fields by typed keys, setText or real focus
 * changes, and read the register back. The flow number is what they watch: 0 means unsent,
 * re-activation sets it to 0 and marking gives it a value. Focus decides much of the behaviour,
 * since leaving a field checks it, rebuilds the list or confirms.
 */
#include "customs/FlowFile.h"
#include "customs/FlowMaintenance.h"
#include "customs/TFCANCELLA_FILE_FIRMA.h"
#include "customs/TFCANCFLUSSO.h"
#include "customs/TFSEGNA_INVIATO.h"

#include "platform/QtPrompt.h"
#include "store/RecordFile.h"
#include "support/FixedClock.h"
#include "support/Fixtures.h"
#include "support/Keys.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace customs;
using store::MovementRecord;
using testing_support::day;
using testing_support::readRegister;
using testing_support::TestContext;
using testing_support::writeBytes;
using testing_support::writeRegister;
namespace fs = std::filesystem;

namespace {

// InitMovement runs before the fields are set and PadMovement after them, so that the padding
// works on the final values. A flow number and date of 0 make the record an unsent one.
MovementRecord excise(int number, const char* kind, const char* period, double flowDate, int flowNumber,
                      const char* year = "2024")
{
    MovementRecord m;
    store::InitMovement(m);
    m.Number = number;
    m.RecKind = kind;
    m.CODPAE = period;
    m.LMOSTO = year;
    m.FlowDate = flowDate;
    m.FlowNumber = flowNumber;
    m.FlowOp = "I";
    m.KIWATT = 100;
    store::PadMovement(m);
    return m;
}

// Records 1 and 2 went in flow 3 of 16/12/2024, record 3 in flow 3 of 17/12/2024; 4 and 5 are unsent.
void flows(const store::Context& ctx)
{
    // The order of the records matters, because the tests compare flow numbers by position: {3, 3,
    // 3, 0, 0} is this register untouched.
    writeRegister(ctx, "2024", "DER",
                  {excise(1, "E", "10", day("16/12/2024"), 3), excise(2, "R", "07", day("16/12/2024"), 3),
                   excise(3, "E", "11", day("17/12/2024"), 3), excise(4, "E", "21", 0, 0), excise(5, "R", "09", 0, 0)});
}

// One number for each record, in register order, so a comparison with the whole vector also
// catches a change to a record that should have been left alone.
std::vector<int> flowNumbers(const store::Context& ctx, const char* year = "2024")
{
    std::vector<int> numbers;
    for (const MovementRecord& record : readRegister(ctx, year, "DER"))
        numbers.push_back(record.FlowNumber);
    return numbers;
}

// A key typed into a field, so that the screen is no longer untouched.
void typeInto(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

template <class Screen>
std::unique_ptr<Screen> open(store::Context& ctx)
{
    // The window has to be active for QApplication::focusWidget() to report its fields, and
    // processing events delivers what showing it has queued before the test goes on.
    auto screen = std::make_unique<Screen>(ctx);
    screen->show();
    QApplication::setActiveWindow(screen.get());
    QApplication::processEvents();
    return screen;
}

// ---- Re-activation ---------------------------------------------------------------------------

struct Reactivation {
    // Declared before the screen, so destroyed after it: the screen is built on this context and
    // must not outlive it.
    TestContext t;
    std::unique_ptr<TFCANCFLUSSO> screen;

    explicit Reactivation(const char* date = "16/12/2024", const char* number = "3")
    {
        t.ctx.WorkingYear = QStringLiteral("2024");
        flows(t.ctx);
        // The register is written before the screen opens. The date is set as plain text, but the
        // number is typed, which makes the screen count as touched. The exit handler is then
        // called directly to build the list, since no focus change takes place.
        screen = open<TFCANCFLUSSO>(t.ctx);
        screen->MDARI->setText(QString::fromLatin1(date));
        typeInto(screen->INUCO, QString::fromLatin1(number));
        screen->INUCOExit();
    }
};

TEST(ReactivationScreen, OpensEmptyOnToday)
{
    TestContext t;
    t.ctx.WorkingYear = QStringLiteral("2024");
    // Leftover contents in the list file. Opening the screen must empty the file, not delete it:
    // file_size would throw if it were missing.
    writeBytes(ReactivationListPath(t.ctx), std::string(552, 'x'));
    auto screen = open<TFCANCFLUSSO>(t.ctx);
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("RIATTIVA I RECORD ASSOCIATI AD UN FLUSSO"));
    EXPECT_EQ(screen->LANNO->text(), QStringLiteral("2024"));
    // Today comes from the context's clock, not from the machine's.
    EXPECT_EQ(screen->MDARI->text(), QStringLiteral("15/03/2024"));
    EXPECT_TRUE(screen->INUCO->text().isEmpty());
    EXPECT_EQ(screen->CELENCO->count(), 0);
    EXPECT_EQ(fs::file_size(ReactivationListPath(t.ctx)), 0u);
}

// Flow number 3 exists on two days, so the number alone does not identify a flow: 16/12 gives
// records 1 and 2, 17/12 gives record 3.
TEST(ReactivationScreen, ListsTheFlowOfThatExactDayAndNumberUnticked)
{
    Reactivation r;
    ASSERT_EQ(r.screen->CELENCO->count(), 2);
    EXPECT_EQ(r.screen->CELENCO->item(0)->text(), QStringLiteral("2 | 2024 10 I Riepilogo accisa | Importo 100,00"));
    EXPECT_EQ(r.screen->CELENCO->item(0)->checkState(), Qt::Unchecked);
    r.screen->BTUTTIClick();
    EXPECT_EQ(r.screen->CELENCO->item(1)->checkState(), Qt::Checked);
    r.screen->BNESSUNOClick();
    EXPECT_EQ(r.screen->CELENCO->item(1)->checkState(), Qt::Unchecked);

    r.screen->MDARI->setText(QStringLiteral("17/12/2024"));
    // Leaving the date rebuilds the list with the number already entered.
    r.screen->MDARIExit();
    EXPECT_EQ(r.screen->CELENCO->count(), 1);

}

// A refused number or year puts the focus back in its field and leaves the list as it was; the
// working year changes only once an acceptable year is left.
TEST(ReactivationScreen, BadNumberOrYearSendsTheUserBack)
{
    Reactivation r;
    r.screen->INUCO->setFocus();
    r.screen->INUCO->setText(QStringLiteral("0"));
    r.screen->INUCOExit();
    EXPECT_EQ(QApplication::focusWidget(), r.screen->INUCO);
    EXPECT_EQ(r.screen->CELENCO->count(), 2);

    r.screen->INUCO->setText(QStringLiteral("3"));
    r.screen->LANNO->setFocus();
    // Moving the focus to the date makes the year field run its own check, which takes the focus
    // back. The cases are one year too early, one too late and one too short.
    for (const char* year : {"2007", "2061", "20"}) {
        r.screen->LANNO->setText(QString::fromLatin1(year));
        r.screen->MDARI->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), r.screen->LANNO) << year;
        EXPECT_EQ(r.screen->CELENCO->count(), 2) << year;
    }
    // 2023 is acceptable although it has no register, so it becomes the working year and the list
    // is rebuilt empty.
    r.screen->LANNO->setText(QStringLiteral("2023"));
    r.screen->MDARI->setFocus();
    EXPECT_EQ(r.t.ctx.WorkingYear, QStringLiteral("2023"));
    EXPECT_EQ(r.screen->CELENCO->count(), 0);
}

// The whole word is needed, in capitals or not; S alone is not enough. A refusal returns to the
// list with the screen still open and the register untouched, so the user can go on.
TEST(ReactivationScreen, OnlySiReactivates)
{
    const struct {
        const char* typed;
        bool reactivates;
    } cases[] = {{"SI", true}, {"si", true}, {"NO", false}, {"S", false}, {"", false}};
    for (const auto& c : cases) {
        Reactivation r;
        r.screen->CELENCO->item(1)->setCheckState(Qt::Checked);
        r.screen->ECONF->setText(QString::fromLatin1(c.typed));
        // The argument is the widget about to receive the focus. Here it is an ordinary field, so
        // the confirmation is acted on.
        r.screen->ECONFExit(r.screen->LANNO);
        // The second entry is ticked, which is record 2, so just the second position drops to 0.
        EXPECT_EQ(flowNumbers(r.t.ctx), c.reactivates ? (std::vector<int>{3, 0, 3, 0, 0}) : (std::vector<int>{3, 3, 3, 0, 0}))
            << c.typed;
        EXPECT_EQ(r.t.prompt.messages(), c.reactivates ? QStringList{kReactivatedMessage} : QStringList()) << c.typed;
        EXPECT_EQ(r.screen->isVisible(), !c.reactivates) << c.typed;
        if (!c.reactivates) {
            EXPECT_EQ(QApplication::focusWidget(), r.screen->CELENCO) << c.typed;
        }
    }
}

// SI without a tick is not treated as a mistake: the screen closes, but no message claims that a
// re-activation took place.
TEST(ReactivationScreen, NothingTickedClosesWithoutMessage)
{
    Reactivation r;
    r.screen->ECONF->setText(QStringLiteral("SI"));
    r.screen->ECONFExit(r.screen->LANNO);
    EXPECT_EQ(flowNumbers(r.t.ctx), (std::vector<int>{3, 3, 3, 0, 0}));
    EXPECT_TRUE(r.t.prompt.messages().isEmpty());
    EXPECT_FALSE(r.screen->isVisible());
}

TEST(ReactivationScreen, LeavingForAbbandonaOrUntouchedReactivatesNothing)
{
    Reactivation r;
    r.screen->BTUTTIClick();
    r.screen->ECONF->setText(QStringLiteral("SI"));
    // Everything is ticked and SI is typed, yet the focus is going to Abbandona, and that
    // outweighs the confirmation.
    r.screen->ECONFExit(r.screen->BABBANDONA);
    EXPECT_EQ(flowNumbers(r.t.ctx), (std::vector<int>{3, 3, 3, 0, 0}));

    // Opened again: the list is gone and nothing has been typed yet.
    r.screen->hide();
    r.screen->show();
    QApplication::processEvents();
    EXPECT_TRUE(r.screen->ECONF->text().isEmpty());
    // Set without keys, so the screen stays untouched and SI has no effect.
    r.screen->ECONF->setText(QStringLiteral("SI"));
    r.screen->ECONFExit(r.screen->LANNO);
    EXPECT_EQ(flowNumbers(r.t.ctx), (std::vector<int>{3, 3, 3, 0, 0}));
    EXPECT_TRUE(r.t.prompt.messages().isEmpty());
}

// Two checks in order: on an untouched screen the focus goes to the date, to start from the
// beginning; once something is typed, an empty list sends it to the list instead. Flow 9 is not in
// the register, which gives the empty list.
TEST(ReactivationScreen, EnteringTheConfirmationTooEarlySendsTheUserBack)
{
    TestContext t;
    t.ctx.WorkingYear = QStringLiteral("2024");
    flows(t.ctx);
    auto screen = open<TFCANCFLUSSO>(t.ctx);
    screen->ECONF->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), screen->MDARI) << "nothing typed yet";
    typeInto(screen->INUCO, QStringLiteral("9"));
    screen->INUCOExit();
    screen->ECONF->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), screen->CELENCO) << "an empty list";
}

// The confirmation is left with Enter, a real focus change, and the message is a real modal box.
TEST(ReactivationScreen, ConfirmationLeftWithARealMessageBox)
{
    testing_support::TempDir dir;
    platform::QtPrompt prompt(QStringLiteral("Quernaldo"));
    testing_support::FixedClock clock;
    // The context is built by hand because TestContext brings a prompt that records messages,
    // while this test needs one that opens real boxes. The folders must therefore be named and
    // created here.
    store::Context ctx(prompt, clock);
    ctx.ProgramFolder = dir.path();
    ctx.DataFolder = dir / "DATI_GEN";
    ctx.RegistersFolder = dir / "REGISTRI";
    ctx.LogFolder = dir / "LOG";
    ctx.TempFolder = dir / "TEMP_QUERNALDO";
    for (const auto& folder : {ctx.DataFolder, ctx.RegistersFolder, ctx.LogFolder, ctx.TempFolder})
        fs::create_directories(folder);
    ctx.WorkingYear = QStringLiteral("2024");
    flows(ctx);

    auto screen = open<TFCANCFLUSSO>(ctx);
    screen->MDARI->setText(QStringLiteral("16/12/2024"));
    screen->INUCO->setFocus();
    typeInto(screen->INUCO, QStringLiteral("3"));
    screen->ECONF->setFocus(); // leaves INUCO: the list is built
    ASSERT_EQ(screen->CELENCO->count(), 2);
    screen->CELENCO->item(0)->setCheckState(Qt::Checked);
    // The confirmation keeps the focus because the list is not empty and the number has been
    // typed.
    ASSERT_EQ(QApplication::focusWidget(), screen->ECONF);
    typeInto(screen->ECONF, QStringLiteral("si"));

    QStringList shown;
    QTimer closer;
    // The message box blocks inside the sendEvent below, so it has to be closed from within its
    // own event loop. The timer keeps firing there, notes the text and accepts the box; without it
    // the test would hang.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown.push_back(box->text());
            box->accept();
        }
    });
    closer.start(20);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(screen->ECONF, &enter); // Enter moves on to the year
    closer.stop();

    // Exactly one box was shown. Comparing the whole list would also reveal a second one.
    EXPECT_EQ(shown, QStringList{kReactivatedMessage});
    EXPECT_EQ(flowNumbers(ctx), (std::vector<int>{0, 3, 3, 0, 0}));
    EXPECT_FALSE(screen->isVisible());
}

// Tab goes from the tick buttons to the "SI" field and then to "Abbandona": typed "si", Enter
// re-activates; Tab from "SI" to "Abbandona" and Enter there leave without re-activating.
TEST(ReactivationScreen, TheSiFieldComesBeforeAbbandona)
{
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave);
        Reactivation r;
        testing_support::ShowActive(r.screen.get());
        r.screen->BNESSUNO->setFocus(Qt::OtherFocusReason); // leaving the date lists the flow again
        // Ticked after the focus has moved, because rebuilding the list brings the entries back
        // unticked.
        r.screen->CELENCO->item(0)->setCheckState(Qt::Checked);
        ASSERT_TRUE(testing_support::PressKey(Qt::Key_Tab));
        ASSERT_EQ(QApplication::focusWidget(), r.screen->ECONF);
        ASSERT_TRUE(testing_support::TypeKeys(QStringLiteral("si")));
        if (leave) {
            ASSERT_TRUE(testing_support::PressKey(Qt::Key_Tab));
            ASSERT_EQ(QApplication::focusWidget(), r.screen->BABBANDONA);
        }
        // The same Enter in both passes: on the SI field it confirms, on Abbandona it leaves. The
        // screen closes either way, so the register is what tells them apart.
        ASSERT_TRUE(testing_support::TypeKeys(QStringLiteral("\r")));
        EXPECT_FALSE(r.screen->isVisible());
        EXPECT_EQ(flowNumbers(r.t.ctx), leave ? (std::vector<int>{3, 3, 3, 0, 0}) : (std::vector<int>{0, 3, 3, 0, 0}));
    }
}

TEST(ReactivationScreen, ARecordReplacedByACorrectionStaysSentAndTheUserIsTold)
{
    TestContext t;
    t.ctx.WorkingYear = QStringLiteral("2024");
    // Record 7 went in flow 1 of 15/03. Record 10 is its cancellation and record 11 its
    // replacement, both linked to it by number and sent on 20/04. Record 8 shares the first flow
    // and has no correction.
    MovementRecord cancelled = excise(7, "E", "02", day("15/03/2024"), 1);
    cancelled.CorrState = "C";
    MovementRecord cancel = excise(10, "E", "02", day("20/04/2024"), 1);
    cancel.FlowOp = "C";
    cancel.LinkNumber = 7;
    MovementRecord replacement = excise(11, "E", "02", day("20/04/2024"), 1);
    replacement.CorrState = "R";
    replacement.LinkNumber = 7;
    writeRegister(t.ctx, "2024", "DER", {cancelled, cancel, replacement, excise(8, "E", "03", day("15/03/2024"), 1)});

    auto screen = open<TFCANCFLUSSO>(t.ctx);
    screen->MDARI->setText(QStringLiteral("15/03/2024"));
    typeInto(screen->INUCO, QStringLiteral("1"));
    screen->INUCOExit();
    // The exact date leaves out records 10 and 11 although they have flow number 1 too, so the
    // list holds 7 and 8.
    ASSERT_EQ(screen->CELENCO->count(), 2);
    screen->BTUTTIClick();
    screen->ECONF->setText(QStringLiteral("SI"));
    screen->ECONFExit(screen->LANNO);

    // Both entries were ticked but just record 8, in the last position, becomes unsent. Record 7
    // keeps its number, and the message repeats its entry as it stood in the list.
    EXPECT_EQ(flowNumbers(t.ctx), (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(t.prompt.messages(),
              QStringList{QStringLiteral("RIATTIVAZIONE ESEGUITA\nRECORD NON RIATTIVATI PERCHE' GIA' SOSTITUITI DA UNA RETTIFICA:\n"
                                         "2 | 2024 02 I Riepilogo accisa | Importo 100,00")});
    EXPECT_FALSE(screen->isVisible());
}

// ---- Marking by hand -------------------------------------------------------------------------

struct Marking {
    // Before the screen, for the same reason as above: members are destroyed in reverse order.
    TestContext t;
    std::unique_ptr<TFSEGNA_INVIATO> screen;

    Marking()
    {
        t.ctx.WorkingYear = QStringLiteral("2024");
        store::InitUserRecord(t.ctx.CompanyData);
        // The code that starts the names of this user's flow files. The proposal of the next
        // number looks for files with this beginning.
        t.ctx.CompanyData.CODUTE = "ABCD";
        flows(t.ctx);
        screen = open<TFSEGNA_INVIATO>(t.ctx);
        typeInto(screen->NUMFLU, QStringLiteral("7"));
    }
};

// This list starts ticked, the opposite of the re-activation list, so the user unticks what is not
// to be marked. Records 4 and 5 are shown; 4 is unticked and stays at 0, while 5 takes both the
// number and the date entered. Success closes the screen without a message.
TEST(MarkingScreen, ListsTheUnsentRecordsTickedAndStampsTheTickedOnes)
{
    Marking m;
    EXPECT_EQ(m.screen->windowTitle(), QString::fromUtf8("Segna i record come già inviati al Servizio Telematico della Dogana"));
    EXPECT_EQ(m.screen->DATFLU->text(), QStringLiteral("15/03/2024"));
    ASSERT_EQ(m.screen->CELENCO->count(), 2);
    EXPECT_EQ(m.screen->CELENCO->item(0)->text(), QStringLiteral("2024 21 <INS>  Riepilogo accisa | Importo 100,00"));
    EXPECT_EQ(m.screen->CELENCO->item(1)->checkState(), Qt::Checked);
    m.screen->CELENCO->item(0)->setCheckState(Qt::Unchecked);
    m.screen->DATFLU->setText(QStringLiteral("20/12/2024"));
    m.screen->BCONFClick();
    EXPECT_EQ(flowNumbers(m.t.ctx), (std::vector<int>{3, 3, 3, 0, 7}));
    EXPECT_DOUBLE_EQ(readRegister(m.t.ctx, "2024", "DER")[4].FlowDate, day("20/12/2024"));
    EXPECT_TRUE(m.t.prompt.messages().isEmpty());
    EXPECT_FALSE(m.screen->isVisible());
}

// Year, date, number, then ticks: the first failure gives the one message and takes the focus. The
// second row is wrong in every field but reports just the year; the sixth has number 0 and no
// ticks but reports the number. The last shows that 99 is still a valid number, since the
// complaint is about the ticks.
TEST(MarkingScreen, ChecksInOrder)
{
    const struct {
        const char* year;
        const char* date;
        const char* number;
        bool tick;
        QString message;
        const char* focus;
    } cases[] = {
        {"2018", "20/12/2024", "7", true, QStringLiteral("Controlla l'anno"), "LANNO"},
        {"2061", "xx", "0", false, QStringLiteral("Controlla l'anno"), "LANNO"},
        {"2024", "31/02/2024", "7", true, QStringLiteral("Controlla la data del flusso"), "DATFLU"},
        {"2024", "20/12/2024", "0", true, QStringLiteral("Controlla il numero del flusso"), "NUMFLU"},
        {"2024", "20/12/2024", "", true, QStringLiteral("Controlla il numero del flusso"), "NUMFLU"},
        {"2024", "20/12/2024", "0", false, QStringLiteral("Controlla il numero del flusso"), "NUMFLU"},
        {"2024", "20/12/2024", "99", false, QStringLiteral("NON E' STATO SELEZIONATO ALCUN MESSAGGIO"), "CELENCO"},
    };
    for (const auto& c : cases) {
        Marking m;
        m.screen->LANNO->setText(QString::fromLatin1(c.year));
        m.screen->DATFLU->setText(QString::fromLatin1(c.date));
        m.screen->NUMFLU->setText(QString::fromLatin1(c.number));
        if (!c.tick)
            m.screen->BNESSUNOClick();
        m.screen->BCONFClick();
        EXPECT_EQ(m.t.prompt.messages(), QStringList{c.message}) << c.year << " " << c.date << " " << c.number;
        // Checked with ASSERT because the next line dereferences the pointer.
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus)) << c.message.toStdString();
        EXPECT_EQ(flowNumbers(m.t.ctx), (std::vector<int>{3, 3, 3, 0, 0}));
        EXPECT_TRUE(m.screen->isVisible());
    }
}

// 100 typed is a number out of range, never flow 10: leaving the field sends the user back and
// confirming says why, marking nothing.
TEST(MarkingScreen, ANumberAbove99TypedIsRefusedNotCut)
{
    Marking m;
    testing_support::ShowActive(m.screen.get());
    m.screen->DATFLU->setText(QStringLiteral("20/12/2024"));
    // The field must accept the third digit. If it stopped at two, the text would be 10, a valid
    // number, and the wrong flow would be stamped.
    ASSERT_TRUE(testing_support::TypeOver(m.screen->NUMFLU, QStringLiteral("100")));
    EXPECT_EQ(m.screen->NUMFLU->text(), QStringLiteral("100"));
    testing_support::Enter(m.screen->LANNO);
    EXPECT_EQ(QApplication::focusWidget(), m.screen->NUMFLU);
    // The focus check can be passed by going straight to the button, so confirming repeats the
    // check and, unlike leaving the field, explains the refusal.
    m.screen->BCONF->click();
    EXPECT_EQ(m.t.prompt.messages(), QStringList{QStringLiteral("Controlla il numero del flusso")});
    EXPECT_EQ(QApplication::focusWidget(), m.screen->NUMFLU);
    EXPECT_EQ(flowNumbers(m.t.ctx), (std::vector<int>{3, 3, 3, 0, 0}));
    EXPECT_TRUE(m.screen->isVisible());
}

// The proposal is the highest number among the signed files of that day plus one: C01 and C04 of
// 20/12 give 5, and the C08 of 19/12 does not count. With no files it is 1. After C99 no number up
// to 99 is left, so the field is blank.
TEST(MarkingScreen, ProposesTheNextNumberOfTheSignedFolder)
{
    const struct {
        std::vector<std::string> files;
        QString proposed;
    } cases[] = {{{}, QStringLiteral("1")},
                 {{"ABCD1220.C01.p7m", "ABCD1220.C04.p7m", "ABCD1219.C08.p7m"}, QStringLiteral("5")},
                 {{"ABCD1220.C99.p7m"}, QString()}};
    for (const auto& c : cases) {
        Marking m;
        const fs::path folder = m.t.dir / "FIRMATI";
        fs::create_directories(folder);
        for (const std::string& name : c.files)
            writeBytes(folder / name, "x");
        // Set after the screen has opened, so the folder has to be read when the date is left and
        // not once at the start.
        m.t.ctx.ApplCfg.ST1250[2].setQString(store::PathText(folder) + QStringLiteral("/"));
        m.screen->DATFLU->setText(QStringLiteral("20/12/2024"));
        m.screen->DATFLUExit();
        EXPECT_EQ(m.screen->NUMFLU->text(), c.proposed);
        // Leaving the date also stores it in the shared record being edited.
        EXPECT_DOUBLE_EQ(m.t.ctx.MovEdit.FlowDate, day("20/12/2024"));
    }
}

TEST(MarkingScreen, JanuaryFallBackMarksLastYearsRecords)
{
    TestContext t;
    // With the clock in January and nothing unsent in 2025, the screen opens on 2024 although the
    // working year is 2025.
    t.clock.set(QDateTime(QDate(2025, 1, 10), QTime(9, 0)));
    t.ctx.WorkingYear = QStringLiteral("2025");
    // Both years have a record number 4, so a stamp written to the register of the wrong year
    // would find a match there.
    writeRegister(t.ctx, "2024", "DER", {excise(4, "E", "22", 0, 0)});
    writeRegister(t.ctx, "2025", "DER", {excise(4, "E", "01", day("08/01/2025"), 1, "2025")});
    auto screen = open<TFSEGNA_INVIATO>(t.ctx);
    EXPECT_EQ(screen->LANNO->text(), QStringLiteral("2024"));
    ASSERT_EQ(screen->CELENCO->count(), 1);
    // This year's record 4 becomes unsent meanwhile: it must not take the stamp.
    writeRegister(t.ctx, "2025", "DER", {excise(4, "E", "01", 0, 0, "2025")});
    typeInto(screen->NUMFLU, QStringLiteral("2"));
    screen->BCONFClick();
    // Only the year shown on the screen is written: 2024 takes number 2 and the record of 2025
    // stays unsent.
    EXPECT_EQ(flowNumbers(t.ctx, "2024"), std::vector<int>{2});
    EXPECT_EQ(flowNumbers(t.ctx, "2025"), std::vector<int>{0});
}

// ---- Cleanup of the signing folders ----------------------------------------------------------

// With the folders of the outside program not set (integrated signing), the short lines left the
// window so narrow that its title bar showed "Cance...igitale".
TEST(SignatureCleanupScreen, TheWholeCaptionFitsWithTheFoldersEmpty)
{
    TestContext t;
    auto screen = open<TFCANCELLA_FILE_FIRMA>(t.ctx);
    // The title bar's font is approximated by the screen's own in bold; the 100 pixels are room
    // for the rest of the bar.
    QFont title = screen->font();
    title.setBold(true);
    EXPECT_GE(screen->width(), QFontMetrics(title).horizontalAdvance(screen->windowTitle()) + 100);
}

TEST(SignatureCleanupScreen, ShowsTheFoldersAndDeletesOnConfirm)
{
    TestContext t;
    store::InitUserRecord(t.ctx.CompanyData);
    t.ctx.CompanyData.CODUTE = "ABCD";
    const fs::path toSign = t.dir / "DAFIRMARE";
    const fs::path signedFolder = t.dir / "FIRMATI";
    // Each folder gets one file with the user's code and one with another code, to show that the
    // cleanup goes by the start of the name.
    for (const fs::path& folder : {toSign, signedFolder}) {
        fs::create_directories(folder);
        writeBytes(folder / "ABCD1216.C01", "x");
        writeBytes(folder / "WXYZ1216.C01", "x");
    }
    t.ctx.ApplCfg.ST1250[1].setQString(store::PathText(toSign));
    t.ctx.ApplCfg.ST1250[2].setQString(store::PathText(signedFolder));

    auto screen = open<TFCANCELLA_FILE_FIRMA>(t.ctx);
    EXPECT_EQ(screen->LDAFIRMARE->text(), QStringLiteral("DAFIRMARE: ") + store::PathText(toSign));
    EXPECT_EQ(screen->LFIRMATI->text(), QStringLiteral("FIRMATI: ") + store::PathText(signedFolder));
    // Abbandona closes the screen and leaves the files in place; the same screen is then shown
    // again for the confirmation.
    screen->BABBANDONA->click();
    EXPECT_TRUE(fs::exists(toSign / "ABCD1216.C01"));
    EXPECT_FALSE(screen->isVisible());

    screen->show();
    QApplication::processEvents();
    screen->BCONF->click();
    // One file deleted in each folder, as the other user's files are neither removed nor counted.
    EXPECT_EQ(t.prompt.messages(), QStringList{CleanupMessage({1, 1})});
    EXPECT_FALSE(fs::exists(toSign / "ABCD1216.C01"));
    EXPECT_TRUE(fs::exists(signedFolder / "WXYZ1216.C01"));
    EXPECT_FALSE(screen->isVisible());
}

// Enter on the tick list moves on past "Tutti" and "Nessuno" (to the "SI" of the re-activation, to
// CONFERMA of the marking), keeping the ticks the clerk set with Space; the rest of the walk is by
// Enter too, and only the ticked record is re-activated or marked.
TEST(FlowMaintenanceScreens, EnterOnTheTickListMovesOnPastTheTickButtons)
{
    using testing_support::TypeKeys;
    // The screen shown, the first record's tick turned with Space, then Enter.
    const auto tickFirstThenEnter = [](QDialog* screen, QListWidget* list) {
        testing_support::ShowActive(screen);
        ASSERT_EQ(list->count(), 2);
        // Brings the focus to the list. The row is chosen next because Space turns the tick of the
        // current entry; the Enter that follows then has to leave the list without changing it.
        testing_support::Enter(list);
        list->setCurrentRow(0);
        TypeKeys(QStringLiteral(" \r"));
    };
    {
        Reactivation r;
        tickFirstThenEnter(r.screen.get(), r.screen->CELENCO);
        EXPECT_EQ(QApplication::focusWidget(), r.screen->ECONF);
        EXPECT_EQ(r.screen->CELENCO->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(r.screen->CELENCO->item(1)->checkState(), Qt::Unchecked);
        // Leaving the list writes nothing yet; the register changes only after the confirmation.
        EXPECT_EQ(flowNumbers(r.t.ctx), (std::vector<int>{3, 3, 3, 0, 0}));
        TypeKeys(QStringLiteral("si\r"));
        EXPECT_EQ(flowNumbers(r.t.ctx), (std::vector<int>{0, 3, 3, 0, 0}));
        EXPECT_EQ(r.t.prompt.messages(), QStringList{QStringLiteral("RIATTIVAZIONE ESEGUITA")});
    }
    {
        Marking m;
        tickFirstThenEnter(m.screen.get(), m.screen->CELENCO);
        EXPECT_EQ(QApplication::focusWidget(), m.screen->BCONF);
        // This list starts ticked, so the same Space removes the first tick and record 5 is the
        // one left to be marked.
        EXPECT_EQ(m.screen->CELENCO->item(0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(flowNumbers(m.t.ctx), (std::vector<int>{3, 3, 3, 0, 0}));
        // Taken from the field instead of assuming the 7 typed by the fixture, so the test expects
        // the number the screen is about to use.
        const int number = m.screen->NUMFLU->text().toInt();
        ASSERT_GT(number, 0);
        TypeKeys(QStringLiteral("\r"));
        EXPECT_EQ(flowNumbers(m.t.ctx), (std::vector<int>{3, 3, 3, 0, number}));
        EXPECT_TRUE(m.t.prompt.messages().isEmpty());
        EXPECT_FALSE(m.screen->isVisible());
    }
}

} // namespace
