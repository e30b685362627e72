/*
 * Builds records and writes whole registers, code tables and recipe files into the folders of a
 * test's context. A record is initialised, filled and then padded, and readRegister trims what it
 * reads so tests can compare plain text. Each write replaces the file, so a second call for the
 * same register or table discards what the first one wrote.
 */
#include "support/Fixtures.h"

#include "store/Context.h"
#include "store/Dates.h"
#include "store/Paths.h"
#include "store/Recipes.h"
#include "store/RecordFile.h"
#include "store/Registers.h"

namespace testing_support {

using namespace store;

// Text that is not a date ends in an exception from value(), not in a wrong day.
double day(const char* text)
{
    return ParseItalianDate(QString::fromLatin1(text)).value();
}

// The callback runs after number, date and type are set, so it can override them, and before
// padding, so it can assign plain text. It is tested first because calling an empty std::function
// throws.
MovementRecord movement(int number, const char* date, const char* type, const std::function<void(MovementRecord&)>& fields)
{
    MovementRecord m;
    InitMovement(m);
    m.Number = number;
    m.DATMOV = day(date);
    m.TIPMOV = type;
    if (fields)
        fields(m);
    PadMovement(m);
    return m;
}

void writeRegister(const Context& ctx, const char* year, const char* ext, const std::vector<MovementRecord>& records)
{
    MovementFile(RegisterPath(ctx.RegistersFolder, QString::fromLatin1(year), QString::fromLatin1(ext))).writeAll(records);
}

std::vector<MovementRecord> readRegister(const Context& ctx, const char* year, const char* ext)
{
    std::vector<MovementRecord> records
        = MovementFile(RegisterPath(ctx.RegistersFolder, QString::fromLatin1(year), QString::fromLatin1(ext))).readAll();
    for (MovementRecord& m : records)
        TrimMovement(m);
    return records;
}

// The packaged records use numbers 1 to 4, so records in `more` need numbers from 5 on to stay
// distinct.
void writeRackingExample(const Context& ctx, const char* year, const std::vector<MovementRecord>& more)
{
    const std::string y(year);
    const auto on = [&](const char* dayMonth) { return std::string(dayMonth) + "/" + y; };
    const auto lot = [](MovementRecord& m) {
        m.LMOSTO = "L1";
        m.TBIRRA = "BIONDA";
    };
    writeRegister(ctx, year, "CTT", {movement(1, on("10/01").c_str(), "C", [&](MovementRecord& m) {
                                          lot(m);
                                          m.NUMDOC = "1";
                                          m.LITRII = 1000;
                                          m.GRAREA = 12;
                                      })});
    // In packaged movements LITPRE is the volume of one container, RESPRE the total litres and
    // LITRII the hectolitre-degrees, whereas LITRII holds litres in the wort record above. For the
    // kegs, 20 x 30 l = 600 l, and 6 hl x 12 = 72.
    const auto containers = [&](MovementRecord& m, int type, int count, double volume, double litres, double degrees) {
        lot(m);
        m.GRAREA = 12;
        m.INIZIO = type;
        m.FINALE = count;
        m.LITPRE = volume;
        m.RESPRE = litres;
        m.LITRII = degrees;
    };
    // The racking balances: 1800 x 0.33 = 594 l loaded and 6 l wasted make the 600 l unloaded, and
    // 71.28 + 0.72 = 72. LinkNumber 2 ties load and waste to the unload, so renumbering that
    // record means changing both links.
    std::vector<MovementRecord> packaged{
        movement(1, on("20/01").c_str(), "C", [&](MovementRecord& m) {
            m.NUMDOC = "1";
            containers(m, 2, 20, 30, 600, 72);
        }),
        movement(2, on("10/03").c_str(), "I", [&](MovementRecord& m) {
            m.NUMDOC = "1";
            containers(m, 2, 20, 30, 600, 72);
        }),
        movement(3, on("10/03").c_str(), "K", [&](MovementRecord& m) {
            m.NUMDOC = "1";
            m.LinkNumber = 2;
            containers(m, 0, 1800, 0.33, 594, 71.28);
        }),
        movement(4, on("10/03").c_str(), "Z", [&](MovementRecord& m) {
            m.NUMDOC = "1";
            m.LinkNumber = 2;
            lot(m);
            m.ELITRI = 6;
            m.LITRII = 0.72;
            m.GRAREA = 12;
        }),
    };
    packaged.insert(packaged.end(), more.begin(), more.end());
    writeRegister(ctx, year, "CND", packaged);
}

// Every stock is dated 1 January of the year. With no stocks the register is still written,
// without records.
void writeOpeningMaterials(const Context& ctx, const char* year, const std::vector<std::pair<std::string, double>>& stocks)
{
    const double first = EncodeDate(QString::fromLatin1(year).toInt(), 1, 1).value();
    std::vector<MovementRecord> records;
    for (const auto& [material, kilograms] : stocks)
        records.push_back(RawMaterialOpeningStock(QString::fromStdString(material), kilograms, first));
    writeRegister(ctx, year, "GMP", records);
}

// The raw-materials register reuses the beer fields: TBIRRA holds the material and LITRII the
// kilograms. Capturing by reference is fine because movement runs the callback before it returns.
MovementRecord load(int number, const char* date, const char* material, double kilograms)
{
    return movement(number, date, "C", [&](MovementRecord& m) {
        m.TBIRRA = material;
        m.LITRII = kilograms;
    });
}

// Differs from a load by type "S" and by the link number, where 0 means no link.
MovementRecord unload(int number, const char* date, const char* material, double kilograms, int linkNumber)
{
    return movement(number, date, "S", [&](MovementRecord& m) {
        m.TBIRRA = material;
        m.LITRII = kilograms;
        m.LinkNumber = linkNumber;
    });
}

// The structure's Number of 1 makes the first text field the whole key. Table and structure are
// written together because the duplicate check reports a missing structure.
void writeTable(const Context& ctx, const char* name, const std::vector<ConfigRecord>& entries)
{
    ConfigRecord structure;
    InitConfigRecord(structure);
    structure.Number = 1;
    structure.ST2250[0] = name;
    PadConfigRecord(structure);
    ConfigFile(TablePath(ctx.DataFolder, QString::fromLatin1(name), u"STR")).writeAll({structure});
    ConfigFile(TablePath(ctx.DataFolder, QString::fromLatin1(name), u"TAB")).writeAll(entries);
}

void writeExciseRates(const Context& ctx, const std::vector<std::pair<const char*, double>>& rates)
{
    std::vector<ConfigRecord> entries;
    for (const auto& [from, rate] : rates) {
        ConfigRecord c;
        InitConfigRecord(c);
        // The size is read before the entry is added, so numbers run 1, 2, 3 in the order given,
        // which need not be that of the dates.
        c.Number = static_cast<std::int32_t>(entries.size()) + 1;
        c.ST2250[0] = "ACCISE";
        c.REALI1[0] = day(from);
        c.REALI1[1] = rate;
        PadConfigRecord(c);
        entries.push_back(c);
    }
    writeTable(ctx, "ACCISE", entries);
}

// Numbers start at 1 and follow the list, so reordering the names changes the number of each
// material.
void writeMaterials(const Context& ctx, const std::vector<std::string>& names)
{
    std::vector<ConfigRecord> entries;
    int number = 0;
    for (const std::string& name : names) {
        ConfigRecord c;
        InitConfigRecord(c);
        c.Number = ++number;
        c.ST1250[0] = name;
        c.ST2250[0] = "MATPRIME";
        PadConfigRecord(c);
        entries.push_back(c);
    }
    writeTable(ctx, "MATPRIME", entries);
}

// Numbers come from the caller here, and each also selects the recipe file. Two types with the
// same number would share one file, and the later recipe would replace the earlier.
void writeBeerTypes(const Context& ctx, const std::vector<BeerTypeFixture>& types)
{
    std::vector<ConfigRecord> entries;
    for (const BeerTypeFixture& b : types) {
        ConfigRecord c;
        InitConfigRecord(c);
        c.Number = b.number;
        c.ST1250[0] = b.name;
        c.ST2250[0] = "PRAZ";
        c.REALI1[0] = b.yield;
        c.REALI1[1] = b.plato;
        PadConfigRecord(c);
        entries.push_back(c);
        std::vector<ConfigRecord> lines;
        for (const auto& [material, quantity] : b.recipe) {
            ConfigRecord line;
            InitConfigRecord(line);
            line.ST1250[0] = material;
            line.REALI1[0] = quantity;
            PadConfigRecord(line);
            lines.push_back(line);
        }
        // Written for a type without recipe lines too, which gives it an empty file.
        ConfigFile(RecipePath(ctx.DataFolder, b.number)).writeAll(lines);
    }
    writeTable(ctx, "PRAZ", entries);
}

} // namespace testing_support
