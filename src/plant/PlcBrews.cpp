/*
 * Turns a year's brewhouse result rows into movements of the wort register. RegisterPlcBrews
 * passes the rows one by one to registerRow, which rereads the register, works out whether the
 * brew, the sanitisation or both are missing, and checks the litre counter before anything is
 * written. registerBrew and registerSanitisation then build a movement, pad it and place it in
 * ctx.MovEdit before calling the movements function that stores it, so that order must be kept.
 * One RowLog is shared by both steps of a row: a warning raised earlier in the row suppresses the
 * later OK lines but does not stop the registration.
 */
#include "plant/PlcBrews.h"

#include "movements/BrewEntry.h"
#include "plant/MachineDataFiles.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/Recipes.h"
#include "store/RecordFile.h"
#include "store/Tables.h"

#include <optional>

namespace plant {

namespace {

using store::MovementFile;
using store::MovementRecord;

const QString kWarningIndent = QStringLiteral("        *** ");

QString trimmed(const auto& field)
{
    return field.toQString().trimmed();
}

// Rounds before the cast because the cast alone drops the fraction: 1999.7 becomes 2000 here, not
// 1999.
std::int32_t wholeLitres(double litres)
{
    store::RoundDecimals(litres, 0);
    return static_cast<std::int32_t>(litres);
}

std::vector<MovementRecord> wortRegister(const store::Context& ctx, int year)
{
    return MovementFile(store::RegisterPath(ctx.RegistersFolder, QString::number(year), u"CTT")).readAll();
}

// Type and number must both match, since the brew and the sanitisation of one row carry the same
// NUMDOC. Both sides are compared without the padding of the stored fields.
bool registered(const std::vector<MovementRecord>& records, const char* type, const QString& brewNumber)
{
    for (const MovementRecord& m : records)
        if (trimmed(m.TIPMOV) == QLatin1String(type) && trimmed(m.NUMDOC) == brewNumber)
            return true;
    return false;
}

QString litresText(double litres)
{
    return store::FormatItalianNumber(0, 0, litres);
}

QString rangeText(std::int32_t start, std::int32_t end)
{
    return QStringLiteral(" da ") + QString::number(start) + QStringLiteral(" a ") + QString::number(end);
}

// One row's log: the heading line goes before the row's first warning, once.
class RowLog {
public:
    // Keeps a reference to the log, so the log must outlive this object. The summary is built at
    // once from the row as filed, so its litres and range can differ from those in the OK lines,
    // which show the movement actually built.
    RowLog(const RegistrationLog& log, const MovementRecord& row) : log_(log)
    {
        summary_ = store::FormatItalianDate(row.DATMOV) + QStringLiteral(" Cotta: ") + trimmed(row.NUMDOC)
            + QStringLiteral(" lt. ") + litresText(row.LITRII) + rangeText(row.INIZIO, row.FINALE) + u' '
            + trimmed(row.TBIRRA);
    }
    const QString& summary() const { return summary_; }
    bool warned() const { return warned_; }
    void warn(const QString& text)
    {
        if (!warned_)
            log_(QStringLiteral("??? ") + summary_);
        warned_ = true;
        log_(kWarningIndent + text);
    }
    void line(const QString& text) const { log_(text); }

private:
    const RegistrationLog& log_;
    QString summary_;
    bool warned_ = false;
};

// The advance communication numbered as the brew, from REGISTRI/<year>.PRV.
std::optional<MovementRecord> advanceCommunication(const store::Context& ctx, int year, std::int32_t number)
{
    // The first record with the number wins; later ones with the same number are not looked at.
    for (const MovementRecord& m :
         MovementFile(store::RegisterPath(ctx.RegistersFolder, QString::number(year), u"PRV")).readAll())
        if (m.NUMCTT == number)
            return m;
    return std::nullopt;
}

// Builds the brew from the row, completes it from the advance communication and the recipe, then
// stores it with its unloads. A missing communication, a missing recipe or short stock produces a
// warning, and the brew is still inserted.
void registerBrew(store::Context& ctx, int year, const MovementRecord& row, RowLog& rowLog)
{
    MovementRecord brew;
    store::InitMovement(brew);
    brew.TIPMOV = "C";
    brew.NUMCTT = row.NUMCTT;
    brew.NUMDOC = row.NUMDOC;
    brew.DATMOV = row.DATMOV;
    brew.TBIRRA = row.TBIRRA;
    brew.LITRII = wholeLitres(row.LITRII);
    brew.INIZIO = row.INIZIO;
    // The row's range covers wort and then water, so the brew ends where its own litres end. With
    // INIZIO 1000, 500 litres of wort and 200 of water, the row ends at 1700 but the brew at 1500.
    brew.FINALE = row.INIZIO + static_cast<std::int32_t>(brew.LITRII);
    brew.LMOSTO = row.LMOSTO;
    const QString beer = trimmed(brew.TBIRRA);

    if (const std::optional<MovementRecord> advance
        = advanceCommunication(ctx, year, store::ParseIntLoose(trimmed(brew.NUMDOC)))) {
        brew.DATPRE = advance->DATMOV;
        brew.LITPRE = advance->LITPRE;
        brew.GRAPRE = advance->GRAPRE;
        if (trimmed(advance->TBIRRA) != beer)
            rowLog.warn(QStringLiteral("la ricetta del PLC è diversa da quella preventivata"));
    } else {
        rowLog.warn(QStringLiteral("manca la comunicazione preventiva"));
        // Without a communication the advance data is filled from the brew itself: a date one
        // below the brew's, and the same litres. GRAPRE is left for the recipe to fill below.
        brew.DATPRE = brew.DATMOV - 1;
        brew.LITPRE = brew.LITRII;
    }

    std::vector<movements::MaterialLine> lines;
    store::ConfigRecord key;
    store::InitConfigRecord(key);
    key.ST1250[0].setQString(beer);
    // A successful lookup leaves the record in ctx.FoundTableRecord, which is copied straight away
    // so that later use of the context cannot change it. When the recipe is not found, lines stays
    // empty and the brew is stored without materials.
    if (!store::IsDuplicateKey(ctx, key, store::kBeerTypesTable)) {
        rowLog.warn(QStringLiteral("la ricetta non è in archivio"));
    } else {
        const store::ConfigRecord recipe = ctx.FoundTableRecord;
        brew.GRAREA = recipe.REALI1[1];
        // A value taken from the advance communication has precedence; the recipe's fills in only
        // when there is none.
        if (brew.GRAPRE == 0)
            brew.GRAPRE = recipe.REALI1[1];
        brew.RESPRE = recipe.REALI1[0];
        lines = movements::RecipeMaterials(ctx.DataFolder, recipe.Number);
        // ApplyStocks changes lines in place, so the quantities asked for are kept here for
        // comparison. The loop pairs them by index and so relies on the lines keeping their order:
        // 100 wanted and 80 left after the stock check gives a warning for that material.
        const std::vector<movements::MaterialLine> wanted = lines;
        movements::ApplyStocks(lines, movements::StocksOverYears(ctx.RegistersFolder, brew.DATMOV, std::nullopt));
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].quantity != wanted[i].quantity)
                rowLog.warn(lines[i].name + QStringLiteral(" quantità insufficiente"));
        movements::WriteBrewWork(ctx.TempFolder, lines);
    }

