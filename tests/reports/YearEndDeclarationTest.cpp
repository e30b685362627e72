/*
 * Checks the year-end declaration in three layers: the figures computed from the register files,
 * the letter drawn from ready-made texts, and the screen that joins the two. The figure tests
 * write MPR, CTT and CND registers for several years and ask ComputeYearEndFigures for a balance
 * date. The letter tests use no registers: they pass DeclarationTexts to DrawYearEndDeclaration
 * and look at the drawn texts and their positions. The screen tests depend on the order of focus
 * changes, because the figures are computed when the focus leaves the date, and confirming turns
 * the fields into a PDF and hands over to TFINVIA_PEC.
 */
#include "reports/TFBILANCIO.h"
#include "reports/YearEndDeclaration.h"

#include "customs/LetterRenderer.h"
#include "prints/FakeMeasurer.h"
#include "prints/PackagedRegister.h"
#include "prints/PdfTools.h"
#include "prints/ReportFrame.h"
#include "reports/LotSituations.h"
#include "reports/ReportsFixtures.h"
#include "store/FileIo.h"
#include "store/UserFile.h"
#include "support/Fixtures.h"
#include "support/Keys.h"
#include "support/RealMessageBoxes.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace reports;
using reports_testing::AllTexts;
using store::MovementRecord;
using testing_support::day;
using testing_support::load;
using testing_support::movement;
using testing_support::TestContext;
using testing_support::writeRegister;

// The note decides whether the kilograms count as used for brewing: in the tests below "COTTA N.5"
// enters KILOGR and "RESO AL FORNITORE" does not, while both leave the raw material stock.
MovementRecord Unload(int number, const char* date, double kilograms, const char* note)
{
    MovementRecord m = testing_support::unload(number, date, "MALTO", kilograms);
    m.ANNOTA = note;
    return m;
}

// The degrees matter for MECUBI, which is litres times degrees over 100. Type "C" is a brew that
// adds wort; the one "S" record written with this helper adds none.
MovementRecord Brew(int number, const char* date, double litres, double plato, const char* type = "C")
{
    return movement(number, date, type, [&](MovementRecord& m) {
        m.LITRII = litres;
        m.GRAREA = plato;
        m.LMOSTO = "L1";
        m.TBIRRA = "BIONDA";
    });
}

// The litres and the waste go to different fields, so a waste record can be written with 0 litres.
// Its waste then lowers the wort stock and leaves the packaged stock alone.
MovementRecord Packaged(int number, const char* date, const char* type, double litres, double waste = 0)
{
    return movement(number, date, type, [&](MovementRecord& m) {
        m.RESPRE = litres;
        m.ELITRI = waste;
        m.LMOSTO = "L1";
    });
}

// Five years of registers around a balance date of 30/06/2024.
void WriteDeclarationRegisters(const TestContext& t)
{
    // There are no files for 2020, 2021 and 2022, so the stock sums also have to step over missing
    // years to reach this load of 1000 kg.
    writeRegister(t.ctx, "2019", "MPR", {load(1, "01/03/2019", "MALTO", 1000)});
    // A brew unload of an earlier year: it lowers the raw material stock but must stay out of the
    // balance year's KILOGR.
    writeRegister(t.ctx, "2023", "MPR", {Unload(1, "05/05/2023", 500, "SCARICO AUTOMATICO COTTA N.1")});
    // The load of 200.000004 makes the plain sum 590.000004, while the test expects 590, so the
    // stock has to come out rounded. The two movements of 01/07 lie one day past the date and
    // would change the result if the date were not checked record by record.
    writeRegister(t.ctx, "2024", "MPR",
                  {load(1, "10/01/2024", "MALTO", 200.000004), Unload(2, "30/06/2024", 100, "COTTA N.5"),
                   Unload(3, "30/06/2024", 10, "RESO AL FORNITORE"), Unload(4, "01/07/2024", 50, "COTTA N.6"),
                   load(5, "01/07/2024", "MALTO", 999)});
    // The "S" record of 500 l is there to be left out: counting it would raise the wort stock by
    // 500.
    writeRegister(t.ctx, "2023", "CTT", {Brew(1, "10/03/2023", 1000, 12), Brew(2, "11/03/2023", 500, 0, "S")});
    // Same register, one brew on the balance date and one the day after, to pin the limit as
    // inclusive.
    writeRegister(t.ctx, "2024", "CTT", {Brew(1, "30/06/2024", 500, 10), Brew(2, "01/07/2024", 800, 12)});
    // The "Z" record carries 20 l of waste and no packaged litres. It has no LinkNumber, unlike
    // the waste of a racking further down, and it is taken from the wort.
    writeRegister(t.ctx, "2023", "CND",
                  {Packaged(1, "20/03/2023", "C", 600), Packaged(2, "21/03/2023", "S", 200),
                   Packaged(3, "22/03/2023", "Z", 0, 20)});
    // On the balance date "C" and "R" add to the packaged stock, "E" and "I" take from it. The
    // sale "S" falls on the next day, so salesSeen cannot come from it.
    writeRegister(t.ctx, "2024", "CND",
                  {Packaged(1, "30/06/2024", "C", 300), Packaged(2, "30/06/2024", "R", 10), Packaged(3, "30/06/2024", "E", 50),
                   Packaged(4, "30/06/2024", "I", 40), Packaged(5, "01/07/2024", "C", 100),
                   Packaged(6, "01/07/2024", "S", 70)});
}

