/*
 * Checks the import without its screens, from raw bytes to the loop that hands rows on.
 * InvoicingRow and InvoicingRows turn CSV text into MovementRecord values; for the management
 * program, document headers lead to line files, and ManagementRows joins the two into the same
 * kind of record. WriteImportRows then stores the rows and RunImportLoop, which must come after
 * it, passes them one at a time through MovChosen and reads EntryConfirmed after each showing.
 * Malformed input is expected to yield fewer rows, not an error.
 */
#include "movements/SalesImport.h"

#include "store/Context.h"
#include "store/Dates.h"
#include "store/RecordFile.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"
#include "ImportFixtures.h"


#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

// Shared by the invoicing tests; both days belong to the period. The readers take the period as an
// argument, so these dates of 2022 do not depend on the current day.
const ImportPeriod kMarch{day("01/03/2022"), day("31/03/2022")};

} // namespace

// ---- The invoicing program's export ----

TEST(InvoicingImport, FieldsOfAKeptLine)
{
    // The arguments of csvLine are date, description, the two quantities, document, volume,
    // degrees and lot. A positive first quantity gives C and a positive second one S; a negative
    // second one gives R with its sign removed, so 24 and -3 become R with 3 containers, the first
    // quantity being ignored.
    const struct Case {
        QString line;
        const char* type;
        int containers;
        // Type 0 is for bottles, 1 for cans, 2 for kegs, and 5 when no known word is found, as
        // with TANK or an empty description.
        int containerType;
        double volume;
        // An empty degrees field is accepted and read as 0; it does not drop the row.
        double plato;
        const char* document;
        const char* lot;
    } cases[] = {
        {csvLine("05/03/2022", "CARTONE BOTTIGLIE", "24", "-3", "F 12", "0,330", "12,5", "l1"), "R", 3, 0, 0.33, 12.5,
         "F 12", "L1"},
        {csvLine("05/03/2022", "FUSTI DA 30 LITRI", "2", "", "", "30", "14,25", "L2"), "C", 2, 2, 30, 14.25, "", "L2"},
        {csvLine("05/03/2022", "TANK", "", "7", "9", "1000", "11", "L3"), "S", 7, 5, 1000, 11, "9", "L3"},
        {csvLine("05/03/2022", " lattine ", "6", "0", "", "0,5", "", " L4 "), "C", 6, 1, 0.5, 0, "", "L4"},
        // Every word is tested in turn and the last found decides.
        {csvLine("05/03/2022", "FUSTI E BOTTIGLIE", "6", "", "", "1", "1", "L5"), "C", 6, 2, 1, 1, "", "L5"},
        {csvLine("05/03/2022", "LATTINE IN CARTONE DA BOTTIGLIE", "6", "", "", "1", "1", "L5"), "C", 6, 1, 1, 1, "",
         "L5"},
        // Neither an empty first field nor one of three characters hides a row.
        {csvLine("05/03/2022", "BOTTIGLIE", "1", "", "", "1", "1", "L6", ""), "C", 1, 0, 1, 1, "", "L6"},
        {csvLine("05/03/2022", "BOTTIGLIE", "1", "", "", "1", "1", "L7", "ABC"), "C", 1, 0, 1, 1, "", "L7"},
        // Document and lot cut to their fields' size.
        {csvLine("05/03/2022", "", "1", "", "1234567890123456789012345678901234", "1", "1",
                 "LOTTO-LUNGHISSIMO-0123456789"),
         "C", 1, 5, 1, 1, "123456789012345678901234567890", "LOTTO-LUNGHISSIMO-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const std::optional<MovementRecord> row = InvoicingRow(c.line, kMarch);
        // An assertion rather than an expectation, because the lines below dereference the
        // optional.
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->DATMOV, day("05/03/2022"));
        EXPECT_EQ(row->TIPMOV.str(), c.type);
        EXPECT_EQ(row->FINALE, c.containers);
        EXPECT_EQ(row->INIZIO, c.containerType);
        EXPECT_DOUBLE_EQ(row->LITPRE, c.volume);
        EXPECT_DOUBLE_EQ(row->GRAREA, c.plato);
        EXPECT_EQ(row->NUMDOC.str(), c.document);
        EXPECT_EQ(row->LMOSTO.str(), c.lot);
        // Rows leave the reader unnumbered, and the export has no carried degrees, so GRAPRE stays
        // at 0.
        EXPECT_EQ(row->Number, 0);
        EXPECT_EQ(row->GRAPRE, 0);
    }
}

