/*
 * Drives the final waste screen through its own widgets, with the registers of a test context
 * beneath it, and reads the register back to see what was saved. Each test builds a Brewery, which
 * writes the excise rates, the wort register CTT and the packaging register CND, and then opens
 * the screen on them. Whatever the screen reads on opening has to be in the context before open(),
 * and an answer to a question has to be queued before the confirm that asks it. Moving the focus
 * matters as much as the text, since leaving a field is what triggers proposals and
 * recalculations.
 */
#include "movements/FinalWaste.h"
#include "movements/Packaging.h"
#include "movements/TFSCARTO.h"
#include "store/Numbers.h"
#include "store/Records.h"
#include "support/DiskFull.h"
#include "support/Fixtures.h"
#include "support/Keys.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

// The table name goes in the first text slot, the first day of validity and the rate in the first
// two reals. The record number is fixed at 1, so this suits a table with a single entry.
ConfigRecord rateEntry(const char* from, double rate)
{
    ConfigRecord c;
    InitConfigRecord(c);
    c.Number = 1;
    c.ST2250[0] = "ACCISE";
    c.REALI1[0] = day(from);
    c.REALI1[1] = rate;
    PadConfigRecord(c);
    return c;
}

// Hectolitre-degrees follow from litres and degrees as litres * degrees / 100: 1000 l at 12 give
// 120 and 800 l at 13 give 104, hence the 224 of L1. The brewing date precedes the packagings and
// wastes used in the tests.
MovementRecord brew(int number, const char* lot, double litres, double plato)
{
    return movement(number, "01/02/2024", "C", [&](MovementRecord& m) {
        m.LMOSTO = lot;
        m.TBIRRA = "BIONDA";
        m.LITRII = litres;
        m.GRAREA = plato;
    });
}

// Lot L1 brewed as 1000 l at 12 and 800 l at 13 degrees (1800 l, 224 hl°), of which 1500 l and
// 186 hl° are packaged: 300 l and 38 hl° are left. Lot L2 already had a waste numbered 4.
struct Brewery {
    // The default start of the rate covers the 2024 dates typed in the tests. A later start, such
    // as 01/01/2025, leaves a waste of March 2024 with no rate in force.
    explicit Brewery(const char* rateFrom = "01/07/2019")
    {
        writeTable(t.ctx, "ACCISE", {rateEntry(rateFrom, 2.99)});
        // L1 is split over two brews so that its total has to be summed. L2 starts with 500 l and
        // 60 hl°.
        writeRegister(t.ctx, "2024", "CTT", {brew(1, "L1", 1000, 12), brew(2, "L1", 800, 13), brew(3, "L2", 500, 12)});
        // The two kinds of record keep their litres in different fields: a packaging (C) in
        // RESPRE, a waste (Z) in ELITRI. In both, LITRII holds hectolitre-degrees and not litres.
        writeRegister(t.ctx, "2024", "CND",
                      {movement(1, "01/03/2024", "C",
                                [](MovementRecord& m) {
                                    m.LMOSTO = "L1";
                                    // Higher than the 4 of the waste below on purpose: the number
                                    // proposed for a new waste is 5, not 10, so packagings do not
                                    // count towards it.
                                    m.NUMDOC = "9";
                                    m.RESPRE = 1500;
                                    m.LITRII = 186;
                                }),
                       movement(2, "02/03/2024", "Z", [](MovementRecord& m) {
                           m.LMOSTO = "L2";
                           m.NUMDOC = "4";
                           m.ELITRI = 10;
                           m.LITRII = 1.2;
                       })});
    }

    // Kept apart from the constructor so that a test can still change the context, for example to
    // choose a waste to modify, before the screen is built from it.
    void open()
    {
        screen = std::make_unique<TFSCARTO>(t.ctx);
        ShowActive(screen.get());
    }

    void enter(QWidget* w) { Enter(w); }
    // A failed ASSERT returns from this helper and not from the test calling it: the failure is
    // recorded, but the test goes on.
    void typeInto(QLineEdit* field, const QString& keys) { ASSERT_TRUE(TypeOver(field, keys)); }

