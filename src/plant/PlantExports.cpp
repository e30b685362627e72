/*
 * Turns the current year's registers into the lists that plant programs read. Both exports build
 * their whole text in memory and write it in one call at the end, so a register that fails to read
 * leaves the previous CSV in place. The litres are worked out once, in LotAvailability, and
 * BuildLotAvailability sends the same rows to a record file and to a text list. Nothing is kept
 * between calls, and store errors pass through to the caller.
 */
#include "plant/PlantExports.h"

#include "kit/EntryKit.h"
#include "movements/LotBalances.h"
#include "store/Context.h"
#include "store/Cp1252.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

#include <QByteArray>

#include <set>

namespace plant {

namespace {

using store::MovementRecord;

QString ThisYear(const store::Context& ctx)
{
    return store::YearText(ctx.today());
}

QByteArray Cp1252(const QString& text)
{
    // QByteArray copies the bytes here, so the result outlives the local string.
    const std::string bytes = store::UnicodeToCp1252(text);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}


} // namespace

void ExportPendingPreventive(store::Context& ctx)
{
    kit::WaitCursor wait;
    const QString year = ThisYear(ctx);
    QByteArray content;
    // Without a PRV file the content stays empty but is still written, which clears an older list.
    const store::MovementFile announced(store::RegisterPath(ctx.RegistersFolder, year, u"PRV"));
    if (announced.exists()) {
        // The brew carries the number as text in NUMDOC, the announcement as an integer in NUMCTT,
        // so the text is parsed before comparing.
        std::set<std::int32_t> brewed;
        for (const MovementRecord& r : store::MovementFile(store::RegisterPath(ctx.RegistersFolder, year, u"CTT")).readAll())
            if (r.TIPMOV == "C")
                brewed.insert(store::ParseIntLoose(r.NUMDOC.toQString()));
        for (const MovementRecord& p : announced.readAll()) {
            if (brewed.count(p.NUMCTT))
                continue;
            content += Cp1252(QString::number(p.NUMCTT) + u';' + p.TBIRRA.toQString().trimmed() + u';'
                              + store::FormatItalianDate(p.DATMOV) + QStringLiteral(";\r\n"));
        }
    }
    store::WriteFileAtomically(ctx.LogFolder / "PREVENTIVE.CSV", content);
}

std::vector<MovementRecord> LotAvailability(const store::Context& ctx)
{
    // An undecodable date gives no rows, and BuildLotAvailability then empties both of its lists.
    const std::optional<store::CivilDate> today = store::DecodeDate(ctx.today());
    if (!today)
        return {};
    // The wort build of the final-waste screen counts the same litres: the opening wort stock and the
    // brews of the year, less the packagings and the final wastes. Every record of the year counts.
    const double endOfYear = *store::EncodeDate(today->year, 12, 31);
    const movements::LotBuildResult built
        = movements::BuildLotRows(ctx.RegistersFolder, movements::LotBuildKind::FinalWasteWort, endOfYear, {});
    std::vector<MovementRecord> rows;
    for (const MovementRecord& lot : built.rows) {
        MovementRecord row;
        store::InitMovement(row);
        store::TrimMovement(row);
        row.LMOSTO = lot.LMOSTO;
        row.TBIRRA = lot.TBIRRA;
        row.TBIRRA.trim();
        row.ELITRI = movements::LitresLeft(lot);
        // Sums of litres typed with decimals carry binary noise: 1000 - 999.9 is 0.1, not a hair more.
        store::RoundDecimals(row.ELITRI, 5);
        rows.push_back(row);
    }
    return rows;
}

void BuildLotAvailability(store::Context& ctx)
{
    kit::WaitCursor wait;
    const std::vector<MovementRecord> rows = LotAvailability(ctx);
    // Used-up lots go in here too; only the CSV below leaves them out.
    movements::WriteLotFile(ctx.TempFolder / "LOTTI.DAT", rows);
    QByteArray content;
    for (const MovementRecord& row : rows) {
        // This relies on the rounding in LotAvailability: 1000 - 999.9 arrives as 0.1 and is
        // skipped, while the raw difference, slightly above 0.1, would be listed.
        if (row.ELITRI <= 0.1)
            continue;
        content += Cp1252(row.LMOSTO.toQString().trimmed() + u';' + row.TBIRRA.toQString().trimmed()
                          + QStringLiteral("; Max litri ") + store::FormatItalianNumber(0, 1, row.ELITRI)
                          + QStringLiteral("\r\n"));
    }
    store::WriteFileAtomically(ctx.LogFolder / "LOTTI.CSV", content);
}

} // namespace plant