// value() throws when the text is refused, so a mistyped date in a test fails it at once instead
// of giving figures for some other day.
BalanceDate Date(const char* text)
{
    return ReadBalanceDate(QString::fromLatin1(text)).value();
}

TEST(YearEndFigures, TheYearsFiguresCountTheBalanceYearAndTheStocksEveryYearUpToTheDate)
{
    TestContext t;
    WriteDeclarationRegisters(t);
    const YearEndFigures f = ComputeYearEndFigures(t.ctx.RegistersFolder, Date("30/06/2024"));
    // The sum is 590. It starts from the 2019 load, because a stock needs the whole history,
    // whereas the next figures are totals of one year.
    EXPECT_DOUBLE_EQ(f.LITRII, 1000 - 500 + 200 - 100 - 10) << "raw materials: every load and unload since 2019";
    // Of the three 2024 unloads, the 10 kg returned to the supplier fail on the note and the 50 kg
    // of 01/07 fail on the date. The 500 kg of 2023 belong to another year.
    EXPECT_DOUBLE_EQ(f.KILOGR, 100) << "only the brew unloads of 2024 up to the date";
    EXPECT_DOUBLE_EQ(f.MECUBI, 50) << "500 l at 10 degrees; the next day's brew does not count";
    // 580 l: the brews of 1000 l and 500 l less packaging of 600 l and 300 l and the 20 l of
    // waste. The "R" record of 10 l is not packaging from wort and takes nothing away here.
    EXPECT_DOUBLE_EQ(f.ELITRI, 1000 + 500 - 600 - 20 - 300) << "wort: brews less packaging and waste";
    EXPECT_DOUBLE_EQ(f.RESPRE, 300);
    // 620 l. The 20 l of waste are absent from this sum, since they were already taken from the
    // wort; subtracting them here too would count the same loss twice.
    EXPECT_DOUBLE_EQ(f.GRAREA, 600 - 200 + 300 + 10 - 50 - 40) << "the transfer's unload leaves the stock too";
    // No "S" record of 2024 is dated by the 30th, so the flag comes from that day's "E" or "I"
    // records.
    EXPECT_TRUE(f.salesSeen);

    // The day before: the balance date's movements drop out.
    const YearEndFigures before = ComputeYearEndFigures(t.ctx.RegistersFolder, Date("29/06/2024"));
    // The year's totals fall to zero because the brew unload and the packaging of 2024 are both
    // dated on the 30th itself.
    EXPECT_DOUBLE_EQ(before.KILOGR, 0);
    EXPECT_DOUBLE_EQ(before.RESPRE, 0);
    EXPECT_FALSE(before.salesSeen) << "the only 2024 transfer is on the 30th";
}

TEST(YearEndFigures, TheWortInStockKeepsTheBeerLostWhileRackingPackagedProduct)
{
    TestContext t;
    testing_support::writeRackingExample(t.ctx, "2025");
    const YearEndFigures f = ComputeYearEndFigures(t.ctx.RegistersFolder, Date("31/03/2025"));
    // Taking the racking loss from the wort as well would give 394. The loss belongs to the
    // packaged stock, which the next test expects at 594 for the same example.
    EXPECT_DOUBLE_EQ(f.ELITRI, 400) << "1000 l brewed, 600 l packaged: the racking's 6 l were packaged beer";
    EXPECT_DOUBLE_EQ(f.RESPRE, 600);
    EXPECT_DOUBLE_EQ(f.MECUBI, 120);
}

