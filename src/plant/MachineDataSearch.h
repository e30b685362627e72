#pragma once

// The searches of the machine data files over a date range: the report of one file's records
// year by year, with its totals, and its CSV copy.

#include "prints/ReportCanvas.h"
#include "prints/ReportFrame.h"
#include "reports/SearchCommon.h"

#include <QString>

#include <filesystem>

namespace plant {

enum class MachineData {
    SentPackaging,     // .SND
    PackagingResults,  // .RCV
    BrewhouseResults,  // .CTR
    SentBrews,         // .CTS
    LabellerJobs,      // .TCH
    Temperatures,      // .TFR
};

struct MachineDataOptions {
    bool labellerCodeColumn = false;     // the labeller's job code in place of the labels per hour
    bool letterTemperatureLines = false; // the sensor column is the brewhouse's
    QString fermenter;                   // the temperature search's filter; blank: every sensor
};

QString MachineDataCaption(MachineData kind);
QString MachineDataCsvName(MachineData kind);
prints::Orientation MachineDataOrientation(MachineData kind);

// The report of the records of LOG/<y>.<ext> dated within the range, both days included, for
// every year of the range (a missing year file is created empty); CSV copy to `csv`. Throws
// store::IoError.
void PrintMachineDataSearch(prints::ReportCanvas& canvas, const std::filesystem::path& logFolder, MachineData kind,
                            const MachineDataOptions& options, const reports::DateRange& range,
                            const std::filesystem::path& csv);

} // namespace plant
