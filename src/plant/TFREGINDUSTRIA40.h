#pragma once

#include "plant/PlcRegistrationScreen.h"

namespace plant {

// Registers the packaging line's results into the packaged-product register.
class TFREGINDUSTRIA40 final : public PlcRegistrationScreen {
    Q_OBJECT

public:
    explicit TFREGINDUSTRIA40(store::Context& ctx, QWidget* parent = nullptr);

protected:
    void importPlantData() override;
    void registerYear(int year, const RegistrationLog& log) override;
};

} // namespace plant