    // The date typed and left, the lot typed and left: the lot's remainder is proposed.
    void proposeL1()
    {
        // Entering the number field makes the screen leave the date, which proposes the operation
        // number. Entering the litres field makes it leave the lot, which looks the lot up and
        // fills in its remainder. Without these moves the fields would hold the typed text alone.
        typeInto(screen->DATMOV, QStringLiteral("10032024"));
        enter(screen->NUMDOC);
        typeInto(screen->LMOSTO, QStringLiteral("l1"));
        enter(screen->ELITRI);
    }

    // Calls the handler directly, with no click or key on BCONF. The Enter key on the button is
    // covered by the tests that type a carriage return there.
    void confirm()
    {
        ShowActive(screen.get());
        screen->BCONFClick();
    }

    // Questions answered with yes or no are not among these, so a test can demand an empty list
    // even after a confirmed question. The prompt's texts() includes the questions.
    QStringList messages() const { return t.prompt.messages(); }
    // Reads the 2024 register from disk again at each call. The waste of L2 written by the
    // constructor is filtered out, so an empty result means that no waste of L1 is stored in that
    // year.
    std::vector<MovementRecord> wastes() const
    {
        std::vector<MovementRecord> z;
        for (const MovementRecord& m : readRegister(t.ctx, "2024", "CND"))
            if (m.TIPMOV.str() == "Z" && m.LMOSTO.str() == "L1")
                z.push_back(m);
        return z;
    }

    // Declared before the screen, so it is destroyed after it: the screen is built on this context
    // and must not outlive it.
    TestContext t;
    std::unique_ptr<TFSCARTO> screen;
};

// The remainder is 224 - 186 = 38 hl° in 1800 - 1500 = 300 l. That makes 38 / 300 * 100 = 12.67,
// kept as 12.7 degrees, and an excise of 38 * 2.99 = 113.62.
TEST(FinalWasteScreen, ProposesWhatTheLotHoldsAndSavesTheWaste)
{
    const struct {
        bool due;
        // The excise expected in the saved record, which is 0 when it is not due although the
        // screen shows the same amount in both cases.
        double stored;
    } cases[] = {{true, 113.62}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.due);
        // A new brewery for each case, because the waste saved by the first would leave the lot
        // with another remainder for the second.
        Brewery b;
        b.open();
        EXPECT_EQ(b.screen->objectName(), QStringLiteral("FSCARTO"));
        EXPECT_EQ(b.screen->windowTitle(), QStringLiteral("SCARTO FINALE"));
        EXPECT_EQ(b.screen->LOPERAZIONE->text(), QStringLiteral("Scarto finale"));
        EXPECT_TRUE(b.screen->NUMCTTNonDovuta->isChecked());
        b.proposeL1();
        EXPECT_EQ(b.screen->NUMDOC->text(), QStringLiteral("5")); // the year's highest waste + 1
        EXPECT_EQ(b.screen->LMOSTO->text(), QStringLiteral("L1"));
        EXPECT_EQ(b.screen->TBIRRA->text(), QStringLiteral("BIONDA"));
        EXPECT_EQ(b.screen->MECUBI->text(), QStringLiteral("224"));
        EXPECT_EQ(b.screen->KILOGR->text(), QStringLiteral("186"));
        EXPECT_EQ(b.screen->ELITRI->text(), QStringLiteral("300"));
        EXPECT_EQ(b.screen->LITRII->text(), QStringLiteral("38"));
        EXPECT_EQ(b.screen->LMAXELITRI->text(), QStringLiteral("max 300"));
        EXPECT_EQ(b.screen->LMAXHLG->text(), QStringLiteral("max 38"));
        EXPECT_EQ(b.screen->NUMCTT->title(), QStringLiteral("Accisa (2,99)"));
        (c.due ? b.screen->NUMCTTDaPagare : b.screen->NUMCTTNonDovuta)->click();
        // The amount on the screen does not depend on the choice just clicked; the choice decides
        // what is stored in KIWATT.
        EXPECT_EQ(b.screen->KIWATT->text(), QStringLiteral("113,62"));
        // The surrounding spaces are there to be trimmed: the record must hold the bare word.
        b.screen->ANNOTA->setText(QStringLiteral(" ACIDA "));
        b.confirm();
        EXPECT_EQ(b.screen->lastCheckCode(), 0);
        EXPECT_TRUE(b.messages().isEmpty()) << b.messages().join(QStringLiteral(" | ")).toStdString();
        const auto saved = b.wastes();
        ASSERT_EQ(saved.size(), 1u);
        const MovementRecord& z = saved[0];
        // The register already holds movements 1 and 2. This is the record's place in the
        // register, distinct from the operation number 5 in NUMDOC.
        EXPECT_EQ(z.Number, 3);
        EXPECT_DOUBLE_EQ(z.DATMOV, day("10/03/2024"));
        EXPECT_EQ(z.NUMDOC.str(), "5");
        EXPECT_EQ(z.TBIRRA.str(), "BIONDA");
        EXPECT_DOUBLE_EQ(z.ELITRI, 300);
        EXPECT_DOUBLE_EQ(z.LITRII, 38);
        EXPECT_DOUBLE_EQ(z.GRAREA, 12.7);
        // The rate is stored even when the excise is not due, unlike the amount.
        EXPECT_DOUBLE_EQ(z.GRAPRE, 2.99);
        EXPECT_EQ(z.NUMCTT, c.due ? 1 : 0);
        EXPECT_DOUBLE_EQ(z.KIWATT, c.stored);
        EXPECT_EQ(z.ANNOTA.str(), "ACIDA");
        EXPECT_EQ(z.LinkNumber, 0);
        // a new waste leaves the screen open and cleared for the next, the excise choice kept
        EXPECT_TRUE(b.screen->isVisible());
        for (QLineEdit* f : {b.screen->NUMDOC, b.screen->LMOSTO, b.screen->ELITRI, b.screen->LITRII, b.screen->KIWATT,
                             b.screen->TBIRRA, b.screen->ANNOTA})
            EXPECT_TRUE(f->text().isEmpty()) << f->objectName().toStdString();
        EXPECT_TRUE(b.screen->LMAXHLG->text().isEmpty());
        EXPECT_EQ(b.screen->NUMCTT->title(), QStringLiteral("Accisa"));
        EXPECT_EQ(b.screen->NUMCTTDaPagare->isChecked(), c.due);
        EXPECT_EQ(QApplication::focusWidget(), b.screen->DATMOV);
    }
}