TEST(InvoicingImport, LinesThatAreNoMovement)
{
    // Counting fields from 0, the heading shows the layout: date in 1, description in 2,
    // quantities in 6 and 7, document in 9, volume in 11, degrees in 12 and lot in 16. A row needs
    // a real date, which 31/02/2022 is not, a usable quantity and a lot that is not blank. A
    // negative first quantity is skipped, unlike a negative second one, which is a return.
    const QString skipped[] = {
        QStringLiteral("DATA;DATA DOC;DESCRIZIONE;;;;CARICO;SCARICO;;NUMERO;;LITRI;PLATO;;;;LOTTO"),
        QString(),
        QStringLiteral(";;;;;;;;;;;;;;;;"),
        QStringLiteral("1;05/03/2022;BOTTIGLIE;;;;24"), // a short line: no lot
        QStringLiteral("1;31/02/2022;BOTTIGLIE;;;;24;;;;;0,33;12;;;;L1"),
        csvLine("05/03/2022", "BOTTIGLIE", "0", "0", "", "1", "1", "L1"),
        csvLine("05/03/2022", "BOTTIGLIE", "-5", "", "", "1", "1", "L1"),
        csvLine("05/03/2022", "BOTTIGLIE", "24", "", "", "1", "1", "   "),
    };
    for (const QString& l : skipped)
        EXPECT_FALSE(InvoicingRow(l, kMarch).has_value()) << l.toStdString();
}

TEST(InvoicingImport, PeriodTakesItsFirstAndLastDay)
{
    // Tests the days on either side of each bound: 01/03 and 31/03 are kept, 28/02 and 01/04 are
    // not.
    const struct {
        const char* date;
        bool kept;
    } cases[] = {{"28/02/2022", false}, {"01/03/2022", true}, {"31/03/2022", true}, {"01/04/2022", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(InvoicingRow(csvLine(c.date, "BOTTIGLIE", "1", "", "", "1", "1", "L1"), kMarch).has_value(), c.kept)
            << c.date;
    }
}

TEST(InvoicingImport, FileWithCodePageOrByteOrderMarkAndEitherLineEnd)
{
    // The extra bytes are appended to the first row, whose last field is the lot, so a wrong
    // decoding shows up in LMOSTO. Byte 80 is the euro sign in code page 1252 but a control
    // character in Latin-1, which tells the two apart. In the UTF-8 case the small accented letter
    // must also come out as a capital, and the last line has no line end.
    const QByteArray heading = "DATA;DATA DOC;DESCRIZIONE\r\n";
    const QByteArray first = csvLine("05/03/2022", "BOTTIGLIE", "1", "", "", "1", "1", "X").toLatin1();
    const QByteArray second = csvLine("06/03/2022", "FUSTI", "2", "", "", "1", "1", "Y").toLatin1();
    struct Case {
        const char* name;
        QByteArray bytes;
        QString lotOfFirst;
    };
    const Case cases[] = {
        {"code page 1252, CR LF", heading + first + "\xC8\x80\r\n" + second + "\r\n", QStringLiteral("X\u00C8\u20AC")},
        {"UTF-8 with its mark, LF", "\xEF\xBB\xBF" + heading + first + "\xC3\xA8\n" + second, QStringLiteral("X\u00C8")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MovementRecord> rows = InvoicingRows(c.bytes, kMarch);
        // The heading, which comes right after the byte order mark in the second case, must not
        // count as a row.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].LMOSTO.toQString(), c.lotOfFirst);
        EXPECT_EQ(rows[1].LMOSTO.str(), "Y");
        EXPECT_EQ(rows[1].INIZIO, 2);
    }
}

// ---- The management program's files ----

TEST(ManagementImport, ContainersRoundedHalfToEven)
{
    // Ties go to the even neighbour on both sides of zero: 2.5 gives 2, 3.5 gives 4 and -3.5 gives
    // -4. The largest int is included because it must come through the conversion unchanged.
    const std::pair<double, int> cases[] = {{2.5, 2}, {3.5, 4}, {2.4999, 2}, {2.5001, 3}, {0.5, 0},
                                            {-2.5, -2}, {-3.5, -4}, {7, 7}, {2147483647.0, 2147483647}};
    for (const auto& [quantity, count] : cases)
        EXPECT_EQ(ContainerCount(quantity), count) << quantity;
}

TEST(ManagementImport, ContainerTypeFromTheDescription)
{
    // Case does not matter, and when several words occur, kegs win over cans and cans over
    // bottles. A description without a known word gives 0 here, whereas the invoicing export gives
    // 5.
    const std::pair<const char*, int> cases[] = {{"FUSTO BIRRA IN BOTTIGLIA", 2}, {"bionda bottiglia 33 cl", 0},
                                                 {"LATTINA 50", 1},  {"CARTONE", 0},
                                                 {"BOTTIGLIE IN LATTINA", 1}, {"fusti", 2}};
    for (const auto& [description, type] : cases)
        EXPECT_EQ(ManagementContainerType(QString::fromLatin1(description)), type) << description;
}

TEST(ManagementImport, HeadersOfWholeRecordsWithADate)
{
    // Only ids 7 and 11 survive. A date that is not a number or lies outside the calendar drops
    // its header, and so does a final record cut short at 415 bytes, while a document number of 0
    // is valid.
    const QByteArray bytes = documentHeader(7, day("10/03/2024"), 125) + documentHeader(8, std::nan(""), 1)
        + documentHeader(9, 1e300, 2) + documentHeader(10, -700000, 3) + documentHeader(11, day("11/03/2024"), 0)
        + documentHeader(12, day("12/03/2024"), 4).left(415);
    const std::vector<DocumentHeader> h = ReadDocumentHeaders(bytes);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].id, 7);
    EXPECT_EQ(h[0].date, day("10/03/2024"));
    EXPECT_EQ(h[0].number, 125);
    EXPECT_EQ(h[1].id, 11);
    EXPECT_EQ(h[1].number, 0);
}

