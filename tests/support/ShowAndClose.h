#pragma once

#include "kit/Screens.h"

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace testing_support {

// Shows a screen through the registry as the menu does (modally) and closes it as soon as it is up;
// `seen` is given the screen while it is open.
inline void showAndClose(kit::ScreenRegistry& registry, const QString& name,
                         const std::function<void(QDialog*)>& seen)
{
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* screen = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            closer.stop();
            seen(screen);
            screen->reject();
        }
    });
    closer.start();
    registry.show(name);
}

} // namespace testing_support
