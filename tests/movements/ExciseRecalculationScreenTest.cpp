/*
 * Drives the excise recalculation dialog directly, by setting its two date fields and calling its
 * confirm handler. One test checks what the fields hold on opening; the other feeds in a table of
 * periods and looks at the message, the focused field and the registers on disk. A refused period
 * must leave the screen open and the 2022 register at 4.95, while an accepted one closes the
 * screen and stores 14.80.
 */
#include "movements/TFRICALCOLA_ACCISA.h"

#include "store/Records.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

// A packaging of 4,95 hectolitre-degrees in the register of each year, computed at rate 1.
void writePackagings(const TestContext& t)
{
    for (const char* year : {"2021", "2022"}) {
        const QByteArray date = QByteArray("10/01/") + year;
        writeRegister(t.ctx, year, "CND", {movement(1, date.constData(), "C", [](MovementRecord& m) {
                                               m.NUMCTT = 1;
                                               m.LITRII = 4.95;
                                               m.GRAPRE = 1;
                                               m.KIWATT = 4.95;
                                           })});
    }
}

} // namespace

TEST(ExciseRecalculationScreen, ShowsThisYearUpToToday)
{
    TestContext t;
    TFRICALCOLA_ACCISA screen(t.ctx);
    screen.show();
    QApplication::processEvents();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Ricalcola l'accisa"));
    EXPECT_EQ(screen.MDADA->text(), QStringLiteral("01/01/2024"));
    EXPECT_EQ(screen.MDAAL->text(), QStringLiteral("15/03/2024"));
}

TEST(ExciseRecalculationScreen, PeriodChecksThenTheRecalculation)
{
    // Rows cover a period across two years (the only refusal with a message), years out of range
    // at either end, an end before the start, an impossible day and an empty end. The focus goes
    // to the field to correct.
    const struct {
        const char* from;
        const char* to;
        const char* focus; // nothing: the period is run and the screen closes
        bool message;
    } cases[] = {
        {"01/12/2021", "15/01/2022", "MDAAL", true},  {"31/12/1999", "31/12/1999", "MDADA", false},
        {"01/01/2022", "31/12/2101", "MDAAL", false}, {"31/01/2022", "01/01/2022", "MDAAL", false},
        {"32/01/2022", "31/01/2022", "MDADA", false}, {"01/01/2022", "", "MDAAL", false},
        {"01/01/2022", "31/01/2022", nullptr, false},
    };
    for (const auto& c : cases) {
        // Each row gets its own context, since an accepted period rewrites the 2022 register.
        TestContext t;
        writeExciseRates(t.ctx, {{"01/07/2019", 2.99}});
        writePackagings(t);
        t.ctx.CompanyData.TIPOIN = "A";
        TFRICALCOLA_ACCISA screen(t.ctx);
        screen.show();
        // focusWidget() looks in the active window, so without this the focus checks below could
        // find nothing.
        QApplication::setActiveWindow(&screen);
        QApplication::processEvents();
        screen.MDADA->setText(QString::fromLatin1(c.from));
        screen.MDAAL->setText(QString::fromLatin1(c.to));
        screen.BCONFClick();

        const QString text = QString::fromLatin1(c.from) + u' ' + QString::fromLatin1(c.to);
        EXPECT_EQ(t.prompt.messages(),
                  c.message ? QStringList{QStringLiteral("Il periodo deve appartenere allo stesso anno")} : QStringList{})
            << qPrintable(text);
        EXPECT_DOUBLE_EQ(readRegister(t.ctx, "2021", "CND")[0].KIWATT, 4.95) << qPrintable(text);
        if (c.focus) {
            EXPECT_TRUE(screen.isVisible()) << qPrintable(text);
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus)) << qPrintable(text);
            EXPECT_DOUBLE_EQ(readRegister(t.ctx, "2022", "CND")[0].KIWATT, 4.95) << qPrintable(text);
        } else {
            EXPECT_FALSE(screen.isVisible()) << qPrintable(text);
            EXPECT_EQ(screen.result(), QDialog::Accepted);
            // 4.95 at rate 2.99 gives 14.8005, stored as 14.80; the unrounded product would fail
            // here.
            EXPECT_DOUBLE_EQ(readRegister(t.ctx, "2022", "CND")[0].KIWATT, 14.80) << qPrintable(text);
        }
    }
}
