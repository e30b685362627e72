#pragma once

#include "store/Records.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace store {
class Context;
}

namespace plant {

struct FtpAccount;

// The machines that publish their CSV files on an FTP server: the bottling line (mode "I") and
// the labeller (mode "E").
enum class FtpMachine { BottlingLine, Labeller };

// One row of a machine CSV line: a quoted date first, fields separated by ","; nothing when the
// line is a header, its date cannot be read or its count is below 1.
std::optional<store::MovementRecord> ParseMachineLine(const QString& line, FtpMachine machine);

// Merges a row into the rows of this import: the same day, lot, beer (or label format) and unit
// volume is one row, which keeps the larger count.
void MergeMachineRow(std::vector<store::MovementRecord>& rows, const store::MovementRecord& row);

// A name from the server's listing that may become a local file: a plain base name.
bool IsSafeListedName(const QString& name);

// Files the merged bottling rows not yet registered through LOG/DATA.CSV and the packaging
// import hook; files the labeller rows straight into LOG/<yyyy>.TCH. Each registered row is
// logged; the number of rows registered. Throws IoError.
int FileBottlingRows(store::Context& ctx, const std::vector<store::MovementRecord>& rows,
                     const std::function<void(const QString&)>& log);
int FileLabellerRows(store::Context& ctx, const std::vector<store::MovementRecord>& rows,
                     const std::function<void(const QString&)>& log);

// The whole import of one machine: fetch its CSV files from the account's server into the work
// folder, merge and file their rows, and only then move the fetched files into the server's
// "importati/" folder. A failure of the exchange shows "Connection error!" (its reason, naming the
// server, in the log) and the rows fetched so far are still filed; a file that cannot be fetched
// (one longer than the session's limit among them) is logged and stays on the server. Logs what it registers and ends with "Operazioni registrate: <n>".
// Throws IoError for local files (no file is then moved on the server).
void RunFtpImport(store::Context& ctx, FtpMachine machine, const FtpAccount& account,
                  const std::function<void(const QString&)>& log);

} // namespace plant
