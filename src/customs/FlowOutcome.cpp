/*
 * Asks the customs service for a flow's outcome and reduces the reply to a verdict and readable
 * lines. FetchOutcome and FetchOutcomeForCheck each fill a Step and hand it to runStep, which
 * writes a provisional report, calls the service and then looks for the attachment file. What it
 * finds there goes through UnwrapOutcome and ParseOutcome. The reply is picked up from that file
 * in the work folder and not from the call itself, so an old attachment has to be gone before the
 * first attempt.
 */
#include "customs/FlowOutcome.h"

#include "customs/CustomsWebService.h"
#include "platform/Prompt.h"
#include "platform/Waiting.h"
#include "store/Context.h"
#include "store/Cp1252.h"
#include "store/FileIo.h"
#include "store/IoError.h"

#include <QFile>

#include <openssl/cms.h>
#include <openssl/objects.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace customs {

namespace {

const QString kNoDetails = QStringLiteral(" -- DETTAGLI NON PERVENUTI DAL WEBSERVICE -- ");
const QString kFlowHint = QStringLiteral("    Interroga il sistema telematico doganale E.D.I. per l'esito. ");
const QString kCheckHint = QStringLiteral(
    "    Usa la funzione INTERROGAZIONE sul sito EDI REALE per verificare che il flusso sia stato acquisito. ");
const QString kCheckRetry = QStringLiteral(
    "Tentativo di prelievo esito senza risposta, attendi qualche secondo prima di fare il prossimo tentativo");

struct CmsFree {
    void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};

// The content of a CMS signed-data structure in DER; nothing when it is not one or holds none.
std::optional<QByteArray> signedContent(const QByteArray& der)
{
    // 0x30 is the tag of an ASN.1 SEQUENCE, with which a CMS structure in DER starts; plain text
    // and base64 are mostly turned away here without a parse.
    if (der.isEmpty() || der.front() != '\x30')
        return std::nullopt;
    // The decoder advances the pointer it is given, so it gets a separate cursor.
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<CMS_ContentInfo, CmsFree> cms(d2i_CMS_ContentInfo(nullptr, &cursor, der.size()));
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
        return std::nullopt;
    // The content pointer is null when the signature is detached. It stays owned by `cms`, so the
    // bytes are copied out before the structure is freed on return.
    ASN1_OCTET_STRING** content = CMS_get0_content(cms.get());
    if (!content || !*content)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(*content)), ASN1_STRING_length(*content));
}

// DER kept as base64 text, with or without PEM armour lines.
std::optional<QByteArray> base64Der(const QByteArray& file)
{
    QByteArray compact;
    compact.reserve(file.size());
    for (const QByteArray& line : file.split('\n')) {
        // Trimming also takes off the CR of CRLF files; the strict decoding below would fail on
        // it.
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("-----"))
            continue;
        compact += trimmed;
    }
    if (compact.isEmpty())
        return std::nullopt;
    // Without the abort option Qt skips invalid characters, and ordinary text would come back as
    // decoded rubbish instead of nothing.
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

void writeDetails(const store::Context& ctx, const QStringList& lines)
{
    QByteArray text;
    // Each line ends in CRLF in the file, the last one too, while runStep joins the same lines
    // with a bare LF for the screen.
    for (const QString& line : lines) {
        const std::string bytes = store::UnicodeToCp1252(line);
        text.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
        text.append("\r\n");
    }
    store::WriteFileAtomically(ctx.TempFolder / kDetailsFile, text);
}

void removeLeftOver(const std::filesystem::path& path)
{
    // A file that does not exist is no error; one that cannot be removed ends the step before the
    // service is called.
    QFile file(store::PathText(path));
    if (file.exists() && !file.remove())
        throw store::IoError(
            QStringLiteral("Errore di cancellazione del file %1: %2").arg(store::PathText(path), file.errorString()));
}

struct Step {
    QString name;                // the outcome file asked for
    QString hint;                // DETTAGLI.TXT's second line until an outcome arrives
    int attempts = 1;
    std::optional<std::chrono::milliseconds> callLimit; // each `get`; unset: the client's own
    // runStep calls this without testing it, so each Step must set it: an empty std::function
    // would throw.
    std::function<void(int attempt)> failed; // after a failed attempt
    bool requireFlowWritten = false;
};

