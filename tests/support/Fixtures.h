#pragma once

#include "store/Records.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace store {
class Context;
} // namespace store

namespace testing_support {

// Small fixtures written through the store, the way the program itself writes them.

// A day number from "DD/MM/YYYY".
double day(const char* text);

// A register movement: cleared, dated, given its fields, padded as the registers hold it.
store::MovementRecord movement(int number, const char* date, const char* type,
                               const std::function<void(store::MovementRecord&)>& fields = {});

// REGISTRI/<year>.<ext> written whole, e.g. writeRegister(ctx, "2024", "CTT", {...}).
void writeRegister(const store::Context& ctx, const char* year, const char* ext, const std::vector<store::MovementRecord>& records);
// Every record of REGISTRI/<year>.<ext>, trimmed.
std::vector<store::MovementRecord> readRegister(const store::Context& ctx, const char* year, const char* ext);

// Packaged beer racked inside the warehouse, in `year` (four digits), lot "L1" beer "BIONDA": brewed
// 1000 l at 12 °P on 10/01, 600 l packaged on 20/01 in 20 kegs of 30 l (72 hectolitre-degrees),
// racked on 10/03 into 1800 bottles of 0,33 l: the transfer's unload "I" (number 2), its load "K"
// (594 l, 71,28) and its waste "Z" (6 l, 0,72) carrying the unload's number. The wort left at
// 31/03 is 400 l and 48 hectolitre-degrees: the racking lost packaged beer, not wort.
// Writes <year>.CTT and <year>.CND; `more` records are appended to the packaged register.
void writeRackingExample(const store::Context& ctx, const char* year, const std::vector<store::MovementRecord>& more = {});

// The opening stocks of raw materials of a year (REGISTRI/<year>.GMP), possibly empty.
void writeOpeningMaterials(const store::Context& ctx, const char* year, const std::vector<std::pair<std::string, double>>& stocks);

// A raw-material load or unload of the raw-materials register.
store::MovementRecord load(int number, const char* date, const char* material, double kilograms);
store::MovementRecord unload(int number, const char* date, const char* material, double kilograms, int linkNumber = 0);

// A code table with its structure file (one key field): DATI_GEN/<name>.TAB and .STR.
void writeTable(const store::Context& ctx, const char* name, const std::vector<store::ConfigRecord>& entries);
// The excise rate table ACCISE: each rate in force from its date ("DD/MM/YYYY"), in the order given.
void writeExciseRates(const store::Context& ctx, const std::vector<std::pair<const char*, double>>& rates);
// The raw materials, in the order given.
void writeMaterials(const store::Context& ctx, const std::vector<std::string>& names);

struct BeerTypeFixture {
    int number;
    std::string name;
    double yield = 0;
    double plato = 0;
    std::vector<std::pair<std::string, double>> recipe; // material, quantity per brew
};
// The beer types (PRAZ) and their recipe files.
void writeBeerTypes(const store::Context& ctx, const std::vector<BeerTypeFixture>& types);

} // namespace testing_support
