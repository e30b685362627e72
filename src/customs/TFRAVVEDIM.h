#pragma once

#include "customs/ExciseRecordScreen.h"

#include <array>

namespace customs {

// A late payment of a tax period (record R): the excise paid late, the penalty with its reduction,
// the interest and the payment date, all worked out and typed by the user. A new record replaces
// an unsent record R of the same period, whose values fill the screen when the period is typed; a
// sent one is cancelled ("T") or modified ("t") by a correction.
class TFRAVVEDIM final : public ExciseRecordScreen {
    Q_OBJECT

public:
    explicit TFRAVVEDIM(store::Context& ctx, QWidget* parent = nullptr);

    void FormShow() override;
    bool CODPAEExit() override;

    QLineEdit* LITPRE = nullptr;
    QLineEdit* GRAPRE = nullptr;
    QLineEdit* RESPRE = nullptr;
    QLineEdit* LITRII = nullptr;
    QLineEdit* GRAREA = nullptr;
    QLineEdit* INIZIO = nullptr;
    QLineEdit* KIWATT = nullptr;
    QLineEdit* DATPRE = nullptr;

protected:
    bool confirmChecks() override;

private:
    // The seven amount fields (the days late among them).
    std::array<QLineEdit*, 7> amounts() const;
    void showAmounts(const store::MovementRecord& record);
};

} // namespace customs
