#include "movements/Packaging.h"
#include "movements/TFCONDIZIONAMENTO.h"
#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/Records.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

ConfigRecord rateEntry(int number, const char* from, double rate)
{
    ConfigRecord c;
    InitConfigRecord(c);
    c.Number = number;
    c.ST2250[0] = "ACCISE";
    c.REALI1[0] = day(from);
    c.REALI1[1] = rate;
    PadConfigRecord(c);
    return c;
}

// A wort lot L1 of 1000 litres at 12,5 degrees brewed in 2024, the rate 2,99 and the screen.
struct Brewery {
    explicit Brewery(int mode, const char* regime = "S", const char* rateFrom = "01/07/2019")
    {
        writeTable(t.ctx, "ACCISE", {rateEntry(1, rateFrom, 2.99)});
        writeRegister(t.ctx, "2024", "GMS", {});
        writeRegister(t.ctx, "2024", "CTT", {movement(1, "01/02/2024", "C", [](MovementRecord& m) {
                                                  m.LMOSTO = "L1";
                                                  m.TBIRRA = "BIONDA";
                                                  m.LITRII = 1000;
                                                  m.GRAREA = 12.5;
                                              })});
        t.ctx.CompanyData.TIPOIN = regime;
        t.ctx.ActionMode = mode;
    }

    void open()
    {
        screen = std::make_unique<TFCONDIZIONAMENTO>(t.ctx);
        screen->show();
        screen->activateWindow();
        QApplication::setActiveWindow(screen.get());
        QApplication::processEvents();
    }

    // A full packaging of L1: 120 bottles of 0,33 l at 12,5 degrees.
    void fill(const char* date = "10/03/2024")
    {
        screen->DATMOV->setText(QString::fromLatin1(date));
        screen->NUMDOC->setText(QStringLiteral("7"));
        screen->LMOSTO->setText(QStringLiteral("L1"));
        screen->GRAREA->setText(QStringLiteral("12,5"));
        screen->INIZIOGroup->button(0)->setChecked(true);
        screen->FINALE->setText(QStringLiteral("120"));
        screen->LITPRE->setText(QStringLiteral("0,33"));
    }

    void confirm()
    {
        QApplication::setActiveWindow(screen.get());
        QApplication::processEvents();
        screen->BCONFClick();
    }

    TestContext t;
    std::unique_ptr<TFCONDIZIONAMENTO> screen;
};

