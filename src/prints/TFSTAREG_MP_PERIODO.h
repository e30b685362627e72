#pragma once

#include "prints/RegisterScreen.h"

class QLabel;
class QLineEdit;

namespace prints {

// The raw-materials register by period: the material typed or picked in TBIRRA (ActionMode 1) or
// all materials together (ActionMode 2), as the menu chose.
class TFSTAREG_MP_PERIODO final : public RegisterScreen {
    Q_OBJECT

public:
    explicit TFSTAREG_MP_PERIODO(store::Context& ctx, QWidget* parent = nullptr);

    // The material is one of the raw-material table (always true with all materials, and while a
    // report is being generated).
    bool materialKnown();
    // Leaving the material: an unknown one opens the pick list.
    void TBIRRAExit();
    // The pick list of the raw materials; the picked one fills the field.
    void BPRODDOClick();

    QLabel* LTBIRRA = nullptr;
    QLineEdit* TBIRRA = nullptr;
    QPushButton* BPRODDO = nullptr;

protected:
    QString caption() const override;
    void printRegister(ReportCanvas& canvas, const RegisterJob& job) override;
    bool checkOwnFields() override;
    void refreshOwnFields() override;
    void clearOwnFields() override;

private:
    bool materialUsed() const;
};

} // namespace prints
