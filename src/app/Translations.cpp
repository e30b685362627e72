#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace app {

bool InstallQtItalian(QCoreApplication& application)
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    // Qt's widgets (the file dialog among them) format dates, numbers and sizes in the default
    // locale. The program's own files and fields never go through it.
    QLocale::setDefault(italian);
    auto* translator = new QTranslator(&application);
    if (!translator->load(italian, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace app
