#include "plant/LabellerMailbox.h"

#include "kit/EntryKit.h"
#include "plant/PlantAccounts.h"
#include "platform/CurlImapSession.h"
#include "platform/MailAddress.h"
#include "platform/Prompt.h"
#include "platform/ReceivedMail.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/InstallationSettings.h"
#include "store/IoError.h"

#include <QCoreApplication>
#include <QDateTime>

namespace plant {

namespace {

constexpr int kDaysBack = 30;
constexpr int kTimeoutMs = 10000;
// The attachment is saved under this name whatever the mail calls it.
const char* const kAttachmentName = "EXP_DATA.CSV";

bool reading = false;

void ProcessPendingEvents()
{
    QCoreApplication::processEvents();
}

// "ERRORE: " and the error without line breaks or other control characters.
QString ConnectionError(const QString& error)
{
    QString text;
    for (QChar c : error)
        if (c.unicode() > 13)
            text += c;
    return QStringLiteral("ERRORE: ") + text;
}

void ReadMailbox(store::Context& ctx, const MailAccount& account, kit::WaitCursor& wait)
{
    platform::ImapServer server;
    server.host = account.imapServer.trimmed();
    server.user = account.address.trimmed();
    server.password = account.password.trimmed();
    if (account.imapPort == 0) {
        server.port = 143;
        server.security = platform::ImapServer::Security::StartTls;
    } else {
        server.port = 993;
        server.security = platform::ImapServer::Security::ImplicitTls;
    }
    // The port may be given with the server ("host:port"): the choice still says which protection.
    if (const std::optional<platform::HostAndPort> address = platform::SplitHostPort(server.host, server.port)) {
        server.host = address->host;
        server.port = address->port;
    }
    server.connectTimeoutMs = kTimeoutMs;
    server.readTimeoutMs = kTimeoutMs;
    server.caFile = store::InstallationFile(ctx.DataFolder, ctx.Installation.CaFile);

    platform::CurlImapSession session(server);
    if (!session.login()) {
        wait.restore();
        ctx.prompt().showMessage(ConnectionError(session.error()));
        return;
    }
    if (!session.listMailboxes()) {
        wait.restore();
        ctx.prompt().showMessage(QStringLiteral("Caricamento delle cartelle fallito"));
        return;
    }
    const std::optional<int> count = session.select(QStringLiteral("INBOX"));
    if (!count)
        return;

    const double limit = ctx.today() - kDaysBack; // today at midnight, 30 days back
    const std::filesystem::path saved = ctx.TempFolder / kAttachmentName;
    for (int i = *count; i >= 1; --i) {
        const std::optional<qint64> uid = session.uidOf(i);
        if (!uid)
            return;
        const std::optional<QStringList> flags = session.flags(*uid);
        if (!flags)
            return;
        if (flags->contains(QStringLiteral("\\Deleted"), Qt::CaseInsensitive))
            continue;
        const std::optional<QByteArray> message = session.message(*uid);
        if (!message) {
            // A mail past the size limit would stop every read here: the user must hear of it.
            if (session.tooLarge()) {
                wait.restore();
                ctx.prompt().showMessage(ConnectionError(session.error()));
            }
            return;
        }
        const platform::ReceivedMail mail = platform::ParseReceivedMail(*message);
        // A report whose date cannot be read is left alone; older mail is still read.
        if (!mail.date.isValid())
            continue;
        if (store::DayNumberFromDateTime(mail.date.toLocalTime()) <= limit)
            return;
        // The mail is flagged deleted once every report it carries was filed: a report the import
        // cannot read keeps the whole mail for the next read (the jobs filed already are not filed
        // twice), and the reading goes on with the older mails.
        bool filed = false;
        for (const platform::ReceivedAttachment& attachment : mail.attachments) {
            if (!attachment.fileName.toUpper().contains(QLatin1String(kAttachmentName)))
                continue;
            store::WriteFileAtomically(saved, attachment.data);
            ProcessPendingEvents();
            store::WriteFileAtomically(LabellerReportPath(ctx), ConvertLabellerReport(store::ReadFileBytes(saved)));
            ProcessPendingEvents();
            try {
                ctx.runPlant(ctx.Plant.ImportLabellerData);
            } catch (const store::IoError& error) {
                // The import's own error (a report line it cannot read) is the user's to see.
                wait.restore();
                ctx.prompt().showMessage(error.text());
                filed = false;
                break;
            }
            ProcessPendingEvents();
            filed = true;
        }
        if (!filed)
            continue;
        // \Recent belongs to the server: it is never set by a client.
        QStringList marked;
        for (const QString& flag : *flags)
            if (flag.compare(QStringLiteral("\\Recent"), Qt::CaseInsensitive) != 0)
                marked << flag;
        marked << QStringLiteral("\\Deleted");
        if (!session.setFlags(*uid, marked))
            return;
    }
}

} // namespace

QByteArray ConvertLabellerReport(const QByteArray& utf16)
{
    QByteArray out;
    out.reserve(utf16.size() / 2);
    // The byte-order mark is no text: kept, it would spoil the first line of the report.
    const qsizetype start = utf16.startsWith("\xff\xfe") ? 2 : 0;
    for (qsizetype i = start; i + 1 < utf16.size(); i += 2) {
        const auto low = static_cast<unsigned char>(utf16[i]);
        const auto high = static_cast<unsigned char>(utf16[i + 1]);
        if (low != 0 || high != 0)
            out += static_cast<char>(low);
    }
    return out;
}

void ReadLabellerMailbox(store::Context& ctx)
{
    if (reading)
        return;
    reading = true;
    struct Done {
        ~Done() { reading = false; }
    } done;
    kit::WaitCursor wait;

    std::optional<MailAccount> account;
    try {
        account = LoadMailAccount(ctx);
    } catch (const store::IoError& error) {
        wait.restore();
        ctx.prompt().showMessage(error.text());
        return;
    }
    if (!account) {
        wait.restore();
        ctx.screens().show(QStringLiteral("TFACCOUNT_MAIL"));
        return;
    }
    try {
        ReadMailbox(ctx, *account, wait);
    } catch (const store::IoError&) {
        // A file that cannot be written ends the reading; what was filed and flagged stays so.
    }
}

void InstallLabellerMailbox(store::Context& ctx)
{
    ctx.Plant.ReadLabellerMailbox = &ReadLabellerMailbox;
}

} // namespace plant
