/*
 * Drives the two sales import screens, TFIMPORTA_GESTIONALE for a CSV export and TFIMPORTA_ZEBLORA
 * for a folder of documents, as live Qt widgets. A test writes registers, settings and source
 * files first, then opens a screen, fills its source and dates, and confirms. The import stores
 * the rows of the period in MOVIMENTI.DAT and requests the packaging screen once per row; the
 * action registered under TFCONDIZIONAMENTO stands in for that request and decides the outcome.
 * Results are read back from the prompt's recorded texts, the focus, the settings files and the
 * CND register.
 */
#include "movements/SalesImport.h"
#include "movements/TFCONDIZIONAMENTO.h"
#include "movements/TFIMPORTA_GESTIONALE.h"
#include "movements/TFIMPORTA_ZEBLORA.h"

#include "store/RecordFile.h"
#include "store/Records.h"
#include "store/SettingsFiles.h"
#include "support/Fixtures.h"
#include "support/RealMessageBoxes.h"
#include "support/TestContext.h"
#include "ImportFixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

// A brewery with the wort lot L1 (1000 litres at 12,5 degrees) and the rate 2,99, excise paid at
// packaging; the packaging screen is the real one, and `confirmRow` says for each row it is shown
// whether the user confirms it.
struct Brewery {
    // Writes the rate and the registers before any screen exists, because the packaging screen
    // works from these files. The action registered here captures this, so a Brewery has to stay
    // at the address where it was built.
    Brewery()
    {
        writeExciseRates(t.ctx, {{"01/07/2019", 2.99}});
        writeRegister(t.ctx, "2024", "GMS", {});
        writeRegister(t.ctx, "2024", "CTT", {movement(1, "01/02/2024", "C", [](MovementRecord& m) {
                                                  m.LMOSTO = "L1";
                                                  m.TBIRRA = "BIONDA";
                                                  m.LITRII = 1000;
                                                  m.GRAREA = 12.5;
                                              })});
        t.ctx.CompanyData.TIPOIN = "A";
        // Runs inside the import, once for each row. The lot is appended before confirmRow is
        // asked, so the number it receives starts at 1. A screen still visible after that, because
        // the row was refused or the confirmation did not go through, is abandoned so that the
        // import gets control back.
        t.screens.actions[QStringLiteral("TFCONDIZIONAMENTO")] = [this] {
            TFCONDIZIONAMENTO packaging(t.ctx);
            packaging.show();
            QApplication::setActiveWindow(&packaging);
            QApplication::processEvents();
            shownLots << packaging.LMOSTO->text();
            if (confirmRow(shownLots.size()))
                packaging.BCONFClick();
            if (packaging.isVisible())
                packaging.BABBANDONAClick();
        };
    }

    // Shows the screen as the active window and lets pending events run, so the initial focus has
    // settled before a test looks at it. The caller owns the screen and can still inspect it after
    // it has closed.
    template <class Screen>
    std::unique_ptr<Screen> open()
    {
        auto screen = std::make_unique<Screen>(t.ctx);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        QApplication::processEvents();
        return screen;
    }

    TestContext t;
    // Receives the count of packaging screens shown so far, the current one included: returning n
    // != 2 refuses just the second row. The default confirms every row.
    std::function<bool(qsizetype)> confirmRow = [](qsizetype) { return true; };
    QStringList shownLots;
};

// Gives an empty string when no widget has the focus, so a lost focus fails a comparison instead
// of dereferencing null.
QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

} // namespace

// Checks the untouched state of the screen. The dates are compared as literals, so the test holds
// only while the context's current day is 15/03/2024, with the day before proposed as the first
// date.
TEST(InvoicingImportScreen, ShownEmptyWithYesterdayAndToday)
{
    TestContext t;
    TFIMPORTA_GESTIONALE screen(t.ctx);
    screen.show();
    QApplication::setActiveWindow(&screen);
    QApplication::processEvents();
    EXPECT_EQ(screen.objectName(), QStringLiteral("FIMPORTA_GESTIONALE"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Importa le vendite dal file CSV del Gestionale Fatture"));
    EXPECT_EQ(screen.ECARICA->text(), QString());
    EXPECT_EQ(screen.MDADA->text(), QStringLiteral("14/03/2024"));
    EXPECT_EQ(screen.MDAAL->text(), QStringLiteral("15/03/2024"));
    EXPECT_EQ(focusName(), QStringLiteral("ECARICA"));
    ASSERT_NE(screen.findChild<QLabel*>(QStringLiteral("LNOTA")), nullptr);
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("LNOTA"))->text(),
              QStringLiteral("Il file da importare deve avere la struttura di tipo CSV (ogni campo deve essere separato "
                             "dal carattere \";\")"));
}

