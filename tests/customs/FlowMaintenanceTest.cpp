/*
 * Covers what happens to flows after they are sent: listing the records of a flow, making some
 * pending again, marking records as sent by hand, and deleting a user's files from the two
 * signature folders. Re-activation takes two steps, a listing that saves copies in its own file
 * and a call that takes positions in that listing and compares the copies with the register as it
 * is by then. The cleanup tests build both folders on disk, including names that resemble the
 * user's, and compare what is left.
 */
#include "customs/FlowMaintenance.h"

#include "store/LockFile.h"
#include "store/RecordFile.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace customs;
using store::MovementRecord;
using testing_support::day;
using testing_support::readRegister;
using testing_support::TestContext;
using testing_support::writeBytes;
using testing_support::writeRegister;
namespace fs = std::filesystem;

namespace {

MovementRecord excise(int number, const char* kind, const char* period, double flowDate, int flowNumber,
                      const char* corrState = "", const char* op = "I")
{
    MovementRecord m;
    store::InitMovement(m);
    m.Number = number;
    m.RecKind = kind;
    m.CODPAE = period;
    m.LMOSTO = "2024";
    m.FlowDate = flowDate;
    m.FlowNumber = flowNumber;
    m.CorrState = corrState;
    m.FlowOp = op;
    // The record carries all amounts and a note whatever its kind, so the listing tests also show
    // which of them an entry leaves out: the note appears for a record R and not for a record E.
    m.KIWATT = 1234.5;
    m.LITRII = 20;
    m.ANNOTA = "nota R";
    store::PadMovement(m);
    return m;
}

// Flow 3 of 16/12/2024 holds records 1, 2 and 4; record 3 went in flow 3 of another day, record 5
// in flow 2 of the same day, record 6 is unsent.
void flows(const store::Context& ctx)
{
    const double flowDay = day("16/12/2024");
    writeRegister(ctx, "2024", "DER",
                  {excise(1, "E", "10", flowDay, 3, "C"), excise(2, "R", "07", flowDay, 3),
                   excise(3, "E", "11", day("17/12/2024"), 3), excise(4, "E", "21", flowDay, 3, "", "C"),
                   excise(5, "E", "22", flowDay, 2), excise(6, "E", "22", 0, 0)});
}

TEST(FlowMaintenance, ListingTakesTheFlowsNumberAndDate)
{
    TestContext t;
    flows(t.ctx);
    const double flowDay = day("16/12/2024");
    const FlowRecords exact = ListFlowRecords(t.ctx, QStringLiteral("2024"), flowDay, 3, FlowDateMatch::Exact);
    // The number in front is not the record's: it is the position in the list plus 2, so records
    // 1, 2 and 4 show as 2, 3 and 4. Ticks passed on later count from 0.
    EXPECT_EQ(exact.entries,
              (QStringList{QStringLiteral("2 | 2024 10 I Riepilogo accisa | Importo 1.234,50"),
                           QStringLiteral("3 | 2024 07 I Ravvedimento | Importo sanzione 20,00| Importo interessi 1.234,50 | nota R"),
                           QStringLiteral("4 | 2024 21 C Riepilogo accisa | Importo 1.234,50")}));
    ASSERT_EQ(exact.records.size(), 3u);
    EXPECT_EQ(exact.records[2].Number, 4);

    // Exact wants the very same date value, so 0.05 of a day is already too much, while the other
    // mode takes it and refuses 0.2. Number 0 means unsent and is no flow: the last case matches
    // the zero stamp of record 6 and must still list nothing.
    const struct {
        double date;
        int number;
        FlowDateMatch match;
        std::size_t listed;
    } cases[] = {{flowDay + 0.05, 3, FlowDateMatch::Exact, 0}, {flowDay + 0.05, 3, FlowDateMatch::WithinTenthOfDay, 3},
                 {flowDay - 0.2, 3, FlowDateMatch::WithinTenthOfDay, 0}, {flowDay, 2, FlowDateMatch::Exact, 1},
                 {flowDay, 0, FlowDateMatch::Exact, 0}, {0, 0, FlowDateMatch::Exact, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ListFlowRecords(t.ctx, QStringLiteral("2024"), c.date, c.number, c.match).records.size(), c.listed)
            << c.date << " " << c.number;

    // A year without a register gives an empty list, and the file is created on the way.
    EXPECT_TRUE(ListFlowRecords(t.ctx, QStringLiteral("2023"), flowDay, 3, FlowDateMatch::Exact).entries.isEmpty());
    EXPECT_TRUE(fs::exists(t.registers("2023.DER")));
}

TEST(FlowMaintenance, ReactivationClearsTheStampOfTheTickedRecordsOnly)
{
    TestContext t;
    flows(t.ctx);
    const QStringList listed = ListRecordsToReactivate(t.ctx, QStringLiteral("2024"), day("16/12/2024"), 3);
    ASSERT_EQ(listed.size(), 3);
    // Three copies are saved, one for each entry, and the ticks of the next call are looked up
    // among them.
    EXPECT_EQ(store::MovementFile(ReactivationListPath(t.ctx)).count(), 3);

    // Positions 1 and 2 are records 2 and 4. Position 7 lies past the end of the list and is
    // ignored rather than stopping the others.
    const Reactivation done = ReactivateRecords(t.ctx, QStringLiteral("2024"), {1, 2, 7});
    EXPECT_EQ(done.reactivated, 2);
    EXPECT_TRUE(done.keptByCorrection.isEmpty());
    const auto after = readRegister(t.ctx, "2024", "DER");
    // Record 1 was listed but not ticked and keeps flow 3. Records 3 and 5 belong to other flows,
    // and record 6 had no stamp to begin with.
    const std::vector<int> numbers = {3, 0, 3, 0, 2, 0};
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(after[i].FlowNumber, numbers[i]) << i;
    EXPECT_EQ(after[1].FlowDate, 0);
    EXPECT_EQ(after[3].FlowDate, 0);
    EXPECT_EQ(after[3].FlowOp.str(), "C") << "a cancel record goes again as a cancel record";
    EXPECT_FALSE(fs::exists(store::LockPath(t.registers("2024.DER"))));
}

TEST(FlowMaintenance, ReactivationLeavesARecordStampedAgainSinceItWasListed)
{
    TestContext t;
    flows(t.ctx);
    ListRecordsToReactivate(t.ctx, QStringLiteral("2024"), day("16/12/2024"), 3);
    // The register is changed behind the saved list, which still holds flow 3 of 16/12/2024 for
    // both records.
    auto records = store::MovementFile(t.registers("2024.DER")).readAll();
    records[1].FlowNumber = 4;               // record 2 went into flow 4 of the same day meanwhile
    records[3].FlowDate = day("18/12/2024"); // and record 4 into flow 3 of another day
    writeRegister(t.ctx, "2024", "DER", records);
    // Number and date both have to agree with the saved copy: record 2 differs in the number alone
    // and record 4 in the date alone. Clearing either stamp would send again a record that is in a
    // later flow.
    EXPECT_EQ(ReactivateRecords(t.ctx, QStringLiteral("2024"), {1, 2}).reactivated, 0);
    const auto after = readRegister(t.ctx, "2024", "DER");
    EXPECT_EQ(after[1].FlowNumber, 4);
    EXPECT_EQ(after[3].FlowNumber, 3);
    EXPECT_DOUBLE_EQ(after[3].FlowDate, day("18/12/2024"));
}

// Record 7 (period 02, 2,00) went in flow 1 of 15/03/2024 with record 8; a correction then
// cancelled it: its cancel record 10 and its replacement 11 (2,50) went in flow 1 of 20/04/2024.
TEST(FlowMaintenance, ARecordReplacedByACorrectionIsNeverPendingAgain)
{
    TestContext t;
    const double march = day("15/03/2024");
    const double april = day("20/04/2024");
    // Works on a copy of the record; the link, when given, is the number of the record that was
    // corrected, 7 here.
    const auto amount = [](MovementRecord m, double kiwatt, int link = 0) {
        m.KIWATT = kiwatt;
        m.LinkNumber = link;
        return m;
    };
    // File order is 7, 10, 11, 8, so after[3] below is record 8. The March and the April flow both
    // have number 1, and only the date separates them.
    const std::vector<MovementRecord> corrected = {
        amount(excise(7, "E", "02", march, 1, "C"), 2), amount(excise(10, "E", "02", april, 1, "", "C"), 2, 7),
        amount(excise(11, "E", "02", april, 1, "R"), 2.5, 7), amount(excise(8, "E", "03", march, 1), 3)};
    writeRegister(t.ctx, "2024", "DER", corrected);

    const QString cancelledEntry = QStringLiteral("2 | 2024 02 I Riepilogo accisa | Importo 2,00");
    ASSERT_EQ(ListRecordsToReactivate(t.ctx, QStringLiteral("2024"), march, 1),
              (QStringList{cancelledEntry, QStringLiteral("3 | 2024 03 I Riepilogo accisa | Importo 3,00")}));
    // Both entries are ticked, but record 7 has been replaced: pending again, its old 2,00 would
    // be sent next to the 2,50 of record 11. It keeps its stamp and comes back by its entry text,
    // so the user can be told which one it was.
    const Reactivation done = ReactivateRecords(t.ctx, QStringLiteral("2024"), {0, 1});
    EXPECT_EQ(done.reactivated, 1);
    EXPECT_EQ(done.keptByCorrection, QStringList{cancelledEntry});
    const auto after = readRegister(t.ctx, "2024", "DER");
    EXPECT_EQ(after[0].FlowNumber, 1);
    EXPECT_DOUBLE_EQ(after[0].FlowDate, march);
    EXPECT_EQ(after[0].CorrState.str(), "C");
    EXPECT_EQ(after[3].FlowNumber, 0);

    // The next flow offers record 8 alone, also when record 7 was left unsent by an earlier release.
    for (const bool leftUnsent : {false, true}) {
        SCOPED_TRACE(leftUnsent ? "record 7 unsent" : "record 7 stamped");
        if (leftUnsent) {
            // Clears the stamp of record 7 by hand, giving a register in which it looks unsent.
            // The pending list therefore cannot rely on the stamp and has to leave out a corrected
            // record by itself.
            std::vector<MovementRecord> older = after;
            older[0].FlowNumber = 0;
            older[0].FlowDate = 0;
            writeRegister(t.ctx, "2024", "DER", older);
        }
        bool fallback = false;
        const PendingList pending = LoadPendingRecords(t.ctx, QStringLiteral("2024"), fallback);
        EXPECT_EQ(pending.entries, QStringList{QStringLiteral("2024 03 <INS>  Riepilogo accisa | Importo 3,00")});
        // The saved copies matter as much as the entries shown: a hidden copy of record 7 would
        // shift the positions, and tick 0 would send the wrong record.
        const auto copies = store::MovementFile(FlowListPath(t.ctx)).readAll();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0].Number, 8);
    }

