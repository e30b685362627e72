/*
 * Checks the semicolon-separated copy of a list down to its bytes. CsvCopyPath turns a plain file
 * name into a path in the work folder; CsvCopy creates the file, takes the fields in column order
 * and is closed before the file is read back. CsvText, which decides on quotes and apostrophes, is
 * tested on its own with a table of values, and OpenCsvCopy against a launcher that records the
 * URLs it gets.
 */
#include "prints/CsvCopy.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "support/TestContext.h"
#include "support/DiskFull.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace prints;
using testing_support::TestContext;
using testing_support::readBytes;

TEST(CsvCopy, WritesAHeaderAndOneLinePerRowInCodePage1252)
{
    TestContext t;
    const auto path = CsvCopyPath(t.ctx, QStringLiteral("RICCOTTE.CSV"));
    {
        CsvCopy csv(path);
        csv.header({QStringLiteral("Data"), QStringLiteral("Cotta"), QStringLiteral("Litri"),
                    QStringLiteral("Lettura"), QStringLiteral("Note")});
        // header() ends its own line, while each row needs endLine().
        csv.date(*store::EncodeDate(2024, 3, 5)).text(QStringLiteral("12/A")).number(1234.5, 2).integer(905812)
            .text(QStringLiteral("Città € 5"));
        csv.endLine();
        csv.date(0).text(QString()).number(-0.125, 3).integer(-3).text(QStringLiteral("fine"));
        csv.endLine();
        // A difference of typed figures that comes out a hair below zero is 0, as the print shows it.
        csv.number(100 - 99.9 - 0.1, 5).number(-0.000004, 5).number(-0.000005, 5);
        csv.endLine();
        csv.close();
    }
    // A separator follows the last field too. Numbers take a decimal comma and no thousands mark,
    // and day 0 is 30/12/1899. In code page 1252 à is the byte e0 and € is 80. At five decimals
    // -0.000004 rounds to zero and loses its sign, while -0.000005 becomes -0,00001.
    EXPECT_EQ(readBytes(path), "Data;Cotta;Litri;Lettura;Note;\r\n"
                               "05/03/2024;12/A;1234,50;905812;Citt\xe0 \x80 5;\r\n"
                               "30/12/1899;;-0,125;-3;fine;\r\n"
                               "0,00000;0,00000;-0,00001;\r\n");
}