// Containers of lot L1 at 12 degrees: `count` of `volume` litres each.
MovementRecord Containers(int number, const char* date, const char* type, int container, int count, double volume,
                          std::int32_t link = 0)
{
    // Litres and degrees are derived from the count, so the records stay consistent: 20 kegs of 30
    // l give RESPRE 600 and LITRII 600 * 12 / 100 = 72. A link of 0 leaves the record untied to
    // any other.
    return movement(number, date, type, [&](MovementRecord& m) {
        m.LMOSTO = "L1";
        m.TBIRRA = "BIONDA";
        m.GRAREA = 12;
        m.INIZIO = container;
        m.FINALE = count;
        m.LITPRE = volume;
        m.RESPRE = count * volume;
        m.LITRII = m.RESPRE * 12 / 100;
        m.LinkNumber = link;
    });
}

// The packaged stock the declaration states is the packaged register's and the packaged stock by
// lot's: a racking counts by its unload and its load, so the beer it lost leaves the stock once.
TEST(YearEndFigures, ThePackagedStockAfterARackingIsThePackagedRegistersStock)
{
    const struct {
        const char* what;
        std::function<void(const TestContext&)> write;
        const char* stock;
    } cases[] = {
        {"600 l of kegs, one sold, ten racked into 890 bottles of 0,33 l",
         [](const TestContext& t) {
             // 600 l are loaded, 30 sold and 300 taken out for racking; 890 * 0.33 = 293.7 come
             // back as bottles. That leaves 600 - 30 - 300 + 293.7 = 563.7. Subtracting the waste
             // record too would give 557.4.
             writeRegister(t.ctx, "2025", "CND",
                           {Containers(1, "20/01/2025", "C", 2, 20, 30), Containers(2, "10/02/2025", "S", 2, 1, 30),
                            Containers(3, "10/03/2025", "I", 2, 10, 30), Containers(4, "10/03/2025", "K", 0, 890, 0.33, 3),
                            movement(5, "10/03/2025", "Z", [](MovementRecord& m) {
                                m.LMOSTO = "L1";
                                // Both the bottles' load and this waste record point at movement
                                // 3, the kegs' unload, which marks the loss as part of that
                                // racking.
                                m.LinkNumber = 3;
                                // 300 l out less 293.7 l in.
                                m.ELITRI = 6.3;
                                // The same loss in hectolitre-degrees: 6.3 * 12 / 100.
                                m.LITRII = 0.756;
                            })});
         },
         "563,7"},
        {"20 kegs of 30 l racked into 1800 bottles of 0,33 l",
         [](const TestContext& t) { testing_support::writeRackingExample(t.ctx, "2025"); }, "594"},
    };
    // Three separate calculations have to agree with one expected text: the declaration, the
    // packaged register's carry-over and the stock by lot. A change to how one of them treats
    // rackings shows up here as a difference.
    for (const auto& c : cases) {
        TestContext t;
        c.write(t);
        const YearEndFigures f = ComputeYearEndFigures(t.ctx.RegistersFolder, Date("31/03/2025"));
        // Compared as formatted text, because sums of 0.33 l bottles are not exact in binary and
        // the declaration shows the formatted value anyway.
        EXPECT_EQ(FigureText(f.GRAREA), QString::fromLatin1(c.stock)) << c.what;

        // The register's stock carried into the day after the date.
        std::vector<MovementRecord> year = testing_support::readRegister(t.ctx, "2025", "CND");
        for (MovementRecord& r : year)
            store::TrimMovement(r);
        const prints::PackagedCarryOver carried
            = prints::ComputePackagedCarryOver({}, year, day("01/04/2025"), std::nullopt, false);
        EXPECT_EQ(FigureText(carried.litres), QString::fromLatin1(c.stock)) << c.what;

        // The containers left by lot, container and size, in litres.
        double litres = 0;
        // In the first case 20 - 1 - 10 = 9 kegs of 30 l and 890 bottles of 0.33 l remain: 270 +
        // 293.7 = 563.7.
        for (const StockGroup& g : ComputePackagedStock(t.ctx.RegistersFolder, t.ctx.TempFolder, day("31/03/2025"), {}))
            litres += g.stock() * g.volume;
        EXPECT_EQ(FigureText(litres), QString::fromLatin1(c.stock)) << c.what;
    }
}

