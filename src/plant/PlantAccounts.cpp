/*
 * Loads and saves the FTP and mail accounts, each as one configuration record in a file of its
 * own. Loading takes and trims the first record, then reveals the password; saving fills a fresh
 * record, protects the password, then pads and writes it. The record gives its fields slot numbers
 * instead of names, so each load and its save must use the same ones.
 */
#include "plant/PlantAccounts.h"

#include "store/Context.h"
#include "store/Cp1252.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "store/SecretBox.h"

namespace plant {

namespace {

constexpr std::size_t kCapacity = decltype(store::ConfigRecord::ST1250)::value_type::capacity;

// The clear password of a stored field; empty and `unreadable` when another key protected it.
QString Reveal(store::Context& ctx, const store::ConfigRecord& r, int field, bool& unreadable)
{
    unreadable = false;
    // An empty field means that no password was stored and is not an error; only a stored one that
    // cannot be revealed sets the flag, so callers can tell the two empty results apart.
    if (r.ST1250[field].empty())
        return {};
    const std::optional<std::string> clear = store::RevealSecret(ctx.secretKey(), r.ST1250[field].view(), kCapacity);
    unreadable = !clear.has_value();
    return clear ? store::Cp1252ToUnicode(*clear) : QString();
}

// The protected form must fit one field of the record; a password too long for that throws instead
// of being cut.
std::string Protect(store::Context& ctx, const QString& password)
{
    const std::optional<std::string> sealed =
        store::ProtectSecret(ctx.secretKey(), store::UnicodeToCp1252(password), kCapacity);
    if (!sealed)
        throw store::IoError(QStringLiteral("La password supera i %1 caratteri e non può essere memorizzata.")
                                 .arg(store::ProtectableLength(kCapacity)));
    return *sealed;
}

std::optional<store::ConfigRecord> ReadFirst(const std::filesystem::path& path)
{
    std::optional<store::ConfigRecord> stored = store::ConfigFile(path).read(0);
    if (stored)
        store::TrimConfigRecord(*stored);
    return stored;
}

// Replaces the file's content with this one record, after padding the caller's copy in place.
void WriteOnly(const std::filesystem::path& path, store::ConfigRecord& r)
{
    store::PadConfigRecord(r);
    store::ConfigFile(path).writeAll({r});
}

} // namespace

std::filesystem::path FtpAccountFile(const store::Context& ctx, const QString& mode)
{
    // The mode comes from the menu, never from outside; anything else is refused rather than
    // becoming part of a file name.
    if (mode != u"I" && mode != u"E")
        throw store::IoError(QStringLiteral("Modo di importazione non valido: \"%1\"").arg(mode));
    return ctx.DataFolder / ("ACCOUNT_FTP_" + mode.toStdString() + ".DAT");
}

std::optional<FtpAccount> LoadFtpAccount(store::Context& ctx, const QString& mode)
{
    const std::optional<store::ConfigRecord> r = ReadFirst(FtpAccountFile(ctx, mode));
    if (!r)
        return std::nullopt;
    FtpAccount account;
    account.host = r->ST1250[0].toQString();
    account.user = r->ST1250[1].toQString();
    account.password = Reveal(ctx, *r, 2, account.passwordUnreadable);
    account.folder = r->ST1250[3].toQString();
    // Only 1 counts as set; any other stored number reads as false.
    account.plainFtp = r->INTERI[0] == 1;
    return account;
}

void SaveFtpAccount(store::Context& ctx, const QString& mode, const FtpAccount& account)
{
    // The path comes first, so a wrong mode throws before the record is built. A password too long
    // throws before WriteOnly is reached, and the old file stays as it was.
    const std::filesystem::path path = FtpAccountFile(ctx, mode);
    store::ConfigRecord r;
    store::InitConfigRecord(r);
    r.ST1250[0].setQString(account.host);
    r.ST1250[1].setQString(account.user);
    r.ST1250[2] = Protect(ctx, account.password);
    r.ST1250[3].setQString(account.folder);
    r.INTERI[0] = account.plainFtp ? 1 : 0;
    WriteOnly(path, r);
}

std::filesystem::path MailAccountFile(const store::Context& ctx)
{
    return ctx.LogFolder / "ACCOUNT.DAT";
}

std::optional<MailAccount> LoadMailAccount(store::Context& ctx)
{
    const std::optional<store::ConfigRecord> r = ReadFirst(MailAccountFile(ctx));
    if (!r)
        return std::nullopt;
    MailAccount account;
    account.smtpServer = r->ST1250[0].toQString();
    account.imapServer = r->ST1250[1].toQString();
    account.address = r->ST1250[2].toQString();
    // The password sits in slot 3 here but in slot 2 of the FTP record, because a mail account has
    // two servers before its address.
    account.password = Reveal(ctx, *r, 3, account.passwordUnreadable);
    account.smtpPort = r->INTERI[0];
    account.imapPort = r->INTERI[1];
    account.encrypted = r->INTERI[2] == 1;
    account.authenticate = r->INTERI[3] == 1;
    return account;
}

void SaveMailAccount(store::Context& ctx, const MailAccount& account)
{
    store::ConfigRecord r;
    store::InitConfigRecord(r);
    r.ST1250[0].setQString(account.smtpServer);
    r.ST1250[1].setQString(account.imapServer);
    r.ST1250[2].setQString(account.address);
    r.ST1250[3] = Protect(ctx, account.password);
    r.INTERI[0] = account.smtpPort;
    r.INTERI[1] = account.imapPort;
    r.INTERI[2] = account.encrypted ? 1 : 0;
    r.INTERI[3] = account.authenticate ? 1 : 0;
    WriteOnly(MailAccountFile(ctx), r);
}

} // namespace plant
