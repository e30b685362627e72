#pragma once

#include "reports/LotSituations.h"
#include "reports/SearchScreen.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace reports {

// The twin screens of the situations by lot: one date, the recipe filter with its list and, for the
// packaging situation, the lot filter with the list of the lots brewed up to the date.
class LotSituationScreen : public SearchScreen {
    Q_OBJECT

public:
    void BTBIRRAClick();
    void TBIRRAExit();
    void BLMOSTOClick();

    QLineEdit* TBIRRA = nullptr;
    QPushButton* BTBIRRA = nullptr;
    QLineEdit* LMOSTO = nullptr;   // the packaging situation only
    QPushButton* BLMOSTO = nullptr;

protected:
    LotSituationScreen(store::Context& ctx, SituationKind kind, QWidget* parent);

    QString caption() const override;
    QString csvFileName() const override;
    void resetFilters() override;
    bool extraChecks() override;
    void generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv) override;
    void afterReport() override;

private:
    SituationKind kind_;
    BrewedLotList lots_;
};

// "Situazione Mosto per lotto": the lots brewed from a date on.
class TFSIT_MOSTO final : public LotSituationScreen {
    Q_OBJECT

public:
    explicit TFSIT_MOSTO(store::Context& ctx, QWidget* parent = nullptr);

    QLineEdit* DALLADATA() const { return toField(); }
};

// "Riepilogo condizionamenti per lotto": the lots packaged, sold or wasted in the year of a date.
class TFSIT_CONDIZIONAMENTI final : public LotSituationScreen {
    Q_OBJECT

public:
    explicit TFSIT_CONDIZIONAMENTI(store::Context& ctx, QWidget* parent = nullptr);

    QLineEdit* ALLADATA() const { return toField(); }
};

// "Situazione delle giacenze dei prodotti": the containers in stock at a date by lot and product.
class TFSIT_GIACENZE final : public SearchScreen {
    Q_OBJECT

public:
    explicit TFSIT_GIACENZE(store::Context& ctx, QWidget* parent = nullptr);

    void BLMOSTOClick();

    QLineEdit* ALLADATA() const { return toField(); }

    QLineEdit* LMOSTO = nullptr;
    QPushButton* BLMOSTO = nullptr;
    QCheckBox* CZERO = nullptr;

protected:
    QString caption() const override;
    QString csvFileName() const override;
    void resetFilters() override;
    void generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv) override;
    void afterReport() override;

private:
    BrewedLotList lots_;
};

} // namespace reports
