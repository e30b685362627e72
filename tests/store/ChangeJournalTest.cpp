#include "store/ChangeJournal.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "store/Registers.h"
#include "LockHolderProcess.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

using namespace store;
using testing_support::folderBytes;
using testing_support::LockHolder;
using testing_support::readBytes;
using testing_support::TestContext;
using testing_support::writeBytes;
namespace fs = std::filesystem;

namespace {

const QByteArray kOtherContent = QByteArray(2 * MovementRecord::size, 'x');

std::vector<JournalEntry> sample()
{
    JournalEntry linked{JournalEntry::Kind::Linked, "2024.CTT", {}, 0, 0};
    JournalEntry copied{JournalEntry::Kind::Copied, "2024.MPR", kOtherContent, 0, 0};
    JournalEntry inPlace{JournalEntry::Kind::InPlace, "2024.CND", QByteArray(552, '\x07'), 1656, 552};
    JournalEntry missing{JournalEntry::Kind::Missing, "2025.CTT", {}, 0, 0};
    return {linked, copied, inPlace, missing};
}

void writeRegisters(const TestContext& t)
{
    using testing_support::load;
    using testing_support::movement;
    testing_support::writeRegister(t.ctx, "2024", "CTT", {movement(1, "15/02/2024", "C")});
    testing_support::writeRegister(t.ctx, "2024", "MPR", {load(1, "02/01/2024", "MALTO", 300)});
}

void insertInto(TestContext& t, const char* name)
{
    InitMovement(t.ctx.MovEdit);
    t.ctx.MovEdit.DATMOV = testing_support::day("28/06/2024");
    t.ctx.MovEdit.TIPMOV = "C";
    InsertMovementByDate(t.ctx, t.registers(name));
}

} // namespace

TEST(ChangeJournal, ReadsBackWhatItWroteAndNothingDamaged)
{
    const QByteArray bytes = EncodeJournal(sample());
    const std::optional<std::vector<JournalEntry>> read = DecodeJournal(bytes);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*read)[i].kind, sample()[i].kind);
        EXPECT_EQ((*read)[i].name, sample()[i].name);
        EXPECT_EQ((*read)[i].bytes, sample()[i].bytes);
        EXPECT_EQ((*read)[i].length, sample()[i].length);
        EXPECT_EQ((*read)[i].offset, sample()[i].offset);
    }
    // Cut short anywhere, or any byte changed: never taken for a journal.
    for (qsizetype size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(DecodeJournal(bytes.first(size))) << size;
    for (qsizetype at = 0; at < bytes.size(); at += 7) {
        QByteArray changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x10);
        EXPECT_FALSE(DecodeJournal(changed)) << at;
    }
    EXPECT_FALSE(DecodeJournal(bytes + 'x'));
    // A journal never names a file outside its folder, even with a good checksum.
    for (const char* name : {"../2024.CTT", "SUB/2024.CTT", "..", ""}) {
        std::vector<JournalEntry> outside = sample();
        outside[1].name = name;
        EXPECT_FALSE(DecodeJournal(EncodeJournal(outside))) << name;
    }
}

// What a kill leaves while the journal of a change of 2024.CTT and 2024.MPR is being written: the
// backup of 2024.CTT made, the journal cut short. Applied, it would remove 2024.CTT and write other
// bytes into 2024.MPR; nothing had been replaced yet, so the registers are good as they are.
TEST(ChangeJournal, AJournalCutShortOrDamagedIsNeverApplied)
{
    const QByteArray whole = EncodeJournal({{JournalEntry::Kind::Missing, "2024.CTT", {}, 0, 0},
                                            {JournalEntry::Kind::Copied, "2024.MPR", kOtherContent, 0, 0}});
    QByteArray otherMark = whole;
    otherMark[0] = 'X';
    QByteArray oneByte = whole;
    oneByte[20] = static_cast<char>(oneByte[20] ^ 1);
    for (const QByteArray& damaged : {whole.first(whole.size() - 1), whole.first(40), oneByte, otherMark}) {
        TestContext t;
        writeRegisters(t);
        fs::create_hard_link(t.registers("2024.CTT"), t.registers("2024.CTT.OLD"));
        writeBytes(t.registers("2024.CTT.JRN"), damaged.toStdString());
        TestContext expected;
        writeRegisters(expected);

        // Locked through 2024.MPR, which does not tell whether the owner of a damaged journal named
        // after 2024.CTT is gone: left there.
        insertInto(t, "2024.MPR");
        insertInto(expected, "2024.MPR");
        EXPECT_TRUE(fs::exists(t.registers("2024.CTT.JRN")));
        // Locked through 2024.CTT: its owner is gone, and it goes with the backup it left.
        insertInto(t, "2024.CTT");
        insertInto(expected, "2024.CTT");
        EXPECT_EQ(folderBytes(t.ctx.RegistersFolder), folderBytes(expected.ctx.RegistersFolder));
        EXPECT_TRUE(t.prompt.messages().isEmpty());
    }
}