// Each case must stop at the confirm button with nothing started: the screen stays open, no other
// screen is requested and the focus lands on the field to correct. Choosing a file in the dialog
// only fills ECARICA; the import does not follow from the same click.
TEST(InvoicingImportScreen, ChecksBeforeTheImport)
{
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        bool fileThere;
        const char* dialogAnswer; // nullptr: no dialog expected; "" cancelled; "FILE" the file
        const char* focus;
    };
    const Case cases[] = {
        {"first date not a date", "32/03/2024", "15/03/2024", true, nullptr, "MDADA"},
        {"last date empty", "14/03/2024", "", true, nullptr, "MDAAL"},
        {"last before first", "14/03/2024", "13/03/2024", true, nullptr, "MDAAL"},
        {"no file, dialog cancelled", "14/03/2024", "15/03/2024", false, "", "ECARICA"},
        {"no file, one chosen", "14/03/2024", "15/03/2024", false, "FILE", "ECARICA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Brewery b;
        const std::filesystem::path csv = b.t.dir.path() / "VENDITE.CSV";
        // This row is valid and dated inside the period 14/03/2024 to 15/03/2024, so a missing
        // MOVIMENTI.DAT comes from the checks and not from an export with nothing to import.
        writeFileBytes(csv, csvLine("14/03/2024", "BOTTIGLIE", "12", "", "", "0,33", "12,5", "L1").toLatin1());
        if (c.dialogAnswer)
            b.t.prompt.answerPath(strcmp(c.dialogAnswer, "FILE") == 0 ? QString::fromStdString(csv.string()) : QString());
        auto screen = b.open<TFIMPORTA_GESTIONALE>();
        // NONE.CSV is never written, so the path points to a missing file in an existing folder
        // and leads to the dialog.
        screen->ECARICA->setText(c.fileThere ? QString::fromStdString(csv.string())
                                             : QString::fromStdString((b.t.dir.path() / "NONE.CSV").string()));
        screen->MDADA->setText(QString::fromLatin1(c.from));
        screen->MDAAL->setText(QString::fromLatin1(c.to));
        screen->BCONFClick();
        EXPECT_TRUE(screen->isVisible());
        EXPECT_TRUE(b.t.screens.shown.isEmpty());
        EXPECT_EQ(focusName(), QString::fromLatin1(c.focus));
        // One prompt in the two cases without a file, none in the three date cases: a wrong date
        // is reported by the focus alone.
        EXPECT_EQ(b.t.prompt.shown().size(), c.dialogAnswer ? 1u : 0u);
        // An empty answer stands for a cancelled dialog, where the text of ECARICA is not checked;
        // only a chosen file has to replace the missing path.
        if (c.dialogAnswer && *c.dialogAnswer) {
            EXPECT_EQ(screen->ECARICA->text(), QString::fromStdString(csv.string()));
        }
        // The import writes its rows to this file before it shows the first packaging screen, so
        // its absence shows that the import never began.
        EXPECT_FALSE(std::filesystem::exists(b.t.ctx.TempFolder / "MOVIMENTI.DAT"));
    }
}

