/*
 * Turns the unsent E and R records of a year's .DER register into a numbered text flow and
 * afterwards marks them as sent. LoadPendingRecords copies the candidates to FLUSSATI.DAT,
 * WriteFlowFile stamps the ticked copies there and builds the text from them, and StampFlowRecords
 * carries those stamps back to the register. That file is the only link between the three calls,
 * so they must run in this order, and a new listing between writing and stamping loses the stamps.
 * Stamps reach the register through RewriteExciseRecords, which takes the lock before it reads.
 */
#include "customs/FlowFile.h"

#include "store/Context.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/FlowNames.h"
#include "store/LockFile.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordCodec.h"
#include "store/RecordFile.h"

#include <algorithm>
#include <set>
#include <span>
#include <system_error>

namespace customs {

using store::MovementRecord;

namespace {

constexpr qsizetype kSize = static_cast<qsizetype>(MovementRecord::size);

const QString kBadDateMessage = QStringLiteral("DATA ERRATA");

// A text value of the flow: trimmed, and with every control character written as a blank, so
// that no value can end a line or start a field of its own.
std::string Text(std::string_view bytes)
{
    // The casts matter where char is signed: an accented letter of code page 1252 lies above 127,
    // would compare as negative and be trimmed away like a blank.
    std::size_t first = 0;
    std::size_t last = bytes.size();
    while (first < last && static_cast<unsigned char>(bytes[first]) <= 32)
        ++first;
    while (last > first && static_cast<unsigned char>(bytes[last - 1]) <= 32)
        --last;
    std::string text(bytes.substr(first, last - first));
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 32 || c == '\x7f')
            c = ' ';
    }
    return text;
}

template <std::size_t N>
std::string Text(const store::FixedString<N>& field)
{
    return Text(field.view());
}

std::string Blanks(int n)
{
    return std::string(static_cast<std::size_t>(n), ' ');
}

// Each value followed by a TAB.
void AppendFields(std::string& line, std::initializer_list<std::string> fields)
{
    for (const std::string& field : fields) {
        line += field;
        line += '\t';
    }
}

// Builds one line without its CR LF: prefix, excise code, date, kind and operation run together up
// to the first TAB, then come the fields, each closed by a TAB. An E record carries eight zeros in
// place of the date.
std::string RecordLine(const std::string& prefix, const std::string& exciseCode, const MovementRecord& record)
{
    const bool late = record.RecKind == "R";
    std::string line = prefix + exciseCode;
    line += late ? DateToYyyymmdd(record.DATPRE).toStdString() : std::string(8, '0');
    line += late ? 'R' : 'E';
    const std::string op = Text(record.FlowOp);
    // Exactly one character in either case, a blank standing for a missing operation, so that the
    // first TAB does not move.
    line += op.empty() ? std::string(" ") : op.substr(0, 1);
    line += '\t';
    const std::string year = Text(record.LMOSTO);
    const std::string period = Text(record.CODPAE);
    const std::string amount = FlowAmountText(record.KIWATT);
    const std::string note = "NOTA: " + Text(record.ANNOTA);
    if (late) {
        // In an R record LITRII is the penalty and KIWATT the interest, as ExciseRecordText shows
        // them; KIWATT therefore goes near the end here, while in an E record it is the excise
        // amount itself.
        AppendFields(line, {year, period, FlowAmountText(record.LITPRE), FlowAmountText(record.GRAPRE),
                            FlowAmountText(record.RESPRE), FlowAmountText(record.LITRII),
                            FlowAmountText(record.GRAREA), std::to_string(record.INIZIO), amount, "1402", note});
    } else if (prefix == "ALCODA") {
        // Both E layouts have eight fields. Here the amount stands in the third and the sixth;
        // under other prefixes the third to fifth stay empty but keep their TABs, so the sixth is
        // still the amount.
        AppendFields(line, {year, period, amount, "0.00", "0.00", amount, "1402", note});
    } else {
        AppendFields(line, {year, period, "", "", "", amount, "1402", note});
    }
    return line;
}

MovementRecord RecordAt(const QByteArray& bytes, qsizetype k)
{
    // The index is not checked here: k must be below bytes.size() / kSize, which the loop in
    // RewriteExciseRecords guarantees.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData()) + k * kSize;
    return store::DecodeRecord<MovementRecord>(std::span<const unsigned char, MovementRecord::size>(data, MovementRecord::size));
}

QString TrimmedText(std::string_view bytes)
{
    return store::Cp1252ToUnicode(bytes).trimmed();
}

QString Amount(double value)
{
    return store::FormatItalianNumber(0, 2, value).trimmed();
}

} // namespace

