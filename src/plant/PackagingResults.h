#pragma once

#include <QString>

#include <functional>

namespace store {
class Context;
} // namespace store

namespace plant {

// One line of a registration's log, as the screen shows it.
using RegistrationLog = std::function<void(const QString& line)>;

// The line that separates the parts of a registration's log.
inline const QString kLogRule = QString(69, u'-');
inline const QString kLogStart = QStringLiteral("Elaborazione in corso...");
inline const QString kLogEnd = QStringLiteral("Elaborazione TERMINATA");

// Passes a registration's lines on and remembers whether any was logged, so that a run that
// neither registered nor reported anything can say so before its closing line.
class LogWatch {
public:
    explicit LogWatch(const RegistrationLog& log)
        : log_(log), watched_([this](const QString& line) { said_ = true; log_(line); })
    {
    }
    const RegistrationLog& log() const { return watched_; }
    bool said() const { return said_; }

private:
    const RegistrationLog& log_;
    RegistrationLog watched_;
    bool said_ = false;
};

// The line of a run that found nothing to register: no machine data of the year at all, or only
// rows registered before.
QString NothingToRegisterLine(int year, bool anyRow);

// Registers the packaging-line results of LOG/<year>.RCV that are not yet in the packaged-product
// register as packagings ("C") of REGISTRI/<year of the result>.CND, each with the degrees Plato of
// its wort lot and the excise computed as the packaging screen computes it. A result whose order
// number is already the document number of a movement of REGISTRI/<year>.CND is skipped silently;
// one whose lot has no wort for it, or whose excise is due and has no rate in force at its own
// date, is logged and stays pending for a later run. Only the excise regimes "A" and "S" register
// anything. The lot availability for the plant is rebuilt after each registration.
// Throws IoError; what was registered before stays.
void RegisterPackagingResults(store::Context& ctx, int year, const RegistrationLog& log);

} // namespace plant
