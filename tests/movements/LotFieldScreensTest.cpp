#include "movements/TFCONDIZIONAMENTO.h"
#include "movements/TFSCARTO.h"
#include "movements/TFTRAVASI.h"
#include "store/Records.h"
#include "support/Fixtures.h"
#include "support/Keys.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

// Lot L1 brewed (1000 l at 12,5 degrees) and partly packaged in bottles, so that it is both a wort
// lot and a product in stock; the opening stocks of 2024 are there.
void writeLotL1(const TestContext& t)
{
    writeRegister(t.ctx, "2024", "CTT", {movement(1, "01/02/2024", "C", [](MovementRecord& m) {
                                              m.LMOSTO = "L1";
                                              m.TBIRRA = "BIONDA";
                                              m.LITRII = 1000;
                                              m.GRAREA = 12.5;
                                          })});
    writeRegister(t.ctx, "2024", "GMS", {});
    writeRegister(t.ctx, "2024", "GCN", {});
    writeRegister(t.ctx, "2024", "CND", {movement(1, "05/03/2024", "C", [](MovementRecord& m) {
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
}

} // namespace

// Every entry screen that takes an existing lot: the lot typed in small letters is the lot written in
// capitals and, left with Enter, shows its row; a lot that is not there opens the list, and when
// nothing is picked there the focus is back on the lot, never held by the checks of the fields after it.
TEST(LotFieldScreens, ALotTypedInSmallLettersIsFoundAndAnEmptyListGivesTheFieldBack)
{
    struct Screen {
        const char* name;
        std::function<std::unique_ptr<QDialog>(store::Context&)> make;
        const char* next; // the field after the lot
    } screens[] = {
        {"packaging",
         [](store::Context& ctx) -> std::unique_ptr<QDialog> {
             ctx.ActionMode = 1;
             return std::make_unique<TFCONDIZIONAMENTO>(ctx);
         },
         "GRAREA"},
        {"final waste", [](store::Context& ctx) -> std::unique_ptr<QDialog> { return std::make_unique<TFSCARTO>(ctx); },
         "ELITRI"},
        {"transfer", [](store::Context& ctx) -> std::unique_ptr<QDialog> { return std::make_unique<TFTRAVASI>(ctx); },
         "SGRAREA"},
    };
    struct Typed {
        const char* keys;
        const char* lot;
        bool listShown;
        const char* beer;
    } typed[] = {
        {"l1\r", "L1", false, "BIONDA"},
        {"l1\t", "L1", false, "BIONDA"},
        {"xx\r", "XX", true, ""},
    };
    for (const Screen& s : screens) {
        for (const Typed& k : typed) {
            SCOPED_TRACE(std::string(s.name) + " " + k.lot + (k.keys[2] == '\t' ? " Tab" : " Enter"));
            TestContext t;
            writeLotL1(t);
            const std::unique_ptr<QDialog> screen = s.make(t.ctx);
            ShowActive(screen.get());
            auto* lot = screen->findChild<QLineEdit*>(QStringLiteral("LMOSTO"));
            ASSERT_TRUE(TypeKeys(QStringLiteral("\r\r")));
            ASSERT_EQ(QApplication::focusWidget(), lot);
            const QString keys = QString::fromLatin1(k.keys);
            ASSERT_TRUE(TypeKeys(keys.left(2)));
            if (keys.endsWith(u'\t'))
                ASSERT_TRUE(PressKey(Qt::Key_Tab));
            else
                ASSERT_TRUE(TypeKeys(QStringLiteral("\r")));
            EXPECT_EQ(lot->text(), QString::fromLatin1(k.lot));
            EXPECT_EQ(t.screens.shown.contains(QStringLiteral("TFSCEGLIMOVIMENTO")), k.listShown);
            EXPECT_EQ(screen->findChild<QLineEdit*>(QStringLiteral("TBIRRA"))->text(), QString::fromLatin1(k.beer));
            QWidget* next = screen->findChild<QLineEdit*>(QString::fromLatin1(s.next));
            EXPECT_EQ(QApplication::focusWidget(), k.listShown ? static_cast<QWidget*>(lot) : next);
            EXPECT_TRUE(t.prompt.messages().isEmpty()) << t.prompt.messages().join(u'|').toStdString();
        }
    }
}
