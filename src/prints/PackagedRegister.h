#pragma once

// The official register of the packaged beer: every movement of REGISTRI/<year>.CND in date order
// (packagings, sales, returns, transfers, final waste, guarantee movements) with the running
// totals of litres, hectolitre-degrees, waste and excise, and the excise of the month. Printed per
// day or per period, in two widths: the plain register, and the register of the suspended regime
// with the guarantee columns (consignee, ARC, suspended excise, guarantee committed and left).

#include "prints/RegisterOptions.h"
#include "store/Records.h"

#include <array>
#include <optional>
#include <vector>

namespace store {
class Context;
}

namespace prints {

inline constexpr int kPackagedPerDay = 1;
inline constexpr int kPackagedPerPeriod = 2;

// The first year whose register the suspended regime carries over.
inline constexpr int kFirstPackagedCarryYear = 2018;

RegisterKind PackagedRegisterKind();

enum class PackagedWidth { Plain, WithGuarantees };

// What a stored movement kind is in the register.
struct PackagedKind {
    char stored = 0;     // TIPMOV as stored
    char letter = 0;     // the letter printed
    const char* prefix;  // put before the beer
    int sign = 1;        // +1 a load, -1 an unload: litres and hectolitre-degrees printed and summed so
    bool stock = false;  // moves the stock carried over from earlier years
    bool waste = false;  // litres only in the waste column
    bool guarantee = false; // a guarantee deposit or receipt note
};

// The kind of a stored letter; an unknown letter prints as stored, summed as stored, carrying no
// stock.
PackagedKind KindOf(const store::MovementRecord& r);

// The container named by its type; a type outside the six known ones prints as its number.
QString ContainerName(int type);

// The excise of the year by month: slots 0 to 10 January to November, 11 the first half of
// December, 12 the second.
int MonthlySlot(double day);
QString MonthlySlotName(int slot);

// The register's titles: those of the paid regime unless the company's regime is "S" (the
// register with guarantees always has those of "S").
struct PackagedTitles {
    QString caption; // followed by " per GIORNO" or " per PERIODO"
    QString firstTitle;
    QString coverTitle;
    QString registerTitle;
};
PackagedTitles PackagedRegisterTitles(bool suspended);
bool SuspendedRegime(const store::UserRecord& company);

// What the register brings into the period.
struct PackagedCarryOver {
    double litres = 0;
    double hectoDegrees = 0;
    double waste = 0;
    double excise = 0;
    double guarantee = 0;
    int lines = 0;
    std::array<double, 13> monthly{};
};

// One year's register file.
struct PackagedYear {
    int year = 0;
    std::vector<store::MovementRecord> records; // trimmed, stored order
};

// The carry-over into a period starting on `from`, from the earlier years (`earlier`, the stock of
// a suspended regime and, with guarantees, the guarantee balance) and the printed year's records
// before `from`. Records of earlier years up to the installation's cut-off are left out of the
// stock; guarantee movements of earlier years always count. The printed year's own records count
// whatever their date in the plain register; with guarantees those up to the cut-off are left out
// entirely.
PackagedCarryOver ComputePackagedCarryOver(const std::vector<PackagedYear>& earlier,
                                           const std::vector<store::MovementRecord>& year, double from,
                                           std::optional<double> cutoff, bool withGuarantees);

// Prints the register for one job: the stamping pages of modes 2 and 3 (with the test page that
// follows mode 3), or the rows of the job's period. Each register file is read once. Throws
// store::IoError.
void PrintPackagedRegister(ReportCanvas& canvas, store::Context& ctx, RegisterJob job, int actionMode,
                           PackagedWidth width);

} // namespace prints
