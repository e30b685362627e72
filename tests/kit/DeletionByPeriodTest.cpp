/*
 * Checks the screen that deletes register movements of a chosen period, through its handlers and
 * through real key and focus events, along with two deletion functions called directly. A test
 * writes registers into a fresh TestContext, shows the screen for one mode letter, ticks lines and
 * types "SI" in the confirmation, then reads the registers back. Showing the screen or leaving a
 * changed end date builds the list and its work file, and leaving the confirmation starts the
 * deletion. The registers must therefore exist before the screen is shown, and lines are ticked
 * after the last change of period, since a new list drops the ticks.
 */
#include "kit/DeletionByPeriod.h"
#include "kit/TFCANCMOVIM.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/LockFile.h"
#include "store/RecordCodec.h"
#include "store/RecordFile.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using namespace store;
using kit::TFCANCMOVIM;
using testing_support::readBytes;
using testing_support::TestContext;
namespace fs = std::filesystem;

namespace {

// Calling value() makes a date that doesn't parse stop the test instead of passing on a wrong
// number.
double day(const char* text)
{
    return ParseItalianDate(QString::fromLatin1(text)).value();
}

// A register movement: cleared, given its fields, padded as the registers hold it.
MovementRecord mov(int number, const char* date, const std::function<void(MovementRecord&)>& fields = {})
{
    // The date is set before `fields` runs, so a test can replace it with a fraction of a day.
    // Padding must follow `fields`, or the texts assigned there would stay short of the form the
    // registers hold.
    MovementRecord m;
    InitMovement(m);
    m.Number = number;
    m.DATMOV = day(date);
    if (fields)
        fields(m);
    PadMovement(m);
    return m;
}

// The fields of a packaged-register movement of lot L24-07.
std::function<void(MovementRecord&)> packagedRecord(const char* type, double unitVolume)
{
    // The values are captured by copy because the function outlives this call. The pointer in
    // `type` stays valid since callers pass string literals.
    return [type, unitVolume](MovementRecord& m) {
        m.TIPMOV = type;
        m.NUMDOC = "12";
        m.LMOSTO = "L24-07";
        m.LITRII = 2.4;
        m.FINALE = 24;
        m.LITPRE = unitVolume;
        m.KIWATT = 12.34;
        m.TBIRRA = "BIONDA";
    };
}

void writeRegister(TestContext& t, const std::string& name, const std::vector<MovementRecord>& records)
{
    MovementFile(t.registers(name)).writeAll(records);
}

// Gives the numbers in file order, unsorted, so a comparison also shows that the surviving records
// kept their places.
std::vector<int> numbersIn(const fs::path& file)
{
    std::vector<int> numbers;
    for (const MovementRecord& m : MovementFile(file).readAll())
        numbers.push_back(m.Number);
    return numbers;
}

// Comparing encoded bytes covers the whole record, padding included, so a change to a field the
// test doesn't name is noticed too.
std::string encoded(const MovementRecord& m)
{
    const RecordBytes<MovementRecord> bytes = EncodeRecord(m);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Keys typed by the user, one character each.
void type(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        // The key code is 0 and the character travels as the event's text, which is what a line
        // edit inserts. Sending the event straight to the field works without it having the focus.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// A date typed over the whole field (the mask supplies the separators) and the field left.
void typeEndDate(TFCANCMOVIM& screen, const QString& digits)
{
    // Selecting everything first makes the digits replace the old date: "15032024" becomes
    // 15/03/2024. The exit handler is called by hand, so no active window is needed.
    screen.MDAAL->selectAll();
    type(screen.MDAAL, digits);
    screen.MDAALExit();
}

// Unlike the end date, the start date isn't left here. The new period takes effect when the end
// date is left or a button checks it, so tests type the start first.
void typeStartDate(TFCANCMOVIM& screen, const QString& digits)
{
    screen.MDADA->selectAll();
    type(screen.MDADA, digits);
}

// Reads the lines from top to bottom; a position in the result is the line number that tick()
// takes.
QStringList listed(const TFCANCMOVIM& screen)
{
    QStringList lines;
    for (int i = 0; i < screen.ELENCO->count(); ++i)
        lines << screen.ELENCO->item(i)->text();
    return lines;
}

void tick(TFCANCMOVIM& screen, int line)
{
    screen.ELENCO->item(line)->setCheckState(Qt::Checked);
}

// "SI" typed in the confirmation and the field left for `next`.
void confirm(TFCANCMOVIM& screen, QWidget* next, const QString& typed = QStringLiteral("SI"))
{
    // The field opens with "NO", so its text has to be selected or the typed letters would be
    // mixed with it.
    screen.ECONF->selectAll();
    type(screen.ECONF, typed);
    // `next` is the control that takes the focus. It matters, because leaving for BABBANDONA
    // deletes nothing.
    screen.ECONFExit(next);
}

// A screen for one mode, shown over the registers the test wrote.
struct Screen {
    // The mode goes into the context before show(), which builds the list for it. The TestContext
    // must outlive this object, as the screen is built on its context.
    Screen(TestContext& t, const char* mode) : screen(t.ctx)
    {
        t.ctx.ModeLetter = QString::fromLatin1(mode);
        screen.show();
    }
    TFCANCMOVIM screen;
};

// An excise record E of February 2024 with its flow operation, correction state and link.
MovementRecord excise(int number, const char* op, const char* corr, int link, double flowDate = 0)
{
    return mov(number, "16/02/2024", [=](MovementRecord& m) {
        m.RecKind = "E";
        m.CODPAE = "01";
        m.LMOSTO = "2024";
        m.FlowOp = op;
        m.CorrState = corr;
        m.LinkNumber = link;
        m.FlowDate = flowDate;
        // A date and a number go together on a sent record; with `flowDate` 0 both are 0 and the
        // record counts as not sent.
        m.FlowNumber = flowDate != 0 ? 5 : 0;
        m.KIWATT = 321.5;
    });
}

} // namespace

TEST(DeletionByPeriod, ListsEachKindOfMovementWithItsLine)
{
    // One record in one register, and the exact title and line that the mode must make of it.
    struct Case {
        const char* name;
        const char* mode;
        const char* file;
        MovementRecord record;
        QString caption;
        QString line;
    };
    const QString wort = QStringLiteral("Cancella produzioni e lavaggi ");
    const QString raw = QStringLiteral("Cancella i movimenti di carico e scarico delle materie prime");
    const QString packaged = QStringLiteral("Cancella le operazioni del registro del condizionamento");
    const QString advance = QStringLiteral("Cancella le comunicazioni preventive");
    const QString excise = QStringLiteral("Cancella i record tributi E,R, non ancora inviati al servizio telematico");
    const QString corrections =
        QStringLiteral("Cancella le rettifiche dei tributi E,R, non ancora inviate al servizio telematico");
    // The same fields serve both kinds, which read them differently: E prints KIWATT as the excise
    // due, while R prints LITPRE, LITRII and KIWATT as tax, penalty and interest and leaves the
    // note out.
    const auto exciseRecord = [](const char* kind, const char* op) {
        return [kind, op](MovementRecord& m) {
            m.RecKind = kind;
            m.FlowOp = op;
            m.CODPAE = "02";
            m.LMOSTO = "2024";
            m.KIWATT = 1234.5;
            m.LITPRE = 100;
            m.LITRII = 12.5;
            m.ANNOTA = "febbraio";
        };
    };
    // `sent` goes into DATPRE, where a real date means sent. The cases below pass 999 to stand for
    // not sent, so the time in LMOSTO must then stay out of the line.
    const auto advanceRecord = [](double sent) {
        return [sent](MovementRecord& m) {
            m.NUMCTT = 7;
            m.TBIRRA = "ROSSA";
            m.LITPRE = 1000;
            m.DATPRE = sent;
            m.LMOSTO = "09:15";
        };
    };

    // The records are dated 10/03/2024 so that they fall in the period the screen opens with,
    // which ends on 15/03/2024.
    const Case cases[] = {
        {"brew", "C", "2024.CTT", mov(1, "10/03/2024", [](MovementRecord& m) {
             m.TIPMOV = "C";
             m.LITRII = 1234.5;
             m.GRAREA = 12.5;
             m.LMOSTO = "L24-07";
             // The ß is outside ASCII, so the name goes through setQString and must come back
             // unchanged in the line.
             m.TBIRRA.setQString(QStringLiteral("WEIßBIER"));
         }),
         wort, QStringLiteral(" COTTA del 10/03/2024 litri 1.234,5 | gr.pl. 12,5 lotto L24-07 - WEIßBIER")},
        {"sanitisation", "C", "2024.CTT", mov(1, "10/03/2024", [](MovementRecord& m) {
             m.TIPMOV = "S";
             m.INIZIO = 1500;
             m.FINALE = 2750;
             m.LITRII = 1250;
         }),
         wort, QStringLiteral(" LAVAGGIO del 10/03/2024 - iniziale 1.500  finale 2.750  litri acqua 1.250")},
        {"raw-material load", "P", "2024.MPR", mov(1, "10/03/2024", [](MovementRecord& m) {
             m.TIPMOV = "C";
             m.LITRII = 25.5;
             m.TBIRRA = "MALTO PILS";
             m.DATPRE = day("08/03/2024");
             m.NUMDOC = "FT 12";
             m.ANNOTA = "fornitore";
         }),
         raw, QStringLiteral(" CARICO del 10/03/2024 quantità 25,5 | MALTO PILS | 08/03/2024 FT 12 | fornitore")},
        {"raw-material unload", "P", "2024.MPR", mov(1, "10/03/2024", [](MovementRecord& m) {
             m.TIPMOV = "S";
             m.LITRII = 40;
             m.TBIRRA = "LUPPOLO";
             m.DATPRE = day("10/03/2024");
             // The lot is set to show that a raw-material line doesn't print it. The document
             // number is left empty, which is why two blanks follow the second date.
             m.LMOSTO = "VIA";
             m.ANNOTA = "COTTA N. 3 BIONDA";
         }),
         raw, QStringLiteral(" SCARICO del 10/03/2024 quantità 40 | LUPPOLO | 10/03/2024  | COTTA N. 3 BIONDA")},
        {"guarantee deposit", "N", "2024.CND", mov(1, "10/03/2024", [](MovementRecord& m) {
             m.TIPMOV = "G";
             m.NUMDOC = "CAU 3";
             // For a guarantee deposit DATPRE holds the amount, printed as 1.500, and not a date.
             m.DATPRE = 1500;
             m.LITPRE = 0;
         }),
         packaged, QStringLiteral("10/03/2024 G CAU 3 versamento cauzione 1.500")},
        {"packaging", "N", "2024.CND", mov(1, "10/03/2024", packagedRecord("C", 0.33)), packaged,
         QStringLiteral("10/03/2024 C 12 L24-07 Hlg 2,4 cont. 24x vol. 0,33 accisa 12,34 BIONDA")},
        {"loose sale", "N", "2024.CND", mov(1, "10/03/2024", packagedRecord("S", 0)), packaged,
         QStringLiteral("10/03/2024 S 12 L24-07 Hlg 2,4 cont. 24x vol. SFUSO accisa 12,34 BIONDA")},
        {"smallest container", "N", "2024.CND", mov(1, "10/03/2024", packagedRecord("S", 0.0001)), packaged,
         QStringLiteral("10/03/2024 S 12 L24-07 Hlg 2,4 cont. 24x vol. 0,0001 accisa 12,34 BIONDA")},
        {"advance communication not sent", "p", "2024.PRV", mov(1, "10/03/2024", advanceRecord(999)), advance,
         QStringLiteral("10/03/2024 N° 7 ROSSA quantità 1.000 --> non inviata")},
        {"advance communication numbered 1000", "p", "2024.PRV", mov(1, "10/03/2024", [&](MovementRecord& m) {
             advanceRecord(999)(m);
             // Communication numbers take the thousands point as quantities do: 1000 is printed as
             // "1.000".
             m.NUMCTT = 1000;
         }),
         advance, QStringLiteral("10/03/2024 N° 1.000 ROSSA quantità 1.000 --> non inviata")},
        {"advance communication sent", "p", "2024.PRV", mov(1, "10/03/2024", advanceRecord(day("12/03/2024"))),
         advance, QStringLiteral("10/03/2024 N° 7 ROSSA quantità 1.000 --> 12/03/2024 ore 09:15")},
        {"record E", "T", "2024.DER", mov(1, "10/03/2024", exciseRecord("E", "I")), excise,
         QStringLiteral("02/2024 accisa a debito 1.234,50 febbraio")},
        {"record R", "T", "2024.DER", mov(1, "10/03/2024", exciseRecord("R", "I")), excise,
         QStringLiteral("02/2024 ravvedimento |maggiori tributi: 100,00 |sanzione: 12,50 |interessi: 1.234,50")},
        {"cancelling record E", "t", "2024.DER", mov(1, "10/03/2024", exciseRecord("E", "C")), corrections,
         QStringLiteral("02/2024 accisa a debito 1.234,50 febbraio")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context for each case keeps one case's registers and prompts from reaching the
        // next.
        TestContext t;
        writeRegister(t, c.file, {c.record});
        Screen s(t, c.mode);
        EXPECT_EQ(s.screen.windowTitle(), c.caption);
        EXPECT_EQ(listed(s.screen), QStringList{c.line});
    }
}

TEST(DeletionByPeriod, ShowsThePeriodFromNewYearToTodayAndWorksInItsYear)
{
    TestContext t;
    writeRegister(t, "2024.CND", {mov(1, "10/03/2024", [](MovementRecord& m) { m.TIPMOV = "G"; })});
    Screen s(t, "N");
    EXPECT_EQ(s.screen.MDADA->text(), QStringLiteral("01/01/2024"));
    EXPECT_EQ(s.screen.MDAAL->text(), QStringLiteral("15/03/2024"));
    EXPECT_EQ(s.screen.ECONF->text(), QStringLiteral("NO"));
    EXPECT_EQ(t.ctx.WorkingYear, QStringLiteral("2024"));
    // LoadedYear must follow WorkingYear, so that the register in use is the one of the period
    // shown.
    EXPECT_EQ(t.ctx.LoadedYear, QStringLiteral("2024"));
    EXPECT_EQ(s.screen.ELENCO->count(), 1);

    // A period of last year lists last year's register, created empty when it is missing.
    typeStartDate(s.screen, QStringLiteral("01012023"));
    typeEndDate(s.screen, QStringLiteral("31122023"));
    EXPECT_EQ(t.ctx.WorkingYear, QStringLiteral("2023"));
    EXPECT_EQ(t.ctx.LoadedYear, QStringLiteral("2023"));
    EXPECT_EQ(s.screen.ELENCO->count(), 0);
    EXPECT_TRUE(fs::exists(t.registers("2023.CND")));
    // The work file is rewritten even when nothing is listed. Keeping last period's records in it
    // would leave it out of step with the empty list.
    EXPECT_EQ(fs::file_size(kit::DeletionListPath(t.ctx)), 0u);
}

TEST(DeletionByPeriod, DatedRegistersListNewestFirstAndExciseRecordsInFileOrder)
{
    TestContext t;
    // Advance communications are kept by their number, not by date.
    writeRegister(t, "2024.PRV",
                  {mov(1, "10/03/2024", [](MovementRecord& m) { m.NUMCTT = 1; }),
                   mov(2, "01/02/2024", [](MovementRecord& m) { m.NUMCTT = 2; }),
                   mov(3, "05/03/2024", [](MovementRecord& m) { m.NUMCTT = 3; }),
                   mov(4, "20/03/2024", [](MovementRecord& m) { m.NUMCTT = 4; })});
    {
        Screen s(t, "p");
        const QStringList lines = listed(s.screen);
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("10/03/2024 N° 1 ")));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("05/03/2024 N° 3 ")));
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("01/02/2024 N° 2 ")));
    }

    // Of two records of one day, the one entered later comes first.
    writeRegister(t, "2024.CND",
                  {mov(1, "05/01/2024", [](MovementRecord& m) { m.TIPMOV = "C"; }),
                   mov(2, "10/03/2024", [](MovementRecord& m) { m.TIPMOV = "C"; }),
                   mov(3, "10/03/2024", [](MovementRecord& m) { m.TIPMOV = "S"; })});
    {
        Screen s(t, "N");
        const QStringList lines = listed(s.screen);
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("10/03/2024 S")));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("10/03/2024 C")));
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("05/01/2024 C")));
    }

    // Excise records: whatever their dates, only the pending ones, in file order.
    const auto record = [](int number, const char* date, const char* period, const char* op,
                           double flowDate = 0, const char* corr = "") {
        return mov(number, date, [=](MovementRecord& m) {
            m.RecKind = "E";
            m.CODPAE = period;
            m.LMOSTO = "2024";
            m.FlowOp = op;
            m.FlowDate = flowDate;
            m.CorrState = corr;
        });
    };
    // Mode T takes inserts not yet sent: 2, 3 although dated in December, and the replacement 5.
    // Numbers 1 and 6 were sent, and 4 and 7 are cancelling records. Mode t takes the cancelling
    // record 4 but not 7, which has a correction state of its own.
    writeRegister(t, "2024.DER",
                  {record(1, "16/01/2024", "01", "I", day("20/01/2024"), "C"), record(2, "16/02/2024", "02", "I"),
                   record(3, "01/12/2024", "11", "I"), record(4, "16/01/2024", "01", "C"),
                   record(5, "16/01/2024", "01", "I", 0, "R"), record(6, "16/01/2024", "03", "I", day("20/03/2024")),
                   record(7, "16/01/2024", "04", "C", 0, "C")});
    {
        Screen s(t, "T");
        EXPECT_EQ(listed(s.screen), (QStringList{QStringLiteral("02/2024 accisa a debito 0,00 "),
                                                 QStringLiteral("11/2024 accisa a debito 0,00 "),
                                                 QStringLiteral("01/2024 accisa a debito 0,00 ")}));
    }
    {
        Screen s(t, "t");
        EXPECT_EQ(listed(s.screen), QStringList{QStringLiteral("01/2024 accisa a debito 0,00 ")});
        // The work file must hold the same record as the single line, since the line alone doesn't
        // carry its number.
        const std::vector<MovementRecord> work = MovementFile(kit::DeletionListPath(t.ctx)).readAll();
        ASSERT_EQ(work.size(), 1u);
        EXPECT_EQ(work[0].Number, 4);
    }
}