QString RequireUserCode(const store::Context& ctx)
{
    const QString code = ctx.CompanyData.CODUTE.toQString().trimmed();
    if (!IsValidUserCode(code))
        throw FlowRefused(kBadUserCodeMessage);
    return code;
}

void RequireFlowNumber(int number)
{
    if (number < 1 || number > kMaxFlowNumber)
        throw FlowRefused(kTooManyFlowsMessage);
}

QString FlowName(const store::Context& ctx, double date, int number)
{
    // The code is checked before the number, so when both are bad the user reads the message about
    // the code.
    const QString code = RequireUserCode(ctx);
    RequireFlowNumber(number);
    return code + store::FlowFileSuffix(number, date);
}

int NextFlowNumberIn(const std::filesystem::path& folder, QStringView userCode, double date)
{
    // "MMDD.C" of the suffix, matched as plain text: nothing in the code or the date is a pattern.
    const QString prefix = userCode.toString() + store::FlowFileSuffix(0, date).left(6);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return 1;
    int highest = 0;
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const QString name = store::PathText(it->path().filename());
        // Windows folders ignore letter case, so "abcd1216.c03" takes number 3 there as well.
        if (!name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        int number = 0;
        // The prefix is ten characters long, four of code and six of suffix, so the number starts
        // at index 10. "ABCD1216.C03" gives 3, and whatever follows index 11, such as a further
        // extension, is ignored. A name with no digit there counts as 0 and does not raise the
        // result.
        for (qsizetype i = 10; i < 12 && i < name.size() && name[i].isDigit(); ++i)
            number = number * 10 + name[i].digitValue();
        highest = std::max(highest, number);
    }
    // An iterator that fails also ends the loop. Without this test a listing cut short would give
    // too low a number, and so the name of a flow that already exists.
    if (error)
        throw store::IoError(QStringLiteral("Impossibile leggere la cartella ") + store::PathText(folder) + QStringLiteral(": ")
                             + QString::fromStdString(error.message()));
    // With 99 taken this returns 100, which RequireFlowNumber then refuses when the name is built.
    return highest + 1;
}

int NextFlowNumber(const store::Context& ctx, double date)
{
    const QString code = RequireUserCode(ctx);
    const QString folder = ctx.ApplCfg.ST1250[2].toQString().trimmed();
    if (folder.isEmpty())
        return 1;
    return NextFlowNumberIn(store::PathFromText(folder), code, date);
}

std::filesystem::path FlowArchiveFolder(const store::Context& ctx, double date)
{
    const QString year = store::YearText(date);
    // The year becomes a folder name below XFIRMA, so a date that yields no valid year is refused
    // before any path is made from it.
    if (!store::IsValidYear(year))
        throw FlowRefused(kBadDateMessage);
    return ctx.ProgramFolder / "XFIRMA" / store::PathFromText(year);
}

int NextFlowNumberInArchive(const store::Context& ctx, double date)
{
    const QString code = RequireUserCode(ctx);
    const std::filesystem::path folder = FlowArchiveFolder(ctx, date);
    std::error_code error;
    // Created before counting: NextFlowNumberIn answers 1 for a missing folder, which would hide
    // an archive that cannot be reached. A folder that already exists is no error.
    std::filesystem::create_directories(folder, error);
    if (error)
        throw store::IoError(QStringLiteral("Impossibile creare la cartella ") + store::PathText(folder) + QStringLiteral(": ")
                             + QString::fromStdString(error.message()));
    return NextFlowNumberIn(folder, code, date);
}

QString DateToYyyymmdd(double date)
{
    const std::optional<store::CivilDate> day = store::DecodeDate(date);
    if (!day)
        return QStringLiteral("00000000");
    // Each part is padded with zeros to a fixed width, so 5 March 2025 gives "20250305" and the
    // result always has eight characters.
    return QStringLiteral("%1%2%3")
        .arg(day->year, 4, 10, QChar(u'0'))
        .arg(day->month, 2, 10, QChar(u'0'))
        .arg(day->day, 2, 10, QChar(u'0'));
}

std::string FlowAmountText(double amount)
{
    return store::FixedDecimalText(amount, 2);
}

std::filesystem::path FlowListPath(const store::Context& ctx)
{
    return ctx.TempFolder / "FLUSSATI.DAT";
}

bool IsExciseRecord(const MovementRecord& record)
{
    return record.RecKind == "E" || record.RecKind == "R";
}

bool IsCancelledByCorrection(const MovementRecord& record)
{
    return record.CorrState == "C";
}