TEST(YearEndFigures, SalesSeenIsDecidedByTheBalanceYearsFileAlone)
{
    TestContext t;
    writeRegister(t.ctx, "2023", "CND", {Packaged(1, "20/03/2023", "C", 600), Packaged(2, "21/03/2023", "S", 200)});
    // The 2023 sale does not help: with the balance year's file absent the flag stays false,
    // although the stock still counts 2023.
    EXPECT_FALSE(ComputeYearEndFigures(t.ctx.RegistersFolder, Date("31/12/2024")).salesSeen)
        << "the 2024 file is missing";
    writeRegister(t.ctx, "2024", "CND", {Packaged(1, "20/03/2024", "C", 100), Packaged(2, "21/03/2024", "R", 5)});
    const YearEndFigures f = ComputeYearEndFigures(t.ctx.RegistersFolder, Date("31/12/2024"));
    // Packaging and an "R" record are no sale or transfer, so a 2024 file holding just these
    // leaves the flag false.
    EXPECT_FALSE(f.salesSeen);
    // 705 l, with the 2023 movements included: the year restriction applies to the flag and not to
    // the stock.
    EXPECT_DOUBLE_EQ(f.GRAREA, 600 - 200 + 100 + 5);
    // The same files with a date in 2023 give true, because the sale now lies in the balance year.
    EXPECT_TRUE(ComputeYearEndFigures(t.ctx.RegistersFolder, Date("31/12/2023")).salesSeen);
}

TEST(YearEndFigures, ADateBefore2019ReadsThe2019FilesAndFindsNothing)
{
    TestContext t;
    writeRegister(t.ctx, "2019", "CTT", {Brew(1, "10/03/2019", 1000, 12)});
    writeRegister(t.ctx, "2019", "MPR", {load(1, "01/03/2019", "MALTO", 1000)});
    const BalanceDate date = Date("31/12/2018");
    // The balance year is held at 2019 even for an earlier date. The 2019 files are then read, but
    // their March movements are later than 31/12/2018, so the date check alone brings every figure
    // to zero.
    EXPECT_EQ(date.balanceYear, 2019);
    const YearEndFigures f = ComputeYearEndFigures(t.ctx.RegistersFolder, date);
    for (const double figure : {f.RESPRE, f.ELITRI, f.LITRII, f.GRAREA, f.KILOGR, f.MECUBI})
        EXPECT_EQ(figure, 0);
}

TEST(YearEndFigures, OnlyDatesInRangeAreBalanceDates)
{
    // Refused are an empty text, the blank date mask, a day and a month that do not exist, a year
    // past 2100 and letters. The next line accepts the last day of 2100, which fixes the upper
    // limit.
    for (const char* text : {"", "  /  /    ", "31/02/2024", "12/13/2024", "01/01/2101", "AB/CD/EFGH"})
        EXPECT_FALSE(ReadBalanceDate(QString::fromLatin1(text))) << text;
    EXPECT_EQ(Date("31/12/2100").balanceYear, 2100);
    // Year first and zero-padded; the screen tests find the PDF under this name in the BILANCI
    // folder.
    EXPECT_EQ(DeclarationName(day("05/01/2025")), QStringLiteral("2025_01_05"));
}

// ---- The letter ----------------------------------------------------------------------------------

DeclarationTexts Texts()
{
    DeclarationTexts t;
    t.dateText = QStringLiteral("31/12/2024");
    // The leading space is deliberate: the letter must read "pari a: 12.000 litri" with a single
    // space, so the text is trimmed before it is placed in the line.
    t.RESPRE = QStringLiteral(" 12.000");
    t.ELITRI = QStringLiteral("1.500");
    t.LITRII = QStringLiteral("2.250,5");
    t.GRAREA = QStringLiteral("800");
    t.KILOGR = QStringLiteral("3.000");
    t.MECUBI = QStringLiteral("1.500");
    t.notes = QStringLiteral("GAS METANO");
    return t;
}