TEST(DeletionByPeriod, PeriodBoundsTakeATenthOfADayEitherSide)
{
    TestContext t;
    const double from = day("01/03/2024");
    const double to = day("10/03/2024");
    struct Case {
        double date;
        bool listed;
    };
    // The limits belong to the period: a tenth of a day before the first day or after the last is
    // still in, and 0.11 is out.
    const Case cases[] = {
        {from - 0.1, true}, {from - 0.11, false}, {to + 0.1, true}, {to + 0.11, false}, {from, true}, {to, true},
    };
    std::vector<MovementRecord> records;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        records.push_back(mov(static_cast<int>(i) + 1, "01/01/2024", [&](MovementRecord& m) {
            // Replaces the date given to mov() with one that carries the fraction under test.
            m.DATMOV = cases[i].date;
            m.TIPMOV = "G";
            // The document number identifies the case in the list. It is looked for with a blank
            // on both sides, so it has to match as a whole number.
            m.NUMDOC.setQString(QString::number(i + 1));
        }));
    }
    writeRegister(t, "2024.CND", records);
    Screen s(t, "N");
    typeStartDate(s.screen, QStringLiteral("01032024"));
    typeEndDate(s.screen, QStringLiteral("10032024"));
    const QString lines = listed(s.screen).join(u'\n');
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines.contains(QStringLiteral(" G %1 ").arg(i + 1)), cases[i].listed);
    }
}

