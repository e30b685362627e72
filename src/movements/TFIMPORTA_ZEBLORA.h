#pragma once

#include "movements/SalesImportScreen.h"

namespace movements {

// The sales of a period read from the document files of the management program ZEBLORA, each
// confirmed on the packaging screen. The program's folder is remembered for the next import.
class TFIMPORTA_ZEBLORA final : public SalesImportScreen {
    Q_OBJECT

public:
    explicit TFIMPORTA_ZEBLORA(store::Context& ctx, QWidget* parent = nullptr);

protected:
    QString proposedSource() override;
    std::optional<QString> browse() override;
    bool checkSource(const ImportPeriod& period) override;
    std::vector<store::MovementRecord> collect(const ImportPeriod& period) override;
    // The packaging screen takes the lot's own degrees when it finds the lot.
    std::optional<double> proposedPlato() const override { return 8.0; }
};

// The folder remembered in this machine's settings and in the shared master copy. Only that
// field is written to the master copy: the machine's signing settings stay on the machine.
void RememberManagementFolder(store::Context& ctx, const QString& folder);

} // namespace movements