// Another PC saving now holds the locks of the registers its journal names: neither the start of a
// program nor a save into another register applies it. Once it is gone, its journal is applied.
TEST(ChangeJournal, AJournalWhoseOwnerIsAliveIsLeftAlone)
{
    TestContext t;
    writeRegisters(t);
    auto wort = std::make_unique<LockHolder>(t.registers("2024.CTT"));
    auto materials = std::make_unique<LockHolder>(t.registers("2024.MPR"));
    ASSERT_TRUE(wort->holds(20000));
    ASSERT_TRUE(materials->holds(20000));
    const std::string oldWort = readBytes(t.registers("2024.CTT"));
    writeBytes(t.registers("2024.CTT.JRN"),
               EncodeJournal({{JournalEntry::Kind::Copied, "2024.CTT", QByteArray::fromStdString(oldWort), 0, 0},
                              {JournalEntry::Kind::Copied, "2024.MPR", kOtherContent, 0, 0}})
                   .toStdString());
    // The owner has replaced 2024.CTT and is about to replace 2024.MPR.
    writeBytes(t.registers("2024.CTT"), std::string(MovementRecord::size, 'n'));
    const auto during = folderBytes(t.ctx.RegistersFolder);

    RecoverInterruptedChanges(t.prompt, t.ctx.RegistersFolder);
    insertInto(t, "2024.CND");
    auto after = folderBytes(t.ctx.RegistersFolder);
    after.erase("2024.CND");
    EXPECT_EQ(after, during);
    EXPECT_TRUE(t.prompt.messages().isEmpty());

    wort.reset(); // killed in the middle of its save
    materials.reset();
    RecoverInterruptedChanges(t.prompt, t.ctx.RegistersFolder);
    EXPECT_EQ(readBytes(t.registers("2024.CTT")), oldWort);
    EXPECT_EQ(QByteArray::fromStdString(readBytes(t.registers("2024.MPR"))), kOtherContent);
    EXPECT_FALSE(fs::exists(t.registers("2024.CTT.JRN")));
    EXPECT_FALSE(fs::exists(t.registers("2024.CTT$")));
    EXPECT_EQ(t.prompt.messages().size(), 1);
}

// A change of two registers leaves nothing beside them, and an append nothing either.
TEST(ChangeJournal, ACompleteSaveLeavesNoJournalNorBackup)
{
    TestContext t;
    writeRegisters(t);
    t.ctx.MovChosen = testing_support::readRegister(t.ctx, "2024", "CTT")[0];
    testing_support::writeRegister(t.ctx, "2024", "MPR",
                                   {testing_support::load(1, "02/01/2024", "MALTO", 300),
                                    testing_support::unload(2, "15/02/2024", "MALTO", 100, 1)});
    DeleteMovement(t.ctx, 1, t.registers("2024.CTT"));
    insertInto(t, "2024.MPR");
    std::set<std::string> names;
    for (const auto& [name, bytes] : folderBytes(t.ctx.RegistersFolder))
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"2024.CTT", "2024.MPR"}));
    EXPECT_EQ(testing_support::readRegister(t.ctx, "2024", "CTT").size(), 0u);
    EXPECT_EQ(testing_support::readRegister(t.ctx, "2024", "MPR").size(), 2u);
}
