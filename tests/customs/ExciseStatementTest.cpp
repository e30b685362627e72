/*
 * Checks the sums behind an excise statement and the name of its PDF. A fixture writes two
 * registers for 2025, CTT with the brews and CND with the packaged beer, and SumExciseStatement
 * reads them back from the registers folder for a period and a flag for the suspended regime.
 * Records dated just outside March carry amounts that would show in a sum if an end of the period
 * slipped. The name test needs no register: it looks at what is left of a code once it becomes
 * part of a file name.
 */
#include "customs/ExciseStatement.h"
#include "store/Paths.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using namespace customs;
using namespace store;
using namespace testing_support;

namespace {

MovementRecord brew(int number, const char* date, double litres, double plato)
{
    // A brew carries litres and degrees but no product of the two, so the sum has to compute it:
    // 1000 * 12.5 / 100 = 125. No excise is set either, hence the 0 expected for wort.
    return movement(number, date, "C", [&](MovementRecord& m) {
        m.LITRII = litres;
        m.GRAREA = plato;
    });
}

// A packaged-register movement: litres in `RESPRE` (final waste: `ELITRI`), hectolitre-degrees in
// `LITRII`, excise in `KIWATT`.
MovementRecord packaged(int number, const char* date, const char* type, double litres, double degrees, double excise)
{
    return movement(number, date, type, [&](MovementRecord& m) {
        if (m.TIPMOV == "Z")
            m.ELITRI = litres;
        else
            m.RESPRE = litres;
        m.LITRII = degrees;
        m.KIWATT = excise;
    });
}

struct March2025 {
    March2025()
    {
        // Records 1 and 5 lie one day outside March and record 3 is not a brew, which leaves 1000
        // + 333 = 1333 litres.
        writeRegister(t.ctx, "2025", "CTT",
                      {brew(1, "28/02/2025", 500, 12), brew(2, "01/03/2025", 1000, 12.5),
                       movement(3, "05/03/2025", "S", [](MovementRecord& m) { m.LITRII = 300; }), // a sanitisation
                       brew(4, "31/03/2025", 333, 13.33333), brew(5, "01/04/2025", 700, 15)});
        // The two C records inside March give 660 + 330 = 990 litres and 247.5 + 123.75 = 371.25
        // excise; counting record 6 would add 99 litres.
        writeRegister(t.ctx, "2025", "CND",
                      {packaged(1, "02/03/2025", "C", 660, 82.5, 247.5), packaged(2, "03/03/2025", "Z", 20, 2.5, 7.5),
                       packaged(3, "10/03/2025", "S", 300, 37.5, 112.5), packaged(4, "12/03/2025", "R", 10, 1.25, -2.5),
                       packaged(5, "31/03/2025", "C", 330, 41.25, 123.75), packaged(6, "01/04/2025", "C", 99, 9, 9)});
    }
    TestContext t;
};

} // namespace

TEST(StatementSums, AddsThePeriodsMovementsByKind)
{
    March2025 b;
    const StatementSums s = SumExciseStatement(b.t.ctx.RegistersFolder, day("01/03/2025"), day("31/03/2025"), true);
    // 1000 l at 12,5 degrees give 125 hectolitre-degrees; 333 l at 13,33333 give 44,3999889,
    // kept as 44,39999.
    EXPECT_DOUBLE_EQ(s.wort.litres, 1333);
    // The tolerance is far below the 0.0000011 between the rounded and the unrounded product, so a
    // sum that skips the rounding to five decimals fails here. Cutting off instead of rounding
    // would give 44.39998.
    EXPECT_NEAR(s.wort.hectolitreDegrees, 125 + 44.39999, 1e-9);
    EXPECT_DOUBLE_EQ(s.wort.excise, 0);
    EXPECT_DOUBLE_EQ(s.packaging.litres, 990);
    EXPECT_DOUBLE_EQ(s.packaging.hectolitreDegrees, 123.75);
    EXPECT_DOUBLE_EQ(s.packaging.excise, 371.25);
    EXPECT_DOUBLE_EQ(s.waste.litres, 20);
    EXPECT_DOUBLE_EQ(s.waste.excise, 7.5);
    EXPECT_DOUBLE_EQ(s.sales.litres, 300);
    EXPECT_DOUBLE_EQ(s.sales.excise, 112.5);
    EXPECT_DOUBLE_EQ(s.returns.litres, 10);
    EXPECT_DOUBLE_EQ(s.returns.excise, -2.5);
    // The return lowers the total by its 2,50.
    EXPECT_DOUBLE_EQ(s.totalExcise(), 371.25 + 7.5 + 112.5 - 2.5);
}

