#pragma once

// The raw-materials register: the loads and unloads of raw materials (kilograms) of
// REGISTRI/<year>.MPR, with the stock carried over from the first register year. Printed day by
// day (RawMaterialsByDay.h) or for a period as one list (RawMaterialsByPeriod.h); both share the
// page, the columns and the rows laid out here.

#include "prints/RegisterOptions.h"
#include "store/Records.h"

#include <vector>

namespace store {
class Context;
}

namespace prints {

// ActionMode of both screens: material by material, or all materials together.
inline constexpr int kRawPerMaterial = 1;
inline constexpr int kRawAllMaterials = 2;

// The register by day offers the hand-written version, the register by period does not.
RegisterKind RawMaterialsByDayKind();
RegisterKind RawMaterialsByPeriodKind();

// The register's page style, titles and stamping pages (both screens).
RegisterLayout RawMaterialsLayout(const store::UserRecord& company);

// One year's register file, read whole.
struct RegisterYear {
    int year = 0;
    std::vector<store::MovementRecord> records; // trimmed, in stored (date) order
};

// REGISTRI/<y>.MPR for every year from the first register year to `lastYear`, each file read once
// (a missing one is created empty). Throws store::IoError.
std::vector<RegisterYear> ReadRawMaterialYears(const store::Context& ctx, int lastYear);

// The names of the raw-material table DATI_GEN/MATPRIME.TAB, trimmed, in table order (none when
// the table is missing). Throws store::IoError.
std::vector<QString> RawMaterialNames(const store::Context& ctx);

// A register load ("C"); any other letter is an unload.
bool IsLoad(const store::MovementRecord& r);

// Whether a movement lies within the period, each bound with 0.1 day of tolerance.
bool InPeriod(const store::MovementRecord& r, double from, double to);

// The pages of one print: the page set-up, the rows and the heading and column frame drawn when
// a page is complete.
class RawMaterialsPages {
public:
    RawMaterialsPages(ReportCanvas& canvas, const store::UserRecord& company, RegisterJob& job);

    PageGeometry& page() { return g_; }

    // The page set-up: the base font, the geometry and Y on the first row line; no new page.
    void setUp();
    // A new page, set up.
    void newPage();
    // Y moves on by a line and the row is printed, `kilograms` in the load or unload column,
    // with its rule a fifth of a line below.
    void row(const store::MovementRecord& r, int line, double kilograms);
    // The page is complete: its heading (or the stamping protocol on pre-stamped sheets), the
    // date line when there is one, the column frame down to the last row rule.
    void finish(const QString& dateLine);

    // The brought-forward line of the register by period: "RIPORTI" in the date column, the
    // loads and unloads so far, a rule under it.
    void riporti(double loads, double unloads);

    // A bold total line: Y moves on by a line; the caption right before the quantity columns,
    // the loads and, when given, the unloads; then a rule under the quantities, a fifth of a line
    // below, that spans both columns or only the loads.
    void totalLine(const QString& caption, double loads, const double* unloads, bool ruleUnderBoth);
    // The vertical rules of a totals box of `lines` lines, from Y down.
    void totalsBox(int lines);

    // The rule a line's fifth under Y from LEFT to RIGHT, the last row rule of the page.
    void ruleUnderLine();

private:
    ReportCanvas& canvas_;
    const store::UserRecord& company_;
    RegisterJob& job_;
    PageGeometry g_;
    double lastRule_ = 0;
};

// Quantities as the register writes them: as many decimals as they have, up to 5.
QString Kilograms(double value);

} // namespace prints