// The typed date lies in 2025, the year the racking example is written under, so the lot comes out
// with 400 l and 48 hl° instead of the 300 and 38 of the 2024 registers.
TEST(FinalWasteScreen, ARackingOfTheLotsPackagedBeerLeavesItsWortAsItWas)
{
    Brewery b;
    writeRackingExample(b.t.ctx, "2025");
    b.open();
    b.typeInto(b.screen->DATMOV, QStringLiteral("31032025"));
    b.enter(b.screen->NUMDOC);
    b.typeInto(b.screen->LMOSTO, QStringLiteral("l1"));
    b.enter(b.screen->ELITRI);
    EXPECT_EQ(b.screen->ELITRI->text(), QStringLiteral("400"));
    EXPECT_EQ(b.screen->LITRII->text(), QStringLiteral("48"));
}

// The litres shown as a maximum are not a limit that refuses the waste. The 38 hl° stay as they
// are and are spread over more litres: 38 / 350 * 100 = 10.86, kept as 10.9 degrees.
TEST(FinalWasteScreen, MoreLitresThanTheLotHoldsOnlyLowerTheDegrees)
{
    Brewery b;
    b.open();
    b.proposeL1();
    b.typeInto(b.screen->ELITRI, QStringLiteral("350"));
    b.enter(b.screen->ANNOTA);
    EXPECT_TRUE(b.messages().isEmpty()) << b.messages().join(QStringLiteral(" | ")).toStdString();
    // Already recalculated in the edited record when the litres field is left, before anything is
    // confirmed.
    EXPECT_DOUBLE_EQ(b.t.ctx.MovEdit.GRAREA, 10.9);
    b.confirm();
    ASSERT_EQ(b.wastes().size(), 1u);
    EXPECT_DOUBLE_EQ(b.wastes()[0].ELITRI, 350);
    EXPECT_DOUBLE_EQ(b.wastes()[0].LITRII, 38);
    EXPECT_DOUBLE_EQ(b.wastes()[0].GRAREA, 10.9);
}

