#pragma once

#include <QString>

#include <filesystem>
#include <optional>

namespace store {
class Context;
}

namespace plant {

// The accounts through which the machines' data arrive. Each file holds one settings record,
// written whole at every save (the fields not listed are cleared); the password is kept only in
// protected form, and a file written with it in clear by an earlier release is read as well.

// DATI_GEN/ACCOUNT_FTP_<mode>.DAT, mode "I" (bottling line) or "E" (labeller).
struct FtpAccount {
    QString host;          // may end in ":port"; port 21 otherwise
    QString user;
    QString password;      // clear here
    QString folder;        // the data folder on the server, a prefix ending in "/"
    bool plainFtp = false; // the server speaks plain FTP only: no TLS, credentials in clear
    bool passwordUnreadable = false; // protected with another installation's key
};

std::filesystem::path FtpAccountFile(const store::Context& ctx, const QString& mode);
// Nothing when the file is missing or holds no record. Throws IoError.
std::optional<FtpAccount> LoadFtpAccount(store::Context& ctx, const QString& mode);
// Throws IoError, also when the password is too long for its protected form.
void SaveFtpAccount(store::Context& ctx, const QString& mode, const FtpAccount& account);

// LOG/ACCOUNT.DAT: the labeller's mailbox. The reader uses the incoming server, the address (the
// login) and the password, with port 143 (STARTTLS) or 993 (TLS from the start).
struct MailAccount {
    QString smtpServer;
    QString imapServer;
    QString address;
    QString password; // clear here
    int smtpPort = 1; // 0 = 25, 1 = 465, 2 = 587
    int imapPort = 1; // 0 = 143, 1 = 993
    bool encrypted = true;
    bool authenticate = true;
    bool passwordUnreadable = false;
};

std::filesystem::path MailAccountFile(const store::Context& ctx);
std::optional<MailAccount> LoadMailAccount(store::Context& ctx);
void SaveMailAccount(store::Context& ctx, const MailAccount& account);

} // namespace plant