    // Ticked on its own, the corrected record alone is named; nothing re-activated, nothing written.
    writeRegister(t.ctx, "2024", "DER", corrected);
    const std::string before = testing_support::readBytes(t.registers("2024.DER"));
    // The listing is made again because the register was just put back to its first state, with
    // record 8 stamped once more.
    ListRecordsToReactivate(t.ctx, QStringLiteral("2024"), march, 1);
    const Reactivation keptOnly = ReactivateRecords(t.ctx, QStringLiteral("2024"), {0});
    EXPECT_EQ(keptOnly.reactivated, 0);
    // Compares bytes and not fields, so that a rewrite with equal contents but other filling bytes
    // would be noticed too.
    EXPECT_EQ(testing_support::readBytes(t.registers("2024.DER")), before);

    // The message is put together from two independent parts, the success line and the entries
    // kept back. With neither there is nothing to say and the text is empty.
    const struct {
        Reactivation done;
        QString message;
    } messages[] = {
        {done, kReactivatedMessage + u'\n' + kKeptByCorrectionMessage + u'\n' + cancelledEntry},
        {keptOnly, kKeptByCorrectionMessage + u'\n' + cancelledEntry},
        {{2, {}}, kReactivatedMessage},
        {{0, {}}, QString()},
    };
    for (const auto& m : messages)
        EXPECT_EQ(ReactivationMessage(m.done), m.message);
}

