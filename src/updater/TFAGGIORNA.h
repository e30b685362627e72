#pragma once

#include <QDialog>

#include <filesystem>

class QPushButton;

namespace updater {

class UpdaterShell;

// The updater's only window: a warning that the main program must not run, CONFERMA to update
// and Abbandona to leave. The window closes after one attempt, whatever its outcome.
class TFAGGIORNA final : public QDialog {
    Q_OBJECT
public:
    // `programFolder`: where the update installs, the folder the updater was started in.
    TFAGGIORNA(std::filesystem::path programFolder, UpdaterShell& shell, QWidget* parent = nullptr);

    void BCONFClick();
    void BABBANDONAClick();

private:
    std::filesystem::path programFolder_;
    UpdaterShell& shell_;
    QPushButton* BCONF;
    QPushButton* BABBANDONA;
};

} // namespace updater
