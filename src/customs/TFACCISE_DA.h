#pragma once

#include "customs/ExciseRecordScreen.h"

class QCheckBox;

namespace customs {

// The excise summary of a tax period (record E): the excise of the period's packaged movements,
// proposed from the register and saved into the year's excise records, where it replaces an
// unsent summary of the same period. A sent summary is cancelled ("T") or modified ("t") by a
// correction. After a save the flow screens may follow, to send it.
class TFACCISE_DA final : public ExciseRecordScreen {
    Q_OBJECT

public:
    explicit TFACCISE_DA(store::Context& ctx, QWidget* parent = nullptr);

    void FormShow() override;
    bool CODPAEExit() override;

    QLineEdit* KIWATT = nullptr;
    QCheckBox* CINVIA = nullptr;

protected:
    bool confirmChecks() override;
    bool clickChecks() override;
    void yearAccepted() override;
    void saved() override;
};

} // namespace customs
