/*
 * Keeps the yearly registers of advance communications and produces the letter for one of them.
 * Registers are handled as a run of fixed-size records: a save rebuilds the whole content with the
 * new record in its place, inside one register change. Two numbers are involved: Number identifies
 * a record within its file and is given at saving, while NUMCTT is the yearly number that sets the
 * order and names the PDF. The production date chooses the year, and with it both the register and
 * the letter's folder. A save works on the context's MovEdit and MovChosen, which the caller must
 * have filled.
 */
#include "customs/AdvanceCommunications.h"

#include "prints/ReportFrame.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordCodec.h"
#include "store/RecordFile.h"
#include "store/Registers.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace customs {

namespace {

constexpr qsizetype kSize = static_cast<qsizetype>(store::MovementRecord::size);

// The index is not checked: k must lie between 0 and the count of whole records less one.
store::MovementRecord recordAt(const QByteArray& bytes, qsizetype k)
{
    return store::DecodeRecord<store::MovementRecord>(std::span<const unsigned char, store::MovementRecord::size>(
        reinterpret_cast<const unsigned char*>(bytes.constData() + k * kSize), store::MovementRecord::size));
}

QByteArray encoded(const store::MovementRecord& r)
{
    const store::RecordBytes<store::MovementRecord> bytes = store::EncodeRecord(r);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), kSize);
}

// Creating the file first makes a year without communications read as an empty list.
std::vector<store::MovementRecord> readCreating(const std::filesystem::path& path)
{
    const store::MovementFile file(path);
    file.createIfMissing();
    return file.readAll();
}

// The register's content with `added` inserted: numbered above the highest number left in it,
// before the first record with a higher yearly number. The record numbered `replaced` (when given)
// leaves it in the same rewrite.
QByteArray insertedByNumber(const QByteArray& bytes, store::MovementRecord& added, std::optional<std::int32_t> replaced)
{
    const qsizetype count = bytes.size() / kSize;
    std::optional<qsizetype> dropped;
    std::optional<std::int32_t> highest;
    std::optional<qsizetype> position;
    for (qsizetype k = 0; k < count; ++k) {
        const store::MovementRecord read = recordAt(bytes, k);
        // The replaced record is skipped before the two steps below, so it affects neither the
        // highest number nor the position. With numbers 1, 2, 3, replacing 3 gives the new record
        // 3 again, while replacing 1 gives it 4.
        if (replaced && !dropped && read.Number == *replaced) {
            dropped = k;
            continue;
        }
        highest = std::max(highest.value_or(read.Number), read.Number);
        // Strictly greater, so the new record goes after those with the same yearly number: adding
        // 2 to 1, 2, 2, 4 puts it just before the 4.
        if (!position && read.NUMCTT > added.NUMCTT)
            position = k;
    }
    // Written into the caller's record, which therefore knows its number after the rewrite.
    added.Number = highest ? *highest + 1 : 1;

    const QByteArray record = encoded(added);
    const qsizetype at = position.value_or(count);
    QByteArray content;
    content.reserve(bytes.size() + kSize);
    // Runs one step past the last record so that position `count` appends at the end, as it does
    // in an empty register. When nothing is dropped, the empty optional differs from every k and
    // all records are copied.
    for (qsizetype k = 0; k <= count; ++k) {
        if (k == at)
            content.append(record);
        if (k < count && k != dropped)
            content.append(bytes.constData() + k * kSize, kSize);
    }
    return content;
}

} // namespace

std::filesystem::path AdvanceRegister(const std::filesystem::path& registersFolder, double productionDate)
{
    return store::RegisterPath(registersFolder, store::YearText(productionDate), u"PRV");
}

