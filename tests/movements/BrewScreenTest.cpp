#include "movements/BrewEntry.h"
#include "movements/TFPRODUZIONE.h"
#include "store/Dates.h"
#include "store/Numbers.h"
#include "support/Fixtures.h"
#include "support/RealMessageBoxes.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

const QString kLotOfAnotherBeer = QStringLiteral("Il lotto è già attribuito ad un altro tipo di birra");

// ---- The user at the keyboard --------------------------------------------------------------------

// "\b" Backspace, "\x7f" Delete, "\x01" Home, "\r" Enter; any other character is its own key.
int keyFor(QChar c)
{
    switch (c.unicode()) {
    case u'\b':
        return Qt::Key_Backspace;
    case 0x7f:
        return Qt::Key_Delete;
    case 0x01:
        return Qt::Key_Home;
    case u'\r':
        return Qt::Key_Return;
    default:
        return c.toUpper().unicode();
    }
}

// Keys typed one by one into whatever has the focus, with the text a keyboard gives them.
void type(const QString& keys)
{
    for (const QChar c : keys) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        const QString text = c == u'\x01' ? QString() : QString(c);
        QKeyEvent press(QEvent::KeyPress, keyFor(c), Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, keyFor(c), Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
}

// Two beer types, stocks for the brew of March 2024 and the screen as the menu opens it.
struct Brewery {
    Brewery()
    {
        writeBeerTypes(t.ctx, {{1, "BIONDA", 75, 12, {{"MALTO", 50}, {"LUPPOLO", 2}}},
                               {2, "ROSSA", 70, 14, {{"MALTO", 60}}}});
        writeOpeningMaterials(t.ctx, "2024", {{"LIEVITO", 1}});
        writeRegister(t.ctx, "2024", "MPR",
                      {load(1, "01/01/2024", "MALTO", 100), load(2, "01/01/2024", "LUPPOLO", 5),
                       load(3, "01/02/2024", "FRUMENTO", 20), unload(4, "02/02/2024", "LIEVITO", 1),
                       load(5, "20/03/2024", "AVENA", 10)});
    }

    void open()
    {
        screen = std::make_unique<TFPRODUZIONE>(t.ctx);
        screen->show();
        screen->activateWindow();
        QApplication::setActiveWindow(screen.get());
        QApplication::processEvents();
    }

    // A field given the focus, as a click or Tab would.
    void enter(QWidget* w) { w->setFocus(Qt::TabFocusReason); }

    // A field typed over.
    void fill(QLineEdit* field, const QString& text)
    {
        enter(field);
        field->selectAll();
        type(text);
    }

    // The beer type typed and left, which brings its recipe into the grid.
    void chooseBeer(const QString& name)
    {
        fill(screen->TBIRRA, name);
        enter(screen->LITPRE);
    }

    // The quantity cell of `row` entered and typed into.
    void typeQuantity(int row, const QString& keys)
    {
        enter(screen->STGRID);
        screen->STGRID->setCurrentCell(row, 2);
        type(keys);
    }

    // The confirm button pressed with the mouse: it takes the focus, then it is clicked.
    void confirm()
    {
        enter(screen->BCONF);
        screen->BCONF->click();
    }

    // A whole new brew typed in, up to the lot.
    void typeBrew(const QString& lot)
    {
        fill(screen->DATPRE, QStringLiteral("01032024"));
        fill(screen->DATMOV, QStringLiteral("14032024"));
        fill(screen->NUMDOC, QStringLiteral("7"));
        chooseBeer(QStringLiteral("bionda"));
        fill(screen->LITPRE, QStringLiteral("1000"));
        fill(screen->INIZIO, QStringLiteral("100"));
        fill(screen->FINALE, QStringLiteral("1080"));
        enter(screen->LITRII);
        fill(screen->GRAREA, QStringLiteral("12,5"));
        fill(screen->LMOSTO, lot);
        fill(screen->ANNOTA, QStringLiteral("prima cotta"));
    }

    double quantityInWorkFile(std::size_t row) const { return ReadBrewWork(t.ctx.TempFolder).at(row).quantity; }

    TestContext t;
    std::unique_ptr<TFPRODUZIONE> screen;
};

} // namespace

