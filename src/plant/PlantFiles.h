#pragma once

// The text files the brewery's machines write for the program, and their import into the yearly
// machine data files LOG/<yyyy>.<ext>. Every import can run any number of times: a row already
// filed (same key) is not filed again.

#include "store/Records.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <vector>

namespace store {
class Context;
}

namespace plant {

// The plant files and what each row becomes.
enum class PlantFile {
    OrdersSent,       // LOG/DATASEND.CSV, orders sent to the packaging line -> .SND
    PackagingResults, // LOG/DATA.CSV, results of the packaging line -> .RCV
    BrewsSent,        // LOG/DATAINVIATI.CSV, brews sent to the brewhouse -> .CTS
    BrewsMade,        // LOG/DATACOTTA.CSV, brews made by the brewhouse -> .CTR
    LabellerJobs,     // temp.txt of the work folder, the labeller's job report -> .TCH
    Temperatures,     // LOG/<yyyy>/FERM.CSV, the fermenters' temperature log -> <yyyy>.TFR
};

// The rows of a plant file's content, in file order, each cleared and filled as its file's layout
// says (not yet padded). Lines that fail the file's line filter are skipped, and so is a last line
// the plant program has not ended yet (not for temp.txt, which the program writes itself). For the
// files whose unreadable date stops the import (brews sent and made, labeller jobs) such a line
// throws store::IoError naming the text; for the orders sent it becomes today. A temperature line or
// a packaging result whose date cannot be read is handed to `unreadable` when given (otherwise
// skipped): it is never filed.
std::vector<store::MovementRecord> ReadPlantRows(const store::Context& ctx, PlantFile file, const QByteArray& content,
                                                 std::vector<QByteArray>* unreadable = nullptr);

// The lines of a file's content without their line ends. With `completeOnly` a last line that has no
// line end yet is left out: the plant program may still be writing it.
std::vector<QByteArray> ContentLines(const QByteArray& content, bool completeOnly);

// Files the rows into LOG/<year of DATMOV>.<ext of `file`>, each only when no record of that file
// (nor a row filed before it) has its key; files created when missing. The number of rows filed.
// Throws store::IoError.
int FileMachineData(const store::Context& ctx, PlantFile file, const std::vector<store::MovementRecord>& rows);

// The imports. Each reads whatever the files hold at that moment and throws store::IoError when a
// file cannot be read or written, or (see ReadPlantRows) on an unreadable date.
void ImportPackagingPlcData(store::Context& ctx); // DATASEND.CSV, then DATA.CSV
void ImportBrewhousePlcData(store::Context& ctx); // DATAINVIATI.CSV, then DATACOTTA.CSV
void ImportLabellerData(store::Context& ctx);     // temp.txt of the work folder
// LOG/<last year>/FERM.CSV into <last year>.TFR, then this year's. The number of temperatures filed.
std::size_t ImportTemperatures(store::Context& ctx);
// The menu's load of the temperatures: the import, and when it filed nothing a message that says
// why (no temperature log in the year folders, or nothing new in it).
void LoadTemperatures(store::Context& ctx);

// The packaging results of LOG/DATA.CSV that are not filed because a date of theirs cannot be
// read: each line as the plant wrote it and its order number as it would be filed.
struct UnreadableResult {
    QByteArray line;
    QString order;
};
std::vector<UnreadableResult> UnreadablePackagingResults(const store::Context& ctx);

// One year's temperature log. FERM.CSV is first renamed to FermPendingName beside it, so the plant
// program starts a new FERM.CSV for the lines that follow; the pending copy is removed only once all
// its lines are in the .TFR file (a copy left by an import that failed is filed first, the next
// time). A last line without its line end waits in the pending copy, and the lines of the next
// FERM.CSV go on after it. Lines whose date cannot be read go to FermUnreadableName beside it, so
// no line is lost.
// The number of temperatures filed.
std::size_t ImportTemperatureYear(store::Context& ctx, int year);
inline constexpr const char* FermPendingName = "FERM_IN_IMPORTAZIONE.CSV";
inline constexpr const char* FermUnreadableName = "FERM_RIGHE_NON_LETTE.CSV";

// The folder of a year's temperature log, LOG/<yyyy>. Throws store::IoError on a year out of range.
std::filesystem::path TemperatureFolder(const store::Context& ctx, int year);

} // namespace plant
