/*
 * Drives the screen that moves beer from one kind of container to another and reads back what it
 * saves in the "CND" register: an unload "I", a load "K" linked to it and, when litres are left
 * over, a waste "Z" linked to it too. Warehouse writes the stock, opens the screen, moves through
 * the fields and confirms. Registers and modification flags must be in place before open(). Checks
 * run at two moments, on leaving a field and on confirming, and the tests tell them apart by the
 * messages, the check code and the focus. Amounts are in hectolitre-degrees, litres x degrees /
 * 100.
 */
#include "movements/TFTRAVASI.h"
#include "platform/QtPrompt.h"
#include "store/Records.h"
#include "support/Fixtures.h"
#include "support/Keys.h"
#include "support/TestContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

// 20 kegs of 30 l of lot L1 at 12 degrees in stock; lot L2 already racked under number 11.
std::vector<MovementRecord> stock()
{
    // Record 1 holds 20 x 30 = 600 l, and 600 x 12 / 100 = 72 hl°. Record 2 holds 100 x 0,5 = 50
    // l, or 6,5 hl° at 13 degrees, and record 3 takes 10 of those bottles away, 5 l and 0,65 hl°.
    // What remains of L2 is 90 bottles and 5,85 hl°.
    return {movement(1, "01/03/2024", "C",
                     [](MovementRecord& m) {
                         m.LMOSTO = "L1";
                         m.NUMDOC = "1";
                         m.TBIRRA = "BIONDA";
                         m.GRAREA = 12;
                         // INIZIO is not a meter reading here but the container type, the same
                         // number as the button id in the type groups: 2 for kegs, 0 for bottles.
                         // FINALE is the number of containers, LITPRE the litres in one, RESPRE
                         // the litres in all and LITRII the hectolitre-degrees.
                         m.INIZIO = 2;
                         m.FINALE = 20;
                         m.LITPRE = 30;
                         m.RESPRE = 600;
                         m.LITRII = 72;
                     }),
            movement(2, "01/03/2024", "C",
                     [](MovementRecord& m) {
                         m.LMOSTO = "L2";
                         m.TBIRRA = "ROSSA";
                         m.GRAREA = 13;
                         m.INIZIO = 0;
                         m.FINALE = 100;
                         m.LITPRE = 0.5;
                         m.RESPRE = 50;
                         m.LITRII = 6.5;
                     }),
            movement(3, "02/03/2024", "I", [](MovementRecord& m) {
                m.LMOSTO = "L2";
                // The highest unload number of the year, from which the screen proposes 12 for the
                // next one.
                m.NUMDOC = "11";
                m.TBIRRA = "ROSSA";
                m.GRAREA = 13;
                m.INIZIO = 0;
                m.FINALE = 10;
                m.LITPRE = 0.5;
                m.RESPRE = 5;
                m.LITRII = 0.65;
            })};
}

// Holds one context and the screen opened on it. The registers are written on construction, so a
// test can still change them or the context before it calls open().
struct Warehouse {
    explicit Warehouse(bool openingStock = true)
    {
        // An empty "GCN" register is enough for the opening stock to count as calculated; leaving
        // it out altogether is what brings up the missing stock message.
        if (openingStock)
            writeRegister(t.ctx, "2024", "GCN", {});
        writeRegister(t.ctx, "2024", "CND", stock());
    }

    void open()
    {
        screen = std::make_unique<TFTRAVASI>(t.ctx);
        ShowActive(screen.get());
    }

    // Tests also use this to leave a field: moving the focus to another widget is what runs the
    // checks and sums of the one left behind.
    void enter(QWidget* w) { Enter(w); }
    // A failed ASSERT returns from this helper only, so the calling test goes on and the later
    // checks may fail as a consequence.
    void typeInto(QLineEdit* field, const QString& keys) { ASSERT_TRUE(TypeOver(field, keys)); }

    // The lot typed and shown, the rest of the worked example filled in as text: 20 kegs into
    // 1800 bottles.
    void fill()
    {
        TFTRAVASI& s = *screen;
        s.DATMOV->setText(QStringLiteral("10/03/2024"));
        // The lot has to come before the unload's figures: leaving it looks up the stock row and
        // fills in the degrees, the container type and the unit volume, which would overwrite
        // values set earlier.
        typeInto(s.LMOSTO, QStringLiteral("L1"));
        enter(s.NUMDOC);
        ASSERT_EQ(s.TBIRRA->text(), QStringLiteral("BIONDA"));
        s.NUMDOC->setText(QStringLiteral("12"));
        s.SGRAREA->setText(QStringLiteral("12"));
        // setChecked does not emit clicked, so choosing the type this way does not act as a user's
        // click would.
        s.SINIZIOGroup->button(2)->setChecked(true);
        s.SFINALE->setText(QStringLiteral("20"));
        s.SLITPRE->setText(QStringLiteral("30"));
        s.CGRAREA->setText(QStringLiteral("12"));
        s.CINIZIOGroup->button(0)->setChecked(true);
        s.CFINALE->setText(QStringLiteral("1800"));
        s.CLITPRE->setText(QStringLiteral("0,33"));
        // 20 x 30 = 600 l unloaded less 1800 x 0,33 = 594 l loaded leaves 6 l. It is set by hand
        // because the load's volume is put in as text and never left here.
        s.ZELITRI->setText(QStringLiteral("6"));
    }

