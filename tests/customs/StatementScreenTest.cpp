/*
 * Drives the excise statement screen through its own widgets, over registers for March 2025
 * written to a test data folder. A Statement first stores the user record and the movements, then
 * open() creates the screen on the same context, and fill() and confirm() act on it as a user
 * would. Results are read from what the context recorded: prompts, previews, screens shown and the
 * chosen movement. The last test reads the written PDF back as text.
 */
#include "customs/ExciseStatement.h"
#include "customs/TFPEC_ACCISA.h"
#include "prints/PdfTools.h"
#include "store/RecordFile.h"
#include "customs/CustomsFixtures.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

using namespace customs;
using namespace store;
using namespace testing_support;

namespace {

// The brewery, under regime `regime`, with a March of brews, packaging, sales and a return.
struct Statement {
    explicit Statement(const char* regime = "S")
    {
        // On the last day of March, tomorrow and the first day of tomorrow's month are both 1
        // April, which is why the first test expects the same date in both fields.
        t.clock.set(QDateTime(QDate(2025, 3, 31), QTime(16, 0)));
        UserRecord c;
        InitUserRecord(c);
        c.CACCI1 = "IT00TVB00123X";
        c.DENOM1 = "BIRRIFICIO DEL PONTE SRL";
        c.TIPOIN = regime;
        PadUserRecord(c);
        UserRecordFile(t.data("UTENTE.001")).writeAll({c});
        writeRegister(t.ctx, "2025", "CTT", {movement(1, "04/03/2025", "C", [](MovementRecord& m) {
                                                 m.LITRII = 1000;
                                                 m.GRAREA = 12.5;
                                             })});
        // Packaging movements use the record's fields differently from the brew above: litres go
        // in RESPRE, while LITRII, which holds litres for a brew, here holds the degrees. For 990
        // litres at 12.5 that is 990 * 12.5 / 100 = 123.75.
        const auto packaged = [](int number, const char* date, const char* type, double litres, double degrees,
                                 double excise) {
            return movement(number, date, type, [&](MovementRecord& m) {
                m.RESPRE = litres;
                m.LITRII = degrees;
                m.KIWATT = excise;
            });
        };
        // One movement for each row of the statement: C is packaging, S a sale, R a return. The
        // return's excise is negative, so a plain sum takes it off: 371.25 + 112.50 - 2.50 =
        // 481.25.
        writeRegister(t.ctx, "2025", "CND",
                      {packaged(1, "10/03/2025", "C", 990, 123.75, 371.25), packaged(2, "12/03/2025", "S", 300, 37.5, 112.5),
                       packaged(3, "20/03/2025", "R", 10, 1.25, -2.5)});
    }

    void open()
    {
        screen = std::make_unique<TFPEC_ACCISA>(t.ctx);
        showActive(screen.get());
    }

    // The field must have the focus before typing, since typeKeys gets only the text. Selecting
    // everything makes the new text replace the date the screen proposed instead of adding to it.
    void fill(QLineEdit* field, const QString& text)
    {
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        typeKeys(text);
    }

    // click() does not move the focus by itself, so it is moved first, which makes the previous
    // field run whatever it does on being left. The click is sent to the button even if the screen
    // has meanwhile put the focus elsewhere.
    void confirm()
    {
        screen->BCONF->setFocus(Qt::TabFocusReason);
        screen->BCONF->click();
    }

    // The name joins the user's CACCI1 code with the two dates as ddMMyyyy. The dates are fixed,
    // so this fits only tests that confirm 1 to 31 March 2025.
    std::filesystem::path pdf() const { return t.ctx.TempFolder / "IT00TVB00123X_01032025_31032025.pdf"; }

    // Declared before the screen because members are destroyed in reverse order: the screen must
    // go before the context it was built on.
    TestContext t;
    std::unique_ptr<TFPEC_ACCISA> screen;
};

} // namespace

TEST(StatementScreen, ProposesTomorrowAndTheFirstOfItsMonth)
{
    Statement s;
    s.open();
    EXPECT_EQ(s.screen->DALLA->text(), QStringLiteral("01/04/2025"));
    EXPECT_EQ(s.screen->ALLA->text(), QStringLiteral("01/04/2025"));
    EXPECT_TRUE(s.screen->CINVIA->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), s.screen->DALLA);
}

TEST(StatementScreen, APeriodNotWithinOneYearIsRefused)
{
    struct Case {
        const char* from;
        const char* to;
        QStringList messages;
    };
    // The first period lasts only two months but touches two calendar years, and it is the only
    // one refused with a message. The other two must be refused silently, so their expected list
    // is empty.
    const Case cases[] = {
        {"01122024", "31012025", {kPeriodAcrossYears}},
        {"31032025", "01032025", {}}, // an end before the start: no message
        {"01032025", "31022025", {}}, // not a date
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Statement s;
        s.open();
        s.fill(s.screen->DALLA, QString::fromLatin1(c.from));
        s.fill(s.screen->ALLA, QString::fromLatin1(c.to));
        // Drops anything prompted while the fields were being filled, so the counts below cover
        // only the two confirm attempts.
        s.t.prompt.clear();
        // Left for the confirm button: refused on leaving the to-date, and the click does nothing.
        s.confirm();
        EXPECT_EQ(s.t.prompt.messages(), c.messages);
        EXPECT_EQ(QApplication::focusWidget(), s.screen->DALLA);
        // Pressed again from the from-date: refused as the button takes the focus.
        s.confirm();
        // Prompts add up because nothing clears them between the two attempts: the first case
        // expects its message twice, the silent ones still an empty list.
        EXPECT_EQ(s.t.prompt.messages(), c.messages + c.messages);
        EXPECT_EQ(QApplication::focusWidget(), s.screen->DALLA);
        EXPECT_TRUE(s.t.preview.shown.empty());
        EXPECT_TRUE(s.screen->isVisible());
        EXPECT_FALSE(s.t.screens.shown.contains(QStringLiteral("TFINVIA_PEC")));
    }
}

