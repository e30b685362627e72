#pragma once

#include "store/Records.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <filesystem>
#include <optional>
#include <vector>

namespace store {
class Context;
}

namespace kit {

// Deletion of the movements of one register, chosen from a list of a period: the wort register
// ("C"), the raw-materials register ("P"), the packaged-product register ("N"), the advance
// communications ("p"), and the excise records ("T") and corrections ("t") not sent yet.

struct DeletionMode {
    char letter;
    const char* caption;
    const char* extension; // of REGISTRI/<year>.<ext>
    // Dated modes list the records of the period, newest first; the excise modes list every
    // record still pending in file order, the period choosing only the year.
    bool dated;
};

// The mode of a `ModeLetter`; nothing for a letter the screen does not serve.
std::optional<DeletionMode> DeletionModeOf(QStringView letter);

// Whether a record (trimmed) belongs to the mode's list for the period from..to (day numbers).
// A dated record is in the period when it is not before from - 0.1 and not after to + 0.1.
bool IsListedForDeletion(const DeletionMode& mode, const store::MovementRecord& record, double from, double to);

// The list line of a record (trimmed) in the mode's register.
QString DeletionLine(const DeletionMode& mode, const store::MovementRecord& record);

// The period typed on the screen, checked.
enum class PeriodFault {
    None,
    StartNotDate,     // the start field is cleared and gets the focus
    EndNotDate,       // the end field likewise
    StartYearOutside, // a year outside 2000..2100: the focus goes back to the field
    EndYearOutside,
    YearsDiffer,      // shown with kYearsDifferMessage
    EndBeforeStart,
};

struct Period {
    double from = 0;
    double to = 0;
    QString year; // four characters, the end date's
};

struct PeriodCheck {
    PeriodFault fault = PeriodFault::None;
    Period period; // meaningful when there is no fault
};

PeriodCheck CheckDeletionPeriod(QStringView fromText, QStringView toText);

inline const QString kYearsDifferMessage = QStringLiteral("il periodo deve riferirsi allo stesso anno");

// The work file CANCELLA.MOV: the listed records as read from the register, in list order, so
// that line i of the list is record i of the file.
std::filesystem::path DeletionListPath(const store::Context& ctx);

// The screen's list and its deletions, for one showing at a time.
class DeletionByPeriod {
public:
    explicit DeletionByPeriod(store::Context& ctx);

    // A new showing: the mode comes from `ModeLetter` and no period is remembered, so the next
    // period adopted builds the list.
    void start();

    const std::optional<DeletionMode>& mode() const { return mode_; }
    QString caption() const;

    // Adopts a checked period: `WorkingYear` and `LoadedYear` become its year. The list is built
    // again only when a date moved by more than 0.1 day since the last build, so that the ticks
    // survive a check of the same period. True when it was built again. Throws IoError.
    bool adopt(const Period& period);

    const QStringList& lines() const { return lines_; }

    // Deletes the records of the given lines, each from its register under the register's lock,
    // and refreshes the plant exports that the mode's register feeds. Throws IoError; the
    // deletions made until then stay made, and the next period adopted lists the register again.
    void deleteLines(const std::vector<int>& lines);

private:
    void build(const Period& period);
    void deleteOne(const store::MovementRecord& chosen);

    store::Context& ctx_;
    std::optional<DeletionMode> mode_;
    std::optional<Period> built_;
    std::filesystem::path register_; // the file the list was built from
    QStringList lines_;
};

// Deletes the transfer unload numbered `unload` from the packaged-product register `path` with
// the records that belong to it (its load and its waste, `LinkNumber` = `unload`), in one rewrite
// of the file under its lock. Throws IoError; the file is then as it was.
void DeleteTransfer(store::Context& ctx, const std::filesystem::path& path, std::int32_t unload);

// Undoes the correction whose cancelling record is `cancelling`, in one rewrite of the excise
// file `path` under its lock: the cancelling record leaves the file, the corrected record
// (numbered as the cancelling record's `LinkNumber`, `CorrState` "C") gets a blank `CorrState`
// again and the replacement of the same correction (same `LinkNumber`, `CorrState` "R") leaves the
// file. Throws IoError; the file is then as it was.
void UndoCorrection(store::Context& ctx, const std::filesystem::path& path, const store::MovementRecord& cancelling);

} // namespace kit