// The check code tells which field stopped the save: 1 the date, 2 the number, 3 the lot. A
// refusal of this kind shows itself only through the focus, which must land on the faulty field.
TEST(FinalWasteScreen, ConfirmStopsOnTheFirstFaultyFieldWithoutAMessage)
{
    const struct {
        int code;
        // The functions take the screen as a parameter because the table is built before the
        // screens: each case opens its own.
        std::function<void(TFSCARTO&)> spoil;
        std::function<QWidget*(TFSCARTO&)> focus;
    } cases[] = {
        {1, [](TFSCARTO& s) { s.DATMOV->setText(QStringLiteral("30/06/2019")); }, [](TFSCARTO& s) { return s.DATMOV; }},
        {1, [](TFSCARTO& s) { s.DATMOV->setText(QStringLiteral("31/02/2024")); }, [](TFSCARTO& s) { return s.DATMOV; }},
        {2, [](TFSCARTO& s) { s.NUMDOC->setText(QStringLiteral("  ")); }, [](TFSCARTO& s) { return s.NUMDOC; }},
        {3, [](TFSCARTO& s) { s.LMOSTO->setText(QStringLiteral("NOPE")); }, [](TFSCARTO& s) { return s.LMOSTO; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Brewery b;
        b.open();
        b.proposeL1();
        // The text is set after the proposal is complete and without leaving the field, so it is
        // the confirm that has to find the fault.
        c.spoil(*b.screen);
        b.confirm();
        EXPECT_EQ(b.screen->lastCheckCode(), c.code);
        EXPECT_TRUE(b.messages().isEmpty()) << b.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(QApplication::focusWidget(), c.focus(*b.screen));
        EXPECT_TRUE(b.wastes().empty());
    }
}

// Excise due needs both litres and a rate in force at the waste's date. If either is missing, the
// waste is refused with a message and the screen stays open on the litres. When no excise is due,
// the same gaps do not prevent the save.
TEST(FinalWasteScreen, AWasteWhoseExciseCannotBeWorkedOutIsRefused)
{
    const struct {
        const char* rateFrom;
        bool due;
        const char* litres;
        // A key to the message and not its text: "litres" stands for kWasteLitresForExcise, any
        // other value for kNoRateInForce.
        const char* refusal; // nullptr: saved
        double plato;
    } cases[] = {
        {"01/07/2019", true, "0", "litres", 0},
        {"01/07/2019", true, "", "litres", 0},
        {"01/01/2025", true, "300", "rate", 0},
        // without excise due the waste is saved, with no degrees or excise when it has no litres
        {"01/07/2019", false, "", nullptr, 0},
        {"01/01/2025", false, "300", nullptr, 12.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rateFrom << " " << c.due << " '" << c.litres << "'");
        Brewery b(c.rateFrom);
        b.open();
        b.proposeL1();
        (c.due ? b.screen->NUMCTTDaPagare : b.screen->NUMCTTNonDovuta)->click();
        b.screen->ELITRI->setText(QString::fromLatin1(c.litres));
        // No answer is queued for the refused cases, where the refusal is the one text expected,
        // nor for 300 litres, which equal the remainder and raise no question.
        if (!c.refusal && QString::fromLatin1(c.litres) != QStringLiteral("300"))
            b.t.prompt.answer(true); // fewer litres than the lot has left close it: confirmed
        b.confirm();
        if (c.refusal) {
            const QString expected = QString::fromLatin1(c.refusal) == QStringLiteral("litres") ? kWasteLitresForExcise
                                                                                                 : kNoRateInForce;
            EXPECT_EQ(b.messages(), QStringList{expected});
            EXPECT_TRUE(b.wastes().empty());
            // The focus goes to the litres for both refusals, the missing rate included.
            EXPECT_EQ(QApplication::focusWidget(), b.screen->ELITRI);
            EXPECT_TRUE(b.screen->isVisible());
        } else {
            EXPECT_TRUE(b.messages().isEmpty()) << b.messages().join(QStringLiteral(" | ")).toStdString();
            ASSERT_EQ(b.wastes().size(), 1u);
            // The hectolitre-degrees are saved in full even without litres. The degrees, which
            // need litres to divide by, are then 0.
            EXPECT_DOUBLE_EQ(b.wastes()[0].LITRII, 38);
            EXPECT_DOUBLE_EQ(b.wastes()[0].GRAREA, c.plato);
            EXPECT_DOUBLE_EQ(b.wastes()[0].KIWATT, 0);
        }
    }
}

// The waste of 100 l of L1 on 05/03/2024 with its excise, to be modified.
MovementRecord wasteOfL1(int number)
{
    // The figures agree with each other: 12 hl° in 100 l are 12 degrees, and 12 * 2.99 = 35.88.
    // The number passed in is the record's own; the operation number is the fixed 3 in NUMDOC.
    return movement(number, "05/03/2024", "Z", [](MovementRecord& m) {
        m.LMOSTO = "L1";
        m.NUMDOC = "3";
        m.TBIRRA = "BIONDA";
        m.ELITRI = 100;
        m.LITRII = 12;
        m.GRAREA = 12;
        m.NUMCTT = 1;
        m.KIWATT = 35.88;
        m.GRAPRE = 2.99;
        m.ANNOTA = "PRIMA";
    });
}

TEST(FinalWasteScreen, AModificationReplacesTheWasteAndCloses)
{
    Brewery b;
    std::vector<MovementRecord> cnd = readRegister(b.t.ctx, "2024", "CND");
    cnd.push_back(wasteOfL1(7));
    // The chosen waste is taken from this vector and not read back from the register, so the
    // records are padded here first.
    for (MovementRecord& m : cnd)
        PadMovement(m);
    writeRegister(b.t.ctx, "2024", "CND", cnd);
    // Both must be set before open(): the flag turns the screen to modification, and the chosen
    // record supplies the fields it shows at once.
    b.t.ctx.EditExisting = true;
    b.t.ctx.MovChosen = cnd.back();
    b.open();
    EXPECT_EQ(b.screen->windowTitle(), QStringLiteral("MODIFICA SCARTO FINALE"));
    EXPECT_EQ(b.screen->LOPERAZIONE->text(), QStringLiteral("MODIFICA Scarto finale"));
    EXPECT_EQ(b.screen->DATMOV->text(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(b.screen->NUMDOC->text(), QStringLiteral("3"));
    EXPECT_EQ(b.screen->LMOSTO->text(), QStringLiteral("L1"));
    EXPECT_EQ(b.screen->ELITRI->text(), QStringLiteral("100"));
    EXPECT_EQ(b.screen->LITRII->text(), QStringLiteral("12"));
    EXPECT_EQ(b.screen->KIWATT->text(), QStringLiteral("35,88"));
    EXPECT_TRUE(b.screen->NUMCTTDaPagare->isChecked());
    EXPECT_EQ(b.screen->ANNOTA->text(), QStringLiteral("PRIMA"));
    // From the start the lot's figures are those it has for the modification, the waste modified
    // left out, not the waste's own (0 produced, 0 packaged).
    EXPECT_EQ(b.screen->MECUBI->text(), QStringLiteral("224"));
    EXPECT_EQ(b.screen->KILOGR->text(), QStringLiteral("186"));
    EXPECT_EQ(b.screen->LMAXHLG->text(), QStringLiteral("max 38"));
    EXPECT_EQ(b.screen->LMAXELITRI->text(), QStringLiteral("max 300"));
    // the lot looked up again holds the waste being modified
    b.typeInto(b.screen->LMOSTO, QStringLiteral("L1"));
    b.enter(b.screen->ELITRI);
    // If the old waste were still counted against the lot, 200 l and 26 hl° would be proposed. All
    // 300 and 38 show that it is left out.
    EXPECT_EQ(b.screen->LITRII->text(), QStringLiteral("38"));
    EXPECT_EQ(b.screen->ELITRI->text(), QStringLiteral("300"));
    EXPECT_EQ(b.screen->LMAXHLG->text(), QStringLiteral("max 38"));
    b.typeInto(b.screen->ELITRI, QStringLiteral("200"));
    b.t.prompt.answer(true); // 200 l of 300 with all 38 hl°: the lot closes, confirmed
    b.confirm();
    EXPECT_EQ(b.screen->lastCheckCode(), 0);
    const auto saved = b.wastes();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].NUMDOC.str(), "3");
    EXPECT_DOUBLE_EQ(saved[0].ELITRI, 200);
    EXPECT_DOUBLE_EQ(saved[0].LITRII, 38);
    // Recalculated from the new figures: 38 / 200 * 100 = 19 degrees, and the excise rises from
    // 35.88 to 38 * 2.99 = 113.62.
    EXPECT_DOUBLE_EQ(saved[0].GRAREA, 19);
    EXPECT_DOUBLE_EQ(saved[0].KIWATT, 113.62);
    // Still the packaging, the waste of L2 and this one: the modified waste takes the place of the
    // old one and is not added to it.
    EXPECT_EQ(readRegister(b.t.ctx, "2024", "CND").size(), 3u);
    EXPECT_FALSE(b.screen->isVisible());
}

// Four packagings and a waste, the waste modified with the disk full: the register stays exactly
// as it was, the old waste included, the user is told so and the screen stays open.
TEST(FinalWasteScreen, AModificationThatCannotBeWrittenLeavesTheRegisterAsItWas)
{
    Brewery b;
    std::vector<MovementRecord> cnd;
    // Four times 375 l and 46.5 hl° make the same 1500 l and 186 hl° as the single packaging of
    // the Brewery.
    for (int n = 1; n <= 4; ++n)
        cnd.push_back(movement(n, "01/03/2024", "C", [](MovementRecord& m) {
            m.LMOSTO = "L1";
            m.RESPRE = 375;
            m.LITRII = 46.5;
        }));
    cnd.push_back(wasteOfL1(5));
    writeRegister(b.t.ctx, "2024", "CND", cnd);
    const std::filesystem::path registers = b.t.ctx.RegistersFolder;
    // Taken once the register has its final content and before the screen opens, so that any byte
    // changed by the failed save shows up in the comparison.
    const auto before = folderBytes(registers);
    b.t.ctx.EditExisting = true;
    b.t.ctx.MovChosen = readRegister(b.t.ctx, "2024", "CND").back();
    b.open();
    // Only the litres change and the lot is not looked up again. The waste keeps its 12 hl° out of
    // the 38 left, and no answer is queued.
    b.typeInto(b.screen->ELITRI, QStringLiteral("200"));
    b.enter(b.screen->ANNOTA);
    // The confirm and the reading of the messages are handed over as functions, so that the helper
    // can run them while its disk-full condition holds.
    ExpectConfirmRefusedOnAFullDisk(before, registers / "2024.CND", [&] { b.confirm(); }, [&] { return b.messages(); });
    EXPECT_TRUE(b.screen->isVisible());
}

TEST(FinalWasteScreen, TheLotListOffersTheWortLotsAndShowsThePickedOne)
{
    Brewery b;
    QString letter;
    // Stands in for the user at the lot list: it runs when that screen is shown. The mode letter
    // is copied at that moment, as the list would see it.
    b.t.screens.actions[QStringLiteral("TFSCEGLIMOVIMENTO")] = [&b, &letter] {
        letter = b.t.ctx.ModeLetter;
        // A position among the lots and not a movement number: the two brews of L1 count as one
        // lot, while the brew of L2 is movement 3.
        b.t.ctx.ChosenRecordNo = 2; // L2, the second lot met
    };
    b.open();
    b.typeInto(b.screen->DATMOV, QStringLiteral("10032024"));
    b.typeInto(b.screen->LMOSTO, QStringLiteral("XX")); // an unknown lot opens the list
    b.enter(b.screen->ELITRI);
    EXPECT_EQ(b.t.screens.shown, QStringList{QStringLiteral("TFSCEGLIMOVIMENTO")});
    EXPECT_EQ(letter, QStringLiteral("1"));
    EXPECT_EQ(b.screen->LMOSTO->text(), QStringLiteral("L2"));
    // L2 had 500 l and 60 hl°, and its earlier waste took 10 l and 1.2 hl°: 490 l and 58.8 hl° are
    // left.
    EXPECT_EQ(b.screen->ELITRI->text(), QStringLiteral("490"));
    EXPECT_EQ(b.screen->LITRII->text(), QStringLiteral("58,8"));
    // The button opens the list even though the field now holds a known lot, hence the second
    // showing.
    b.screen->BLMOSTO->click();
    EXPECT_EQ(b.t.screens.shown.size(), 2);
    EXPECT_TRUE(b.messages().isEmpty());
}

TEST(FinalWasteScreen, EnteringAnEmptyOperationNumberProposesTheNextOne)
{
    Brewery b;
    b.open();
    b.typeInto(b.screen->DATMOV, QStringLiteral("10032024"));
    b.enter(b.screen->NUMDOC);
    EXPECT_EQ(b.screen->NUMDOC->text(), QStringLiteral("5"));
    // Backspace typed over the proposed number empties the field through the keyboard, as a user
    // would.
    b.typeInto(b.screen->NUMDOC, QStringLiteral("\b"));
    EXPECT_TRUE(b.screen->NUMDOC->text().isEmpty());
    b.enter(b.screen->ANNOTA); // leaving it empty puts the focus back
    EXPECT_EQ(QApplication::focusWidget(), b.screen->NUMDOC);
    // Tried again, since the check must hold at each attempt to leave and not just the first.
    b.enter(b.screen->ANNOTA);
    EXPECT_EQ(QApplication::focusWidget(), b.screen->NUMDOC);
    // With a number in it the field can be left. It is then cleared from outside, so that the next
    // entry finds it empty.
    b.screen->NUMDOC->setText(QStringLiteral("X"));
    b.enter(b.screen->ANNOTA);
    b.screen->NUMDOC->clear();
    b.enter(b.screen->NUMDOC); // entered empty: the date step again
    EXPECT_EQ(b.screen->NUMDOC->text(), QStringLiteral("5"));
    EXPECT_TRUE(b.messages().isEmpty());
}

// A waste of fewer litres than the lot has left still writes off all its hectolitre-degrees and
// closes the lot (100 l typed against 300 l left saved 38 hl° at 38 degrees Plato without a word):
// the clerk is asked first, and only a Yes saves it. As many litres as are left, or more, ask nothing.
TEST(FinalWasteScreen, FewerLitresThanTheLotHasLeftAreConfirmedBeforeTheLotIsClosed)
{
    // The whole text is compared because it carries the lot, its hectolitre-degrees and both litre
    // figures. The \r is the line break inside the message.
    const QString question = QStringLiteral("Lo scarto chiude il lotto L1 scaricando tutti i suoi 38 ettogradi, ma il "
                                            "lotto ha ancora 300 litri e lo scarto ne indica 100.\rConfermi lo "
                                            "scarto?");
    const struct {
        const char* litres;
        bool asked;
        // Has a meaning only where the question is asked; the last two cases are saved without it.
        bool yes;
    } cases[] = {
        {"100", true, true},
        {"100", true, false},
        {"299,99", true, false},
        {"300", false, false},
        {"350", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.litres << " " << c.yes);
        Brewery b;
        b.open();
        b.proposeL1();
        b.typeInto(b.screen->ELITRI, QString::fromLatin1(c.litres));
        // Queued only where a question is expected. The check for unused answers further down then
        // fails if the question did not come.
        if (c.asked)
            b.t.prompt.answer(c.yes);
        b.enter(b.screen->ANNOTA);
        // Here the confirm goes through Enter on the focused button, the way the clerk would give
        // it.
        b.screen->BCONF->setFocus();
        ASSERT_TRUE(TypeKeys(QStringLiteral("\r")));
        EXPECT_EQ(b.t.prompt.unusedAnswers(), 0u);
        const QStringList texts = b.t.prompt.texts();
        // The full text is matched for 100 litres alone, since the question names the litres
        // typed. For 299,99 the count of texts below shows that it was asked, one hundredth of a
        // litre under the remainder being enough.
        EXPECT_EQ(texts.contains(question), c.asked && QString::fromLatin1(c.litres) == QStringLiteral("100"))
            << texts.join(u'|').toStdString();
        EXPECT_EQ(texts.size(), c.asked ? 1 : 0) << texts.join(u'|').toStdString();
        const bool saved = !c.asked || c.yes;
        ASSERT_EQ(b.wastes().size(), saved ? 1u : 0u);
        if (saved) {
            EXPECT_DOUBLE_EQ(b.wastes()[0].LITRII, 38);
            EXPECT_DOUBLE_EQ(b.wastes()[0].ELITRI, store::ParseDecimalLoose(QString::fromLatin1(c.litres), 5));
        } else {
            // After a No the clerk is back on the litres, free to correct them.
            EXPECT_EQ(QApplication::focusWidget(), b.screen->ELITRI);
            EXPECT_EQ(b.screen->ELITRI->text(), QString::fromLatin1(c.litres)); // nothing cleared
        }
    }
}

// The plant's callback is called exactly once after a save when the installation has a packaging
// PLC, and not at all otherwise.
TEST(FinalWasteScreen, LotAvailabilityRebuiltAfterASaveOnlyWithAPackagingPlc)
{
    for (const bool plc : {false, true}) {
        Brewery b;
        b.t.ctx.Installation.PackagingPlc = plc;
        std::size_t savedWhenCalled = 0;
        int calls = 0;
        b.t.ctx.Plant.BuildLotAvailability = [&](Context& ctx) {
            ++calls;
            // Reads the register from inside the callback: the two movements of the Brewery plus
            // the new waste make 3, which proves that the waste was already on disk when the
            // callback ran.
            savedWhenCalled = readRegister(ctx, "2024", "CND").size();
        };
        b.open();
        b.proposeL1();
        b.confirm();
        EXPECT_EQ(calls, plc ? 1 : 0);
        if (plc) {
            EXPECT_EQ(savedWhenCalled, 3u);
        }
    }
}

} // namespace

// The keyboard alone, from the date to CONFERMA: the lot typed in small letters and left with Enter
// proposes its remainder, Enter passes the excise choice, and Enter on CONFERMA saves.
// The litres left, put in as the lot is left, are replaced by the litres typed, never added to.
TEST(FinalWasteScreen, LitresTypedOverTheProposedOnesReplaceThem)
{
    Brewery b;
    b.open();
    // The first two Enters accept the date and the number as proposed; the third leaves the lot
    // and brings the focus to the litres.
    ASSERT_TRUE(TypeKeys(QStringLiteral("\r\rl1\r")));
    ASSERT_EQ(QApplication::focusWidget(), b.screen->ELITRI);
    b.t.prompt.answer(true); // 20 l of 300 close the lot: confirmed
    // One Enter each for the litres, the excise choice, the note and CONFERMA. Had the digits been
    // added to the proposal, the litres would be 30020 or 20300 instead of 20.
    ASSERT_TRUE(TypeKeys(QStringLiteral("20\r\r\r\r")));
    const std::vector<MovementRecord> z = b.wastes();
    ASSERT_EQ(z.size(), 1u) << b.messages().join(u'|').toStdString();
    EXPECT_EQ(z[0].ELITRI, 20);
    EXPECT_TRUE(b.messages().isEmpty()) << b.messages().join(u'|').toStdString();
}

// Keys go to whichever widget has the focus, so the test also fixes the order of the fields: date,
// number, lot, litres, excise choice, note, CONFERMA.
TEST(FinalWasteScreen, TheKeyboardAloneGoesFromTheDateToTheSave)
{
    Brewery b;
    b.open();
    ASSERT_EQ(QApplication::focusWidget(), b.screen->DATMOV);
    // A number typed over the one proposed on arrival replaces it.
    ASSERT_TRUE(TypeKeys(QStringLiteral("\r9\rl1\r")));
    EXPECT_EQ(b.screen->TBIRRA->text(), QStringLiteral("BIONDA"));
    EXPECT_EQ(b.screen->ELITRI->text(), QStringLiteral("300"));
    EXPECT_EQ(QApplication::focusWidget(), b.screen->ELITRI);
    // The first Enter keeps the 300 litres proposed, the second passes the excise choice
    // unchanged, and after the note come the Enter that leaves it and the one that saves. No
    // answer is queued, as the litres equal the remainder.
    ASSERT_TRUE(TypeKeys(QStringLiteral("\r\rresidui\r\r")));
    const std::vector<MovementRecord> z = b.wastes();
    ASSERT_EQ(z.size(), 1u) << b.messages().join(u'|').toStdString();
    EXPECT_EQ(z[0].ELITRI, 300);
    EXPECT_EQ(z[0].NUMDOC.toQString().trimmed(), QStringLiteral("9"));
    EXPECT_EQ(z[0].NUMCTT, 0);
    // Typed in small letters and stored in capitals.
    EXPECT_EQ(z[0].ANNOTA.toQString().trimmed(), QStringLiteral("RESIDUI"));
    // The lot was recognised from "l1", so the lot list did not open.
    EXPECT_TRUE(b.t.screens.shown.isEmpty());
    EXPECT_TRUE(b.messages().isEmpty()) << b.messages().join(u'|').toStdString();
    EXPECT_EQ(QApplication::focusWidget(), b.screen->DATMOV);
}