    void confirm()
    {
        // The window is made active again first, since QApplication::focusWidget() is null without
        // an active window and the tests look at the focus after the checks. The handler is then
        // called directly, with no click on the button.
        ShowActive(screen.get());
        screen->BCONFClick();
    }

    QStringList messages() const { return t.prompt.messages(); }
    // The register without the stock written by the fixture.
    std::vector<MovementRecord> saved() const
    {
        std::vector<MovementRecord> records;
        // Type "C" drops the stock row of L1, and the lot drops L2 with its unload. Register order
        // is kept, so a saved transfer reads as unload, load and then waste, and callers index it
        // that way.
        for (const MovementRecord& m : readRegister(t.ctx, "2024", "CND"))
            if (m.LMOSTO.str() == "L1" && m.TIPMOV.str() != "C")
                records.push_back(m);
        return records;
    }

    // Declared before the screen so that it outlives it: members are destroyed in reverse order,
    // and the screen works on this context.
    TestContext t;
    std::unique_ptr<TFTRAVASI> screen;
};

// An exclusive group does not let its checked button be unchecked, so exclusivity is lifted for
// the loop and put back afterwards. The group is then left with checkedId() -1, as if no type had
// been chosen.
void clearChoice(QButtonGroup* group)
{
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

TEST(TransferScreen, KegsRackedIntoBottlesWithTheWasteOfTheDifference)
{
    Warehouse w;
    w.open();
    TFTRAVASI& s = *w.screen;
    EXPECT_EQ(s.objectName(), QStringLiteral("FTRAVASI"));
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Lavorazioni in deposito - scarico, carico in accisa sospesa"));
    // The date is typed without separators.
    w.typeInto(s.DATMOV, QStringLiteral("10032024"));
    w.enter(s.NUMDOC);
    EXPECT_EQ(s.NUMDOC->text(), QStringLiteral("12")); // the year's highest unload + 1
    w.typeInto(s.LMOSTO, QStringLiteral("l1"));
    w.enter(s.SGRAREA);
    EXPECT_EQ(s.LMOSTO->text(), QStringLiteral("L1"));
    EXPECT_EQ(s.TBIRRA->text(), QStringLiteral("BIONDA"));
    // The whole stock of L1, 600 l x 12 / 100, with nothing unloaded yet, hence also the maximum
    // of 20 kegs and 72 hl° below.
    EXPECT_EQ(s.MECUBI->text(), QStringLiteral("72"));
    EXPECT_EQ(s.KILOGR->text(), QStringLiteral("0"));
    EXPECT_EQ(s.SGRAREA->text(), QStringLiteral("12"));
    EXPECT_EQ(s.SINIZIOGroup->checkedId(), 2);
    EXPECT_EQ(s.SLITPRE->text(), QStringLiteral("30"));
    EXPECT_EQ(s.SLMAXCONT->text(), QStringLiteral("max 20"));
    EXPECT_EQ(s.SLMAXHLG->text(), QStringLiteral("max 72"));
    w.enter(s.SINIZIOGroup->button(2)); // leaving the degrees moves on to the container type
    EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join(QStringLiteral(" | ")).toStdString();
    w.typeInto(s.SFINALE, QStringLiteral("20"));
    w.enter(s.SLITPRE);
    w.enter(s.SANNOTA);
    // 20 kegs x 30 l = 600 l, and at 12 degrees 72 hl°. The unload's result then becomes the
    // ceiling for the load.
    EXPECT_EQ(s.SRESPRE->text(), QStringLiteral("600"));
    EXPECT_EQ(s.SLITRII->text(), QStringLiteral("72"));
    EXPECT_EQ(s.CLMAXHLG->text(), QStringLiteral("max 72"));
    w.typeInto(s.CGRAREA, QStringLiteral("12"));
    w.enter(s.CINIZIOGroup->button(0));
    EXPECT_EQ(QApplication::focusWidget(), s.CINIZIOGroup->button(0));
    // Arriving on the group leaves the focus on its button; it takes the click to choose the type
    // and move on to the number of containers.
    s.CINIZIOGroup->button(0)->click();
    EXPECT_EQ(QApplication::focusWidget(), s.CFINALE);
    w.typeInto(s.CFINALE, QStringLiteral("1800"));
    w.typeInto(s.CLITPRE, QStringLiteral("0,33"));
    w.enter(s.CANNOTA);
    // 1800 x 0,33 = 594 l, or 71,28 hl°. The waste takes the differences, 600 - 594 = 6 l and 72 -
    // 71,28 = 0,72 hl°, and its degrees follow from them: 0,72 x 100 / 6 = 12.
    EXPECT_EQ(s.CRESPRE->text(), QStringLiteral("594"));
    EXPECT_EQ(s.CLITRII->text(), QStringLiteral("71,28"));
    EXPECT_EQ(s.ZELITRI->text(), QStringLiteral("6"));
    EXPECT_EQ(s.ZLITRII->text(), QStringLiteral("0,72"));
    EXPECT_EQ(s.ZGRAREA->text(), QStringLiteral("12"));
    EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join(QStringLiteral(" | ")).toStdString();
    w.confirm();
    EXPECT_EQ(s.lastCheckCode(), 0);
    const auto saved = w.saved();
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].TIPMOV.str(), "I");
    EXPECT_EQ(saved[1].TIPMOV.str(), "K");
    EXPECT_EQ(saved[2].TIPMOV.str(), "Z");
    // Load and waste both point at the unload's number, not at each other. That link is what holds
    // the parts of a transfer together.
    EXPECT_EQ(saved[1].LinkNumber, saved[0].Number);
    EXPECT_EQ(saved[2].LinkNumber, saved[0].Number);
    EXPECT_EQ(saved[0].INIZIO, 2);
    EXPECT_EQ(saved[1].INIZIO, 0);
    EXPECT_DOUBLE_EQ(saved[0].LITRII, 72);
    EXPECT_DOUBLE_EQ(saved[1].LITRII, 71.28);
    EXPECT_DOUBLE_EQ(saved[2].ELITRI, 6);
    EXPECT_DOUBLE_EQ(saved[2].LITRII, 0.72);
    EXPECT_DOUBLE_EQ(saved[2].GRAREA, 12);
    EXPECT_EQ(saved[0].NUMDOC.str(), "12");
    // a new transfer leaves the screen open and cleared
    EXPECT_TRUE(s.isVisible());
    for (QLineEdit* f : {s.NUMDOC, s.LMOSTO, s.SFINALE, s.SLITRII, s.CFINALE, s.CLITPRE, s.ZELITRI, s.ZLITRII})
        EXPECT_TRUE(f->text().isEmpty()) << f->objectName().toStdString();
    EXPECT_EQ(s.SINIZIOGroup->checkedId(), -1);
    EXPECT_EQ(s.CINIZIOGroup->checkedId(), -1);
    EXPECT_EQ(QApplication::focusWidget(), s.DATMOV);
}

