// Opening-stock computation over several years of registers.
#include "store/OpeningStocks.h"

#include "store/Dates.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "store/Registers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace store;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// A day as the number that DATMOV holds, so a test can set the field or compare it directly. The
// opening-stock records are checked against date(year, 1, 1).
double date(int year, int month, int day)
{
    return EncodeDate(year, month, day).value();
}

// A movement as the registers hold it: cleared, given its fields, padded.
MovementRecord mov(const char* type, const std::function<void(MovementRecord&)>& fields)
{
    MovementRecord m;
    // Clearing has to come first, as each caller sets only some of the fields and the rest must
    // not hold leftovers. Padding has to come last, since it works on the texts that the callback
    // has just set.
    InitMovement(m);
    m.TIPMOV = type;
    fields(m);
    PadMovement(m);
    return m;
}

// A raw-material movement reuses the beer fields: TBIRRA holds the name of the material and LITRII
// its kilograms. Type C adds to the stock and S takes from it. LMOSTO is filled in so that a test
// can see that it is not copied into the opening stock.
MovementRecord rawMaterial(const char* type, const char* material, double kilograms)
{
    return mov(type, [&](MovementRecord& m) {
        m.TBIRRA = material;
        m.LITRII = kilograms;
        m.LMOSTO = "VIA";
    });
}

// Here LITRII really is litres. Litres times degrees over 100 gives the hectolitre-degrees that
// the wort tests expect: 1000 l at 12 degrees are 120. A day left at 0 stays 0 in the GMS file,
// because a lot keeps the date of its first brew.
MovementRecord brew(const char* lot, const char* beer, double litres, double degrees, double day = 0)
{
    return mov("C", [&](MovementRecord& m) {
        m.LMOSTO = lot;
        m.TBIRRA = beer;
        m.LITRII = litres;
        m.GRAREA = degrees;
        m.DATMOV = day;
        m.INIZIO = 1000; // counter readings and energy: nothing the stocks look at
        m.FINALE = 2000;
        m.KIWATT = 55;
        m.KILOGR = 7;
    });
}

// A packaged-register movement of `containers` containers of `unitVolume` litres at `degrees`.
struct Packaged {
    // The tests fill this with designated initialisers, which must follow the order of
    // declaration, so moving a member breaks their calls. The defaults put each movement in the
    // same item (lot L1, container 0, 12 degrees, 0.33 l), and a test names only what it changes.
    const char* type = "C";
    const char* lot = "L1";
    const char* beer = "BIONDA";
    std::int32_t container = 0;
    double degrees = 12;
    double unitVolume = 0.33;
    std::int32_t containers = 0;
    // Nothing derives this from the litres and degrees. A test that leaves it at 0 gets an item
    // that can be kept only for its containers.
    double hectolitreDegrees = 0;
    double litres = 0;
    double wasteLitres = 0;
};

// The packaged register gives the shared fields other meanings than the brewing one: INIZIO is the
// container type, FINALE the number of containers, LITRII the hectolitre-degrees, RESPRE the
// litres and ELITRI the wasted litres. Reading LITRII as litres here would be wrong.
MovementRecord packaged(const Packaged& p)
{
    return mov(p.type, [&](MovementRecord& m) {
        m.LMOSTO = p.lot;
        m.TBIRRA = p.beer;
        m.INIZIO = p.container;
        m.GRAREA = p.degrees;
        m.LITPRE = p.unitVolume;
        m.FINALE = p.containers;
        m.LITRII = p.hectolitreDegrees;
        m.RESPRE = p.litres;
        m.ELITRI = p.wasteLitres;
        m.KIWATT = 99; // the excise of the movement: nothing the stocks look at
    });
}

// A registers folder with the files a test writes into it.
struct Registers {
    // Must stay declared before folder: members are initialised in the order of declaration, and
    // folder is built from dir.
    TempDir dir;
    fs::path folder = dir / "REGISTRI";

    Registers() { fs::create_directories(folder); }