TEST(DeletionByPeriod, AFaultyPeriodListsNothingNew)
{
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* focus;      // the field that gets the focus back
        const char* clearedField; // the field cleared, if any
        bool message;
    };
    // Each period breaks one rule: 31 February doesn't exist, "150320" lacks two digits, and 1999
    // and 2101 lie outside the years accepted. Only the period across two years brings up a
    // message; the others just send the focus back.
    const Case cases[] = {
        {"across two years", "01122023", "15012024", "MDAAL", nullptr, true},
        {"start not a date", "31022024", "15032024", "MDADA", "MDADA", false},
        {"end not a date", "01012024", "150320", "MDAAL", "MDAAL", false},
        {"start year before 2000", "01011999", "15031999", "MDADA", nullptr, false},
        {"years after 2100", "01012101", "15032101", "MDADA", nullptr, false},
        {"end before start", "10032024", "09032024", "MDAAL", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        writeRegister(t, "2024.CND", {mov(1, "10/03/2024", [](MovementRecord& m) { m.TIPMOV = "G"; })});
        // A register for 2023 exists too, with a record inside the period that crosses the years,
        // so accepting that period by mistake would have something to list.
        writeRegister(t, "2023.CND", {mov(1, "10/12/2023", [](MovementRecord& m) { m.TIPMOV = "G"; })});
        Screen s(t, "N");
        const QStringList before = listed(s.screen);
        const std::string work = readBytes(kit::DeletionListPath(t.ctx));
        // The tick, the bytes of the work file and the working year are compared after the
        // refusal, to prove that a refused period leaves the earlier list usable.
        tick(s.screen, 0);

        typeStartDate(s.screen, QString::fromLatin1(c.from));
        typeEndDate(s.screen, QString::fromLatin1(c.to));

        EXPECT_EQ(t.prompt.messages(),
                  c.message ? QStringList{kit::kYearsDifferMessage} : QStringList{});
        EXPECT_EQ(listed(s.screen), before);
        EXPECT_EQ(s.screen.tickedLines(), std::vector<int>{0});
        EXPECT_EQ(readBytes(kit::DeletionListPath(t.ctx)), work);
        EXPECT_EQ(t.ctx.WorkingYear, QStringLiteral("2024"));
        // Asks the screen and not the application for its focus widget, which works without the
        // window being active.
        EXPECT_EQ(s.screen.focusWidget()->objectName(), QString::fromLatin1(c.focus));
        if (c.clearedField) {
            // A cleared date shows the two separators of the mask, so its text is "//" and not
            // empty.
            EXPECT_EQ(s.screen.findChild<QLineEdit*>(QString::fromLatin1(c.clearedField))->text(), QStringLiteral("//"));
        }
    }
}

