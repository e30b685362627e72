/*
 * Turns sales data from two outside sources into movement records and feeds them to the packaging
 * screen. The invoicing side parses lines of text, while the management side walks fixed-size
 * binary records, headers first and then the line file that each header's id names. Both give
 * plain rows, which WriteImportRows pads and stores in MOVIMENTI.DAT. RunImportLoop reads that
 * file back, so it must run after the write. From there the rows travel through the shared
 * context, one for each showing of the screen.
 */
#include "movements/SalesImport.h"

#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/Cp1252.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/Numbers.h"
#include "store/RecordFile.h"

#include <QList>
#include <QStringDecoder>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace movements {

namespace {

// The field `n` (from 1) of a ";"-separated line, upper-cased and trimmed; empty past the end.
QString field(const QList<QStringView>& fields, qsizetype n)
{
    // Capitals let the container words match however the export writes them, and they also put the
    // lot into capitals.
    return n <= fields.size() ? fields[n - 1].toString().trimmed().toUpper() : QString();
}

// The position in `words` is the type. Later words overwrite earlier ones, so a text with both the
// first and the third word gives 2, wherever they stand in the text.
std::int32_t typeFromWords(const QString& text, const char* const (&words)[3], std::int32_t none)
{
    std::int32_t type = none;
    for (std::int32_t i = 0; i < 3; ++i) {
        if (text.contains(QLatin1String(words[i])))
            type = i;
    }
    return type;
}

std::int32_t int32At(QByteArrayView record, qsizetype offset)
{
    // The bytes are read as little-endian whatever the host's order. No length is checked here:
    // the offset must lie inside the record, which holds because forEachRecord passes on whole
    // records.
    return qFromLittleEndian<std::int32_t>(record.data() + offset);
}

double realAt(QByteArrayView record, qsizetype offset)
{
    // The bits are copied through an integer because the offset need not be aligned for a double,
    // and a pointer cast would break the aliasing rules.
    const auto bits = qFromLittleEndian<std::uint64_t>(record.data() + offset);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A length byte and at most `capacity` characters; a longer length is taken as the capacity.
QString stringAt(QByteArrayView record, qsizetype offset, int capacity)
{
    // The length goes through unsigned char, since a byte such as 200 would turn negative where
    // char is signed and slip under the capacity limit.
    const int length = std::min(static_cast<int>(static_cast<unsigned char>(record[offset])), capacity);
    return store::Cp1252ToUnicode(std::string_view(record.data() + offset + 1, static_cast<std::size_t>(length)));
}

bool within(double value, double limit)
{
    return std::isfinite(value) && std::fabs(value) <= limit;
}

// Whole records of a file's content; a partial last record is left out.
template <class Each>
void forEachRecord(QByteArrayView bytes, std::size_t size, Each&& each)
{
    // With 1000 bytes and records of 416, the records at 0 and 416 are passed on and the last 168
    // bytes are dropped. The size is made signed to match the type of the view's offsets.
    const auto step = static_cast<qsizetype>(size);
    for (qsizetype at = 0; at + step <= bytes.size(); at += step)
        each(bytes.sliced(at, step));
}

// A double holds this limit exactly, so a count clamped to it can be cast back to 32 bits without
// overflow.
constexpr double kMostContainers = std::numeric_limits<std::int32_t>::max();
constexpr double kLargestVolume = 1e6;  // litres in one container
constexpr double kLargestCarried = 1e9;

} // namespace

std::optional<store::MovementRecord> InvoicingRow(QStringView line, const ImportPeriod& period)
{
    // Empty fields are kept by the split, so the field numbers below stay right when a column is
    // blank.
    const QList<QStringView> fields = line.split(u';');
    const std::optional<double> date = store::ParseItalianDate(field(fields, 2));
    if (!date)
        return std::nullopt;

    store::MovementRecord row;
    store::InitMovement(row);
    row.DATMOV = *date;
    static const char* const containers[3] = {"BOTTIGLIE", "LATTINE", "FUSTI"};
    // Here 5 marks a row that names none of the three containers, unlike the management import,
    // which falls back to 0.
    row.INIZIO = typeFromWords(field(fields, 3), containers, 5);
    const std::int32_t loaded = store::ParseIntLoose(field(fields, 7));
    const std::int32_t sold = store::ParseIntLoose(field(fields, 8));
    // A sold count other than zero wins over the loaded one, and its sign picks the letter: 12
    // gives a sale of 12, -12 a return of 12. With nothing sold, 30 loaded gives a packaging of
    // 30.
    if (sold != 0) {
        // The most negative count has no positive twin; it is taken as the largest one.
        row.FINALE = sold == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max()
                                                                       : std::abs(sold);
        row.TIPMOV = sold > 0 ? "S" : "R";
    } else {
        row.FINALE = loaded;
        row.TIPMOV = "C";
    }
    row.NUMDOC.setQString(field(fields, 10));
    row.LITPRE = store::ParseDecimalLoose(field(fields, 12), 3);
    row.GRAREA = store::ParseDecimalLoose(field(fields, 13), 3);
    row.LMOSTO.setQString(field(fields, 17));
    if (row.FINALE <= 0 || !period.contains(row.DATMOV) || row.LMOSTO.empty())
        return std::nullopt;
    return row;
}

QString InvoicingText(QByteArrayView bytes)
{
    // The mark is cut off before decoding, so it does not end up in the first field of the text.
    constexpr QByteArrayView bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        return utf8(bytes.sliced(bom.size()));
    }
    return store::Cp1252ToUnicode(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
}

std::vector<store::MovementRecord> InvoicingRows(QByteArrayView bytes, const ImportPeriod& period)
{
    std::vector<store::MovementRecord> rows;
    const QString text = InvoicingText(bytes);
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (std::optional<store::MovementRecord> row = InvoicingRow(line, period))
            rows.push_back(*row);
    }
    return rows;
}