TEST(TransferScreen, ChecksInOrderPutTheFocusOnTheFaultyField)
{
    using Spoil = std::function<void(TFTRAVASI&)>;
    using Pick = std::function<QWidget*(TFTRAVASI&)>;
    // Each case starts from the valid transfer of fill() and spoils one field, so the code
    // returned is that of the first check to fail. Codes 1 to 3 are expected without a message.
    // The focus is given as a function because the widgets exist only once the case has opened its
    // own screen.
    const struct {
        int code;
        const char* message; // "" none
        Spoil spoil;
        Pick focus;
    } cases[] = {
        {1, "", [](TFTRAVASI& s) { s.DATMOV->setText(QStringLiteral("30/06/2019")); }, [](TFTRAVASI& s) { return s.DATMOV; }},
        {2, "", [](TFTRAVASI& s) { s.NUMDOC->clear(); }, [](TFTRAVASI& s) { return s.NUMDOC; }},
        {3, "", [](TFTRAVASI& s) { s.LMOSTO->setText(QStringLiteral("NOPE")); }, [](TFTRAVASI& s) { return s.LMOSTO; }},
        {4, "INDICA IL GRADO PLATO PER LO SCARICO", [](TFTRAVASI& s) { s.SGRAREA->setText(QStringLiteral("0")); },
         [](TFTRAVASI& s) { return s.SGRAREA; }},
        {5, "INDICA IL TIPO DI CONTENITORE DI SCARICO", [](TFTRAVASI& s) { clearChoice(s.SINIZIOGroup); },
         [](TFTRAVASI& s) { return s.SINIZIOGroup->button(0); }},
        {6, "INDICA IL NUMERO DEI CONTENITORI DI SCARICO", [](TFTRAVASI& s) { s.SFINALE->clear(); },
         [](TFTRAVASI& s) { return s.SFINALE; }},
        {7, "INDICA IL VOLUME UNITARIO DEL CONTENITORE DI SCARICO", [](TFTRAVASI& s) { s.SLITPRE->clear(); },
         [](TFTRAVASI& s) { return s.SLITPRE; }},
        {8, "valore MASSIMO: 99,99999", [](TFTRAVASI& s) { s.CGRAREA->setText(QStringLiteral("100")); },
         [](TFTRAVASI& s) { return s.CGRAREA; }},
        {9, "INDICA IL TIPO DI CONTENITORE DEL CARICO", [](TFTRAVASI& s) { clearChoice(s.CINIZIOGroup); },
         [](TFTRAVASI& s) { return s.CINIZIOGroup->button(0); }},
        {10, "INDICA IL NUMERO DEI CONTENITORI DEL CARICO", [](TFTRAVASI& s) { s.CFINALE->setText(QStringLiteral("0")); },
         [](TFTRAVASI& s) { return s.CFINALE; }},
        {11, "INDICA IL VOLUME UNITARIO DEL CONTENITORE DEL CARICO", [](TFTRAVASI& s) { s.CLITPRE->clear(); },
         [](TFTRAVASI& s) { return s.CLITPRE; }},
        // the waste litres emptied with 0,72 hl° of difference
        {12, "INDICA I LITRI SCARTATI", [](TFTRAVASI& s) { s.ZELITRI->clear(); }, [](TFTRAVASI& s) { return s.ZELITRI; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Warehouse w;
        w.open();
        w.fill();
        // Spoiled through setText or the group, without leaving the field, so the message comes
        // from the confirm and not from a check on leaving.
        c.spoil(*w.screen);
        w.confirm();
        EXPECT_EQ(w.screen->lastCheckCode(), c.code);
        // An empty string ends at its first character, so *c.message is 0 and no message is
        // expected.
        const QStringList expected = *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{};
        EXPECT_EQ(w.messages(), expected);
        EXPECT_EQ(QApplication::focusWidget(), c.focus(*w.screen));
        EXPECT_TRUE(w.saved().empty()) << "nothing saved, never a container type -1";
        EXPECT_TRUE(w.screen->isVisible());
    }
}

TEST(TransferScreen, AWasteIsWrittenOnlyWithLitresLeftOver)
{
    // At 12 degrees, 600 x 1 l is 72 hl°, equal to the unload, so no waste record is due. 1850 x
    // 0,33 = 610,5 l makes 73,26 hl°, over the 72 unloaded, and is refused. 1800 x 0,33 leaves 6 l
    // and 0,72 hl°, which gives the third record.
    const struct {
        const char* name;
        const char* containers;
        const char* volume;
        const char* waste; // nullptr: as proposed on leaving the load's volume
        int code;
        std::size_t records;
        QStringList messages;
    } cases[] = {
        {"load equal to the unload", "600", "1", nullptr, 0, 2, {}},
        // warned on leaving the load's volume, refused on confirming: never a negative waste
        {"load over the unload", "1850", "0,33", nullptr, 11, 0,
         {QStringLiteral("ATTENZIONE AGLI ETTOGRADI CARICATI"), QStringLiteral("ATTENZIONE AGLI ETTOGRADI CARICATI")}},
        {"less loaded", "1800", "0,33", nullptr, 0, 3, {}},
        {"waste litres typed", "1800", "0,33", "7", 0, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Warehouse w;
        w.open();
        w.fill();
        w.screen->CFINALE->setText(QString::fromLatin1(c.containers));
        w.typeInto(w.screen->CLITPRE, QString::fromLatin1(c.volume));
        w.enter(w.screen->CANNOTA); // the waste proposed
        // Typed after the load's volume has been left, because leaving it writes the proposed
        // waste over whatever the field held.
        if (c.waste)
            w.screen->ZELITRI->setText(QString::fromLatin1(c.waste));
        w.confirm();
        EXPECT_EQ(w.screen->lastCheckCode(), c.code);
        EXPECT_EQ(w.messages(), c.messages);
        const auto saved = w.saved();
        ASSERT_EQ(saved.size(), c.records);
        if (c.records == 3) {
            EXPECT_DOUBLE_EQ(saved[2].ELITRI, c.waste ? 7 : 6);
            EXPECT_DOUBLE_EQ(saved[2].LITRII, 0.72);
            // Typed litres change the waste's degrees, not its hectolitre-degrees: 0,72 x 100 / 7
            // = 10,29, saved as 10,3.
            EXPECT_DOUBLE_EQ(saved[2].GRAREA, c.waste ? 10.3 : 12);
        }
    }
}

// A transfer of 10 kegs of L1 into bottles of 0,5 l: 600 of them, or 590 and 5 l of waste.
std::vector<MovementRecord> transferRecords(bool withWaste)
{
    // The three stock records come first, so the unload is at index 3, the load at 4 and the
    // waste, when there is one, at 5. Their record numbers are one higher.
    std::vector<MovementRecord> cnd = stock();
    cnd.push_back(movement(4, "05/03/2024", "I", [](MovementRecord& m) {
        m.LMOSTO = "L1";
        m.NUMDOC = "7";
        m.TBIRRA = "BIONDA";
        m.GRAREA = 12;
        m.INIZIO = 2;
        m.FINALE = 10;
        m.LITPRE = 30;
        m.RESPRE = 300;
        m.LITRII = 36;
        m.ANNOTA = "SCARICO";
    }));
    // 590 x 0,5 = 295 l and 5 l of waste make up the 300 l unloaded; 600 bottles take them all.
    // The amounts balance as well: one bottle holds 0,5 x 12 / 100 = 0,06 hl°, so 35,4 + 0,6 = 36.
    const int bottles = withWaste ? 590 : 600;
    cnd.push_back(movement(5, "05/03/2024", "K", [bottles](MovementRecord& m) {
        m.LinkNumber = 4;
        m.LMOSTO = "L1";
        m.NUMDOC = "7";
        m.TBIRRA = "BIONDA";
        m.GRAREA = 12;
        m.INIZIO = 0;
        m.FINALE = bottles;
        m.LITPRE = 0.5;
        m.RESPRE = bottles * 0.5;
        m.LITRII = bottles * 0.06;
        m.ANNOTA = "CARICO";
    }));
    if (withWaste)
        cnd.push_back(movement(6, "05/03/2024", "Z", [](MovementRecord& m) {
            m.LinkNumber = 4;
            m.LMOSTO = "L1";
            m.NUMDOC = "7";
            m.TBIRRA = "BIONDA";
            m.GRAREA = 12;
            m.ELITRI = 5;
            m.LITRII = 0.6;
            m.ANNOTA = "SCARTO";
        }));
    return cnd;
}

TEST(TransferScreen, AModificationReplacesTheTransferWithOrWithoutItsWaste)
{
    // hadWaste says what is stored before, after how many records the transfer has once saved. Of
    // the 300 l unloaded, 590 bottles leave 5 l, 600 leave none and 580 leave 10 l, so a waste can
    // be kept, dropped or added.
    const struct {
        const char* name;
        bool hadWaste;
        const char* bottles;
        std::size_t after;
    } cases[] = {
        {"waste kept", true, "590", 3},
        {"waste dropped", true, "600", 2},
        {"without waste", false, "600", 2},
        {"waste added", false, "580", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Warehouse w;
        const std::vector<MovementRecord> cnd = transferRecords(c.hadWaste);
        // Takes the place of the register the constructor wrote, which held the stock alone.
        writeRegister(w.t.ctx, "2024", "CND", cnd);
        w.t.ctx.EditExisting = true;
        w.t.ctx.MovChosen = cnd[3];
        w.t.ctx.MovEdit2 = cnd[4];
        // Blanks the waste slot so that a transfer without waste opens with empty waste fields.
        // cnd[5] exists only when hadWaste is true, hence the condition on the next copy.
        InitMovement(w.t.ctx.MovEdit3);
        if (c.hadWaste)
            w.t.ctx.MovEdit3 = cnd[5];
        w.open();
        TFTRAVASI& s = *w.screen;
        EXPECT_EQ(s.windowTitle(), QStringLiteral("MODIFICA Lavorazioni in deposito - scarico, carico in accisa sospesa"));
        EXPECT_EQ(s.DATMOV->text(), QStringLiteral("05/03/2024"));
        EXPECT_EQ(s.NUMDOC->text(), QStringLiteral("7"));
        EXPECT_EQ(s.LMOSTO->text(), QStringLiteral("L1"));
        EXPECT_EQ(s.SFINALE->text(), QStringLiteral("10"));
        EXPECT_EQ(s.SINIZIOGroup->checkedId(), 2);
        EXPECT_EQ(s.SANNOTA->text(), QStringLiteral("SCARICO"));
        EXPECT_EQ(s.CFINALE->text(), QString::number(c.hadWaste ? 590 : 600));
        EXPECT_EQ(s.CINIZIOGroup->checkedId(), 0);
        EXPECT_EQ(s.CLITPRE->text(), QStringLiteral("0,5"));
        EXPECT_EQ(s.CANNOTA->text(), QStringLiteral("CARICO"));
        EXPECT_EQ(s.ZELITRI->text(), c.hadWaste ? QStringLiteral("5") : QString());
        EXPECT_EQ(s.ZANNOTA->text(), c.hadWaste ? QStringLiteral("SCARTO") : QString());
        // From the start, the stock of the lot as it is for the modification (the transfer left
        // out), not "Hlg condizionati 0 ... max 0" until the lot field is left again; the unload's
        // own figures stay.
        EXPECT_EQ(s.MECUBI->text(), QStringLiteral("72"));
        EXPECT_EQ(s.KILOGR->text(), QStringLiteral("0"));
        EXPECT_EQ(s.SLMAXHLG->text(), QStringLiteral("max 72"));
        EXPECT_EQ(s.SLMAXCONT->text(), QStringLiteral("max 20"));
        EXPECT_EQ(s.SGRAREA->text(), QStringLiteral("12"));
        EXPECT_EQ(s.SLITPRE->text(), QStringLiteral("30"));
        // the lot's stock leaves out the transfer being modified
        w.typeInto(s.LMOSTO, QStringLiteral("L1"));
        w.enter(s.SANNOTA);
        EXPECT_EQ(s.SLMAXCONT->text(), QStringLiteral("max 20"));
        s.SFINALE->setText(QStringLiteral("10"));
        // Only the number of bottles changes. Leaving the load's volume afterwards works out the
        // waste again, which drops the old 5 l, keeps them or proposes 10 l.
        w.typeInto(s.CFINALE, QString::fromLatin1(c.bottles));
        w.enter(s.CLITPRE);
        w.enter(s.CANNOTA);
        w.confirm();
        EXPECT_EQ(s.lastCheckCode(), 0);
        const auto saved = w.saved();
        ASSERT_EQ(saved.size(), c.after);
        EXPECT_EQ(saved[0].TIPMOV.str(), "I");
        EXPECT_EQ(saved[1].TIPMOV.str(), "K");
        EXPECT_EQ(saved[1].FINALE, QString::fromLatin1(c.bottles).toInt());
        // The transfer is written anew, so the links are compared with the number the unload has
        // now rather than with the old 4.
        for (std::size_t n = 1; n < saved.size(); ++n)
            EXPECT_EQ(saved[n].LinkNumber, saved[0].Number);
        if (c.after == 3) {
            EXPECT_EQ(saved[2].TIPMOV.str(), "Z");
        }
        EXPECT_EQ(readRegister(w.t.ctx, "2024", "CND").size(), 3 + c.after); // the old parts are gone
        // A modification closes the screen once saved, whereas a new transfer leaves it open for
        // the next one.
        EXPECT_FALSE(s.isVisible());
    }
}

TEST(TransferScreen, MissingOpeningStockIsToldAndTheScreenStaysOpen)
{
    Warehouse w(false);
    w.open();
    w.typeInto(w.screen->DATMOV, QStringLiteral("10032024"));
    w.enter(w.screen->NUMDOC);
    EXPECT_EQ(w.messages(), QStringList{QStringLiteral("Non è stata calcolata la giacenza iniziale")});
    // The screen asked for is recorded by name, so the test sees that the opening stock screen was
    // called for after the message.
    EXPECT_EQ(w.t.screens.shown, QStringList{QStringLiteral("TFGIACENZE")});
    EXPECT_TRUE(w.screen->isVisible());
}

TEST(TransferScreen, AnUnknownLotOpensTheListOfProductsInStock)
{
    Warehouse w;
    QString letter;
    // Stands in for the user's choice in the list: it runs when that screen is asked for and
    // leaves the chosen record number in the context. The letter is copied at that moment, as it
    // is the value the list would have seen. It has to be registered before the lot is left.
    w.t.screens.actions[QStringLiteral("TFSCEGLIMOVIMENTO")] = [&w, &letter] {
        letter = w.t.ctx.ModeLetter;
        w.t.ctx.ChosenRecordNo = 2; // L2's bottles
    };
    w.open();
    w.typeInto(w.screen->DATMOV, QStringLiteral("10032024"));
    w.typeInto(w.screen->LMOSTO, QStringLiteral("XX"));
    w.enter(w.screen->SGRAREA);
    EXPECT_EQ(w.t.screens.shown, QStringList{QStringLiteral("TFSCEGLIMOVIMENTO")});
    EXPECT_EQ(letter, QStringLiteral("4"));
    EXPECT_EQ(w.screen->LMOSTO->text(), QStringLiteral("L2"));
    // 100 bottles less the 10 already racked leaves 90, and 90 x 0,5 x 13 / 100 = 5,85 hl°.
    EXPECT_EQ(w.screen->SLMAXCONT->text(), QStringLiteral("max 90"));
    EXPECT_EQ(w.screen->SLMAXHLG->text(), QStringLiteral("max 5,85"));
    EXPECT_EQ(w.screen->SINIZIOGroup->checkedId(), 0);
    EXPECT_EQ(w.screen->SLITPRE->text(), QStringLiteral("0,5"));
}

TEST(TransferScreen, FieldChecksOnLeaving)
{
    using Pick = std::function<QWidget*(TFTRAVASI&)>;
    // The field is a pointer to member, since every case opens its own screen. Some values are
    // refused and keep the focus in the field, such as 0 containers. Others only warn and let it
    // move on: 21 kegs against 20 in stock, or 31 l, which makes 20 x 31 = 620 l and 74,4 hl°
    // against 72.
    const struct {
        QLineEdit* TFTRAVASI::*field;
        const char* keys;
        const char* message;
        Pick focus;
    } cases[] = {
        {&TFTRAVASI::SGRAREA, "100", "valore MASSIMO: 99,99999", [](TFTRAVASI& s) { return s.SGRAREA; }},
        {&TFTRAVASI::SGRAREA, "5", "CONTROLLA IL VALORE DEL GRADO PLATO DELLO SCARICO",
         [](TFTRAVASI& s) { return s.SINIZIOGroup->button(2); }},
        {&TFTRAVASI::SFINALE, "0", "INDICA IL NUMERO DEI CONTENITORI DI SCARICO", [](TFTRAVASI& s) { return s.SFINALE; }},
        {&TFTRAVASI::SFINALE, "21", "ATTENZIONE AL NUMERO DEI CONTENITORI DI SCARICO", [](TFTRAVASI& s) { return s.SANNOTA; }},
        {&TFTRAVASI::SLITPRE, "31", "ATTENZIONE AGLI ETTOGRADI SCARICATI", [](TFTRAVASI& s) { return s.SANNOTA; }},
        {&TFTRAVASI::SLITPRE, "0", "INDICA IL VOLUME UNITARIO DEL CONTENITORE DI SCARICO",
         [](TFTRAVASI& s) { return s.SLITPRE; }},
        {&TFTRAVASI::CGRAREA, "0,05", "INDICA IL GRADO PLATO PER IL CARICO", [](TFTRAVASI& s) { return s.CGRAREA; }},
        {&TFTRAVASI::CFINALE, "0", "INDICA IL NUMERO DEI CONTENITORI DEL CARICO", [](TFTRAVASI& s) { return s.CFINALE; }},
        {&TFTRAVASI::CLITPRE, "0", "INDICA IL VOLUME UNITARIO DEL CONTENITORE DEL CARICO",
         [](TFTRAVASI& s) { return s.CLITPRE; }},
    };
    for (const auto& c : cases) {
        Warehouse w;
        w.open();
        w.fill();
        // Settles the focus on the notes and shows that the filled screen raises no message by
        // itself, so the one expected below is due to the keys typed.
        w.enter(w.screen->SANNOTA);
        ASSERT_TRUE(w.messages().isEmpty()) << w.messages().join(QStringLiteral(" | ")).toStdString();
        QLineEdit* field = (*w.screen).*c.field;
        w.typeInto(field, QString::fromLatin1(c.keys));
        w.enter(w.screen->SANNOTA);
        EXPECT_EQ(w.messages(), QStringList{QString::fromUtf8(c.message)}) << c.keys;
        EXPECT_EQ(QApplication::focusWidget(), c.focus(*w.screen)) << field->objectName().toStdString() << " " << c.keys;
    }
}

TEST(TransferScreen, LeavingAContainerTypeUnchosenStops)
{
    // Run for the unload's group and then for the load's. No lot is typed, because its stock row
    // would choose the unload's type and the check would have nothing to report.
    for (QButtonGroup* TFTRAVASI::*group : {&TFTRAVASI::SINIZIOGroup, &TFTRAVASI::CINIZIOGroup}) {
        Warehouse w;
        w.open();
        w.typeInto(w.screen->DATMOV, QStringLiteral("10032024"));
        QButtonGroup* types = (*w.screen).*group;
        w.enter(types->button(0));
        w.enter(w.screen->ZANNOTA);
        ASSERT_EQ(w.messages().size(), 1);
        // The two groups end the message differently, so only the shared beginning is compared.
        EXPECT_TRUE(w.messages()[0].startsWith(QStringLiteral("INDICA IL TIPO DI CONTENITORE")));
        EXPECT_EQ(QApplication::focusWidget(), types->button(0));
    }
}

// The warning of a load over the unload is a real modal message box, shown while the focus moves
// out of the load's unit volume; the confirm then refuses the transfer with the same words.
TEST(TransferScreen, LoadOverTheUnloadWarnsWithARealMessageBox)
{
    TempDir dir;
    // The context is put together by hand to have a prompt that opens real boxes; TestContext
    // brings one that only records the messages.
    platform::QtPrompt prompt(QStringLiteral("Quernaldo"));
    FixedClock clock;
    Context ctx(prompt, clock);
    UseFolders(ctx, dir);
    RecordingScreens screens;
    ctx.attach(screens);
    writeRegister(ctx, "2024", "GCN", {});
    writeRegister(ctx, "2024", "CND", stock());

    TFTRAVASI screen(ctx);
    ShowActive(&screen);
    ASSERT_TRUE(TypeOver(screen.DATMOV, QStringLiteral("10032024")));
    ASSERT_TRUE(TypeOver(screen.LMOSTO, QStringLiteral("L1")));
    ASSERT_TRUE(TypeOver(screen.SFINALE, QStringLiteral("20")));
    ASSERT_TRUE(TypeOver(screen.CGRAREA, QStringLiteral("12")));
    screen.CINIZIOGroup->button(0)->setFocus(Qt::MouseFocusReason);
    screen.CINIZIOGroup->button(0)->click();
    ASSERT_EQ(QApplication::focusWidget(), screen.CFINALE);
    // Goes to whichever widget has the focus, hence the check just before that the click moved it
    // to CFINALE.
    ASSERT_TRUE(TypeKeys(QStringLiteral("1850")));
    ASSERT_TRUE(TypeOver(screen.CLITPRE, QStringLiteral("0,33")));

    QStringList shown;
    QTimer closer;
    // A modal box runs its own event loop and holds up the call that opened it, so nothing after
    // sendEvent would run until it is closed. The timer still fires inside that loop, notes the
    // text and accepts the box.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown.push_back(box->text());
            box->accept();
        }
    });
    // Started before Enter is sent and stopped only after the confirm, as both open a box that has
    // to be closed.
    closer.start(20);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(screen.CLITPRE, &enter); // Enter moves on to the notes

    EXPECT_EQ(shown, QStringList{QStringLiteral("ATTENZIONE AGLI ETTOGRADI CARICATI")});
    // The window's own focus widget is read here, not the application's, so the result does not
    // depend on which window is active after the box has closed.
    EXPECT_EQ(screen.focusWidget(), screen.CANNOTA);
    // 600 - 1850 x 0,33 = -10,5 l and 72 - 73,26 = -1,26 hl°. The negative difference is shown,
    // but no degrees are worked out from it.
    EXPECT_EQ(screen.ZELITRI->text(), QStringLiteral("-10,5"));
    EXPECT_EQ(screen.ZLITRII->text(), QStringLiteral("-1,26"));
    EXPECT_TRUE(screen.ZGRAREA->text().isEmpty());
    // Confirming refuses it with the same words and puts the focus back on the load's volume.
    screen.BCONFClick();
    closer.stop();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("ATTENZIONE AGLI ETTOGRADI CARICATI"),
                                  QStringLiteral("ATTENZIONE AGLI ETTOGRADI CARICATI")}));
    EXPECT_EQ(screen.lastCheckCode(), 11);
    EXPECT_EQ(screen.focusWidget(), screen.CLITPRE);
    EXPECT_EQ(readRegister(ctx, "2024", "CND").size(), 3u); // nothing saved
}

} // namespace