TEST(DeletionByPeriod, TicksSurviveACheckOfTheSamePeriodOnly)
{
    TestContext t;
    writeRegister(t, "2024.CND",
                  {mov(1, "05/03/2024", [](MovementRecord& m) { m.TIPMOV = "G"; }),
                   mov(2, "10/03/2024", [](MovementRecord& m) { m.TIPMOV = "G"; })});
    Screen s(t, "N");
    s.screen.BTUTTIClick();
    EXPECT_EQ(s.screen.tickedLines(), (std::vector<int>{0, 1}));

    // The same end date typed again and left: the list is not built again.
    typeEndDate(s.screen, QStringLiteral("15032024"));
    EXPECT_EQ(s.screen.tickedLines(), (std::vector<int>{0, 1}));

    // Left without typing: no check at all, even with another date in the field.
    s.screen.MDAAL->setText(QStringLiteral("06/03/2024"));
    s.screen.MDAALExit();
    EXPECT_EQ(s.screen.ELENCO->count(), 2);

    s.screen.BNESSUNOClick(); // checks the period after unticking: a new period, a new list
    EXPECT_EQ(listed(s.screen).size(), 1);
    tick(s.screen, 0);
    // The period is unchanged this time, so the line loses its tick through the button and not
    // because a new list was built.
    s.screen.BNESSUNOClick();
    EXPECT_TRUE(s.screen.tickedLines().empty());

    // Another end date: the list is built again and nothing is ticked.
    s.screen.BTUTTIClick();
    // The period now ends on 14/03/2024 and holds both records again. The ticks set just before
    // belong to the old list and must not pass to the new one.
    typeEndDate(s.screen, QStringLiteral("14032024"));
    EXPECT_EQ(listed(s.screen).size(), 2);
    EXPECT_TRUE(s.screen.tickedLines().empty());
}

