#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

class QTimer;

namespace store {
class Context;
}

namespace customs {

// The last steps of a flow, shared by the flow screens: waiting for the signed file, sending it to
// the customs web service, fetching the outcome and, on a positive one, stamping the flow's records.

// Callers treat any outcome holding "NEGATIVO" as negative (a missing outcome is one).
bool IsNegativeOutcome(const QString& outcome);

struct FlowSendResult {
    bool sent = false;  // the service said it took the file
    QString outcome;    // empty when nothing was sent
    QString details;    // DETTAGLI.TXT's text, for the screen's text area
    int stamped = 0;    // records marked as sent
    // Why the outcome or the stamping failed after the service took the file; empty when they did
    // not. The flow has reached customs all the same: it must not be put again.
    QString unfinished;
};

// Sends the signed flow `SignedFlowPath` to the production endpoint or the test one and, once the
// service took it, fetches its outcome (`pause` between failed attempts). With `stampYear`, a
// positive outcome stamps the flow's records in that year's excise register (the year the list
// was built from). Throws IoError only before the flow is put (the signed file unreadable); an
// error after the service took it (DETTAGLI.TXT or the register not writable) is returned in
// `unfinished`, with `sent` set.
FlowSendResult SendFlow(store::Context& ctx, bool production, const std::optional<QString>& stampYear,
                        std::chrono::milliseconds pause);

// What the clerk is told when the production service took the flow `flowName` but its outcome or
// its stamping failed (`reason`): the flow was delivered, and two other screens finish the work.
QString DeliveredButUnfinishedMessage(const QString& flowName, const QString& reason);

// The wait for a signed file: every 2 seconds on the GUI thread it looks whether the file is there
// and, once it is, stops and says so. It stops as well when told to or when its owner goes, so a
// screen that closes ends the wait and nothing follows.
class SignedFileWait final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kInterval{2000};

    explicit SignedFileWait(QObject* parent = nullptr);

    // Starts (or starts again) waiting for `path`; `round` is told each round's count from 1 before
    // it looks, `found` once when the file is there.
    void start(const std::filesystem::path& path, std::function<void(int round)> round, std::function<void()> found);
    void stop();
    bool running() const;

private:
    void tick();

    QTimer* timer_ = nullptr;
    std::filesystem::path path_;
    std::function<void(int)> round_;
    std::function<void()> found_;
    int rounds_ = 0;
};

// Prints a text area's text on the printer chosen in the print dialog, with `title` as the print
// job's name; `text` is asked for once the dialog was confirmed. Nothing is printed when the dialog
// is cancelled. True when it printed.
bool PrintFlowText(store::Context& ctx, const QString& title, const std::function<QString()>& text);

} // namespace customs