    // The year and the extension make the file name: 2021 and "GMS" give REGISTRI/2021.GMS. MPR,
    // CTT and CND are the registers of movements; GMP, GMS and GCN are the opening stocks computed
    // from them.
    fs::path path(int year, const char* extension) const
    {
        return folder / (std::to_string(year) + "." + extension);
    }
    void write(int year, const char* extension, const std::vector<MovementRecord>& records) const
    {
        MovementFile(path(year, extension)).writeAll(records);
    }
    // The records of a file as a reader compares them: trimmed.
    std::vector<MovementRecord> read(int year, const char* extension) const
    {
        std::vector<MovementRecord> records = MovementFile(path(year, extension)).readAll();
        for (MovementRecord& r : records)
            TrimMovement(r);
        return records;
    }
    // The year is the one whose opening stocks are wanted, so the movements that count are those
    // of the years before it. With suspended false the memo has no packaged section, but the GCN
    // file is still written.
    QStringList compute(int year, bool suspended = true) const { return ComputeOpeningStocks(folder, year, suspended); }
};

// Must match the memo's closing line character for character, because section() finds the end of a
// section by comparing whole lines.
const QString kLine = QString(85, u'=');

// The memo lines between a section's title and its closing line.
QStringList section(const QStringList& memo, const QString& title)
{
    // A missing title gives a marker line instead of an empty list, so that a section that is
    // absent cannot pass for one that is there with nothing in it.
    const qsizetype start = memo.indexOf(title);
    if (start < 0)
        return {QStringLiteral("<no section>")};
    // The search starts from the title because the sections all close with the same line. With a
    // title at index 3 and the closing line at 6, mid(4, 2) gives the two lines between; with the
    // closing line at 4 the result is empty.
    const qsizetype end = memo.indexOf(kLine, start);
    return memo.mid(start + 1, end - start - 1);
}

const QString kRawTitle = QStringLiteral("GIACENZE MATERIE PRIME:");
const QString kWortTitle = QStringLiteral("GIACENZE MOSTO:");
const QString kPackagedTitle = QStringLiteral("GIACENZE PRODOTTI CONDIZIONATI:");

// Expects records that were already trimmed by read(), or the keys would carry the padding. The
// map loses the order of the file, and a material found twice keeps only its last quantity, so
// order and number of records have to be checked on the vector.
std::map<std::string, double> materials(const std::vector<MovementRecord>& records)
{
    std::map<std::string, double> stock;
    for (const MovementRecord& r : records)
        stock[r.TBIRRA.str()] = r.LITRII;
    return stock;
}

} // namespace