TEST(ManagementImport, LinesReadDefensively)
{
    // The strings are stored with a length byte in front, and 255 claims more than either field
    // holds. The reader has to limit the length to the field, or the text would run on into the
    // bytes that follow it.
    QByteArray corrupt = documentLine(5, 3, 0.33, 1.5, "BOTTIGLIA", "L1");
    putString(corrupt, 613, "LOTTOLUNGOLUNGOLUNGOLUNGO", 255); // a length byte past the lot's 20 characters
    putString(corrupt, 348, "X", 255);                          // and past the description's 250
    // Of the eight records three remain: the plain one, the one with false lengths, and the
    // discount line. A quantity that is not a number or is too large for an int, an infinite
    // volume, an enormous carried value and a record cut at 975 bytes each cost only their own
    // line.
    const QByteArray bytes = documentLine(5, 2.5, 0.33, 2.99, "\xC8 BOTTIGLIA", "L1") + corrupt
        + documentLine(5, std::nan(""), 0.33, 0, "", "NAN") + documentLine(5, 1e12, 0.33, 0, "", "HUGE")
        + documentLine(5, 1, std::numeric_limits<double>::infinity(), 0, "", "INF") + documentLine(5, 1, 0.33, -1e300, "", "BIG")
        + documentLine(1, 0, 0, 0, "SCONTO", "") + documentLine(5, 4, 20, 0, "FUSTO", "L2").left(975);
    const std::vector<DocumentLine> l = ReadDocumentLines(bytes);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].kind, 5);
    EXPECT_DOUBLE_EQ(l[0].quantity, 2.5);
    EXPECT_DOUBLE_EQ(l[0].unitVolume, 0.33);
    EXPECT_DOUBLE_EQ(l[0].carried, 2.99);
    EXPECT_EQ(l[0].description, QStringLiteral("\u00C8 BOTTIGLIA"));
    EXPECT_EQ(l[0].lot, QStringLiteral("L1"));
    EXPECT_EQ(l[1].lot, QStringLiteral("LOTTOLUNGOLUNGOLUNGO"));
    // The description is cut to the full 250 characters of its field, not to the 255 its length
    // byte claims.
    EXPECT_EQ(l[1].description.size(), 250);
    EXPECT_TRUE(l[1].description.startsWith(u'X'));
    // Lines of other kinds pass through this reader; leaving them out is up to the step that
    // builds the rows.
    EXPECT_EQ(l[2].kind, 1);
}

