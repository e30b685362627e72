#pragma once

#include "prints/RegisterScreen.h"

namespace prints {

// The raw-materials register by day: material by material (ActionMode 1) or all materials
// together (ActionMode 2), as the menu chose.
class TFSTAREGCARSCAMP final : public RegisterScreen {
    Q_OBJECT

public:
    explicit TFSTAREGCARSCAMP(store::Context& ctx, QWidget* parent = nullptr);

protected:
    QString caption() const override;
    void printRegister(ReportCanvas& canvas, const RegisterJob& job) override;
};

} // namespace prints