// drawn, when given, receives what DrawYearEndDeclaration returned, so a test can tell a refused
// page from a letter that merely lacks a text.
prints::ReportDocument Letter(const DeclarationTexts& texts, bool* drawn = nullptr, QPageSize paper = QPageSize(QPageSize::A4))
{
    static testing_support::FakeMeasurer measurer;
    store::UserRecord company;
    store::InitUserRecord(company);
    company.DENOM1 = "BIRRIFICIO";
    company.CACCI1 = "IT00ABC";
    prints::ReportJob job;
    job.format.paper = paper;
    job.format.orientation = prints::Orientation::Portrait;
    return prints::GenerateDocument(job, measurer, [&](prints::ReportCanvas& canvas) {
        const bool done = DrawYearEndDeclaration(canvas, company, QImage(), texts);
        if (drawn)
            *drawn = done;
    });
}

// A missing text is recorded as a failure and a static empty operation is returned, so the
// reference stays valid and the caller's position checks can still run.
const prints::DrawOp& TextStarting(const prints::ReportPage& page, const QString& start)
{
    for (const prints::DrawOp* op : page.texts())
        if (op->text.startsWith(start))
            return *op;
    ADD_FAILURE() << "no text starting with " << start.toStdString();
    static prints::DrawOp none;
    return none;
}

TEST(YearEndLetter, TheFiguresAsTheFieldsHoldThemWithTheYieldsAndTheEnergyNotes)
{
    const prints::ReportDocument d = Letter(Texts());
    ASSERT_EQ(d.pages.size(), 1u);
    const QStringList texts = AllTexts(d);
    // Row height used for the expected positions: row 40 is at 40 * 0.3125 = 12.5.
    const double LH = 10.0 / 32;
    // The yields come from the two texts above them: 1500 / 3000 = 0,50 and 3000 / 1500 = 2,00.
    // The other amounts appear exactly as typed, thousands point and decimal comma included.
    for (const char* line :
         {"OGGETTO: microbirrifici, bilancio annuale 2024 di MATERIA ed ENERGETICO previsto dal DM 4 giugno 2019",
          "In ottemperanza a quanto previsto dal DM 4 giugno 2019 si dichiara e comunica:",
          "   come birra finita condizionata nel 2024, è pari a: 12.000 litri;",
          "   - litri di birra condizionata in giacenza in deposito al 31/12/2024: 800 litri;",
          "   - litri di mosto/birra in maturazione nei serbatoi del deposito al 31/12/2024: 1.500 litri;",
          "   - chilogrammi di materie prime amidacee giacenti in deposito al 31/12/2024: 2.250,5 kg;",
          "   ettogradi di mosto prodotti 1.500 impiegando 3.000 kg di materie prime amidacee",
          "   resa HLG/KG =0,50    resa KG/HLG =2,00;", "4) il bilancio 2024 di energia (art.7 comma 3):", "GAS METANO"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(line))) << line;
    const prints::ReportPage& page = d.pages[0];
    const prints::DrawOp& heading = TextStarting(page, QStringLiteral("4) il bilancio"));
    EXPECT_DOUBLE_EQ(heading.y, 40 * LH);
    EXPECT_DOUBLE_EQ(page.findText(QStringLiteral("GAS METANO"))->y, 41 * LH) << "the notes follow at once";
}

TEST(YearEndLetter, WithoutProductionNoYieldsAndNoEnergyHeadingAndAnEmptyPackagedStockEndsTheLine)
{
    DeclarationTexts texts = Texts();
    // With no production there is nothing to divide by, so the yield line must disappear, and the
    // energy heading goes with it.
    texts.MECUBI = QStringLiteral("0");
    // The screen leaves this field empty when the year has no sale or transfer. The letter keeps
    // the line and just puts nothing between the colon and "litri", which gives the two spaces
    // expected below.
    texts.GRAREA.clear();
    const prints::ReportDocument d = Letter(texts);
    const QStringList all = AllTexts(d);
    EXPECT_FALSE(all.join(u'\n').contains(QStringLiteral("resa HLG/KG")));
    EXPECT_FALSE(all.join(u'\n').contains(QStringLiteral("4) il bilancio")));
    EXPECT_TRUE(all.contains(QStringLiteral("   - litri di birra condizionata in giacenza in deposito al 31/12/2024:  litri;")));
    const prints::ReportPage& page = d.pages[0];
    const double LH = 10.0 / 32;
    // The production line stands on row 36 and the notes close up to row 37, instead of row 41 as
    // in the full letter.
    EXPECT_DOUBLE_EQ(TextStarting(page, QStringLiteral("   ettogradi")).y, 36 * LH);
    EXPECT_DOUBLE_EQ(page.findText(QStringLiteral("GAS METANO"))->y, 37 * LH);
}