QString ExciseRecordText(const MovementRecord& record)
{
    if (record.RecKind == "R")
        return QStringLiteral(" Ravvedimento | Importo sanzione ") + Amount(record.LITRII)
             + QStringLiteral("| Importo interessi ") + Amount(record.KIWATT) + QStringLiteral(" | ")
             + TrimmedText(record.ANNOTA.view());
    return QStringLiteral(" Riepilogo accisa | Importo ") + Amount(record.KIWATT);
}

QString PendingEntry(const MovementRecord& record)
{
    return TrimmedText(record.LMOSTO.view()) + QLatin1Char(' ') + TrimmedText(record.CODPAE.view())
         + (record.FlowOp == "C" ? QStringLiteral(" <CANCELLA> ") : QStringLiteral(" <INS> ")) + ExciseRecordText(record);
}

PendingList LoadPendingRecords(store::Context& ctx, const QString& year, bool& januaryFallback)
{
    const store::MovementFile list(FlowListPath(ctx));
    list.writeAll({}); // emptied first: an error below leaves no list of another year behind

    PendingList pending;
    pending.year = year;
    std::vector<MovementRecord> copies;
    // Two passes at most: the second starts with januaryFallback already false and ends the loop
    // even when it finds nothing. The flag belongs to the caller, so it stays disarmed for later
    // calls too.
    for (;;) {
        const store::MovementFile excise(store::RegisterPath(ctx.RegistersFolder, pending.year, u"DER"));
        excise.createIfMissing();
        for (const MovementRecord& record : excise.readAll()) {
            // A cancelled record left unsent (re-activated by an earlier release) would declare
            // its period a second time beside the correction.
            if (record.FlowNumber != 0 || !IsExciseRecord(record) || IsCancelledByCorrection(record))
                continue;
            // The record and its entry are added together; this keeps entry k of the list equal to
            // record k of FLUSSATI.DAT, on which the ticked indices rely.
            copies.push_back(record);
            pending.entries.push_back(PendingEntry(record));
        }
        if (!copies.empty() || !januaryFallback)
            break;
        // In January the second half of December may still be waiting to be sent.
        januaryFallback = false;
        // "2026" becomes "2025". The caller has to stamp the year returned here, not the one it
        // asked for, because record numbers are unique within one register only.
        pending.year = QString::number(pending.year.toInt() - 1).rightJustified(4, u'0');
    }
    list.writeAll(copies);
    return pending;
}

std::string FlowFileContent(const store::UserRecord& company, const QString& recordPrefix, const QString& flowName,
                            const std::vector<MovementRecord>& records)
{
    const std::string prefix = recordPrefix.toStdString();
    const std::string code = Text(company.CODUTE);
    const std::string vat = Text(company.PARIVA);
    // The cut to 13 protects the fixed part of the summary line: a prefix of 6, a code of 13,
    // "00000000A" with 9, a VAT number of 11 and 5 blanks make the 44 columns before the TAB.
    // Shorter values are not padded.
    const std::string exciseCode = Text(company.CACCI1).substr(0, 13);
    const std::string name = store::UnicodeToCp1252(flowName);
    int summaries = 0;
    int lateOnes = 0;
    for (const MovementRecord& record : records)
        (record.RecKind == "R" ? lateOnes : summaries) += 1;
    const int count = static_cast<int>(records.size());

    // Counts the whole file, header and summary line included: three records give 5, written
    // "00005".
    std::string lineCount = std::to_string(count + 2);
    // The size test keeps the unsigned subtraction from wrapping round when the count has more
    // than five digits.
    lineCount.insert(0, lineCount.size() < 5 ? 5 - lineCount.size() : 0, '0');

    std::string content = code + Blanks(12) + name + Blanks(12) + Text(company.OfficeDigits) + Blanks(4) + vat
                        + Blanks(5) + "001" + " " + lineCount + "\r\n";

    // The fixed part takes columns 1-44 and column 45 is a TAB, so that the counts stand in fields
    // of their own, each followed by a TAB like the fields of the record lines.
    std::string summary = prefix + exciseCode + "00000000A" + vat + Blanks(5) + '\t';
    // The last count leaves out the header: for three records it is 4, where the header itself
    // says 5.
    AppendFields(summary, {"0", "0", std::to_string(summaries), "0", "0", std::to_string(lateOnes), std::to_string(count + 1)});
    content += summary + "\r\n";

    for (const MovementRecord& record : records)
        content += RecordLine(prefix, exciseCode, record) + "\r\n";
    return content;
}

