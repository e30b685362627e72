#pragma once

#include "prints/RegisterScreen.h"

namespace prints {

// The packaged-product register: the titles of the company's excise regime, per day (ActionMode 1)
// or per period (ActionMode 2) as the menu chose.
class TFSTAREG_CONDIZIONATO final : public RegisterScreen {
    Q_OBJECT

public:
    explicit TFSTAREG_CONDIZIONATO(store::Context& ctx, QWidget* parent = nullptr);

protected:
    QString caption() const override;
    void printRegister(ReportCanvas& canvas, const RegisterJob& job) override;
};

} // namespace prints
