#pragma once

#include "movements/BrewEntry.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kit {
class FieldExits;
class UntouchedFlag;
} // namespace app

namespace movements {

// One brew of the brewhouse: the wort-register record and the raw materials it unloads. A new brew
// gets its number and start reading proposed from the wort register; the beer type brings its
// recipe, capped by the stock of each material at the production date. A modification replaces
// the chosen brew and its unloads.
class TFPRODUZIONE final : public QDialog {
    Q_OBJECT

public:
    explicit TFPRODUZIONE(store::Context& ctx, QWidget* parent = nullptr);
    ~TFPRODUZIONE() override;

    void FormShow();
    bool DATPREExit();
    bool DATMOVExit();
    bool NUMDOCExit();
    bool TBIRRAExit();
    bool FINALEExit();
    bool LITRIIExit();
    bool GRAREAExit();
    bool LMOSTOExit();
    void STGRIDEnter();
    void STGRIDExit();
    // The text of the quantity cell of `row` changed (`editor` is the cell being edited).
    void STGRIDSetEditText(int row, const QString& text, QLineEdit* editor);
    // A key in the grid or in its cell editor; true when it goes no further.
    bool STGRIDKeyPress(QKeyEvent* key, QLineEdit* editor);
    bool BCONFEnter();
    void BCONFClick();
    void BTBIRRAClick();
    void BNTBIRRAClick();
    void BNUOVAMPClick();
    void BPREVENTIVAClick();
    void BABBANDONAClick();

    // The grid's rows as the work file holds them.
    const std::vector<MaterialLine>& lines() const { return lines_; }
    // What the grid shows in a cell (row counted from 0 below the heading).
    QString shownText(int row, int column) const;
    int boldRow() const { return boldRow_; }

    QLineEdit* DATPRE = nullptr;
    QLineEdit* DATMOV = nullptr;
    QLineEdit* NUMDOC = nullptr;
    QLineEdit* TBIRRA = nullptr;
    QLineEdit* LITPRE = nullptr;
    QLineEdit* GRAPRE = nullptr;
    QLineEdit* RESPRE = nullptr;
    QLineEdit* INIZIO = nullptr;
    QLineEdit* FINALE = nullptr;
    QLineEdit* LITRII = nullptr;
    QLineEdit* GRAREA = nullptr;
    QLineEdit* LMOSTO = nullptr;
    QLineEdit* ANNOTA = nullptr;
    QTableWidget* STGRID = nullptr;
    QLineEdit* KIWATT = nullptr;
    QLineEdit* KILOGR = nullptr;
    QLineEdit* MECUBI = nullptr;
    QLineEdit* ELITRI = nullptr;
    QLabel* LINTER1 = nullptr;
    QLabel* LINTER2 = nullptr;
    QPushButton* BPREVENTIVA = nullptr;
    QPushButton* BTBIRRA = nullptr;
    QPushButton* BNTBIRRA = nullptr;
    QPushButton* BNUOVAMP = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool modification() const;
    void focusMoved(QWidget* old, QWidget* now);
    // The readings in order; leaving the final reading also puts their difference into the litres.
    bool checkFinal(bool message, bool fillLitres = true);
    bool lookUpBeer(bool leaving);
    void fillFromRecipe(const store::ConfigRecord& recipe);
    void propose(double day);
    void computeStock();
    void buildModificationGrid();
    void missingOpeningStock();
    void storeLines();
    void refillGrid();
    bool confirmChecks();
    bool stockChecks();
    void readFields();

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    kit::UntouchedFlag* untouched_ = nullptr;
    std::vector<MaterialLine> lines_;
    double proposalDate_ = -1;
    std::int32_t recipe_ = -1;        // the beer type found for the text of TBIRRA
    std::int32_t stockRecipe_ = -1;   // the recipe and date the stock was last computed for
    double stockDate_ = -1;
    bool stockOverYears_ = false;     // the stock shown is that of a modification, summed over the years
    int boldRow_ = 0;
    bool refusedOnEntry_ = false;     // the confirm button refused the focus: that press saves nothing
    bool checkedOnEntry_ = false;     // the confirm button took the focus after passing the checks
    bool closing_ = false;
};

} // namespace movements
