#pragma once

#include "prints/RegisterScreen.h"

namespace prints {

// The wort register's print screen: the shared register options, per day (ActionMode 1) or per
// period (ActionMode 2) as the menu chose.
class TFSTAREGCARSCA final : public RegisterScreen {
    Q_OBJECT

public:
    explicit TFSTAREGCARSCA(store::Context& ctx, QWidget* parent = nullptr);

protected:
    QString caption() const override;
    void printRegister(ReportCanvas& canvas, const RegisterJob& job) override;
};

} // namespace prints
