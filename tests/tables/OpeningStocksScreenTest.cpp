/*
 * Drives the opening stocks screen with key, focus and click events, then checks its texts,
 * messages, focus and the files it leaves in the registers folder. Each test prepares a
 * TestContext before wrapping the screen in a Screen, because showing it already writes
 * WorkingYear into the context. The usual path is to type a year in LANNO, leave the field and
 * confirm with BCONF. Movements of earlier years become files named after the year typed, so those
 * of 2022 give the stocks of 2023.
 */
#include "tables/TFGIACENZE.h"

#include "store/RecordFile.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using namespace store;
using tables::TFGIACENZE;
using testing_support::TestContext;
namespace fs = std::filesystem;

namespace {

const QString kNotYetAllowed =
    QStringLiteral("Il calcolo delle giacenze per l'anno indicato non è ancora consentito");
const QString kLine = QString(85, u'=');

// InitMovement comes before the fields and PadMovement after them, so callers assign plain texts
// such as "L1" and set just what matters to them.
MovementRecord mov(const char* type, const std::function<void(MovementRecord&)>& fields)
{
    MovementRecord m;
    InitMovement(m);
    m.TIPMOV = type;
    fields(m);
    PadMovement(m);
    return m;
}

// A year of registers: a material in store, a lot brewed and partly bottled.
void writeRegisters(TestContext& t)
{
    MovementFile(t.registers("2022.MPR")).writeAll({mov("C", [](MovementRecord& m) {
        m.TBIRRA = "MALTO";
        m.LITRII = 10;
    })});
    // 1000 litres at 12 degrees; the record below accounts for 600 of them, which leaves the 400
    // litres and 400 x 12 / 100 = 48 ettogradi expected in the report.
    MovementFile(t.registers("2022.CTT")).writeAll({mov("C", [](MovementRecord& m) {
        m.LMOSTO = "L1";
        m.TBIRRA = "BIONDA";
        m.LITRII = 1000;
        m.GRAREA = 12;
    })});
    // The figures agree with each other: 1200 pieces of 0.5 litres make 600 litres, and 600 x 12 /
    // 100 gives 72. Change them together.
    MovementFile(t.registers("2022.CND")).writeAll({mov("C", [](MovementRecord& m) {
        m.LMOSTO = "L1";
        m.TBIRRA = "BIONDA";
        m.GRAREA = 12;
        m.LITPRE = 0.5;
        m.FINALE = 1200;
        m.LITRII = 72;
        m.RESPRE = 600;
    })});
}

// Sends one key press per character, with the character as the event's text. The field's own
// filtering of input is exercised this way, which setText would bypass.
void type(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

void press(QWidget* target, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The screen shown and active, so that the focus really moves.
struct Screen {
    // The screen keeps writing to the context as the year is typed, so the TestContext must be
    // declared first and outlive it.
    explicit Screen(TestContext& t) : screen(t.ctx)
    {
        screen.show();
        screen.activateWindow();
        // focusWidget() is null while the application has no active window, so the activation and
        // its pending events come before any look at the focus.
        QApplication::setActiveWindow(&screen);
        QApplication::processEvents();
    }
    // The year typed over the whole field, the old one erased with backspace.
    void typeYear(const QString& year)
    {
        // Backspace on the selection empties the field, so an empty year leaves it blank; the ""
        // case below relies on this.
        screen.LANNO->selectAll();
        press(screen.LANNO, Qt::Key_Backspace);
        type(screen.LANNO, year);
    }
    TFGIACENZE screen;
};

// One of the three files is enough for true, so false proves that the year left none of them.
bool openingStocksOf(const TestContext& t, const std::string& year)
{
    return fs::exists(t.registers(year + ".GMP")) || fs::exists(t.registers(year + ".GMS"))
        || fs::exists(t.registers(year + ".GCN"));
}

} // namespace

TEST(OpeningStocksScreen, EveryShowingStartsAgainFromTheCurrentYear)
{
    TestContext t;
    t.ctx.WorkingYear = QStringLiteral("2020");
    Screen s(t);
    EXPECT_EQ(s.screen.objectName(), QStringLiteral("FGIACENZE"));
    EXPECT_EQ(s.screen.LANNO->text(), QStringLiteral("2024"));
    EXPECT_EQ(t.ctx.WorkingYear, QStringLiteral("2024"));
    EXPECT_EQ(QApplication::focusWidget(), s.screen.LANNO);
    EXPECT_TRUE(s.screen.BCONF->isVisible());

    s.typeYear(QStringLiteral("2023"));
    s.screen.BCONFClick();
    ASSERT_FALSE(s.screen.RIPORTI->toPlainText().isEmpty());
    ASSERT_TRUE(s.screen.BCONF->isHidden());

    // The same object is shown twice, so the reset has to happen on showing and not just on
    // construction.
    s.screen.hide();
    s.screen.show();
    EXPECT_EQ(s.screen.LANNO->text(), QStringLiteral("2024"));
    EXPECT_TRUE(s.screen.RIPORTI->toPlainText().isEmpty());
    EXPECT_TRUE(s.screen.BCONF->isVisible());
}

TEST(OpeningStocksScreen, OnlyTheYearsFromTheFirstRegisterYearToTheCurrentOneAreComputed)
{
    // Refusals come in two kinds, hence two flags: a year past 2024 brings the message, while one
    // before 2019 or an empty one just sends the focus back.
    struct Case {
        const char* typed;
        bool allowed;
        bool message;
    };
    const Case cases[] = {
        {"2025", false, true}, {"2018", false, false}, {"", false, false},
        {"2019", true, false}, {"2024", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TestContext t;
        Screen s(t);
        const QString typed = QString::fromLatin1(c.typed);
        const QStringList message = c.message ? QStringList{kNotYetAllowed} : QStringList{};
        s.typeYear(typed);
        s.screen.BCONF->setFocus(Qt::TabFocusReason); // the field is left

        // The working year follows the field even when the year is refused.
        EXPECT_EQ(t.ctx.WorkingYear, typed);
        EXPECT_EQ(t.prompt.messages(), message);
        EXPECT_EQ(QApplication::focusWidget(), c.allowed ? static_cast<QWidget*>(s.screen.BCONF) : s.screen.LANNO);

        // The confirmation checks again (the year typed anew, so the refusal is news): a
        // refused year computes nothing.
        t.prompt.clear();
        s.screen.LANNO->setFocus();
        s.typeYear(typed);
        // Called directly, without leaving the field, so the check made by the confirmation itself
        // is the one under test.
        s.screen.BCONFClick();
        EXPECT_EQ(t.prompt.messages(), message);
        EXPECT_EQ(openingStocksOf(t, c.typed), c.allowed);
        EXPECT_EQ(s.screen.BCONF->isHidden(), c.allowed);
    }
}

TEST(OpeningStocksScreen, ALaterYearIsRefusedOnceWhenTheFieldIsLeftForConfirm)
{
    TestContext t;
    Screen s(t);
    s.typeYear(QStringLiteral("2030"));
    // A mouse press on the button: the field is left, then the click arrives.
    s.screen.BCONF->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // Leaving the field and confirming both check the year, yet the exact list below admits a
    // single message.
    s.screen.BCONF->click();

    EXPECT_EQ(t.prompt.messages(), QStringList{kNotYetAllowed});
    EXPECT_EQ(QApplication::focusWidget(), s.screen.LANNO);
    EXPECT_FALSE(openingStocksOf(t, "2030"));

    // Leaving for "Abbandona" says nothing.
    t.prompt.clear();
    s.screen.BABBANDONA->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(t.prompt.messages().isEmpty());
    s.screen.BABBANDONA->click();
    EXPECT_EQ(s.screen.result(), QDialog::Rejected);
    EXPECT_FALSE(s.screen.isVisible());
}

TEST(OpeningStocksScreen, TheYearTypedEnterAndEnterComputeOnce)
{
    TestContext t;
    writeRegisters(t);
    t.ctx.CompanyData.TIPOIN = "S";
    Screen s(t);

    s.typeYear(QStringLiteral("2a02x3")); // letters are refused
    EXPECT_EQ(s.screen.LANNO->text(), QStringLiteral("2023"));
    press(s.screen.LANNO, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), s.screen.BCONF);
    press(s.screen.BCONF, Qt::Key_Return);

    EXPECT_TRUE(t.prompt.messages().isEmpty());
    // The empty entries are the blank lines after each rule; the last one means that the text ends
    // with a line break. Numbers take Italian marks, so 1200 reads 1.200 and 0.5 reads 0,5.
    EXPECT_EQ(s.screen.RIPORTI->toPlainText().split(u'\n'),
              (QStringList{
                  QStringLiteral("GIACENZE MATERIE PRIME:"),
                  QStringLiteral("MALTO giacenza: 10"),
                  kLine,
                  QString(),
                  QStringLiteral("GIACENZE MOSTO:"),
                  QStringLiteral("BIONDA Lotto: L1 Giacenza in Litri: 400 °Pl. medio 12 ettogradi: 48"),
                  kLine,
                  QString(),
                  QStringLiteral("GIACENZE PRODOTTI CONDIZIONATI:"),
                  QStringLiteral("BIONDA Lotto: L1 N. 1.200 Bottiglia da: 0,5"),
                  kLine,
                  QString(),
              }));
    EXPECT_TRUE(s.screen.BCONF->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Once per showing: a second confirmation writes nothing.
    fs::remove(t.registers("2023.GMP"));
    // The button is hidden by now, hence the direct call. With 2023.GMP removed, a second
    // calculation would show itself by writing the file again.
    s.screen.BCONFClick();
    EXPECT_FALSE(fs::exists(t.registers("2023.GMP")));
}

TEST(OpeningStocksScreen, ThePackagedProductIsShownOnlyInTheSuspendedRegime)
{
    for (const char* regime : {"S", "A", ""}) {
        SCOPED_TRACE(regime);
        TestContext t;
        writeRegisters(t);
        t.ctx.CompanyData.TIPOIN = regime;
        Screen s(t);
        s.typeYear(QStringLiteral("2023"));
        s.screen.BCONFClick();
        EXPECT_EQ(s.screen.RIPORTI->toPlainText().contains(QStringLiteral("GIACENZE PRODOTTI CONDIZIONATI:")),
                  std::string_view(regime) == "S");
        // The regime changes what is shown, not what is computed: this file is written for all
        // three values.
        EXPECT_TRUE(fs::exists(t.registers("2023.GCN")));
    }
}

TEST(OpeningStocksScreen, AFailureIsShownAndConfirmStaysForAnotherTry)
{
    TestContext t;
    t.ctx.RegistersFolder = t.dir / "MISSING";
    Screen s(t);
    s.typeYear(QStringLiteral("2022"));
    s.screen.BCONFClick();

    ASSERT_EQ(t.prompt.messages().size(), 1);
    // The calculation for 2022 starts from the first register year, so 2019 is where the missing
    // folder is noticed.
    EXPECT_TRUE(t.prompt.messages().front().contains(QStringLiteral("2019.MPR")));
    EXPECT_FALSE(s.screen.BCONF->isHidden());
    EXPECT_TRUE(s.screen.RIPORTI->toPlainText().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // An empty folder is enough for the second try: absent registers are no failure in themselves.
    fs::create_directories(t.ctx.RegistersFolder);
    t.prompt.clear();
    s.screen.BCONFClick();
    EXPECT_TRUE(t.prompt.messages().isEmpty());
    EXPECT_TRUE(fs::exists(t.ctx.RegistersFolder / "2022.GMP"));
}
