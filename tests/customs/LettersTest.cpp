/*
 * Checks the letters as recorded drawing operations: the layout tests draw on a canvas whose fake
 * measurer gives fixed glyph sizes, then compare text and pictures with positions counted in lines
 * and letter widths. company() and communication() supply the records, letterOn() turns a drawing
 * callback into a document, and expectText() and picture() look up what was drawn. One test
 * instead writes a real PDF through the program's own entry point and reads it back with Poppler's
 * tools. The last two read the signature bitmap and the company record from a data folder, and
 * each test that uses files has its own TestContext.
 */
#include "customs/AdvanceCommunications.h"
#include "customs/ExciseStatement.h"
#include "customs/LetterRenderer.h"
#include "prints/FakeMeasurer.h"
#include "prints/PdfTools.h"
#include "prints/ReportFrame.h"
#include "store/FileIo.h"
#include "store/RecordFile.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>

using namespace customs;
using namespace prints;
using namespace store;
using namespace testing_support;

namespace {

// With the fake measurer at 10 pt: a line is 0.3125 in, a letter width ("O") 0.15625 in; on A4
// the centre C lies at 105 mm and the margin M 40 letter widths to its left.
constexpr double kLH = 10.0 / 32;
constexpr double kW = 10.0 / 64;
const double kC = 105 / 25.4;
// Comes to about 4.134 - 6.25 = -2.116 in, left of the sheet's edge, because the fake letter is so
// wide. The tests still work, since operations are recorded and compared as numbers.
const double kM = kC - 40 * kW;

// Inches from the top of the page to line n: line(6) is 1.875. The factor 10/32 is exact in
// binary, so for whole lines the product is exact too and a recorded y can be compared with ==
// below.
double line(double n)
{
    return n * kLH;
}

// Inches to the column n letter widths right of the margin. Since M lies 40 widths left of the
// centre, at(40) is the centre again, which is where a signature's left edge goes.
double at(double n)
{
    return kM + n * kW;
}

// Runs draw through GenerateDocument on a portrait sheet of the given size and returns the
// recorded pages. The measurer is static, so one instance outlives each call and serves all of
// them. Expectations placed inside draw run during this call.
ReportDocument letterOn(QPageSize::PageSizeId paper, const ReportGenerator& draw)
{
    static const FakeMeasurer measurer;
    const ReportJob job{kLetterTitle, QString(), PageFormat{QPageSize(paper), Orientation::Portrait}};
    return GenerateDocument(job, measurer, draw);
}

// The brewery whose block heads the letters. CITTA2 holds the password despite its name: the tests
// check that its value neither prints nor comes back from ReadLetterCompany, so it must stay a
// word found nowhere else in the record.
UserRecord company()
{
    UserRecord c;
    InitUserRecord(c);
    c.CACCI1 = "IT00TVB00123X";
    c.DENOM1 = "BIRRIFICIO DEL PONTE SRL";
    c.INDIR1 = "VIA ROMA";
    c.AddressExtra = "12/A";
    c.CITTA1 = "TREVISO";
    c.PARIVA = "01234567890";
    c.CITTA2 = "segreta";
    c.TIPOIN = "A";
    // Trimmed, as the drawing functions are given it. Tests that store this record call
    // PadUserRecord on it before writing.
    TrimUserRecord(c);
    return c;
}

// A type 4 movement with the values the advance letter prints: NUMCTT is the yearly number, NUMDOC
// the starting time, GRAPRE the expected plato and LITPRE the litres of wort. The optional
// callback runs after these defaults, so it can override any of them, as the plato and beer-type
// cases do.
MovementRecord communication(const std::function<void(MovementRecord&)>& fields = {})
{
    return movement(4, "11/03/2025", " ", [&](MovementRecord& m) {
        m.NUMCTT = 8;
        m.NUMDOC = "06:30";
        m.TBIRRA = "BIONDA";
        m.GRAPRE = 12.5;
        m.LITPRE = 1000;
        if (fields)
            fields(m);
    });
}

// Filled because a QImage created from a size alone has uninitialised pixels. The tests look at
// its size and place, not at its colour.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// The first picture drawn on the page, or nullptr when there is none. The pointer leads into the
// page's own list, so the document must outlive it.
const DrawOp* picture(const ReportPage& page)
{
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Kind::Picture)
            return &op;
    return nullptr;
}