    store::PadMovement(brew);
    ctx.MovEdit = brew;
    movements::InsertBrewWithUnloads(ctx, lines);
    // Warnings raised before this method, such as the one on counter continuity, count here too.
    if (!rowLog.warned())
        rowLog.line(QStringLiteral("OK ") + store::FormatItalianDate(brew.DATMOV) + QStringLiteral(" Cotta: ")
                    + trimmed(brew.NUMDOC) + QStringLiteral(" lt. ") + litresText(brew.LITRII)
                    + rangeText(brew.INIZIO, brew.FINALE) + u' ' + beer);
}

void registerSanitisation(store::Context& ctx, const MovementRecord& row, bool brewJustRegistered, const RowLog& rowLog)
{
    MovementRecord sanitisation;
    store::InitMovement(sanitisation);
    sanitisation.TIPMOV = "S";
    sanitisation.NUMCTT = brewJustRegistered ? store::ParseIntLoose(trimmed(row.NUMDOC)) : row.NUMCTT;
    sanitisation.NUMDOC = row.NUMDOC;
    sanitisation.DATMOV = row.DATMOV;
    sanitisation.LITRII = wholeLitres(row.LITPRE);
    sanitisation.FINALE = row.FINALE;
    // The water comes last in the row's range, so its start is counted back from the end: FINALE
    // 1700 with 200 litres gives 1500, the point where the brew of the same row stopped.
    sanitisation.INIZIO = row.FINALE - static_cast<std::int32_t>(sanitisation.LITRII);
    store::PadMovement(sanitisation);
    ctx.MovEdit = sanitisation;
    movements::SaveSanitisation(ctx, false);
    if (!rowLog.warned())
        rowLog.line(QStringLiteral("OK ") + store::FormatItalianDate(sanitisation.DATMOV)
                    + QStringLiteral(" Sanificazione lt. ") + litresText(sanitisation.LITRII)
                    + rangeText(sanitisation.INIZIO, sanitisation.FINALE));
}

