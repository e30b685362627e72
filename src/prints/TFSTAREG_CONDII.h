#pragma once

#include "prints/RegisterScreen.h"

namespace prints {

// The packaged-product register of the suspended regime, with the guarantee columns: always the
// suspended regime's titles, per day (ActionMode 1) or per period (ActionMode 2).
class TFSTAREG_CONDII final : public RegisterScreen {
    Q_OBJECT

public:
    explicit TFSTAREG_CONDII(store::Context& ctx, QWidget* parent = nullptr);

protected:
    QString caption() const override;
    void printRegister(ReportCanvas& canvas, const RegisterJob& job) override;
};

} // namespace prints
