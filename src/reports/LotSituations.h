#pragma once

// The situations by lot: for each wort lot and recipe, the wort brewed, packaged, wasted and left
// and the packaged beer that left the brewery and is still in stock (the wort situation from a
// date, the packaging situation up to a date); and the packaged stock at a date in containers, per
// lot, container type, degrees Plato and unit volume. Both keep their entries in a list in the
// order each was first met and add a record to the first entry that matches it.

#include "prints/ReportCanvas.h"
#include "store/Records.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace reports {

// ---- What a packaged-product movement does to a lot ------------------------------------------

enum class PackagedMove {
    Packaging,      // "C"
    FinalWaste,     // "Z" entered on its own: wort lost
    TransferWaste,  // "Z" of a transfer (linked to its unload): beer lost while racking
    Sale,           // "S" sale, "E" e-AD transfer
    Return,         // "R"
    TransferUnload, // "I"
    TransferLoad,   // "K"
    Guarantee,      // "G" deposit, "e" receipt note: no part of a lot's figures
    Other,
};
PackagedMove ClassifyPackaged(const store::MovementRecord& record);

// ---- The wort and packaging situations ---------------------------------------------------------

enum class SituationKind {
    Wort,      // the lots brewed from a date on, up to this year
    Packaging, // the lots with packaged movements in the date's year, up to the date
};

struct SituationFilters {
    QString beer; // trimmed; empty: every recipe
    QString lot;  // trimmed; empty: every lot (the packaging situation only)
};

// One lot and recipe, as the report shows it (after the rounding and the waste adjustment).
struct LotSituation {
    QString lot;
    QString beer;
    double wortLitres = 0;
    double wortDegrees = 0;     // hectolitre-degrees
    double packedLitres = 0;
    double packedDegrees = 0;
    double wasteLitres = 0;
    double wasteDegrees = 0;
    double releasedLitres = 0;  // sold or sent under e-AD, less returned
    double releasedDegrees = 0;
    // The packaged beer in stock, as the packaged register carries it: what was packaged less what
    // was released, less what was lost racking it (a transfer's unload less its load).
    double stockLitres = 0;
    double stockDegrees = 0;
    double excise = 0;

    double wortLitresLeft() const { return wortLitres - packedLitres - wasteLitres; }
    double wortDegreesLeft() const { return wortDegrees - packedDegrees - wasteDegrees; }
};

// The situation's rows, in the order their first record was met. `date` is the from-date of the
// wort situation or the to-date of the packaging one; `thisYear` the last year the wort situation
// reads. A missing register of a year read is created empty. APPOGGIO.DAT of `workFolder` is
// rewritten with the sums as they were gathered. Throws store::IoError.
std::vector<LotSituation> ComputeLotSituation(const std::filesystem::path& registersFolder,
                                              const std::filesystem::path& workFolder, SituationKind kind,
                                              double date, int thisYear, const SituationFilters& filters);

// Draws the situation (landscape) and writes its CSV copy to `csv`. Throws store::IoError.
void PrintLotSituation(prints::ReportCanvas& canvas, SituationKind kind, const QString& dateText,
                       const std::vector<LotSituation>& rows, const std::filesystem::path& csv);

// ---- The packaged stock by lot -----------------------------------------------------------------

struct StockGroup {
    QString lot;
    QString beer;       // of the record that made the group
    std::int32_t container = 0;
    double plato = 0;
    double volume = 0;  // litres a container holds
    std::int32_t loaded = 0;   // packaging and transfer loads
    std::int32_t returned = 0;
    std::int32_t unloaded = 0; // sales, e-AD transfers and transfer unloads

    std::int32_t stock() const { return loaded + returned - unloaded; }
};

// The groups of the packaged movements up to `date` (+ 0.1 day), from the registers of 2019 on
// (missing years skipped), of one lot or all (empty `lot`). APPOGGIO.DAT of `workFolder` is
// rewritten with them. Throws store::IoError.
std::vector<StockGroup> ComputePackagedStock(const std::filesystem::path& registersFolder,
                                             const std::filesystem::path& workFolder, double date, const QString& lot);

// Draws the stock (landscape), leaving out the groups whose stock is 0 unless `showZero`, and
// writes the CSV copy of the printed groups to `csv`. Throws store::IoError.
void PrintPackagedStock(prints::ReportCanvas& canvas, const QString& dateText, const std::vector<StockGroup>& groups,
                        bool showZero, const std::filesystem::path& csv);

} // namespace reports
