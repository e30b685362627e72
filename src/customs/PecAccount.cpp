/*
 * Keeps the mailbox settings in fixed slots of a general configuration record. SavePecAccount
 * seals the password, fills a fresh record, pads it and writes it; LoadPecAccount takes the same
 * steps backwards, so both must agree on the slot numbers below.
 */
#include "customs/PecAccount.h"

#include "store/Context.h"
#include "store/Cp1252.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "store/SecretBox.h"

namespace customs {

namespace {

constexpr std::size_t kCapacity = decltype(store::ConfigRecord::ST1250)::value_type::capacity;

// These positions are the file's layout: renumbering one would make files already saved load into
// the wrong fields.
constexpr int kServer = 0; // ST1250
constexpr int kAddress = 1;
constexpr int kPassword = 2;
constexpr int kRecipients = 3;
constexpr int kPort = 0;   // INTERI
constexpr int kEncrypted = 1;
constexpr int kAuthenticate = 2;
constexpr int kCopy = 3;

} // namespace

std::filesystem::path PecAccountFile(const store::Context& ctx)
{
    return ctx.DataFolder / "ACCOUNT_PEC.DAT";
}

int PortNumber(int choice)
{
    switch (choice) {
    case 0:
        return 25;
    case 2:
        return 587;
    default:
        // Choice 1 lands here together with any unknown value.
        return 465;
    }
}

std::optional<PecAccount> LoadPecAccount(store::Context& ctx)
{
    std::optional<store::ConfigRecord> stored = store::ConfigFile(PecAccountFile(ctx)).read(0);
    if (!stored)
        return std::nullopt;
    store::ConfigRecord& r = *stored;
    // Saved records are padded, so trimming comes before the fields are converted or tested for
    // being empty.
    store::TrimConfigRecord(r);
    PecAccount account;
    account.server = r.ST1250[kServer].toQString();
    account.address = r.ST1250[kAddress].toQString();
    account.recipients = r.ST1250[kRecipients].toQString();
    account.port = r.INTERI[kPort];
    // Only 1 means yes; any other stored number reads as no.
    account.encrypted = r.INTERI[kEncrypted] == 1;
    account.authenticate = r.INTERI[kAuthenticate] == 1;
    account.copyToSelf = r.INTERI[kCopy] == 1;
    if (!r.ST1250[kPassword].empty()) {
        const std::optional<std::string> clear = store::RevealSecret(ctx.secretKey(), r.ST1250[kPassword].view(), kCapacity);
        // A password that cannot be revealed does not fail the load: the other settings are still
        // returned, with the flag set. With no stored password the flag stays false.
        account.password = clear ? store::Cp1252ToUnicode(*clear) : QString();
        account.passwordUnreadable = !clear.has_value();
    }
    return account;
}

void SavePecAccount(store::Context& ctx, const PecAccount& account)
{
    // Sealed before anything is written, so a password that is too long leaves the existing file
    // as it was.
    const std::optional<std::string> sealed =
        store::ProtectSecret(ctx.secretKey(), store::UnicodeToCp1252(account.password), kCapacity);
    if (!sealed)
        throw store::IoError(QStringLiteral("La password della casella PEC supera i %1 caratteri e non può essere memorizzata.")
                                 .arg(store::ProtectableLength(kCapacity)));
    store::ConfigRecord r;
    store::InitConfigRecord(r);
    r.ST1250[kServer].setQString(account.server);
    r.ST1250[kAddress].setQString(account.address);
    r.ST1250[kPassword] = *sealed;
    r.ST1250[kRecipients].setQString(account.recipients);
    // The choice is stored, not the port itself: 587 is kept as 2.
    r.INTERI[kPort] = account.port;
    r.INTERI[kEncrypted] = account.encrypted ? 1 : 0;
    r.INTERI[kAuthenticate] = account.authenticate ? 1 : 0;
    r.INTERI[kCopy] = account.copyToSelf ? 1 : 0;
    store::PadConfigRecord(r);
    store::ConfigFile(PecAccountFile(ctx)).writeAll({r});
}

} // namespace customs
