/*
 * Drives the two PLC registration dialogs as a user would: show the screen, enter a year, press
 * the confirm or end button, then read the log memo, the buttons, the focus and the register
 * files. Showing a screen is the step that runs the plant import and resets the controls, so hooks
 * and data files have to be prepared in the TestContext before that. Small helpers count the
 * imports, activate the window so that focus works, and turn the memo into lines.
 */
#include "plant/MachineDataFiles.h"
#include "plant/TFREGINDUSTRIA40.h"
#include "plant/TFREGINDUSTRIA40COTTE.h"

#include "store/Dates.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "support/Fixtures.h"
#include "support/RealMessageBoxes.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

using namespace store;
using namespace testing_support;

namespace {

// One row per dialog, so the same checks run on both. The factory returns the base type because
// the checks use nothing beyond PlcRegistrationScreen, and form is the expected objectName, the
// class name without its leading T.
struct ScreenKind {
    const char* name;
    std::function<std::unique_ptr<plant::PlcRegistrationScreen>(store::Context&)> make;
    const char* form;
    const char* caption;
    bool packaging; // which import runs when shown
};

const ScreenKind kScreens[] = {
    {"TFREGINDUSTRIA40", [](store::Context& ctx) { return std::make_unique<plant::TFREGINDUSTRIA40>(ctx); },
     "FREGINDUSTRIA40", "Protocolla i dati prelevati dal PLC nel registro doganale del prodotto condizionato", true},
    {"TFREGINDUSTRIA40COTTE", [](store::Context& ctx) { return std::make_unique<plant::TFREGINDUSTRIA40COTTE>(ctx); },
     "FREGINDUSTRIA40COTTE", "Protocolla i dati prelevati dal PLC nel registro doganale del Mosto", false},
};

struct Imports {
    int packaging = 0;
    int brewhouse = 0;
};

// Call it before the screen is shown, since showing runs the import. The hooks hold the shared
// pointer by value, so the counters stay alive for as long as either the context or the test keeps
// them.
std::shared_ptr<Imports> recordImports(TestContext& t)
{
    auto imports = std::make_shared<Imports>();
    t.ctx.Plant.ImportPackagingPlcData = [imports](store::Context&) { ++imports->packaging; };
    t.ctx.Plant.ImportBrewhousePlcData = [imports](store::Context&) { ++imports->brewhouse; };
    return imports;
}

// Qt gives keyboard focus only to widgets of the active window, so without the activation the
// focus checks would see no widget. Processing events delivers the show and focus events before
// the caller looks at the result.
void showActive(QWidget& screen)
{
    screen.show();
    QApplication::setActiveWindow(&screen);
    QApplication::processEvents();
}

// Splitting an empty text would give a list holding one empty string, so an untouched memo would
// count as one line. The early return makes it zero.
QStringList logOf(const plant::PlcRegistrationScreen& screen)
{
    const QString text = screen.Memo1->toPlainText();
    return text.isEmpty() ? QStringList{} : text.split(u'\n');
}

TEST(PlcRegistrationScreen, ShownWithThisYearAfterTheImport)
{
    for (const ScreenKind& kind : kScreens) {
        TestContext t;
        const auto imports = recordImports(t);
        // The context is declared first and so destroyed last: the screen is built on a reference
        // to it.
        const auto screen = kind.make(t.ctx);
        showActive(*screen);
        EXPECT_EQ(screen->objectName(), QString::fromLatin1(kind.form));
        EXPECT_EQ(screen->windowTitle(), QString::fromUtf8(kind.caption));
        EXPECT_TRUE(screen->isModal());
        EXPECT_EQ(screen->ANNOPLC->text(), QStringLiteral("2024"));
        EXPECT_EQ(t.ctx.ChosenYear, QStringLiteral("2024"));
        EXPECT_TRUE(screen->BCONF->isVisible()) << kind.name;
        EXPECT_FALSE(screen->BFINE->isVisible()) << kind.name;
        EXPECT_TRUE(screen->Memo1->toPlainText().isEmpty());
        // Both counters are checked, so running the other dialog's import, or the right one twice,
        // fails as well.
        EXPECT_EQ(imports->packaging, kind.packaging ? 1 : 0) << kind.name;
        EXPECT_EQ(imports->brewhouse, kind.packaging ? 0 : 1) << kind.name;
        EXPECT_EQ(QApplication::focusWidget(), screen->ANNOPLC) << kind.name;
    }
}

TEST(PlcRegistrationScreen, OnlyAYearFrom2019To2060Registers)
{
    // The years sit on both sides of each limit: 2018 and 2061 are the nearest refused values,
    // 2019 and 2060 the nearest accepted ones.
    const struct {
        const char* year;
        bool runs;
    } cases[] = {{"2018", false}, {"2019", true}, {"2060", true}, {"2061", false}, {"", false}};
    for (const auto& c : cases) {
        TestContext t;
        plant::TFREGINDUSTRIA40COTTE screen(t.ctx);
        showActive(screen);
        screen.ANNOPLC->setText(QString::fromLatin1(c.year));
        screen.BCONFClick();
        QApplication::processEvents();
        // The two buttons swap only when a run has taken place; a refused year leaves the confirm
        // button ready for another try.
        EXPECT_EQ(screen.BCONF->isVisible(), !c.runs) << c.year;
        EXPECT_EQ(screen.BFINE->isVisible(), c.runs) << c.year;
        // Three lines are the start, the notice and the end. Zero for a refused year means the
        // check comes before the first log line.
        EXPECT_EQ(logOf(screen).size(), c.runs ? 3 : 0) << c.year; // with the line saying there was nothing
        if (!c.runs)
            EXPECT_EQ(QApplication::focusWidget(), screen.ANNOPLC) << c.year;
    }
}

TEST(PlcRegistrationScreen, LeavingTheYearKeepsItAndRefusesOneOutOfRange)
{
    TestContext t;
    plant::TFREGINDUSTRIA40 screen(t.ctx);
    showActive(screen);
    // The refused year goes first: it sends the focus back to the field, and the second pass must
    // then be able to leave it.
    for (const char* year : {"2070", "2023"}) {
        screen.ANNOPLC->setFocus();
        QApplication::processEvents();
        screen.ANNOPLC->setText(QString::fromLatin1(year));
        screen.BABBANDONA->setFocus();
        QApplication::processEvents();
        // The year is stored even when it is refused; 2070 ends up in ChosenYear although the
        // focus returns to the field.
        EXPECT_EQ(t.ctx.ChosenYear, QString::fromLatin1(year));
        // The string_view makes this a comparison of text and not of pointers, and the cast gives
        // both branches the type QWidget*.
        EXPECT_EQ(QApplication::focusWidget(),
                  year == std::string_view("2070") ? static_cast<QWidget*>(screen.ANNOPLC) : screen.BABBANDONA)
            << year;
    }
}

TEST(PlcRegistrationScreen, ARegistrationThenAnotherAfterShowingAgain)
{
    TestContext t;
    const auto imports = recordImports(t);
    t.ctx.CompanyData.TIPOIN = "S";
    // The beer name BIONDA is set on this brewing record, while the PLC row below sets only the
    // lot L1. The expected log line shows both, so the lot must be the same in the two files.
    writeRegister(t.ctx, "2024", "CTT", {movement(1, "01/03/2024", "C", [](MovementRecord& m) {
                                              m.LMOSTO = "L1";
                                              m.TBIRRA = "BIONDA";
                                              m.LITRII = 1000;
                                              m.GRAREA = 12;
                                          })});
    // FINALE 100 and LITPRE 0.5 come out in the log as "100 x 0,5", with a decimal comma.
    MovementFile(plant::MachineDataPath(t.ctx, 2024, plant::PackagingResultExt))
        .writeAll({movement(0, "10/03/2024", "C", [](MovementRecord& m) {
            m.NUMDOC = "ORD1";
            m.FINALE = 100;
            m.LITPRE = 0.5;
            m.LMOSTO = "L1";
        })});
    plant::TFREGINDUSTRIA40 screen(t.ctx);
    showActive(screen);
    screen.BCONF->click();
    QApplication::processEvents();
    const QString rule(69, u'-');
    EXPECT_EQ(logOf(screen), (QStringList{QStringLiteral("Elaborazione in corso..."),
                                          QStringLiteral("OK 10/03/2024 lotto L1 100 x 0,5 BIONDA"), rule,
                                          QStringLiteral("Elaborazione TERMINATA")}));
    EXPECT_FALSE(screen.BCONF->isVisible());
    EXPECT_TRUE(screen.BFINE->isVisible());
    EXPECT_EQ(readRegister(t.ctx, "2024", "CND").size(), 1u);

    screen.BFINE->click();
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(screen.result(), QDialog::Accepted);

    // The same object is shown again, not a new one, so the log and buttons of the first run must
    // be reset and the import must run a second time.
    showActive(screen);
    EXPECT_EQ(imports->packaging, 2);
    EXPECT_TRUE(screen.BCONF->isVisible());
    EXPECT_TRUE(logOf(screen).isEmpty());
    screen.BCONF->click();
    // Nothing new to register, and the screen says so instead of only ending.
    EXPECT_EQ(logOf(screen), (QStringList{QStringLiteral("Elaborazione in corso..."),
                                          QStringLiteral("Nessun dato nuovo da protocollare per l'anno 2024"), rule,
                                          QStringLiteral("Elaborazione TERMINATA")}));
    // The PLC row is still in its file, yet the register keeps one record: running again does not
    // register a row twice.
    EXPECT_EQ(readRegister(t.ctx, "2024", "CND").size(), 1u);
}

TEST(PlcRegistrationScreen, AFailingWriteEndsTheRunWithItsMessage)
{
    TestContext t;
    MovementFile(plant::MachineDataPath(t.ctx, 2024, plant::BrewhouseResultExt))
        .writeAll({movement(0, "10/03/2024", "C", [](MovementRecord& m) {
            m.NUMDOC = "5";
            m.LITPRE = 300;
            m.INIZIO = 1000;
            m.FINALE = 1300;
        })});
    // An ofstream does not create missing folders, so the folder must exist first. The inner block
    // then closes the stream, which puts the bytes on disk before the screen reads the register.
    std::filesystem::create_directories(t.ctx.RegistersFolder);
    {
        std::ofstream damaged(t.registers("2024.CTT"), std::ios::binary);
        damaged << "half a record";
    }
    plant::TFREGINDUSTRIA40COTTE screen(t.ctx);
    showActive(screen);
    screen.BCONF->click();
    ASSERT_EQ(t.prompt.messages().size(), 1);
    EXPECT_FALSE(screen.BCONF->isVisible());
    EXPECT_TRUE(screen.BFINE->isVisible());
    EXPECT_EQ(logOf(screen).value(0), QStringLiteral("Elaborazione in corso..."));
    // A failed run still moves on to the end button, but it must not log the line that announces a
    // completed one.
    EXPECT_NE(logOf(screen).last(), QStringLiteral("Elaborazione TERMINATA"));
}

TEST(PlcRegistrationScreen, AFailingImportWhenShownIsToldAndTheScreenStaysUsable)
{
    TestContext t;
    // Set up before the screen is shown, because the import fails during showing and its message
    // box opens then.
    RealMessageBoxes boxes(t.prompt);
    t.ctx.Plant.ImportBrewhousePlcData = [](store::Context&) {
        throw store::IoError(QStringLiteral("Errore di lettura di DATACOTTA.CSV"));
    };
    plant::TFREGINDUSTRIA40COTTE screen(t.ctx);
    showActive(screen);
    RealMessageBoxes::settle();
    EXPECT_EQ(boxes.closed(), 1);
    EXPECT_EQ(t.prompt.messages(), QStringList{QStringLiteral("Errore di lettura di DATACOTTA.CSV")});
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(screen.BCONF->isVisible());
    EXPECT_FALSE(screen.BFINE->isVisible());
    screen.BCONF->click();
    // With no PLC result file for the year the notice says that nothing was received, unlike the
    // "nothing new" notice given when the rows are already registered.
    EXPECT_EQ(logOf(screen), (QStringList{QStringLiteral("Elaborazione in corso..."),
                                          QStringLiteral("Nessun dato ricevuto dal PLC per l'anno %1: niente da "
                                                         "protocollare").arg(store::YearText(t.ctx.today())),
                                          QStringLiteral("Elaborazione TERMINATA")}));
}

} // namespace
