/*
 * Checks the raw-material registers printed by day and by period, from movement records in year
 * files to the recorded page, and in one case to the text of a PDF. A test fills a TestContext,
 * builds a RegisterJob and calls ByDay or ByPeriod. The helpers then recover meaning from
 * positions, since a figure is known as a load or an unload by its column. Tables and year files
 * must be written before the register is generated from them. The layout constants belong to the
 * test measurer and do not hold for the PDF case, which uses StandardMeasurer.
 */
#include "prints/FontMeasurer.h"
#include "prints/PdfTools.h"
#include "prints/RawMaterialsByDay.h"
#include "prints/RawMaterialsByPeriod.h"
#include "prints/RegisterJobs.h"
#include "prints/RegisterMeasurer.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/Records.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace prints;
using testing_support::day;
using testing_support::load;
using testing_support::movement;
using testing_support::RegisterJobFor;
using testing_support::TestContext;
using testing_support::unload;
using testing_support::writeMaterials;
using testing_support::writeRegister;

namespace {

// The measurer's geometry on A4 landscape: u = 1/16 in, LH(8) = 1/8 in.
constexpr double kU = 1.0 / 16;
constexpr double kLH = 1.0 / 8;

// The layout decides how rows are grouped and numbered and whether totals appear: kRawPerMaterial
// gives a block per material and day, kRawAllMaterials one block per day.
ReportDocument ByDay(TestContext& t, const RegisterJob& job, int layout)
{
    return testing_support::GenerateRegister([&](ReportCanvas& canvas) { PrintRawMaterialsByDay(canvas, t.ctx, job, layout); });
}

// The material matters to the per-material layout. Calls for all materials leave it out and so
// pass a null string.
ReportDocument ByPeriod(TestContext& t, const RegisterJob& job, int layout, const QString& material = QString())
{
    return testing_support::GenerateRegister([&](ReportCanvas& canvas) { PrintRawMaterialsByPeriod(canvas, t.ctx, job, layout, material); });
}

// The left edge of the frame, from which columns are counted. On landscape A4 it is about 5.846 -
// 4.9375 = 0.909 in. The width comes from the document's own job, so it follows the orientation
// set there.
double Left(const ReportDocument& d)
{
    return d.job.format.width() / 2 - 79 * kU;
}

// Positions are sums of floating-point products, hence a tolerance instead of equality. The
// operation must not be null.
bool At(const ReportDocument& d, const DrawOp* op, double n)
{
    return std::abs(op->x - (Left(d) + n * kU)) < 1e-9;
}

// The loads and unloads printed right on the line of `caption`, as "loads|unloads".
QString Beside(const ReportDocument& d, const ReportPage& page, const QString& caption)
{
    const DrawOp* label = page.findText(caption);
    // A missing caption gives a text that equals no expected pair, so the comparison fails and
    // names the caption.
    if (!label)
        return QStringLiteral("<no %1>").arg(caption);
    QString loads;
    QString unloads;
    for (const DrawOp* op : page.texts()) {
        // A figure belongs to the caption when it is right-aligned at the same height; centred
        // cells are passed over.
        if (op->align != Align::Right || std::abs(op->y - label->y) > 1e-9)
            continue;
        // The figures end half a unit inside the column rules, which stand at 64 and 74.
        if (At(d, op, 63.5))
            loads = op->text;
        if (At(d, op, 73.5))
            unloads = op->text;
    }
    // A figure that was not printed leaves its side empty, so "62,5|" differs from "62,5|0".
    return loads + u'|' + unloads;
}

// The progressive numbers of the rows, in order.
QStringList LineNumbers(const ReportDocument& d, const ReportPage& page)
{
    // Column 2 alone marks a text as a line number. The column title is centred there too, so it
    // is dropped by its wording.
    QStringList numbers;
    for (const DrawOp* op : page.texts())
        if (op->align == Align::Centre && At(d, op, 2) && op->text != QStringLiteral("Nr."))
            numbers << op->text;
    return numbers;
}

// The materials of the rows, in order.
QStringList Materials(const ReportDocument& d, const ReportPage& page)
{
    // There is one entry per row, so a material with two rows appears twice. The title shares the
    // column and is skipped.
    QStringList names;
    for (const DrawOp* op : page.texts())
        if (op->align == Align::Centre && At(d, op, 34) && op->text != QStringLiteral("Materia Prima"))
            names << op->text;
    return names;
}

// Nothing drawn on the page (the pen it starts with aside).
bool Blank(const ReportPage& page)
{
    // Looking at operations instead of texts also catches a frame or a rule drawn without words.
    for (const DrawOp& op : page.ops)
        if (op.kind != DrawOp::Kind::Pen)
            return false;
    return true;
}

// The heading of a per-material block. The run of five spaces is part of the text, so a change of
// spacing in the register makes the lookups fail.
QString DayLine(const char* material, const char* date)
{
    return QStringLiteral("Sezionale: %1     - data dei movimenti: %2").arg(QLatin1String(material), QLatin1String(date));
}

} // namespace

// ---- By day: carry-over, totals, numbering ---------------------------------------------------