TEST(YearEndLetter, WithoutNotesTheSignatureStandsSixLinesBelowTheLastLine)
{
    static testing_support::FakeMeasurer measurer;
    DeclarationTexts texts = Texts();
    texts.notes.clear();
    QImage signature(96, 48, QImage::Format_RGB32);
    signature.fill(Qt::black);
    const prints::ReportDocument d = prints::GenerateLetter(
        [&](prints::ReportCanvas& canvas) { DrawYearEndDeclaration(canvas, store::UserRecord{}, signature, texts); }, &measurer);
    const double LH = 10.0 / 32;
    const prints::DrawOp* picture = nullptr;
    for (const prints::DrawOp& op : d.pages.at(0).ops)
        if (op.kind == prints::DrawOp::Kind::Picture)
            picture = &op;
    ASSERT_NE(picture, nullptr);
    // The upper edge is the smaller of the two y values, whichever corner comes first. The last
    // text is on row 40, so the picture starts at 46 * 0.3125 = 14.375.
    EXPECT_DOUBLE_EQ(std::min(picture->y, picture->y2), (40 + 6) * LH) << "below the \"4)\" heading";
}

TEST(YearEndLetter, APageShorterThanTenInchesDrawsNothing)
{
    // Starts as true so that the false expected after the A5 attempt must have been written by the
    // drawing. A5 is 210 mm high, about 8.3 inches; A4 with 297 mm passes the limit.
    bool drawn = true;
    const prints::ReportDocument d = Letter(Texts(), &drawn, QPageSize(QPageSize::A5));
    EXPECT_FALSE(drawn);
    EXPECT_TRUE(AllTexts(d).isEmpty());
    Letter(Texts(), &drawn, QPageSize(QPageSize::A4));
    EXPECT_TRUE(drawn);
}

// ---- The screen ----------------------------------------------------------------------------------

class DeclarationScreenTest : public testing::Test {
protected:
    // The measurer is set before the screen is shown and used, so letters made in these tests are
    // laid out without real fonts unless a test clears the pointer.
    void SetUp() override
    {
        WriteDeclarationRegisters(t);
        screen.measurer = &measurer;
        reports_testing::ShowActive(screen);
    }

    // Types a date over the field and leaves it for the notes.
    void TypeDate(const char* text)
    {
        // The eight digits are typed from position 0 without slashes, which the field supplies
        // itself. Entering ANNOTA afterwards is what triggers the date check and the computation;
        // pending events are then run so that a focus sent back to the date is visible to the
        // caller.
        testing_support::Enter(screen.DATMOV);
        screen.DATMOV->setCursorPosition(0);
        testing_support::TypeKeys(QString::fromLatin1(text).remove(u'/'));
        testing_support::Enter(screen.ANNOTA);
        QApplication::processEvents();
    }

    // The order of these members matters: the screen is built from t.ctx and points to the
    // measurer, so it comes last and is destroyed first.
    TestContext t;
    testing_support::FakeMeasurer measurer;
    TFBILANCIO screen{t.ctx};
};

TEST_F(DeclarationScreenTest, ShowingProposesTheLastDayOfLastYearInTheFirstQuarter)
{
    EXPECT_EQ(screen.objectName(), QStringLiteral("FBILANCIO"));
    EXPECT_EQ(screen.DATMOV->text(), QStringLiteral("31/12/2023")); // the test clock says 15/03/2024
    EXPECT_EQ(screen.LRESPRE->text(), QStringLiteral("Totale litri di birra CONDIZIONATA nel 2023"));
    EXPECT_EQ(QApplication::focusWidget(), screen.DATMOV);
    EXPECT_TRUE(screen.RESPRE->text().isEmpty()) << "nothing computed before a key is typed";
}

