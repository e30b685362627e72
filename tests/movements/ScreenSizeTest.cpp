/*
 * Opens each entry screen in a fresh context, fills the packaging ones with long figures and
 * measures the result. Two sizes are held to the small display's 1366 x 698: the least size the
 * layout asks for and the size the window really has. Placement on the actual display is checked
 * as well, but only where the screen could fit it.
 */
#include "movements/TFCONDIZIONAMENTO.h"
#include "movements/TFLAVAGGIO.h"
#include "movements/TFPRODUZIONE.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace testing_support;

namespace {

// What a 1366 x 768 display leaves to a window once the caption and a task bar take their part.
const QSize kSmallDisplay(1366, 768 - 70);

} // namespace

// Every entry screen, as shown and with the longest figures it shows, fits the small office
// display, and none is made larger than the screen it opens on.
TEST(EntryScreenSizes, EveryScreenFitsASmallDisplay)
{
    struct Case {
        const char* name;
        int mode;
        std::function<std::unique_ptr<QDialog>(store::Context&)> make;
    };
    // One class serves modes 1 to 4, so it is listed once for each; the mode must be in ActionMode
    // before make runs.
    const Case cases[] = {
        {"brew", 0, [](store::Context& ctx) { return std::make_unique<movements::TFPRODUZIONE>(ctx); }},
        {"sanitisation", 0, [](store::Context& ctx) { return std::make_unique<movements::TFLAVAGGIO>(ctx); }},
        {"packaging", 1, [](store::Context& ctx) { return std::make_unique<movements::TFCONDIZIONAMENTO>(ctx); }},
        {"sale", 2, [](store::Context& ctx) { return std::make_unique<movements::TFCONDIZIONAMENTO>(ctx); }},
        {"return", 3, [](store::Context& ctx) { return std::make_unique<movements::TFCONDIZIONAMENTO>(ctx); }},
        {"e-AD", 4, [](store::Context& ctx) { return std::make_unique<movements::TFCONDIZIONAMENTO>(ctx); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        t.ctx.ActionMode = c.mode;
        const std::unique_ptr<QDialog> screen = c.make(t.ctx);
        screen->show();
        QApplication::processEvents();
        // Null for the two other screens, which are measured as they opened. The texts go in
        // before the size hint is read, so the hint counts them.
        if (auto* packaging = qobject_cast<movements::TFCONDIZIONAMENTO*>(screen.get())) {
            packaging->LMAXHLG->setText(QStringLiteral("max 1.234.567,12345"));
            packaging->LMAXLITRI->setText(QStringLiteral("max litri: 12.345.678,12345"));
            packaging->LMAXCONT->setText(QStringLiteral("max 123.456"));
            packaging->RESA->setText(QStringLiteral("99,99"));
        }
        const QSize least = screen->minimumSizeHint();
        EXPECT_LE(least.width(), kSmallDisplay.width());
        EXPECT_LE(least.height(), kSmallDisplay.height());
        EXPECT_LE(screen->width(), kSmallDisplay.width());
        EXPECT_LE(screen->height(), kSmallDisplay.height());
        const QRect area = screen->screen()->availableGeometry();
        // The display the test runs on may be smaller than the least size, and then no placement
        // could pass. frameGeometry takes in the caption and borders, so contains() covers both
        // size and position.
        if (least.width() <= area.width() && least.height() <= area.height()) {
            EXPECT_TRUE(area.contains(screen->frameGeometry())) << area.width() << "x" << area.height();
        }
    }
}
