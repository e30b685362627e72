#pragma once

#include "movements/GuaranteeScreen.h"

namespace movements {

// A deposit paid into the guarantee of the transfers under suspended excise. After a new deposit
// the screen stays open, emptied, for the next one.
class TFCAUZIONE final : public GuaranteeScreen {
    Q_OBJECT

public:
    explicit TFCAUZIONE(store::Context& ctx, QWidget* parent = nullptr);

protected:
    void showNew() override;
    void showExisting(const store::MovementRecord& record) override;
    bool numberRequired() const override { return true; }
    void makeRecord(store::MovementRecord& record, double date) const override;
    bool staysForNext() const override { return true; }
};

} // namespace movements