TEST(PackagingScreen, DefaultsByModeAndRegime)
{
    struct Case {
        int mode;
        const char* regime;
        bool assolta;
        bool enabled;
        const char* caption;
    } cases[] = {
        {1, "A", true, true, "CONDIZIONAMENTO"},
        {1, "S", false, true, "CONDIZIONAMENTO"},
        {2, "S", true, true, "VENDITA - ESTRAZIONE DAL DEPOSITO"},
        {3, "S", true, true, "RESI"},
        {4, "A", false, false, "TRASFERIMENTO IN ACCISA SOSPESA - ESPORTAZIONE"},
    };
    for (const Case& c : cases) {
        Brewery b(c.mode, c.regime);
        b.open();
        EXPECT_EQ(b.screen->objectName(), QStringLiteral("FCONDIZIONAMENTO"));
        EXPECT_EQ(b.screen->NUMCTTAssolta->isChecked(), c.assolta) << c.mode << c.regime;
        EXPECT_EQ(b.screen->NUMCTT->isEnabled(), c.enabled) << c.mode;
        EXPECT_EQ(b.screen->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(b.t.ctx.EntryConfirmed, 0);
    }
}

TEST(PackagingScreen, ConfirmCheckCodes)
{
    struct Case {
        int code;
        std::function<void(TFCONDIZIONAMENTO&)> spoil;
    } cases[] = {
        {1, [](TFCONDIZIONAMENTO& s) { s.DATMOV->setText(QStringLiteral("30/06/2019")); }},
        {2, [](TFCONDIZIONAMENTO& s) { s.NUMDOC->setText(QStringLiteral("  ")); }},
        {3, [](TFCONDIZIONAMENTO& s) { s.LMOSTO->setText(QStringLiteral("NOPE")); }},
        {4, [](TFCONDIZIONAMENTO& s) { s.GRAREA->setText(QStringLiteral("100")); }},
        {5, [](TFCONDIZIONAMENTO& s) {
             s.INIZIOGroup->setExclusive(false);
             s.INIZIOGroup->button(0)->setChecked(false);
         }},
        {6, [](TFCONDIZIONAMENTO& s) { s.FINALE->clear(); }},
        {7, [](TFCONDIZIONAMENTO& s) { s.LITPRE->clear(); }},
    };
    for (const Case& c : cases) {
        Brewery b(1);
        b.open();
        b.fill();
        c.spoil(*b.screen);
        b.confirm();
        EXPECT_EQ(b.screen->lastCheckCode(), c.code);
        EXPECT_TRUE(b.t.prompt.messages().contains(QStringLiteral("Dati incompleti o errati ") + QString::number(c.code)))
            << c.code << b.t.prompt.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(readRegister(b.t.ctx, "2024", "CND").empty());
        EXPECT_EQ(b.t.ctx.EntryConfirmed, 0);
    }
}

TEST(PackagingScreen, FirstOfJulyTwentyNineteenPassesTheDate)
{
    Brewery b(1);
    b.open();
    b.fill("01/07/2019");
    b.confirm();
    EXPECT_NE(b.screen->lastCheckCode(), 1);
}

TEST(PackagingScreen, PackagingSavedWithComputedFields)
{
    Brewery b(1, "A");
    b.open();
    b.fill();
    b.confirm();
    EXPECT_EQ(b.screen->lastCheckCode(), 0);
    const auto saved = readRegister(b.t.ctx, "2024", "CND");
    ASSERT_EQ(saved.size(), 1u);
    const MovementRecord& m = saved[0];
    EXPECT_EQ(m.TIPMOV.toQString(), QStringLiteral("C"));
    EXPECT_EQ(m.NUMDOC.toQString().trimmed(), QStringLiteral("7"));
    EXPECT_EQ(m.LMOSTO.toQString().trimmed(), QStringLiteral("L1"));
    EXPECT_EQ(m.TBIRRA.toQString().trimmed(), QStringLiteral("BIONDA"));
    EXPECT_EQ(m.FINALE, 120);
    EXPECT_EQ(m.INIZIO, 0);
    EXPECT_DOUBLE_EQ(m.RESPRE, 40);
    EXPECT_DOUBLE_EQ(m.LITRII, 5);
    EXPECT_DOUBLE_EQ(m.GRAPRE, 2.99);
    EXPECT_EQ(m.NUMCTT, 1);
    EXPECT_NEAR(m.KIWATT, 14.95, 1e-9);
    EXPECT_EQ(b.t.ctx.EntryConfirmed, 1);
    EXPECT_TRUE(b.screen->isVisible()); // a new movement leaves the screen open and cleared
    EXPECT_TRUE(b.screen->FINALE->text().isEmpty());
}

TEST(PackagingScreen, SuspendedExciseStoresNoExcise)
{
    Brewery b(1, "S");
    b.open();
    b.fill();
    b.confirm();
    const auto saved = readRegister(b.t.ctx, "2024", "CND");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].NUMCTT, 0);
    EXPECT_DOUBLE_EQ(saved[0].KIWATT, 0);
}

TEST(PackagingScreen, ModificationReplacesTheRecord)
{
    Brewery b(1, "A");
    writeRegister(b.t.ctx, "2024", "CND", {movement(5, "05/03/2024", "C", [](MovementRecord& m) {
                                               m.LMOSTO = "L1";
                                               m.NUMDOC = "3";
                                               m.TBIRRA = "BIONDA";
                                               m.GRAREA = 12.5;
                                               m.FINALE = 10;
                                               m.LITPRE = 0.33;
                                               m.LITRII = 0.4;
                                           })});
    b.t.ctx.EditExisting = true;
    b.t.ctx.MovChosen = readRegister(b.t.ctx, "2024", "CND")[0];
    b.open();
    EXPECT_TRUE(b.screen->windowTitle().startsWith(QStringLiteral("MODIFICA ")));
    EXPECT_EQ(b.screen->FINALE->text(), QStringLiteral("10"));
    b.screen->FINALE->setText(QStringLiteral("120"));
    b.confirm();
    EXPECT_EQ(b.screen->lastCheckCode(), 0);
    const auto saved = readRegister(b.t.ctx, "2024", "CND");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].FINALE, 120);
    EXPECT_EQ(saved[0].NUMDOC.toQString().trimmed(), QStringLiteral("3"));
    EXPECT_FALSE(b.screen->isVisible());
}

