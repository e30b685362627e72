#pragma once

#include "plant/MachineDataFiles.h"

#include <QByteArray>
#include <QString>

#include <filesystem>

namespace store {
class Context;
}

namespace plant {

// The labeller mails its reports as a UTF-16 little-endian attachment: the low byte of every
// 16-bit unit that is not 0; the byte-order mark at its start is dropped.
QByteArray ConvertLabellerReport(const QByteArray& utf16);

// Reads the labeller's mailbox (LOG/ACCOUNT.DAT): newest mail first, back to 30 days ago, every
// attachment whose name holds "EXP_DATA.CSV" filed through the labeller data import, and the mail
// then flagged deleted. A report the import refuses is shown and its mail kept for the next read,
// and the older mails are still read. Opens the mailbox settings when there are none. A call
// made while a read runs (an activation of the main window during it) does nothing.
void ReadLabellerMailbox(store::Context& ctx);

// Installs the reader as the context's plant hook.
void InstallLabellerMailbox(store::Context& ctx);

} // namespace plant
