#pragma once

#include <QStringView>

#include <filesystem>

namespace store { class Context; }

namespace plant {

// The yearly machine data files in the LOG folder, filled from the plant's own files and read by the
// machine-data searches and the registrations.
inline constexpr QStringView SentPackagingExt = u"SND";     // orders sent to the packaging line
inline constexpr QStringView PackagingResultExt = u"RCV";   // results of the packaging line
inline constexpr QStringView SentBrewExt = u"CTS";          // brews sent to the brewhouse
inline constexpr QStringView BrewhouseResultExt = u"CTR";   // brews made by the brewhouse
inline constexpr QStringView LabellerJobExt = u"TCH";       // labeller jobs
inline constexpr QStringView TemperatureExt = u"TFR";       // fermenter temperatures

// The earliest and latest years a machine data file may carry in its name.
inline constexpr int FirstMachineDataYear = 1900;
inline constexpr int LastMachineDataYear = 9999;

// LOG/<yyyy>.<ext>. The year is a whole number, never characters taken from a plant file; a year
// outside the range throws store::IoError, so no row can make a path of its own.
std::filesystem::path MachineDataPath(const store::Context& ctx, int year, QStringView extension);

// The labeller's job report in the work folder, written from the mailbox and read by the labeller
// data import: the one place that names it.
inline constexpr const char* LabellerReportName = "temp.txt";
std::filesystem::path LabellerReportPath(const store::Context& ctx);

} // namespace plant