// Both ends are included: with 2024 as the current year, 2019 and 2024 are allowed, 2018 is too
// early and 2025 is not yet allowed.
TEST(OpeningStocks, TheYearIsAllowedFromTheFirstRegisterYearToTheCurrentOne)
{
    struct Case {
        int year;
        OpeningStocksYear expected;
    };
    const Case cases[] = {
        {2018, OpeningStocksYear::TooEarly},      {2019, OpeningStocksYear::Allowed},
        {2024, OpeningStocksYear::Allowed},       {2025, OpeningStocksYear::NotYetAllowed},
        {0, OpeningStocksYear::TooEarly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(CheckOpeningStocksYear(c.year, 2024), c.expected);
    }
    // Text that is not a whole number gives 0, which the year check then turns down as too early,
    // so bad input needs no separate error. A half-typed "202" is read as 202 and ends the same
    // way.
    EXPECT_EQ(OpeningStocksYearFromText(u"2023"), 2023);
    EXPECT_EQ(OpeningStocksYearFromText(u""), 0);
    EXPECT_EQ(OpeningStocksYearFromText(u"20a3"), 0);
    EXPECT_EQ(CheckOpeningStocksYear(OpeningStocksYearFromText(u"202"), 2024), OpeningStocksYear::TooEarly);
}

TEST(OpeningStocks, TheFirstRegisterYearGetsThreeEmptyFilesAndEmptySections)
{
    Registers r;
    // Movements of the year itself are not carried over into its own opening stocks.
    r.write(2019, "MPR", {rawMaterial("C", "MALTO", 100)});
    r.write(2019, "CTT", {brew("L1", "BIONDA", 1000, 12)});

    const QStringList memo = r.compute(2019);

    for (const char* extension : {"GMP", "GMS", "GCN"}) {
        SCOPED_TRACE(extension);
        ASSERT_TRUE(fs::exists(r.path(2019, extension)));
        EXPECT_EQ(fs::file_size(r.path(2019, extension)), 0u);
    }
    // An empty section still has its title, its closing line and a blank line, three lines in all.
    // Without the suspended regime the last three are gone and the others do not change.
    EXPECT_EQ(memo, (QStringList{kRawTitle, kLine, QString(), kWortTitle, kLine, QString(), kPackagedTitle, kLine,
                                 QString()}));
    EXPECT_EQ(r.compute(2019, false), (QStringList{kRawTitle, kLine, QString(), kWortTitle, kLine, QString()}));
}

TEST(OpeningStocks, RawMaterialsKeepTheirNetQuantityAboveAMillionth)
{
    struct Case {
        const char* material;
        std::vector<std::pair<const char*, double>> movements; // spread over 2020 and 2022
        double expected;                                      // 0: not in the file
    };
    // A quantity of 0.000006 becomes 0.00001 and is kept, while 100.000004 becomes 100 and cancels
    // against the unload of 100. The overdrawn material ends at -2 and is left out, not written as
    // a negative stock. The last case gives 50 - 20.5 + 3.25 = 32.75.
    const Case cases[] = {
        {"LOADED AND UNLOADED", {{"C", 100}, {"S", 100.000001}}, 0},
        // Each quantity is rounded to 5 decimals before it counts.
        {"ROUNDED AWAY", {{"C", 100.000004}, {"S", 100}}, 0},
        {"ROUNDED UP", {{"C", 0.000006}}, 0.00001},
        {"SMALLEST KEPT", {{"C", 0.00001}}, 0.00001},
        {"OVERDRAWN", {{"C", 10}, {"S", 12}}, 0},
        {"OVER THE YEARS", {{"C", 50}, {"S", 20.5}, {"C", 3.25}}, 32.75},
    };
    Registers r;
    std::vector<MovementRecord> year2020;
    std::vector<MovementRecord> year2022;
    // Even positions go to 2020 and odd ones to 2022, so a load and its unload meet only if the
    // quantities are summed over all the years. Sharing one pair of files is possible because each
    // case has a material name of its own.
    for (const Case& c : cases)
        for (std::size_t k = 0; k < c.movements.size(); ++k)
            (k % 2 == 0 ? year2020 : year2022).push_back(rawMaterial(c.movements[k].first, c.material,
                                                                     c.movements[k].second));
    r.write(2020, "MPR", year2020);
    r.write(2022, "MPR", year2022);

    r.compute(2024);

    const std::map<std::string, double> stock = materials(r.read(2024, "GMP"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        // An expected 0 stands for "no record", so the test is for absence, not for a record with
        // quantity 0. In the other branch at() throws on a missing material, where operator[]
        // would quietly add one.
        if (c.expected == 0)
            EXPECT_EQ(stock.count(c.material), 0u);
        else
            EXPECT_DOUBLE_EQ(stock.at(c.material), c.expected);
    }
    // The registers of the years without movements are there now, empty.
    for (int year : {2019, 2021, 2023}) {
        SCOPED_TRACE(year);
        EXPECT_TRUE(fs::exists(r.path(year, "MPR")));
    }
    // The range of years stops at the one before: the 2024 register is not needed for the opening
    // stocks of 2024, so it is not created.
    EXPECT_FALSE(fs::exists(r.path(2024, "MPR")));
}

TEST(OpeningStocks, RawMaterialsAreWrittenAndShownInTheOrderTheyFirstAppear)
{
    Registers r;
    // The stocks left are 2.5 - 0.5 = 2 of LUPPOLO and 300 - 100 = 200 of MALTO PILS. ZUCCHERO
    // appears only in 2021 and so comes third.
    r.write(2020, "MPR", {rawMaterial("C", "LUPPOLO", 2.5), rawMaterial("C", "MALTO PILS", 300)});
    // Names are compared trimmed: the same material typed with a leading blank.
    r.write(2021, "MPR", {rawMaterial("C", "ZUCCHERO", 1234.5), rawMaterial("S", "  MALTO PILS", 100),
                          rawMaterial("S", "LUPPOLO", 0.5)});

    const QStringList memo = r.compute(2023);

    const std::vector<MovementRecord> gmp = r.read(2023, "GMP");
    ASSERT_EQ(gmp.size(), 3u);
    const char* names[] = {"LUPPOLO", "MALTO PILS", "ZUCCHERO"};
    const double quantities[] = {2, 200, 1234.5};
    for (std::size_t k = 0; k < gmp.size(); ++k) {
        SCOPED_TRACE(names[k]);
        EXPECT_EQ(gmp[k].TBIRRA, names[k]);
        EXPECT_DOUBLE_EQ(gmp[k].LITRII, quantities[k]);
        // An opening stock is written as a load (type C) numbered -100 and dated 1 January of its
        // year, whatever the numbers and dates of the movements behind it.
        EXPECT_EQ(gmp[k].Number, -100);
        EXPECT_EQ(gmp[k].TIPMOV, "C");
        EXPECT_EQ(gmp[k].DATMOV, date(2023, 1, 1));
        EXPECT_EQ(gmp[k].LMOSTO, ""); // nothing of the movements comes along
    }
    EXPECT_EQ(section(memo, kRawTitle),
              (QStringList{QStringLiteral("LUPPOLO giacenza: 2"), QStringLiteral("MALTO PILS giacenza: 200"),
                           QStringLiteral("ZUCCHERO giacenza: 1.234,5")}));
}

TEST(OpeningStocks, WortLeftIsWhatWasBrewedLessWhatWasPackagedOrWasted)
{
    Registers r;
    r.write(2021, "CTT", {brew("L1", "BIONDA", 1000, 12, date(2021, 11, 20)), brew("L2", "ROSSA", 1000, 12),
                          brew("L3", "SCURA", 500, 10),
                          mov("S", [](MovementRecord& m) { // a sanitisation: water, not wort
                              // If this counted as a brew, L1 would have 3000 l more. Only the C
                              // movements of the brewing register make wort.
                              m.LMOSTO = "L1";
                              m.LITRII = 3000;
                          })});
    // The second brew of L2 adds 104 hectolitre-degrees to the 120 of the first. The average is
    // 224 / 18 = 12.44, weighted by litres, where the plain mean of 12 and 13 would be 12.5. The
    // other beer name and the date given here must not replace those of the first brew.
    r.write(2022, "CTT", {brew("L2", "ROSSA ALTRA", 800, 13, date(2022, 1, 10)), brew("L4", "BLANCHE", 700, 11)});
    // The 999 values sit in the field that the movement type must not use. Taking ELITRI for the
    // packaging would leave L1 with 1 l instead of 1000 - 600 = 400. L1 also goes from 120 to 48
    // hectolitre-degrees, and L4 from 77 to 66.
    r.write(2022, "CND", {
        // 600 l of L1 packaged: the packaging's litres are in RESPRE.
        packaged({.lot = "L1", .containers = 1200, .hectolitreDegrees = 72, .litres = 600, .wasteLitres = 999}),
        // L3 wasted in full: the waste's litres are in ELITRI.
        packaged({.type = "Z", .lot = "L3", .hectolitreDegrees = 50, .litres = 999, .wasteLitres = 500}),
        // L4 partly wasted.
        packaged({.type = "Z", .lot = "L4", .hectolitreDegrees = 11, .wasteLitres = 100}),
        // A sale uses up no wort.
        packaged({.type = "S", .lot = "L4", .containers = 10, .hectolitreDegrees = 5, .litres = 50}),
        // Nor does the beer lost while racking packaged L1: the transfer's waste, linked to its unload.
        mov("Z", [](MovementRecord& m) {
            m.LMOSTO = "L1";
            // The link is what tells this waste from the waste of wort above. If it were deducted,
            // L1 would end at 394 l and 47.28 hectolitre-degrees.
            m.LinkNumber = 7;
            m.LITRII = 0.72;
            m.ELITRI = 6;
        }),
    });

    const QStringList memo = r.compute(2023);

    const std::vector<MovementRecord> gms = r.read(2023, "GMS");
    // L3 is missing because its 500 l were all wasted. The others stay in the order of their first
    // brew.
    ASSERT_EQ(gms.size(), 3u);
    struct Expected {
        const char* lot;
        const char* beer;
        double litres;
        double hectolitreDegrees;
        double degrees;
        double firstBrew;
    };
    const Expected expected[] = {
        {"L1", "BIONDA", 400, 48, 12.0, date(2021, 11, 20)},
        // Two brews: 1800 l and 224 hectolitre-degrees, 12.44 degrees kept to one decimal; the
        // beer and the date of the first brew.
        {"L2", "ROSSA", 1800, 224, 12.4, 0},
        {"L4", "BLANCHE", 600, 66, 11.0, 0},
    };
    for (std::size_t k = 0; k < gms.size(); ++k) {
        SCOPED_TRACE(expected[k].lot);
        EXPECT_EQ(gms[k].LMOSTO, expected[k].lot);
        EXPECT_EQ(gms[k].TBIRRA, expected[k].beer);
        EXPECT_DOUBLE_EQ(gms[k].LITRII, expected[k].litres);
        // In the GMS file the hectolitre-degrees are in MECUBI, as LITRII is taken by the litres;
        // in the GCN file they are in LITRII.
        EXPECT_DOUBLE_EQ(gms[k].MECUBI, expected[k].hectolitreDegrees);
        EXPECT_DOUBLE_EQ(gms[k].GRAREA, expected[k].degrees);
        EXPECT_EQ(gms[k].DATMOV, expected[k].firstBrew);
        // brew() sets KIWATT to 55 and KILOGR to 7, so zeros here show that the record was built
        // afresh and not copied from a brew.
        EXPECT_EQ(gms[k].KIWATT, 0);
        EXPECT_EQ(gms[k].KILOGR, 0);
        EXPECT_EQ(gms[k].Number, -100);
        EXPECT_EQ(gms[k].TIPMOV, "C");
    }
    EXPECT_EQ(section(memo, kWortTitle),
              (QStringList{
                  QStringLiteral("BIONDA Lotto: L1 Giacenza in Litri: 400 °Pl. medio 12 ettogradi: 48"),
                  QStringLiteral("ROSSA Lotto: L2 Giacenza in Litri: 1.800 °Pl. medio 12,4 ettogradi: 224"),
                  QStringLiteral("BLANCHE Lotto: L4 Giacenza in Litri: 600 °Pl. medio 11 ettogradi: 66"),
              }));
}

TEST(OpeningStocks, WortLotsWithAMillionthOfALitreOrLessAreLeftOut)
{
    Registers r;
    // The limit is strict: 0.000001 l is dropped and 0.000002 l is kept. NONE reaches zero by
    // being packaged in full, 100 l brewed and 100 used.
    r.write(2020, "CTT", {brew("AT", "BIONDA", 0.000001, 12), brew("ABOVE", "BIONDA", 0.000002, 12),
                          brew("NONE", "BIONDA", 100, 12)});
    r.write(2020, "CND", {packaged({.lot = "NONE", .hectolitreDegrees = 12, .litres = 100})});

    r.compute(2021);

    const std::vector<MovementRecord> gms = r.read(2021, "GMS");
    ASSERT_EQ(gms.size(), 1u);
    EXPECT_EQ(gms[0].LMOSTO, "ABOVE");
}

TEST(OpeningStocks, PackagedStockIsKeptPerLotContainerDegreesAndUnitVolume)
{
    Registers r;
    r.write(2021, "CTT", {brew("L1", "BIONDA", 1000, 12)});
    // The two items differ only in unit volume, which is enough to keep them apart. The order in
    // which they are loaded is their order in the GCN file.
    r.write(2021, "CND", {
        packaged({.unitVolume = 0.33, .containers = 1000, .hectolitreDegrees = 39.6, .litres = 330}),
        packaged({.unitVolume = 0.5, .containers = 200, .hectolitreDegrees = 12, .litres = 100}),
    });
    r.write(2022, "CND", {
        // A sale of the 0.33 l bottles lowers only their containers.
        packaged({.type = "S", .unitVolume = 0.33, .containers = 300, .hectolitreDegrees = 11.88, .litres = 99}),
        // Loads add hectolitre-degrees, containers and litres; unloads only take containers.
        packaged({.type = "K", .unitVolume = 0.5, .containers = 10, .hectolitreDegrees = 0.6, .litres = 5}),
        packaged({.type = "R", .unitVolume = 0.5, .containers = 2, .hectolitreDegrees = 0.12, .litres = 1}),
        packaged({.type = "E", .unitVolume = 0.5, .containers = 20, .hectolitreDegrees = 1.2, .litres = 10}),
        packaged({.type = "I", .unitVolume = 0.5, .containers = 30, .hectolitreDegrees = 1.8, .litres = 15}),
        // Guarantees, receipt notes and final waste are no stock movements.
        packaged({.type = "G", .unitVolume = 0.5, .containers = 40}),
        packaged({.type = "e", .unitVolume = 0.5, .containers = 40}),
        packaged({.type = "Z", .unitVolume = 0.5, .containers = 40, .hectolitreDegrees = 1}),
    });

    r.compute(2023);

    const std::vector<MovementRecord> gcn = r.read(2023, "GCN");
    ASSERT_EQ(gcn.size(), 2u);
    EXPECT_EQ(gcn[0].LMOSTO, "L1");
    EXPECT_EQ(gcn[0].TBIRRA, "BIONDA");
    EXPECT_EQ(gcn[0].INIZIO, 0);
    EXPECT_DOUBLE_EQ(gcn[0].GRAREA, 12);
    EXPECT_DOUBLE_EQ(gcn[0].LITPRE, 0.33);
    // The sale takes 300 of the 1000 containers but leaves the 39.6 hectolitre-degrees and the 330
    // l as they were loaded, so in the GCN file these two do not shrink along with the containers.
    EXPECT_EQ(gcn[0].FINALE, 700);
    EXPECT_DOUBLE_EQ(gcn[0].LITRII, 39.6);
    EXPECT_DOUBLE_EQ(gcn[0].RESPRE, 330);
    EXPECT_EQ(gcn[0].DATMOV, date(2023, 1, 1));
    EXPECT_EQ(gcn[0].Number, -100);
    EXPECT_EQ(gcn[0].TIPMOV, "C");

    EXPECT_DOUBLE_EQ(gcn[1].LITPRE, 0.5);
    EXPECT_EQ(gcn[1].FINALE, 200 + 10 + 2 - 20 - 30);
    EXPECT_DOUBLE_EQ(gcn[1].LITRII, 12 + 0.6 + 0.12);
    EXPECT_DOUBLE_EQ(gcn[1].RESPRE, 100 + 5 + 1);
    EXPECT_EQ(gcn[1].KIWATT, 0); // nothing of the movements comes along
}

TEST(OpeningStocks, AMovementJoinsAnItemOnlyWithinTheTolerances)
{
    struct Case {
        const char* name;
        Packaged second; // a load of 5 containers after a load of 10 at 12 degrees, 0.33 l
        bool joins;
    };
    // Degrees may differ by less than 0.06 and the unit volume by about a millionth of a litre;
    // the container type must be equal, and so must the lot once trimmed. Each case changes one of
    // these and leaves the rest at the defaults.
    const Case cases[] = {
        {"degrees 0.059 higher", {.degrees = 12.059, .containers = 5}, true},
        {"degrees 0.059 lower", {.degrees = 11.941, .containers = 5}, true},
        {"degrees 0.061 higher", {.degrees = 12.061, .containers = 5}, false},
        {"unit volume 0.0000009 larger", {.unitVolume = 0.3300009, .containers = 5}, true},
        {"unit volume 0.0000011 larger", {.unitVolume = 0.3300011, .containers = 5}, false},
        {"another container type", {.container = 1, .containers = 5}, false},
        {"the lot with blanks around it", {.lot = " L1 ", .containers = 5}, true},
        {"another lot", {.lot = "L2", .containers = 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Registers r;
        r.write(2020, "CND", {packaged({.containers = 10}), packaged(c.second)});
        r.compute(2021);
        const std::vector<MovementRecord> gcn = r.read(2021, "GCN");
        if (c.joins) {
            ASSERT_EQ(gcn.size(), 1u);
            EXPECT_EQ(gcn[0].FINALE, 15);
            // Joining does not average: the item keeps 12 degrees and 0.33 l even when the second
            // load has 12.059 or 0.3300009.
            EXPECT_DOUBLE_EQ(gcn[0].GRAREA, 12); // the first movement's
            EXPECT_DOUBLE_EQ(gcn[0].LITPRE, 0.33);
        } else {
            ASSERT_EQ(gcn.size(), 2u);
            EXPECT_EQ(gcn[0].FINALE, 10);
            EXPECT_EQ(gcn[1].FINALE, 5);
        }
    }
}

// A bare comparison of the differences with 0.06 would join the pair whose binary difference falls
// just below it. All four pairs must give two items, each with its own degrees.
TEST(OpeningStocks, DegreesExactlySixHundredthsApartAreTwoItems)
{
    // Less than 0.06 joins, as the packaging screens match the same items; the pairs chosen have
    // a binary difference a hair below, at and above 0.06.
    const std::pair<double, double> cases[] = {{5.0, 5.06}, {12.0, 12.06}, {12.0, 11.94}, {0.5, 0.56}};
    for (const auto& [first, second] : cases) {
        SCOPED_TRACE(std::to_string(first) + " and " + std::to_string(second));
        Registers r;
        r.write(2020, "CND", {packaged({.degrees = first, .containers = 10}), packaged({.degrees = second, .containers = 5})});
        r.compute(2021);
        const std::vector<MovementRecord> gcn = r.read(2021, "GCN");
        ASSERT_EQ(gcn.size(), 2u);
        EXPECT_DOUBLE_EQ(gcn[0].GRAREA, first);
        EXPECT_DOUBLE_EQ(gcn[1].GRAREA, second);
    }
}

TEST(OpeningStocks, PackagedItemsAreKeptWithHectolitreDegreesLoadedOrContainersLeft)
{
    struct Case {
        const char* lot;
        std::vector<Packaged> movements;
        bool kept;
        std::int32_t containers;
        double litres;
    };
    // An item is kept if its hectolitre-degrees are above 0.00001 or it has containers left. SOLD
    // FIRST goes from -4 to 6 containers and sums the litres of both movements. ONLY SOLD stays at
    // -4, and the hectolitre-degrees of its sale do not save it. SOLD OUT has no containers left
    // but is kept for the 0.4 loaded.
    const Case cases[] = {
        {"AT", {{.lot = "AT", .hectolitreDegrees = 0.00001}}, false, 0, 0},
        {"ABOVE", {{.lot = "ABOVE", .hectolitreDegrees = 0.00002}}, true, 0, 0},
        {"CONTAINERS", {{.lot = "CONTAINERS", .containers = 1}}, true, 1, 0},
        // Sold before it was packaged: the item starts from the sale, with its litres.
        {"SOLD FIRST", {{.type = "S", .lot = "SOLD FIRST", .containers = 4, .litres = 1.32},
                        {.lot = "SOLD FIRST", .containers = 10, .hectolitreDegrees = 0.4, .litres = 3.3}},
         true, 6, 1.32 + 3.3},
        {"ONLY SOLD", {{.type = "S", .lot = "ONLY SOLD", .containers = 4, .hectolitreDegrees = 1, .litres = 1.32}},
         false, 0, 0},
        {"SOLD OUT", {{.lot = "SOLD OUT", .containers = 10, .hectolitreDegrees = 0.4, .litres = 3.3},
                      {.type = "S", .lot = "SOLD OUT", .containers = 10}},
         true, 0, 3.3},
    };
    // The cases share one register, so each needs its own lot: with the other keys at their
    // defaults, equal lots would merge into one item.
    Registers r;
    std::vector<MovementRecord> records;
    for (const Case& c : cases)
        for (const Packaged& p : c.movements)
            records.push_back(packaged(p));
    r.write(2022, "CND", records);

    r.compute(2023);

    std::map<std::string, MovementRecord> gcn;
    for (const MovementRecord& m : r.read(2023, "GCN"))
        gcn[m.LMOSTO.str()] = m;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lot);
        // The assertion has to come before the lookups below, since operator[] would add an empty
        // record for a missing lot and hide that it is missing.
        ASSERT_EQ(gcn.count(c.lot), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(gcn[c.lot].FINALE, c.containers);
            EXPECT_DOUBLE_EQ(gcn[c.lot].RESPRE, c.litres);
        }
    }
}

TEST(OpeningStocks, ThePackagedSectionIsShownOnlyWhenTheExciseIsPaidAtSale)
{
    Registers r;
    std::vector<MovementRecord> records;
    const char* lots[] = {"B0", "B1", "B2", "B3", "B4", "B5"};
    // The index is the container type, and the count of 1200 + type differs on each line, so a
    // name shown for the wrong type is caught. No hectolitre-degrees are given: the containers
    // alone keep these items.
    for (std::int32_t type = 0; type < 6; ++type)
        records.push_back(packaged({.lot = lots[type], .container = type, .unitVolume = type == 2 ? 20 : 0.33,
                                    .containers = 1200 + type}));
    // a type that is none of the six is named by its number
    records.push_back(packaged({.lot = "BX", .container = -1, .unitVolume = 0.33, .containers = 1300}));
    r.write(2023, "CND", records);

    const QStringList suspended = r.compute(2024, true);
    EXPECT_EQ(section(suspended, kPackagedTitle), (QStringList{
                                                      QStringLiteral("BIONDA Lotto: B0 N. 1.200 Bottiglia da: 0,33"),
                                                      QStringLiteral("BIONDA Lotto: B1 N. 1.201 Lattina da: 0,33"),
                                                      QStringLiteral("BIONDA Lotto: B2 N. 1.202 Fusto da: 20"),
                                                      QStringLiteral("BIONDA Lotto: B3 N. 1.203 Botte da: 0,33"),
                                                      QStringLiteral("BIONDA Lotto: B4 N. 1.204 Tank da: 0,33"),
                                                      QStringLiteral("BIONDA Lotto: B5 N. 1.205 Altro da: 0,33"),
                                                      QStringLiteral("BIONDA Lotto: BX N. 1.300 -1 da: 0,33"),
                                                  }));
    EXPECT_EQ(suspended.mid(suspended.size() - 2), (QStringList{kLine, QString()}));

    // Removing the file of the first run makes sure that the seven records read at the end were
    // written by the second one.
    fs::remove(r.path(2024, "GCN"));
    const QStringList paid = r.compute(2024, false);
    EXPECT_FALSE(paid.contains(kPackagedTitle));
    EXPECT_EQ(paid.last(), QString());
    // The file is written whatever the regime.
    EXPECT_EQ(r.read(2024, "GCN").size(), 7u);
}

TEST(OpeningStocks, EachComputationReplacesTheYearsFilesEvenDamagedOnes)
{
    Registers r;
    r.write(2020, "MPR", {rawMaterial("C", "MALTO", 10)});
    r.write(2021, "GMP", {rawMaterial("C", "STALE", 1), rawMaterial("C", "STALE", 2)});
    // The old contents do not matter to the computation, so a file that could not be read as
    // records must not stop it from being replaced.
    testing_support::writeBytes(r.path(2021, "GMS"), std::string(700, 'x')); // not a whole number of records
    // No packaged movement exists before 2021, so this record must vanish: opening stocks are
    // summed from the movements, not from an earlier GCN file.
    r.write(2021, "GCN", {packaged({.containers = 5})});

    r.compute(2021);

    const std::vector<MovementRecord> gmp = r.read(2021, "GMP");
    ASSERT_EQ(gmp.size(), 1u);
    EXPECT_EQ(gmp[0].TBIRRA, "MALTO");
    EXPECT_EQ(fs::file_size(r.path(2021, "GMS")), 0u);
    EXPECT_EQ(fs::file_size(r.path(2021, "GCN")), 0u);
}

TEST(OpeningStocks, AFailureStopsTheComputationAndKeepsWhatWasWritten)
{
    Registers r;
    r.write(2020, "MPR", {rawMaterial("C", "MALTO", 10)});
    // A folder with the name of the register makes reading it fail with an IoError.
    fs::create_directories(r.path(2020, "CND")); // a packaged-product register that cannot be read

    EXPECT_THROW(r.compute(2021), IoError);

    // This fixes the order of work. The raw materials are written before the packaged register is
    // read; the wort stocks need that register to know what was used, so neither GMS nor GCN is
    // reached. What was already written is not undone.
    EXPECT_EQ(r.read(2021, "GMP").size(), 1u);
    EXPECT_FALSE(fs::exists(r.path(2021, "GMS")));
    EXPECT_FALSE(fs::exists(r.path(2021, "GCN")));
}
