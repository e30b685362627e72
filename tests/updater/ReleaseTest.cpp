/*
 * Tests how a release manifest is read and how files, version bytes and signatures are checked
 * against what a release requires. The parsing tests start from goodLines(), a valid manifest;
 * each refusal case alters one line of a fresh copy, so the refusal can be put down to that line.
 * Parsing gives either a release, whose files are looked up by name, or an error text.
 */
#include "updater/Release.h"
#include "support/SigningKey.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

using updater::ParsedRelease;
using updater::ParseRelease;

const QByteArray kHash(64, 'a');
// The capital F checks that both cases of hex digit are read: the result is 31 zero bytes, then
// 0x0f.
const QByteArray kOtherHash = QByteArray(63, '0') + 'F';

QByteArray manifestOf(const QList<QByteArray>& lines, const QByteArray& end = "\n")
{
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + end;
    return text;
}

// The refusal cases address these lines by index, so keep the order: 0 heading, 1 date, 2 program,
// 3 version file, 4 notes. Size 0 is valid for the notes.
QList<QByteArray> goodLines()
{
    return {"RILASCIO QUERNALDO", "DATA 18/12/2026", "FILE QUERNALDO.exe 8392704 " + kHash,
            "FILE VERS_QUERNALDO.DAT 8 " + kOtherHash, "FILE AGGIORNAMENTI_QUERNALDO.doc 0 " + kHash};
}

TEST(Release, AManifestGivesTheDateAndEachFilesSizeAndHash)
{
    for (const char* end : {"\n", "\r\n"}) {
        QList<QByteArray> lines = goodLines();
        // A blank line among the others must be skipped, with either line ending.
        lines.insert(2, "");
        const ParsedRelease parsed = ParseRelease(manifestOf(lines, end));
        ASSERT_TRUE(parsed.release) << parsed.error.toStdString();
        EXPECT_EQ(parsed.release->date, 46374); // 18/12/2026
        const updater::ReleaseFile* program = parsed.release->file(QStringLiteral("QUERNALDO.exe"));
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->size, 8392704);
        EXPECT_EQ(program->sha256, QByteArray(32, '\xaa'));
        const updater::ReleaseFile* version = parsed.release->file(QStringLiteral("VERS_QUERNALDO.DAT"));
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->sha256, QByteArray(31, '\0') + '\x0f');
        EXPECT_EQ(parsed.release->file(QStringLiteral("AGGIORNAMENTI_QUERNALDO.doc"))->size, 0);
    }
}

TEST(Release, AnythingOffTheFormatIsRefused)
{
    struct Case {
        const char* name;
        int line;           // the line of goodLines() to replace, or -1 to append
        QByteArray text;    // empty: remove the line
    };
    const Case cases[] = {
        {"another heading", 0, "RILASCIO ALTRO"},
        {"no date", 1, ""},
        {"impossible date", 1, "DATA 31/02/2026"},
        {"date in another form", 1, "DATA 2026-12-18"},
        {"second date", -1, "DATA 19/12/2026"},
        {"program missing", 2, ""},
        {"notes missing", 4, ""},
        {"file listed twice", -1, "FILE QUERNALDO.exe 1 " + kHash},
        {"a file not of the release", -1, "FILE ../../etc/passwd 1 " + kHash},
        {"hash too short", 2, "FILE QUERNALDO.exe 10 " + kHash.left(63)},
        {"hash not hex", 2, "FILE QUERNALDO.exe 10 " + kHash.left(63) + 'g'},
        {"negative size", 2, "FILE QUERNALDO.exe -10 " + kHash},
        {"version file not 8 bytes", 3, "FILE VERS_QUERNALDO.DAT 9 " + kHash},
        {"program beyond any sensible size", 2, "FILE QUERNALDO.exe 999999999999 " + kHash},
        {"a stray line", -1, "ALTRO"},
        {"two blanks between fields", 2, "FILE  QUERNALDO.exe 10 " + kHash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> lines = goodLines();
        // The sign is tested first, since -1 must not reach removeAt or the index operator.
        if (c.line < 0)
            lines.append(c.text);
        else if (c.text.isEmpty())
            lines.removeAt(c.line);
        else
            lines[c.line] = c.text;
        const ParsedRelease parsed = ParseRelease(manifestOf(lines));
        EXPECT_FALSE(parsed.release);
        EXPECT_FALSE(parsed.error.isEmpty());
    }
    EXPECT_FALSE(ParseRelease(QByteArray()).release);
}

TEST(Release, AFileMustHaveTheSizeAndHashOfTheRelease)
{
    // The length of 22 is explicit because the zero byte would otherwise end the content after 20.
    const QByteArray content("contenuto del file\r\n\0\xff", 22);
    const updater::ReleaseFile file{QStringLiteral("QUERNALDO.exe"), content.size(),
                                    QCryptographicHash::hash(content, QCryptographicHash::Sha256)};
    // The result tests true when something is wrong, so false means that the file matches.
    EXPECT_FALSE(updater::CheckFile(file, content));
    QByteArray changed = content;
    // The length stays 22, so the hash alone has to catch this change; the next two contents have
    // 21 and 23 bytes.
    changed[3] = 'X';
    EXPECT_TRUE(updater::CheckFile(file, changed));
    EXPECT_TRUE(updater::CheckFile(file, content.left(21)));
    EXPECT_TRUE(updater::CheckFile(file, content + 'x'));
}

TEST(Release, TheVersionFileIsOneLittleEndianReal)
{
    // In reverse order the bytes are 40e6a4c000000000: the exponent is 0x40e - 1023 = 15, and
    // about 1.41522 x 2^15 gives 46374, the same number as the date of the good manifest.
    EXPECT_EQ(updater::VersionFromBytes(QByteArray::fromHex("00000000c0a4e640")), 46374);
    // Bytes after the eighth are ignored, while fewer than eight give 0.
    EXPECT_EQ(updater::VersionFromBytes(QByteArray::fromHex("00000000c0a4e640ffff")), 46374);
    EXPECT_EQ(updater::VersionFromBytes(QByteArray::fromHex("00000000c0a4e6")), 0);
    EXPECT_EQ(updater::VersionFromBytes(QByteArray::fromHex("000000000000f87f")), 0); // not a number
}

TEST(Release, OnlyRsaOfAtLeast2048BitsOrEd25519SignaturesAreTaken)
{
    // The function itself is handed over, so the helper puts its keys straight to CheckSignature.
    testing_support::ExpectOnlyStrongKeysTaken(updater::CheckSignature);
}

} // namespace
