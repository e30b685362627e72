#include "store/IoError.h"
#include "store/LockFile.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace store;
using testing_support::ScriptedPrompt;
using testing_support::TempDir;
using testing_support::writeBytes;
namespace fs = std::filesystem;

namespace {

QString shown(const fs::path& p)
{
    return QDir::toNativeSeparators(PathText(p));
}

// A prompt whose OK button runs an action of the test (another user finishing meanwhile).
class ActingPrompt final : public platform::Prompt {
public:
    std::function<void(int)> onMessage;
    int messages = 0;
    int questions = 0;
    void showMessage(const QString&) override { onMessage(++messages); }
    bool askYesNo(const QString&, platform::PromptIcon) override { return ++questions, false; }
    bool askNoOk(const QString&, platform::PromptIcon) override { return false; }
};

} // namespace

TEST(LockFile, AFreeFileIsLockedAtOnceAndReleased)
{
    TempDir dir;
    ScriptedPrompt prompt;
    const fs::path file = dir / "2024.CTT";
    LockFile(prompt, file);
    EXPECT_TRUE(fs::exists(dir / "2024.CTT$"));
    EXPECT_TRUE(prompt.shown().empty());
    UnlockFile(file);
    EXPECT_FALSE(fs::exists(dir / "2024.CTT$"));
    EXPECT_NO_THROW(UnlockFile(file)); // nothing to release
}

TEST(LockFile, ALockHeldElsewhereWaitsTenTimesThenOffersTheOverride)
{
    TempDir dir;
    ScriptedPrompt prompt;
    const fs::path file = dir / "2024.MPR";
    writeBytes(dir / "2024.MPR$", "");
    prompt.answer({false, true}); // No at the eleventh wait, Yes at the twelfth

    LockFile(prompt, file);

    const QString wait = QStringLiteral("ATTENDERE! IL FILE: ") + shown(file)
        + QStringLiteral(" E` APERTO DA UN ALTRO UTENTE \r\r PREMI OK PER RIPROVARE ");
    const QString question = QStringLiteral("ATTENZIONE! ACCERTARSI CHE IL FILE: ") + shown(file)
        + QStringLiteral(" NON SIA APERTO DA UN ALTRO UTENTE\r\r PREMI \"YES\" SE NESSUN UTENTE STA UTILIZZANDO IL FILE");
    using Kind = ScriptedPrompt::Kind;
    std::vector<std::pair<Kind, QString>> expected(10, {Kind::Message, wait});
    expected.insert(expected.end(), {{Kind::Message, wait}, {Kind::YesNo, question}, {Kind::Message, wait},
                                     {Kind::YesNo, question}});
    ASSERT_EQ(prompt.shown().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(prompt.shown()[i].kind, expected[i].first) << i;
        EXPECT_EQ(prompt.shown()[i].text, expected[i].second) << i;
    }
    EXPECT_TRUE(fs::exists(dir / "2024.MPR$"));
}

TEST(LockFile, GoesAheadAsSoonAsTheOtherUserReleases)
{
    TempDir dir;
    ActingPrompt prompt;
    const fs::path file = dir / "2024.CND";
    writeBytes(dir / "2024.CND$", "");
    prompt.onMessage = [&](int n) {
        if (n == 3)
            fs::remove(dir / "2024.CND$");
    };
    LockFile(prompt, file);
    EXPECT_EQ(prompt.messages, 3);
    EXPECT_EQ(prompt.questions, 0);
    EXPECT_TRUE(fs::exists(dir / "2024.CND$"));
}

TEST(LockFile, AFolderThatCannotTakeTheLockIsAnError)
{
    TempDir dir;
    ScriptedPrompt prompt;
    EXPECT_THROW(LockFile(prompt, dir / "MISSING" / "2024.CTT"), IoError);
    EXPECT_TRUE(prompt.shown().empty());
}

TEST(FileLock, IsReleasedWhenTheWorkUnderItFails)
{
    TempDir dir;
    ScriptedPrompt prompt;
    try {
        FileLock lock(prompt, dir / "2024.DER");
        EXPECT_TRUE(fs::exists(dir / "2024.DER$"));
        throw IoError(QStringLiteral("disco pieno"));
    } catch (const IoError&) {
    }
    EXPECT_FALSE(fs::exists(dir / "2024.DER$"));
}
