#pragma once

// The search of the packaged-product register: the movements of a date range, across the yearly
// files it spans, filtered by kind, beer type, lot, container type, degrees Plato and unit volume,
// with signed litres and hectolitre-degrees and a totals line; CSV copy RICERCA_CONDIZIONATI.CSV.

#include "prints/ReportCanvas.h"
#include "reports/SearchCommon.h"
#include "store/Records.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

namespace reports {

// The kinds of movement of the "Tipologia di movimento" choice, in its order.
enum class PackagedKind { All = 0, Packaging = 1, Waste = 2, Transfers = 3, SalesAndReturns = 4 };
QStringList PackagedKindCaptions();

// The container choice "Tipo contenitore": 0 to 5 the container types, 6 all, 7 bulk (final waste).
inline constexpr int kAllContainers = 6;
inline constexpr int kBulk = 7;
QStringList ContainerChoiceCaptions();

struct PackagedFilters {
    int kind = 0;
    QString beer = {}; // as typed; blank (or starting with a blank): every beer type
    QString lot = {};  // trimmed; blank: every lot
    int container = kAllContainers;
    double plato = 0;  // 0: all
    double volume = 0; // 0: all
};

// Whether a record of the register is listed (the date range included).
bool PackagedListed(const store::MovementRecord& record, const PackagedFilters& filters, const DateRange& range);

// What a listed record shows: the type letter, its signed figures and the prefixed note.
struct PackagedRow {
    QString type;           // "S", "C", "Z"
    double litres = 0;      // signed
    double degrees = 0;     // hectolitre-degrees, signed
    double waste = 0;       // waste litres
    int containers = 0;     // what the row adds to the container total
    QString container;      // the container's name, "sfuso" for a final waste
    QString note;
};
PackagedRow BuildPackagedRow(const store::MovementRecord& record);

// The report's title.
QString PackagedSearchTitle(const DateRange& range, int kind);

// Reads the registers of the range and draws the report, writing its CSV copy to `csv`. Throws
// store::IoError.
void PrintPackagedSearch(prints::ReportCanvas& canvas, const std::filesystem::path& registersFolder,
                         const PackagedFilters& filters, const DateRange& range, const std::filesystem::path& csv);

} // namespace reports
