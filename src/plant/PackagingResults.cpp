#include "plant/PackagingResults.h"

#include "movements/Packaging.h"
#include "plant/MachineDataFiles.h"
#include "plant/PlantFiles.h"
#include "store/Cp1252.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordFile.h"
#include "store/Registers.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace plant {

namespace {

using store::MovementFile;
using store::MovementRecord;

constexpr double kDayTolerance = 0.1;
constexpr double kNoLitres = 0.0001;

QString trimmed(const auto& field)
{
    return field.toQString().trimmed();
}

double rounded(double value, int decimals)
{
    store::RoundDecimals(value, decimals);
    return value;
}

std::vector<MovementRecord> registerRecords(const store::Context& ctx, const QString& year, QStringView ext)
{
    return MovementFile(store::RegisterPath(ctx.RegistersFolder, year, ext)).readAll();
}

bool alreadyRegistered(const store::Context& ctx, const QString& year, const QString& order)
{
    for (const MovementRecord& m : registerRecords(ctx, year, u"CND"))
        if (trimmed(m.NUMDOC) == order)
            return true;
    return false;
}

// What a wort lot holds for a result: brewed (and opening stock) up to the result's date, less what
// was packaged or wasted of it this year at any date.
struct LotWort {
    bool found = false;
    double litres = 0;
    double hectolitreDegrees = 0;
    double plato = 0;
    QString beer;
};

LotWort wortOfLot(const store::Context& ctx, const QString& year, const QString& lot, double date)
{
    LotWort wort;
    for (QStringView ext : {u"GMS", u"CTT"}) {
        for (const MovementRecord& m : registerRecords(ctx, year, ext)) {
            if (trimmed(m.TIPMOV) != QStringLiteral("C") || trimmed(m.LMOSTO) != lot || m.DATMOV > date + kDayTolerance)
                continue;
            wort.found = true;
            wort.litres += m.LITRII;
            wort.hectolitreDegrees += m.LITRII * m.GRAREA / 100.0;
            wort.beer = trimmed(m.TBIRRA);
        }
    }
    if (!wort.found || wort.litres <= kNoLitres) {
        wort.found = false;
        return wort;
    }
    wort.plato = wort.hectolitreDegrees / wort.litres * 100.0;
    // The opening wort stock is already net of what was packaged before the year, so the opening
    // packaged stock takes nothing off again: the packaging screen's lot list counts the same way.
    for (const MovementRecord& m : registerRecords(ctx, year, u"CND")) {
        if (trimmed(m.LMOSTO) != lot)
            continue;
        const QString type = trimmed(m.TIPMOV);
        if (type == QStringLiteral("C")) {
            wort.litres -= m.RESPRE;
            wort.hectolitreDegrees -= m.LITRII;
        } else if (store::IsWortWaste(m)) {
            // A transfer's waste is of beer already packaged, not wort.
            wort.litres -= m.ELITRI;
            wort.hectolitreDegrees -= m.LITRII;
        }
    }
    return wort;
}

enum class Regime { Paid, Suspended, Unknown };

Regime companyRegime(const store::Context& ctx)
{
    const QString regime = ctx.CompanyData.TIPOIN.toQString().trimmed();
    if (regime == QStringLiteral("A"))
        return Regime::Paid;
    if (regime == QStringLiteral("S"))
        return Regime::Suspended;
    return Regime::Unknown;
}

QString errorLine(const char* stars, double date, const QString& lot, const QString& reason)
{
    return QString::fromLatin1(stars) + QStringLiteral(" ERRORE ") + store::FormatItalianDate(date)
        + QStringLiteral(" lotto ") + lot + u' ' + reason;
}

// Completes the result in `record` into a packaging of its lot and inserts it; false (with the
// reason logged) when it must stay pending.
bool registerResult(store::Context& ctx, const QString& year, Regime regime, MovementRecord record,
                    const RegistrationLog& log)
{
    const QString lot = trimmed(record.LMOSTO);
    // A garbled line of the plant (no container, or fewer than none) would give wort back to the lot
    // and lower the excise due.
    if (record.FINALE <= 0) {
        log(errorLine("**", record.DATMOV, lot,
                      QStringLiteral("contenitori prodotti %1: nessun confezionamento da registrare").arg(record.FINALE)));
        return false;
    }
    const LotWort wort = wortOfLot(ctx, year, lot, record.DATMOV);
    if (!wort.found) {
        log(errorLine("**", record.DATMOV, lot, QStringLiteral("lotto non trovato")));
        return false;
    }

    movements::PackagingInput input;
    input.kind = movements::PackagingKind::Packaging;
    input.date = record.DATMOV;
    input.containers = record.FINALE;
    input.unitVolume = record.LITPRE;
    input.plato = wort.plato;
    input.exciseDue = regime == Regime::Paid;
    // In the suspended regime no excise is due at packaging: rate and excise stay 0.
    const std::optional<double> rate
        = input.exciseDue ? movements::RateInForce(ctx, record.DATMOV) : std::optional<double>();
    const movements::PackagingResult result
        = movements::ComputePackaging(input, movements::LoadPackagingRoundings(ctx), rate);
    if (!result.canSave()) {
        log(errorLine("**", record.DATMOV, lot, movements::kNoRateInForce));
        return false;
    }
    if (rounded(wort.hectolitreDegrees - result.hectolitreDegrees, 5) < 0) {
        log(errorLine("***", record.DATMOV, lot, QStringLiteral("i litri risultanti sono superiori a quelli prodotti")));
        return false;
    }

    record.TBIRRA.setQString(wort.beer);
    record.GRAREA = wort.plato;
    record.ANNOTA.setQString(QString());
    movements::FillPackagingFields(input, result, record);
    record.Number = 0;
    store::PadMovement(record);
    ctx.MovEdit = record;
    store::InsertMovementByDate(ctx, store::RegisterPath(ctx.RegistersFolder, store::YearText(record.DATMOV), u"CND"));

    log(QStringLiteral("OK ") + store::FormatItalianDate(record.DATMOV) + QStringLiteral(" lotto ") + lot + u' '
        + QString::number(record.FINALE) + QStringLiteral(" x ") + store::FormatItalianNumber(0, 0, record.LITPRE)
        + u' ' + wort.beer);
    return true;
}

} // namespace

