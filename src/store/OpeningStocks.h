#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <filesystem>

namespace store {

// The registers are kept in this program from this year on: opening stocks carry over the
// movements of this year and the following ones, and no earlier year can be computed.
inline constexpr int kFirstRegisterYear = 2019;

// Whether the opening stocks of `year` may be computed today.
enum class OpeningStocksYear {
    Allowed,       // from the first register year to the current year
    NotYetAllowed, // a year after the current one: the user is told
    TooEarly,      // before the first register year: refused without a word
};
OpeningStocksYear CheckOpeningStocksYear(int year, int currentYear);

// The year as typed in a four-digit field; 0 (too early) for anything that is not a number.
int OpeningStocksYearFromText(QStringView typed);

// Computes the stocks at 1 January of `year` from every register of the years before it (from
// the first register year on) and writes them, each file replaced whole and atomically, to
// REGISTRI/<year>.GMP (raw materials), .GMS (wort not yet packaged or wasted) and .GCN (packaged
// product). A missing raw-materials register of a scanned year is created empty; a missing wort
// or packaged-product register counts as empty.
//
// Returns the lines of the summary shown to the user: raw materials, wort and, only when the
// brewery pays the excise at sale (`suspendedRegime`, regime "S"), the packaged product.
//
// Throws IoError; the files already written by then stay written. The caller has checked the
// year (CheckOpeningStocksYear).
QStringList ComputeOpeningStocks(const std::filesystem::path& registersFolder, int year, bool suspendedRegime);

} // namespace store