TEST(FlowMaintenance, MarkingStampsTheTickedRecordsOfTheList)
{
    TestContext t;
    flows(t.ctx);
    // The list as the marking screen builds it: records 6 (unsent) and 5 (a copy of it).
    store::MovementFile(FlowListPath(t.ctx)).writeAll({excise(6, "E", "22", 0, 0), excise(5, "E", "22", 0, 0)});
    // Position 0 is record 6, which takes the stamp given here. Record 5 is unsent in the list but
    // belongs to flow 2 in the register, and without a tick it has to stay so.
    EXPECT_EQ(MarkRecordsAsSent(t.ctx, QStringLiteral("2024"), {day("20/12/2024"), 7}, {0}), 1);
    const auto after = readRegister(t.ctx, "2024", "DER");
    EXPECT_EQ(after[5].FlowNumber, 7);
    EXPECT_DOUBLE_EQ(after[5].FlowDate, day("20/12/2024"));
    EXPECT_EQ(after[4].FlowNumber, 2) << "unticked";
}

// The two signature folders of a user, filled and entered in the configuration. The member t has
// to stay first: members are initialised in the order they are declared, and both paths are built
// from t.dir.
struct Folders {
    TestContext t;
    fs::path toSign = t.dir / "DAFIRMARE";
    fs::path signedFolder = t.dir / "FIRMATI";

