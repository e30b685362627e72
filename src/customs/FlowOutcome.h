#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

namespace store {
class Context;
} // namespace store

namespace customs {

// The outcome of a flow: after a flow has been sent, the customs agency produces an outcome file
// for it, fetched with `get` and turned into the short readable report DETTAGLI.TXT in the work
// folder. Only a positive outcome lets the flow screens stamp the flow's records as sent.

inline constexpr const char* kDetailsFile = "DETTAGLI.TXT";

// The outcome texts; callers treat any outcome holding "NEGATIVO" as negative.
inline constexpr const char* kOutcomePositive = "ESITO POSITIVO";
inline constexpr const char* kOutcomeRejected = "ESITO NEGATIVO - SCARTATO";
inline constexpr const char* kOutcomeMissing = "ESITO NEGATIVO";

// The outcome file's name: the sent file's name with its 10th character (the "C" of ".C")
// replaced by "J": ABCD1216.C03.p7m gives ABCD1216.J03.p7m, ABCD1216.C03 gives ABCD1216.J03.
QString OutcomeFileName(const QString& sentName);

// The text inside an outcome file: a signed P7M (DER, or DER in base64 or PEM) gives the content
// it wraps; anything else is taken as it is.
QByteArray UnwrapOutcome(const QByteArray& file);

// The report lines and the outcome read from an outcome file's text (code page 1252 lines).
// Warning (" S...") and error (" E...") lines count only after a registration line. Registration
// lines are the other lines holding "ALCOMB" or "ALCODA": columns 28-42 are the registration
// number, column 43 "0" when the file was accepted; a line too short to hold column 43 counts as
// rejected. The outcome is negative when no registration line was read or any of them was
// rejected.
struct ParsedOutcome {
    QStringList lines;
    QString outcome;
};
ParsedOutcome ParseOutcome(const QByteArray& text);

// What an outcome step ends with: the outcome and DETTAGLI.TXT's text for the screen's text area.
struct FlowOutcome {
    QString outcome;
    QString details;
};

// The outcome step of the flow screens: at most three attempts, each `get` bounded by the call
// limit and a failed one followed by the pause and its message. With a service that takes every
// call and never answers, the step ends within 3 x (25 + 15) seconds, two minutes, instead of
// leaving the clerk before a window that looks dead.
inline constexpr int kOutcomeAttempts = 3;
inline constexpr std::chrono::milliseconds kOutcomePause = std::chrono::seconds(15);
inline constexpr std::chrono::milliseconds kOutcomeCallLimit = std::chrono::seconds(25);

// The outcome step of the flow screens, right after a successful send: the outcome of
// `SignedFlowPath`'s file is asked for up to three times, with `pause` and a message after each
// failed attempt; the lines of the outcome are read only once a flow file has been written in
// this run (`FlowWritten`). While it waits for the service or pauses, the windows stay painted and
// take no input. Throws IoError when DETTAGLI.TXT or the attachment cannot be written, read or
// removed.
FlowOutcome FetchOutcome(store::Context& ctx, std::chrono::milliseconds pause = kOutcomePause,
                         std::chrono::milliseconds callLimit = kOutcomeCallLimit);

// The check screen's variant: the outcome of `FlowName`, one attempt, its message at once.
FlowOutcome FetchOutcomeForCheck(store::Context& ctx);

} // namespace customs
