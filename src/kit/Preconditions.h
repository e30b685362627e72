#pragma once

#include <QString>

namespace store {
class Context;
struct ConfigRecord;
}

namespace kit {

// Loads the brewery's data (`CompanyData`, trimmed, with the clear telematic password), the signing
// settings (`ApplCfg`, from the work folder, copied from DATI_GEN the first time) and the web
// addresses (`WebCfg`), sets `EnergyMeter`, and tells whether all that the registers and the flows
// need is there. Shows a message for each part that is missing, and warns (three times a run at
// most) when the telematic password is near or past its 90 days. Throws IoError on a failing read.
bool CheckPreconditions(store::Context& ctx);

// Creates DATI_GEN/UTENTE.001 holding a cleared record when it is missing, so that a first start
// is told to enter the brewery's data.
void EnsureCompanyFile(store::Context& ctx);

// The address of the customs password-change page on the installation's telematic host, without
// its last part ("SC=1&ST=1") that the company record keeps apart; empty when no host is set.
QString PasswordPageAddress(const store::Context& ctx);
inline constexpr const char* kPasswordPageTail = "SC=1&ST=1";

// Whether the signing settings name both the folder of files to sign and that of signed files.
// They serve only the outside signing program, which takes its files from the one and leaves them
// in the other; integrated signing works under XFIRMA.
bool HasSigningFolders(const store::ConfigRecord& signing);
inline const QString kSigningFoldersMissing = QStringLiteral("NON SONO STATI INDICATI I PERCORSI DELLE APPLICAZIONI");

} // namespace kit
