#pragma once

#include "plant/PlcRegistrationScreen.h"

namespace plant {

// Registers the brewhouse's brews and sanitisations into the wort register, with the raw-material unloads of each brew.
class TFREGINDUSTRIA40COTTE final : public PlcRegistrationScreen {
    Q_OBJECT

public:
    explicit TFREGINDUSTRIA40COTTE(store::Context& ctx, QWidget* parent = nullptr);

protected:
    void importPlantData() override;
    void registerYear(int year, const RegistrationLog& log) override;
};

} // namespace plant