namespace {

// The folder of the management program with the documents of 2023 and 2024.
std::filesystem::path writeManagementFolder(const TestContext& t)
{
    // Lays out root, year, kind of document, then REGISTRO.DAT with the headers and one DTT file
    // per header id. The data includes cases that must give no row: a date in February, a document
    // without its line file, a transport line and a register too short for one record.
    const std::filesystem::path root = t.dir.path() / "ZEBLORA";
    const std::filesystem::path y = root / "2024";
    writeFileBytes(y / "DDT" / "REGISTRO.DAT", documentHeader(41, day("10/03/2024"), 125) + documentHeader(42, day("20/02/2024"), 126)
                                               + documentHeader(43, day("12/03/2024"), 127));
    writeFileBytes(y / "DDT" / "41.DTT", documentLine(5, 2.5, 0.33, 2.99, "Birra bionda bottiglia", "L1")
                                         + documentLine(3, 0, 0, 0, "Trasporto", "") + documentLine(5, 3.5, 20, 1, "FUSTO", "L2"));
    writeFileBytes(y / "DDT" / "42.DTT", documentLine(5, 1, 1, 1, "", "FEB"));
    // Document 43 has no line file.
    writeFileBytes(y / "SCONTRINI" / "REGISTRO.DAT", documentHeader(5, day("11/03/2024"), 0));
    writeFileBytes(y / "SCONTRINI" / "5.DTT", documentLine(5, 6, 0.5, 0, "LATTINA", "L3"));
    // XAB is a folder name other than the plain DDT and SCONTRINI, and its documents must be read
    // as well.
    writeFileBytes(y / "XAB" / "REGISTRO.DAT", documentHeader(1, day("12/03/2024"), 9));
    writeFileBytes(y / "XAB" / "1.DTT", documentLine(5, 1, 0.75, 0, "", "L4"));
    writeFileBytes(y / "FATTURE_XD" / "REGISTRO.DAT", documentHeader(2, day("12/03/2024"), 3).left(200));
    writeFileBytes(root / "2023" / "DDT" / "REGISTRO.DAT", documentHeader(1, day("31/12/2023"), 1));
    writeFileBytes(root / "2023" / "DDT" / "1.DTT", documentLine(5, 1, 1, 1, "", "OLD"));
    return root;
}

} // namespace

TEST(ManagementImport, RowsOfThePeriodKindByKind)
{
    TestContext t;
    const std::filesystem::path root = writeManagementFolder(t);
    // The period ends on 12/03/2024, the very date of the XAB document, so the last day has to be
    // included for four rows to come out.
    const std::vector<MovementRecord> rows = ManagementRows(root, {day("01/03/2024"), day("12/03/2024")});
    ASSERT_EQ(rows.size(), 4u);
    // The order is by kind of document, not by date: the XAB row of the 12th comes before the DDT
    // rows of the 10th. Document 125 gives two rows, with 2.5 and 3.5 rounded to 2 and 4, and its
    // transport line gives none.
    struct Expected {
        const char* lot;
        const char* date;
        const char* document;
        int containers;
        int type;
        double volume;
        double carried;
    } expected[] = {
        {"L4", "12/03/2024", "9\\XAB", 1, 0, 0.75, 0},
        {"L1", "10/03/2024", "125\\DDT", 2, 0, 0.33, 2.99},
        {"L2", "10/03/2024", "125\\DDT", 4, 2, 20, 1},
        {"L3", "11/03/2024", "SCONTRINO", 6, 1, 0.5, 0},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].lot);
        EXPECT_EQ(rows[i].LMOSTO.str(), expected[i].lot);
        EXPECT_EQ(rows[i].DATMOV, day(expected[i].date));
        EXPECT_EQ(rows[i].NUMDOC.str(), expected[i].document);
        EXPECT_EQ(rows[i].FINALE, expected[i].containers);
        EXPECT_EQ(rows[i].INIZIO, expected[i].type);
        EXPECT_DOUBLE_EQ(rows[i].LITPRE, expected[i].volume);
        EXPECT_DOUBLE_EQ(rows[i].GRAPRE, expected[i].carried);
        EXPECT_EQ(rows[i].TIPMOV.str(), "S");
        EXPECT_EQ(rows[i].Number, 0);
    }
}

