/*
 * Holds what the searches share apart from printing: date checks, the scan of the yearly registers
 * and the list of brewed lots. The scan takes one file per year and streams it through a fixed
 * buffer, calling the visitor once per record, so memory use does not grow with the number of
 * years. The lot list is built on that scan, written to MOSTO.DAT in the work folder, and read
 * back by row number. File errors leave as store::IoError, while a bad date comes back as a value
 * for the caller to handle.
 */
#include "reports/SearchCommon.h"

#include "movements/LotBalances.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Paths.h"
#include "store/RecordCodec.h"
#include "store/RecordFile.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <span>

namespace reports {

namespace {

// A date typed in a search field, when it is a date of the allowed years.
std::optional<double> DateInYears(const QString& text, int firstYear, int lastYear)
{
    // Text that is no date and a date outside the years give the same empty result; the caller
    // cannot tell them apart. Both year limits are included.
    const std::optional<double> day = store::ParseItalianDate(text);
    if (!day)
        return std::nullopt;
    const std::optional<store::CivilDate> civil = store::DecodeDate(*day);
    if (!civil || civil->year < firstYear || civil->year > lastYear)
        return std::nullopt;
    return day;
}

int YearOf(double day)
{
    // The day must decode to a date. CheckSearchDates calls this only after DateInYears has
    // decoded the same day.
    return store::DecodeDate(day)->year;
}

} // namespace

// Stops at the first fault, so with two bad dates the from field is the one named. The range is
// filled in only when all checks pass.
DateCheck CheckSearchDates(const QString& fromText, const QString& toText, const DateRules& rules)
{
    DateCheck check;
    const std::optional<double> from = DateInYears(fromText, rules.firstYear, rules.lastYear);
    if (!from) {
        check.fault = DateField::From;
        return check;
    }
    const std::optional<double> to = DateInYears(toText, rules.firstYear, rules.lastYear);
    if (!to) {
        check.fault = DateField::To;
        return check;
    }
    // Equal dates pass and make a range of one day. From 10/03/2024 to 05/03/2024 fails, with the
    // field chosen by the rules.
    if (*to < *from) {
        check.fault = rules.endBeforeStart;
        return check;
    }
    check.range = {*from, *to, YearOf(*from), YearOf(*to)};
    return check;
}

std::optional<double> CheckSingleDate(const QString& text, int firstYear, int lastYear)
{
    return DateInYears(text, firstYear, lastYear);
}

QString FirstOfYearText(double today)
{
    return QStringLiteral("01/01/") + store::YearText(today);
}

namespace {

// Every whole record of a file, trimmed, in file order; nothing when the file is missing. Read in
// blocks into one buffer rather than whole: the yearly registers run to tens of megabytes, and
// a scan over several years would otherwise allocate (and fault in) all of them in turn.
void VisitRecords(const std::filesystem::path& path, const std::function<void(const store::MovementRecord&)>& visit)
{
    constexpr qsizetype kSize = static_cast<qsizetype>(store::MovementRecord::size);
    constexpr qsizetype kBlock = 512 * kSize;
    QFile file(store::PathText(path));
    // A missing file counts as an empty one. This is what lets MissingYear::Skip pass over a year
    // without an error.
    if (!file.exists())
        return;
    const auto fail = [&] {
        throw store::IoError(QStringLiteral("Errore di lettura del file %1: %2").arg(store::PathText(path), file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly))
        fail();
    // The buffer can start uninitialised because only the first `held` bytes, those already read,
    // are decoded.
    QByteArray buffer(kBlock, Qt::Uninitialized);
    qsizetype held = 0;
    store::MovementRecord record;
    for (;;) {
        // New bytes go behind the piece left over from the last round. That piece is shorter than
        // one record, so there is always room to read and a result of 0 can only mean the end of
        // the file.
        const qint64 got = file.read(buffer.data() + held, kBlock - held);
        if (got < 0)
            fail();
        held += static_cast<qsizetype>(got);
        const auto* data = reinterpret_cast<const unsigned char*>(buffer.constData());
        const qsizetype whole = held / kSize;
        for (qsizetype k = 0; k < whole; ++k) {
            // One record object is refilled for every visit. A visitor that needs a record later
            // must copy it and not keep the reference.
            record = store::DecodeRecord<store::MovementRecord>(
                std::span<const unsigned char, store::MovementRecord::size>(data + k * kSize, store::MovementRecord::size));
            store::TrimMovement(record);
            visit(record);
        }
        // A read may stop inside a record: its start waits for the rest. At the end of a damaged
        // file the last partial record is no record and is dropped.
        const qsizetype rest = held - whole * kSize;
        // If a read ends halfway through record 512, 511 records are visited and the half moves to
        // the front of the buffer. When no whole record was held, source and target are the same
        // bytes, which memmove allows.
        std::memmove(buffer.data(), buffer.constData() + whole * kSize, static_cast<std::size_t>(rest));
        held = rest;
        if (got == 0)
            break;
    }
}

} // namespace

void ScanRegisterYears(const std::filesystem::path& registersFolder, const QString& extension, int firstYear,
                       int lastYear, MissingYear missing,
                       const std::function<void(const store::MovementRecord&, int year)>& visit,
                       const std::function<void(int year)>& yearDone)
{
    // Both years are included; when firstYear is after lastYear nothing is read.
    for (int year = firstYear; year <= lastYear; ++year) {
        const store::MovementFile file(store::RegisterPath(registersFolder, QString::number(year), extension));
        // Comes before the read, so a year just created is then visited as a file without records.
        if (missing == MissingYear::Create)
            file.createIfMissing();
        VisitRecords(file.path(), [&](const store::MovementRecord& r) { visit(r, year); });
        if (yearDone)
            yearDone(year);
    }
}

QString ContainerName(int type)
{
    static const char* const names[] = {"Bottiglie", "Lattine", "Fusto", "Botte", "Tank", "Altro"};
    return type >= 0 && type < 6 ? QString::fromLatin1(names[type]) : QString();
}

std::vector<store::MovementRecord> BuildBrewedLots(const std::filesystem::path& registersFolder, double to)
{
    std::vector<store::MovementRecord> rows;
    // The registers of this program start in 2019.
    ScanRegisterYears(registersFolder, QStringLiteral("CTT"), 2019, YearOf(to), MissingYear::Skip,
                      [&](const store::MovementRecord& r, int) {
                          // Only type "C" counts as a brew. The date test is needed because the
                          // file of the last year may go on after `to`.
                          if (r.TIPMOV != "C" || !NotAfter(r.DATMOV, to, 0.1))
                              return;
                          // Litres times degrees over 100: 2000 litres at 12 degrees are 240
                          // hectolitre-degrees.
                          const double degrees = r.LITRII * r.GRAREA / 100;
                          // A lot already listed only gains quantities. With 240 from its first
                          // brew, a second one of 1000 litres at 10 degrees brings it to 340 and
                          // 3000 litres, while the beer name stays that of the first brew.
                          for (store::MovementRecord& row : rows) {
                              if (row.LMOSTO == r.LMOSTO) {
                                  row.MECUBI += degrees;
                                  row.ELITRI += r.LITRII;
                                  return;
                              }
                          }
                          store::MovementRecord row;
                          store::InitMovement(row);
                          // Taken before the row is added, so the first row gets 1.
                          // BrewedLotNumbered finds a lot by this number.
                          row.Number = static_cast<std::int32_t>(rows.size()) + 1;
                          row.LMOSTO = r.LMOSTO;
                          row.TBIRRA = r.TBIRRA;
                          row.MECUBI = degrees;
                          row.ELITRI = r.LITRII;
                          store::TrimMovement(row);
                          rows.push_back(row);
                      });
    return rows;
}

bool BrewedLotList::build(const store::Context& ctx, double to)
{
    // A negative lastTo_ means no list has been built yet. The test looks only at the date, so
    // movements registered since the last build show up after reset() or a different date.
    if (lastTo_ >= 0 && std::abs(to - lastTo_) <= 0.1)
        return false;
    movements::WriteLotFile(ctx.TempFolder / "MOSTO.DAT", BuildBrewedLots(ctx.RegistersFolder, to));
    lastTo_ = to; // only a list that was written is reused
    return true;
}

std::optional<QString> BrewedLotNumbered(const store::Context& ctx, int number)
{
    // Looks for the stored number, not the position in the file, and relies on build() having
    // written the list first.
    for (store::MovementRecord& r : store::MovementFile(ctx.TempFolder / "MOSTO.DAT").readAll()) {
        if (r.Number != number)
            continue;
        store::TrimMovement(r);
        return r.LMOSTO.toQString();
    }
    return std::nullopt;
}

} // namespace reports
