#pragma once

#include <QString>

namespace store {
class Context;
}

namespace app {

// The release date of the installed program, from DATI_GEN/VERS_QUERNALDO.DAT; a missing file is
// created holding today's date. A file too short to hold a date reads as 0.
double ReadLocalVersion(store::Context& ctx);

// The release date offered by the update server ("/aggiornamenti/VERS_QUERNALDO.DAT", kept in the
// work folder); 0 when no server is set or on any failure, which is never reported.
double FetchServerVersion(store::Context& ctx);

// Offers a newer release when the server has one; on OK starts the updater `updaterPath` (an
// absolute path). True when the updater was started and the program should end. The question ends
// the program, so No is its default answer: an Enter typed ahead into it keeps the program running.
bool OfferUpdate(store::Context& ctx, const QString& updaterPath);

// Warns 30 days before the signing certificate of this machine's settings expires, and after.
void WarnCertificateExpiry(store::Context& ctx);

// Everything the main window does each time it becomes active, in order: version check and
// update offer, certificate warning, excise-summary reminder, labeller mailbox. While a screen is
// open over the main window (`screenOpen`) no update is offered: the program must not end in the
// middle of an entry. True when the updater was started and the program should end once they are done.
bool RunActivationSteps(store::Context& ctx, const QString& updaterPath, bool screenOpen = false);

// Where the updater lies: beside this program.
QString UpdaterPath();

} // namespace app
