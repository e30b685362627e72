#pragma once

#include "store/FlowNames.h"
#include "store/IoError.h"
#include "store/Records.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace store {
class Context;
}

namespace customs {

// The telematic flow: the text file that carries the unsent excise records E and R to the customs
// agency, its name and number, the list of pending records the user ticks, and the stamps that
// mark the sent records in the excise register.

// A flow operation refused before anything was written or deleted; its text is the message for
// the user. It ends the action as an input/output error does.
class FlowRefused : public store::IoError {
public:
    using store::IoError::IoError;
};

// A day's flows of one user code are numbered 1 to 99: the number is the last two characters of
// the name, so a 100th flow would overwrite the file of the 10th.
inline constexpr int kMaxFlowNumber = 99;

using store::kBadUserCodeMessage;
inline const QString kNothingTickedMessage = QStringLiteral("NON E' STATO SELEZIONATO ALCUN MESSAGGIO");
inline const QString kTooManyFlowsMessage =
    QStringLiteral("ATTENZIONE: IL NUMERO DEL FLUSSO DEVE ESSERE COMPRESO TRA 1 E 99");

// The user code reaches file names and deletions: exactly four capital letters or digits.
using store::IsValidUserCode;
// The trimmed user code of the company data; throws FlowRefused when it is not valid.
QString RequireUserCode(const store::Context& ctx);
// Throws FlowRefused when the number does not fit a flow name (1..99).
void RequireFlowNumber(int number);

// `CODUTE` + MMDD + ".C" + the number on two digits ("ABCD1216.C03"). Throws FlowRefused for a
// bad user code or number.
QString FlowName(const store::Context& ctx, double date, int number);

// One more than the highest number among the files of `folder` whose names begin with the user
// code, the date's month and day and ".C" (signed or not); 1 when there is none or the folder is
// missing. The number is read from the 11th and 12th characters of the name.
int NextFlowNumberIn(const std::filesystem::path& folder, QStringView userCode, double date);
// In the signed folder of the outside signing program (`ApplCfg`.`ST1250`[2]). Throws FlowRefused
// for a bad user code.
int NextFlowNumber(const store::Context& ctx, double date);
// In the program's archive XFIRMA/<yyyy> of the date's year, created when missing.
int NextFlowNumberInArchive(const store::Context& ctx, double date);
std::filesystem::path FlowArchiveFolder(const store::Context& ctx, double date);

// YYYYMMDD; "00000000" for a value that is not a date.
QString DateToYyyymmdd(double date);

// An amount as the flow writes it: 2 decimals, "." as decimal point, no grouping, "-" in front
// when negative.
std::string FlowAmountText(double amount);

// FLUSSATI.DAT in the work folder: copies of the listed records in list order, so that entry k of
// the list is record k of the file.
std::filesystem::path FlowListPath(const store::Context& ctx);

// The pending records of a year's excise register as the flow screens list them.
struct PendingList {
    QString year;        // the year whose register was listed
    QStringList entries; // one per record of FLUSSATI.DAT, all to be ticked
};

// Lists the unsent records (`FlowNumber` 0) of REGISTRI/<year>.DER (created empty when missing),
// leaving out any record cancelled by a correction, and rewrites FLUSSATI.DAT with them. When none is found and `januaryFallback` is still armed,
// it is disarmed and last year's register is listed instead. Throws IoError.
PendingList LoadPendingRecords(store::Context& ctx, const QString& year, bool& januaryFallback);

// Records E (excise summaries) and R (late payments): the only kinds a flow carries.
bool IsExciseRecord(const store::MovementRecord& record);

// A sent record that a correction cancelled (`CorrState` "C"): customs holds it together with the
// cancel record, and the replacement if any, so it is never pending again.
bool IsCancelledByCorrection(const store::MovementRecord& record);

// What the lists of the flow screens say of a record after its year, period and operation:
// " Riepilogo accisa | Importo 1.234,50" or " Ravvedimento | Importo sanzione ...| Importo
// interessi ... | note".
QString ExciseRecordText(const store::MovementRecord& record);

// The list line of an unsent record.
QString PendingEntry(const store::MovementRecord& record);

// The flow stamp.
struct FlowStamp {
    double date = 0;
    int number = 0;
};

// Writes the flow file at `path` from the ticked entries of FLUSSATI.DAT (indices in list order,
// those past the file's end ignored): the copies of the ticked entries get the stamp, the others
// 0, then the header, the summary line and one line per ticked record E or R, in code page 1252
// with CR LF. `OfficeDigits` of the company data is set from its customs office, and `FlowWritten`
// becomes "C" once the writing starts. Throws
// FlowRefused for a bad user code or number or when no record E or R is ticked (nothing written),
// and IoError on a failing read or write.
void WriteFlowFile(store::Context& ctx, const std::filesystem::path& path, const FlowStamp& stamp,
                   const std::vector<int>& ticked);

// The flow file's bytes for given records (the writer's content, for the records already read).
std::string FlowFileContent(const store::UserRecord& company, const QString& recordPrefix, const QString& flowName,
                            const std::vector<store::MovementRecord>& records);

// After a positive outcome: the records of REGISTRI/<year>.DER (the year whose register the list
// was built from) that the stamped copies of FLUSSATI.DAT stand for, and that are still unsent,
// get the copy's stamp. One rewrite of the register under its lock. Returns how many records were
// stamped. Throws IoError; the register is then as it was.
int StampFlowRecords(store::Context& ctx, const QString& year);

// Whether a record of the register is the one a copy stands for: the same number, kind, year and
// period (numbers are unique within one register file only).
bool IsSameRecord(const store::MovementRecord& record, const store::MovementRecord& copy);

// Rewrites REGISTRI/<year>.DER once under its lock: `change` sees every record (trimmed) and
// returns true when it changed it. Untouched records keep their bytes. Returns how many records
// changed; nothing is written when none did. Throws IoError; the register is then as it was.
int RewriteExciseRecords(store::Context& ctx, const QString& year,
                         const std::function<bool(store::MovementRecord&)>& change);

} // namespace customs
