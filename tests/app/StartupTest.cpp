/*
 * Walks through a program start inside a temporary folder: the folders are set up, the standard
 * structure files are written where they are missing, and the main window is created and
 * activated. The tests then look at what is left on disk, at the messages the prompt recorded and
 * at the window's own widgets. Each test has its own TestContext, so files and messages do not
 * pass from one to the next. The test of Qt's texts changes the translators and default locale of
 * the whole process, so it has to undo both at its end.
 */
#include "app/Activation.h"
#include "store/StandardStructures.h"
#include "app/Folders.h"
#include "kit/Screens.h"
#include "app/TFPRINCIPALE.h"
#include "app/Translations.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "store/UserFile.h"
#include "support/RecordingScreens.h"
#include "support/TestContext.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The first test compares the whole message list, so both the wording and the order company,
// applications, web count.
const QString kNoCompany = QStringLiteral("NON SONO STATI COMPILATI I DATI AZIENDALI");
const QString kNoSigning = QStringLiteral("NON SONO STATI INDICATI I PERCORSI DELLE APPLICAZIONI");
const QString kNoWeb = QStringLiteral("NON SONO STATI INDICATI I PERCORSI WEB");

} // namespace

TEST(Startup, AFirstStartInAnEmptyFolderLeavesAUsableInstallation)
{
    TestContext t;
    const fs::path program = t.dir / "PROGRAMMA";
    const fs::path work = t.dir / "LOCALE" / "TEMP_QUERNALDO";
    app::SetUpFolders(t.ctx, program, work);
    for (const char* folder : {"DATI_GEN", "REGISTRI", "LOG", "XFIRMA"})
        EXPECT_TRUE(fs::is_directory(program / folder)) << folder;
    EXPECT_TRUE(fs::is_directory(work));
    // The mask keeps the group and others bits only: 0700 gives none, while 0750 would leave 0050
    // and fail.
    EXPECT_EQ(fs::status(work).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    // Comes after SetUpFolders, so that it works on the data folder as that call left it.
    store::EnsureStandardStructures(t.ctx.DataFolder);

    RecordingScreens screens;
    app::TFPRINCIPALE window(t.ctx, screens, QStringLiteral("/nowhere/AGGIORNAMENTO"));
    window.FormCreate();
    window.FormActivate();

    // The brewery's record exists, cleared, so that the check asks for the data.
    const std::optional<store::UserRecord> company = store::UserRecordFile(program / "DATI_GEN" / "UTENTE.001").read(0);
    // An assertion that stops the test, because the next check dereferences the optional.
    ASSERT_TRUE(company.has_value());
    // A cleared record holds one blank here, not an empty text.
    EXPECT_EQ(company->CAUESO.view(), " ");
    EXPECT_DOUBLE_EQ(app::ReadLocalVersion(t.ctx), t.ctx.today());

    // Creation checks once on its own and once in the menu refresh.
    const QStringList once = {kNoCompany, kNoSigning, kNoWeb};
    // Read after FormActivate as well, so six messages in all also means that activation adds
    // none.
    EXPECT_EQ(t.prompt.messages(), once + once);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quernaldo"));
    EXPECT_EQ(window.size(), QSize(830, 600));
    const QString folder = QDir::toNativeSeparators(store::PathText(program));
    EXPECT_EQ(window.StatusFolder->text(), folder);
    // isVisible would be false for a child of a window that is not shown; isVisibleTo asks whether
    // the label would appear together with the window.
    EXPECT_TRUE(window.StatusFolder->isVisibleTo(&window));
    // A menu entry's hint shown and gone leaves the folder in the bar.
    window.StatusBar1->showMessage(QStringLiteral("suggerimento"));
    window.StatusBar1->clearMessage();
    // QStatusBar hides its ordinary widgets while a temporary message is up, so the text alone
    // would not prove that the folder is back; the visibility is checked too.
    EXPECT_EQ(window.StatusFolder->text(), folder);
    EXPECT_TRUE(window.StatusFolder->isVisibleTo(&window));
}

TEST(Startup, StandardStructuresAreWrittenOnlyWhenMissing)
{
    TestContext t;
    // Stands for a table the installation has changed: two key fields and a title of its own, on
    // disk before the standard structures are written.
    store::ConfigRecord own;
    store::InitConfigRecord(own);
    own.Number = 2;
    own.ST2250[1] = "Uffici di casa";
    store::ConfigFile(t.data("TA03.STR")).writeAll({own});

    store::EnsureStandardStructures(t.ctx.DataFolder);

    // Values expected in record 0 of the table's STR file; the two widths are compared with the
    // first two entries of INTERI.
    struct Expected {
        const char* table;
        int keyFields;
        const char* title;
        int firstWidth;
        int secondWidth;
    };
    const Expected expected[] = {
        {"TA03", 2, "Uffici di casa", 0, 0}, // the installation's own is kept
        {"TA05C", 1, "Tipi Documento", 20, 60},
        {"MATPRIME", 1, "Tabella Materie Prime", 40, 0},
        {"PRAZ", 1, "Tipi di birra prodotti", 100, 0},
        {"ACCISE", 1, "Tabella delle Accise", 10, 11},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.table);
        std::optional<store::ConfigRecord> s = store::ConfigFile(t.data(std::string(e.table) + ".STR")).read(0);
        ASSERT_TRUE(s.has_value());
        store::TrimConfigRecord(*s);
        EXPECT_EQ(s->Number, e.keyFields);
        EXPECT_EQ(s->ST2250[1].toQString(), QString::fromLatin1(e.title));
        EXPECT_EQ(s->INTERI[0], e.firstWidth);
        EXPECT_EQ(s->INTERI[1], e.secondWidth);
        // Tells the tables written by EnsureStandardStructures from the installation's own TA03,
        // the one row with two key fields, for which no such texts were set.
        if (e.keyFields == 1) {
            EXPECT_EQ(s->ST2250[0].view(), e.table);
            EXPECT_FALSE(s->ST2250[2].empty());
            EXPECT_FALSE(s->ST1250[0].empty());
        }
    }
}