TEST_F(DeclarationScreenTest, LeavingTheDateComputesAndAnInvalidDateKeepsTheFigures)
{
    TypeDate("30/06/2024");
    // The formatted form of the 590.000004 kg sum, without the stray fraction.
    EXPECT_EQ(screen.LITRII->text(), QStringLiteral("590"));
    EXPECT_EQ(screen.GRAREA->text(), QStringLiteral("620"));
    EXPECT_EQ(screen.LGRAREA->text(), QStringLiteral("Inventario/Giacenza del prodotto finito già condizionato al 30/06/2024"));
    EXPECT_EQ(screen.LKILOGR->text(), QStringLiteral("Totale KG materie prime amidacee utilizzate per le cotte nel 2024"));

    TypeDate("31/02/2024");
    // An invalid date sends the focus back silently: no prompt appears and the figures of 30/06
    // stay in the fields.
    EXPECT_EQ(QApplication::focusWidget(), screen.DATMOV);
    EXPECT_EQ(screen.LITRII->text(), QStringLiteral("590"));
    EXPECT_TRUE(t.prompt.texts().isEmpty());

    TypeDate("29/06/2024");
    // The stock on that day would be 600 - 200 = 400 l, all from 2023. The field stays empty
    // because salesSeen is false, not because the stock is zero.
    EXPECT_TRUE(screen.GRAREA->text().isEmpty()) << "no sale or transfer up to the 29th";
}