// The text at a line, with its alignment, anchor and boldness.
void expectText(const ReportPage& page, const QString& text, double lineNumber, Align align, double x, bool bold)
{
    // The trace names the text sought, as many calls share these lines. If the text is absent, the
    // assertion prints all the page's texts and leaves this helper, but the calling test goes on.
    // The x is compared within 1e-9 because it derives from millimetres, which are not exact in
    // binary, while y is.
    SCOPED_TRACE(text.toStdString());
    const DrawOp* op = page.findText(text);
    ASSERT_NE(op, nullptr) << page.textList().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(op->y, line(lineNumber));
    EXPECT_EQ(op->align, align);
    EXPECT_NEAR(op->x, x, 1e-9);
    EXPECT_EQ(op->font.bold, bold);
    EXPECT_EQ(op->font.family, kTimes);
    EXPECT_EQ(op->font.size, 10);
}

// Looks for pdftotext on the search path. The PDF test asserts on the result, so a machine without
// it shows a failure instead of a silent skip.
bool HavePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

} // namespace

// Fixes the lines of the frame shared by the letters: company block on 6 to 10, subject on 17,
// opening on 22. Note and signature have no fixed line; they follow from where the body ends.
TEST(LetterFrame, CompanyBlockSubjectOpeningNoteAndSignature)
{
    LetterFrame frame;
    frame.company = company();
    frame.subject = QStringLiteral("OGGETTO: prova");
    frame.opening = QStringLiteral("Apertura");
    frame.note = QStringLiteral("NOTA BREVE");
    frame.signature = picture(600, 200);
    const ReportDocument d = letterOn(QPageSize::A4, [&](ReportCanvas& canvas) {
        // The body callback draws nothing and returns the y of its last line, here 30. DrawLetter
        // places the rest from that value: the note at 30 + 2 + 1 = 33 and the signature six lines
        // further down, at 39.
        DrawLetter(canvas, frame, [](ReportCanvas&, const LetterGeometry& g) { return g.line(30); });
    });
    ASSERT_EQ(d.pages.size(), 1u);
    const ReportPage& page = d.pages[0];
    expectText(page, QStringLiteral("BIRRIFICIO DEL PONTE SRL"), 6, Align::Centre, kC, true);
    expectText(page, QStringLiteral("VIA ROMA, 12/A"), 7, Align::Centre, kC, true);
    expectText(page, QStringLiteral("TREVISO"), 8, Align::Centre, kC, true);
    expectText(page, QStringLiteral("Partita IVA 01234567890"), 9, Align::Centre, kC, true);
    expectText(page, QStringLiteral("Codice d'accisa IT00TVB00123X"), 10, Align::Centre, kC, true);
    expectText(page, QStringLiteral("OGGETTO: prova"), 17, Align::Left, at(4), true);
    expectText(page, QStringLiteral("Apertura"), 22, Align::Left, at(6), false);
    // Two lines below the body's last line, then one line down for the first note line.
    expectText(page, QStringLiteral("NOTA BREVE"), 33, Align::Left, at(4), true);
    // Searches the joined texts instead of one exact entry, so the password would be caught even
    // inside a longer line.
    EXPECT_FALSE(page.textList().join(u' ').contains(QStringLiteral("segreta")));

    // 600 x 200 pixels: 6.25 in, narrowed to 20 w (3.125 in at 10 pt), which leaves it lower than
    // 6 LH; its top six lines under the note.
    const DrawOp* signature = picture(page);
    ASSERT_NE(signature, nullptr);
    EXPECT_NEAR(signature->x, at(40), 1e-9);
    EXPECT_NEAR(signature->y, line(33 + 6), 1e-9);
    // 600 x 200 pixels have a 3:1 ratio, so a width of 3.125 in gives a height of about 1.042 in,
    // below the limit of 6 LH = 1.875 in. Only the width limit acts here.
    EXPECT_NEAR(signature->x2 - signature->x, 20 * kW, 1e-9);
    EXPECT_NEAR(signature->y2 - signature->y, 20 * kW / 3, 1e-9);
}