void WriteFlowFile(store::Context& ctx, const std::filesystem::path& path, const FlowStamp& stamp,
                   const std::vector<int>& ticked)
{
    // Built first, so that a bad code or number throws before FLUSSATI.DAT is touched.
    const QString flowName = FlowName(ctx, stamp.date, stamp.number);

    const store::MovementFile list(FlowListPath(ctx));
    std::vector<MovementRecord> copies = list.readAll();
    const std::set<int> chosen(ticked.begin(), ticked.end()); // in list order, each once
    std::vector<MovementRecord> sent;
    for (int k = 0; k < static_cast<int>(copies.size()); ++k) {
        // Copies that are not sent are set back to 0, so a second attempt with other ticks keeps
        // no stamp from the first. StampFlowRecords takes any copy with a number above 0 as sent.
        MovementRecord& copy = copies[static_cast<std::size_t>(k)];
        const bool send = chosen.contains(k) && IsExciseRecord(copy);
        copy.FlowDate = send ? stamp.date : 0;
        copy.FlowNumber = send ? stamp.number : 0;
        if (send)
            sent.push_back(copy);
    }
    // Still before the list is rewritten, so a refusal leaves FLUSSATI.DAT as it was.
    if (sent.empty())
        throw FlowRefused(kNothingTickedMessage);
    // From here on a flow file of this run exists (or is being written): the outcome and the send
    // screen act on it.
    ctx.FlowWritten = QStringLiteral("C");
    // Only the copies are stamped here. The register keeps its records unsent until
    // StampFlowRecords runs.
    list.writeAll(copies);

    // Skips two characters and takes up to six: "AB123456" gives "123456". The minimum keeps the
    // start inside a shorter value, since substr throws when it begins past the end.
    ctx.CompanyData.OfficeDigits.assign(ctx.CompanyData.UFFDO1.view().substr(std::min<std::size_t>(2, ctx.CompanyData.UFFDO1.size()), 6));
    const std::string content = FlowFileContent(ctx.CompanyData, ctx.Installation.FlowRecordPrefix, flowName, sent);

    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    store::WriteFileAtomically(path, QByteArray(content.data(), static_cast<qsizetype>(content.size())));
}

// Stamps and correction state are not compared, so a caller that depends on them must test them
// itself. The texts are trimmed on both sides, so padding makes no difference.
bool IsSameRecord(const MovementRecord& record, const MovementRecord& copy)
{
    return record.Number == copy.Number && record.RecKind == copy.RecKind
        && TrimmedText(record.LMOSTO.view()) == TrimmedText(copy.LMOSTO.view())
        && TrimmedText(record.CODPAE.view()) == TrimmedText(copy.CODPAE.view());
}

int RewriteExciseRecords(store::Context& ctx, const QString& year, const std::function<bool(MovementRecord&)>& change)
{
    const std::filesystem::path path = store::RegisterPath(ctx.RegistersFolder, year, u"DER");
    // Taken before the read and held until the replacement, so that a change made under the same
    // lock cannot fall in between and be overwritten.
    store::FileLock lock(ctx.prompt(), path);
    const store::MovementFile file(path);
    const QByteArray bytes = file.readBytesForRewrite();
    // Whole records only: bytes after the last complete one are not visited and stay in the
    // content as they are.
    const qsizetype count = bytes.size() / kSize;
    QByteArray content = bytes;
    int changed = 0;
    for (qsizetype k = 0; k < count; ++k) {
        MovementRecord record = RecordAt(bytes, k);
        // When the callback returns false, whatever it did to the decoded record is dropped,
        // because only accepted records are encoded again.
        if (!change(record))
            continue;
        const store::RecordBytes<MovementRecord> encoded = store::EncodeRecord(record);
        // Old and new bytes have the same length, so the offsets of the records that follow do not
        // shift.
        content.replace(k * kSize, kSize, QByteArrayView(reinterpret_cast<const char*>(encoded.data()), kSize));
        ++changed;
    }
    if (changed > 0)
        file.replaceBytes({content});
    lock.release();
    return changed;
}

int StampFlowRecords(store::Context& ctx, const QString& year)
{
    // The stamped copies are gathered first, so that with none of them the register is neither
    // locked nor read. Running this twice is harmless to the stamps: the second run finds the
    // records already numbered and returns 0.
    std::vector<MovementRecord> stamped;
    for (const MovementRecord& copy : store::MovementFile(FlowListPath(ctx)).readAll()) {
        if (IsExciseRecord(copy) && copy.FlowNumber > 0)
            stamped.push_back(copy);
    }
    if (stamped.empty())
        return 0;
    return RewriteExciseRecords(ctx, year, [&](MovementRecord& record) {
        if (record.FlowNumber != 0) // a record already stamped is not stamped again
            return false;
        for (const MovementRecord& copy : stamped) {
            if (IsSameRecord(record, copy)) {
                record.FlowDate = copy.FlowDate;
                record.FlowNumber = copy.FlowNumber;
                return true;
            }
        }
        return false;
    });
}

} // namespace customs