TEST_F(DeclarationScreenTest, ConfirmingWritesTheTypedFiguresAndHandsThePdfToTheCertifiedMail)
{
    TypeDate("30/06/2024");
    // The typed figure replaces the computed 300. It must survive entering the notes and the
    // button, and gets its thousands point on the way.
    testing_support::TypeOver(screen.RESPRE, QStringLiteral("1234"));
    testing_support::Enter(screen.ANNOTA);
    testing_support::TypeKeys(QStringLiteral("ENERGIA ELETTRICA"));
    testing_support::Enter(screen.BCONF);
    EXPECT_EQ(screen.RESPRE->text(), QStringLiteral("1.234")) << "the date did not change: no recomputation";
    std::filesystem::create_directories(t.ctx.ProgramFolder / "BILANCI");
    // An older file of the same name is put in place to show that confirming overwrites it.
    store::WriteFileAtomically(t.ctx.ProgramFolder / "BILANCI" / "2024_06_30.PDF", QByteArray("older"));

    screen.measurer = nullptr; // the PDF is read back: laid out with the real fonts
    screen.BCONF->click();
    EXPECT_EQ(t.screens.shown, QStringList{QStringLiteral("TFINVIA_PEC")});
    // The mail screen takes its input from the context: the mode "B", then in MovChosen the PDF's
    // name, the year, the date and the notes, each in a field borrowed for the purpose.
    EXPECT_EQ(t.ctx.ModeLetter, QStringLiteral("B"));
    EXPECT_EQ(t.ctx.MovChosen.TBIRRA.toQString(), QStringLiteral("2024_06_30"));
    EXPECT_EQ(t.ctx.MovChosen.NUMDOC.toQString(), QStringLiteral("2024"));
    EXPECT_EQ(t.ctx.MovChosen.LMOSTO.toQString(), QStringLiteral("30/06/2024"));
    EXPECT_EQ(t.ctx.MovChosen.ANNOTA.toQString(), QStringLiteral("ENERGIA ELETTRICA"));
    EXPECT_FALSE(screen.isVisible());
    const QByteArray pdf = store::ReadFileBytes(t.ctx.ProgramFolder / "BILANCI" / "2024_06_30.PDF");
    EXPECT_TRUE(pdf.startsWith("%PDF")) << "the earlier declaration of the date is replaced";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) << "poppler-utils missing";
    // simplified() turns line breaks and runs of spaces into single spaces, so the comparison does
    // not depend on how the PDF tool spaces the lines.
    const QString text = testing_support::PdfPageText(t.ctx.ProgramFolder / "BILANCI" / "2024_06_30.PDF", 1).simplified();
    // With 50 hectolitre-degrees from 100 kg the yields are again 0,50 and 2,00, this time from
    // computed figures rather than from fixed texts.
    for (const char* expected : {"bilancio annuale 2024 di MATERIA ed ENERGETICO", "nel 2024, è pari a: 1.234 litri;",
                                 "deposito al 30/06/2024: 620 litri;", "prodotti 50 impiegando 100 kg",
                                 "resa HLG/KG =0,50 resa KG/HLG =2,00;", "ENERGIA ELETTRICA"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(DeclarationScreenTest, ConfirmingUntouchedSendsTheFocusToTheDateFirst)
{
    // A press on the button gives it the focus first, then the click arrives.
    testing_support::Enter(screen.BCONF);
    // The first entry computes nothing and sends the focus to the proposed date, so the click that
    // follows must neither send a letter nor fill the fields.
    EXPECT_EQ(QApplication::focusWidget(), screen.DATMOV);
    screen.BCONF->click();
    EXPECT_TRUE(t.screens.shown.isEmpty());
    EXPECT_TRUE(screen.RESPRE->text().isEmpty());

    testing_support::Enter(screen.BCONF);
    EXPECT_EQ(screen.RESPRE->text(), QStringLiteral("600")) << "the second entry computes: 31/12/2023";
    // Raw materials at the end of 2023: 1000 loaded in 2019 less 500 unloaded in 2023.
    EXPECT_EQ(screen.LITRII->text(), QStringLiteral("500"));
    screen.BCONF->click();
    EXPECT_EQ(t.screens.shown, QStringList{QStringLiteral("TFINVIA_PEC")});
    EXPECT_TRUE(std::filesystem::exists(t.ctx.ProgramFolder / "BILANCI" / "2023_12_31.PDF"));
}

TEST(DeclarationScreen, ARegisterThatCannotBeReadIsToldInARealMessageBoxWhenTheNotesAreEntered)
{
    TestContext t;
    // A folder where the register file should be cannot be read as one.
    std::filesystem::create_directories(t.registers("2023.CTT"));
    testing_support::RealMessageBoxes boxes(t.prompt);
    TFBILANCIO screen(t.ctx);
    reports_testing::ShowActive(screen);
    testing_support::Enter(screen.DATMOV);
    // A key has to reach the date field before leaving it computes anything. Backspace counts as
    // one, and setText then puts a whole date in place.
    testing_support::TypeKeys(QStringLiteral("\b"));
    testing_support::Enter(screen.DATMOV);
    screen.DATMOV->setText(QStringLiteral("31/12/2023"));
    screen.ANNOTA->setFocus(Qt::TabFocusReason);
    testing_support::RealMessageBoxes::settle();
    // A real box takes the activation from the screen and gives it back, which can bring further
    // focus events. One closed box and one message show that the error is not told a second time
    // on return.
    EXPECT_EQ(boxes.closed(), 1);
    ASSERT_EQ(t.prompt.messages().size(), 1);
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(screen.RESPRE->text().isEmpty());
}

TEST(DeclarationScreen, FiguresThatCouldNotBeReadAreNeverSentAndConfirmingReadsThemAgain)
{
    TestContext t;
    std::filesystem::create_directories(t.registers("2023.CTT"));
    testing_support::FakeMeasurer measurer;
    TFBILANCIO screen(t.ctx);
    screen.measurer = &measurer;
    reports_testing::ShowActive(screen);
    testing_support::Enter(screen.DATMOV);
    testing_support::TypeKeys(QStringLiteral("\b"));
    screen.DATMOV->setText(QStringLiteral("31/12/2023"));
    testing_support::Enter(screen.ANNOTA);
    ASSERT_EQ(t.prompt.messages().size(), 1);

    // The date did not change, so entering the button computes nothing; the click must not send
    // a letter whose figures were never read.
    testing_support::Enter(screen.BCONF);
    screen.BCONF->click();
    // The click has to read the registers again by itself, because the failed attempt left no
    // figures and the unchanged date triggers nothing.
    EXPECT_EQ(t.prompt.messages().size(), 2) << "the read error is told again and ends the confirm";
    EXPECT_TRUE(t.screens.shown.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(t.ctx.ProgramFolder / "BILANCI" / "2023_12_31.PDF"));
    EXPECT_TRUE(screen.isVisible());

    // Once the register can be read the same confirm computes the figures and sends the letter.
    std::filesystem::remove_all(t.registers("2023.CTT"));
    screen.BCONF->click();
    EXPECT_EQ(t.prompt.messages().size(), 2);
    // With the folder gone the register is simply missing, which counts as no movements and gives
    // 0. A missing file lets the letter go; an unreadable one stops it.
    EXPECT_EQ(screen.RESPRE->text(), QStringLiteral("0"));
    EXPECT_EQ(t.screens.shown, QStringList{QStringLiteral("TFINVIA_PEC")});
    EXPECT_TRUE(std::filesystem::exists(t.ctx.ProgramFolder / "BILANCI" / "2023_12_31.PDF"));
}

} // namespace
