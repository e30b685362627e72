#pragma once

#include "movements/GuaranteeScreen.h"

namespace movements {

// The receipt note of one e-AD, releasing its guarantee. A new note starts from the open e-AD the
// chooser left in `MovRead` (its ARC code, the consignee, the summed guarantee and excise); the
// ARC code and the consignee cannot be changed. The screen closes after every save.
class TFNOTARICEVIMENTO final : public GuaranteeScreen {
    Q_OBJECT

public:
    explicit TFNOTARICEVIMENTO(store::Context& ctx, QWidget* parent = nullptr);

protected:
    void showNew() override;
    void showExisting(const store::MovementRecord& record) override;
    bool numberRequired() const override { return false; }
    void makeRecord(store::MovementRecord& record, double date) const override;
    bool staysForNext() const override { return false; }

private:
    void showTransfer(const store::MovementRecord& record);

    double transferExcise_ = 0;
};

} // namespace movements