TEST(DeletionByPeriod, WorkFileHoldsTheListedRecordsAsRead)
{
    TestContext t;
    const MovementRecord older = mov(1, "05/03/2024", [](MovementRecord& m) {
        m.TIPMOV = "C";
        m.TBIRRA = "  BIONDA"; // blanks kept as the register holds them
    });
    const MovementRecord outside = mov(2, "20/03/2024", [](MovementRecord& m) { m.TIPMOV = "C"; });
    const MovementRecord newer = mov(3, "10/03/2024", [](MovementRecord& m) {
        m.TIPMOV = "S";
        m.NUMDOC = "D 9 ";
    });
    writeRegister(t, "2024.CND", {older, outside, newer});
    Screen s(t, "N");

    // The file is the listed records byte for byte, newest first: number 3, then number 1. Number
    // 2 falls after 15/03/2024 and isn't in it.
    EXPECT_EQ(readBytes(kit::DeletionListPath(t.ctx)), encoded(newer) + encoded(older));
    const std::vector<MovementRecord> work = MovementFile(kit::DeletionListPath(t.ctx)).readAll();
    ASSERT_EQ(work.size(), 2u);
    EXPECT_EQ(work[1].TBIRRA.view().substr(0, 8), "  BIONDA");
    // The text comes back at its full padded width, with the two leading blanks intact and nothing
    // trimmed.
    EXPECT_EQ(work[1].TBIRRA.size(), 100u);
}

TEST(DeletionByPeriod, DeletingABrewTakesItsRawMaterialUnloadsButNotTheOtherWay)
{
    const auto brew = [](int number, const char* date) { return mov(number, date, [](MovementRecord& m) { m.TIPMOV = "C"; }); };
    const auto rawMaterial = [](int number, const char* type, int link) {
        return mov(number, "10/03/2024", [=](MovementRecord& m) {
            m.TIPMOV = type;
            m.LinkNumber = link;
        });
    };
    // Unload 2 belongs to brew 7. Unload 4 is linked to number 8, which is a sanitisation, so it
    // must survive the deletion of 8; 1 and 3 have no link.
    const std::vector<MovementRecord> rawMaterials = {rawMaterial(1, "C", 0), rawMaterial(2, "S", 7),
                                                      rawMaterial(3, "S", 0), rawMaterial(4, "S", 8)};
    const std::vector<MovementRecord> wort = {
        brew(7, "10/03/2024"), mov(8, "11/03/2024", [](MovementRecord& m) { m.TIPMOV = "S"; }), brew(9, "12/03/2024")};

    {
        SCOPED_TRACE("brew deleted");
        TestContext t;
        writeRegister(t, "2024.CTT", wort);
        writeRegister(t, "2024.MPR", rawMaterials);
        Screen s(t, "C");
        ASSERT_TRUE(listed(s.screen)[2].startsWith(QStringLiteral(" COTTA del 10/03/2024")));
        tick(s.screen, 2);
        tick(s.screen, 1); // a sanitisation: takes nothing with it
        confirm(s.screen, s.screen.ELENCO);
        EXPECT_EQ(numbersIn(t.registers("2024.CTT")), std::vector<int>{9});
        EXPECT_EQ(numbersIn(t.registers("2024.MPR")), (std::vector<int>{1, 3, 4}));
        EXPECT_FALSE(s.screen.isVisible());
        EXPECT_EQ(s.screen.result(), QDialog::Accepted);
        // The names ending in "$" belong to the rewrite of a register; none may be left once the
        // deletion is over.
        EXPECT_FALSE(fs::exists(t.registers("2024.CTT$")));
        EXPECT_FALSE(fs::exists(t.registers("2024.MPR$")));
    }
    {
        SCOPED_TRACE("a brew's unload deleted");
        TestContext t;
        writeRegister(t, "2024.CTT", wort);
        writeRegister(t, "2024.MPR", rawMaterials);
        Screen s(t, "P");
        ASSERT_EQ(listed(s.screen).size(), 4);
        tick(s.screen, 2); // newest first: the list is 4, 3, 2, 1
        confirm(s.screen, s.screen.ELENCO);
        EXPECT_EQ(numbersIn(t.registers("2024.MPR")), (std::vector<int>{1, 3, 4}));
        EXPECT_EQ(numbersIn(t.registers("2024.CTT")), (std::vector<int>{7, 8, 9}));
    }
}