TEST(BrewScreenUse, TheGridsHeadingsFitTheirColumnsAndTheGridKeepsItsWidth)
{
    Brewery b;
    b.open();
    const QTableWidget* grid = b.screen->STGRID;
    const QHeaderView* header = grid->horizontalHeader();
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < 3; ++c) {
        const QTableWidgetItem* heading = grid->horizontalHeaderItem(c);
        SCOPED_TRACE(heading->text().toStdString());
        EXPECT_LE(QFontMetrics(heading->font()).horizontalAdvance(heading->text()) + margins, grid->columnWidth(c));
    }
    EXPECT_GE(grid->columnWidth(1), 90);
    EXPECT_GE(grid->columnWidth(2), 105);
    EXPECT_EQ(grid->columnWidth(0) + grid->columnWidth(1) + grid->columnWidth(2), 545 + 90 + 105);
}

TEST(BrewScreenUse, GridCellsKeepOnlyAQuantityAndAlwaysErase)
{
    struct Case {
        const char* typed;
        const char* cell;
        double stored;
    };
    const Case cases[] = {
        {"12.5", "12,5", 12.5},
        {".5", ",5", 0.5},
        {"1a-2 b", "12", 12},
        {"85\b7", "87", 87},
        // On a cell not yet being edited, erasing blanks the quantity shown.
        {"\b", "", 0},
        {"\x7f", "", 0},
        // The cell is full at thirteen characters: the "9" is refused, Backspace still works.
        {"10,00000000009\b\b\b\b\b\b\b\b\b\b\b\b5", "15", 15},
        // Delete works in a full cell too, and once it is no longer full a digit goes in.
        {"20,0000000000\x01\x7f" "7", "70,0000000000", 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Brewery b;
        b.open();
        b.chooseBeer(QStringLiteral("BIONDA"));
        ASSERT_EQ(b.screen->lines().size(), 2u);
        b.typeQuantity(0, QString::fromLatin1(c.typed));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QString::fromLatin1(c.cell));
        EXPECT_DOUBLE_EQ(b.screen->lines()[0].quantity, c.stored);
        EXPECT_DOUBLE_EQ(b.quantityInWorkFile(0), c.stored);
        EXPECT_TRUE(b.t.prompt.texts().isEmpty()) << b.t.prompt.texts().join(u'|').toStdString();
    }
}

TEST(BrewScreenUse, EnterGoesDownTheQuantitiesAndFromTheLastRowToTheEnergy)
{
    Brewery b;
    b.open();
    b.chooseBeer(QStringLiteral("BIONDA"));
    b.typeQuantity(0, QStringLiteral("30\r"));
    EXPECT_EQ(b.screen->STGRID->currentRow(), 1);
    EXPECT_EQ(b.screen->STGRID->currentColumn(), 2);
    EXPECT_EQ(b.screen->boldRow(), 1);
    EXPECT_TRUE(b.screen->STGRID->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == b.screen->STGRID);
    EXPECT_EQ(b.screen->shownText(0, 2), QStringLiteral("30"));

    // Enter on a cell not being edited moves as well; from the last row it leaves the grid.
    b.screen->STGRID->setCurrentCell(0, 2);
    type(QStringLiteral("\r"));
    EXPECT_EQ(b.screen->STGRID->currentRow(), 1);
    type(QStringLiteral("4\r"));
    EXPECT_EQ(QApplication::focusWidget(), b.screen->KIWATT);
    EXPECT_DOUBLE_EQ(b.quantityInWorkFile(0), 30);
    EXPECT_DOUBLE_EQ(b.quantityInWorkFile(1), 4);
    EXPECT_TRUE(b.t.prompt.texts().isEmpty()) << b.t.prompt.texts().join(u'|').toStdString();
}

TEST(BrewScreenUse, AQuantityAboveTheStockIsRefused)
{
    Brewery b;
    b.open();
    b.chooseBeer(QStringLiteral("BIONDA"));
    b.typeQuantity(1, QStringLiteral("6"));
    QApplication::processEvents();
    EXPECT_EQ(b.t.prompt.messages(), QStringList{kAboveStock});
    EXPECT_DOUBLE_EQ(b.quantityInWorkFile(1), 2);
}