TEST(LetterFrame, ALetterWithoutOpeningMayPrintItsNotePlain)
{
    LetterFrame frame;
    frame.company = company();
    frame.subject = QStringLiteral("OGGETTO: bilancio");
    frame.note = QStringLiteral("CALDAIA A GAS");
    frame.noteBold = false;
    const ReportDocument d = letterOn(QPageSize::A4, [&](ReportCanvas& canvas) {
        DrawLetter(canvas, frame, [](ReportCanvas&, const LetterGeometry& g) { return g.line(40); });
    });
    const ReportPage& page = d.pages[0];
    for (const DrawOp* op : page.texts())
        EXPECT_NE(op->y, line(22)) << op->text.toStdString();
    expectText(page, QStringLiteral("CALDAIA A GAS"), 43, Align::Left, at(4), false);
}

// Round geometry values make the limits easy to follow: 20 w is 2.0 in and 6 LH is 1.2 in. The
// left edge is M + 40 w = 5 and the top is the value passed in.
TEST(LetterFrame, SignatureKeepsItsProportionsWithinTwentyLettersBySixLines)
{
    LetterGeometry g;
    g.w = 0.1;
    g.LH = 0.2;
    g.M = 1;
    struct Case {
        int width, height;
        double expectedWidth, expectedHeight;
    };
    // Sizes in inches are pixels / 96. 384 x 96 is 4 x 1 in, halved to 2 x 0.5; 96 x 192 is 1 x 2
    // in, scaled by 0.6 to 0.6 x 1.2. 960 x 960 is 10 x 10 in, first 2 x 2 and then 1.2 x 1.2, so
    // both limits apply in turn.
    const Case cases[] = {
        {96, 48, 1.0, 0.5},    // small enough: as it is, at 96 pixels an inch
        {384, 96, 2.0, 0.5},   // wider than 20 w: narrowed
        {96, 192, 0.6, 1.2},   // taller than 6 LH: lowered
        {960, 960, 1.2, 1.2},  // both: narrowed to 2 in, then lowered to 1.2 in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const SignatureBox box = SignatureBoxFor(g, 5, QSize(c.width, c.height));
        EXPECT_DOUBLE_EQ(box.left, 1 + 40 * 0.1);
        EXPECT_DOUBLE_EQ(box.top, 5);
        EXPECT_NEAR(box.right - box.left, c.expectedWidth, 1e-12);
        EXPECT_NEAR(box.bottom - box.top, c.expectedHeight, 1e-12);
    }
}