TEST(DeletionByPeriod, DeletingAnUnsentCorrectionBringsBackTheCorrectedRecord)
{
    TestContext t;
    // The corrected record was sent and is marked "C"; the cancelling record and the replacement
    // both point to it with link 1 and have not been sent. Number 2 is also a replacement, but of
    // record 9, so it must stay.
    const MovementRecord corrected = excise(1, "I", "C", 0, day("20/01/2024"));
    const MovementRecord otherReplacement = excise(2, "I", "R", 9, 0);
    const MovementRecord cancelling = excise(3, "C", "", 1, 0);
    const MovementRecord replacement = excise(4, "I", "R", 1, 0);
    const MovementRecord later = excise(5, "I", "", 0, 0);
    writeRegister(t, "2024.DER", {corrected, otherReplacement, cancelling, replacement, later});

    Screen s(t, "t");
    // Mode t shows the cancelling record alone. Its replacement isn't a line of its own and goes
    // with it.
    ASSERT_EQ(s.screen.ELENCO->count(), 1);
    tick(s.screen, 0);
    confirm(s.screen, s.screen.MDADA);

    const std::vector<MovementRecord> left = MovementFile(t.registers("2024.DER")).readAll();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].Number, 1);
    // The state is cleared to a blank, the padded form of an empty one, which makes the record an
    // ordinary sent one again.
    EXPECT_EQ(left[0].CorrState.view(), " ");
    MovementRecord restored = corrected;
    restored.CorrState = " ";
    EXPECT_EQ(encoded(left[0]), encoded(restored)); // nothing else of it changed
    EXPECT_EQ(encoded(left[1]), encoded(otherReplacement));
    EXPECT_EQ(encoded(left[2]), encoded(later));
    EXPECT_FALSE(fs::exists(t.registers("2024.DER$")));
}

// The cancelling record, the replacement and the corrected record's state change in one rewrite of
// the register: a kill between two rewrites would leave the correction half undone (the cancelling
// record gone, the record still marked corrected and its replacement still there).
TEST(DeletionByPeriod, UndoingACorrectionTakesTheCancellingRecordInTheSameRewrite)
{
    TestContext t;
    const MovementRecord corrected = excise(1, "I", "C", 0);
    const MovementRecord cancelling = excise(3, "C", "", 1);
    const MovementRecord replacement = excise(4, "I", "R", 1);
    writeRegister(t, "2024.DER", {corrected, cancelling, replacement});
    const fs::path file = t.registers("2024.DER");
    // Called without the screen, so whatever disappears is the work of this one call, the
    // cancelling record included.
    kit::UndoCorrection(t.ctx, file, cancelling);
    const std::vector<MovementRecord> left = MovementFile(file).readAll();
    ASSERT_EQ(left.size(), 1u);
    MovementRecord restored = corrected;
    restored.CorrState = " ";
    EXPECT_EQ(encoded(left[0]), encoded(restored));
    EXPECT_FALSE(fs::exists(LockPath(file)));
}

TEST(DeletionByPeriod, ARecordNumberedAsTheLinkButNotMarkedCorrectedKeepsItsState)
{
    TestContext t;
    // Record 1 is itself the unsent replacement of an older correction, not the record corrected.
    const MovementRecord notCorrected = excise(1, "I", "R", 6);
    const MovementRecord cancelling = excise(3, "C", "", 1);
    const MovementRecord replacement = excise(4, "I", "R", 1);
    writeRegister(t, "2024.DER", {notCorrected, cancelling, replacement});

    Screen s(t, "t");
    // The single line is cancelling record 3. Deleting it removes 3 and 4, which is linked to 1 as
    // well, while record 1 has state "R" and not "C" and must come through byte for byte.
    ASSERT_EQ(s.screen.ELENCO->count(), 1);
    tick(s.screen, 0);
    confirm(s.screen, s.screen.MDADA);

    const std::vector<MovementRecord> left = MovementFile(t.registers("2024.DER")).readAll();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(encoded(left[0]), encoded(notCorrected));
}

TEST(DeletionByPeriod, DeletingATransferUnloadTakesItsLoadAndWasteInOneRewrite)
{
    const auto packaged = [](int number, const char* date, const char* type, int link) {
        return mov(number, date, [=](MovementRecord& m) {
            packagedRecord(type, 20)(m);
            m.LinkNumber = link;
        });
    };
    // Two transfers: unload 2 with load 3 and waste 4, and unload 6 with load 7. The link of a
    // load or of waste is the number of its unload, and the packaging and the sale have none.
    const std::vector<MovementRecord> cnd = {
        packaged(1, "10/03/2024", "C", 0), packaged(2, "11/03/2024", "I", 0), packaged(3, "11/03/2024", "K", 2),
        packaged(4, "11/03/2024", "Z", 2), packaged(5, "12/03/2024", "S", 0), packaged(6, "13/03/2024", "I", 0),
        packaged(7, "13/03/2024", "K", 6)};
    TestContext t;
    // The lot availability is rebuilt only where the packaging plant is fitted, so the counter
    // below needs this switch.
    t.ctx.Installation.PackagingPlc = true;
    int lots = 0;
    t.ctx.Plant.BuildLotAvailability = [&](Context&) { ++lots; };
    writeRegister(t, "2024.CND", cnd);
    Screen s(t, "N");

    // Newest first: 7, 6, 5, 4, 3, 2, 1; each unload names what goes with it.
    const QString tail = QStringLiteral(" 12 L24-07 Hlg 2,4 cont. 24x vol. 20 accisa 12,34 BIONDA");
    const QStringList lines = listed(s.screen);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[5], QStringLiteral("11/03/2024 I") + tail + QStringLiteral("  -- con: 11/03/2024 K") + tail
                            + QStringLiteral(" ; 11/03/2024 Z") + tail);
    EXPECT_EQ(lines[1], QStringLiteral("13/03/2024 I") + tail + QStringLiteral("  -- con: 13/03/2024 K") + tail);
    EXPECT_EQ(lines[2], QStringLiteral("12/03/2024 S") + tail);

    tick(s.screen, 5);
    tick(s.screen, 4); // its load, ticked too: already gone with the unload
    confirm(s.screen, s.screen.ELENCO);

    // Waste 4 wasn't ticked and goes all the same, because it is linked to unload 2.
    EXPECT_EQ(numbersIn(t.registers("2024.CND")), (std::vector<int>{1, 5, 6, 7}));
    const std::vector<MovementRecord> left = MovementFile(t.registers("2024.CND")).readAll();
    EXPECT_EQ(encoded(left[3]), encoded(cnd[6])); // the other transfer's load stays as it was
    // The rebuild runs once for each ticked line, even for the load that was already gone when its
    // turn came.
    EXPECT_EQ(lots, 2);
    EXPECT_FALSE(s.screen.isVisible());
    EXPECT_FALSE(fs::exists(t.registers("2024.CND$")));
}