QString NothingToRegisterLine(int year, bool anyRow)
{
    return anyRow ? QStringLiteral("Nessun dato nuovo da protocollare per l'anno %1").arg(year)
                  : QStringLiteral("Nessun dato ricevuto dal PLC per l'anno %1: niente da protocollare").arg(year);
}

void RegisterPackagingResults(store::Context& ctx, int year, const RegistrationLog& runLog)
{
    runLog(kLogStart);
    const LogWatch watch(runLog);
    const RegistrationLog& log = watch.log();
    bool anyRow = false;
    const QString yearText = QString::number(year);
    const Regime regime = companyRegime(ctx);
    if (regime == Regime::Unknown) {
        log(QStringLiteral("*** ERRORE il regime d'accisa dei dati aziendali non è \"A\" né \"S\": nessun dato registrato"));
    } else {
        const MovementFile results(MachineDataPath(ctx, year, PackagingResultExt));
        const std::vector<MovementRecord> filed = results.exists() ? results.readAll() : std::vector<MovementRecord>();
        // A result whose dates cannot be read was not filed: it is named here at every run until
        // its line is mended, since nothing may register it at a date made up for it.
        for (const UnreadableResult& unreadable : UnreadablePackagingResults(ctx)) {
            const bool filedUnderItsOrder = std::any_of(filed.begin(), filed.end(), [&](const MovementRecord& m) {
                return trimmed(m.NUMDOC) == unreadable.order;
            });
            if (!filedUnderItsOrder && !alreadyRegistered(ctx, yearText, unreadable.order))
                log(QStringLiteral("** ERRORE ordine ") + unreadable.order
                    + QStringLiteral(" data non leggibile, non registrato: ")
                    + store::Cp1252ToUnicode(unreadable.line.toStdString()));
        }
        anyRow = !filed.empty();
        for (MovementRecord record : filed) {
            ctx.MovEdit = record;
            if (alreadyRegistered(ctx, yearText, trimmed(record.NUMDOC)))
                continue;
            if (registerResult(ctx, yearText, regime, record, log))
                ctx.runPlant(ctx.Plant.BuildLotAvailability);
        }
    }
    if (!watch.said())
        runLog(NothingToRegisterLine(year, anyRow));
    runLog(kLogRule);
    runLog(kLogEnd);
}

} // namespace plant
