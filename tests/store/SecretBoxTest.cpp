/*
 * Checks how the telematic password is kept: protected with a SecretKey inside a fixed
 * 50-character field of the company file. SecretKey::LoadOrCreate supplies one key per folder,
 * ProtectSecret and RevealSecret convert the value, and WriteUserFile and ReadUserFile apply them
 * to the password field of a UserRecord. Values that cannot be opened have to be reported, not
 * returned as a wrong password, and clear values from older files must still be readable.
 */
#include "ErrorText.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "store/SecretBox.h"
#include "store/UserFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

using namespace store;
using testing_support::readBytes;
using testing_support::TempDir;
using testing_support::writeBytes;

namespace {

// Builds a fixed, repeatable key: the bytes count up from the seed and wrap at 256, so different
// seeds give different keys.
SecretKey keyOf(unsigned char seed)
{
    std::array<unsigned char, SecretKey::kLength> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(seed + i);
    return SecretKey::FromBytes(bytes);
}

constexpr std::size_t kField = 50; // the telematic password's field

} // namespace

TEST(SecretBox, PasswordsUpToTwentyCharactersFitTheFieldAndComeBack)
{
    const SecretKey key = keyOf(1);
    // Protection needs room of its own, so the 50 characters of the field hold at most 20 of clear
    // text.
    EXPECT_EQ(ProtectableLength(kField), 20u);
    // Covers both ends of the range, 0 and 20 characters, and bytes above 127, which are not valid
    // UTF-8 and must come back unchanged.
    for (const std::string& clear : {std::string(), std::string("a"), std::string("Passw0rd!"),
                                     std::string("\x80\xE0 accentat\xE8"), std::string(20, 'z')}) {
        SCOPED_TRACE(clear);
        const std::optional<std::string> stored = ProtectSecret(key, clear, kField);
        ASSERT_TRUE(stored.has_value());
        EXPECT_LE(stored->size(), kField);
        EXPECT_TRUE(IsProtectedSecret(*stored, kField));
        // An empty string is found at position 0 of any text, so this check makes sense just for
        // non-empty passwords.
        if (!clear.empty()) {
            EXPECT_EQ(stored->find(clear), std::string::npos);
        }
        EXPECT_EQ(RevealSecret(key, *stored, kField), clear);
    }
}

// One character and twelve give stored values of equal size, so the size tells nothing about the
// password.
TEST(SecretBox, TheLengthOfThePasswordDoesNotShow)
{
    const SecretKey key = keyOf(1);
    EXPECT_EQ(ProtectSecret(key, "a", kField)->size(), ProtectSecret(key, "abcdefghijkl", kField)->size());
}

// 21 characters is one above the limit. The result is empty, not a shortened password that would
// later fail without explanation.
TEST(SecretBox, TooLongForTheFieldIsRefused)
{
    EXPECT_FALSE(ProtectSecret(keyOf(1), std::string(21, 'x'), kField).has_value());
}

// Two of the values begin with ~1, and the last of them also fills the field: 2 + 48 = 50
// characters. Neither that beginning nor the full length is enough for a value to count as
// protected.
TEST(SecretBox, ClearValuesOfEarlierReleasesAreReadAsThePassword)
{
    const SecretKey key = keyOf(1);
    for (const std::string& clear : {std::string("Segreta1"), std::string("~1abc"), std::string(),
                                     "~1" + std::string(48, '!')}) {
        SCOPED_TRACE(clear);
        EXPECT_FALSE(IsProtectedSecret(clear, kField));
        EXPECT_EQ(RevealSecret(key, clear, kField), clear);
    }
}

// A wrong key or a single changed character gives no value at all, so callers can tell failure
// from a password.
TEST(SecretBox, AnotherKeyOrATamperedValueDoesNotOpen)
{
    const std::string stored = *ProtectSecret(keyOf(1), "Segreta1", kField);
    EXPECT_FALSE(RevealSecret(keyOf(2), stored, kField).has_value());

    std::string tampered = stored;
    // Picks a character different from the one present; writing a fixed A could leave the value
    // unchanged.
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(RevealSecret(keyOf(1), tampered, kField).has_value());
}

// The first call writes the key file and the second must read the same key back. Another folder
// gets a different key, so the key is not a constant built into the program.
TEST(SecretKey, CreatedOnceAndThenReadBack)
{
    TempDir dir;
    const SecretKey first = SecretKey::LoadOrCreate(dir.path());
    EXPECT_EQ(readBytes(dir / SecretKey::kFileName).size(), SecretKey::kLength);
    const SecretKey again = SecretKey::LoadOrCreate(dir.path());
    EXPECT_EQ(first.bytes(), again.bytes());

    TempDir other;
    EXPECT_NE(SecretKey::LoadOrCreate(other.path()).bytes(), first.bytes());
}

