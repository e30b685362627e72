#pragma once

#include "customs/FlowFile.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <vector>

namespace store {
class Context;
}

namespace customs {

// The upkeep of sent flows: the records of a flow listed and made unsent again, records stamped by
// hand with a flow sent outside the program, and the user's files cleared from the two folders of
// the outside signing program.

// How a record's `FlowDate` must match the flow's date: the re-activation takes the very day
// stamped, the outcome check allows a tenth of a day either way.
enum class FlowDateMatch { Exact, WithinTenthOfDay };

struct FlowRecords {
    QStringList entries;
    std::vector<store::MovementRecord> records; // as read, one per entry
};

// The records of REGISTRI/<year>.DER (created empty when missing) stamped with the flow's number
// and date. A number of 0 or less lists nothing. Entries are numbered from 2 on. Throws IoError.
FlowRecords ListFlowRecords(const store::Context& ctx, const QString& year, double date, int number, FlowDateMatch match);

// The list line of a record of a sent flow.
QString FlowRecordEntry(int counter, const store::MovementRecord& record);

// CANCELLA.MOV in the work folder: the records the re-activation screen lists, in list order.
std::filesystem::path ReactivationListPath(const store::Context& ctx);

// Lists a flow's records for the re-activation and writes them to CANCELLA.MOV. Throws IoError.
QStringList ListRecordsToReactivate(store::Context& ctx, const QString& year, double date, int number);

struct Reactivation {
    int reactivated = 0;
    // The list entries of the ticked records left stamped because a correction replaced them.
    QStringList keptByCorrection;
};

// The records E and R of the ticked entries of CANCELLA.MOV that still bear the stamp they were
// listed with are made unsent (`FlowDate` and `FlowNumber` 0) in REGISTRI/<year>.DER, in one
// rewrite under the register's lock. A record cancelled by a correction keeps its stamp: customs
// holds its correction, and sent again it would declare its period twice. Throws IoError; the
// register is then as it was.
Reactivation ReactivateRecords(store::Context& ctx, const QString& year, const std::vector<int>& ticked);

// What the re-activation screen tells the user afterwards: "RIATTIVAZIONE ESEGUITA" when a record
// was re-activated, then the records kept because a correction replaced them; empty when there is
// nothing to tell.
QString ReactivationMessage(const Reactivation& done);

// The records E and R of the ticked entries of FLUSSATI.DAT get the stamp in REGISTRI/<year>.DER,
// in one rewrite under the register's lock. Returns how many. Throws IoError.
int MarkRecordsAsSent(store::Context& ctx, const QString& year, const FlowStamp& stamp, const std::vector<int>& ticked);

// Why the folder setting `name` (DAFIRMARE or FIRMATI) may not be cleaned, in words for the user;
// empty when it may: not empty, an existing folder, not the root of a file system and none of the
// program's own folders (the program folder, the data folders, the work folder, the archive of
// signed flows and its yearly folders). A relative setting is taken from the program folder.
QString CleanupFolderRefusal(const store::Context& ctx, const QString& name, const QString& setting);

struct CleanupCounts {
    int toSign = 0; // DAFIRMARE
    int signedFiles = 0; // FIRMATI
};

inline const QString kReactivatedMessage = QStringLiteral("RIATTIVAZIONE ESEGUITA");
inline const QString kKeptByCorrectionMessage =
    QStringLiteral("RECORD NON RIATTIVATI PERCHE' GIA' SOSTITUITI DA UNA RETTIFICA:");
QString CleanupMessage(const CleanupCounts& counts);

// Deletes the files whose names begin with the user code lying directly in the signed folder and
// then in the to-sign folder of the signing settings, and shows the counts. Nothing is deleted
// unless the user code is valid and not "0000" and both folders may be cleaned; the message then
// says why before its 0 and 0. Sub-folders and anything that is not a plain file stay. Throws IoError when a file
// cannot be deleted; those deleted until then stay deleted.
CleanupCounts DeleteSignatureFiles(store::Context& ctx);

} // namespace customs