// The keyboard alone, from the date to CONFERMA: the lot typed in small letters and left with Enter
// shows its stock row, Enter moves through both sides and their container types (Space chooses the
// load's), and Enter on CONFERMA saves the unload, the load and the waste.
TEST(TransferScreen, TheKeyboardAloneGoesFromTheDateToTheSave)
{
    Warehouse w;
    w.open();
    ASSERT_EQ(QApplication::focusWidget(), w.screen->DATMOV);
    // A number typed over the one proposed on arrival replaces it.
    ASSERT_TRUE(TypeKeys(QStringLiteral("\r9\rl1\r")));
    EXPECT_EQ(w.screen->TBIRRA->text(), QStringLiteral("BIONDA"));
    EXPECT_EQ(QApplication::focusWidget(), w.screen->SGRAREA);
    // The degrees are left as the stock row filled them in, and so is the keg type on the way.
    ASSERT_TRUE(TypeKeys(QStringLiteral("\r")));
    EXPECT_EQ(QApplication::focusWidget(), w.screen->SINIZIOGroup->button(2)); // the row's kegs
    // Enter leaves the type, 20 is the number of kegs, the next Enters keep the row's 30 l and
    // pass the notes, and 12 is the load's degrees.
    ASSERT_TRUE(TypeKeys(QStringLiteral("\r20\r\r\r12\r")));
    EXPECT_EQ(QApplication::focusWidget(), w.screen->CINIZIOGroup->button(0));
    // The leading space chooses bottles and moves on to their number; leaving 0,33 with Enter is
    // what proposes the 6 l of waste.
    ASSERT_TRUE(TypeKeys(QStringLiteral(" 1800\r0,33\r\r")));
    EXPECT_EQ(w.screen->ZELITRI->text(), QStringLiteral("6"));
    ASSERT_TRUE(TypeKeys(QStringLiteral("\r\r\r")));
    const std::vector<MovementRecord> saved = w.saved();
    ASSERT_EQ(saved.size(), 3u) << w.messages().join(u'|').toStdString();
    EXPECT_EQ(saved[0].TIPMOV.str(), "I");
    EXPECT_EQ(saved[0].FINALE, 20);
    // The 9 typed, not the 12 proposed on leaving the date.
    EXPECT_EQ(saved[0].NUMDOC.toQString().trimmed(), QStringLiteral("9"));
    EXPECT_EQ(saved[1].TIPMOV.str(), "K");
    EXPECT_EQ(saved[1].FINALE, 1800);
    EXPECT_EQ(saved[2].TIPMOV.str(), "Z");
    EXPECT_EQ(saved[2].ELITRI, 6);
    // No other screen was asked for: the lot in small letters was found without the list of
    // products.
    EXPECT_TRUE(w.t.screens.shown.isEmpty());
    EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join(u'|').toStdString();
}