    Folders()
    {
        store::InitUserRecord(t.ctx.CompanyData);
        t.ctx.CompanyData.CODUTE = "ABCD";
        // Only ABCD1216.C01 at the top of a folder is the user's. Around it stand near misses: the
        // same name one level down, another code, the code behind an extra letter, and the code in
        // small letters. The subfolder's own name starts with the code too.
        for (const fs::path& folder : {toSign, signedFolder}) {
            fs::create_directories(folder / "ABCD_ARCHIVIO");
            writeBytes(folder / "ABCD_ARCHIVIO" / "ABCD1216.C01", "x");
            writeBytes(folder / "ABCD1216.C01", "x");
            writeBytes(folder / "WXYZ1216.C01", "x");
            writeBytes(folder / "XABCD1216.C01", "x");
            writeBytes(folder / "abcd1216.c02", "x");
        }
        writeBytes(signedFolder / "ABCD1216.C01.p7m", "x");
        // The bare code, without date or number, also counts as the user's file, so a name only
        // has to start with the code.
        writeBytes(signedFolder / "ABCD", "x");
        // One folder is given with a slash at the end and one without, so both spellings are
        // exercised.
        setFolders(store::PathText(toSign) + QStringLiteral("/"), store::PathText(signedFolder));
    }
    void setFolders(const QString& first, const QString& second)
    {
        t.ctx.ApplCfg.ST1250[1].setQString(first);
        t.ctx.ApplCfg.ST1250[2].setQString(second);
    }
    // Counts down into the subfolders as well, so that a file lost from an archive folder changes
    // the figure.
    int files() const
    {
        int n = 0;
        for (const fs::path& folder : {toSign, signedFolder})
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                n += entry.is_regular_file() ? 1 : 0;
        return n;
    }
};

TEST(SignatureCleanup, DeletesOnlyTheUsersFilesDirectlyInBothFolders)
{
    Folders f;
    const CleanupCounts counts = DeleteSignatureFiles(f.t.ctx);
    // ABCD1216.C01 goes from the first folder; the second loses that file, its .p7m copy and the
    // file named ABCD, which makes three.
    EXPECT_EQ(counts.toSign, 1);
    EXPECT_EQ(counts.signedFiles, 3);
    EXPECT_EQ(f.t.prompt.messages(),
              QStringList{QStringLiteral("Cancellati: 1 file della cartella DAFIRMARE e 3 file della cartella FIRMATI")});
    for (const fs::path& folder : {f.toSign, f.signedFolder}) {
        EXPECT_FALSE(fs::exists(folder / "ABCD1216.C01"));
        EXPECT_TRUE(fs::exists(folder / "ABCD_ARCHIVIO" / "ABCD1216.C01"));
        EXPECT_TRUE(fs::exists(folder / "WXYZ1216.C01"));
        EXPECT_TRUE(fs::exists(folder / "XABCD1216.C01"));
        EXPECT_TRUE(fs::exists(folder / "abcd1216.c02"));
    }
}