TEST(ManagementImport, OnlyTheYearOfTheFirstDateIsRead)
{
    TestContext t;
    const std::filesystem::path root = writeManagementFolder(t);
    // The period touches two years, but the year folder is chosen by its first date, so the one
    // row is the document of 31/12/2023. A root that does not exist gives an empty result instead
    // of an error.
    EXPECT_TRUE(ManagementRows(root, {day("31/12/2023"), day("01/01/2024")}).size() == 1u);
    EXPECT_TRUE(ManagementRows(root, {day("01/01/2024"), day("05/01/2024")}).empty());
    EXPECT_TRUE(ManagementRows(t.dir.path() / "NOWHERE", {day("01/03/2024"), day("31/03/2024")}).empty());
}

// Files of another program are outside input: whatever bytes they hold, the readers end, and
// what they give stays within the limits the rows rely on.
TEST(SalesImportFuzz, ReadersTakeAnyBytes)
{
    // The fixed seed makes every run try the same bytes, so a failing round can be repeated.
    std::mt19937 random(20261218u);
    const QByteArray validHeaders = documentHeader(7, day("10/03/2024"), 125) + documentHeader(8, day("11/03/2024"), 0);
    const QByteArray validLines = documentLine(5, 2.5, 0.33, 2.99, "BOTTIGLIA", "L1") + documentLine(1, 1, 1, 1, "X", "Y");
    const QByteArray validCsv = "\xEF\xBB\xBF" + csvLine("05/03/2022", "BOTTIGLIE", "24", "-3", "F1", "0,33", "12,5", "L1").toUtf8()
        + "\r\n";
    // Overwrites 1 to 40 bytes of valid input and in about one call out of four also shortens it,
    // so the damage lies inside records that otherwise have the right shape. The test for empty
    // bytes and the + 1 in the truncation keep the modulo from dividing by zero.
    const auto mutate = [&](QByteArray bytes) {
        const int changes = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < changes && !bytes.isEmpty(); ++i)
            bytes[static_cast<qsizetype>(random() % bytes.size())] = static_cast<char>(random());
        if (random() % 4 == 0)
            bytes.truncate(static_cast<qsizetype>(random() % (bytes.size() + 1)));
        return bytes;
    };
    // Pure random bytes, from none up to 2499, which seldom look like valid input and mainly try
    // the handling of sizes.
    const auto noise = [&] {
        QByteArray bytes(static_cast<qsizetype>(random() % 2500), '\0');
        for (char& b : bytes)
            b = static_cast<char>(random());
        return bytes;
    };
    // Wide enough that the period rarely filters out a row whose date was altered, so the checks
    // on count and lot still see it.
    const ImportPeriod anyTime{-693593, 2958465};
    // Odd rounds use altered valid input and even rounds noise; all three readers run in every
    // round.
    for (int round = 0; round < 20000; ++round) {
        for (const DocumentHeader& h : ReadDocumentHeaders(round % 2 ? mutate(validHeaders) : noise()))
            ASSERT_TRUE(DecodeDate(h.date).has_value());
        for (const DocumentLine& l : ReadDocumentLines(round % 2 ? mutate(validLines) : noise())) {
            ASSERT_LE(l.lot.size(), 20);
            ASSERT_LE(l.description.size(), 250);
            // ContainerCount is called on each surviving quantity right after this, so a quantity
            // that gets past the reader must be one it can convert.
            ASSERT_TRUE(std::isfinite(l.unitVolume) && std::isfinite(l.carried));
            (void)ContainerCount(l.quantity);
            (void)ManagementContainerType(l.description);
        }
        for (const MovementRecord& r : InvoicingRows(round % 2 ? mutate(validCsv) : noise(), anyTime)) {
            ASSERT_GT(r.FINALE, 0);
            ASSERT_FALSE(r.LMOSTO.empty());
        }
    }
}