FlowOutcome runStep(store::Context& ctx, const Step& step)
{
    // The verdict starts as negative and changes only when an attachment has been parsed, so a
    // step without a reply can never lead to stamped records.
    FlowOutcome result{QString::fromLatin1(kOutcomeMissing), {}};
    const std::filesystem::path attachment = ctx.TempFolder / kOutcomeAttachmentFile;
    // The outcome read must be the one this call brings, never an older one.
    removeLeftOver(attachment);
    QStringList lines{kNoDetails, step.hint};
    writeDetails(ctx, lines);

    for (int attempt = 1; attempt <= step.attempts; ++attempt) {
        // Built anew for each attempt, because the binding is moved into the client below.
        CustomsBinding binding = BindingFor(ctx);
        if (step.callLimit) {
            // The limit is kept at 1 ms or more, and the connect timeout is lowered to it when
            // longer: with a limit of 25000, a connect timeout of 60000 becomes 25000 and one of
            // 10000 stays.
            const int limit = static_cast<int>(std::max<std::chrono::milliseconds::rep>(1, step.callLimit->count()));
            binding.totalTimeoutMs = limit;
            binding.connectTimeoutMs = std::min(binding.connectTimeoutMs, limit);
        }
        TelematicoFtpWsBindingImpl client(ctx.http(), std::move(binding));
        try {
            // The window stays painted, with its hourglass, while the service takes its time.
            platform::RunWithoutInput([&client, &step] { client.get(step.name); });
            break;
        } catch (const CustomsCallError&) {
            // Only a failed customs call leads to another attempt; an exception of another type
            // leaves runStep at once. The handler runs after the last attempt as well.
            step.failed(attempt);
        }
    }

    // The file decides, not the success of the call: a call that returned without leaving an
    // attachment keeps the provisional lines and the negative verdict.
    if (QFile::exists(store::PathText(attachment))) {
        lines.clear();
        // When a written flow is required and `FlowWritten` is not "C", the attachment goes
        // unread: the report becomes empty and the verdict stays "ESITO NEGATIVO".
        if (!step.requireFlowWritten || ctx.FlowWritten == u"C") {
            ParsedOutcome parsed = ParseOutcome(UnwrapOutcome(store::ReadFileBytes(attachment)));
            lines = std::move(parsed.lines);
            result.outcome = std::move(parsed.outcome);
        }
        writeDetails(ctx, lines);
    }
    result.details = lines.join(u'\n');
    return result;
}

} // namespace

QString OutcomeFileName(const QString& sentName)
{
    QString name = sentName;
    // A name shorter than 10 characters has no such position and is returned unchanged.
    if (name.size() >= 10)
        name[9] = u'J';
    return name;
}

QByteArray UnwrapOutcome(const QByteArray& file)
{
    // Raw DER is tried before base64. Text that happens to decode as base64 must still parse as
    // signed data, otherwise the file comes back untouched.
    if (std::optional<QByteArray> content = signedContent(file))
        return *content;
    if (std::optional<QByteArray> der = base64Der(file)) {
        if (std::optional<QByteArray> content = signedContent(*der))
            return *content;
    }
    return file;
}

ParsedOutcome ParseOutcome(const QByteArray& text)
{
    // The verdict covers the whole file: with two registration lines, the first ending in "0" and
    // the second in "1" at column 43, both get their report lines but the outcome is the rejected
    // one.
    ParsedOutcome parsed;
    bool registrationRead = false;
    bool rejected = false;
    for (QByteArray raw : text.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = store::Cp1252ToUnicode(std::string_view(raw.constData(), static_cast<std::size_t>(raw.size())));
        // A warning or an error may quote a field by the record prefix ("il campo ALCOMB ..."): it
        // is never a registration line of its own.
        const bool warning = line.startsWith(QStringLiteral(" S"));
        const bool error = line.startsWith(QStringLiteral(" E"));
        if (warning || error) {
            if (registrationRead)
                parsed.lines.append((warning ? QStringLiteral("ACCETTATO CON SEGNALAZIONI: ") : QStringLiteral("ERRORE SCARTATO: "))
                                    + line.sliced(2));
            continue;
        }
        if (line.contains(QStringLiteral("ALCOMB")) || line.contains(QStringLiteral("ALCODA"))) {
            // Index 27 with length 15 covers columns 28 to 42, so the flag is at index 42. `mid`
            // gives a shorter or empty text on a short line, and the size test guards the index.
            parsed.lines.append(QStringLiteral("N° REGISTRAZIONE DEL FILE: ") + line.mid(27, 15));
            const bool accepted = line.size() >= 43 && line[42] == u'0';
            parsed.lines.append(QString::fromLatin1(accepted ? kOutcomePositive : kOutcomeRejected));
            registrationRead = true;
            rejected = rejected || !accepted;
        }
    }
    parsed.outcome = QString::fromLatin1(!registrationRead ? kOutcomeMissing : rejected ? kOutcomeRejected : kOutcomePositive);
    return parsed;
}

FlowOutcome FetchOutcome(store::Context& ctx, std::chrono::milliseconds pause, std::chrono::milliseconds callLimit)
{
    Step step;
    step.name = OutcomeFileName(store::PathText(ctx.SignedFlowPath.filename()));
    step.hint = kFlowHint;
    step.attempts = kOutcomeAttempts;
    step.callLimit = callLimit;
    step.requireFlowWritten = true;
    // The pause comes before the message, and both follow the third failure too. `ctx` is held by
    // reference, which is enough since the handler runs only inside runStep below.
    step.failed = [&ctx, pause](int attempt) {
        // The window takes no input meanwhile, as during the call itself, but stays painted.
        platform::PauseWithoutInput(pause);
        ctx.prompt().showMessage(QStringLiteral("Tentativo di connessione N. %1, verifica la disponibilità del sito delle dogane")
                                     .arg(attempt));
    };
    return runStep(ctx, step);
}

FlowOutcome FetchOutcomeForCheck(store::Context& ctx)
{
    // `callLimit` and `requireFlowWritten` keep their defaults: the client's own timeouts apply,
    // and the reply is read whether or not this run wrote a flow.
    Step step;
    step.name = OutcomeFileName(ctx.FlowName);
    step.hint = kCheckHint;
    step.attempts = 1;
    step.failed = [&ctx](int) { ctx.prompt().showMessage(kCheckRetry); };
    return runStep(ctx, step);
}

} // namespace customs