// A first start on several PCs at once: exactly one key lands in the file, whole, and every PC
// goes on with that key (one that kept its own would lose every password it protects).
TEST(SecretKey, SeveralFirstStartsAtOnceAllUseTheKeyInTheFile)
{
    constexpr int kRounds = 40;
    constexpr int kProcesses = 8;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < kProcesses; ++i) {
            starts.push_back(std::make_unique<QProcess>());
            starts.back()->start(QStringLiteral(KEY_CREATOR), {PathText(dir.path())});
            ASSERT_TRUE(starts.back()->waitForStarted());
        }
        // Written once all eight processes have started, so that their attempts to create the key
        // fall close together.
        writeBytes(dir / "VIA", "");
        for (const auto& start : starts) {
            ASSERT_TRUE(start->waitForFinished(30000));
            EXPECT_EQ(start->exitCode(), 0) << start->readAllStandardError().toStdString();
            // Each process prints the key it ended up with as hexadecimal text; it is decoded and
            // compared with the bytes in the file.
            const std::string used = start->readAllStandardOutput().trimmed().toStdString();
            EXPECT_EQ(QByteArray::fromHex(QByteArray::fromStdString(used)).toStdString(),
                      readBytes(dir / SecretKey::kFileName));
        }
        // Besides the start file only the key remains, so the processes that lost the race left no
        // work files behind.
        EXPECT_EQ(QDir(PathText(dir.path())).entryList(QDir::Files),
                  (QStringList{QStringLiteral("CHIAVE.KEY"), QStringLiteral("VIA")}));
    }
}

// Replacing a damaged key with a new one would make every password protected with the old key
// unreadable, so the file is reported and left as found.
TEST(SecretKey, ADamagedKeyFileIsReportedAndKept)
{
    TempDir dir;
    writeBytes(dir / SecretKey::kFileName, "short");
    EXPECT_THROW(SecretKey::LoadOrCreate(dir.path()), IoError);
    EXPECT_EQ(readBytes(dir / SecretKey::kFileName), "short");
}

TEST(UserFile, ThePasswordIsStoredProtectedAndReadClear)
{
    TempDir dir;
    const SecretKey key = keyOf(7);
    UserRecord u;
    u.DENOM1 = "Birrificio";
    u.CITTA2 = "Segreta123";
    WriteUserFile(dir / "UTENTE.001", u, key);

    // Looks at the raw file, since ReadUserFile would hand back the clear password either way.
    const std::string bytes = readBytes(dir / "UTENTE.001");
    ASSERT_EQ(bytes.size(), 608u);
    EXPECT_EQ(bytes.find("Segreta123"), std::string::npos);
    EXPECT_EQ(static_cast<unsigned char>(bytes[502]), 50u); // padded to its capacity

    const std::optional<LoadedUserRecord> loaded = ReadUserFile(dir / "UTENTE.001", key);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->record.CITTA2, "Segreta123");
    EXPECT_FALSE(loaded->passwordUnreadable);
    // Just the first ten characters are compared, leaving any padding after the name out of the
    // check.
    EXPECT_EQ(loaded->record.DENOM1.view().substr(0, 10), "Birrificio");
}

TEST(UserFile, AnOlderFileWithTheClearPasswordIsRead)
{
    TempDir dir;
    UserRecord old;
    InitUserRecord(old);
    old.CITTA2 = "Vecchia1";
    PadUserRecord(old);
    // Written through the plain record file and not WriteUserFile, so the password lands on disk
    // in clear, as in an older file.
    UserRecordFile(dir / "UTENTE.001").writeAll({old});

    const std::optional<LoadedUserRecord> loaded = ReadUserFile(dir / "UTENTE.001", keyOf(7));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->record.CITTA2, "Vecchia1");
}

// The rest of the record still loads with the wrong key; the password comes back empty and
// passwordUnreadable lets the caller tell this from a password that was never set.
TEST(UserFile, APasswordProtectedWithAnotherKeyIsFlaggedNotGuessed)
{
    TempDir dir;
    UserRecord u;
    u.CITTA2 = "Segreta123";
    WriteUserFile(dir / "UTENTE.001", u, keyOf(7));
    const std::optional<LoadedUserRecord> loaded = ReadUserFile(dir / "UTENTE.001", keyOf(8));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->passwordUnreadable);
    EXPECT_TRUE(loaded->record.CITTA2.empty());
}

TEST(UserFile, MissingFileAndOverlongPassword)
{
    TempDir dir;
    EXPECT_FALSE(ReadUserFile(dir / "UTENTE.001", keyOf(7)).has_value());
    UserRecord u;
    u.CITTA2 = std::string(21, 'p');
    // The password is refused before anything is written, so no company file appears, not even an
    // empty one.
    EXPECT_THROW(WriteUserFile(dir / "UTENTE.001", u, keyOf(7)), IoError);
    EXPECT_FALSE(std::filesystem::exists(dir / "UTENTE.001"));
}

// A company file cut short (607 bytes of 608) is reported as damaged, naming the file, and kept as
// it is; it is not taken for a missing one.
TEST(UserFile, ACutShortFileIsReportedAsDamaged)
{
    TempDir dir;
    UserRecord u;
    InitUserRecord(u);
    u.DENOM1 = "BIRRIFICIO";
    WriteUserFile(dir / "UTENTE.001", u, keyOf(7));
    writeBytes(dir / "UTENTE.001", readBytes(dir / "UTENTE.001").substr(0, 607));
    const QString error = testing_support::IoErrorText([&] { ReadUserFile(dir / "UTENTE.001", keyOf(7)); });
    EXPECT_TRUE(error.contains(PathText(dir / "UTENTE.001"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("danneggiato"))) << error.toStdString();
    EXPECT_EQ(readBytes(dir / "UTENTE.001").size(), 607u);
}
