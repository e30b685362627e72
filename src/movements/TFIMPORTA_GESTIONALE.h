#pragma once

#include "movements/SalesImportScreen.h"

namespace movements {

// Packagings, sales and returns of a period read from the invoicing program's ";"-separated
// export, each confirmed on the packaging screen.
class TFIMPORTA_GESTIONALE final : public SalesImportScreen {
    Q_OBJECT

public:
    explicit TFIMPORTA_GESTIONALE(store::Context& ctx, QWidget* parent = nullptr);

    // The file check of the field left or of the confirm: a file that does not exist opens the
    // file dialog, and the focus goes back to the field.
    bool ECARICAExit();

protected:
    QString proposedSource() override { return {}; }
    std::optional<QString> browse() override;
    bool checkSource(const ImportPeriod& period) override;
    std::vector<store::MovementRecord> collect(const ImportPeriod& period) override;
};

} // namespace movements
