#pragma once

class QCoreApplication;

namespace app {

// Qt's own texts (buttons of the standard dialogs, the print preview's tool tips, the context
// menus of the fields) in Italian, from the Qt translations installed on the machine. False when
// they are not installed: those texts then stay in English.
bool InstallQtItalian(QCoreApplication& application);

} // namespace app
