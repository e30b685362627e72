#pragma once

#include <QString>

class QWidget;

namespace updater {

// What the updater shows and opens outside its window: its messages and the change notes.
class UpdaterShell {
public:
    virtual ~UpdaterShell() = default;
    // A plain modal message.
    virtual void showMessage(const QString& text) = 0;
    // Asks the desktop to open a document with its program, shown normally.
    virtual void openDocument(const QString& path) = 0;
};

// The real one: message boxes over `parent` and the desktop's "open".
class DesktopShell final : public UpdaterShell {
public:
    explicit DesktopShell(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void showMessage(const QString& text) override;
    void openDocument(const QString& path) override;

private:
    QWidget* parent_;
};

} // namespace updater
