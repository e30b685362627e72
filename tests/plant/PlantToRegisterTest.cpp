#include "plant/PlantExchange.h"
#include "plant/TFREGINDUSTRIA40.h"

#include "store/RecordFile.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>

using namespace store;
using namespace testing_support;

namespace {

void writeText(const std::filesystem::path& file, const char* text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void confirmOnce(plant::TFREGINDUSTRIA40& screen)
{
    screen.show();
    QApplication::setActiveWindow(&screen);
    QApplication::processEvents();
    screen.BCONF->click();
    QApplication::processEvents();
    screen.BFINE->click();
}

// The whole road of a packaging result: the line's DATA.CSV in LOG, filed into the year's machine
// data by the real import the screen runs when shown, registered as a packaging of its lot; the
// same file met again registers nothing twice.
TEST(PlantToRegister, APackagingLineResultReachesThePackagedRegisterOnce)
{
    TestContext t;
    plant::InstallPlantExchange(t.ctx);
    t.ctx.CompanyData.TIPOIN = "S";
    writeRegister(t.ctx, "2024", "CTT", {movement(1, "01/03/2024", "C", [](MovementRecord& m) {
                                              m.LMOSTO = "L1";
                                              m.TBIRRA = "BIONDA";
                                              m.LITRII = 1000;
                                              m.GRAREA = 12;
                                          })});
    writeText(t.ctx.LogFolder / "DATA.CSV", "Ordine;Ordinati;Fatti;Scarti;Volume;Inizio;Data;Birra;Lotto;Mosto\r\n"
                                            "0001;110;100;10;500;09/03/2024;10/03/2024;bionda;finito 1;l1\r\n");

    plant::TFREGINDUSTRIA40 screen(t.ctx);
    confirmOnce(screen);

    const auto cnd = readRegister(t.ctx, "2024", "CND");
    ASSERT_EQ(cnd.size(), 1u);
    EXPECT_EQ(cnd[0].TIPMOV.toQString(), QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(cnd[0].DATMOV, day("10/03/2024"));
    EXPECT_EQ(cnd[0].NUMDOC.toQString().trimmed(), QStringLiteral("0001"));
    EXPECT_EQ(cnd[0].LMOSTO.toQString().trimmed(), QStringLiteral("L1"));
    EXPECT_EQ(cnd[0].FINALE, 100);
    EXPECT_DOUBLE_EQ(cnd[0].LITPRE, 0.5);
    EXPECT_DOUBLE_EQ(cnd[0].RESPRE, 50);

    confirmOnce(screen);
    EXPECT_EQ(readRegister(t.ctx, "2024", "CND").size(), 1u);
}

} // namespace
