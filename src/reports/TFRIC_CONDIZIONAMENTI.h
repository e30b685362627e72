#pragma once

#include "reports/PackagedSearch.h"
#include "reports/SearchScreen.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace reports {

// "Ricerca nel registro" of the packaged product: the search of the packaged-product register.
class TFRIC_CONDIZIONAMENTI final : public SearchScreen {
    Q_OBJECT

public:
    explicit TFRIC_CONDIZIONAMENTI(store::Context& ctx, QWidget* parent = nullptr);

    void BTBIRRAClick();
    void BLMOSTOClick();
    void TBIRRAExit();

    // The filters as the screen holds them.
    PackagedFilters currentFilters() const;

    QGroupBox* RTIPO = nullptr;
    QButtonGroup* rtipoGroup = nullptr;
    QLineEdit* TBIRRA = nullptr;
    QPushButton* BTBIRRA = nullptr;
    QLineEdit* LMOSTO = nullptr;
    QPushButton* BLMOSTO = nullptr;
    QGroupBox* INIZIO = nullptr;
    QButtonGroup* inizioGroup = nullptr;
    QLineEdit* GRAREA = nullptr;
    QLineEdit* LITPRE = nullptr;

protected:
    QString caption() const override;
    QString csvFileName() const override;
    void resetFilters() override;
    void generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv) override;
    void afterReport() override;

private:
    BrewedLotList lots_;
};

// A radio group of `captions` in `columns` columns, item `checked` selected; the buttons are named
// <name>0, <name>1, ...
QGroupBox* MakeRadioGroup(QWidget* parent, const char* name, const char* title, const QStringList& captions,
                          int columns, int checked, QButtonGroup*& group);

} // namespace reports
