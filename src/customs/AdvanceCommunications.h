#pragma once

// Advance communications of brews: the announcements kept in REGISTRI/<yyyy>.PRV (yyyy the year
// of the production date) in order of their yearly number, and the letter that carries one to
// the customs office.
//
// Fields of a communication: `DATMOV` production date, `NUMDOC` start time "HH:MM", `NUMCTT`
// yearly number, `TBIRRA` beer type, `GRAPRE` expected degrees Plato, `LITPRE` expected litres
// of wort, `ANNOTA` note, `DATPRE` and `LMOSTO` date and time of sending by certified mail
// (`DATPRE` below 10000: not sent).

#include "customs/LetterRenderer.h"
#include "store/Records.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>

namespace store {
class Context;
}

namespace customs {

inline const QString kLastAdvanceUnsent = QStringLiteral("Attenzione, l'ultima preventiva prima di questa non risulta inviata");
inline const QString kProductionDateNotAhead =
    QStringLiteral("ATTENZIONE, la data di produzione dovrebbe essere successiva alla data odierna");
inline const QString kTimeFormat = QStringLiteral("FORMATO DELL'ORARIO NON AMMESSO");
inline const QString kHoursRange = QStringLiteral("INDICARE UN VALORE COMPRESO TRA 00 e 23");
inline const QString kMinutesRange = QStringLiteral("INDICARE UN VALORE COMPRESO TRA 0 e 59");
inline const QString kAdvanceNumberTaken = QStringLiteral("ATTENZIONE, il numero della preventiva è già in memoria");

// A communication counts as sent once its sending date is stamped.
inline constexpr double kSentStampFloor = 10000;

// REGISTRI/<yyyy>.PRV for a production date.
std::filesystem::path AdvanceRegister(const std::filesystem::path& registersFolder, double productionDate);

// The yearly number proposed for a communication of `productionDate` (a whole day): one above the
// number of the last record, in file order, dated on or before that day; 1 when there is none.
// `lastUnsent` tells whether the file's last record, whatever its date, has not been sent. The
// year's file is created empty when missing. Throws store::IoError.
struct AdvanceNumberProposal {
    std::int32_t number = 1;
    bool lastUnsent = false;
};
AdvanceNumberProposal ProposeAdvanceNumber(const std::filesystem::path& registersFolder, double productionDate);

// Whether the year of `productionDate` already holds a communication numbered `number` (the
// file is created empty when missing). Throws store::IoError.
bool AdvanceNumberInUse(const std::filesystem::path& registersFolder, double productionDate, std::int32_t number);

// Whether a production date deserves the warning: it is not after today. Whole days are compared,
// so tomorrow never warns, whatever the time of day.
bool ProductionDateNotAhead(double productionDate, double today);

// The start time as typed ("HH:MM"), trimmed: its character pattern, then the hour and the
// minutes. `messages` holds what to show, in order.
struct StartTimeCheck {
    bool passed = false;
    QStringList messages;
};
StartTimeCheck CheckStartTime(const QString& text);

// Saves the communication in `MovEdit` into the year of its production date, numbered one above
// the highest number in that file and placed before the first record with a higher yearly number
// (after those with the same one). A modification replaces `MovChosen`: within one year in a
// single rewrite; into another year the new record is written first and the old one removed
// after, so a failure can leave it twice but never lose it. Afterwards `MovChosen` is the saved
// record. Throws store::IoError.
void SaveAdvanceCommunication(store::Context& ctx, bool modification);

// <program folder>/PREVENTIVE/<yyyy>/<NUMCTT>.PDF.
std::filesystem::path AdvanceLetterPath(const std::filesystem::path& programFolder, const store::MovementRecord& m);

// The letter of a communication (its note included) on a letter page; false, drawing nothing, when
// the page is not an A4 sheet.
bool DrawAdvanceLetter(prints::ReportCanvas& canvas, const store::UserRecord& company, const QImage& signature,
                       const store::MovementRecord& m);

// Renders the letter of `m` into its PDF, creating the folders; false when the page check failed
// (nothing drawn). Throws store::IoError.
bool WriteAdvanceLetter(const store::Context& ctx, const store::MovementRecord& m);

} // namespace customs
