#pragma once

#include <QString>

#include <filesystem>
#include <optional>

namespace store {
class Context;
}

namespace customs {

// The brewery's certified mailbox, DATI_GEN/ACCOUNT_PEC.DAT: one settings record, written whole
// at every save (the fields not listed here are cleared). The password is kept in the file only
// in protected form, as the telematic password is.
struct PecAccount {
    QString server;        // SMTP host, lower case
    QString address;       // the brewery's certified address: sender and login
    QString password;      // clear here
    QString recipients;    // the customs office's addresses, separated by ","
    int port = 1;          // 0 = 25, 1 = 465, 2 = 587
    bool encrypted = true; // the server wants an encrypted connection
    bool authenticate = true;
    bool copyToSelf = false;
    // The stored password was protected with another installation's key: `password` is empty.
    bool passwordUnreadable = false;
};

std::filesystem::path PecAccountFile(const store::Context& ctx);

// The stored account; nothing when the file is missing or holds no record. Throws IoError.
std::optional<PecAccount> LoadPecAccount(store::Context& ctx);
// Throws IoError, also when the password is too long for its protected form.
void SavePecAccount(store::Context& ctx, const PecAccount& account);

// The port number of a port choice (25, 465 or 587; a value no release writes counts as 465).
int PortNumber(int choice);

} // namespace customs