TEST(LetterFrame, WrapsAtBlanksAndBreaksWordsLongerThanTheBox)
{
    // The fake measurer puts 45 characters of 13-pixel type on a line of the note box and 26 on
    // one of the beer-type box.
    struct Case {
        WrapBox box;
        QString text;
        QStringList lines;
    };
    const QString word40 = QString(40, u'A');
    // 40 letters plus " BBBB" make exactly 45, so the limit itself still fits and CC moves down.
    // 100 letters without a blank split as 45 + 45 + 10. CR LF counts as one break and leaves no
    // empty line between, and an empty text gives no lines at all. The blank at a wrap point is
    // dropped.
    const Case cases[] = {
        {NoteBox(), QString(), {}},
        {NoteBox(), QStringLiteral("UNA NOTA"), {QStringLiteral("UNA NOTA")}},
        {NoteBox(), word40 + QStringLiteral(" BBBB CC"), {word40 + QStringLiteral(" BBBB"), QStringLiteral("CC")}},
        {NoteBox(), QString(100, u'X'), {QString(45, u'X'), QString(45, u'X'), QString(10, u'X')}},
        {NoteBox(), QStringLiteral("PRIMA\r\nSECONDA"), {QStringLiteral("PRIMA"), QStringLiteral("SECONDA")}},
        {BeerTypeBox(), QStringLiteral("BIRRA CHIARA AD ALTA FERMENTAZIONE"),
         {QStringLiteral("BIRRA CHIARA AD ALTA"), QStringLiteral("FERMENTAZIONE")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        letterOn(QPageSize::A4, [&](ReportCanvas& canvas) {
            // WrapLines measures in its own type size, so a known font is set first. The second
            // expectation then shows that the canvas gets back its family, size and boldness;
            // otherwise text drawn after wrapping would change its look.
            canvas.setFont(kTimes, 10);
            canvas.setBold(true);
            EXPECT_EQ(WrapLines(canvas, c.box, c.text), c.lines);
            EXPECT_EQ(canvas.font(), (FontSpec{kTimes, 10, true}));
        });
    }
}

TEST(AdvanceLetter, DataBlockLabelsEndAtTheCentreValuesFollowInBold)
{
    const MovementRecord m = communication([](MovementRecord& r) { r.ANNOTA = "CONSEGNA AL MATTINO"; });
    // Starts false so that the assertion proves the function returned true.
    bool drawn = false;
    const ReportDocument d = letterOn(QPageSize::A4, [&](ReportCanvas& canvas) {
        drawn = DrawAdvanceLetter(canvas, company(), QImage(), m);
    });
    ASSERT_TRUE(drawn);
    const ReportPage& page = d.pages[0];
    expectText(page, QStringLiteral("OGGETTO: BIRRA, comunicazione preventiva di lavorazione."), 17, Align::Left, at(4), true);
    expectText(page, QStringLiteral("Si comunicano i dati relativi alla prossima produzione di questo Deposito Autorizzato: "),
               22, Align::Left, at(6), false);
    struct Row {
        const char* label;
        const char* value;
        double line;
    };
    const Row rows[] = {
        {"Numero progressivo annuale:", "8", 29},
        {"Data della produzione:", "11/03/2025", 31},
        {"Ora d'inizio della produzione:", "06:30", 33},
        {"Tipo di birra da produrre:", "BIONDA", 35},
        {"Grado plato atteso:", "12,5", 38},
        {"Volume di mosto che si presume produrre:", "1.000 litri", 40},
    };
    for (const Row& r : rows) {
        expectText(page, QString::fromUtf8(r.label), r.line, Align::Right, kC, false);
        expectText(page, QString::fromUtf8(r.value), r.line, Align::Left, kC + kW, true);
    }
    expectText(page, QStringLiteral("CONSEGNA AL MATTINO"), 43, Align::Left, at(4), true);
    EXPECT_EQ(picture(page), nullptr) << "no signature picture, no signature";
}

// Varies one record to show what moves. Without plato the litres row rises from 40 to 38, and note
// and signature rise with it. A long beer type does not push the rows below it down.
TEST(AdvanceLetter, PlatoLineBeerTypeLinesAndSignatureFollowTheRecord)
{
    struct Case {
        const char* name;
        double plato;
        const char* beer;
        const char* note;
        QImage signature;
        double litresLine;
        QStringList beerLines; // at lines 35 and 36
        double signatureTop;
    };
    // The long beer type wraps at 26 letters, and "FERMENTAZIONE RIFERMENTATA" fills a line
    // exactly; the words after it are not printed. Signature tops add up from the litres line: 38
    // + 2 + 1 + 6 = 47 with a note, 40 + 2 + 6 = 48 without. A top of 0 is a filler for cases with
    // no picture.
    const Case cases[] = {
        {"plato 0 drops its line", 0, "BIONDA", "", QImage(), 38, {QStringLiteral("BIONDA")}, 0},
        {"a long beer type prints two lines", 12.5,
         "BIRRA CHIARA AD ALTA FERMENTAZIONE RIFERMENTATA IN BOTTIGLIA CON SCORZA D'ARANCIA", "", QImage(), 40,
         {QStringLiteral("BIRRA CHIARA AD ALTA"), QStringLiteral("FERMENTAZIONE RIFERMENTATA")}, 0},
        {"a signature under the note", 0, "BIONDA", "RITIRO TRAMITE CORRIERE", picture(96, 48), 38,
         {QStringLiteral("BIONDA")}, 38 + 2 + 1 + 6},
        {"a signature without a note", 12.5, "BIONDA", "", picture(96, 48), 40, {QStringLiteral("BIONDA")}, 40 + 2 + 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MovementRecord m = communication([&](MovementRecord& r) {
            r.GRAPRE = c.plato;
            r.TBIRRA = c.beer;
            r.ANNOTA = c.note;
        });
        const ReportDocument d = letterOn(QPageSize::A4, [&](ReportCanvas& canvas) {
            DrawAdvanceLetter(canvas, company(), c.signature, m);
        });
        const ReportPage& page = d.pages[0];
        EXPECT_EQ(page.findText(QStringLiteral("Grado plato atteso:")) != nullptr, c.plato > 0);
        expectText(page, QStringLiteral("Volume di mosto che si presume produrre:"), c.litresLine, Align::Right, kC, false);
        QStringList beer;
        for (const DrawOp* op : page.texts())
            if (std::abs(op->x - (kC + kW)) < 1e-9 && (op->y == line(35) || op->y == line(36) || op->y == line(37)))
                beer << op->text;
        EXPECT_EQ(beer, c.beerLines);
        const DrawOp* signature = picture(page);
        ASSERT_EQ(signature != nullptr, !c.signature.isNull());
        if (signature)
            EXPECT_NEAR(signature->y, line(c.signatureTop), 1e-9);
    }
}

TEST(AdvanceLetter, APageShorterThanAnA4SheetGetsNothing)
{
    // Starts true, so false must come from the call. A5 is 210 mm high against the 297 mm of A4;
    // the document still has its page, but no text on it.
    bool drawn = true;
    const ReportDocument d = letterOn(QPageSize::A5, [&](ReportCanvas& canvas) {
        drawn = DrawAdvanceLetter(canvas, company(), QImage(), communication());
    });
    EXPECT_FALSE(drawn);
    EXPECT_TRUE(d.pages[0].ops.empty() || d.pages[0].texts().empty());
}

TEST(StatementLetter, RowsByRegimeWithTheTotalBelowTheSeparator)
{
    // Each triple is litres, hectodegrees and excise. Returns carry a negative excise, which
    // lowers the total.
    StatementSums sums;
    sums.wort = {2000, 250, 0};
    sums.packaging = {1500.5, 180.25, 541.5};
    sums.waste = {20, 2.5, 7.5};
    sums.sales = {900, 108, 324};
    sums.returns = {10, 1.2, -2.5};
    struct Case {
        bool suspended;
        double separator;
        const char* total;
    };
    // The total adds the excise of the printed rows: 541.5 + 7.5 = 549 in the ordinary regime, and
    // 549 + 324 - 2.5 = 870.5 with sales and returns. Those two rows also move the separator from
    // 34 to 38, one line below the last row.
    const Case cases[] = {{false, 34, "549,00"}, {true, 38, "870,50"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suspended);
        sums.suspendedRegime = c.suspended;
        const ReportDocument d = letterOn(QPageSize::A4, [&](ReportCanvas& canvas) {
            DrawExciseStatement(canvas, company(), QImage(), day("01/03/2025"), day("31/03/2025"), sums,
                                QStringLiteral("PAGATO CON F24"));
        });
        const ReportPage& page = d.pages[0];
        expectText(page, QStringLiteral("OGGETTO: dichiarazione imposta dovuta dal 01/03/2025 al 31/03/2025"), 17,
                   Align::Left, at(4), true);
        expectText(page, QStringLiteral("Litri idrati"), 26, Align::Left, at(33), false);
        expectText(page, QStringLiteral("Ettogradi"), 26, Align::Left, at(48), false);
        expectText(page, QStringLiteral("Accisa dovuta"), 26, Align::Left, at(62), false);
        expectText(page, QStringLiteral("MOSTO PRODOTTO"), 29, Align::Left, at(4), false);
        expectText(page, QStringLiteral("2.000"), 29, Align::Right, at(40), true);
        expectText(page, QStringLiteral("250"), 29, Align::Right, at(54), true);
        expectText(page, QStringLiteral("CONDIZIONAMENTI"), 31, Align::Left, at(4), false);
        expectText(page, QStringLiteral("1.500,5"), 31, Align::Right, at(40), true);
        expectText(page, QStringLiteral("180,25"), 31, Align::Right, at(54), true);
        expectText(page, QStringLiteral("541,50"), 31, Align::Right, at(70), true);
        expectText(page, QStringLiteral("SCARTI FINALI"), 33, Align::Left, at(4), false);
        expectText(page, QStringLiteral("7,50"), 33, Align::Right, at(70), true);
        EXPECT_EQ(page.findText(QStringLiteral("VENDITE")) != nullptr, c.suspended);
        EXPECT_EQ(page.findText(QStringLiteral("RESI POST VENDITA")) != nullptr, c.suspended);
        if (c.suspended) {
            expectText(page, QStringLiteral("VENDITE"), 35, Align::Left, at(4), false);
            expectText(page, QStringLiteral("324,00"), 35, Align::Right, at(70), true);
            expectText(page, QStringLiteral("RESI POST VENDITA"), 37, Align::Left, at(4), false);
            expectText(page, QStringLiteral("-2,50"), 37, Align::Right, at(70), true);
        }
        expectText(page, QStringLiteral("==============="), c.separator, Align::Left, at(60), false);
        expectText(page, QStringLiteral("TOTALE ACCISA DOVUTA DEL PERIODO"), c.separator + 1, Align::Left, at(4), false);
        expectText(page, QString::fromLatin1(c.total), c.separator + 1, Align::Right, at(70), true);
        expectText(page, QStringLiteral("PAGATO CON F24"), c.separator + 1 + 3, Align::Left, at(4), true);
        // Nothing of the wort row's excise column.
        int onWortLine = 0;
        // Counts the texts at the wort row's exact height: label, litres and hectodegrees make
        // three. A zero printed in the excise column would be a fourth.
        for (const DrawOp* op : page.texts())
            onWortLine += op->y == line(29);
        EXPECT_EQ(onWortLine, 3);
    }
}

TEST(AdvanceLetterPdf, ReadsBackWithItsLinesOnAnA4Sheet)
{
    ASSERT_TRUE(HavePoppler()) << "poppler-utils missing";
    TestContext t;
    UserRecord c = company();
    // company() returns trimmed fields, so they are padded again before the record goes to disk,
    // where WriteAdvanceLetter can pick it up.
    PadUserRecord(c);
    UserRecordFile(t.data("UTENTE.001")).writeAll({c});
    picture(200, 60).save(QString::fromStdString(t.data("FIRMA.BMP").string()), "BMP");
    const MovementRecord m = communication([](MovementRecord& r) { r.ANNOTA = "PRODUZIONE PER LA FIERA DI PRIMAVERA"; });

    ASSERT_TRUE(WriteAdvanceLetter(t.ctx, m));
    // The folder is the year of the movement's date and the file name is its NUMCTT, here 2025 and
    // 8.
    const std::filesystem::path pdf = t.dir / "PREVENTIVE" / "2025" / "8.PDF";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // Written beside and renamed: nothing else is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pdf.parent_path()), std::filesystem::directory_iterator()), 1);

    // A4 in PDF points: 210 / 25.4 x 72 is about 595.3 and 297 / 25.4 x 72 about 841.9.
    const QSizeF size = PdfPageSize(PdfInfo(pdf));
    EXPECT_NEAR(size.width(), 595.3, 0.5);
    EXPECT_NEAR(size.height(), 841.9, 0.5);
    const QString text = PdfPageText(pdf, 1);
    for (const char* expected : {"BIRRIFICIO DEL PONTE SRL", "VIA ROMA, 12/A", "Codice d'accisa IT00TVB00123X",
                                 "OGGETTO: BIRRA, comunicazione preventiva di lavorazione.",
                                 "Numero progressivo annuale: 8", "Data della produzione: 11/03/2025",
                                 "Ora d'inizio della produzione: 06:30", "Tipo di birra da produrre: BIONDA",
                                 "Grado plato atteso: 12,5", "Volume di mosto che si presume produrre: 1.000 litri",
                                 "PRODUZIONE PER LA FIERA DI PRIMAVERA"}) {
        // simplified() turns each run of blanks and line breaks into one space. Without it the gap
        // between a label and its value, which are separate texts on the page, could defeat the
        // match.
        EXPECT_TRUE(text.simplified().contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
    // The lines keep their order down the page.
    const QString flat = text.simplified();
    // indexOf gives -1 for a missing text, which would pass as "earlier". The loop above rules
    // that out by checking that these texts are present.
    EXPECT_LT(flat.indexOf(QStringLiteral("Codice d'accisa")), flat.indexOf(QStringLiteral("OGGETTO")));
    EXPECT_LT(flat.indexOf(QStringLiteral("Grado plato")), flat.indexOf(QStringLiteral("Volume di mosto")));
    EXPECT_LT(flat.indexOf(QStringLiteral("Volume di mosto")), flat.indexOf(QStringLiteral("FIERA")));
}

TEST(LetterSignature, ComesFromTheScannedBitmapWhenThereIsOne)
{
    // The three stages reuse one folder and build on each other: no file, then a file that is no
    // image, then a real bitmap over it. The first two give a null image, which the letters treat
    // as having no signature.
    TestContext t;
    EXPECT_TRUE(ReadSignature(t.ctx.DataFolder).isNull()) << "no FIRMA.BMP";
    store::WriteFileAtomically(t.data("FIRMA.BMP"), QByteArray("non una bitmap"));
    EXPECT_TRUE(ReadSignature(t.ctx.DataFolder).isNull()) << "unreadable";
    ASSERT_TRUE(picture(120, 40).save(QString::fromStdString(t.data("FIRMA.BMP").string()), "BMP"));
    EXPECT_EQ(ReadSignature(t.ctx.DataFolder).size(), QSize(120, 40));
}

TEST(LetterCompany, IsTheStoredRecordTrimmedWithoutThePassword)
{
    TestContext t;
    // With no stored file the result is an empty record and not an error, so a letter can be
    // attempted before the company data exists.
    EXPECT_TRUE(ReadLetterCompany(t.ctx.DataFolder).DENOM1.empty()) << "no company data yet";
    UserRecord c = company();
    PadUserRecord(c);
    UserRecordFile(t.data("UTENTE.001")).writeAll({c});
    const UserRecord read = ReadLetterCompany(t.ctx.DataFolder);
    EXPECT_EQ(read.DENOM1, "BIRRIFICIO DEL PONTE SRL");
    EXPECT_EQ(read.AddressExtra, "12/A");
    // company() put a password there and it was stored, so an empty field shows that reading
    // removed it.
    EXPECT_TRUE(read.CITTA2.empty());
}