void registerRow(store::Context& ctx, int year, const MovementRecord& row, const RegistrationLog& log)
{
    const QString brewNumber = trimmed(row.NUMDOC);
    // The register is read again for each row so that the movements stored for earlier rows take
    // part in both the duplicate test and the counter check.
    const std::vector<MovementRecord> wort = wortRegister(ctx, year);
    // A row with neither wort nor water has nothing missing, yet it does not take the early return
    // below: its readings are still checked and can produce log lines, but no movement is stored.
    const bool hasWort = row.LITRII > 0;
    const bool hasWater = row.LITPRE > 0;
    const bool brewMissing = hasWort && !registered(wort, "C", brewNumber);
    const bool sanitisationMissing = hasWater && !registered(wort, "S", brewNumber);
    // A row registered whole by an earlier run adds nothing and says nothing.
    if (!brewMissing && !sanitisationMissing && (hasWort || hasWater))
        return;

    // A run stopped between the two movements of a row left one of them registered: only the range of
    // the missing one is checked, so that the registered one is not taken for a clash.
    std::int32_t start = row.INIZIO;
    std::int32_t end = row.FINALE;
    // Take a row from 1000 to 1700 with 500 litres of wort and 200 of water. If only the brew is
    // missing, 1000 to 1500 is checked; if only the sanitisation is missing, 1500 to 1700. Either
    // range merely touches the registered one.
    if (brewMissing && hasWater && !sanitisationMissing)
        end = row.INIZIO + wholeLitres(row.LITRII);
    else if (sanitisationMissing && hasWort && !brewMissing)
        start = row.FINALE - wholeLitres(row.LITPRE);

    RowLog rowLog(log, row);
    const CounterCheck check = CheckCounter(wort, wortRegister(ctx, year - 1), start, end);
    if (check.continuityWarning)
        rowLog.warn(QStringLiteral("verificare la continuità del contalitri nel registro"));
    // Leaving before anything is stored keeps the row unregistered, so the next run examines it
    // again.
    if (!check.compatible) {
        log(QStringLiteral("DATI DEL CONTALITRI INCOMPATIBILI ") + rowLog.summary());
        log(kLogRule);
        return;
    }
    if (brewMissing)
        registerBrew(ctx, year, row, rowLog);
    if (sanitisationMissing)
        registerSanitisation(ctx, row, brewMissing, rowLog);
    log(kLogRule);
}

} // namespace

CounterCheck CheckCounter(const std::vector<MovementRecord>& wortRegister,
                          const std::vector<MovementRecord>& lastYearWortRegister, std::int32_t start, std::int32_t end)
{
    CounterCheck check;
    bool continues = false;
    for (const MovementRecord& m : wortRegister) {
        const std::int32_t a = m.INIZIO;
        const std::int32_t b = m.FINALE;
        if (b == start)
            continues = true;
        // The comparisons inside a range are strict, so a shared boundary is no clash unless both
        // ranges start or both end at the same reading. Against a movement from 1000 to 1500, a
        // row from 1500 to 1700 passes and one from 1400 to 1700 clashes.
        const bool clash = start == a || end == b || (start < a && end > b) || (a > start && a < end)
            || (b > start && b < end) || (start > a && end < b);
        if (clash)
            check.compatible = false;
    }
    // The warning is withheld for a first reading only when both registers are empty. Otherwise
    // last year's final record, in file order, is the fallback: if it ends at 8000, a row starting
    // at 8000 continues it and one starting at 8100 is warned about, provided no movement of this
    // year ends there either.
    bool firstOfYear = wortRegister.empty();
    if (!continues && !lastYearWortRegister.empty()) {
        firstOfYear = false;
        continues = lastYearWortRegister.back().FINALE == start;
    }
    check.continuityWarning = !continues && !firstOfYear;
    return check;
}

void RegisterPlcBrews(store::Context& ctx, int year, const RegistrationLog& runLog)
{
    runLog(kLogStart);
    // The start line goes straight to runLog and the rows log through the watch, so said()
    // reflects what the rows logged.
    const LogWatch watch(runLog);
    bool anyRow = false;
    const MovementFile rows(MachineDataPath(ctx, year, BrewhouseResultExt));
    // The exports below depend on the result file existing, not on rows having been registered. An
    // IoError from a row is not caught here, so it skips the remaining rows, the exports and the
    // closing line.
    if (rows.exists()) {
        const std::vector<MovementRecord> filed = rows.readAll();
        anyRow = !filed.empty();
        for (const MovementRecord& row : filed)
            registerRow(ctx, year, row, watch.log());
        if (ctx.Installation.PackagingPlc)
            ctx.runPlant(ctx.Plant.BuildLotAvailability);
        if (ctx.Installation.BrewhousePlc)
            ctx.runPlant(ctx.Plant.ExportPendingPreventive);
    }
    // anyRow separates a file whose rows were already registered from one that is absent or empty.
    if (!watch.said())
        runLog(NothingToRegisterLine(year, anyRow));
    runLog(kLogEnd);
}

} // namespace plant