// ---- The loop over the rows ----

namespace {

// Builds a row with a single container and 12 degrees; the type and the lot are what tell the rows
// apart.
MovementRecord importRow(const char* type, const char* lot)
{
    MovementRecord r = movement(0, "10/03/2024", type, [&](MovementRecord& m) {
        m.LMOSTO = lot;
        m.FINALE = 1;
        m.GRAREA = 12;
    });
    return r;
}

} // namespace

TEST(ImportLoop, EachRowGoesToThePackagingScreenUntilTheUserStops)
{
    struct Case {
        const char* name;
        // One value per expected showing, so its length equals shown. A 0 means the entry was left
        // unsaved, and each 0 needs one entry in answers.
        std::vector<int> saved;    // EntryConfirmed of each showing
        std::vector<bool> answers; // to the interrupt question
        int shown;
    };
    const Case cases[] = {
        {"every row saved", {1, 1, 1, 1}, {}, 4},
        {"a row skipped and the import continued", {1, 0, 1, 1}, {false}, 4},
        {"stopped at the second row", {1, 0}, {true}, 2},
        {"stopped at the last row", {1, 1, 1, 0}, {true}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        // The loop takes no rows as an argument: it reads the ones stored here through the
        // context, so this call has to come first.
        WriteImportRows(t.ctx, {importRow("C", "A"), importRow("S", "B"), importRow("R", "C"), importRow("E", "D")});
        struct Seen {
            int number;
            int mode;
            QString lot;
            double plato;
        };
        std::vector<Seen> seen;
        t.ctx.EntryConfirmed = 1; // left from an earlier showing
        t.screens.actions[QStringLiteral("TFCONDIZIONAMENTO")] = [&] {
            seen.push_back({t.ctx.MovChosen.Number, t.ctx.ActionMode, t.ctx.MovChosen.LMOSTO.toQString().trimmed(),
                            t.ctx.MovChosen.GRAREA});
            // The record was pushed just above, so size minus 1 is the index of the current
            // showing.
            t.ctx.EntryConfirmed = c.saved[seen.size() - 1];
        };
        for (bool a : c.answers)
            t.prompt.answer(a);
        RunImportLoop(t.ctx);
        ASSERT_EQ(static_cast<int>(seen.size()), c.shown);
        const char* lots[] = {"A", "B", "C", "D"};
        for (int i = 0; i < c.shown; ++i) {
            // The loop marks each row it hands over with the number -100 in place of the 0 the
            // readers leave, and puts the row's position, counted from 1, in ActionMode.
            EXPECT_EQ(seen[i].number, -100);
            EXPECT_EQ(seen[i].mode, i + 1);
            EXPECT_EQ(seen[i].lot, QString::fromLatin1(lots[i]));
            EXPECT_DOUBLE_EQ(seen[i].plato, 12);
        }
        // The question comes only after an unsaved row, and also when that row is the last one and
        // nothing is left to interrupt.
        EXPECT_EQ(t.prompt.texts().size(), c.answers.size());
        for (const QString& text : t.prompt.texts())
            EXPECT_EQ(text, QStringLiteral("VUOI INTERROMPERE L'IMPORTAZIONE ? "));
        EXPECT_EQ(t.prompt.unusedAnswers(), 0u);
    }
}

TEST(ImportLoop, ProposedDegreesGoWithEveryRow)
{
    TestContext t;
    WriteImportRows(t.ctx, {importRow("S", "A"), importRow("S", "B")});
    std::vector<double> plato;
    t.screens.actions[QStringLiteral("TFCONDIZIONAMENTO")] = [&] {
        plato.push_back(t.ctx.MovChosen.GRAREA);
        t.ctx.EntryConfirmed = 1;
    };
    // The second argument replaces the 12 degrees that importRow sets, for each row and not just
    // the first; without it, as in the test above, the row's own value is handed over.
    RunImportLoop(t.ctx, 8.0);
    EXPECT_EQ(plato, (std::vector<double>{8.0, 8.0}));
}
