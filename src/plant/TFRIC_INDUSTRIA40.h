#pragma once

#include "plant/MachineDataSearch.h"
#include "reports/SearchScreen.h"

class QLineEdit;

namespace plant {

// A search of one machine data file: the two dates, CONFERMA, the report with its CSV copy. The
// searches of the packaging line's and the brewhouse's data import their plant files each time they
// are shown, so they always see the latest rows.
class MachineDataScreen : public reports::SearchScreen {
    Q_OBJECT

public:
    MachineDataScreen(store::Context& ctx, MachineData kind, const char* objectName, QWidget* parent = nullptr);

    MachineData kind() const { return kind_; }

protected:
    QString caption() const override;
    QString csvFileName() const override;
    void generate(prints::ReportCanvas& canvas, const reports::DateRange& range, const std::filesystem::path& csv) override;
    void showEvent(QShowEvent* event) override;
    // The temperature search's filter.
    virtual QString fermenter() const { return {}; }

private:
    MachineData kind_;
};

// Orders sent to the packaging line (.SND).
class TFRIC_INDUSTRIA40SND final : public MachineDataScreen {
    Q_OBJECT
public:
    explicit TFRIC_INDUSTRIA40SND(store::Context& ctx, QWidget* parent = nullptr);
};

// Results of the packaging line (.RCV).
class TFRIC_INDUSTRIA40RCV final : public MachineDataScreen {
    Q_OBJECT
public:
    explicit TFRIC_INDUSTRIA40RCV(store::Context& ctx, QWidget* parent = nullptr);
};

// Brews made by the brewhouse (.CTR).
class TFRIC_INDUSTRIA40CTR final : public MachineDataScreen {
    Q_OBJECT
public:
    explicit TFRIC_INDUSTRIA40CTR(store::Context& ctx, QWidget* parent = nullptr);
};

// Brews sent to the brewhouse (.CTS).
class TFRIC_INDUSTRIA40CTS final : public MachineDataScreen {
    Q_OBJECT
public:
    explicit TFRIC_INDUSTRIA40CTS(store::Context& ctx, QWidget* parent = nullptr);
};

// Labeller jobs (.TCH).
class TFRIC_INDUSTRIA40TCH final : public MachineDataScreen {
    Q_OBJECT
public:
    explicit TFRIC_INDUSTRIA40TCH(store::Context& ctx, QWidget* parent = nullptr);
};

// Fermenter temperatures (.TFR), with the fermenter filter.
class TFRIC_INDUSTRIA40FTR final : public MachineDataScreen {
    Q_OBJECT
public:
    explicit TFRIC_INDUSTRIA40FTR(store::Context& ctx, QWidget* parent = nullptr);

    QLineEdit* NUMDOC = nullptr;

protected:
    void resetFilters() override;
    void afterReport() override;
    QString fermenter() const override;
};

} // namespace plant
