/*
 * Maps typed settings onto numbered slots of the record that each settings file holds. Loading
 * goes through LoadSettingsRecord and saving through UpdateSettingsRecord, whose callback touches
 * just the slots the caller owns. Records are padded for the file and trimmed in memory. The
 * signing PIN takes an extra step through SecretBox with the context's key, and the web and
 * signing savers put the record just written back into the context. The printer name and the
 * release date bypass records and work on the raw bytes of their files.
 */
#include "store/SettingsFiles.h"

#include "store/Context.h"
#include "store/Cp1252.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/InstallationSettings.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "store/SecretBox.h"

#include <QDir>
#include <QUrl>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace store {

namespace {

// Taken from the field's own type, so protecting and revealing the PIN both work with the size the
// record really has.
constexpr std::size_t kPinCapacity = decltype(store::ConfigRecord::ST1250)::value_type::capacity;

// The fields of the signing settings record.
constexpr int kMethod = 0;       // INTERI
constexpr int kExpiry = 0;       // REALI1
constexpr int kProgram = 0;      // ST1250 ...
// These are positions in files already written, so renumbering one would make existing settings
// turn up in the wrong field.
constexpr int kToSign = 1;
constexpr int kSigned = 2;
constexpr int kCertificate = 3;
constexpr int kPin = 4;
constexpr int kSerialNumber = 5;

// The fields of the web addresses record.
constexpr int kProduction = 3;
constexpr int kTest = 5;
constexpr int kHome = 7;

// The fields of the roundings record.
constexpr int kRoundLitres = 1;
constexpr int kRoundDegrees = 2;

QString text(const store::FixedString<250>& field)
{
    return field.toQString();
}

std::string_view bytesOf(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

std::filesystem::path WebAddressesFile(const store::Context& ctx)
{
    return ctx.DataFolder / "WEB.CFG";
}

std::filesystem::path SigningSettingsFile(const store::Context& ctx)
{
    return ctx.TempFolder / "APPL.CFG";
}

std::filesystem::path RoundingsFile(const store::Context& ctx)
{
    return ctx.DataFolder / "ARROTONDAMENTI.TAB";
}

std::filesystem::path ReportPrinterFile(const store::Context& ctx)
{
    return ctx.DataFolder / "STAMPANTE.TXT";
}

std::filesystem::path VersionFile(const store::Context& ctx)
{
    return ctx.DataFolder / "VERS_QUERNALDO.DAT";
}

store::ConfigRecord LoadSettingsRecord(const std::filesystem::path& file,
                                       const std::function<void(store::ConfigRecord&)>& initial)
{
    const store::ConfigFile settings(file);
    store::ConfigRecord record;
    store::InitConfigRecord(record);
    // A file that exists but yields no first record leaves the cleared record in place: `initial`
    // is not applied and nothing is written.
    if (!settings.exists()) {
        if (initial)
            initial(record);
        settings.writeAll({record});
    } else if (std::optional<store::ConfigRecord> stored = settings.read(0)) {
        record = *stored;
    }
    store::TrimConfigRecord(record);
    return record;
}

store::ConfigRecord UpdateSettingsRecord(const std::filesystem::path& file,
                                         const std::function<void(store::ConfigRecord&)>& change)
{
    const store::ConfigFile settings(file);
    std::vector<store::ConfigRecord> records = settings.readAll();
    // When nothing was read, one cleared record is added, because front() below needs an element.
    if (records.empty()) {
        records.emplace_back();
        store::InitConfigRecord(records.front());
    }
    store::ConfigRecord& record = records.front();
    // `change` works on trimmed text, the same form the loaders hand out; padding has to wait
    // until the new values are in.
    store::TrimConfigRecord(record);
    change(record);
    store::PadConfigRecord(record);
    settings.writeAll(records);
    store::TrimConfigRecord(record);
    return record;
}

WebAddresses LoadWebAddresses(const store::Context& ctx)
{
    const store::ConfigRecord r = LoadSettingsRecord(WebAddressesFile(ctx));
    return {text(r.ST1250[kProduction]), text(r.ST1250[kTest]), text(r.ST1250[kHome])};
}

void SaveWebAddresses(store::Context& ctx, const WebAddresses& addresses)
{
    ctx.WebCfg = UpdateSettingsRecord(WebAddressesFile(ctx), [&](store::ConfigRecord& r) {
        r.ST1250[kProduction].setQString(addresses.production);
        r.ST1250[kTest].setQString(addresses.test);
        r.ST1250[kHome].setQString(addresses.home);
    });
}

SigningSettings LoadSigningSettings(store::Context& ctx)
{
    const store::ConfigRecord r = LoadSettingsRecord(SigningSettingsFile(ctx));
    SigningSettings s;
    s.method = r.INTERI[kMethod];
    s.expiry = r.REALI1[kExpiry];
    s.program = text(r.ST1250[kProgram]);
    s.toSignFolder = text(r.ST1250[kToSign]);
    s.signedFolder = text(r.ST1250[kSigned]);
    s.certificateFile = text(r.ST1250[kCertificate]);
    s.serialNumber = text(r.ST1250[kSerialNumber]);
    const std::optional<QString> pin = RevealSigningPin(ctx, r);
    s.pin = pin.value_or(QString());
    s.pinUnreadable = !pin.has_value();
    return s;
}

void SaveSigningSettings(store::Context& ctx, const SigningSettings& s)
{
    // Protecting the PIN comes before the file is touched, so a PIN that cannot be protected
    // throws with the old settings intact. With no PIN typed, storedPin stays empty and clears the
    // stored one, except in the unreadable case below.
    std::string storedPin;
    if (!s.pin.isEmpty()) {
        // Longer input is cut, not refused: of 35 typed characters the first 30 are kept.
        const std::string clear = store::UnicodeToCp1252(QStringView(s.pin).first(std::min<qsizetype>(s.pin.size(), kPinLength)));
        const std::optional<std::string> sealed = store::ProtectSecret(ctx.secretKey(), clear, kPinCapacity);
        if (!sealed)
            throw store::IoError(QStringLiteral("Il PIN del certificato non può essere memorizzato."));
        storedPin = *sealed;
    }
    ctx.ApplCfg = UpdateSettingsRecord(SigningSettingsFile(ctx), [&](store::ConfigRecord& r) {
        r.INTERI[kMethod] = s.method;
        r.REALI1[kExpiry] = s.expiry;
        r.ST1250[kProgram].setQString(s.program);
        r.ST1250[kToSign].setQString(s.toSignFolder);
        r.ST1250[kSigned].setQString(s.signedFolder);
        r.ST1250[kCertificate].setQString(s.certificateFile);
        r.ST1250[kSerialNumber].setQString(s.serialNumber);
        // A PIN that this installation cannot open is kept as stored until a new one is typed.
        if (!(s.pinUnreadable && s.pin.isEmpty()))
            r.ST1250[kPin] = storedPin;
    });
}

std::optional<QString> RevealSigningPin(store::Context& ctx, const store::ConfigRecord& record)
{
    // Works on a copy, because `record` may still carry its padding, which would otherwise count
    // as part of the stored text.
    store::FixedString<kPinCapacity> stored = record.ST1250[kPin];
    stored.trim();
    // No stored PIN is an empty string, not nullopt, so it is not mistaken for an unreadable one.
    if (stored.empty())
        return QString();
    const std::optional<std::string> clear = store::RevealSecret(ctx.secretKey(), stored.view(), kPinCapacity);
    if (!clear)
        return std::nullopt;
    return store::Cp1252ToUnicode(*clear);
}

Roundings LoadRoundings(const store::Context& ctx)
{
    const store::ConfigRecord r = LoadSettingsRecord(RoundingsFile(ctx), [](store::ConfigRecord& initial) {
        initial.INTERI[kRoundLitres] = 1;
        initial.INTERI[kRoundDegrees] = 0;
    });
    // Exactly 1 switches a rounding on; another stored number, such as 2, reads as off.
    return {r.INTERI[kRoundLitres] == 1, r.INTERI[kRoundDegrees] == 1};
}

void SaveRoundings(const store::Context& ctx, const Roundings& roundings)
{
    UpdateSettingsRecord(RoundingsFile(ctx), [&](store::ConfigRecord& r) {
        r.INTERI[kRoundLitres] = roundings.litres ? 1 : 0;
        r.INTERI[kRoundDegrees] = roundings.hectolitreDegrees ? 1 : 0;
    });
}

bool IsYesNoAnswer(QStringView answer)
{
    return answer.startsWith(u'S') || answer.startsWith(u'N');
}

std::optional<QString> ReadReportPrinter(const store::Context& ctx)
{
    QByteArray bytes;
    try {
        bytes = store::ReadFileBytes(ReportPrinterFile(ctx));
    } catch (const store::IoError&) {
        return std::nullopt;
    }
    if (bytes.isEmpty())
        return std::nullopt;
    // The name runs to the first LF, or to the end when there is none. A file that begins with a
    // line end gives an empty name, which is not the same as nothing.
    const qsizetype end = bytes.indexOf('\n');
    QByteArray line = end < 0 ? bytes : bytes.first(end);
    if (line.endsWith('\r'))
        line.chop(1);
    return store::Cp1252ToUnicode(bytesOf(line));
}

void SaveReportPrinter(const store::Context& ctx, const QString& printer)
{
    const std::string line = store::UnicodeToCp1252(printer) + "\r\n";
    store::WriteFileAtomically(ReportPrinterFile(ctx), QByteArray(line.data(), static_cast<qsizetype>(line.size())));
}

std::optional<double> ReadInstalledRelease(const store::Context& ctx)
{
    QByteArray bytes;
    try {
        bytes = store::ReadFileBytes(VersionFile(ctx));
    } catch (const store::IoError&) {
        return std::nullopt;
    }
    if (bytes.size() < 8)
        return std::nullopt;
    // Builds the number from little-endian bytes whatever the machine's own order. Six zero bytes,
    // then F0 and 3F, become hex 3FF0000000000000, which is 1.0 as a double. The cast to unsigned
    // char stops a byte of 80 or above from being sign-extended over the higher bits.
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= std::uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    const double date = std::bit_cast<double>(bits);
    if (!store::DecodeDate(date))
        return std::nullopt;
    return date;
}

QString FolderWithSeparator(const QString& folder)
{
    // Conversion comes first so that a trailing slash is recognised: on Windows C:/Firma/ already
    // ends with the native separator afterwards and gets no second one.
    QString native = QDir::toNativeSeparators(folder);
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}

QString SupportMailAddress(const store::InstallationSettings& installation)
{
    if (installation.MakerSupportMail.isEmpty())
        return {};
    // Encoding keeps a blank or an ampersand in the text from breaking the query; a blank becomes
    // %20. The result is plain ASCII, so reading it as Latin-1 loses nothing.
    const auto encoded = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    return QStringLiteral("mailto:") + installation.MakerSupportMail + QStringLiteral("?subject=")
        + encoded(QStringLiteral("Richiesta Informazioni - Assistenza")) + QStringLiteral("&body=")
        + encoded(installation.MakerMailBody);
}

} // namespace store