AdvanceNumberProposal ProposeAdvanceNumber(const std::filesystem::path& registersFolder, double productionDate)
{
    const std::vector<store::MovementRecord> records = readCreating(AdvanceRegister(registersFolder, productionDate));
    AdvanceNumberProposal proposal;
    // A later match overwrites an earlier one, so file order decides, not the highest number. With
    // records 1, 2, 3 of days 10, 12, 20, a production on day 15 is proposed 3; that it is taken
    // shows in AdvanceNumberInUse.
    for (const store::MovementRecord& r : records) {
        double day = r.DATMOV;
        // Rounds a copy, as the call changes its argument in place; a stored date a hair above the
        // whole day then still compares as that day.
        store::RoundDecimals(day, 0);
        if (day <= productionDate)
            proposal.number = r.NUMCTT + 1;
    }
    // An empty register has no last record and gives no warning.
    proposal.lastUnsent = !records.empty() && records.back().DATPRE < kSentStampFloor;
    return proposal;
}

bool AdvanceNumberInUse(const std::filesystem::path& registersFolder, double productionDate, std::int32_t number)
{
    const std::vector<store::MovementRecord> records = readCreating(AdvanceRegister(registersFolder, productionDate));
    return std::any_of(records.begin(), records.end(), [number](const store::MovementRecord& r) { return r.NUMCTT == number; });
}

bool ProductionDateNotAhead(double productionDate, double today)
{
    // True is the case that warns: 45000.2 against 45000.7 floors to the same day and returns
    // true, 45001 returns false.
    return std::floor(productionDate) <= std::floor(today);
}

StartTimeCheck CheckStartTime(const QString& text)
{
    // Padding to five characters keeps the indexes below valid for short or empty input; the
    // blanks then fail the digit tests.
    const QString t = text.trimmed().leftJustified(5, u' ');
    const auto within = [](QChar c, char low, char high) { return c >= QLatin1Char(low) && c <= QLatin1Char(high); };
    StartTimeCheck check;
    // The first digit may be 2 with any second digit, so "27:10" passes here and gets the hours
    // message, while "31:10" gets the format message.
    if (!within(t[0], '0', '2') || !within(t[1], '0', '9') || !within(t[3], '0', '5') || !within(t[4], '0', '9')) {
        check.messages << kTimeFormat;
        return check;
    }
    if (t.left(2).toInt() >= 24)
        check.messages << kHoursRange;
    if (t.mid(3, 2).toInt() >= 60)
        check.messages << kMinutesRange;
    check.passed = check.messages.isEmpty();
    return check;
}

void SaveAdvanceCommunication(store::Context& ctx, bool modification)
{
    // A reference, not a copy: padding and the new Number land in MovEdit itself, and the last
    // line copies them to MovChosen.
    store::MovementRecord& added = ctx.MovEdit;
    store::PadMovement(added);
    const std::filesystem::path path = AdvanceRegister(ctx.RegistersFolder, added.DATMOV);
    // A communication moved to another year leaves its old register in the same change that puts it
    // into the new one: neither lost nor written twice, whatever stops the save.
    const std::filesystem::path old = modification ? AdvanceRegister(ctx.RegistersFolder, ctx.MovChosen.DATMOV) : path;
    // A number is given only when the record stays in its file. In another year's register the
    // same Number could belong to a different communication, which would then be dropped.
    const std::optional<std::int32_t> replaced =
        modification && old == path ? std::optional<std::int32_t>(ctx.MovChosen.Number) : std::nullopt;
    store::ChangeRegisters(ctx, {old, path}, [&](store::RegisterChange& change) {
        // Numbering and position are worked out from the bytes the change hands over, not from an
        // earlier read of the register.
        change.rewrite(path, [&](QByteArray& bytes) { bytes = insertedByNumber(bytes, added, replaced); });
        if (old != path)
            change.remove(ctx.MovChosen.Number, old);
    });
    // Reached only when the change went through; after an exception MovChosen still holds the
    // previous record.
    ctx.MovChosen = added;
}

