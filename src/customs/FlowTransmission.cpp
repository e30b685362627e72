/*
 * Carries a signed flow from the wait for its file to the stamping of its records. SignedFileWait
 * polls for the file and calls back when it appears; SendFlow then puts it, fetches the outcome
 * and stamps, treating errors differently before and after delivery. PrintFlowText puts a screen's
 * text on paper.
 */
#include "customs/FlowTransmission.h"

#include "customs/CustomsWebService.h"
#include "customs/FlowFile.h"
#include "customs/FlowOutcome.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/IoError.h"

#include <QFileInfo>
#include <QFont>
#include <QPrinter>
#include <QTextDocument>
#include <QTimer>

namespace customs {

bool IsNegativeOutcome(const QString& outcome)
{
    return outcome.contains(QStringLiteral("NEGATIVO"));
}

FlowSendResult SendFlow(store::Context& ctx, bool production, const std::optional<QString>& stampYear,
                        std::chrono::milliseconds pause)
{
    FlowSendResult result;
    // Set before the send and left in the context, so the outcome is asked for with the same
    // choice of endpoint.
    ctx.UseProductionEndpoint = production;
    // Outside the try on purpose: an IoError here reaches the caller, as nothing has been
    // delivered yet.
    result.sent = SendSignedFile(ctx);
    if (!result.sent)
        return result;
    // From here on the flow is at customs, whatever fails: the caller must know it was sent.
    try {
        const FlowOutcome outcome = FetchOutcome(ctx, pause);
        // Stored before the stamping, so the outcome and its details survive when the stamping
        // throws; `stamped` then stays 0.
        result.outcome = outcome.outcome;
        result.details = outcome.details;
        if (stampYear && !IsNegativeOutcome(result.outcome))
            result.stamped = StampFlowRecords(ctx, *stampYear);
    } catch (const store::IoError& error) {
        result.unfinished = error.text();
    }
    return result;
}

QString DeliveredButUnfinishedMessage(const QString& flowName, const QString& reason)
{
    return QStringLiteral("Il flusso ") + flowName
        + QStringLiteral(" è stato consegnato alla dogana: NON inviarlo di nuovo.\r\r"
                         "L'esito o la registrazione dell'invio non sono stati completati: ")
        + reason
        + QStringLiteral("\r\rCompleta il lavoro con \"Verifica l'esito d'invio di un flusso\" e "
                         "\"Segna una comunicazione come inviata\".");
}

SignedFileWait::SignedFileWait(QObject* parent) : QObject(parent), timer_(new QTimer(this))
{
    timer_->setInterval(kInterval);
    connect(timer_, &QTimer::timeout, this, &SignedFileWait::tick);
}

void SignedFileWait::start(const std::filesystem::path& path, std::function<void(int)> round, std::function<void()> found)
{
    path_ = path;
    round_ = std::move(round);
    found_ = std::move(found);
    rounds_ = 0;
    // The timer runs before the first round is announced, so a `round` callback that calls stop()
    // really ends the wait. Round 1 is announced at once, the first look comes 2 seconds later,
    // and a miss then announces round 2.
    timer_->start();
    if (round_)
        round_(++rounds_);
}

void SignedFileWait::stop()
{
    timer_->stop();
}

bool SignedFileWait::running() const
{
    return timer_->isActive();
}

void SignedFileWait::tick()
{
    // Only a file counts; a folder of that name keeps the wait going.
    if (QFileInfo(store::PathText(path_)).isFile()) {
        // Stopped before anything follows: what follows may show messages, whose event loops
        // would otherwise run further rounds.
        timer_->stop();
        if (found_)
            found_();
        return;
    }
    if (round_)
        round_(++rounds_);
}

bool PrintFlowText(store::Context& ctx, const QString& title, const std::function<QString()>& text)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    if (!ctx.prompt().choosePrinter(printer))
        return false;
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Courier New"), 10));
    // The text is taken here, after the dialog, so it is the text as it stands when printing
    // starts.
    document.setPlainText(text());
    document.print(&printer);
    return true;
}

} // namespace customs
