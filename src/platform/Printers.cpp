/*
 * Answers both printer queries from Qt's QPrinterInfo on each call and keeps no list.
 */
#include "platform/Printers.h"

#include <QPrinterInfo>

namespace platform {

QStringList SystemPrinters::names() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString SystemPrinters::defaultName() const
{
    return QPrinterInfo::defaultPrinterName();
}

} // namespace platform
