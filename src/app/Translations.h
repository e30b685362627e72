#pragma once

class QCoreApplication;

namespace app {

// Italian for Qt's own part of the screens: the default locale, and Qt's texts (buttons of the
// standard dialogs, the print preview's tool tips, the context menus of the fields) from the Qt
// translations installed on the machine. False when they are not installed: those texts then stay
// in English.
bool InstallQtItalian(QCoreApplication& application);

} // namespace app