// The refusal is shown while the cell is being edited: with a real message box the cell editor
// loses the focus (and is closed) while the message is up, and the brew being typed must survive.
TEST(BrewScreenUse, AQuantityAboveTheStockInARealMessageBoxKeepsTheBrew)
{
    Brewery b;
    b.open();
    b.chooseBeer(QStringLiteral("BIONDA"));
    RealMessageBoxes boxes(b.t.prompt);
    b.enter(b.screen->STGRID);
    b.screen->STGRID->setCurrentCell(1, 2);
    b.screen->STGRID->edit(b.screen->STGRID->currentIndex());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && b.screen->STGRID->isAncestorOf(editor));
    EXPECT_FALSE(DestroyedDuring(editor, [] { type(QStringLiteral("6")); }));
    RealMessageBoxes::settle();
    EXPECT_EQ(boxes.closed(), 1);
    EXPECT_EQ(b.t.prompt.messages(), QStringList{kAboveStock});
    EXPECT_DOUBLE_EQ(b.quantityInWorkFile(1), 2);
    EXPECT_EQ(b.screen->shownText(1, 2), QStringLiteral("2"));
    EXPECT_EQ(QApplication::focusWidget(), b.screen->STGRID);
    EXPECT_EQ(b.screen->STGRID->currentRow(), 1);

    // The user goes on with the same cell and the next one.
    b.typeQuantity(1, QStringLiteral("\b1\r"));
    b.typeQuantity(0, QStringLiteral("\b40\r"));
    RealMessageBoxes::settle();
    EXPECT_EQ(boxes.closed(), 1);
    EXPECT_DOUBLE_EQ(b.quantityInWorkFile(0), 40);
    EXPECT_DOUBLE_EQ(b.quantityInWorkFile(1), 1);
}

TEST(BrewScreenUse, OtherRawMaterialsJoinTheGridWithTheirStock)
{
    Brewery b;
    b.open();
    b.chooseBeer(QStringLiteral("BIONDA"));
    b.screen->BNUOVAMP->click();

    // The recipe keeps its rows; a material with stock at the date joins, one without does not,
    // nor one loaded after the production date.
    QStringList names;
    for (const MaterialLine& line : b.screen->lines())
        names << line.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("MALTO"), QStringLiteral("LUPPOLO"), QStringLiteral("FRUMENTO")}));
    ASSERT_EQ(b.screen->STGRID->rowCount(), 3);
    EXPECT_EQ(b.screen->shownText(2, 0), QStringLiteral("FRUMENTO"));
    EXPECT_EQ(b.screen->shownText(2, 1), QStringLiteral("20"));
    EXPECT_EQ(b.screen->shownText(2, 2), QString());
    EXPECT_DOUBLE_EQ(b.screen->lines()[0].quantity, 50);
    ASSERT_EQ(ReadBrewWork(b.t.ctx.TempFolder).size(), 3u);

    // Pressed again it adds nothing twice; the new row takes a quantity like the others.
    b.screen->BNUOVAMP->click();
    EXPECT_EQ(b.screen->lines().size(), 3u);
    b.typeQuantity(2, QStringLiteral("8\r"));
    EXPECT_DOUBLE_EQ(b.quantityInWorkFile(2), 8);
}

