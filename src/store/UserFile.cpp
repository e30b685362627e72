/*
 * Moves the single user record between file and memory, opening the protected password after the
 * read and protecting it again before the write, so that callers deal only with the clear form.
 */
#include "store/UserFile.h"

#include "store/IoError.h"
#include "store/RecordFile.h"

namespace store {

namespace {
constexpr std::size_t kPasswordCapacity = decltype(UserRecord::CITTA2)::capacity;
}

std::optional<LoadedUserRecord> ReadUserFile(const std::filesystem::path& path, const SecretKey& key)
{
    const UserRecordFile file(path);
    file.requireWhole(); // a cut-off record is damaged, not missing
    const std::optional<UserRecord> stored = file.read(0);
    if (!stored)
        return std::nullopt;
    // CITTA2 still has its stored form here and is replaced below whether or not the key opens it,
    // so protected text never reaches the caller.
    LoadedUserRecord loaded{*stored};
    FixedString<kPasswordCapacity> password = stored->CITTA2;
    password.trim();
    const std::optional<std::string> clear = RevealSecret(key, password.view(), kPasswordCapacity);
    loaded.record.CITTA2 = clear.value_or(std::string());
    loaded.passwordUnreadable = !clear.has_value();
    return loaded;
}

void WriteUserFile(const std::filesystem::path& path, UserRecord record, const SecretKey& key)
{
    FixedString<kPasswordCapacity> password = record.CITTA2;
    password.trim();
    const std::optional<std::string> protectedForm = ProtectSecret(key, password.view(), kPasswordCapacity);
    if (!protectedForm)
        throw IoError(QStringLiteral("La password delle applicazioni supera i %1 caratteri e non può essere "
                                     "memorizzata.")
                          .arg(ProtectableLength(kPasswordCapacity)));
    record.CITTA2 = *protectedForm;
    // Padding comes after the protected text is set, so that field is padded too.
    PadUserRecord(record);
    UserRecordFile(path).writeAll({record});
}

} // namespace store
