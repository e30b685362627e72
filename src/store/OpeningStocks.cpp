#include "store/OpeningStocks.h"

#include "store/ContainerTypes.h"
#include "store/Cp1252.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordCodec.h"
#include "store/RecordFile.h"
#include "store/Registers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace store {

namespace {

// What is left below these counts as nothing: a raw material or a wort lot with at most a
// millionth of a kilogram or litre, a packaged item with at most a hundred-thousandth of a
// hectolitre-degree loaded (and no container left).
constexpr double kRawMaterialLeft = 0.000001;
constexpr double kWortLitresLeft = 0.000001;
constexpr double kPackagedDegreesLoaded = 0.00001;

// Packaged movements of one lot and container type count as the same item when their degrees
// Plato and their unit volumes differ by less than these. Degrees exactly 0.06 apart are two
// items, as for the packaging screens; the difference of two typed degrees carries binary noise
// either way (5,06 - 5 is a hair below 0.06, 12,06 - 12 a hair above), which kDegreesNoise absorbs.
constexpr double kSameDegrees = 0.06;
constexpr double kDegreesNoise = 1e-9;
constexpr double kSameUnitVolume = 0.000001;

// Raw-material quantities are summed as the registers show them.
constexpr int kQuantityDecimals = 5;

const QString kSeparator = QString(85, u'=');

// Names and lots are compared without the blanks that pad them in the files (and any other
// character up to code 32, as trimming a record removes them).
template <std::size_t N>
std::string_view trimmed(const FixedString<N>& field)
{
    std::string_view text = field.view();
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Work tables keyed by a trimmed text, looked up with a view of the record's field.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <class Value>
using ByText = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// The files are written in the order in which their material or lot first appears in the
// registers, year after year; the maps only find the entry of a key.
template <class Entry>
struct FirstSeenTable {
    std::vector<Entry> entries;
    ByText<std::size_t> index;

    Entry* find(std::string_view key)
    {
        const auto it = index.find(key);
        return it == index.end() ? nullptr : &entries[it->second];
    }
    Entry& add(std::string_view key, Entry entry)
    {
        index.emplace(std::string(key), entries.size());
        entries.push_back(std::move(entry));
        return entries.back();
    }
};

struct RawMaterial {
    std::string name;
    double kilograms = 0; // loads minus unloads
};

struct WortLot {
    std::string lot;
    std::string beer; // of the lot's first brew
    double firstBrew = 0;
    double litres = 0;             // brewed
    double hectolitreDegrees = 0;  // brewed
    double litresUsed = 0;         // packaged or wasted
    double hectolitreDegreesUsed = 0;
};

struct PackagedItem {
    std::string lot;
    std::string beer;
    std::int32_t containerType = 0;
    double degrees = 0;
    double unitVolume = 0;
    std::int64_t containers = 0; // loaded minus unloaded
    double hectolitreDegrees = 0; // loaded
    double litres = 0;            // of the first movement and the loads after it
};

QString text(std::string_view bytes)
{
    return Cp1252ToUnicode(bytes);
}

QString number(double value)
{
    return FormatItalianNumber(0, 0, value);
}

std::int32_t clampedContainers(std::int64_t containers)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(containers, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::filesystem::path registerOf(const std::filesystem::path& folder, int year, const char* extension)
{
    return RegisterPath(folder, QString::number(year), QString::fromLatin1(extension));
}

// An opening-stock file holds nothing but what this computation derives, so it is replaced
// whole even when an earlier copy is damaged: recomputing is the way to repair it.
void writeOpeningStock(const std::filesystem::path& path, const std::vector<MovementRecord>& records)
{
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(records.size() * MovementRecord::size));
    for (const MovementRecord& record : records) {
        const RecordBytes<MovementRecord> encoded = EncodeRecord(record);
        bytes.append(reinterpret_cast<const char*>(encoded.data()), static_cast<qsizetype>(encoded.size()));
    }
    WriteFileAtomically(path, bytes);
}

void closeSection(QStringList& memo)
{
    memo << kSeparator << QString();
}

void rawMaterials(const std::filesystem::path& folder, int year, double firstOfJanuary, QStringList& memo)
{
    FirstSeenTable<RawMaterial> stock;
    for (int scanned = kFirstRegisterYear; scanned < year; ++scanned) {
        const MovementFile file(registerOf(folder, scanned, "MPR"));
        file.createIfMissing();
        for (const MovementRecord& record : file.readAll()) {
            double quantity = record.LITRII;
            RoundDecimals(quantity, kQuantityDecimals);
            if (trimmed(record.TIPMOV) == "S")
                quantity = -quantity;
            const std::string_view name = trimmed(record.TBIRRA);
            if (RawMaterial* material = stock.find(name))
                material->kilograms += quantity;
            else
                stock.add(name, {std::string(name), quantity});
        }
    }

    memo << QStringLiteral("GIACENZE MATERIE PRIME:");
    std::vector<MovementRecord> records;
    for (const RawMaterial& material : stock.entries) {
        if (!(material.kilograms > kRawMaterialLeft))
            continue;
        records.push_back(RawMaterialOpeningStock(text(material.name), material.kilograms, firstOfJanuary));
        memo << text(material.name) + QStringLiteral(" giacenza: ") + number(material.kilograms);
    }
    writeOpeningStock(registerOf(folder, year, "GMP"), records);
    closeSection(memo);
}

// The packaged item a movement belongs to: same lot and container type, degrees and unit volume
// within their tolerances; the first such item in the order the items were met.
PackagedItem* packagedItemOf(std::vector<PackagedItem>& items, const ByText<std::vector<std::size_t>>& byLot,
                             std::string_view lot, const MovementRecord& record)
{
    const auto it = byLot.find(lot);
    if (it == byLot.end())
        return nullptr;
    for (const std::size_t k : it->second) {
        PackagedItem& item = items[k];
        if (item.containerType == record.INIZIO && std::fabs(item.degrees - record.GRAREA) < kSameDegrees - kDegreesNoise
            && std::fabs(item.unitVolume - record.LITPRE) < kSameUnitVolume)
            return &item;
    }
    return nullptr;
}

void wortAndPackaged(const std::filesystem::path& folder, int year, double firstOfJanuary, bool suspendedRegime,
                     QStringList& memo)
{
    FirstSeenTable<WortLot> wort;
    // Several items may share a lot: they are found through the lot, in the order they were met.
    std::vector<PackagedItem> packaged;
    ByText<std::vector<std::size_t>> packagedByLot;

    for (int scanned = kFirstRegisterYear; scanned < year; ++scanned) {
        for (const MovementRecord& brew : MovementFile(registerOf(folder, scanned, "CTT")).readAll()) {
            if (trimmed(brew.TIPMOV) != "C")
                continue;
            const double hectolitreDegrees = brew.LITRII * brew.GRAREA / 100;
            const std::string_view lot = trimmed(brew.LMOSTO);
            if (WortLot* entry = wort.find(lot)) {
                entry->hectolitreDegrees += hectolitreDegrees;
                entry->litres += brew.LITRII;
            } else {
                wort.add(lot, {std::string(lot), std::string(trimmed(brew.TBIRRA)), brew.DATMOV, brew.LITRII,
                               hectolitreDegrees, 0, 0});
            }
        }

        for (const MovementRecord& record : MovementFile(registerOf(folder, scanned, "CND")).readAll()) {
            const std::string_view type = trimmed(record.TIPMOV);
            const std::string_view lot = trimmed(record.LMOSTO);

            // Packaging and final waste use up the lot's wort; a transfer's waste is of beer
            // already packaged.
            if (type == "C" || IsWortWaste(record)) {
                if (WortLot* entry = wort.find(lot)) {
                    entry->hectolitreDegreesUsed += record.LITRII;
                    entry->litresUsed += type == "C" ? record.RESPRE : record.ELITRI;
                }
            }

            const int sign = PackagedStockSign(record);
            if (sign == 0)
                continue;
            const bool load = sign > 0;
            if (PackagedItem* item = packagedItemOf(packaged, packagedByLot, lot, record)) {
                if (load) {
                    item->hectolitreDegrees += record.LITRII;
                    item->containers += record.FINALE;
                    item->litres += record.RESPRE;
                } else {
                    item->containers -= record.FINALE;
                }
                continue;
            }
            PackagedItem item{std::string(lot), std::string(trimmed(record.TBIRRA)), record.INIZIO, record.GRAREA,
                              record.LITPRE, 0, 0, record.RESPRE};
            if (load) {
                item.hectolitreDegrees = record.LITRII;
                item.containers = record.FINALE;
            } else {
                item.containers = -std::int64_t{record.FINALE};
            }
            const auto found = packagedByLot.find(lot);
            (found != packagedByLot.end() ? found->second : packagedByLot[std::string(lot)]).push_back(packaged.size());
            packaged.push_back(std::move(item));
        }
    }

    memo << QStringLiteral("GIACENZE MOSTO:");
    std::vector<MovementRecord> wortRecords;
    for (const WortLot& entry : wort.entries) {
        const double litresLeft = entry.litres - entry.litresUsed;
        if (!(litresLeft > kWortLitresLeft))
            continue;
        const double degreesLeft = entry.hectolitreDegrees - entry.hectolitreDegreesUsed;
        const MovementRecord record = WortOpeningStock(text(entry.lot), text(entry.beer), litresLeft, degreesLeft,
                                                       degreesLeft * 100 / litresLeft, entry.firstBrew);
        wortRecords.push_back(record);
        memo << text(entry.beer) + QStringLiteral(" Lotto: ") + text(entry.lot) + QStringLiteral(" Giacenza in Litri: ")
                + number(litresLeft) + QStringLiteral(" °Pl. medio ") + number(record.GRAREA)
                + QStringLiteral(" ettogradi: ") + number(degreesLeft);
    }
    writeOpeningStock(registerOf(folder, year, "GMS"), wortRecords);
    closeSection(memo);

    if (suspendedRegime)
        memo << QStringLiteral("GIACENZE PRODOTTI CONDIZIONATI:");
    std::vector<MovementRecord> packagedRecords;
    for (const PackagedItem& item : packaged) {
        if (!(item.hectolitreDegrees > kPackagedDegreesLoaded || item.containers > 0))
            continue;
        PackagedStock stock;
        stock.lot = text(item.lot);
        stock.beer = text(item.beer);
        stock.containerType = item.containerType;
        stock.degreesPlato = item.degrees;
        stock.unitVolume = item.unitVolume;
        stock.containers = clampedContainers(item.containers);
        stock.hectolitreDegreesLoaded = item.hectolitreDegrees;
        stock.litres = item.litres;
        packagedRecords.push_back(PackagedOpeningStock(stock, firstOfJanuary));
        if (suspendedRegime)
            memo << stock.beer + QStringLiteral(" Lotto: ") + stock.lot + QStringLiteral(" N. ")
                    + number(double(stock.containers)) + u' ' + ContainerTypeName(item.containerType)
                    + QStringLiteral(" da: ") + number(item.unitVolume);
    }
    writeOpeningStock(registerOf(folder, year, "GCN"), packagedRecords);
    if (suspendedRegime)
        closeSection(memo);
}

} // namespace

OpeningStocksYear CheckOpeningStocksYear(int year, int currentYear)
{
    if (year > currentYear)
        return OpeningStocksYear::NotYetAllowed;
    if (year < kFirstRegisterYear)
        return OpeningStocksYear::TooEarly;
    return OpeningStocksYear::Allowed;
}

int OpeningStocksYearFromText(QStringView typed)
{
    const QStringView year = typed.trimmed();
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (year.isEmpty() || year.size() > 4 || !std::all_of(year.begin(), year.end(), digit))
        return 0;
    return year.toInt();
}

QStringList ComputeOpeningStocks(const std::filesystem::path& registersFolder, int year, bool suspendedRegime)
{
    // The screen lets through only the years from the first register year to the current one.
    const std::optional<double> firstOfJanuary = EncodeDate(year, 1, 1);
    if (year < kFirstRegisterYear || year > 9999 || !firstOfJanuary)
        throw std::invalid_argument("opening stocks of a year outside the registers");
    QStringList memo;
    rawMaterials(registersFolder, year, *firstOfJanuary, memo);
    wortAndPackaged(registersFolder, year, *firstOfJanuary, suspendedRegime, memo);
    return memo;
}

} // namespace store