TEST(StatementSums, WithoutTheSuspendedRegimeSalesAndReturnsAreLeftOut)
{
    March2025 b;
    // The flag changes the total as well as the two sums: without 112.5 of sales and -2.5 of
    // returns it goes from 488.75 to 378.75.
    const StatementSums s = SumExciseStatement(b.t.ctx.RegistersFolder, day("01/03/2025"), day("31/03/2025"), false);
    EXPECT_DOUBLE_EQ(s.sales.litres, 0);
    EXPECT_DOUBLE_EQ(s.returns.excise, 0);
    EXPECT_DOUBLE_EQ(s.totalExcise(), 371.25 + 7.5);
}

TEST(StatementSums, BothEndsOfThePeriodCountWithATenthOfADayToSpare)
{
    March2025 b;
    struct Case {
        const char* from;
        const char* to;
        double wortLitres;
    };
    // A period of a single day has to work, and each period picks out one or more brews that the
    // March tests leave out or mix with others.
    const Case cases[] = {
        {"31/03/2025", "31/03/2025", 333},
        {"01/04/2025", "30/04/2025", 700},
        {"01/01/2025", "28/02/2025", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_DOUBLE_EQ(SumExciseStatement(b.t.ctx.RegistersFolder, day(c.from), day(c.to), true).wort.litres, c.wortLitres);
    }
    // A brew stamped late in the evening of the last day still counts; one early next morning not.
    writeRegister(b.t.ctx, "2025", "CTT", {brew(1, "31/03/2025", 10, 10), brew(2, "01/04/2025", 20, 10)});
    std::vector<MovementRecord> r = readRegister(b.t.ctx, "2025", "CTT");
    // The whole part of a date is the day and the fraction the time. Record 1 ends up 0.09 past
    // the period's last date, within the tenth allowed, and record 2 ends up 1.11 past it.
    r[0].DATMOV += 0.09;
    r[1].DATMOV += 0.11;
    for (MovementRecord& m : r)
        PadMovement(m);
    writeRegister(b.t.ctx, "2025", "CTT", r);
    EXPECT_DOUBLE_EQ(SumExciseStatement(b.t.ctx.RegistersFolder, day("01/03/2025"), day("31/03/2025"), true).wort.litres, 10);
}

TEST(StatementSums, MissingRegistersGiveZeroAndAreCreated)
{
    TestContext t;
    // A year without registers is no error: it sums to zero, and asking for it leaves both
    // register files on disk.
    const StatementSums s = SumExciseStatement(t.ctx.RegistersFolder, day("01/03/2031"), day("31/03/2031"), true);
    EXPECT_DOUBLE_EQ(s.totalExcise(), 0);
    EXPECT_DOUBLE_EQ(s.wort.litres, 0);
    EXPECT_TRUE(std::filesystem::exists(t.registers("2031.CTT")));
    EXPECT_TRUE(std::filesystem::exists(t.registers("2031.CND")));
}

TEST(StatementFile, NameKeepsOnlyLettersAndDigitsOfTheCode)
{
    struct Case {
        const char* code;
        const char* name;
    };
    // Separators, dots and blanks are dropped, not replaced, so "../../etc/IT 00\TV" shrinks to
    // etcIT00TV and cannot lead to another folder. An empty code is accepted and leaves a name
    // that starts with the underscore.
    const Case cases[] = {
        {"IT00TVB00123X", "IT00TVB00123X_01032025_31032025.pdf"},
        {"  IT00TVB00123X  ", "IT00TVB00123X_01032025_31032025.pdf"},
        {"../../etc/IT 00\\TV", "etcIT00TV_01032025_31032025.pdf"},
        {"", "_01032025_31032025.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString name = StatementFileName(QString::fromLatin1(c.code), day("01/03/2025"), day("31/03/2025"));
        EXPECT_EQ(name, QString::fromLatin1(c.name));
        EXPECT_TRUE(IsPlainFileName(name));
    }
}
