#pragma once

#include "plant/PackagingResults.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kit {
class FieldExits;
} // namespace kit

namespace store {
class Context;
} // namespace store

namespace plant {

// The screen of a registration of machine data into a register: the year to register, a confirm
// button that runs the registration once, and its log. When shown it first files the plant's newest
// data into the machine data files.
class PlcRegistrationScreen : public QDialog {
    Q_OBJECT

public:
    // The years a registration takes.
    static constexpr int kFirstYear = 2019;
    static constexpr int kLastYear = 2060;

    void FormShow();
    bool ANNOPLCExit();
    void BCONFClick();
    void BABBANDONAClick();
    void BFINEClick();

    QLineEdit* ANNOPLC = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BFINE = nullptr;

protected:
    PlcRegistrationScreen(store::Context& ctx, const char* formName, const QString& caption, const QString& yearLabel,
                          QWidget* parent);

    // Files the plant's data into the machine data files.
    virtual void importPlantData() = 0;
    // Registers the year's machine data, logging each line.
    virtual void registerYear(int year, const RegistrationLog& log) = 0;

    void showEvent(QShowEvent* event) override;

    store::Context& ctx_;

private:
    kit::FieldExits* exits_ = nullptr;
};

} // namespace plant