TEST(BrewScreenUse, AnAdvanceCommunicationFillsTheBrew)
{
    struct Case {
        const char* name;
        int chosen;          // what the chooser returns
        bool filled;
    };
    const Case cases[] = {{"picked", 4, true}, {"cancelled", -1, false}, {"not in the file", 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Brewery b;
        if (c.filled)
            writeRegister(b.t.ctx, "2024", "CTT", {movement(1, "05/03/2024", "C", [](MovementRecord& m) {
                                                      m.NUMDOC = "3";
                                                      m.FINALE = 500;
                                                  })});
        writeRegister(b.t.ctx, "2024", "PRV",
                      {movement(3, "11/03/2024", "P", [](MovementRecord& m) { m.TBIRRA = "ROSSA"; }),
                       movement(4, "12/03/2024", "P", [](MovementRecord& m) {
                           m.DATPRE = day("01/03/2024");
                           m.TBIRRA = "BIONDA";
                           m.LITPRE = 1000;
                           m.NUMCTT = 17;
                       })});
        QString modeSeen;
        b.t.screens.actions[QStringLiteral("TFSCEGLIMOVIMENTO")] = [&] {
            modeSeen = b.t.ctx.ModeLetter;
            b.t.ctx.ChosenYear = QStringLiteral("2024");
            b.t.ctx.ChosenRecordNo = c.chosen;
        };
        b.open();
        const QString today = b.screen->DATMOV->text();
        b.screen->BPREVENTIVA->click();
        EXPECT_EQ(modeSeen, QStringLiteral("C"));
        if (c.filled) {
            EXPECT_EQ(b.screen->DATPRE->text(), QStringLiteral("01/03/2024"));
            EXPECT_EQ(b.screen->DATMOV->text(), QStringLiteral("12/03/2024"));
            EXPECT_EQ(b.screen->TBIRRA->text(), QStringLiteral("BIONDA"));
            EXPECT_EQ(b.screen->NUMDOC->text(), QStringLiteral("17"));
            EXPECT_EQ(ParseDecimalLoose(b.screen->LITPRE->text(), 5), 1000);
            // Announced without Plato and yield: the recipe's.
            EXPECT_EQ(ParseDecimalLoose(b.screen->GRAPRE->text(), 5), 12);
            EXPECT_EQ(ParseDecimalLoose(b.screen->RESPRE->text(), 5), 75);
            EXPECT_EQ(QApplication::focusWidget(), b.screen->DATPRE);
            ASSERT_EQ(b.screen->lines().size(), 2u);
            EXPECT_DOUBLE_EQ(b.screen->lines()[0].stock, 100);
            EXPECT_DOUBLE_EQ(b.screen->lines()[0].quantity, 50);
            EXPECT_EQ(b.screen->INIZIO->text(), QStringLiteral("500"));
            // The unchanged date left with Enter keeps the communication's number.
            b.enter(b.screen->DATMOV);
            type(QStringLiteral("\r"));
            EXPECT_EQ(QApplication::focusWidget(), b.screen->NUMDOC);
            EXPECT_EQ(b.screen->NUMDOC->text(), QStringLiteral("17"));
            // A date really changed proposes the next number.
            b.fill(b.screen->DATMOV, QStringLiteral("13032024\r"));
            EXPECT_EQ(b.screen->NUMDOC->text(), QStringLiteral("4"));
        } else {
            EXPECT_EQ(b.screen->DATMOV->text(), today);
            EXPECT_TRUE(b.screen->TBIRRA->text().isEmpty());
            EXPECT_TRUE(b.screen->NUMDOC->text().isEmpty());
            EXPECT_TRUE(b.screen->lines().empty());
        }
        EXPECT_TRUE(b.t.prompt.texts().isEmpty()) << b.t.prompt.texts().join(u'|').toStdString();
    }
}

TEST(BrewScreenUse, ALotOfAnotherBeerTypeIsRefused)
{
    struct Case {
        const char* name;
        bool modify; // the ROSSA brew itself given the beer type BIONDA
        const char* lot;
    };
    const Case cases[] = {{"new brew", false, "L1"}, {"typed in small letters", false, "l1"}, {"modified brew", true, "L1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Brewery b;
        writeRegister(b.t.ctx, "2024", "CTT", {movement(1, "10/03/2024", "C", [](MovementRecord& m) {
                          m.DATPRE = day("08/03/2024");
                          m.NUMDOC = "6";
                          m.TBIRRA = "ROSSA";
                          m.LMOSTO = "L1";
                          m.INIZIO = 0;
                          m.FINALE = 100;
                          m.LITPRE = 100;
                          m.LITRII = 100;
                          m.GRAREA = 14;
                      })});
        writeRegister(b.t.ctx, "2024", "MPR",
                      {load(1, "01/02/2024", "MALTO", 100), unload(2, "10/03/2024", "MALTO", 60, 1)});
        const auto wortBefore = readRegister(b.t.ctx, "2024", "CTT");
        const auto materialsBefore = readRegister(b.t.ctx, "2024", "MPR");
        if (c.modify) {
            b.t.ctx.EditExisting = true;
            b.t.ctx.MovChosen = wortBefore[0];
            b.open();
            b.chooseBeer(QStringLiteral("BIONDA"));
        } else {
            b.open();
            b.typeBrew(QString::fromLatin1(c.lot));
        }
        b.t.prompt.clear();
        b.confirm();
        EXPECT_EQ(b.t.prompt.messages(), QStringList{kLotOfAnotherBeer});
        EXPECT_EQ(QApplication::focusWidget(), b.screen->LMOSTO);
        EXPECT_TRUE(b.screen->isVisible());
        const auto wort = readRegister(b.t.ctx, "2024", "CTT");
        ASSERT_EQ(wort.size(), 1u);
        EXPECT_EQ(wort[0].TBIRRA.str(), "ROSSA");
        EXPECT_EQ(readRegister(b.t.ctx, "2024", "MPR").size(), materialsBefore.size());
    }
}

TEST(BrewScreenUse, ConfirmOnAnUntouchedScreenOnlyGoesToTheFirstField)
{
    Brewery b;
    b.open();
    b.confirm();
    EXPECT_EQ(QApplication::focusWidget(), b.screen->DATPRE);
    EXPECT_TRUE(b.t.prompt.texts().isEmpty()) << b.t.prompt.texts().join(u'|').toStdString();
    EXPECT_TRUE(b.t.screens.shown.isEmpty()) << b.t.screens.shown.join(u'|').toStdString();
    EXPECT_TRUE(b.screen->isVisible());
    EXPECT_TRUE(readRegister(b.t.ctx, "2024", "CTT").empty());

    // That was the one free pass: the next time the checks run and stop at the missing number.
    b.confirm();
    EXPECT_EQ(QApplication::focusWidget(), b.screen->NUMDOC);
    EXPECT_TRUE(b.screen->isVisible());
    EXPECT_TRUE(readRegister(b.t.ctx, "2024", "CTT").empty());
}

// One field of a whole brew typed over, then the confirm: the warnings that let the brew be saved
// and the checks that stop it.
TEST(BrewScreenUse, ConfirmWarnsOrStopsOnTheFiguresTyped)
{
    const QString litresDiffer = QStringLiteral("I litri ottenuti differiscono +10% rispetto quelli preventivati");
    const QString pecAfter = QStringLiteral("ATTENZIONE LA DATA DELLA PEC DEVE ESSERE PRECEDENTE A QUELLA DELLA PRODUZIONE");
    const QString platoMax = QStringLiteral("valore MASSIMO: 99,99999");
    const QString platoLow = QStringLiteral("CONTROLLA IL VALORE DEL GRADO PLATO");
    struct Case {
        QLineEdit* TFPRODUZIONE::*field;
        const char* typed;
        QString message; // empty: none
        bool saved;
        double litres;   // as saved
        double plato;
    };
    const Case cases[] = {
        // Typed litres stay as typed on confirm, whatever the readings say.
        {&TFPRODUZIONE::LITRII, "1100", {}, true, 1100, 12.5},
        {&TFPRODUZIONE::LITRII, "1100,5", litresDiffer, true, 1100.5, 12.5},
        {&TFPRODUZIONE::LITRII, "899,99", litresDiffer, true, 899.99, 12.5},
        // With no litres announced every brew differs.
        {&TFPRODUZIONE::LITPRE, "\b\b\b\b", litresDiffer, true, 980, 12.5},
        {&TFPRODUZIONE::DATPRE, "14032024", pecAfter, true, 980, 12.5},
        {&TFPRODUZIONE::GRAREA, "100", platoMax, false, 0, 0},
        {&TFPRODUZIONE::GRAREA, "99,99999", {}, true, 980, 99.99999},
        {&TFPRODUZIONE::GRAREA, "5,9", platoLow, true, 980, 5.9},
        // An empty real Plato takes the theoretical one.
        {&TFPRODUZIONE::GRAREA, "\b\b\b\b", {}, true, 980, 12},
    };
    for (const Case& c : cases) {
        Brewery b;
        b.open();
        QLineEdit* field = (*b.screen).*c.field;
        SCOPED_TRACE(field->objectName().toStdString() + " " + c.typed);
        b.typeBrew(QStringLiteral("L24"));
        b.fill(field, QString::fromLatin1(c.typed));
        b.enter(b.screen->ANNOTA);
        b.t.prompt.clear();
        b.confirm();
        // A refusal may be shown by the field left and again by the click.
        const QStringList shown = b.t.prompt.messages();
        if (c.message.isEmpty())
            EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
        else
            EXPECT_TRUE(!shown.isEmpty() && shown.count(c.message) == shown.size()) << shown.join(u'|').toStdString();
        const auto wort = readRegister(b.t.ctx, "2024", "CTT");
        ASSERT_EQ(wort.size(), c.saved ? 1u : 0u);
        if (c.saved) {
            EXPECT_DOUBLE_EQ(wort[0].LITRII, c.litres);
            EXPECT_DOUBLE_EQ(wort[0].GRAREA, c.plato);
        } else {
            EXPECT_TRUE(b.screen->isVisible());
        }
    }
}

// The same date, number and readings again: a new brew is warned about and saved, a modification
// is not warned about.
TEST(BrewScreenUse, ADuplicateIsWarnedAboutOnlyForANewBrew)
{
    const QString already = QStringLiteral("ATTENZIONE PRODUZIONE GIA` IN MEMORIA !");
    for (const bool modify : {false, true}) {
        SCOPED_TRACE(modify);
        Brewery b;
        const MovementRecord existing = movement(1, "14/03/2024", "C", [](MovementRecord& m) {
            m.NUMDOC = "7";
            m.TBIRRA = "BIONDA";
            m.LMOSTO = "L24";
            m.INIZIO = 100;
            m.FINALE = 1080;
        });
        writeRegister(b.t.ctx, "2024", "CTT", {existing});
        if (modify) {
            b.t.ctx.EditExisting = true;
            b.t.ctx.MovChosen = readRegister(b.t.ctx, "2024", "CTT")[0];
        }
        b.open();
        b.typeBrew(QStringLiteral("L24"));
        b.fill(b.screen->NUMDOC, QStringLiteral("7"));
        b.enter(b.screen->ANNOTA);
        b.t.prompt.clear();
        b.confirm();
        EXPECT_EQ(b.t.prompt.messages().contains(already), !modify) << b.t.prompt.messages().join(u'|').toStdString();
        EXPECT_EQ(readRegister(b.t.ctx, "2024", "CTT").size(), modify ? 1u : 2u);
    }
}

TEST(BrewScreenUse, ABrewTypedInIsSavedAndAModificationReplacesIt)
{
    Brewery b;
    b.open();
    b.typeBrew(QStringLiteral("l24"));
    b.typeQuantity(0, QStringLiteral("45\r"));
    b.fill(b.screen->KIWATT, QStringLiteral("12,5"));
    b.t.prompt.clear();
    b.confirm();
    EXPECT_TRUE(b.t.prompt.messages().isEmpty()) << b.t.prompt.messages().join(u'|').toStdString();
    EXPECT_FALSE(b.screen->isVisible());
    EXPECT_EQ(b.screen->result(), QDialog::Accepted);

    auto wort = readRegister(b.t.ctx, "2024", "CTT");
    ASSERT_EQ(wort.size(), 1u);
    const MovementRecord brew = wort[0];
    EXPECT_EQ(brew.TIPMOV.str(), "C");
    EXPECT_EQ(brew.DATPRE, day("01/03/2024"));
    EXPECT_EQ(brew.DATMOV, day("14/03/2024"));
    EXPECT_EQ(brew.NUMDOC.str(), "7");
    EXPECT_EQ(brew.TBIRRA.str(), "BIONDA");
    EXPECT_DOUBLE_EQ(brew.LITPRE, 1000);
    EXPECT_DOUBLE_EQ(brew.GRAPRE, 12);
    EXPECT_DOUBLE_EQ(brew.RESPRE, 75);
    EXPECT_EQ(brew.INIZIO, 100);
    EXPECT_EQ(brew.FINALE, 1080);
    EXPECT_DOUBLE_EQ(brew.LITRII, 980);
    EXPECT_DOUBLE_EQ(brew.GRAREA, 12.5);
    EXPECT_EQ(brew.LMOSTO.str(), "L24");
    EXPECT_EQ(brew.ANNOTA.str(), "PRIMA COTTA");
    EXPECT_DOUBLE_EQ(brew.KIWATT, 12.5);
    EXPECT_DOUBLE_EQ(brew.KILOGR, 0);

    struct Unload {
        std::string material;
        double kilograms;
    };
    const auto unloadsOf = [&](const MovementRecord& of) {
        std::vector<Unload> found;
        for (const MovementRecord& m : readRegister(b.t.ctx, "2024", "MPR")) {
            if (m.LinkNumber != of.Number)
                continue;
            EXPECT_EQ(m.TIPMOV.str(), "S");
            EXPECT_EQ(m.DATMOV, of.DATMOV);
            EXPECT_EQ(m.DATPRE, of.DATMOV);
            EXPECT_EQ(m.NUMDOC.str(), of.NUMDOC.str());
            EXPECT_EQ(m.LMOSTO.str(), "VIA");
            EXPECT_EQ(m.ANNOTA.str(), "COTTA N. " + of.NUMDOC.str() + " " + of.TBIRRA.str());
            found.push_back({m.TBIRRA.str(), m.LITRII});
        }
        return found;
    };
    auto unloads = unloadsOf(brew);
    ASSERT_EQ(unloads.size(), 2u);
    EXPECT_EQ(unloads[0].material, "MALTO");
    EXPECT_DOUBLE_EQ(unloads[0].kilograms, 45);
    EXPECT_EQ(unloads[1].material, "LUPPOLO");
    EXPECT_DOUBLE_EQ(unloads[1].kilograms, 2);
    const std::size_t otherMovements = readRegister(b.t.ctx, "2024", "MPR").size() - unloads.size();

    // Chosen again from the menu: the hops dropped, less malt, another day and number.
    b.t.ctx.EditExisting = true;
    b.t.ctx.MovChosen = wort[0];
    b.open();
    ASSERT_EQ(b.screen->lines().size(), 2u);
    EXPECT_DOUBLE_EQ(b.screen->lines()[0].quantity, 45);
    EXPECT_DOUBLE_EQ(b.screen->lines()[0].stock, 100);
    b.fill(b.screen->DATMOV, QStringLiteral("15032024"));
    b.fill(b.screen->NUMDOC, QStringLiteral("8"));
    b.typeQuantity(0, QStringLiteral("40\r"));
    type(QStringLiteral("\b\r")); // the hops blanked without opening the cell first
    b.t.prompt.clear();
    b.confirm();
    EXPECT_TRUE(b.t.prompt.messages().isEmpty()) << b.t.prompt.messages().join(u'|').toStdString();
    EXPECT_FALSE(b.screen->isVisible());

    wort = readRegister(b.t.ctx, "2024", "CTT");
    ASSERT_EQ(wort.size(), 1u);
    EXPECT_EQ(wort[0].DATMOV, day("15/03/2024"));
    EXPECT_EQ(wort[0].NUMDOC.str(), "8");
    EXPECT_EQ(wort[0].LMOSTO.str(), "L24");
    EXPECT_DOUBLE_EQ(wort[0].KIWATT, 12.5);
    unloads = unloadsOf(wort[0]);
    ASSERT_EQ(unloads.size(), 1u);
    EXPECT_EQ(unloads[0].material, "MALTO");
    EXPECT_DOUBLE_EQ(unloads[0].kilograms, 40);
    EXPECT_EQ(readRegister(b.t.ctx, "2024", "MPR").size(), otherMovements + 1);
}
