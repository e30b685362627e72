/*
 * Drives the two raw materials register screens as a user would, by focus moves, typed keys and
 * clicks, and checks what they show, print and save. Each case builds its own TestContext, which
 * supplies the data folder and records the screens opened and the reports previewed. Files are
 * written first, then the screen is shown, then input is sent, because the material check hangs on
 * focus leaving the field. Screen and test also talk through the shared context: ActionMode picks
 * the variant, and ListChoice carries back the pick from the list.
 */
#include "platform/QtPrompt.h"
#include "prints/RawMaterialsRegister.h"
#include "prints/RegisterMeasurer.h"
#include "prints/TFSTAREGCARSCAMP.h"
#include "prints/TFSTAREG_MP_PERIODO.h"
#include "support/Fixtures.h"
#include "support/MessageBoxes.h"
#include "support/Keys.h"
#include "support/TestContext.h"

#include "store/RecordFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace prints;
using testing_support::load;
using testing_support::TestContext;
using testing_support::unload;
using testing_support::writeMaterials;
using testing_support::writeRegister;

namespace {

// The period screen on a context of its own, shown and active so that focus moves count.
struct PeriodScreen {
    // The mode is set in the body, after the screen member has been built, so the period screen
    // must read it at show() or later. The context is held by reference and has to outlive this
    // object.
    explicit PeriodScreen(TestContext& context, int actionMode = kRawPerMaterial) : t(context)
    {
        t.ctx.ActionMode = actionMode;
        screen.measurer = &measurer;
    }

    void show()
    {
        screen.show();
        // Without an active window Qt gives no widget the application focus, and the checks made
        // on leaving a field would not run.
        QApplication::setActiveWindow(&screen);
        QApplication::processEvents();
    }

    // Types a material and leaves the field for the next one.
    void typeMaterialAndLeave(const QString& name)
    {
        // The field must hold the focus before the text is set: setText alone moves no focus, and
        // it is the later move to ST12502 that counts as leaving.
        screen.TBIRRA->setFocus(Qt::TabFocusReason);
        screen.TBIRRA->setText(name);
        screen.options->ST12502->setFocus(Qt::TabFocusReason);
    }

    TestContext& t;
    testing_support::RegisterMeasurer measurer;
    // Declared last on purpose: its initialiser reads t, and being destroyed first it does not
    // outlive the measurer it points to.
    TFSTAREG_MP_PERIODO screen{t.ctx};
};

// The order of the materials matters, since a list choice of 2 must mean LUPPOLO. The January load
// gives ORZO a quantity from before March, and each material has one movement in March, on
// different days.
void WriteMarch(TestContext& t)
{
    writeMaterials(t.ctx, {"ORZO", "LUPPOLO"});
    writeRegister(t.ctx, "2024", "MPR",
                  {load(1, "02/01/2024", "ORZO", 500), load(2, "05/03/2024", "ORZO", 50),
                   unload(3, "06/03/2024", "LUPPOLO", 2)});
}

} // namespace

// ---- Register by period ----------------------------------------------------------------------