TEST(SignatureCleanup, RefusesABadCodeOrFolderAndSaysWhy)
{
    const auto program = [](const Folders& f) { return store::PathText(f.t.ctx.ProgramFolder); };
    const QString code = QStringLiteral("il codice utente del servizio telematico non è valido");
    const QString notSet = QStringLiteral("non è impostata");
    const QString root = QStringLiteral("è la radice del disco");
    const QString missing = QStringLiteral("non esiste o non è una cartella");
    const QString own = QStringLiteral("è una cartella del programma");
    const QString archive = QStringLiteral("è nell'archivio XFIRMA dei flussi firmati");
    // A case with no toSign tests the user code and keeps the folders as they are. The others need
    // a function because their path depends on the temporary folder of the fixture, which exists
    // only once the loop has built one.
    const struct {
        const char* what;
        const char* userCode;
        std::function<QString(const Folders&)> toSign; // empty: the fixture's
        QString why;
    } cases[] = {
        {"code 0000", "0000", {}, code},
        {"code with a pattern", "AB*D", {}, code},
        {"short code", "ABC", {}, code},
        {"empty folder", "ABCD", [](const Folders&) { return QString(); }, notSet},
        {"root folder", "ABCD", [](const Folders&) { return QStringLiteral("/"); }, root},
        {"root folder through dots", "ABCD", [](const Folders& f) { return store::PathText(f.toSign) + QStringLiteral("/../../../../../../../../.."); }, root},
        {"missing folder", "ABCD", [](const Folders& f) { return store::PathText(f.t.dir / "NESSUNA"); }, missing},
        {"a file", "ABCD", [](const Folders& f) { return store::PathText(f.toSign / "WXYZ1216.C01"); }, missing},
        {"program folder", "ABCD", program, own},
        {"program folder spelt otherwise", "ABCD", [](const Folders& f) { return store::PathText(f.t.dir / "REGISTRI" / ".."); }, own},
        {"data folder", "ABCD", [](const Folders& f) { return store::PathText(f.t.ctx.DataFolder) + QStringLiteral("/"); }, own},
        {"registers folder", "ABCD", [](const Folders& f) { return store::PathText(f.t.ctx.RegistersFolder); }, own},
        {"relative to the program folder", "ABCD", [](const Folders&) { return QStringLiteral("REGISTRI"); }, own},
        {"archive of signed flows", "ABCD", [](const Folders& f) {
             // The archive folder has to exist first, or the case would be refused as a missing
             // folder and prove nothing about the archive.
             fs::create_directories(f.t.dir / "XFIRMA" / "2024");
             return store::PathText(f.t.dir / "XFIRMA" / "2024");
         }, archive},
    };
    // The reason first, then the counts that show nothing was deleted.
    const auto refused = [](const QStringList& messages, const QString& why, const char* folder) {
        // A refusal is one message of two lines: the reason, naming the folder at fault, and the
        // usual counts, all zero. With a bad code no folder is at fault, so the caller passes null
        // and that part is not looked at.
        if (messages.size() != 1)
            return false;
        const QStringList lines = messages.front().split(u'\n');
        return lines.size() == 2 && lines[0].startsWith(QStringLiteral("Nessun file cancellato: ")) && lines[0].contains(why)
            && (!folder || lines[0].contains(QLatin1String(folder))) && lines[1] == CleanupMessage({});
    };
    for (const auto& c : cases) {
        // Every case gets new folders and a new context, so files deleted by one case could not
        // hide a failure in the next.
        Folders f;
        f.t.ctx.CompanyData.CODUTE = c.userCode;
        // Bait in the places a wrong folder would lead to: both names start with the case's user
        // code, so a cleanup running there would take them.
        writeBytes(f.t.ctx.ProgramFolder / (std::string(c.userCode) + "1216.C01"), "x");
        writeBytes(f.t.ctx.RegistersFolder / (std::string(c.userCode) + ".DER"), "x");
        if (c.toSign) {
            f.setFolders(c.toSign(f), store::PathText(f.signedFolder));
            // Comes after setFolders because the case's own function creates this folder. The bait
            // starts with ABCD, the code of the case that uses it.
            if (fs::is_directory(f.t.dir / "XFIRMA" / "2024"))
                writeBytes(f.t.dir / "XFIRMA" / "2024" / "ABCD1216.C01", "x");
        }
        // Counted after the setup and compared after the call. The folder that is set correctly
        // holds files ready to be deleted, so an equal count shows that one bad folder stops the
        // work in both.
        const int before = f.files();
        const CleanupCounts counts = DeleteSignatureFiles(f.t.ctx);
        EXPECT_EQ(counts.toSign + counts.signedFiles, 0) << c.what;
        EXPECT_EQ(f.files(), before) << c.what;
        EXPECT_TRUE(fs::exists(f.t.ctx.ProgramFolder / (std::string(c.userCode) + "1216.C01"))) << c.what;
        EXPECT_TRUE(fs::exists(f.t.ctx.RegistersFolder / (std::string(c.userCode) + ".DER"))) << c.what;
        if (fs::is_directory(f.t.dir / "XFIRMA" / "2024")) {
            EXPECT_TRUE(fs::exists(f.t.dir / "XFIRMA" / "2024" / "ABCD1216.C01")) << c.what;
        }
        EXPECT_TRUE(refused(f.t.prompt.messages(), c.why, c.toSign ? "DAFIRMARE" : nullptr))
            << c.what << ": " << f.t.prompt.messages().join(u'|').toStdString();

        // The same guard holds for the signed folder.
        if (c.toSign) {
            // Now the first folder is right and the second is wrong. The first still holds the
            // user's ABCD1216.C01, so the count stays equal only if both folders are checked
            // before anything is deleted from either.
            Folders g;
            g.setFolders(store::PathText(g.toSign), c.toSign(g));
            const int kept = g.files();
            DeleteSignatureFiles(g.t.ctx);
            EXPECT_EQ(g.files(), kept) << c.what;
            EXPECT_TRUE(refused(g.t.prompt.messages(), c.why, "FIRMATI"))
                << c.what << ": " << g.t.prompt.messages().join(u'|').toStdString();
        }
    }
}

} // namespace
