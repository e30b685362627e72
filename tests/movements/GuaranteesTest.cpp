/*
 * Checks deposits, receipt notes and open e-AD transfers by building register files in a temporary
 * context and reading back what was saved. A test fills MovEdit through MakeDeposit or
 * MakeReceiptNote, then SaveGuaranteeMovement puts it into the CND register of the movement's
 * year. For a modification the old record must already be in MovChosen. The later tests cover what
 * spans two registers: a note closing a transfer of the year before, a deposit moved to another
 * year, and a write that fails halfway.
 */
#include "movements/Guarantees.h"

#include "kit/ChooserRows.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "store/Records.h"
#include "support/DiskFull.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

// A file that can't be opened fails the test but doesn't stop it: the caller then gets an empty
// array.
QByteArray fileBytes(const std::filesystem::path& path)
{
    QFile f(QString::fromStdString(path.string()));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// An e-AD transfer of the packaged register with its excise copy and guarantee.
MovementRecord transfer(int number, const char* date, const char* arc, double excise, double guarantee)
{
    // The excise travels in FlowDate and the guarantee in DATPRE, whatever the field names
    // suggest; the tests below read them back from there.
    return movement(number, date, "E", [&](MovementRecord& m) {
        m.NUMDOC = arc;
        m.ANNOTA = "IT00ABC00001Z";
        m.FlowDate = excise;
        m.DATPRE = guarantee;
    });
}

// Returns the numbers in the order of the chooser's rows, so the expected vectors check the
// sorting as well as the selection.
std::vector<int> listed(TestContext& t, const char* year)
{
    std::vector<int> numbers;
    for (const kit::FeedRow& row : kit::BuildChooserList(t.ctx, QStringLiteral("E"), QString::fromLatin1(year)).rows)
        numbers.push_back(row.number);
    return numbers;
}

} // namespace

TEST(Guarantees, DatesFromTheFirstOfJuly2019)
{
    // The first day itself is accepted and the day before is not. A day missing from the calendar,
    // such as 31 February, and an empty text give no date.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"01/07/2019", true}, {"30/06/2019", false}, {"31/12/2024", true}, {"31/02/2024", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(GuaranteeDate(QString::fromLatin1(c.text)).has_value(), c.accepted) << c.text;
}

// The euro sign is stored as the register's code page has it, byte 0x80.
TEST(Guarantees, DepositStoredWithItsTextInTheRegister)
{
    TestContext t;
    // The blanks around the typed code and note must be gone in the saved record, while the amount
    // is also quoted in the description.
    MakeDeposit(t.ctx.MovEdit, day("10/03/2024"), QStringLiteral("  CAU-7 "), QStringLiteral("500"),
                QStringLiteral(" bonifico "));
    // False saves a new entry, so MovChosen plays no part; the date picks the register 2024.CND,
    // where the record becomes number 1.
    SaveGuaranteeMovement(t.ctx, false);

    const std::vector<MovementRecord> saved = readRegister(t.ctx, "2024", "CND");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].TIPMOV, "G");
    EXPECT_EQ(saved[0].NUMDOC, "CAU-7");
    EXPECT_EQ(saved[0].ANNOTA, "bonifico");
    EXPECT_DOUBLE_EQ(saved[0].DATPRE, 500);
    EXPECT_DOUBLE_EQ(saved[0].DATMOV, day("10/03/2024"));
    EXPECT_EQ(saved[0].Number, 1);

    // The description is checked in the raw file because reading the record back would turn the
    // code page into Unicode and hide which byte was stored.
    const QByteArray bytes = fileBytes(t.registers("2024.CND"));
    // The blank after \x80 also ends the hex escape; a digit placed directly there would be taken
    // as part of it.
    const QByteArray expected("cauzione di \x80 500");
    EXPECT_EQ(static_cast<unsigned char>(bytes[85]), 100); // padded to its full room
    // The characters start right after the length byte at 85.
    EXPECT_EQ(bytes.mid(86, expected.size()), expected);
}

