/*
 * Checks finished PDFs by reading them back with the poppler tools, and checks that text measured
 * on the real fonts has the widths of the Windows fonts it names. SampleRegister draws a numbered
 * table through PageCycle hooks; the first test writes it with WriteReportPdf and searches the
 * text of both pages, while the letter test draws and writes in one call. The files go into a
 * TempDir local to the test. The measuring tests need no file: they turn inches into ems and
 * compare them with font units of 2048 to the em.
 */
#include "prints/FontMeasurer.h"
#include "prints/PdfTools.h"
#include "prints/ReportFrame.h"
#include "store/IoError.h"
#include "support/TempDir.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace prints;
using namespace testing_support;

namespace {

bool HavePoppler()
{
    // findExecutable returns an empty string when the program is not on the PATH. pdftotext stands
    // here for the whole poppler-utils package, which also holds pdffonts.
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// A register-like report on real fonts: a title and column frame drawn when each page is complete,
// numbered rows, "RIPORTI" at the top of the pages after the first.
ReportDocument SampleRegister(int rows)
{
    ReportJob job{kReportTitle, QString(), PageFormat{QPageSize(QPageSize::A4), Orientation::Landscape}};
    return GenerateDocument(job, StandardMeasurer(), [rows](ReportCanvas& canvas) {
        double top = 0;
        // startPage sets top and finishPage reads it again. Both hooks capture it by reference, so
        // it has to live as long as the cycle does.
        PageCycle::Hooks hooks;
        hooks.startPage = [&](PageGeometry& g) {
            top = 5 * g.LH;
            g.Y = 7 * g.LH;
            // Pages after the first give their first line to RIPORTI and a rule, so their rows
            // start a little lower.
            if (canvas.pageNumber() > 1) {
                canvas.textCentre(g.at(9), g.Y, QStringLiteral("RIPORTI"));
                g.Y += g.LH / 4;
                canvas.line(g.LEFT, g.Y, g.RIGHT, g.Y);
            }
        };
        // The column rules run from top down to g.Y, and g.Y is final only once the page has its
        // last row.
        hooks.finishPage = [&](PageGeometry& g) {
            canvas.setFont(kTimes, 14);
            canvas.setBold(true);
            canvas.textCentre(g.C, 3 * canvas.lineHeight(), QStringLiteral("REGISTRO DI PROVA"));
            SetBaseFont(canvas, g);
            canvas.line(g.LEFT, top, g.RIGHT, top);
            // Column edges, counted from the left edge. The captions and centred cells use the
            // midpoints: 9 lies halfway between 0 and 18, 24 between 18 and 30, 95 between 30 and
            // 160.
            for (double n : {0.0, 18.0, 30.0, 160.0})
                canvas.line(g.at(n), top, g.at(n), g.Y);
            canvas.setFont(kTimes, 6);
            canvas.textCentre(g.at(9), top + 1.4 * g.LH, QStringLiteral("Numero riga"));
            canvas.textCentre(g.at(24), top + 1.4 * g.LH, QStringLiteral("Litri"));
            canvas.textCentre(g.at(95), top + 1.4 * g.LH, QStringLiteral("Descrizione"));
            SetBaseFont(canvas, g);
            canvas.textRight(g.RIGHT, g.PH - 2 * g.LH, QStringLiteral("Pagina %1").arg(canvas.pageNumber()));
        };
        PageCycle cycle(canvas, PageStyle{8, 80, 80}, hooks);
        for (int row = 1; row <= rows; ++row) {
            // Has to come before page() and the move of Y: it may close a full page and open the
            // next, and the row must then be placed on the new one.
            cycle.beforeRow();
            PageGeometry& g = cycle.page();
            g.Y += g.LH;
            canvas.textCentre(g.at(9), g.Y, QStringLiteral("riga %1").arg(row));
            // The amount grows with the row, 100,50 then 200,50, so the test can pair a row with
            // its own amount. It ends half a unit short of the rule at 30.
            canvas.textRight(g.at(29.5), g.Y, QStringLiteral("%1,50").arg(row * 100));
            // Rows 7, 14, 21 and so on carry a text too long for the column, which TextShrunk has
            // to fit into 130 units, the distance from 30 to 160.
            TextShrunk(canvas, g, Align::Centre, g.at(95), g.Y,
                       row % 7 == 0 ? QStringLiteral("Birra chiara con un nome lunghissimo che non entra nella "
                                                     "colonna e viene rimpicciolito fino all'ultima misura "
                                                     "consentita dal programma, mezzo punto sotto cinque")
                                    : QStringLiteral("Bionda Città"),
                       130 * g.u);
            g.Y += g.LH / 4;
            canvas.line(g.LEFT, g.Y, g.RIGHT, g.Y);
        }
        // Closes the last page, which no further beforeRow would do, so that it gets its frame and
        // page number too.
        cycle.finish();
    });
}

} // namespace

TEST(ReportPdf, ARegisterComesOutLandscapeWithItsPagesInOrder)
{
    ASSERT_TRUE(HavePoppler()) << "poppler-utils missing";
    TempDir dir;
    const ReportDocument doc = SampleRegister(45);
    // Stops the test here on failure, since the checks below read pages 1 and 2 of the file.
    ASSERT_EQ(doc.pages.size(), 2u);
    WriteReportPdf(doc, dir / "registro.pdf");

    const QString info = PdfInfo(dir / "registro.pdf");
    // The newline in the pattern keeps 2 from also matching a count such as 20.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+ReportPrinter Report\\n"))))
        << info.toStdString();
    const QSizeF size = PdfPageSize(info);
    // A4 is 297 by 210 mm. At 72 points to 25.4 mm that makes 841.89 by 595.28, here with the long
    // side across.
    EXPECT_NEAR(size.width(), 841.89, 0.5);
    EXPECT_NEAR(size.height(), 595.28, 0.5);

    const QString first = PdfPageText(dir / "registro.pdf", 1);
    const QString second = PdfPageText(dir / "registro.pdf", 2);
    EXPECT_TRUE(first.contains(QStringLiteral("REGISTRO DI PROVA"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Pagina 1")));
    EXPECT_FALSE(first.contains(QStringLiteral("RIPORTI")));
    // The captions are drawn after the rows but stand above them, so the extracted text must give
    // them first.
    qsizetype previous = first.indexOf(QStringLiteral("Numero riga"));
    EXPECT_GE(previous, 0) << first.toStdString();
    int lastOnFirst = 0;
    // Walks up from row 1 until a row is not found beside its own amount, so the place of the page
    // break need not be known. For row 3 the pattern asks for riga 3, blanks, then 300,50.
    for (int row = 1; first.contains(QRegularExpression(QStringLiteral("riga %1\\s+%2,50").arg(row).arg(row * 100)));
         ++row) {
        // The blank after the number keeps riga 1 from matching riga 10.
        const qsizetype at = first.indexOf(QStringLiteral("riga %1 ").arg(row));
        EXPECT_GT(at, previous) << "row " << row;
        previous = at;
        lastOnFirst = row;
    }
    // Also catches a loop that matched nothing, which would leave 0 here.
    EXPECT_GT(lastOnFirst, 20);
    EXPECT_TRUE(second.contains(QStringLiteral("RIPORTI"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("riga %1 ").arg(lastOnFirst + 1))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("riga 45 ")));
    EXPECT_TRUE(second.contains(QStringLiteral("Pagina 2")));
    EXPECT_TRUE(second.contains(QStringLiteral("Bionda Città")));
}

TEST(ReportPdf, ALetterGoesStraightToAnA4PortraitFile)
{
    ASSERT_TRUE(HavePoppler()) << "poppler-utils missing";
    TempDir dir;
    QImage stamp(40, 20, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    stamp.fill(Qt::darkBlue);

    // The call writes the file and also returns the document, so the page count can be checked in
    // memory as well as in the PDF.
    const ReportDocument doc = WriteLetterPdf(dir / "lettera.pdf", [&](ReportCanvas& canvas) {
        canvas.setFont(kTimes, 12);
        canvas.textLeft(1, 1.5, QStringLiteral("Spett.le Ufficio delle Dogane"));
        canvas.textLeft(1, 1.8, QStringLiteral("Città di Castello"));
        canvas.setBold(true);
        // The euro sign here and the accented letter above lie outside ASCII; both are looked for
        // in the extracted text.
        canvas.textRight(canvas.pageWidth() - 1, 2.5, QStringLiteral("Totale € 1.234,50"));
        canvas.setFont(kArial, 9);
        canvas.textTurned(0.5, 10, QStringLiteral("PROTOCOLLO"));
        canvas.rectangle(1, 3, canvas.pageWidth() - 1, 4);
        canvas.picture(1, 4.5, 3, 5.5, stamp);
    });

    EXPECT_EQ(doc.pages.size(), 1u);
    const QString info = PdfInfo(dir / "lettera.pdf");
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+fattura\\n")))) << info.toStdString();
    const QSizeF size = PdfPageSize(info);
    EXPECT_NEAR(size.width(), 595.28, 0.5);
    EXPECT_NEAR(size.height(), 841.89, 0.5);

    const QString text = PdfPageText(dir / "lettera.pdf", 1);
    const qsizetype office = text.indexOf(QStringLiteral("Spett.le Ufficio delle Dogane"));
    const qsizetype city = text.indexOf(QStringLiteral("Città di Castello"));
    EXPECT_GE(office, 0) << text.toStdString();
    EXPECT_GT(city, office) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Totale € 1.234,50"))) << text.toStdString();

    // The turned text reads upwards: poppler finds it when told to keep rotated text.
    const QString raw = RunPdfTool(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-raw"), PdfPath(dir / "lettera.pdf"), QStringLiteral("-")});
    EXPECT_TRUE(raw.contains(QStringLiteral("PROTOCOLLO"))) << raw.toStdString();

    // The named Windows fonts are drawn with their Liberation equivalents.
    const QString fonts = RunPdfTool(QStringLiteral("pdffonts"), {PdfPath(dir / "lettera.pdf")});
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSerif"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSerif-Bold"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans"))) << fonts.toStdString();
}

TEST(ReportPdf, AnUnwritableFileIsAnIoError)
{
    TempDir dir;
    ReportDocument doc;
    // One page is added so that the folder manca, which the test does not create, is what makes
    // the write fail.
    doc.pages.emplace_back();
    EXPECT_THROW(WriteReportPdf(doc, dir / "manca" / "lettera.pdf"), store::IoError);
}

// ---- Measuring on the real fonts -------------------------------------------------------------

struct MetricsCase {
    FontSpec font;
    QString text;
    double emWidth; // the Windows font's advance of the text, in ems
};

// GoogleTest finds this overload through the namespace of MetricsCase, so the two must stay
// together. Without it a failing case would be shown as raw bytes.
void PrintTo(const MetricsCase& c, std::ostream* os)
{
    *os << c.font.family.toStdString() << (c.font.bold ? " bold " : " ") << c.font.size << " pt \"" << c.text.toStdString() << '"';
}

class FontMetricsTest : public testing::TestWithParam<MetricsCase> {};

TEST_P(FontMetricsTest, TheNamedFontsMeasureLikeTheWindowsFonts)
{
    const MetricsCase c = GetParam();
    const double inches = StandardMeasurer().width(c.font, c.text);
    // Dividing by the em in inches removes the point size. At 8 points the em is 8/72 = 0.1111 in,
    // so an E of 1251/2048 = 0.6108 em has to measure about 0.0679 in. The tolerance is about one
    // font unit.
    EXPECT_NEAR(inches / (c.font.size / 72), c.emWidth, 0.0005) << c.font.family.toStdString();
}

// The lower-case family name must resolve like kTimes, and its 10 points must give the same em
// width as 8. In Courier the narrow i and the wide W both advance 1229 units.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FontMetricsTest,
    testing::Values(MetricsCase{FontSpec{kTimes, 8}, QStringLiteral("E"), 1251.0 / 2048},
                    MetricsCase{FontSpec{QStringLiteral("times new roman"), 10}, QStringLiteral("E"), 1251.0 / 2048},
                    MetricsCase{FontSpec{kTimes, 8, true}, QStringLiteral("E"), 1366.0 / 2048},
                    MetricsCase{FontSpec{kArial, 9}, QStringLiteral("E"), 1366.0 / 2048},
                    MetricsCase{FontSpec{kCourier, 10}, QStringLiteral("iW"), 2 * 1229.0 / 2048}));

TEST(FontMetrics, LineHeightIsTheFontsLineSpacing)
{
    // Times New Roman: ascent 1825, descent 443, line gap 87 units of 2048.
    const double lh = StandardMeasurer().lineHeight(FontSpec{kTimes, 8});
    // The sum is 2355 units, about 1.15 em, so lines of 8 points lie about 0.128 in apart.
    EXPECT_NEAR(lh / (8.0 / 72), (1825.0 + 443 + 87) / 2048, 0.01);
}