TEST(RawMaterialsPeriodScreen, TheMaterialIsAskedOnlyForOneMaterialOnTheRegisterItself)
{
    struct Case {
        int actionMode;
        const char* caption;
        bool material;
    };
    for (const Case& c : {Case{kRawPerMaterial, "Stampa Registro delle Materie Prime per periodo e prodotto", true},
                          Case{kRawAllMaterials, "Stampa Registro di TUTTE le Materie Prime per periodo", false}}) {
        TestContext t;
        PeriodScreen p(t, c.actionMode);
        // Planted before the showing, so that finding the field empty afterwards proves that
        // show() cleared it.
        p.screen.TBIRRA->setText(QStringLiteral("LEFT OVER"));
        p.show();
        TFSTAREG_MP_PERIODO& s = p.screen;
        EXPECT_EQ(s.objectName(), QStringLiteral("FSTAREG_MP_PERIODO"));
        EXPECT_EQ(s.windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_TRUE(s.TBIRRA->text().isEmpty()) << "emptied at every showing";
        EXPECT_EQ(s.LTBIRRA->text(), QStringLiteral("Materia Prima"));
        EXPECT_EQ(s.BPRODDO->toolTip(), QStringLiteral("mostra la tabella"));
        EXPECT_FALSE(s.options->CMANUALE->isVisibleTo(&s)) << "no manual version by period";
        // RTIPO2 sits in the middle so that the field is seen to hide and then come back. With one
        // material the expected visibility runs true, false, true; with all materials it is false
        // three times.
        for (QRadioButton* option : {s.options->RTIPO0, s.options->RTIPO2, s.options->RTIPO1}) {
            option->click();
            const bool shown = c.material && option != s.options->RTIPO2;
            EXPECT_EQ(s.TBIRRA->isVisibleTo(&s), shown) << option->objectName().toStdString();
            EXPECT_EQ(s.BPRODDO->isVisibleTo(&s), shown);
        }
    }
}

TEST(RawMaterialsPeriodScreen, ANameNotInTheTableOpensThePickListAndBlocksTheReport)
{
    TestContext t;
    WriteMarch(t);
    PeriodScreen p(t);
    p.show();
    // The action runs when the screen asks for the list and plays the user's part, answering
    // through ListChoice.
    t.screens.actions[QStringLiteral("TFLISTVIEW")] = [&] {
        EXPECT_EQ(t.ctx.TableName, QStringLiteral("MATPRIME"));
        t.ctx.ListChoice = -1; // abandoned
    };
    p.typeMaterialAndLeave(QStringLiteral("SEGALE"));
    EXPECT_EQ(t.screens.shown, QStringList{QStringLiteral("TFLISTVIEW")});
    EXPECT_EQ(p.screen.TBIRRA->text(), QStringLiteral("SEGALE")) << "an abandoned list changes nothing";
    EXPECT_EQ(QApplication::focusWidget(), p.screen.TBIRRA);

    // Reaching CONFERMA sends the focus back; a click prints and saves nothing.
    p.screen.BCONF->setFocus(Qt::TabFocusReason);
    // SEGALE is still in the field and still not in the table, so the check fails again on the way
    // to the button.
    EXPECT_EQ(QApplication::focusWidget(), p.screen.TBIRRA);
    p.screen.BCONF->click();
    EXPECT_TRUE(t.preview.shown.empty());
    // The settings file is written on a confirmed print, so its absence shows that the click
    // stopped before saving.
    EXPECT_FALSE(std::filesystem::exists(t.data("PROT.MPR")));

    // Picking the second entry fills the field with its name.
    t.screens.actions[QStringLiteral("TFLISTVIEW")] = [&] { t.ctx.ListChoice = 2; };
    p.screen.BPRODDO->click();
    EXPECT_EQ(p.screen.TBIRRA->text(), QStringLiteral("LUPPOLO"));
    EXPECT_TRUE(t.prompt.shown().empty());
}

// Enter alone: a material not in the table opens the list from the field itself; the material
// picked, Enter goes on through the fields to CONFERMA, never onto "Elenco", which only Tab reaches,
// after the screen's buttons.
TEST(RawMaterialsPeriodScreen, EnterGoesFromTheMaterialToConfermaAndTabReachesElencoLast)
{
    TestContext t;
    WriteMarch(t);
    PeriodScreen p(t);
    p.show();
    t.screens.actions[QStringLiteral("TFLISTVIEW")] = [&] { t.ctx.ListChoice = 2; };
    p.screen.TBIRRA->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testing_support::TypeKeys(QStringLiteral("segale\r")));
    EXPECT_EQ(t.screens.shown, QStringList{QStringLiteral("TFLISTVIEW")});
    EXPECT_EQ(p.screen.TBIRRA->text(), QStringLiteral("LUPPOLO"));
    ASSERT_EQ(QApplication::focusWidget(), p.screen.TBIRRA);
    QStringList path;
    // The limit of 12 turns a focus cycle that misses BCONF into a failed test instead of an
    // endless loop. The names gathered in path show the route taken when it fails.
    for (int i = 0; i < 12 && QApplication::focusWidget() != p.screen.BCONF; ++i) {
        ASSERT_NE(QApplication::focusWidget(), p.screen.BPRODDO) << path.join(u' ').toStdString();
        ASSERT_TRUE(testing_support::TypeKeys(QStringLiteral("\r")));
        path << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(QApplication::focusWidget(), p.screen.BCONF) << path.join(u' ').toStdString();
    // Still one: LUPPOLO is in the table, so leaving the field with Enter opened no second list.
    EXPECT_EQ(t.screens.shown.size(), 1);
    p.screen.BABBANDONA->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(testing_support::PressKey(Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), p.screen.BPRODDO);
}

TEST(RawMaterialsPeriodScreen, ConfirmingPrintsTheMaterialAndEmptiesTheField)
{
    TestContext t;
    WriteMarch(t);
    PeriodScreen p(t);
    p.show();
    p.typeMaterialAndLeave(QStringLiteral("ORZO"));
    EXPECT_TRUE(t.screens.shown.isEmpty()) << "a known material opens no list";
    p.screen.options->ST12502->setText(QStringLiteral("Prot. 12"));
    p.screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    const ReportPage& page = t.preview.shown[0].pages[0];
    EXPECT_NE(page.findText(QStringLiteral("Sezionale: ORZO")), nullptr);
    EXPECT_NE(page.findText(QStringLiteral("RIPORTI")), nullptr);
    // LUPPOLO has a movement on 06/03, so its absence shows that the report was narrowed to the
    // material typed.
    EXPECT_EQ(page.findText(QStringLiteral("LUPPOLO")), nullptr);
    EXPECT_EQ(t.preview.shown[0].job.format.orientation, Orientation::Landscape);
    EXPECT_TRUE(p.screen.TBIRRA->text().isEmpty()) << "emptied after the report";
    const std::vector<store::ConfigRecord> settings = store::ConfigFile(t.data("PROT.MPR")).readAll();
    ASSERT_EQ(settings.size(), 1u);
    // The text typed in ST12502 comes back in element 2 of ST1250; it is trimmed so that padding
    // does not affect the comparison.
    EXPECT_EQ(settings[0].ST1250[2].toQString().trimmed(), QStringLiteral("Prot. 12"));
}

TEST(RawMaterialsPeriodScreen, AllMaterialsNeedNoMaterial)
{
    TestContext t;
    WriteMarch(t);
    PeriodScreen p(t, kRawAllMaterials);
    p.show();
    p.screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    const ReportPage& page = t.preview.shown[0].pages[0];
    EXPECT_NE(page.findText(QStringLiteral("ORZO")), nullptr);
    EXPECT_NE(page.findText(QStringLiteral("LUPPOLO")), nullptr);
    EXPECT_TRUE(t.screens.shown.isEmpty());
}

TEST(RawMaterialsPeriodScreen, AMissingTableStructureIsSaidInARealMessageBox)
{
    TestContext base;
    platform::QtPrompt prompt(QStringLiteral("QUERNALDO"));
    // A second context over the same folders, so that messages go through the Qt prompt while the
    // list requests are still recorded by base. No materials are written, which leaves the table
    // missing.
    store::Context ctx(prompt, base.clock);
    ctx.attach(base.screens);
    ctx.DataFolder = base.ctx.DataFolder;
    ctx.RegistersFolder = base.ctx.RegistersFolder;
    ctx.TempFolder = base.ctx.TempFolder;
    ctx.ActionMode = kRawPerMaterial;
    TFSTAREG_MP_PERIODO screen(ctx);
    screen.show();
    QApplication::setActiveWindow(&screen);
    QApplication::processEvents();

    screen.TBIRRA->setFocus(Qt::TabFocusReason);
    screen.TBIRRA->setText(QStringLiteral("ORZO"));
    // Must exist before the focus moves, because the message box opens inside that setFocus call
    // and would otherwise wait for an answer.
    const testing_support::AcceptNextMessageBox box(&screen);
    screen.options->ST12502->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(box.forced());
    EXPECT_EQ(box.text(), QStringLiteral("STRUTTURA DEL FILE MANCANTE"));
    EXPECT_EQ(base.screens.shown, QStringList{QStringLiteral("TFLISTVIEW")});
    // Asks the window for its own focus child, which holds even if the window is not active again
    // after the box closes.
    EXPECT_EQ(screen.focusWidget(), screen.TBIRRA);
    EXPECT_TRUE(screen.isVisible());
}

// ---- Register by day -------------------------------------------------------------------------

TEST(RawMaterialsDayScreen, ConfirmingPreviewsTheRegisterOfTheMenusLayout)
{
    struct Case {
        int actionMode;
        const char* caption;
        const char* dateLine;
    };
    // No date or material is entered: the day comes from the screen itself. On 05/03/2024 only
    // ORZO moves, so the per-material heading names it, while the other layout prints the date
    // alone.
    for (const Case& c : {Case{kRawPerMaterial, "Registro delle Materie Prime x giorno e per materia prima",
                               "Sezionale: ORZO     - data dei movimenti: 05/03/2024"},
                          Case{kRawAllMaterials, "Registro delle Materie Prime x giorno di tutte le materie prime",
                               "data dei movimenti: 05/03/2024"}}) {
        TestContext t;
        WriteMarch(t);
        t.ctx.ActionMode = c.actionMode;
        testing_support::RegisterMeasurer measurer;
        TFSTAREGCARSCAMP screen(t.ctx);
        screen.measurer = &measurer;
        screen.show();
        EXPECT_EQ(screen.objectName(), QStringLiteral("FSTAREGCARSCAMP"));
        EXPECT_EQ(screen.windowTitle(), QString::fromLatin1(c.caption));
        screen.options->RTIPO2->click();
        EXPECT_TRUE(screen.options->CMANUALE->isVisibleTo(&screen));
        // RTIPO2 was chosen just to reveal CMANUALE; the print is made with RTIPO1.
        screen.options->RTIPO1->click();
        screen.BCONF->click();
        ASSERT_EQ(t.preview.shown.size(), 1u);
        EXPECT_NE(t.preview.shown[0].pages[0].findText(QString::fromLatin1(c.dateLine)), nullptr) << c.caption;
        EXPECT_EQ(store::ConfigFile(t.data("PROT.MPR")).count(), 1);
    }
}

TEST(RawMaterialsDayScreen, DatesBefore2019AreRefused)
{
    TestContext t;
    TFSTAREGCARSCAMP screen(t.ctx);
    screen.show();
    // The range runs forwards, from 1 to 15 March, so the order of the dates gives no cause for
    // refusal.
    screen.options->MDADA->setText(QStringLiteral("01/03/2018"));
    screen.options->MDAAL->setText(QStringLiteral("15/03/2018"));
    screen.BCONF->click();
    EXPECT_TRUE(t.preview.shown.empty());
    EXPECT_FALSE(std::filesystem::exists(t.data("PROT.MPR")));
}