TEST(Guarantees, DepositAmountsAreNeverRefused)
{
    // Amounts are typed the Italian way, with a dot for thousands and a comma for decimals:
    // "1.500,25" is 1500.25. An empty amount counts as 0, a negative one keeps its sign, and
    // 0,123456 is rounded to five decimals, 0.12346.
    const struct {
        const char* typed;
        double stored;
    } cases[] = {{"1.500,25", 1500.25}, {"0", 0}, {"-20", -20}, {"", 0}, {"0,123456", 0.12346}};
    for (const auto& c : cases) {
        MovementRecord m;
        MakeDeposit(m, day("10/03/2024"), QStringLiteral("X"), QString::fromLatin1(c.typed), {});
        EXPECT_DOUBLE_EQ(m.DATPRE, c.stored) << c.typed;
        // The description repeats the text as typed, not the stored number, so "0,123456" keeps
        // all its digits there and an empty amount leaves nothing after the euro sign.
        EXPECT_EQ(m.TBIRRA.toQString(), QStringLiteral("cauzione di € ") + QString::fromLatin1(c.typed)) << c.typed;
    }
}

// The note releases the amount typed, stored negative whatever the sign, with the e-AD's excise.
TEST(Guarantees, ReceiptNoteStoresTheReleaseNegative)
{
    // A typed 1,48 becomes -1.48, while -2 stays -2 instead of turning positive.
    const struct {
        const char* typed;
        double stored;
    } cases[] = {{"1,48", -1.48}, {"-2", -2}, {"0", 0}};
    for (const auto& c : cases) {
        MovementRecord m;
        MakeReceiptNote(m, day("10/03/2024"), QStringLiteral("24ITABC"), QStringLiteral("IT00ABC00001Z"),
                        QString::fromLatin1(c.typed), 14.8);
        EXPECT_EQ(m.TIPMOV, "e");
        EXPECT_DOUBLE_EQ(m.DATPRE, c.stored) << c.typed;
        EXPECT_DOUBLE_EQ(m.FlowDate, 14.8);
        EXPECT_EQ(m.NUMDOC, "24ITABC");
        EXPECT_EQ(m.TBIRRA.toQString(), QStringLiteral("Nota ricevimento, svincolo ") + QString::fromLatin1(c.typed));
    }
    // The proposed text drops the sign and rounds to two decimals with a comma, so -1.476 reads
    // 1,48.
    MovementRecord open;
    open.DATPRE = -1.476;
    EXPECT_EQ(ReleasedAmountText(open), QStringLiteral("1,48"));
}

// A December e-AD received in January: the note goes into the next year's register and the
// e-AD leaves the open transfers of its own year.
TEST(Guarantees, ReceiptNoteAcrossTheYearEnd)
{
    TestContext t;
    // Records 1 and 2 share one code and count as a single transfer: excise 100 + 48 = 148,
    // guarantee 10 + 4.8 = 14.8.
    writeRegister(t.ctx, "2024", "CND",
                  {transfer(1, "20/12/2024", "24ITDIC", 100, 10), transfer(2, "21/12/2024", "24ITDIC", 48, 4.8),
                   transfer(3, "22/12/2024", "24ITALTRO", 10, 1)});
    // Number 2 has no row of its own because it is merged into 1. The listing must come before the
    // next step, which reads the file of open transfers.
    ASSERT_EQ(listed(t, "2024"), (std::vector<int>{3, 1}));

    const std::vector<MovementRecord> open = MovementFile(t.ctx.TempFolder / "DACHIUDERE.DAT").readAll();
    // The file's order is not the list's: its first record is the merged transfer, which the list
    // shows last.
    MovementRecord chosen = open[0];
    // Drops the padding of the stored texts, so that the note carries the bare codes.
    TrimMovement(chosen);
    EXPECT_EQ(ReleasedAmountText(chosen), QStringLiteral("14,80"));
    MakeReceiptNote(t.ctx.MovEdit, day("08/01/2025"), chosen.NUMDOC.toQString(), chosen.ANNOTA.toQString(),
                    ReleasedAmountText(chosen), chosen.FlowDate);
    SaveGuaranteeMovement(t.ctx, false);

    const std::vector<MovementRecord> notes = readRegister(t.ctx, "2025", "CND");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_DOUBLE_EQ(notes[0].DATPRE, -14.8);
    EXPECT_DOUBLE_EQ(notes[0].FlowDate, 148);
    // The transfer is closed by a note in the 2025 register, so listing 2024 has to look beyond
    // its own year.
    EXPECT_EQ(listed(t, "2024"), (std::vector<int>{3}));
    // Closing a transfer deletes nothing: its records stay in the register and just drop out of
    // the list.
    EXPECT_EQ(readRegister(t.ctx, "2024", "CND").size(), 3u);
}

