/*
 * Drives the sanitisation entry screen through its own widgets and reads back the "CTT" register
 * it writes. A test fills the registers and the context first and opens the screen last, because
 * the start reading, the record to modify and the state of the water field are expected as soon as
 * the screen is up. Confirming leaves messages in the prompt, a type "S" record in the register of
 * the movement's year, or both. The last test calls the duplicate search directly, without a
 * screen.
 */
#include "movements/BrewEntry.h"
#include "movements/TFLAVAGGIO.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <vector>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

const QString kAboveZero = QStringLiteral("IL VALORE DEVE ESSERE MAGGIORE DI ZERO");
const QString kMeterOrder = QStringLiteral("IL VALORE FINALE DEL MISURATORE DEVE ESSERE MAGGIORE DI QUELLO INIZIALE");
const QString kNoWater = QStringLiteral("Attenzione non è stata indicata la quantità d'acqua");
const QString kAlreadyThere = QStringLiteral("ATTENZIONE LAVAGGIO GIA` IN MEMORIA !");

// t comes before screen because members are destroyed in reverse order: the screen, built on
// t.ctx, goes first.
struct Screen {
    TestContext t;
    std::unique_ptr<TFLAVAGGIO> screen;
    // The meter kind goes into the context before the screen is built, since it decides whether
    // LITRII can be typed in.
    void open(bool energyMeter)
    {
        t.ctx.EnergyMeter = energyMeter;
        screen = std::make_unique<TFLAVAGGIO>(t.ctx);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        QApplication::processEvents();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        QApplication::sendEvent(screen->ANNOTA, &key); // something typed: the checks run
    }
};

MovementRecord sanitisation(int n, const char* date, int start, int end)
{
    return movement(n, date, "S", [&](MovementRecord& m) {
        m.INIZIO = start;
        m.FINALE = end;
    });
}

TEST(SanitisationScreen, WaterLitresWithALitreCounterAndWithAnEnergyMeter)
{
    // The readings differ by 1820 - 1500 = 320 in both rounds. With a litre counter that
    // difference is the water used, so 320 is saved; with an energy meter the 90 litres typed are
    // saved and 320 is only the total shown.
    for (const bool energy : {false, true}) {
        Screen s;
        writeRegister(s.t.ctx, "2024", "CTT", {sanitisation(1, "01/03/2024", 1000, 1500)});
        s.open(energy);
        EXPECT_EQ(s.screen->INIZIO->text(), QStringLiteral("1500"));
        EXPECT_EQ(s.screen->LITRII->isEnabled(), energy);
        s.screen->FINALE->setText(QStringLiteral("1820"));
        if (energy)
            s.screen->LITRII->setText(QStringLiteral("90"));
        s.screen->BCONF->click();
        EXPECT_EQ(s.screen->MTOTALE->text(), QStringLiteral("320"));
        const auto wort = readRegister(s.t.ctx, "2024", "CTT");
        ASSERT_EQ(wort.size(), 2u) << energy;
        EXPECT_DOUBLE_EQ(wort[1].LITRII, energy ? 90 : 320);
        EXPECT_EQ(wort[1].TIPMOV.str(), "S");
    }
}

TEST(SanitisationScreen, Checks)
{
    Screen s;
    s.open(true);
    // A final reading of 0 breaks two rules at once, being neither above zero nor above the start
    // of 10, so both messages are expected, in this order, and no record.
    s.screen->INIZIO->setText(QStringLiteral("10"));
    s.screen->FINALE->setText(QStringLiteral("0"));
    s.screen->BCONF->click();
    EXPECT_EQ(s.t.prompt.messages(), (QStringList{kAboveZero, kMeterOrder}));
    EXPECT_TRUE(readRegister(s.t.ctx, "2024", "CTT").empty());
    s.t.prompt.clear();
    // No water: a warning, and the sanitisation is saved.
    s.screen->FINALE->setText(QStringLiteral("20"));
    // The save goes to the register of the date's year, 2018, not to the 2024 one found empty
    // above.
    s.screen->DATMOV->setText(QStringLiteral("01/02/2018"));
    s.screen->BCONF->click();
    EXPECT_EQ(s.t.prompt.messages(), QStringList{kNoWater});
    EXPECT_EQ(readRegister(s.t.ctx, "2018", "CTT").size(), 1u);
}