TEST(DeletionByPeriod, ATransferIsDeletedUnderTheRegistersLock)
{
    TestContext t;
    const fs::path file = t.registers("2024.CND");
    writeRegister(t, "2024.CND",
                  {mov(2, "11/03/2024", packagedRecord("I", 20)), mov(3, "11/03/2024", [](MovementRecord& m) {
                       packagedRecord("K", 20)(m);
                       m.LinkNumber = 2;
                   })});
    // An existing lock file stands for another user holding the register.
    testing_support::writeBytes(LockPath(file), "");
    t.prompt.answer(true); // after the waits: nobody is really using it
    kit::DeleteTransfer(t.ctx, file, 2);
    // Eleven messages come up in all before the deletion goes ahead. Taking over the old lock must
    // also end with the lock file removed, or the next user would be kept waiting.
    EXPECT_EQ(t.prompt.messages().size(), 11u);
    EXPECT_EQ(numbersIn(file), std::vector<int>{});
    EXPECT_FALSE(fs::exists(LockPath(file)));
}

TEST(DeletionByPeriod, OnlySiLeftForAnotherFieldDeletes)
{
    struct Case {
        const char* name;
        const char* typed;
        const char* next; // the control taking the focus
        bool deletes;
    };
    // Deleting takes both the whole word and a destination other than BABBANDONA. Small letters
    // are accepted because the field turns them into capitals.
    const Case cases[] = {
        {"NO", "NO", "ELENCO", false},
        {"half an answer", "S", "MDADA", false},
        {"SI, then Abbandona", "SI", "BABBANDONA", false},
        {"SI", "SI", "ELENCO", true},
        {"si in small letters", "si", "BTUTTI", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        writeRegister(t, "2024.CND", {mov(1, "10/03/2024", [](MovementRecord& m) { m.TIPMOV = "G"; })});
        Screen s(t, "N");
        tick(s.screen, 0);
        confirm(s.screen, s.screen.findChild<QWidget*>(QString::fromLatin1(c.next)), QString::fromLatin1(c.typed));
        EXPECT_EQ(numbersIn(t.registers("2024.CND")), c.deletes ? std::vector<int>{} : std::vector<int>{1});
        EXPECT_EQ(s.screen.isVisible(), !c.deletes);
        // After any other answer the focus goes to the list. A move to BABBANDONA is left out of
        // this check, since there the user is leaving the screen.
        if (!c.deletes && std::string_view(c.next) != "BABBANDONA") {
            EXPECT_EQ(s.screen.focusWidget(), s.screen.ELENCO);
        }
    }
}

TEST(DeletionByPeriod, TheConfirmationReadsNoAtEveryShowing)
{
    TestContext t;
    writeRegister(t, "2024.CND", {mov(1, "10/03/2024", [](MovementRecord& m) { m.TIPMOV = "G"; })});
    Screen s(t, "N");
    s.screen.ECONF->selectAll();
    type(s.screen.ECONF, QStringLiteral("si"));
    EXPECT_EQ(s.screen.ECONF->text(), QStringLiteral("SI"));
    // Abandoning hides the screen while the field still reads "SI". The second showing must not
    // inherit it, or one tick and one step out of the field would delete.
    s.screen.BABBANDONA->click();
    EXPECT_FALSE(s.screen.isVisible());

    s.screen.show();
    EXPECT_EQ(s.screen.ECONF->text(), QStringLiteral("NO"));
    tick(s.screen, 0);
    s.screen.ECONFExit(s.screen.ELENCO);
    EXPECT_EQ(numbersIn(t.registers("2024.CND")), std::vector<int>{1});
}

TEST(DeletionByPeriod, MovingTheFocusFromTheConfirmationToAbbandonaDeletesNothing)
{
    TestContext t;
    writeRegister(t, "2024.CND", {mov(1, "10/03/2024", [](MovementRecord& m) { m.TIPMOV = "G"; })});
    Screen s(t, "N");
    s.screen.activateWindow();
    // Lets the window become active, since the focus changes below have to reach the exit handler
    // by themselves.
    QApplication::processEvents();
    ASSERT_TRUE(s.screen.isActiveWindow());
    tick(s.screen, 0);

    s.screen.ECONF->setFocus(Qt::TabFocusReason);
    s.screen.ECONF->selectAll();
    type(s.screen.ECONF, QStringLiteral("SI"));
    // Moving the focus isn't the same as pressing the button: the screen stays open, and "SI"
    // stays in the field for the next step.
    s.screen.BABBANDONA->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(numbersIn(t.registers("2024.CND")), std::vector<int>{1});
    EXPECT_TRUE(s.screen.isVisible());

    // Enter from the confirmation moves on, to the dates: "SI" deletes.
    s.screen.ECONF->setFocus(Qt::BacktabFocusReason);
    // Enter moves the focus on from the confirmation, and that departure triggers the deletion
    // without the exit handler being called here.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(s.screen.ECONF, &enter);
    EXPECT_EQ(numbersIn(t.registers("2024.CND")), std::vector<int>{});
    EXPECT_FALSE(s.screen.isVisible());
}

TEST(DeletionByPeriod, DeletionsRefreshThePlantExportsByInstallation)
{
    struct Case {
        const char* mode;
        const char* file;
        bool packagingPlc;
        bool brewhousePlc;
        int lots;       // BuildLotAvailability runs
        int preventive; // ExportPendingPreventive runs
    };
    // The lots are rebuilt for modes C and N when there is a packaging plant, and the pending
    // communications are exported for C and p when there is a brewhouse plant. Modes P and T touch
    // neither, even with both fitted.
    const Case cases[] = {
        {"C", "2024.CTT", true, true, 1, 1},   {"C", "2024.CTT", true, false, 1, 0},
        {"C", "2024.CTT", false, true, 0, 1},  {"N", "2024.CND", true, true, 1, 0},
        {"N", "2024.CND", false, true, 0, 0},  {"p", "2024.PRV", true, true, 0, 1},
        {"p", "2024.PRV", true, false, 0, 0},  {"P", "2024.MPR", true, true, 0, 0},
        {"T", "2024.DER", true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " packaging " + std::to_string(c.packagingPlc) + " brewhouse "
                     + std::to_string(c.brewhousePlc));
        TestContext t;
        int lots = 0;
        int preventive = 0;
        t.ctx.Plant.BuildLotAvailability = [&](Context&) { ++lots; };
        t.ctx.Plant.ExportPendingPreventive = [&](Context&) { ++preventive; };
        t.ctx.Installation.PackagingPlc = c.packagingPlc;
        t.ctx.Installation.BrewhousePlc = c.brewhousePlc;
        writeRegister(t, c.file, {mov(1, "10/03/2024", [](MovementRecord& m) {
                                      // One record serves all the modes: type "S" suits the wort,
                                      // packaged and raw-material registers, while kind "E" with
                                      // operation "I" and no flow date makes it a pending excise
                                      // record for mode T.
                                      m.TIPMOV = "S";
                                      m.RecKind = "E";
                                      m.FlowOp = "I";
                                  })});
        Screen s(t, c.mode);
        ASSERT_EQ(s.screen.ELENCO->count(), 1);

        // The confirmation still holds its initial "NO". Leaving it must run neither hook, so the
        // counts below come from the real deletion alone.
        s.screen.ECONFExit(s.screen.ELENCO); // "NO": nothing deleted, nothing exported
        EXPECT_EQ(lots + preventive, 0);

        tick(s.screen, 0);
        confirm(s.screen, s.screen.ELENCO);
        EXPECT_EQ(numbersIn(t.registers(c.file)), std::vector<int>{});
        EXPECT_EQ(lots, c.lots);
        EXPECT_EQ(preventive, c.preventive);
    }
}

TEST(DeletionByPeriod, AFailureEndsTheDeletionAndKeepsWhatWasDone)
{
    TestContext t;
    writeRegister(t, "2024.CND",
                  {mov(1, "05/03/2024", [](MovementRecord& m) { m.TIPMOV = "G"; }),
                   mov(2, "10/03/2024", [](MovementRecord& m) { m.TIPMOV = "G"; })});
    t.ctx.Installation.PackagingPlc = true;
    t.ctx.Plant.BuildLotAvailability = [](Context&) {
        // The failure comes from the hook, after the first record has already been removed from
        // the register, so it tests a stop halfway through the ticked lines.
        throw IoError(QStringLiteral("Errore di scrittura del file LOTTI.CSV"));
    };
    Screen s(t, "N");
    s.screen.BTUTTIClick();
    confirm(s.screen, s.screen.ELENCO);

    // A single message shows that the deletion stopped at the first failure: record 1 was ticked
    // too, but its turn didn't come.
    EXPECT_EQ(t.prompt.messages(), QStringList{QStringLiteral("Errore di scrittura del file LOTTI.CSV")});
    EXPECT_EQ(numbersIn(t.registers("2024.CND")), std::vector<int>{1}); // the newest went first
    EXPECT_TRUE(s.screen.isVisible());
    EXPECT_EQ(s.screen.ECONF->text(), QStringLiteral("NO"));
    // The list shows the register as it is now, with nothing ticked.
    ASSERT_EQ(listed(s.screen).size(), 1);
    EXPECT_TRUE(listed(s.screen)[0].startsWith(QStringLiteral("05/03/2024 G")));
    EXPECT_TRUE(s.screen.tickedLines().empty());
    EXPECT_EQ(MovementFile(kit::DeletionListPath(t.ctx)).readAll().at(0).Number, 1);
}

// Tab and Enter each reach the confirmation from the first date, Enter without pressing the buttons
// beside the list on the way: the keyboard alone can delete.
TEST(DeletionByPeriod, TabAndEnterReachTheConfirmationAndSiDeletes)
{
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Enter");
        TestContext t;
        writeRegister(t, "2024.CND", {mov(1, "10/03/2024", [](MovementRecord& m) { m.TIPMOV = "G"; })});
        Screen s(t, "N");
        s.screen.activateWindow();
        // The keys go to whatever the application says has the focus, so the screen must be the
        // active window before the first press.
        QApplication::setActiveWindow(&s.screen);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), s.screen.MDADA);
        QStringList reached;
        // Eight presses are the limit, so a broken tab order ends in a failed assertion and not in
        // an endless loop. The names collected in `reached` then show the path the focus took.
        for (int i = 0; i < 8 && QApplication::focusWidget() != s.screen.ECONF; ++i) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Tab ? QStringLiteral("\t") : QStringLiteral("\r"));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            QApplication::processEvents();
            reached << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        ASSERT_EQ(QApplication::focusWidget(), s.screen.ECONF) << reached.join(u' ').toStdString();
        // Had Enter pressed a button or left the confirmation on its way, the register or the
        // screen could have changed before the user answered.
        EXPECT_EQ(numbersIn(t.registers("2024.CND")), std::vector<int>{1}); // nothing pressed on the way
        tick(s.screen, 0);
        s.screen.ECONF->selectAll();
        type(s.screen.ECONF, QStringLiteral("SI"));
        // The way there was by Tab or by Enter, but in both rounds Enter leaves the confirmation
        // and so sets off the deletion.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(s.screen.ECONF, &enter);
        EXPECT_EQ(numbersIn(t.registers("2024.CND")), std::vector<int>{});
    }
}