TEST(Startup, TheCoverPictureIsShownWhenThere)
{
    TestContext t;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // Must be on disk before FormCreate, which loads it. A failed save stops the test here rather
    // than looking like a missing picture.
    ASSERT_TRUE(picture.save(store::PathText(t.ctx.ProgramFolder / "COPERTINA.jpg"), "JPG"));
    RecordingScreens screens;
    app::TFPRINCIPALE window(t.ctx, screens, QString());
    window.FormCreate();
    // Equal sizes show that the picture is not scaled. Colours are not compared, since JPEG does
    // not keep them exactly.
    EXPECT_EQ(window.Image1->pixmap().size(), QSize(40, 30));
}

TEST(Startup, QtsOwnTextsAreItalian)
{
    // Copies the default locale before the installation replaces it.
    const QLocale before;
    ASSERT_TRUE(app::InstallQtItalian(*QCoreApplication::instance()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annulla"));
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Next page"), QStringLiteral("Pagina successiva"));
    // Dates and numbers that Qt's dialogs write themselves.
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 18), QStringLiteral("d MMM yyyy")), QStringLiteral("18 dic 2026"));
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), QStringLiteral("1.234,5"));
    // removeTranslator takes a translator out of the lookup without deleting it, so the list stays
    // valid during the loop.
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>())
        QCoreApplication::removeTranslator(t);
    QLocale::setDefault(before);
}

// A company file cut short says at start that it is damaged, and is kept for the user to repair.
TEST(Startup, ADamagedCompanyFileIsNamedAndKept)
{
    TestContext t;
    store::EnsureStandardStructures(t.ctx.DataFolder);
    store::UserRecord company;
    store::InitUserRecord(company);
    company.DENOM1 = "BIRRIFICIO";
    store::WriteUserFile(t.data("UTENTE.001"), company, t.ctx.secretKey());
    // Kept as the reference for the last check: a start that cleared or rewrote the file would no
    // longer match these bytes.
    const std::string cut = readBytes(t.data("UTENTE.001")).substr(0, 607);
    writeBytes(t.data("UTENTE.001"), cut);

    RecordingScreens screens;
    app::TFPRINCIPALE window(t.ctx, screens, QStringLiteral("/nowhere/AGGIORNAMENTO"));
    window.FormCreate();

    // Guards the calls to front(), which need a list that is not empty.
    ASSERT_FALSE(t.prompt.messages().isEmpty());
    EXPECT_TRUE(t.prompt.messages().front().contains(store::PathText(t.data("UTENTE.001"))));
    EXPECT_TRUE(t.prompt.messages().front().contains(QStringLiteral("danneggiato")));
    EXPECT_EQ(readBytes(t.data("UTENTE.001")), cut);
}

TEST(Startup, AWorkFolderMadeEarlierWithWiderRightsBecomesTheOwnersOnly)
{
    TestContext t;
    const fs::path work = t.dir / "LOCALE" / "TEMP_QUERNALDO";
    fs::create_directories(work);
    // Replacing the rights sets 0777 whatever the umask took away at creation, so the narrowing
    // must come from SetUpFolders.
    fs::permissions(work, fs::perms::all, fs::perm_options::replace);
    app::SetUpFolders(t.ctx, t.dir / "PROGRAMMA", work);
    EXPECT_EQ(fs::status(work).permissions() & fs::perms::all, fs::perms::owner_all);
}