std::vector<DocumentHeader> ReadDocumentHeaders(QByteArrayView bytes)
{
    std::vector<DocumentHeader> headers;
    forEachRecord(bytes, kDocumentHeaderSize, [&](QByteArrayView r) {
        DocumentHeader h;
        h.id = int32At(r, 0);
        h.date = realAt(r, 32);
        h.number = int32At(r, 40);
        if (store::DecodeDate(h.date))
            headers.push_back(h);
    });
    return headers;
}

std::vector<DocumentLine> ReadDocumentLines(QByteArrayView bytes)
{
    std::vector<DocumentLine> lines;
    forEachRecord(bytes, kDocumentLineSize, [&](QByteArrayView r) {
        DocumentLine l;
        l.kind = int32At(r, 16);
        l.quantity = realAt(r, 24);
        l.unitVolume = realAt(r, 112);
        l.carried = realAt(r, 120);
        // These limits are what makes the later cast in ContainerCount valid. NaN and infinities
        // fail them too, and the strings of a refused line are not decoded.
        if (!within(l.quantity, kMostContainers) || !within(l.unitVolume, kLargestVolume)
            || !within(l.carried, kLargestCarried))
            return;
        l.description = stringAt(r, 348, 250);
        l.lot = stringAt(r, 613, 20);
        lines.push_back(l);
    });
    return lines;
}

std::int32_t ContainerCount(double quantity)
{
    // The rest above the floor decides: 2.5 gives 2 and 3.5 gives 4. Negative values follow the
    // same rule, as -2.5 has floor -3 and rest 0.5, and the odd floor moves it up to -2.
    const double below = std::floor(quantity);
    const double rest = quantity - below;
    double count = below;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0))
        count = below + 1;
    return static_cast<std::int32_t>(std::clamp(count, -kMostContainers, kMostContainers));
}

std::int32_t ManagementContainerType(const QString& description)
{
    static const char* const containers[3] = {"BOTTIG", "LATTIN", "FUST"};
    return typeFromWords(description.toUpper(), containers, 0);
}