// The missing file is looked for as soon as the focus leaves ECARICA, without the confirm button.
// Moving to a date opens the dialog, and cancelling it brings the focus back to ECARICA; moving to
// BABBAN must open nothing, or a user could not give up without answering a dialog first.
TEST(InvoicingImportScreen, LeavingTheFileFieldLooksForTheFile)
{
    struct Case {
        const char* name;
        const char* next;
        bool dialog;
    };
    const Case cases[] = {{"to the dates", "MDADA", true}, {"to give up", "BABBAN", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        if (c.dialog)
            t.prompt.answerPath(QString());
        TFIMPORTA_GESTIONALE screen(t.ctx);
        screen.show();
        QApplication::setActiveWindow(&screen);
        QApplication::processEvents();
        screen.ECARICA->setText(QStringLiteral("/niente/VENDITE.CSV"));
        // The Tab reason makes this a move by keyboard. The events are processed afterwards so
        // that whatever the focus change has queued is done before the checks.
        screen.findChild<QWidget*>(QString::fromLatin1(c.next))->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(t.prompt.shown().size(), c.dialog ? 1u : 0u);
        EXPECT_EQ(focusName(), QString::fromLatin1(c.dialog ? "ECARICA" : c.next));
    }
}

// The rows of the export handed one by one to the packaging screen: a row whose lot is unknown is
// abandoned, and the answer to the question decides whether the import goes on.
TEST(InvoicingImportScreen, RowsConfirmedOnThePackagingScreen)
{
    // The shown list holds the lots that reach the packaging screen, in order, and saved is the
    // number of records expected in the CND register afterwards.
    struct Case {
        const char* name;
        bool stop;
        QStringList shown;
        int saved;
    };
    const Case cases[] = {
        {"going on after the unknown lot", false, {"L1", "NOPE", "L1"}, 2},
        {"stopping at the unknown lot", true, {"L1", "NOPE"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Brewery b;
        // The second showing is the row with lot NOPE. Refusing it leaves the entry unsaved, which
        // is what makes the import ask its question; the single queued answer is used there.
        b.confirmRow = [](qsizetype n) { return n != 2; };
        b.t.prompt.answer(c.stop);
        const std::filesystem::path csv = b.t.dir.path() / "VENDITE.CSV";
        // The heading gives no row, and the row of 09/02/2024 falls before the first date set
        // below, so three of the four sales remain. The lot written as l1 must still reach the
        // packaging screen as L1, and 0,330 must be read as 0.33.
        writeFileBytes(csv, "DATA;DATA DOC;DESCRIZIONE\r\n"
                                + csvLine("10/03/2024", "BOTTIGLIE", "120", "", "F1", "0,330", "12,5", "l1").toLatin1()
                                + "\r\n"
                                + csvLine("11/03/2024", "BOTTIGLIE", "12", "", "F2", "0,33", "12,5", "NOPE").toLatin1()
                                + "\r\n"
                                + csvLine("09/02/2024", "BOTTIGLIE", "12", "", "F0", "0,33", "12,5", "L1").toLatin1()
                                + "\r\n"
                                + csvLine("12/03/2024", "FUSTI", "2", "", "F3", "20", "12,5", "L1").toLatin1() + "\r\n");
        auto screen = b.open<TFIMPORTA_GESTIONALE>();
        screen->ECARICA->setText(QString::fromStdString(csv.string()));
        screen->MDADA->setText(QStringLiteral("01/03/2024"));
        screen->BCONFClick();

        EXPECT_EQ(b.shownLots, c.shown);
        // The count is three even when the user stops at the second row, because all the rows of
        // the period are written before the first one is shown.
        EXPECT_EQ(MovementFile(b.t.ctx.TempFolder / "MOVIMENTI.DAT").count(), 3);
        const std::vector<MovementRecord> saved = readRegister(b.t.ctx, "2024", "CND");
        ASSERT_EQ(static_cast<int>(saved.size()), c.saved);
        EXPECT_EQ(saved[0].FINALE, 120);
        // INIZIO holds the container type and FINALE the number of containers: type 0 for
        // BOTTIGLIE here, type 2 for the FUSTI row below, whose quantity happens to be 2 as well.
        EXPECT_EQ(saved[0].INIZIO, 0);
        EXPECT_DOUBLE_EQ(saved[0].LITPRE, 0.33);
        if (c.saved == 2) {
            EXPECT_EQ(saved[1].INIZIO, 2);
            EXPECT_EQ(saved[1].FINALE, 2);
        }
        EXPECT_FALSE(screen->isVisible());
        // Both cases give the same two texts, since they differ only in the answer to the
        // question. The confirmed rows add none.
        EXPECT_EQ(b.t.prompt.texts(),
                  (QStringList{QStringLiteral("LOTTO NON TROVATO"), QStringLiteral("VUOI INTERROMPERE L'IMPORTAZIONE ? ")}));
    }
}

// The packaging screen run modally, as the program runs it, for packagings of a year whose wort
// opening stock is missing: it says so, closes and sends the user to the opening stocks, and the
// import goes on to its question instead of waiting on a screen that is no longer there.
TEST(InvoicingImportScreen, PackagingOfAYearWithoutOpeningStockDoesNotStopTheImport)
{
    Brewery b;
    // Set by the timer if the packaging screen is found hidden while its modal run has not
    // returned.
    bool stuck = false;
    // Replaces the action installed by Brewery, which uses show, with one that uses exec, because
    // only a modal run can be left waiting on a screen that has closed itself.
    b.t.screens.actions[QStringLiteral("TFCONDIZIONAMENTO")] = [&] {
        TFCONDIZIONAMENTO packaging(b.t.ctx);
        bool running = true;
        // The packaging screen is the timer's context object, so destroying it within the second
        // cancels the callback, and the captured locals are never used after their scope. When
        // exec returns at once, as expected, the timer does not fire at all.
        QTimer::singleShot(1000, &packaging, [&] {
            // Closed while it was being shown, its modal run would never end: shown again (the
            // run is under way now) it closes for good.
            if (running && !packaging.isVisible()) {
                stuck = true;
                packaging.show();
                if (packaging.isVisible())
                    packaging.reject();
            }
        });
        packaging.exec();
        running = false;
    };
    // One answer per row: go on after the first, stop after the second.
    b.t.prompt.answer({false, true});
    const std::filesystem::path csv = b.t.dir.path() / "VENDITE.CSV";
    // Both rows belong to 2025, while Brewery writes registers for 2024 only, so each of them
    // meets the missing opening stock.
    writeFileBytes(csv, csvLine("10/03/2025", "BOTTIGLIE", "120", "", "F1", "0,33", "12,5", "L1").toLatin1() + "\r\n"
                            + csvLine("11/03/2025", "FUSTI", "2", "", "F2", "20", "12,5", "L1").toLatin1() + "\r\n");
    auto screen = b.open<TFIMPORTA_GESTIONALE>();
    screen->ECARICA->setText(QString::fromStdString(csv.string()));
    screen->MDADA->setText(QStringLiteral("01/03/2025"));
    // The last date has to be set too: the proposed 15/03/2024 would come before the first date
    // and the confirm button would stop there.
    screen->MDAAL->setText(QStringLiteral("31/03/2025"));
    screen->BCONFClick();

    EXPECT_FALSE(stuck);
    const QString noStock = QStringLiteral("Non è stata calcolata la giacenza iniziale");
    const QString question = QStringLiteral("VUOI INTERROMPERE L'IMPORTAZIONE ? ");
    EXPECT_EQ(b.t.prompt.texts(), (QStringList{noStock, question, noStock, question}));
    // The user is sent to the opening stocks once for each of the two rows, and neither leaves a
    // record in the 2025 register.
    EXPECT_EQ(b.t.screens.shown.count(QStringLiteral("TFGIACENZE")), 2);
    EXPECT_TRUE(readRegister(b.t.ctx, "2025", "CND").empty());
    EXPECT_FALSE(screen->isVisible());
}

TEST(ManagementImportScreen, ProposesTheRememberedFolder)
{
    // Opens the screen twice around a change of the settings file. The first screen is destroyed
    // before the file changes, so the second one can get the folder only from ST2250[0] on disk.
    TestContext t;
    {
        TFIMPORTA_ZEBLORA screen(t.ctx);
        screen.show();
        QApplication::processEvents();
        EXPECT_EQ(screen.objectName(), QStringLiteral("FIMPORTA_ZEBLORA"));
        EXPECT_EQ(screen.windowTitle(), QStringLiteral("Importa le vendite dal gestionale ZEBLORA"));
        EXPECT_EQ(screen.ECARICA->text(), QString());
        EXPECT_EQ(screen.MDADA->text(), QStringLiteral("14/03/2024"));
        EXPECT_EQ(screen.MDAAL->text(), QStringLiteral("15/03/2024"));
        EXPECT_EQ(ConfigFile(SigningSettingsFile(t.ctx)).count(), 1); // created cleared
    }
    UpdateSettingsRecord(SigningSettingsFile(t.ctx), [](ConfigRecord& r) { r.ST2250[0] = "/dati/zeblora"; });
    TFIMPORTA_ZEBLORA screen(t.ctx);
    screen.show();
    QApplication::processEvents();
    EXPECT_EQ(screen.ECARICA->text(), QStringLiteral("/dati/zeblora"));
}

// The folder of a file chosen with the dialog is remembered on the import, in this machine's
// settings and in the shared copy; the machine's signing settings are never copied there.
TEST(ManagementImportScreen, ChosenFolderRememberedWithoutTheSigningSettings)
{
    TestContext t;
    // Fills fields the import has no business with, next to the old folder in ST2250[0]. They must
    // survive in this machine's file and stay out of the shared one.
    UpdateSettingsRecord(SigningSettingsFile(t.ctx), [](ConfigRecord& r) {
        r.INTERI[0] = 1;
        r.ST1250[1] = "/firma/da_firmare/";
        r.ST1250[5] = "PIN PROTETTO";
        r.ST2250[0] = "/vecchia";
    });
    // The shared copy starts with its own ST1250[1], different from the machine's, so copying the
    // whole record instead of the folder alone would show up as an overwritten value.
    UpdateSettingsRecord(t.ctx.DataFolder / "APPL.CFG", [](ConfigRecord& r) { r.ST1250[1] = "/condivisa/"; });
    const std::filesystem::path folder = t.dir.path() / "ZEBLORA";
    // The dialog picks a file, not a folder, so one has to exist there. Its content does not
    // matter: the screen keeps only the folder that holds it.
    writeFileBytes(folder / "LEGGIMI.TXT", "x");
    t.prompt.answerPath(QString::fromStdString((folder / "LEGGIMI.TXT").string()));
    {
        TFIMPORTA_ZEBLORA screen(t.ctx);
        screen.show();
        QApplication::setActiveWindow(&screen);
        QApplication::processEvents();
        EXPECT_EQ(screen.ECARICA->text(), QStringLiteral("/vecchia"));
        screen.BSFOGLIAClick();
        EXPECT_EQ(screen.ECARICA->text(), QString::fromStdString(folder.string()));
        // The folder contains no documents, so confirming finds no rows; the screen closes all the
        // same and the folder is remembered.
        screen.BCONFClick();
        EXPECT_FALSE(screen.isVisible());
    }
    const ConfigRecord mine = LoadSettingsRecord(SigningSettingsFile(t.ctx));
    EXPECT_EQ(mine.ST2250[0].toQString(), QString::fromStdString(folder.string()));
    EXPECT_EQ(mine.ST1250[5].str(), "PIN PROTETTO");
    EXPECT_EQ(mine.INTERI[0], 1);
    const ConfigRecord shared = LoadSettingsRecord(t.ctx.DataFolder / "APPL.CFG");
    EXPECT_EQ(shared.ST2250[0].toQString(), QString::fromStdString(folder.string()));
    EXPECT_EQ(shared.ST1250[1].str(), "/condivisa/");
    EXPECT_EQ(shared.ST1250[5].str(), "");
    EXPECT_EQ(shared.INTERI[0], 0);

    // A third, fresh screen proves that the stored folder is also the one read back.
    TFIMPORTA_ZEBLORA again(t.ctx);
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.ECARICA->text(), QString::fromStdString(folder.string()));
}

// The confirm button reached with a period over two years: a real message box, then the user is
// back on the first date.
TEST(ManagementImportScreen, PeriodOverTwoYearsStopsOnTheConfirmButton)
{
    TestContext t;
    TFIMPORTA_ZEBLORA screen(t.ctx);
    screen.show();
    QApplication::setActiveWindow(&screen);
    QApplication::processEvents();
    // The period lasts only four days, but it crosses from 2023 into 2024, and the check is on the
    // calendar year, not on the length.
    screen.MDADA->setText(QStringLiteral("30/12/2023"));
    screen.MDAAL->setText(QStringLiteral("02/01/2024"));
    // Puts the focus on the last date first, so that the next move is the Tab from there to the
    // confirm button.
    screen.MDAAL->setFocus(Qt::TabFocusReason);
    RealMessageBoxes boxes(t.prompt);
    // The button is never clicked: receiving the focus is enough to run the check on the period.
    screen.BCONF->setFocus(Qt::TabFocusReason);
    RealMessageBoxes::settle();
    // Exactly one box: the focus changes caused by opening and closing it must not raise the check
    // a second time.
    EXPECT_EQ(boxes.closed(), 1);
    EXPECT_EQ(t.prompt.messages(), QStringList{QStringLiteral("Il periodo deve appartenere allo stesso anno")});
    EXPECT_EQ(focusName(), QStringLiteral("MDADA"));
    EXPECT_TRUE(screen.isVisible());
    EXPECT_FALSE(std::filesystem::exists(t.ctx.TempFolder / "MOVIMENTI.DAT"));
}

// A delivery note of the management program sold on the packaging screen: the lot's packaging is
// found with the line's unit volume and its degrees replace the ones proposed.
TEST(ManagementImportScreen, SalesConfirmedOnThePackagingScreen)
{
    Brewery b;
    // An earlier packaging of lot L1 in containers of 0.33, which the sale below has to find by
    // lot and unit volume.
    writeRegister(b.t.ctx, "2024", "CND", {movement(1, "05/03/2024", "C", [](MovementRecord& m) {
                                               m.LMOSTO = "L1";
                                               m.NUMDOC = "1";
                                               m.TBIRRA = "BIONDA";
                                               m.GRAREA = 12.5;
                                               m.INIZIO = 0;
                                               m.FINALE = 120;
                                               m.LITPRE = 0.33;
                                               m.RESPRE = 40;
                                               m.LITRII = 5;
                                           })});
    const std::filesystem::path folder = b.t.dir.path() / "ZEBLORA";
    // The header's id 31 names the line file 31.DTT, while 125 is the document number that ends up
    // in NUMDOC. The second line, of kind 2 and without a lot, must not become a row.
    writeFileBytes(folder / "2024" / "DDT" / "REGISTRO.DAT", documentHeader(31, day("12/03/2024"), 125));
    writeFileBytes(folder / "2024" / "DDT" / "31.DTT",
                   documentLine(5, 2.5, 0.33, 0.5, "BIONDA BOTTIGLIA 33", "L1") + documentLine(2, 0, 0, 0, "SCONTO", ""));
    // The folder is stored before the screen is opened, since the screen fills ECARICA from the
    // settings when it appears.
    UpdateSettingsRecord(SigningSettingsFile(b.t.ctx),
                         [&](ConfigRecord& r) { r.ST2250[0].setQString(QString::fromStdString(folder.string())); });
    auto screen = b.open<TFIMPORTA_ZEBLORA>();
    screen->MDADA->setText(QStringLiteral("01/03/2024"));
    screen->BCONFClick();

    EXPECT_EQ(b.shownLots, QStringList{QStringLiteral("L1")});
    EXPECT_TRUE(b.t.prompt.texts().isEmpty()) << b.t.prompt.texts().join(u'|').toStdString();
    const std::vector<MovementRecord> cnd = readRegister(b.t.ctx, "2024", "CND");
    ASSERT_EQ(cnd.size(), 2u);
    EXPECT_EQ(cnd[1].TIPMOV.str(), "S");
    // The quantity 2.5 is rounded half to even, hence 2 and not 3.
    EXPECT_EQ(cnd[1].FINALE, 2);
    EXPECT_EQ(cnd[1].NUMDOC.str(), "125\\DDT");
    // The line itself carries 0.5; 12.5 comes from the packaging of the lot found in the register.
    EXPECT_DOUBLE_EQ(cnd[1].GRAREA, 12.5);
    EXPECT_DOUBLE_EQ(cnd[1].LITPRE, 0.33);
    EXPECT_EQ(cnd[1].DATMOV, day("12/03/2024"));
    EXPECT_FALSE(screen->isVisible());
}

// A clerk at the keyboard: the source, Enter, the first date typed over, Enter, Enter to the
// confirm button and Enter on it; every row of the period then goes to the packaging screen.
TEST(SalesImportScreens, EnterLeadsFromTheSourceToTheImport)
{
    // Looks up the focused widget again for every character, because Enter moves the focus in the
    // middle of a string. The events are sent synchronously, so their effects are complete when
    // press returns. A failed assertion leaves only this lambda, not the test.
    const auto press = [](const QString& keys) {
        for (const QChar c : keys) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            const int key = c == u'\r' ? int(Qt::Key_Return) : int(c.unicode());
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &down);
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &up);
        }
    };
    for (const bool invoicing : {true, false}) {
        SCOPED_TRACE(invoicing ? "invoicing program" : "management program");
        TestContext t;
        QStringList lots;
        // No packaging screen is built here: the row is read from MovChosen, and EntryConfirmed is
        // set to 1 as after a saved entry, so the import goes on without its question.
        t.screens.actions[QStringLiteral("TFCONDIZIONAMENTO")] = [&] {
            lots << t.ctx.MovChosen.LMOSTO.toQString().trimmed();
            t.ctx.EntryConfirmed = 1;
        };
        const std::filesystem::path csv = t.dir.path() / "VENDITE.CSV";
        // The row of 02/03/2024 lies before the proposed first date, 14/03/2024, so lot A can
        // appear only if the typed date was really taken. The documents written below hold the
        // same two sales for the other screen.
        writeFileBytes(csv, csvLine("02/03/2024", "BOTTIGLIE", "", "6", "F1", "0,33", "12,5", "A").toLatin1() + "\r\n"
                                + csvLine("14/03/2024", "FUSTI", "", "1", "F2", "20", "12,5", "B").toLatin1());
        const std::filesystem::path folder = t.dir.path() / "ZEBLORA";
        writeFileBytes(folder / "2024" / "DDT" / "REGISTRO.DAT",
                       documentHeader(1, day("02/03/2024"), 10) + documentHeader(2, day("14/03/2024"), 11));
        writeFileBytes(folder / "2024" / "DDT" / "1.DTT", documentLine(5, 6, 0.33, 0, "BOTTIGLIA", "A"));
        writeFileBytes(folder / "2024" / "DDT" / "2.DTT", documentLine(5, 1, 20, 0, "FUSTO", "B"));
        UpdateSettingsRecord(SigningSettingsFile(t.ctx),
                             [&](ConfigRecord& r) { r.ST2250[0].setQString(QString::fromStdString(folder.string())); });
        std::unique_ptr<SalesImportScreen> screen;
        if (invoicing)
            screen = std::make_unique<TFIMPORTA_GESTIONALE>(t.ctx);
        else
            screen = std::make_unique<TFIMPORTA_ZEBLORA>(t.ctx);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        QApplication::processEvents();
        ASSERT_EQ(focusName(), QStringLiteral("ECARICA"));
        // The management screen already has its folder from the settings, so only the invoicing
        // screen needs a path typed in.
        if (invoicing)
            press(QString::fromStdString(csv.string()));
        press(QStringLiteral("\r"));
        EXPECT_EQ(focusName(), QStringLiteral("MDADA"));
        // Selects the proposed date so that the eight digits, typed without slashes, replace it
        // instead of being added to it.
        screen->MDADA->selectAll();
        press(QStringLiteral("01032024\r"));
        EXPECT_EQ(focusName(), QStringLiteral("MDAAL"));
        press(QStringLiteral("\r"));
        EXPECT_EQ(focusName(), QStringLiteral("BCONF"));
        // The whole import runs inside this key press, so the lots are complete on the next line.
        // The screen is still owned here after it closes, which keeps the target of the key
        // release alive.
        press(QStringLiteral("\r"));
        EXPECT_EQ(lots, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        EXPECT_FALSE(screen->isVisible());
        EXPECT_TRUE(t.prompt.texts().isEmpty());
    }
}
