#pragma once

// The search of one year's excise records: the records E (excise of a tax period) or the records R
// (late-payment corrections) of a range of tax periods, with the flow that sent each; cancelled
// records and cancel operations are printed struck out.

#include "prints/ReportCanvas.h"
#include "store/Records.h"

#include <QString>

#include <filesystem>

namespace reports {

// What to list: the year's records of one kind whose period lies between two periods, both
// included. Periods are compared as numbers: 1 to 11 the months, 21 and 22 the halves of December.
struct ExciseQuery {
    int year = 0;
    int fromPeriod = 0;
    int toPeriod = 0;
    bool lateRecords = false; // records R; records E otherwise

    QString kind() const { return lateRecords ? QStringLiteral("R") : QStringLiteral("E"); }
};

// The field a failed check sends the focus to.
enum class ExciseField { None, Year, FromPeriod, ToPeriod };

struct ExciseCheck {
    ExciseField fault = ExciseField::None;
    ExciseQuery query; // meaningful when fault is None; its year also after a period's fault

    bool ok() const { return fault == ExciseField::None; }
};

// The checks of the search, silent: the year a whole number from 2000 to 2100, the to-period from
// 1 to 22, the to-period not before the from-period. A from-period that is not a number counts
// as 0; one outside 1..22 only narrows the list.
ExciseCheck CheckExciseSearch(const QString& yearText, const QString& fromText, const QString& toText,
                              bool lateRecords);

// The flow cell of a record: the flow file's suffix ("0315.C07") when it was sent, else a blank.
QString ExciseFlowCell(const store::MovementRecord& record);

// True for a record cancelled by a correction or a cancel operation: printed struck out.
bool ExciseStruckOut(const store::MovementRecord& record);

// The report of the query from REGISTRI/<year>.DER (created empty when missing) and its CSV copy
// at `csv`. Throws store::IoError.
void PrintExciseSearch(prints::ReportCanvas& canvas, const std::filesystem::path& registersFolder,
                       const ExciseQuery& query, const QString& title, const std::filesystem::path& csv);

} // namespace reports
