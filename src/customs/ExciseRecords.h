#pragma once

#include "store/Records.h"

#include <QString>
#include <QStringView>

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace store {
class Context;
}

namespace customs {

// The excise records of a year live in REGISTRI/<yyyy>.DER, in period order: records E (the
// excise summary of a tax period) and records R (a late payment of a period). A record is sent
// by a telematic flow; once sent it is never edited again but corrected by a cancel record
// ("C"), followed for a modification by a replacement record ("R"), both linked to it and sent
// by a later flow.

inline constexpr std::string_view kSummaryKind = "E";
inline constexpr std::string_view kLatePaymentKind = "R";

// The records of a register of a year (REGISTRI/<year>.<ext>), trimmed for comparison; the file
// is created empty when missing. Throws store::IoError.
std::vector<store::MovementRecord> ReadYearRegister(const store::Context& ctx, QStringView year, QStringView extension);

// A record of `kind` that is an insert (a normal or replacement record) no correction has cancelled:
// the one that stands for its period, sent or not.
bool IsLiveInsert(const store::MovementRecord& record, std::string_view kind);

// The reference years the two screens take.
inline constexpr int kFirstSummaryYear = 2019;
inline constexpr int kFirstLatePaymentYear = 2008;
inline constexpr int kLastExciseYear = 2060;

// The year a new summary starts from: this year, except in January while last year's excise
// records are not empty and hold no record at all for the second half of December, whose summary
// is then still to be made. Throws store::IoError when last year's records cannot be read.
QString SummaryOpeningYear(const store::Context& ctx);

// The period a new summary of `year` is proposed for: the one after the period of the last
// uncancelled insert record E in the file ("01" when there is none), the first half of December
// after November, and the second half again after it. The year's excise records are created
// empty when missing. Throws store::IoError.
QString ProposedNextPeriod(const store::Context& ctx, QStringView year);

// The name shown beside a period: "Marzo - 2024".
QString PeriodCaption(int code, QStringView year);

// The period field as the two screens check it.
struct PeriodCheck {
    std::optional<int> code;    // nothing when the text is not a period
    // For a new record only: the first uncancelled insert record of the same kind and period,
    // sent or not. A sent one refuses the period; an unsent one is what the new record replaces.
    std::optional<store::MovementRecord> existing;

    bool alreadySent() const { return existing && existing->FlowNumber > 0; }
};

// Checks the typed period ("3" and "03" are March; 12, 0, 20 and 23 are no period). For a new
// record of `kind` ("E" or "R") the year's excise records are searched for one of the period
// (created empty when missing). Throws store::IoError.
PeriodCheck CheckExcisePeriod(const store::Context& ctx, QStringView typed, QStringView year, std::string_view kind,
                              bool newRecord);

// The excise of a period: every movement of the year's packaged-product register dated within
// the period (first and last day included), whatever its type, each amount rounded to 5 decimals;
// returns carry a negative excise and reduce it. The register is created empty when missing.
// Throws store::IoError.
double SumPeriodExcise(const store::Context& ctx, QStringView year, int code);

// Corrects the sent record `MovChosen` in the excise records `path`, under the file's lock and in
// one atomic rewrite: the record is marked cancelled ("C"); right after it comes an unsent cancel
// record, a copy of it numbered highest + 1 carrying the note of `MovEdit`; for a modification the
// screen's record `MovEdit` follows as the replacement, numbered highest + 2. Both are linked to
// the corrected record. False, with nothing written, when the record is no longer in the file.
// Throws store::IoError; the file is then as it was and the lock released.
enum class Correction { Cancel, Modify };
bool SaveExciseCorrection(store::Context& ctx, const std::filesystem::path& path, Correction correction);

// The flow screen a saved summary hands over to: the one with integrated signing when the signing
// settings ask for it and the signing module is in the program folder, otherwise the one that
// works with an outside signing program.
QString FlowScreenName(const store::Context& ctx);

// After a summary is saved: the flow screen for the year just saved (`WorkingYear` := `ChosenYear`).
// Nothing is shown while the program has no such screen.
void OpenFlowScreen(store::Context& ctx);

} // namespace customs