// A modification moved to another year leaves the old register and joins the new one once.
TEST(Guarantees, ModificationReplacesTheChosenRecordAcrossYears)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "CND",
                  {transfer(1, "20/12/2024", "24ITDIC", 100, 10),
                   movement(2, "28/12/2024", "G", [](MovementRecord& m) { m.DATPRE = 500; })});
    writeRegister(t.ctx, "2025", "CND", {movement(1, "02/01/2025", "G", [](MovementRecord& m) { m.DATPRE = 50; })});
    // Index 1 is the deposit, number 2 of 2024. Saving with true takes this record as the one to
    // replace, so it must be set first.
    t.ctx.MovChosen = readRegister(t.ctx, "2024", "CND")[1];
    MakeDeposit(t.ctx.MovEdit, day("03/01/2025"), QStringLiteral("CAU"), QStringLiteral("600"), {});
    SaveGuaranteeMovement(t.ctx, true);

    const std::vector<MovementRecord> old = readRegister(t.ctx, "2024", "CND");
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].TIPMOV, "E");
    const std::vector<MovementRecord> next = readRegister(t.ctx, "2025", "CND");
    // The existing deposit stays first and the moved one is added after it, taking the next free
    // number of 2025 although it was also number 2 in 2024.
    ASSERT_EQ(next.size(), 2u);
    EXPECT_DOUBLE_EQ(next[1].DATPRE, 600);
    EXPECT_EQ(next[1].Number, 2);
}

// A deposit modified while the disk is full keeps the old record: within its year, and when moved
// into next year after its old register was already written without it.
TEST(Guarantees, AModificationThatCannotBeWrittenKeepsTheOldRecord)
{
    const std::uint64_t record = MovementRecord::size;
    // The limits are counted in whole records. Within the year, 2024 is rewritten with two records
    // and the limit is one byte short of them. Into next year, 2024 shrinks to one record and
    // fits, then 2025 would grow to three and stops after two.
    const struct {
        const char* name;
        const char* date;
        std::uint64_t diskFullAt;
    } cases[] = {
        {"within its year", "29/12/2024", 2 * record - 1},
        {"into next year", "03/01/2025", 2 * record},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        writeRegister(t.ctx, "2024", "CND",
                      {transfer(1, "20/12/2024", "24ITDIC", 100, 10),
                       movement(2, "28/12/2024", "G", [](MovementRecord& m) { m.DATPRE = 500; })});
        // Two records here make the moved deposit the third, which is what pushes this register
        // over the limit in the second case.
        writeRegister(t.ctx, "2025", "CND",
                      {movement(1, "02/01/2025", "G", [](MovementRecord& m) { m.DATPRE = 50; }),
                       movement(2, "09/01/2025", "G", [](MovementRecord& m) { m.DATPRE = 70; })});
        // Taken after the fixtures are written and before the save, so any byte the failed save
        // leaves changed shows up.
        const auto before = folderBytes(t.ctx.RegistersFolder);
        t.ctx.MovChosen = readRegister(t.ctx, "2024", "CND")[1];
        MakeDeposit(t.ctx.MovEdit, day(c.date), QStringLiteral("CAU"), QStringLiteral("600"), {});
        QString error;
        {
            // The full disk lasts for this block alone; the registers are compared once it has
            // ended.
            DiskFullAt full(c.diskFullAt);
            try {
                SaveGuaranteeMovement(t.ctx, true);
            } catch (const IoError& e) {
                // Without an IoError the text stays empty, and it is handed to the check together
                // with the folder's bytes.
                error = e.text();
            }
        }
        ExpectRegistersLeftAsTheyWere(before, t.ctx.RegistersFolder, error);
    }
}