std::filesystem::path AdvanceLetterPath(const std::filesystem::path& programFolder, const store::MovementRecord& m)
{
    const QString year = store::YearText(m.DATMOV);
    // Checked before the year becomes a folder name, so a date without a valid year throws and no
    // path is built from it.
    if (!store::IsValidYear(year))
        throw store::IoError(QStringLiteral("Data di produzione non valida"));
    return programFolder / "PREVENTIVE" / store::PathFromText(year)
        / store::PathFromText(QString::number(m.NUMCTT) + QStringLiteral(".PDF"));
}

bool DrawAdvanceLetter(prints::ReportCanvas& canvas, const store::UserRecord& company, const QImage& signature,
                       const store::MovementRecord& record)
{
    if (!LetterPageFits(canvas))
        return false;
    // Trims a copy: the fields are padded for storage, and the caller's record must stay as it is.
    store::MovementRecord m = record;
    store::TrimMovement(m);
    LetterFrame frame;
    frame.company = company;
    frame.subject = QStringLiteral("OGGETTO: BIRRA, comunicazione preventiva di lavorazione.");
    frame.opening = QStringLiteral("Si comunicano i dati relativi alla prossima produzione di questo Deposito Autorizzato: ");
    frame.note = m.ANNOTA.toQString();
    frame.signature = signature;
    DrawLetter(canvas, frame, [&m](prints::ReportCanvas& c, const LetterGeometry& g) {
        // One row: the label ends at g.C and the value starts g.w further right. An empty label or
        // value draws nothing, which lets a continuation row carry a value alone.
        const auto row = [&](double line, const QString& label, const QString& value) {
            c.setBold(false);
            if (!label.isEmpty())
                c.textRight(g.C, g.line(line), label);
            c.setBold(true);
            if (!value.isEmpty())
                c.textLeft(g.C + g.w, g.line(line), value);
        };
        row(29, QStringLiteral("Numero progressivo annuale:"), QString::number(m.NUMCTT));
        row(31, QStringLiteral("Data della produzione:"), store::FormatItalianDate(m.DATMOV));
        row(33, QStringLiteral("Ora d'inizio della produzione:"), m.NUMDOC.toQString());
        // value() gives an empty string past the end, so a beer type that fits on one line leaves
        // row 36 blank.
        const QStringList beer = WrapLines(c, BeerTypeBox(), m.TBIRRA.toQString());
        row(35, QStringLiteral("Tipo di birra da produrre:"), beer.value(0));
        row(36, QString(), beer.value(1));
        // The litres move up when no degrees are given: row 40 after a degrees row at 38,
        // otherwise row 38 itself.
        double litresLine = 38;
        if (m.GRAPRE > 0) {
            row(38, QStringLiteral("Grado plato atteso:"), store::FormatItalianNumber(0, 0, m.GRAPRE));
            litresLine = 40;
        }
        row(litresLine, QStringLiteral("Volume di mosto che si presume produrre:"),
            store::FormatItalianNumber(0, 0, m.LITPRE) + QStringLiteral(" litri"));
        c.setBold(false);
        // Gives DrawLetter the position of the last row drawn, which depends on whether the
        // degrees row is there.
        return g.line(litresLine);
    });
    return true;
}

bool WriteAdvanceLetter(const store::Context& ctx, const store::MovementRecord& m)
{
    const std::filesystem::path file = AdvanceLetterPath(ctx.ProgramFolder, m);
    std::error_code error;
    // A folder that already exists is not an error here; a real failure is turned into an IoError
    // naming the folder.
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        throw store::IoError(QStringLiteral("Impossibile creare la cartella %1: %2")
                                 .arg(store::PathText(file.parent_path()), QString::fromStdString(error.message())));
    const store::UserRecord company = ReadLetterCompany(ctx.DataFolder);
    const QImage signature = ReadSignature(ctx.DataFolder);
    // Set inside the callback, since DrawAdvanceLetter's answer about the page is known only while
    // the PDF is being written.
    bool drawn = false;
    prints::WriteLetterPdf(file, [&](prints::ReportCanvas& canvas) {
        drawn = DrawAdvanceLetter(canvas, company, signature, m);
    });
    return drawn;
}

} // namespace customs