TEST(PackagingScreen, NoRateInForceRefusesTheSave)
{
    Brewery b(1, "A", "01/01/2025");
    b.open();
    b.fill();
    b.confirm();
    EXPECT_TRUE(b.t.prompt.messages().contains(kNoRateInForce));
    EXPECT_TRUE(readRegister(b.t.ctx, "2024", "CND").empty());
    EXPECT_EQ(b.t.ctx.EntryConfirmed, 0);
    EXPECT_TRUE(b.t.screens.shown.isEmpty());
}

MovementRecord importedRow(const char* lot)
{
    MovementRecord m = movement(-100, "10/03/2024", "C", [lot](MovementRecord& r) {
        r.LMOSTO = lot;
        r.GRAREA = 12.5;
        r.INIZIO = 0;
        r.FINALE = 120;
        r.LITPRE = 0.33;
    });
    return m;
}

TEST(PackagingScreen, ImportedRowWithUnknownLotWaitsAndLeaving)
{
    Brewery b(1, "A");
    b.t.ctx.MovChosen = importedRow("NOPE");
    b.open();
    EXPECT_TRUE(b.t.prompt.messages().contains(QStringLiteral("LOTTO NON TROVATO")));
    EXPECT_TRUE(b.screen->isVisible());
    b.screen->BABBANDONAClick();
    EXPECT_EQ(b.t.ctx.EntryConfirmed, 0);
}

TEST(PackagingScreen, ImportedRowSavedClosesTheScreen)
{
    Brewery b(1, "A");
    b.t.ctx.MovChosen = importedRow("L1");
    b.open();
    EXPECT_EQ(b.screen->NUMDOC->text(), QStringLiteral("1"));
    b.confirm();
    EXPECT_EQ(b.screen->lastCheckCode(), 0);
    EXPECT_EQ(b.t.ctx.EntryConfirmed, 1);
    EXPECT_EQ(readRegister(b.t.ctx, "2024", "CND").size(), 1u);
    EXPECT_FALSE(b.screen->isVisible());
}

// The packaging of 120 bottles of L1 in the packaged-product register, ready to be sold.
void writePackaged(const TestContext& t)
{
    writeRegister(t.ctx, "2024", "CND", {movement(1, "05/03/2024", "C", [](MovementRecord& m) {
                                             m.LMOSTO = "L1";
                                             m.NUMDOC = "1";
                                             m.TBIRRA = "BIONDA";
                                             m.GRAREA = 12.5;
                                             m.INIZIO = 0;
                                             m.FINALE = 120;
                                             m.LITPRE = 0.33;
                                             m.RESPRE = 40;
                                             m.LITRII = 5;
                                         })});
}

TEST(PackagingScreen, SaleOverTheContainersLeftWarnsAndSaves)
{
    Brewery b(2);
    writePackaged(b.t);
    b.open();
    b.fill();
    b.screen->FINALE->setText(QStringLiteral("130"));
    b.confirm();
    EXPECT_EQ(b.screen->lastCheckCode(), 0);
    EXPECT_TRUE(b.t.prompt.messages().contains(QStringLiteral("ATTENZIONE AL NUMERO DEI CONTENITORI")));
    const auto saved = readRegister(b.t.ctx, "2024", "CND");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].TIPMOV.toQString(), QStringLiteral("S"));
    EXPECT_EQ(saved[1].NUMCTT, 1);
}

TEST(PackagingScreen, TransferStoresFlowExciseAndGuarantee)
{
    Brewery b(4);
    writePackaged(b.t);
    b.open();
    b.fill();
    b.screen->ANNOTA->setText(QStringLiteral("IT00ABC"));
    b.confirm();
    EXPECT_EQ(b.screen->lastCheckCode(), 0);
    const auto saved = readRegister(b.t.ctx, "2024", "CND");
    ASSERT_EQ(saved.size(), 2u);
    const MovementRecord& e = saved[1];
    EXPECT_EQ(e.TIPMOV.toQString(), QStringLiteral("E"));
    EXPECT_EQ(e.NUMCTT, 0);
    EXPECT_DOUBLE_EQ(e.KIWATT, 0);
    EXPECT_NEAR(e.FlowDate, 14.95, 1e-9);
    EXPECT_NEAR(e.DATPRE, 1.5, 1e-9);
    EXPECT_EQ(e.ANNOTA.toQString().trimmed(), QStringLiteral("IT00ABC"));
    // the operation number and the consignee's code stay for the next transfer
    EXPECT_EQ(b.screen->NUMDOC->text(), QStringLiteral("7"));
    EXPECT_EQ(b.screen->ANNOTA->text(), QStringLiteral("IT00ABC"));
}

} // namespace
