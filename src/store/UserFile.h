#pragma once

#include "store/Records.h"
#include "store/SecretBox.h"

#include <filesystem>
#include <optional>

namespace store {

// UTENTE.001, the brewery's single record, with the telematic password `CITTA2` kept in
// protected form in the file and clear in memory.

struct LoadedUserRecord {
    UserRecord record;                 // as read; `CITTA2` holds the clear password
    bool passwordUnreadable = false;   // protected with another key: `CITTA2` left empty
};

// Nothing when the file is missing or empty. Throws IoError on a failing read and when the file is
// damaged (its size is not a whole number of records): it is then left as it is.
std::optional<LoadedUserRecord> ReadUserFile(const std::filesystem::path& path, const SecretKey& key);

// Pads the record, protects `CITTA2` and replaces the file atomically. Throws IoError on a
// failing write or when the password is too long for its protected form.
void WriteUserFile(const std::filesystem::path& path, UserRecord record, const SecretKey& key);

} // namespace store