const std::vector<QString>& ManagementDocumentKinds()
{
    static const std::vector<QString> kinds = {QStringLiteral("XAB"), QStringLiteral("DDT"),
                                               QStringLiteral("FATTURE_XD"), QStringLiteral("FATTURE_ACC"),
                                               QStringLiteral("SCONTRINI")};
    return kinds;
}

std::vector<store::MovementRecord> ManagementRows(const std::filesystem::path& folder, const ImportPeriod& period)
{
    std::vector<store::MovementRecord> rows;
    const QString year = store::YearText(period.from);
    // Without a year the kind folders would be looked for directly under `folder`.
    if (year.isEmpty())
        return rows;
    // A period from 30 December to 2 January therefore reads the December year's folder alone.
    const std::filesystem::path base = folder / year.toStdString();
    for (const QString& kind : ManagementDocumentKinds()) {
        const std::filesystem::path kindFolder = base / kind.toStdString();
        const QByteArray headers = store::ReadFileBytes(kindFolder / "REGISTRO.DAT");
        for (const DocumentHeader& h : ReadDocumentHeaders(headers)) {
            if (!period.contains(h.date))
                continue;
            // One record serves all product lines of a document. The date and number are set once,
            // and the fields taken from a line are overwritten for each one before the copy is
            // stored.
            store::MovementRecord row;
            store::InitMovement(row);
            row.DATMOV = h.date;
            // Number 12 of kind DDT becomes 12\DDT, so equal numbers of different kinds stay
            // apart.
            row.NUMDOC.setQString(h.number == 0 ? QStringLiteral("SCONTRINO")
                                                : QString::number(h.number) + u'\\' + kind);
            // The line file is named from the number alone, never from text of the file.
            const std::string lineFile = std::to_string(h.id) + ".DTT";
            for (const DocumentLine& l : ReadDocumentLines(store::ReadFileBytes(kindFolder / lineFile))) {
                if (l.kind != kProductLine)
                    continue;
                row.FINALE = ContainerCount(l.quantity);
                row.TIPMOV = "S";
                row.LMOSTO.setQString(l.lot);
                row.INIZIO = ManagementContainerType(l.description);
                row.LITPRE = l.unitVolume;
                row.GRAPRE = l.carried;
                rows.push_back(row);
            }
        }
    }
    return rows;
}

void WriteImportRows(const store::Context& ctx, std::vector<store::MovementRecord> rows)
{
    // The rows are taken by value, so padding them leaves the caller's own rows as they were.
    for (store::MovementRecord& row : rows)
        store::PadMovement(row);
    store::MovementFile(ctx.TempFolder / "MOVIMENTI.DAT").writeAll(rows);
}

int ImportActionMode(const store::MovementRecord& row)
{
    const std::string_view type = row.TIPMOV.view();
    if (type == "S")
        return 2;
    if (type == "R")
        return 3;
    if (type == "E")
        return 4;
    // Any other letter, "C" included, counts as a packaging.
    return 1;
}

void RunImportLoop(store::Context& ctx, std::optional<double> plato)
{
    constexpr std::int32_t kImportedRow = -100;
    // The whole file is read before the first showing, so the list of rows is fixed for the run.
    const std::vector<store::MovementRecord> rows = store::MovementFile(ctx.TempFolder / "MOVIMENTI.DAT").readAll();
    for (const store::MovementRecord& row : rows) {
        ctx.MovChosen = row;
        ctx.MovChosen.Number = kImportedRow;
        if (plato)
            ctx.MovChosen.GRAREA = *plato;
        ctx.ActionMode = ImportActionMode(row);
        // Cleared before each showing, or the confirmation of the previous row would hide that
        // this one was abandoned.
        ctx.EntryConfirmed = 0;
        ctx.screens().show(QStringLiteral("TFCONDIZIONAMENTO"));
        // Answering no goes on to the next row; the unsaved one is not offered again in this run.
        if (ctx.EntryConfirmed == 0 && ctx.prompt().askYesNo(kInterruptImport, platform::PromptIcon::Confirmation))
            break;
    }
}

} // namespace movements
