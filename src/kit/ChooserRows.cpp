/*
 * Turns a one-letter mode and a year into the rows a movement chooser shows. A table ties the
 * letter to a caption and to a function that builds a layout, which holds the source path, the
 * record filter, the column titles and the cell texts. The builder looks up the mode, reads the
 * whole source, then walks it from the last record back, trimming each record before the filter
 * and the cells see it. Mode "E" has no ready source: its work file is first recomputed from two
 * years' registers, so that step must come before the read.
 */
#include "kit/ChooserRows.h"

#include "store/ContainerTypes.h"
#include "store/FlowNames.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

#include <functional>

namespace kit {

namespace {

using store::MovementRecord;

QString number(double value)
{
    return store::FormatItalianNumber(0, 0, value);
}

QString date(double value)
{
    return store::FormatItalianDate(value);
}

template <std::size_t N>
QString text(const store::FixedString<N>& s)
{
    return s.toQString();
}

// One way of listing a source: which file, which records, which columns.
struct Layout {
    // Layouts over a work file ignore the year; layouts over a register need it to form the path.
    std::function<std::filesystem::path(const store::Context&, const QString& year)> source;
    // Gets the record already trimmed, so text fields can be compared with plain literals.
    std::function<bool(const MovementRecord&)> listed;
    QStringList titles;
    // Must return its cells in the order and number of `titles`, because the widths are derived
    // from the titles alone.
    std::function<QStringList(const MovementRecord&)> columns;
};

std::filesystem::path workFile(const store::Context& ctx, const char* name)
{
    return ctx.TempFolder / name;
}

// With `onlyOpen` a lot is listed while MECUBI minus KILOGR exceeds 0.000001. The margin keeps a
// rounding remainder from counting as product: 10 less 9.5 leaves 0.5 and is listed, a leftover of
// 0.0000001 is not.
Layout lotsToPackage(bool onlyOpen)
{
    return {[](const store::Context& ctx, const QString&) { return workFile(ctx, "MOSTO.DAT"); },
            [onlyOpen](const MovementRecord& r) { return !onlyOpen || r.MECUBI - r.KILOGR > 0.000001; },
            {QStringLiteral("LOTTO"), QStringLiteral("Hlg di mosto"), QStringLiteral("Hlg condiz."),
             QStringLiteral("Hlg da condiz."), QStringLiteral("Tipo di birra")},
            [](const MovementRecord& r) {
                return QStringList{text(r.LMOSTO), number(r.MECUBI), number(r.KILOGR), number(r.MECUBI - r.KILOGR),
                                   text(r.TBIRRA)};
            }};
}

// The stock filter looks at the container count in FINALE, not at the hectolitres shown, which are
// worked out as MECUBI minus KILOGR.
Layout packagedLots(bool onlyInStock)
{
    return {[](const store::Context& ctx, const QString&) { return workFile(ctx, "VENDITE.DAT"); },
            [onlyInStock](const MovementRecord& r) { return !onlyInStock || r.FINALE > 0; },
            {QStringLiteral("LOTTO"), QStringLiteral("Contenitore"), QStringLiteral("N. Contenit."),
             QStringLiteral("Volume unit."), QStringLiteral("Grado Pl."), QStringLiteral("Hlg condiz."),
             QStringLiteral("Tipo di birra")},
            [](const MovementRecord& r) {
                return QStringList{text(r.LMOSTO), store::ContainerTypeName(r.INIZIO), number(r.FINALE), number(r.LITPRE),
                                   number(r.GRAREA), number(r.MECUBI - r.KILOGR), text(r.TBIRRA)};
            }};
}

// The path is worked out only when the returned function is called with a year. The function keeps
// the bare pointer to the extension, so pass a string literal or something else that outlives the
// layout.
std::function<std::filesystem::path(const store::Context&, const QString&)> registerOf(const char* extension)
{
    return [extension](const store::Context& ctx, const QString& year) {
        return store::RegisterPath(ctx.RegistersFolder, year, QString::fromLatin1(extension));
    };
}

Layout wortRegister()
{
    return {registerOf("CTT"), [](const MovementRecord&) { return true; },
            {QStringLiteral("DATA MOV."), QStringLiteral("CAUSALE"), QStringLiteral("N."), QStringLiteral("LOTTO"),
             QStringLiteral("LITRI"), QStringLiteral("GRADO"), QStringLiteral("MISURATORE"),
             QStringLiteral("Tipo di birra"), QStringLiteral("NOTA")},
            [](const MovementRecord& r) {
                // Any type other than "C" is shown as a wash. A wash leaves number, lot and degree
                // blank but still shows its litres and the meter readings, for example "100 -
                // 250".
                const bool brew = r.TIPMOV == "C";
                return QStringList{date(r.DATMOV),
                                   brew ? QStringLiteral("COTTA") : QStringLiteral("lavaggio"),
                                   brew ? text(r.NUMDOC) : QString(),
                                   brew ? text(r.LMOSTO) : QString(),
                                   number(r.LITRII),
                                   brew ? number(r.GRAREA) : QString(),
                                   number(r.INIZIO) + QStringLiteral(" - ") + number(r.FINALE),
                                   brew ? text(r.TBIRRA) : QStringLiteral("* lavaggio *"),
                                   text(r.ANNOTA)};
            }};
}

Layout packagedRegister()
{
    // The load and waste parts of a transfer are reached through its unload.
    return {registerOf("CND"), [](const MovementRecord& r) { return r.LinkNumber == 0; },
            {QStringLiteral("DATA MOV."), QStringLiteral("T"), QStringLiteral("Id. Operazione"),
             QStringLiteral("LOTTO"), QStringLiteral("Gr.pl."), QStringLiteral("N.Cont."), QStringLiteral("Volume"),
             QStringLiteral("Ettogradi"), QStringLiteral("Accisa"), QStringLiteral("Tipo di birra"),
             QStringLiteral("NOTA")},
            [](const MovementRecord& r) {
                // A transfer unload is marked in its note, since its linked parts have no rows of
                // their own.
                const QString note = (r.TIPMOV == "I" ? QStringLiteral("travaso ") : QString()) + text(r.ANNOTA);
                return QStringList{date(r.DATMOV),     text(r.TIPMOV),   text(r.NUMDOC),   text(r.LMOSTO),
                                   number(r.GRAREA),   number(r.FINALE), number(r.LITPRE), number(r.LITRII),
                                   number(r.KIWATT),   text(r.TBIRRA),   note};
            }};
}

// Receipted transfers stay in the work file with type "X", so the filter on "E" is what hides
// them. The guarantee column shows the sum over all records of one e-AD.
Layout openTransfers()
{
    return {[](const store::Context& ctx, const QString&) { return workFile(ctx, "DACHIUDERE.DAT"); },
            [](const MovementRecord& r) { return r.TIPMOV == "E"; },
            {QStringLiteral("DATA MOV."), QStringLiteral("Cod. Accisa"), QStringLiteral("n. ARC"),
             QStringLiteral("Garanzia")},
            [](const MovementRecord& r) {
                return QStringList{date(r.DATMOV), text(r.ANNOTA), text(r.NUMDOC), number(r.DATPRE)};
            }};
}

// DATPRE holds the day of sending and a value below 10000 counts as unsent. The filter and the
// last column use the same limit, so a record listed as unsent shows dashes; change both together.
Layout advanceCommunications(bool onlyUnsent)
{
    return {registerOf("PRV"), [onlyUnsent](const MovementRecord& r) { return !onlyUnsent || r.DATPRE < 10000; },
            {QStringLiteral("DATA"), QStringLiteral("NUM."), QStringLiteral("TIPO DI BIRRA"), QStringLiteral("LITRI"),
             QStringLiteral("GRADO"), QStringLiteral("DATA e ORA INVIO")},
            [](const MovementRecord& r) {
                const QString sent = r.DATPRE < 10000 ? QStringLiteral("- - -")
                                                      : date(r.DATPRE) + QStringLiteral(" - ") + text(r.LMOSTO);
                return QStringList{date(r.DATMOV),   number(r.NUMCTT), text(r.TBIRRA),
                                   number(r.LITPRE), number(r.GRAPRE), sent};
            }};
}

// Lists records that went out in a flow as operation "I" and have not been cancelled by a
// correction (state "C"). A kind other than "E" or "R" is still listed, with an empty first cell.
Layout sentExciseRecords()
{
    return {registerOf("DER"),
            [](const MovementRecord& r) { return r.FlowNumber > 0 && r.FlowOp == "I" && r.CorrState != "C"; },
            {QStringLiteral("TIPO RECORD"), QStringLiteral("PERIODO"), QStringLiteral("IMPORTO"),
             QStringLiteral("N. FLUSSO"), QStringLiteral("NOTA")},
            [](const MovementRecord& r) {
                const QString kind = r.RecKind == "E" ? QStringLiteral("ACCISE - E ")
                                                      : (r.RecKind == "R" ? QStringLiteral("RAVVEDIMENTO-R") : QString());
                return QStringList{kind, text(r.CODPAE) + u'-' + text(r.LMOSTO),
                                   store::FormatItalianNumber(8, 2, r.KIWATT),
                                   store::FlowFileSuffix(r.FlowNumber, r.FlowDate), text(r.ANNOTA)};
            }};
}

struct Mode {
    const char* letter;
    const char* caption; // nullptr: the caption stays as it is
    // A plain function pointer, so a lambda in the table can capture nothing; flags such as
    // `onlyOpen` are fixed inside its body.
    Layout (*layout)();
};

// Letters are matched with regard to case: "T" and "t" are separate modes that share a layout and
// differ in caption.
const Mode kModes[] = {
    {"1", "Lotti da condizionare", [] { return lotsToPackage(true); }},
    {"5", "Scegli lotto", [] { return lotsToPackage(false); }},
    {"2", "Prodotti in carico", [] { return packagedLots(true); }},
    {"3", "Scegli lotto", [] { return packagedLots(false); }},
    {"4", nullptr, [] { return packagedLots(true); }},
    {"M", "MODIFICA UNA PRODUZIONE O UN LAVAGGIO ", wortRegister},
    {"D", "MOSTRA I DETTAGLI DI UN MOVIMENTO ", wortRegister},
    {"N", "Modifica un'operazione dal registro del condizionamento", packagedRegister},
    {"E", "Nota di ricevimento e-AD emesso", openTransfers},
    {"C", "ARCHIVIO COMUNICAZIONI PREVENTIVE", [] { return advanceCommunications(false); }},
    {"I", "COMUNICAZIONI PREVENTIVE DA INVIARE", [] { return advanceCommunications(true); }},
    {"T", "RETTIFICA: cancella tributi già inviati", sentExciseRecords},
    {"t", "RETTIFICA: modifica i dati dei tributi già inviati", sentExciseRecords},
};

} // namespace

// Goes through the movements once, in order, so a receipt note closes only a transfer already met.
// With two "E" records of excise 100 and 50 under one reference, the list holds one record of 150;
// a later "e" turns it into "X" with both amounts at 0. A receipt that matches nothing is dropped.
void RebuildOpenTransfers(const std::filesystem::path& packagedRegister, const std::filesystem::path& followingRegister,
                          const std::filesystem::path& openTransfers)
{
    std::vector<MovementRecord> open;
    // Trims a copy, so padding does not keep two equal references apart and the record written out
    // keeps its field as read.
    const auto reference = [](const MovementRecord& r) {
        store::FixedString<30> n = r.NUMDOC;
        n.trim();
        return n.str();
    };
    std::vector<MovementRecord> movements = store::MovementFile(packagedRegister).readAll();
    // Only receipt notes are taken from the following year; its transfers belong to that year's
    // own list. Adding them at the end puts them after every transfer they may close.
    for (const MovementRecord& r : store::MovementFile(followingRegister).readAll())
        if (r.TIPMOV == "e")
            movements.push_back(r);
    for (const MovementRecord& r : movements) {
        const bool transfer = r.TIPMOV == "E";
        const bool receipt = r.TIPMOV == "e";
        if (!transfer && !receipt)
            continue;
        const auto same = std::find_if(open.begin(), open.end(),
                                       [&](const MovementRecord& o) { return reference(o) == reference(r); });
        if (same != open.end()) {
            if (transfer) {
                same->FlowDate += r.FlowDate; // the excise of the transfer
                same->DATPRE += r.DATPRE;     // its guarantee
            } else {
                // The entry is kept rather than erased, so another receipt with the same reference
                // finds it and changes nothing.
                same->TIPMOV = "X";
                same->FlowDate = 0;
                same->DATPRE = 0;
            }
        } else if (transfer) {
            // The first record of an e-AD supplies the date, note and `Number` of the entry; later
            // ones add only their excise and guarantee.
            open.push_back(r);
        }
    }
    store::MovementFile(openTransfers).writeAll(open);
}

// An unknown mode returns before anything is set, so even the titles are empty. For a known mode,
// caption, titles and widths are filled before the source is touched and survive a failed read.
ChooserList BuildChooserList(store::Context& ctx, const QString& mode, const QString& year)
{
    ChooserList list;
    const auto it = std::find_if(std::begin(kModes), std::end(kModes),
                                 [&](const Mode& m) { return mode == QLatin1String(m.letter); });
    if (it == std::end(kModes))
        return list;
    if (it->caption)
        list.caption = QString::fromUtf8(it->caption);
    const Layout layout = it->layout();
    list.titles = layout.titles;
    // At least five letters, more for a longer title: "N." gives 5, "DATA MOV." gives 9.
    for (const QString& title : layout.titles)
        list.minWidths.push_back(static_cast<int>(std::max<qsizetype>(5, title.size())));

    std::filesystem::path source;
    try {
        source = layout.source(ctx, year);
        // Runs inside the try block, so a register that fails here also ends in an empty list. For
        // year "2024" the receipts are also sought in the register of 2025.
        if (mode == u"E")
            RebuildOpenTransfers(store::RegisterPath(ctx.RegistersFolder, year, u"CND"),
                                 store::RegisterPath(ctx.RegistersFolder, QString::number(year.toInt() + 1), u"CND"),
                                 source);
        std::vector<MovementRecord> records = store::MovementFile(source).readAll();
        // Newest first comes from reading the file backwards, not from sorting by date, so it
        // relies on the order in which the source is kept.
        for (auto r = records.rbegin(); r != records.rend(); ++r) {
            store::TrimMovement(*r);
            if (layout.listed(*r))
                list.rows.push_back({layout.columns(*r), r->Number});
        }
    } catch (const store::IoError&) {
        // A source that cannot be read lists nothing.
        list.rows.clear();
    }
    return list;
}

} // namespace kit
