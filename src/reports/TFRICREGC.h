#pragma once

#include "reports/SearchScreen.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace reports {

// The search of the brews ("Ricerca solo le Cotte", mode "P", with the lot and beer-type filters)
// or of the brews and sanitisations together ("Ricerca Cotte e Sanificazioni", mode "T").
class TFRICREGC final : public SearchScreen {
    Q_OBJECT

public:
    explicit TFRICREGC(store::Context& ctx, QWidget* parent = nullptr);

    void BTBIRRAClick();

    QLineEdit* TBIRRA = nullptr;
    QPushButton* BTBIRRA = nullptr;
    QLineEdit* LMOSTO = nullptr;

protected:
    QString caption() const override;
    QString csvFileName() const override;
    void resetFilters() override;
    void generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv) override;
    void afterReport() override;

private:
    QLabel* beerLabel_ = nullptr;
    bool brewsOnly() const { return mode_ != QStringLiteral("T"); }

    QString mode_ = QStringLiteral("P"); // taken from the menu's mode letter when shown
};

// "Ricerca solo le Sanificazioni" (mode "L"): the sanitisations with the water used.
class TFRICREGL final : public SearchScreen {
    Q_OBJECT

public:
    explicit TFRICREGL(store::Context& ctx, QWidget* parent = nullptr);

protected:
    QString caption() const override;
    QString csvFileName() const override;
    void generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv) override;
};

} // namespace reports