struct TextFieldCase {
    QString value;
    QString written;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextFieldCase. Line breaks are spelled out to keep a case's description on one line.
void PrintTo(const TextFieldCase& c, std::ostream* os)
{
    QString shown = c.value;
    shown.replace(QStringLiteral("\r"), QStringLiteral("<CR>")).replace(QStringLiteral("\n"), QStringLiteral("<LF>"));
    *os << (shown.isEmpty() ? std::string("<empty>") : shown.toStdString());
}

class CsvTextTest : public testing::TestWithParam<TextFieldCase> {};

TEST_P(CsvTextTest, ATextStaysOneFieldAndIsNeverRunAsAFormula)
{
    const TextFieldCase c = GetParam();
    EXPECT_EQ(CsvText(c.value), c.written) << c.value.toStdString();
}

// A semicolon, a quote, a CR or an LF puts the text in quotes, with inner quotes doubled. An
// apostrophe goes before a leading =, +, -, @, tab or CR; a=b-c is left alone because only the
// start counts. Where both apply, the apostrophe stands inside the quotes: =A1;"x" becomes
// "'=A1;""x""".
INSTANTIATE_TEST_SUITE_P(
    Texts, CsvTextTest,
    testing::Values(TextFieldCase{QStringLiteral("Bionda 12°P"), QStringLiteral("Bionda 12°P")},
                    TextFieldCase{QStringLiteral("a;b"), QStringLiteral("\"a;b\"")},
                    TextFieldCase{QStringLiteral("la \"Rossa\""), QStringLiteral("\"la \"\"Rossa\"\"\"")},
                    TextFieldCase{QStringLiteral("riga\r\ndue"), QStringLiteral("\"riga\r\ndue\"")},
                    TextFieldCase{QStringLiteral("riga\ndue"), QStringLiteral("\"riga\ndue\"")},
                    TextFieldCase{QStringLiteral("riga\rdue"), QStringLiteral("\"riga\rdue\"")},
                    TextFieldCase{QStringLiteral("=SOMMA(A1:A9)"), QStringLiteral("'=SOMMA(A1:A9)")},
                    TextFieldCase{QStringLiteral("+39 055"), QStringLiteral("'+39 055")},
                    TextFieldCase{QStringLiteral("-5"), QStringLiteral("'-5")},
                    TextFieldCase{QStringLiteral("@cmd"), QStringLiteral("'@cmd")},
                    TextFieldCase{QStringLiteral("=A1;\"x\""), QStringLiteral("\"'=A1;\"\"x\"\"\"")},
                    TextFieldCase{QStringLiteral("\t=SOMMA(A1:A9)"), QStringLiteral("'\t=SOMMA(A1:A9)")},
                    TextFieldCase{QStringLiteral("\r=SOMMA(A1:A9)"), QStringLiteral("\"'\r=SOMMA(A1:A9)\"")},
                    TextFieldCase{QStringLiteral("a=b-c"), QStringLiteral("a=b-c")},
                    TextFieldCase{QString(), QString()}));

TEST(CsvCopy, ASecondRunOverwritesTheFirst)
{
    TestContext t;
    const auto path = CsvCopyPath(t.ctx, QStringLiteral("RICERCA.CSV"));
    // The second text is the shorter one, so a file not emptied first would still show the tail of
    // the first.
    for (const QString& value : {QStringLiteral("una riga lunga"), QStringLiteral("corta")}) {
        CsvCopy csv(path);
        csv.text(value);
        csv.endLine();
        csv.close();
    }
    EXPECT_EQ(readBytes(path), "corta;\r\n");
}

TEST(CsvCopy, AFileThatCannotBeCreatedIsAnIoError)
{
    TestContext t;
    EXPECT_THROW(CsvCopy(t.ctx.TempFolder / "manca" / "RICERCA.CSV"), store::IoError);
}

TEST(CsvCopy, TheLabelNamesTheFileAndOpenHandsItToTheDesktop)
{
    TestContext t;
    const auto path = CsvCopyPath(t.ctx, QStringLiteral("RICERCA.CSV"));
    EXPECT_EQ(path, t.ctx.TempFolder / "RICERCA.CSV");
    EXPECT_EQ(CsvSavedText(path),
              QStringLiteral("Ricerca salvata in: ") + QDir::toNativeSeparators(store::PathText(path)));

    EXPECT_TRUE(OpenCsvCopy(t.ctx, path));
    t.launcher.setOpenResult(false);
    EXPECT_FALSE(OpenCsvCopy(t.ctx, path));
    const std::vector<QUrl> urls = t.launcher.urls();
    // The call that returned false is recorded as well.
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], QUrl::fromLocalFile(store::PathText(path)));
}

// The copy's name comes from the screens; only a plain name in the work folder is taken.
TEST(CsvCopy, ThePathTakesOnlyAPlainFileName)
{
    TestContext t;
    // In a std::filesystem join an absolute name replaces the folder, and .. climbs out of it.
    // Backslash and drive forms are refused even where the system takes them as ordinary
    // characters.
    for (const char* name : {"../RICERCA.CSV", "..", "/tmp/RICERCA.CSV", "SOTTO/RICERCA.CSV", "SOTTO\\RICERCA.CSV",
                             "C:RICERCA.CSV", ""}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(CsvCopyPath(t.ctx, QString::fromLatin1(name)), store::IoError);
    }
    EXPECT_EQ(CsvCopyPath(t.ctx, QStringLiteral("RICERCA 2024.CSV")), t.ctx.TempFolder / "RICERCA 2024.CSV");
}

// With the disk full, closing the copy reports the system's reason instead of leaving it cut short.
TEST(CsvCopy, AFullDiskIsReportedWithTheSystemsReason)
{
    TestContext t;
    const auto path = CsvCopyPath(t.ctx, QStringLiteral("RICERCA.CSV"));
    CsvCopy csv(path);
    // 200 rows of 40 to 42 bytes make 8290 bytes in all.
    for (int i = 0; i < 200; ++i) {
        csv.text(QStringLiteral("riga di una ricerca piuttosto lunga")).integer(i);
        csv.endLine();
    }
    // Stays empty if close() does not throw, and then both checks below fail.
    QString error;
    {
        // Set up only after the rows are handed over, so the error has to come out of close().
        testing_support::DiskFullAt full(1000);
        try {
            csv.close();
        } catch (const store::IoError& e) {
            error = e.text();
        }
    }
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << error.toStdString();
    EXPECT_TRUE(error.contains(store::PathText(path))) << error.toStdString();
}