TEST(SanitisationScreen, TheStartReadingComesFromLastYearWhenThisYearHasNone)
{
    struct Case {
        const char* name;
        std::vector<MovementRecord> thisYear;
        const char* start;
    };
    // 900 is the final reading of the last record of 2023. It is expected while 2024 offers no
    // usable one, and a stored final reading of 0 counts as none; 1200 comes from 2024 itself.
    const Case cases[] = {
        {"no record this year", {}, "900"},
        {"the last one without a final reading", {sanitisation(1, "02/01/2024", 0, 0)}, "900"},
        {"a record this year", {sanitisation(1, "02/01/2024", 900, 1200)}, "1200"},
        // A record dated after today does not count.
        {"only a later record", {sanitisation(1, "20/03/2024", 900, 1200)}, "900"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        writeRegister(s.t.ctx, "2023", "CTT", {sanitisation(1, "01/06/2023", 100, 700), sanitisation(2, "20/12/2023", 700, 900)});
        writeRegister(s.t.ctx, "2024", "CTT", c.thisYear);
        s.open(false);
        EXPECT_EQ(s.screen->INIZIO->text(), QString::fromLatin1(c.start));
    }
}

TEST(SanitisationScreen, AModificationReplacesTheRecordWithoutCallingItADuplicate)
{
    Screen s;
    writeRegister(s.t.ctx, "2024", "CTT",
                  {sanitisation(1, "01/03/2024", 1000, 1500), sanitisation(2, "05/03/2024", 1500, 1820)});
    // Both are set before open(), which fills the fields from MovChosen; index 1 is the movement
    // numbered 2.
    s.t.ctx.EditExisting = true;
    s.t.ctx.MovChosen = readRegister(s.t.ctx, "2024", "CTT")[1];
    s.open(true);
    EXPECT_EQ(s.screen->DATMOV->text(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(s.screen->INIZIO->text(), QStringLiteral("1500"));
    EXPECT_EQ(s.screen->MTOTALE->text(), QStringLiteral("320"));
    // Enter from the final reading passes over the total, which is only shown.
    s.screen->FINALE->setFocus(Qt::TabFocusReason);
    s.screen->FINALE->setText(QStringLiteral("1850"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(s.screen->FINALE, &enter);
    EXPECT_EQ(QApplication::focusWidget(), s.screen->LITRII);
    EXPECT_EQ(s.screen->MTOTALE->text(), QStringLiteral("350"));
    s.screen->LITRII->setText(QStringLiteral("40"));
    s.screen->BCONF->click();
    EXPECT_TRUE(s.t.prompt.messages().isEmpty()) << s.t.prompt.messages().join(u'|').toStdString();
    EXPECT_FALSE(s.screen->isVisible());
    const auto wort = readRegister(s.t.ctx, "2024", "CTT");
    ASSERT_EQ(wort.size(), 2u);
    EXPECT_EQ(wort[1].FINALE, 1850);
    EXPECT_DOUBLE_EQ(wort[1].LITRII, 40);
    EXPECT_EQ(wort[0].FINALE, 1500);
}

TEST(SanitisationEntry, DuplicateLeavesOutOnlyTheRecordBeingModified)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "CTT", {sanitisation(1, "01/03/2024", 1500, 1820)});
    // Same date and readings as the stored record, under number 0. The own record is matched on
    // year and number together: {2024, 1} is the stored one and is passed over, while {2023, 1}
    // shares only the number, so the duplicate is still reported.
    const MovementRecord s = sanitisation(0, "01/03/2024", 1500, 1820);
    EXPECT_TRUE(SanitisationAlreadyThere(t.ctx.RegistersFolder, s, std::nullopt));
    EXPECT_FALSE(SanitisationAlreadyThere(t.ctx.RegistersFolder, s, OwnRecord{QStringLiteral("2024"), 1}));
    EXPECT_TRUE(SanitisationAlreadyThere(t.ctx.RegistersFolder, s, OwnRecord{QStringLiteral("2023"), 1}));
}

} // namespace