TEST(RawMaterialsByDay, TheStockComesFromEveryYearSince2019)
{
    TestContext t;
    writeMaterials(t.ctx, {"MALTO PILS"});
    writeRegister(t.ctx, "2019", "MPR", {load(1, "10/06/2019", "MALTO PILS", 100)});
    writeRegister(t.ctx, "2021", "MPR",
                  {unload(1, "15/01/2021", "MALTO PILS", 10), load(2, "10/02/2021", "MALTO PILS", 5),
                   unload(3, "10/02/2021", "MALTO PILS", 2.5)});
    // Written after 2021 although it is the earlier year, so the carry-over cannot lean on the
    // order in which the files were made.
    writeRegister(t.ctx, "2020", "MPR", {unload(1, "20/03/2020", "MALTO PILS", 30)});

    const ReportDocument d = ByDay(t, RegisterJobFor("01/02/2021", "28/02/2021"), kRawPerMaterial);
    ASSERT_EQ(d.pages.size(), 1u);
    const ReportPage& page = d.pages[0];
    EXPECT_NE(page.findText(DayLine("MALTO PILS", "10/02/2021")), nullptr);
    // The January unload is number 1 of its year although it lies before the period, so February
    // begins at 2.
    EXPECT_EQ(LineNumbers(d, page), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(Beside(d, page, QStringLiteral("Totali del giorno 10/02/2021")), QStringLiteral("5|2,5"));
    // Earlier years come in as one net load, 100 - 30 = 70, while the 10 unloaded this year before
    // the period stays in its own column.
    EXPECT_EQ(Beside(d, page, QStringLiteral("Riporti dal giorno precedente")), QStringLiteral("70|10"));
    // 70 + 5 = 75 and 10 + 2.5 = 12.5. Their difference, 62.5, is the stock, which is printed in
    // the loads column with nothing beside it.
    EXPECT_EQ(Beside(d, page, QStringLiteral("Totali complessivi da riportare")), QStringLiteral("75|12,5"));
    EXPECT_EQ(Beside(d, page, QStringLiteral("Giacenza alla data 10/02/2021")), QStringLiteral("62,5|"));
    const DrawOp* stock = page.findText(QStringLiteral("Giacenza alla data 10/02/2021"));
    EXPECT_TRUE(stock->font.bold);
    EXPECT_TRUE(At(d, stock, 53));
}

TEST(RawMaterialsByDay, TwoMaterialsOnOneDayGetAPageEachInTableOrder)
{
    TestContext t;
    // The table has ORZO first, but on 05/03 the file has LUPPOLO CASCADE first. The order of the
    // pages shows that the day comes first and then the table.
    writeMaterials(t.ctx, {"ORZO", "LUPPOLO CASCADE"});
    writeRegister(t.ctx, "2024", "MPR",
                  {load(1, "04/03/2024", "ORZO", 1000), load(2, "05/03/2024", "LUPPOLO CASCADE", 20),
                   unload(3, "05/03/2024", "ORZO", 150), unload(4, "05/03/2024", "LUPPOLO CASCADE", 4),
                   unload(5, "07/03/2024", "ORZO", 50)});
    const ReportDocument d = ByDay(t, RegisterJobFor("05/03/2024", "10/03/2024"), kRawPerMaterial);
    ASSERT_EQ(d.pages.size(), 3u);

    // What one page should show. The last four are pairs in the form Beside() returns.
    struct Expected {
        const char* material;
        const char* date;
        QStringList lines;
        QString day, before, after, stock;
    };
    // ORZO brings forward the 1.000 loaded on 04/03 and loses 150 on 05/03, leaving 850. On 07/03
    // it therefore brings forward 1.000|150, loses 50 more and ends at 800. The other material had
    // no earlier movements and starts from 0|0.
    const Expected expected[] = {
        {"ORZO", "05/03/2024", {QStringLiteral("2")}, "0|150", "1.000|0", "1.000|150", "850|"},
        {"LUPPOLO CASCADE", "05/03/2024", {QStringLiteral("1"), QStringLiteral("2")}, "20|4", "0|0", "20|4", "16|"},
        {"ORZO", "07/03/2024", {QStringLiteral("3")}, "0|50", "1.000|150", "1.000|200", "800|"}};
    for (std::size_t i = 0; i < 3; ++i) {
        const ReportPage& page = d.pages[i];
        const Expected& e = expected[i];
        const QString date = QLatin1String(e.date);
        const DrawOp* heading = page.findText(DayLine(e.material, e.date));
        ASSERT_NE(heading, nullptr) << i;
        EXPECT_EQ(heading->font.size, 11);
        EXPECT_TRUE(heading->font.bold);
        EXPECT_DOUBLE_EQ(heading->y, 17 * kLH);
        EXPECT_EQ(Materials(d, page), QStringList(e.lines.size(), QLatin1String(e.material))) << i;
        // The ORZO load of 04/03 took number 1 outside the period, so its rows are 2 and 3, while
        // LUPPOLO CASCADE counts 1 and 2 on its own.
        EXPECT_EQ(LineNumbers(d, page), e.lines) << i;
        EXPECT_EQ(Beside(d, page, QStringLiteral("Totali del giorno ") + date), e.day) << i;
        EXPECT_EQ(Beside(d, page, QStringLiteral("Riporti dal giorno precedente")), e.before) << i;
        EXPECT_EQ(Beside(d, page, QStringLiteral("Totali complessivi da riportare")), e.after) << i;
        EXPECT_EQ(Beside(d, page, QStringLiteral("Giacenza alla data ") + date), e.stock) << i;
    }
}

TEST(RawMaterialsByDay, AllMaterialsShareOneBlockPerDayAndOneNumbering)
{
    TestContext t;
    writeMaterials(t.ctx, {"ORZO", "LUPPOLO CASCADE"});
    // This load must leave no trace: the layout prints no stock, and the numbering starts afresh
    // in 2024.
    writeRegister(t.ctx, "2023", "MPR", {load(1, "04/03/2023", "ORZO", 1000)});
    writeRegister(t.ctx, "2024", "MPR",
                  {load(1, "04/03/2024", "ORZO", 1000), load(2, "05/03/2024", "LUPPOLO CASCADE", 20),
                   unload(3, "05/03/2024", "ORZO", 150), unload(4, "05/03/2024", "SEGALE", 4),
                   unload(5, "07/03/2024", "ORZO", 50)});
    const ReportDocument d = ByDay(t, RegisterJobFor("05/03/2024", "10/03/2024"), kRawAllMaterials);
    ASSERT_EQ(d.pages.size(), 2u);
    EXPECT_NE(d.pages[0].findText(QStringLiteral("data dei movimenti: 05/03/2024")), nullptr);
    EXPECT_NE(d.pages[1].findText(QStringLiteral("data dei movimenti: 07/03/2024")), nullptr);
    // In file order, a material missing from the table included.
    EXPECT_EQ(Materials(d, d.pages[0]),
              (QStringList{QStringLiteral("LUPPOLO CASCADE"), QStringLiteral("ORZO"), QStringLiteral("SEGALE")}));
    // The count runs over all materials. The load of 04/03 is number 1 although it is not printed,
    // the three rows of 05/03 are 2 to 4 and the row of 07/03 is 5.
    EXPECT_EQ(LineNumbers(d, d.pages[0]), (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(LineNumbers(d, d.pages[1]), QStringList{QStringLiteral("5")});
    // The lines that belong to a single material must be absent from this layout: its heading, the
    // totals, the carry-over and the stock.
    for (const ReportPage& page : d.pages)
        for (const QString& text : page.textList())
            EXPECT_FALSE(text.startsWith(QStringLiteral("Totali")) || text.startsWith(QStringLiteral("Riporti"))
                         || text.startsWith(QStringLiteral("Giacenza")) || text.startsWith(QStringLiteral("Sezionale")))
                << text.toStdString();
}

TEST(RawMaterialsByDay, NumberingRestartsForEachMaterialEachYear)
{
    TestContext t;
    writeMaterials(t.ctx, {"ORZO", "FRUMENTO"});
    // If the count ran on over the end of the year, these would raise the 2024 numbers: ORZO's row
    // would be 5 instead of 3.
    writeRegister(t.ctx, "2023", "MPR",
                  {load(1, "04/03/2023", "ORZO", 10), load(2, "05/03/2023", "ORZO", 10), load(3, "06/03/2023", "FRUMENTO", 10)});
    writeRegister(t.ctx, "2024", "MPR",
                  {load(1, "02/01/2024", "ORZO", 10), load(2, "03/01/2024", "FRUMENTO", 10),
                   load(3, "04/01/2024", "ORZO", 10), load(4, "05/01/2024", "SEGALE", 10),
                   unload(5, "05/02/2024", "ORZO", 1), unload(6, "05/02/2024", "FRUMENTO", 1),
                   unload(7, "06/02/2024", "FRUMENTO", 1)});
    const ReportDocument d = ByDay(t, RegisterJobFor("01/02/2024", "29/02/2024"), kRawPerMaterial);
    ASSERT_EQ(d.pages.size(), 3u);
    // ORZO moved on 02/01 and 04/01, so 05/02 is its third movement. FRUMENTO moved once in
    // January, so its two rows are 2 and 3. One shared count would have given 5, 6 and 7.
    EXPECT_EQ(LineNumbers(d, d.pages[0]), QStringList{QStringLiteral("3")}) << "ORZO";
    EXPECT_EQ(LineNumbers(d, d.pages[1]), QStringList{QStringLiteral("2")}) << "FRUMENTO";
    EXPECT_EQ(LineNumbers(d, d.pages[2]), QStringList{QStringLiteral("3")}) << "FRUMENTO the day after";
}

TEST(RawMaterialsByDay, AMaterialMissingFromTheTableIsLeftOut)
{
    TestContext t;
    writeMaterials(t.ctx, {"ORZO"});
    // SEGALE moves both before and during the period, so it could slip in through the carry-over
    // as well as through the rows.
    writeRegister(t.ctx, "2024", "MPR",
                  {load(1, "02/01/2024", "SEGALE", 500), load(2, "05/02/2024", "SEGALE", 7),
                   load(3, "06/02/2024", "ORZO", 3)});
    const ReportDocument d = ByDay(t, RegisterJobFor("01/02/2024", "29/02/2024"), kRawPerMaterial);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(Materials(d, d.pages[0]), QStringList{QStringLiteral("ORZO")});
    // The ORZO load is third in the file but gets number 1, so movements of other materials use up
    // no numbers.
    EXPECT_EQ(LineNumbers(d, d.pages[0]), QStringList{QStringLiteral("1")});

    // Only such movements in the period: nothing at all.
    const ReportDocument only = ByDay(t, RegisterJobFor("01/02/2024", "05/02/2024"), kRawPerMaterial);
    // This period ends the day before the ORZO load. There is still one page, as a document
    // without drawing has one.
    ASSERT_EQ(only.pages.size(), 1u);
    EXPECT_TRUE(Blank(only.pages[0]));
}

TEST(RawMaterialsByDay, NothingInThePeriodOrNoTablePrintsAnEmptyPage)
{
    struct Case {
        const char* what;
        bool table;
        const char* from;
        int layout;
    };
    // March lies between the two movements, so in the first two cases there are records but none
    // to print. The third period starts in February and takes in the movement of 05/02, so there
    // it is the missing table that keeps the page empty.
    for (const Case& c : {Case{"no movement, per material", true, "01/03/2024", kRawPerMaterial},
                          Case{"no movement, all materials", true, "01/03/2024", kRawAllMaterials},
                          Case{"no raw-material table", false, "01/02/2024", kRawPerMaterial}}) {
        // A context per case keeps the table and files of one case from reaching the next.
        TestContext t;
        if (c.table)
            writeMaterials(t.ctx, {"ORZO"});
        writeRegister(t.ctx, "2024", "MPR", {load(1, "05/02/2024", "ORZO", 5), load(2, "05/04/2024", "ORZO", 5)});
        const ReportDocument d = ByDay(t, RegisterJobFor(c.from, "31/03/2024"), c.layout);
        ASSERT_EQ(d.pages.size(), 1u) << c.what;
        EXPECT_TRUE(Blank(d.pages[0])) << c.what;
        // The test wrote just 2024, yet a 2019 file is there afterwards, with either layout and
        // even without the table.
        EXPECT_TRUE(std::filesystem::exists(t.registers("2019.MPR"))) << "missing years are created empty";
    }
}

TEST(RawMaterialsByDay, ABlockOverAPageGoesOnWithoutACarryLine)
{
    TestContext t;
    writeMaterials(t.ctx, {"ORZO"});
    // One material on one day with more rows than a page holds, so that a single block has to be
    // split.
    std::vector<store::MovementRecord> year;
    for (int i = 0; i < 45; ++i)
        year.push_back(unload(i + 1, "12/03/2024", "ORZO", 2));
    writeRegister(t.ctx, "2024", "MPR", year);
    const ReportDocument d = ByDay(t, RegisterJobFor("12/03/2024", "12/03/2024"), kRawPerMaterial);
    ASSERT_EQ(d.pages.size(), 2u);

    // Rows go on while they start on or above the break line, from line 20.
    const double breakLine = d.job.format.height() - 8 * kLH;
    // The break line is at about 7.268 in and the rows start from 2.5 in, so the quotient is 38.1.
    // Rows 0 to 38 start in time, 39 in all, which leaves 6 for page 2, numbered from 40.
    const int first = static_cast<int>(std::floor((breakLine - 20 * kLH) / kLH)) + 1;
    EXPECT_EQ(LineNumbers(d, d.pages[0]).size(), first);
    EXPECT_EQ(LineNumbers(d, d.pages[1]).front(), QString::number(first + 1));
    EXPECT_EQ(LineNumbers(d, d.pages[1]).size(), 45 - first);
    for (const ReportPage& page : d.pages)
        EXPECT_NE(page.findText(DayLine("ORZO", "12/03/2024")), nullptr);
    for (const QString& text : d.pages[0].textList())
        EXPECT_FALSE(text.startsWith(QStringLiteral("Totali")) || text.startsWith(QStringLiteral("Riporti"))
                     || text == QStringLiteral("RIPORTI"))
            << text.toStdString();
    // The total covers the whole block, 45 * 2 = 90, and not just the 6 rows on this page, which
    // would give 12.
    EXPECT_EQ(Beside(d, d.pages[1], QStringLiteral("Totali del giorno 12/03/2024")), QStringLiteral("0|90"));
    // With no load at all the stock falls below zero and is printed with its sign; it is not held
    // at 0.
    EXPECT_EQ(Beside(d, d.pages[1], QStringLiteral("Giacenza alla data 12/03/2024")), QStringLiteral("-90|"));

    // The frame is drawn after the rows and its rules stop at the last row rule of the page.
    const ReportPage& page = d.pages[0];
    // A higher index means drawn later. The frame has to wait for the rows because its length
    // depends on the last of them.
    EXPECT_GT(page.indexOfText(QStringLiteral("Descrizione operazione / Note")), page.indexOfText(QStringLiteral("1")));
    // Each row moves down one line and has its rule a fifth of a line lower. With 39 rows the last
    // rule is at 59.2 lines, which is 7.4 in.
    const double lastRow = 20 * kLH + first * kLH + kLH / 5;
    bool ruleToLastRow = false;
    for (const DrawOp& op : page.ops)
        ruleToLastRow = ruleToLastRow
                        || (op.kind == DrawOp::Kind::Line && op.x == op.x2 && std::abs(op.x - (Left(d) + 94 * kU)) < 1e-9
                            && std::abs(op.y - 18 * kLH) < 1e-9 && std::abs(op.y2 - lastRow) < 1e-9);
    EXPECT_TRUE(ruleToLastRow);
}

TEST(RawMaterialsByDay, ARowFillsItsColumns)
{
    TestContext t;
    writeMaterials(t.ctx, {"MALTO MONACO"});
    writeRegister(t.ctx, "2024", "MPR",
                  {movement(1, "05/02/2024", "C",
                            [](store::MovementRecord& m) {
                                m.TBIRRA = "MALTO MONACO";
                                // More decimals than the page shows: the cell is rounded to five,
                                // 12,34568.
                                m.LITRII = 12.3456789;
                                // This field, the date and the document number are joined with
                                // spaces into one cell, "F 03/02/2024 7".
                                m.LMOSTO = "F";
                                m.DATPRE = day("03/02/2024");
                                m.NUMDOC = "7";
                                // Ten characters more than are printed, so that the cut at 130
                                // shows.
                                m.ANNOTA = std::string(140, 'N');
                            }),
                   movement(2, "05/02/2024", "S", [](store::MovementRecord& m) {
                       m.TBIRRA = "MALTO MONACO";
                       m.LITRII = 1500;
                       // A longer document text than in the first row, so the same column needs a
                       // smaller size here.
                       m.LMOSTO = "DDT";
                       m.DATPRE = day("04/02/2024");
                       m.NUMDOC = "123456";
                   })});
    const ReportDocument d = ByDay(t, RegisterJobFor("05/02/2024", "05/02/2024"), kRawPerMaterial);
    ASSERT_EQ(d.pages.size(), 1u);
    const ReportPage& page = d.pages[0];

    // The position is in u from the left edge, as At() takes it. The size is that of the printed
    // cell, after any shrinking; 4.5 pt is the smallest the shrinking goes to.
    struct Cell {
        QString text;
        Align align;
        double at;
        double size;
    };
    for (const Cell& cell : {Cell{QStringLiteral("05/02/2024"), Align::Centre, 9, 8},
                             Cell{QStringLiteral("12,34568"), Align::Right, 63.5, 8},
                             Cell{QStringLiteral("1.500"), Align::Right, 73.5, 8},
                             // Shrunk to 20 u from 9 pt: the first fits at 9, the second at 8.
                             Cell{QStringLiteral("F 03/02/2024 7"), Align::Centre, 84, 9},
                             Cell{QStringLiteral("DDT 04/02/2024 123456"), Align::Centre, 84, 7.5},
                             // The first 130 characters, shrunk to 65 u.
                             Cell{QString(130, u'N'), Align::Centre, 126.5, 4.5}}) {
        const DrawOp* op = page.findText(cell.text);
        ASSERT_NE(op, nullptr) << cell.text.toStdString();
        EXPECT_EQ(op->align, cell.align) << cell.text.toStdString();
        EXPECT_TRUE(At(d, op, cell.at)) << cell.text.toStdString();
        EXPECT_EQ(op->font.size, cell.size) << cell.text.toStdString();
    }
    // The totals are formatted like the cells, so the rounding to five decimals shows here too,
    // and a whole number has no decimals.
    EXPECT_EQ(Beside(d, page, QStringLiteral("Totali del giorno 05/02/2024")), QStringLiteral("12,34568|1.500"));
    for (const char* title : {"Nr.", "Data Mov.", "Materia Prima", "Carico", "Scarico", "Tipo, Data e n° documento",
                              "Descrizione operazione / Note"})
        EXPECT_NE(page.findText(QString::fromUtf8(title)), nullptr) << title;
}

// ---- By period -------------------------------------------------------------------------------

TEST(RawMaterialsByPeriod, RiportiTotaliAndRimanenzaOfOneMaterial)
{
    TestContext t;
    // No raw-material table is written in this test: the by-period register is told its material
    // by the argument.
    writeRegister(t.ctx, "2023", "MPR", {load(1, "10/05/2023", "ORZO", 500), load(2, "11/05/2023", "FRUMENTO", 99)});
    writeRegister(t.ctx, "2024", "MPR",
                  {unload(1, "10/01/2024", "ORZO", 120), load(2, "11/01/2024", "FRUMENTO", 1),
                   load(3, "05/03/2024", "ORZO", 50), unload(4, "06/03/2024", "FRUMENTO", 5),
                   unload(5, "20/03/2024", "ORZO", 200), load(6, "02/04/2024", "ORZO", 1000)});

    // The blank before the name must not matter: both the heading and the choice of movements go
    // by ORZO without it.
    const ReportDocument d = ByPeriod(t, RegisterJobFor("01/03/2024", "31/03/2024"), kRawPerMaterial, QStringLiteral(" ORZO"));
    ASSERT_EQ(d.pages.size(), 1u);
    const ReportPage& page = d.pages[0];
    EXPECT_NE(page.findText(QStringLiteral("Sezionale: ORZO")), nullptr);
    // Everything before the period is netted into the loads, 500 - 120 = 380. The by-day register
    // instead keeps unloads of the current year apart and would bring forward 500|120.
    EXPECT_EQ(Beside(d, page, QStringLiteral("RIPORTI")), QStringLiteral("380|0"));
    EXPECT_TRUE(At(d, page.findText(QStringLiteral("RIPORTI")), 9));
    // 380 + 50 = 430 loaded and 200 unloaded leave 230. The April load lies after the period and
    // the FRUMENTO movements belong to another material, so neither counts.
    EXPECT_EQ(Beside(d, page, QStringLiteral("Totali")), QStringLiteral("430|200"));
    EXPECT_EQ(Beside(d, page, QStringLiteral("Rimanenza")), QStringLiteral("230|"));
    // The material's movements of the year before the period count in the numbering.
    EXPECT_EQ(LineNumbers(d, page), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(Materials(d, page), (QStringList{QStringLiteral("ORZO"), QStringLiteral("ORZO")}));

    // All materials: every movement of the period, one numbering, no brought-forward or totals.
    const ReportDocument all = ByPeriod(t, RegisterJobFor("01/03/2024", "31/03/2024"), kRawAllMaterials);
    ASSERT_EQ(all.pages.size(), 1u);
    // The two January movements, one of each material, take numbers 1 and 2, so March begins at 3.
    EXPECT_EQ(LineNumbers(all, all.pages[0]),
              (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}));
    for (const char* text : {"RIPORTI", "Totali", "Rimanenza"})
        EXPECT_EQ(all.pages[0].findText(QString::fromLatin1(text)), nullptr) << text;
    for (const QString& text : all.pages[0].textList())
        EXPECT_FALSE(text.startsWith(QStringLiteral("Sezionale"))) << text.toStdString();
}

TEST(RawMaterialsByPeriod, EachPageOpensWithTheTotalsSoFar)
{
    TestContext t;
    // This load is brought forward as the opening 1.000 and also takes number 1, so the printed
    // rows begin at 2.
    std::vector<store::MovementRecord> year{load(1, "05/01/2024", "ORZO", 1000)};
    // Even steps load 1.5 and odd ones unload 3, 25 of each. Both running totals thus depend on
    // where the page breaks.
    for (int i = 0; i < 50; ++i)
        year.push_back(i % 2 ? unload(i + 2, "05/02/2024", "ORZO", 3) : load(i + 2, "05/02/2024", "ORZO", 1.5));
    writeRegister(t.ctx, "2024", "MPR", year);
    const ReportDocument d = ByPeriod(t, RegisterJobFor("01/02/2024", "29/02/2024"), kRawPerMaterial, QStringLiteral("ORZO"));
    ASSERT_EQ(d.pages.size(), 2u);

    // RIPORTI takes the first line of each page.
    const double breakLine = d.job.format.height() - 8 * kLH;
    // The same sum as for the by-day block but without the + 1, as one of the 39 lines goes to
    // RIPORTI. That leaves 38 rows.
    const int first = static_cast<int>(std::floor((breakLine - 20 * kLH) / kLH));
    ASSERT_EQ(LineNumbers(d, d.pages[0]).size(), first);
    // Page 1 holds numbers 2 to 39, so page 2 opens with 40.
    EXPECT_EQ(LineNumbers(d, d.pages[1]).front(), QString::number(first + 2));
    // The rows begin with a load, so an odd number of rows would hold one load more than unloads.
    // With 38 there are 19 of each.
    const int loadsOnFirst = (first + 1) / 2;
    const int unloadsOnFirst = first / 2;
    EXPECT_EQ(Beside(d, d.pages[0], QStringLiteral("RIPORTI")), QStringLiteral("1.000|0"));
    // The opening stock plus the rows of page 1: 1000 + 1.5 * 19 = 1.028,5 loaded and 3 * 19 = 57
    // unloaded.
    EXPECT_EQ(Beside(d, d.pages[1], QStringLiteral("RIPORTI")),
              QStringLiteral("%1|%2").arg(store::FormatItalianNumber(0, 0, 1000 + 1.5 * loadsOnFirst),
                                          QString::number(3 * unloadsOnFirst)));
    EXPECT_EQ(d.pages[0].findText(QStringLiteral("Totali")), nullptr) << "the totals close the last page only";
    // The totals take in the opening stock and both pages: 1000 + 25 * 1.5 = 1.037,5 and 25 * 3 =
    // 75, which leaves 962,5.
    EXPECT_EQ(Beside(d, d.pages[1], QStringLiteral("Totali")), QStringLiteral("1.037,5|75"));
    EXPECT_EQ(Beside(d, d.pages[1], QStringLiteral("Rimanenza")), QStringLiteral("962,5|"));
    for (const ReportPage& page : d.pages)
        EXPECT_NE(page.findText(QStringLiteral("Sezionale: ORZO")), nullptr);
}

TEST(RawMaterialsByPeriod, APeriodWithoutMovementsPrintsTheFrame)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "MPR", {load(1, "05/01/2024", "ORZO", 40), unload(2, "06/01/2024", "ORZO", 15)});
    const ReportDocument one = ByPeriod(t, RegisterJobFor("01/02/2024", "29/02/2024"), kRawPerMaterial, QStringLiteral("ORZO"));
    ASSERT_EQ(one.pages.size(), 1u);
    // RIPORTI is left out when there are no rows, so the balance of 40 - 15 = 25 appears in the
    // totals alone.
    EXPECT_EQ(one.pages[0].findText(QStringLiteral("RIPORTI")), nullptr);
    EXPECT_EQ(Beside(one, one.pages[0], QStringLiteral("Totali")), QStringLiteral("25|0"));
    EXPECT_EQ(Beside(one, one.pages[0], QStringLiteral("Rimanenza")), QStringLiteral("25|"));
    // The by-day register leaves such a page blank, while this one still draws the frame with its
    // column titles.
    EXPECT_NE(one.pages[0].findText(QStringLiteral("Carico")), nullptr);

    const ReportDocument all = ByPeriod(t, RegisterJobFor("01/02/2024", "29/02/2024"), kRawAllMaterials);
    ASSERT_EQ(all.pages.size(), 1u);
    EXPECT_NE(all.pages[0].findText(QStringLiteral("Carico")), nullptr);
    EXPECT_TRUE(LineNumbers(all, all.pages[0]).isEmpty());
    EXPECT_EQ(all.pages[0].findText(QStringLiteral("Totali")), nullptr);
}

TEST(RawMaterialsTotals, TheTotalsSitInABoxUnderTheQuantityColumns)
{
    TestContext t;
    writeMaterials(t.ctx, {"ORZO"});
    writeRegister(t.ctx, "2024", "MPR", {load(1, "05/02/2024", "ORZO", 5), unload(2, "05/02/2024", "ORZO", 1)});
    // Holds a generated document with the number of total lines in its box and the caption of the
    // bottom one. By day there are four lines, by period two.
    struct Case {
        const char* what;
        ReportDocument d;
        int lines;
        const char* last;
    };
    for (const Case& c : {Case{"by day", ByDay(t, RegisterJobFor("01/02/2024", "29/02/2024"), kRawPerMaterial), 4,
                               "Giacenza alla data 05/02/2024"},
                          Case{"by period",
                               ByPeriod(t, RegisterJobFor("01/02/2024", "29/02/2024"), kRawPerMaterial, QStringLiteral("ORZO")),
                               2, "Rimanenza"}}) {
        const ReportPage& page = c.d.pages[0];
        // The box hangs from the last row, so the heights below are measured from that row's text.
        const double lastRow = page.findText(LineNumbers(c.d, page).back())->y;
        // The rules of the box start on the last row's line: under both columns for every line,
        // the unloads' right edge stops at the line before the stock.
        const auto depth = [&](double n) {
            for (const DrawOp& op : page.ops)
                if (op.kind == DrawOp::Kind::Line && op.x == op.x2 && std::abs(op.x - (Left(c.d) + n * kU)) < 1e-9
                    && std::abs(op.y - lastRow) < 1e-9)
                    return (op.y2 - op.y) / kLH;
            return -1.0;
        };
        // A total line takes 1.2 LH: one for the text and a fifth down to its rule. Four lines
        // make 4.8 and two make 2.4.
        EXPECT_NEAR(depth(54), 1.2 * c.lines, 1e-9) << c.what;
        EXPECT_NEAR(depth(64), 1.2 * c.lines, 1e-9) << c.what;
        // The stock line has no unloads figure, so this rule is one line shorter: 3.6 LH by day
        // and 1.2 LH by period.
        EXPECT_NEAR(depth(74), 1.2 * (c.lines - 1), 1e-9) << c.what;
        // Each total line a line below the rule before it, the last one closed under the loads.
        const DrawOp* last = page.findText(QString::fromLatin1(c.last));
        ASSERT_NE(last, nullptr) << c.what;
        // The last text is 0.2 LH above the bottom of the box, so 4.6 LH below the last row by day
        // and 2.2 LH by period.
        EXPECT_NEAR(last->y, lastRow + (1.2 * c.lines - 0.2) * kLH, 1e-9) << c.what;
        bool closed = false;
        // The closing rule spans just columns 54 to 64, a fifth of a line under the last text,
        // which is level with the end of the two longer rules.
        for (const DrawOp& op : page.ops)
            closed = closed
                     || (op.kind == DrawOp::Kind::Line && op.y == op.y2 && std::abs(op.y - (last->y + kLH / 5)) < 1e-9
                         && std::abs(op.x - (Left(c.d) + 54 * kU)) < 1e-9
                         && std::abs(op.x2 - (Left(c.d) + 64 * kU)) < 1e-9);
        EXPECT_TRUE(closed) << c.what;
    }
}

// ---- Print modes -----------------------------------------------------------------------------

TEST(RawMaterialsModes, BlankSheetsCarryTheStampingHeading)
{
    TestContext t;
    // The company name comes from the context, whereas the office comes from the job; both are
    // looked for on the page.
    t.ctx.CompanyData.DENOM1 = "BIRRIFICIO DEL QUERNO SRL";
    writeMaterials(t.ctx, {"ORZO"});
    writeRegister(t.ctx, "2024", "MPR", {load(1, "05/02/2024", "ORZO", 5)});
    RegisterJob job = RegisterJobFor("01/02/2024", "29/02/2024", PrintMode::Blank);
    job.office = QStringLiteral("ITBGT001 di BERGAMO");
    // The same job goes through both registers, so a heading that differs between them makes one
    // of the rounds fail.
    for (const bool byDay : {true, false}) {
        const ReportDocument d = byDay ? ByDay(t, job, kRawPerMaterial) : ByPeriod(t, job, kRawPerMaterial, QStringLiteral("ORZO"));
        ASSERT_EQ(d.pages.size(), 1u);
        const ReportPage& page = d.pages[0];
        const DrawOp* title = page.findText(QStringLiteral("DEPOSITI FISCALI - MICROBIRRIFICI"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->font.size, 14);
        EXPECT_DOUBLE_EQ(title->x, d.job.format.width() / 2);
        const DrawOp* name = page.findText(QStringLiteral("REGISTRO DELLE MATERIE PRIME"));
        ASSERT_NE(name, nullptr);
        // The register's name is 1.5 lines below the title at the 10 pt line height, which is 10 /
        // 64 in with this measurer: about 0.234 in.
        EXPECT_DOUBLE_EQ(name->y - title->y, 1.5 * 10.0 / 64);
        for (const char* text : {"ITBGT001 di BERGAMO", "BIRRIFICIO DEL QUERNO SRL", "ALLA DITTA:"})
            EXPECT_NE(page.findText(QString::fromUtf8(text)), nullptr) << text;
        // Sheets printed in this mode carry no page number.
        for (const QString& text : page.textList())
            EXPECT_FALSE(text.startsWith(QStringLiteral("Pagina"))) << text.toStdString();
    }
}

TEST(RawMaterialsModes, PreStampedSheetsGetOnlyTheProtocolTheyLack)
{
    TestContext t;
    writeMaterials(t.ctx, {"ORZO"});
    writeRegister(t.ctx, "2024", "MPR", {load(1, "05/02/2024", "ORZO", 5)});
    // No mode is passed, so the helper's default applies; the check on the title shows that it
    // prints no register heading.
    RegisterJob job = RegisterJobFor("01/02/2024", "29/02/2024");
    job.protocol = QStringLiteral("Prot. 456 del 02/01/2024");
    // Counted in lines from the top of the page, so 4 puts the protocol at 0.5 in.
    job.protocolLine = 4;
    const ReportDocument d = ByDay(t, job, kRawPerMaterial);
    const ReportPage& page = d.pages[0];
    EXPECT_EQ(page.findText(QStringLiteral("DEPOSITI FISCALI - MICROBIRRIFICI")), nullptr);
    const DrawOp* protocol = page.findText(job.protocol);
    ASSERT_NE(protocol, nullptr);
    EXPECT_DOUBLE_EQ(protocol->y, 4 * kLH);
}

TEST(RawMaterialsModes, HeadingsNumberTheSheetsBesideTheTitle)
{
    TestContext t;
    RegisterJob job = RegisterJobFor("01/02/2025", "28/02/2025", PrintMode::Headings);
    job.sheets = 2;
    // Works as the last number already used: with 6, the two sheets become 7 and 8.
    job.pageCounter = 6;
    job.financialYear = QStringLiteral("2025");
    job.sheetsSuffix = QStringLiteral(" di 2 Es. Fin. 2025");
    // Asks for the grid to be filled in by hand. No table or movement is written in this test, so
    // the sheets cannot depend on them.
    job.manual = true;
    const ReportDocument d = ByDay(t, job, kRawPerMaterial);
    // The cover comes first, followed by one page for each of the two sheets.
    ASSERT_EQ(d.pages.size(), 3u);
    EXPECT_NE(d.pages[0].findText(QStringLiteral("COPERTINA REGISTRO DELLE MATERIE PRIME")), nullptr);
    EXPECT_NE(d.pages[0].findText(QStringLiteral("MICROBIRRIFICIO (art.35, comma 3 bis, del Testo Unico delle Accise)")),
              nullptr);
    for (int sheet = 0; sheet < 2; ++sheet) {
        const ReportPage& page = d.pages[1 + sheet];
        const DrawOp* number = page.findText(QStringLiteral("Pagina %1 di 2 Es. Fin. 2025").arg(7 + sheet));
        const DrawOp* title = page.findText(QStringLiteral("DEPOSITI FISCALI - MICROBIRRIFICI"));
        ASSERT_TRUE(number && title) << sheet;
        // The number shares the title's line but has its own size, 10 pt.
        EXPECT_DOUBLE_EQ(number->y, title->y);
        EXPECT_EQ(number->font.size, 10);
        EXPECT_NE(page.findText(QStringLiteral("Descrizione operazione / Note")), nullptr) << "the manual grid";
    }

    // The hand-written grid: full-width rules every 2 LH from 4.1 LH under its top, down past BREAK.
    std::vector<double> rows;
    // Collects horizontal lines that start at the left edge. The limit of 20.1 lines leaves out
    // the rules above the first hand-written row, whose own rule is at 18 + 4.1 = 22.1.
    for (const DrawOp& op : d.pages[1].ops)
        if (op.kind == DrawOp::Kind::Line && op.y == op.y2 && std::abs(op.x - Left(d)) < 1e-9
            && op.y > 18 * kLH + 2.1 * kLH + 1e-9)
            rows.push_back(op.y);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_NEAR(rows.front(), 22.1 * kLH, 1e-9);
    EXPECT_NEAR(rows[1] - rows[0], 2 * kLH, 1e-9);
    EXPECT_GT(rows.back(), d.job.format.height() - 8 * kLH);
}

TEST(RawMaterialsModes, TheTestPageOfTheDayRegisterStopsAfterItsFirstBlock)
{
    TestContext t;
    writeMaterials(t.ctx, {"ORZO", "FRUMENTO"});
    writeRegister(t.ctx, "2024", "MPR",
                  {load(1, "10/05/2024", "ORZO", 100), load(2, "10/05/2024", "FRUMENTO", 200),
                   load(3, "11/05/2024", "ORZO", 300)});
    // The job is for 2025 while the movements are all from 2024, so anything printed must come
    // from the year before.
    RegisterJob job = RegisterJobFor("01/02/2025", "28/02/2025", PrintMode::TestPage);
    job.sheets = 1;
    // No number has been used yet, so numbering starts at 1.
    job.pageCounter = 0;
    job.sheetsSuffix = QStringLiteral(" di 1 Es. Fin. 2025");

    // By day: the first block of the previous year; by period: the whole year, one material.
    const ReportDocument day = ByDay(t, job, kRawPerMaterial);
    // The year has three blocks, ORZO and FRUMENTO on 10/05 and ORZO on 11/05, but just the first
    // is printed. Going on through the others would add two pages and make five.
    ASSERT_EQ(day.pages.size(), 3u);
    EXPECT_NE(day.pages[2].findText(QStringLiteral("Pagina 1 di 1 Es. Fin. 2025")), nullptr);
    EXPECT_NE(day.pages[2].findText(DayLine("ORZO", "10/05/2024")), nullptr);

    const ReportDocument period = ByPeriod(t, job, kRawPerMaterial, QStringLiteral("ORZO"));
    ASSERT_EQ(period.pages.size(), 3u);
    // Both ORZO loads appear, so this register does not stop after the first day: 100 + 300 gives
    // the 400 below. FRUMENTO is left out by the material argument.
    EXPECT_EQ(LineNumbers(period, period.pages[2]), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(Beside(period, period.pages[2], QStringLiteral("Totali")), QStringLiteral("400|0"));
    EXPECT_NE(period.pages[2].findText(QStringLiteral("Descrizione operazione / Note")), nullptr);
}

// ---- PDF -------------------------------------------------------------------------------------

TEST(RawMaterialsPdf, ThePrintedRegisterReadsBack)
{
    TestContext t;
    writeMaterials(t.ctx, {"MALTO PILS"});
    writeRegister(t.ctx, "2024", "MPR",
                  {load(1, "05/02/2024", "MALTO PILS", 1250.5), unload(2, "05/02/2024", "MALTO PILS", 300)});
    const RegisterJob job = RegisterJobFor("01/02/2024", "29/02/2024", PrintMode::Blank);
    ReportJob report;
    // GenerateDocument is called directly here, without the test helper, so the orientation has to
    // be set on the report itself.
    report.format.orientation = Orientation::Landscape;
    // StandardMeasurer takes the place of the test measurer for a real PDF. Sizes and positions
    // may then differ from the constants above, so the test looks at the words alone.
    const ReportDocument d = GenerateDocument(report, StandardMeasurer(), [&](ReportCanvas& c) {
        PrintRawMaterialsByDay(c, t.ctx, job, kRawPerMaterial);
    });
    const std::filesystem::path pdf = t.dir.path() / "materie.pdf";
    WriteReportPdf(d, pdf);
    // Needs pdftotext on the machine. If the tool fails, its marker text comes back, holds none of
    // the expected words and is shown in the failure message.
    const QString text = testing_support::PdfPageText(pdf, 1);
    // 950,5 is the stock, 1250.5 - 300, so finding it shows that a computed figure reaches the PDF
    // in Italian format as well as the stored ones.
    for (const char* expected : {"REGISTRO DELLE MATERIE PRIME", "MALTO PILS", "1.250,5", "Giacenza alla data 05/02/2024",
                                 "950,5", "Totali complessivi da riportare"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
}