TEST(StatementScreen, WritesThePdfPreviewsItAndHandsItToTheMail)
{
    struct Case {
        const char* regime;
        bool sendByMail;
        const char* total;
    };
    // Regime S counts packaging, sales and returns, 481.25 in all. Regime A counts packaging
    // alone, 371.25. Mail is on in one case and off in the other, so both outcomes of the checkbox
    // are covered.
    for (const Case c : {Case{"S", true, "481,25"}, Case{"A", false, "371,25"}}) {
        SCOPED_TRACE(c.regime);
        Statement s(c.regime);
        s.open();
        s.fill(s.screen->DALLA, QStringLiteral("01032025"));
        s.fill(s.screen->ALLA, QStringLiteral("31032025"));
        s.fill(s.screen->ANNOTA, QStringLiteral("VERSAMENTO IL 16 APRILE"));
        s.screen->CINVIA->setChecked(c.sendByMail);
        s.confirm();

        EXPECT_TRUE(std::filesystem::exists(s.pdf()));
        // Must be an ASSERT: the next line indexes the list, which would be out of range if no
        // preview had been shown.
        ASSERT_EQ(s.t.preview.shown.size(), 1u);
        const prints::ReportPage& page = s.t.preview.shown[0].pages.at(0);
        EXPECT_EQ(s.t.preview.shown[0].job.title, QStringLiteral("fattura"));
        EXPECT_NE(page.findText(QStringLiteral("OGGETTO: dichiarazione imposta dovuta dal 01/03/2025 al 31/03/2025")), nullptr);
        EXPECT_NE(page.findText(QString::fromLatin1(c.total)), nullptr) << page.textList().join(u'|').toStdString();
        EXPECT_NE(page.findText(QStringLiteral("VERSAMENTO IL 16 APRILE")), nullptr);
        // Compares two booleans, so the sales row must be present under regime S and absent under
        // A.
        EXPECT_EQ(page.findText(QStringLiteral("VENDITE")) != nullptr, QString::fromLatin1(c.regime) == u"S");

        // The period and the PDF's file name are left in the shared MovChosen record, and this is
        // expected even when no mail screen follows. The name is trimmed before comparing, so
        // trailing blanks in the record field do not matter.
        EXPECT_DOUBLE_EQ(s.t.ctx.MovChosen.DATMOV, day("01/03/2025"));
        EXPECT_DOUBLE_EQ(s.t.ctx.MovChosen.DATPRE, day("31/03/2025"));
        EXPECT_EQ(s.t.ctx.MovChosen.TBIRRA.toQString().trimmed(), QStringLiteral("IT00TVB00123X_01032025_31032025.pdf"));
        EXPECT_EQ(s.t.screens.shown.contains(QStringLiteral("TFINVIA_PEC")), c.sendByMail);
        if (c.sendByMail) {
            EXPECT_EQ(s.t.ctx.ModeLetter, QStringLiteral("A"));
        }
        EXPECT_FALSE(s.screen->isVisible());
        EXPECT_TRUE(s.t.prompt.texts().isEmpty()) << s.t.prompt.texts().join(u'|').toStdString();
    }
}

TEST(StatementScreen, ThePdfReadsBack)
{
    // Fails here, rather than with a confusing text mismatch further on, when the tool that
    // extracts the text is not installed.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) << "poppler-utils missing";
    Statement s;
    s.open();
    s.fill(s.screen->DALLA, QStringLiteral("01032025"));
    s.fill(s.screen->ALLA, QStringLiteral("31032025"));
    s.confirm();
    // simplified() turns each run of blanks and line breaks into one space, so a table row can be
    // matched as a single string whatever its column spacing.
    const QString text = PdfPageText(s.pdf(), 1).simplified();
    // The brew row ends at its degrees, 1000 * 12.5 / 100 = 125, as brewing adds no excise to the
    // total.
    for (const char* expected : {"BIRRIFICIO DEL PONTE SRL", "OGGETTO: dichiarazione imposta dovuta dal 01/03/2025 al 31/03/2025",
                                 "Litri idrati Ettogradi Accisa dovuta", "MOSTO PRODOTTO 1.000 125",
                                 "CONDIZIONAMENTI 990 123,75 371,25", "VENDITE 300 37,5 112,50",
                                 "RESI POST VENDITA 10 1,25 -2,50", "TOTALE ACCISA DOVUTA DEL PERIODO 481,25"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}
