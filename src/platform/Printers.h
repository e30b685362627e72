#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The printers installed on this machine, behind a seam so that tests give their own list.
class Printers {
public:
    virtual ~Printers() = default;
    virtual QStringList names() const = 0;
    virtual QString defaultName() const = 0; // empty when there is none
};

// The system's printers, through Qt's printer information.
class SystemPrinters final : public Printers {
public:
    QStringList names() const override;
    QString defaultName() const override;
};

} // namespace platform
