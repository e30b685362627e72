#pragma once

#include "store/Records.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace store {
class Context;
class RecipeWorkFile;
} // namespace store

namespace kit {
class FieldExits;
} // namespace kit

namespace tables {


// The beer types and their recipes: name, expected degrees Plato, average yield and, for every
// raw material, the quantity used per brew. Typing the name of an existing beer type takes it in
// hand ("MODIFICA o CANCELLA"); "&CONFERMA" saves it anew with a new number and its recipe file,
// "Cance&lla" deletes it without a question. "Nuova materia prima" creates a raw material on the
// fly and adds it to the recipe. In pick mode (`PickMode`) one save closes the screen.
class TFPRODAZ final : public QDialog {
    Q_OBJECT

public:
    explicit TFPRODAZ(store::Context& ctx, QWidget* parent = nullptr);
    ~TFPRODAZ() override;

    // A new showing: the recipe grid lists every raw material, nothing is in hand.
    void FormShow();
    // The name left: an existing beer type is taken in hand with its recipe.
    void LE0Exit();
    // The grid entered: an empty name sends the user back to it once something was typed.
    void STGRIDEnter();
    // A key in a quantity cell (`editor` while the cell is being edited); true when the key was
    // dealt with here and goes no further.
    bool STGRIDKeyPress(QKeyEvent* key, QLineEdit* editor);
    // The quantity cell in `row` is about to be edited: its quantity is kept, should the edit be
    // undone.
    void STGRIDGetEditText(int row);
    // The text of the quantity cell in `row` changed: stored at once into the recipe.
    void STGRIDSetEditText(int row, const QString& text);
    void STGRIDSelectCell(int row);
    // The checks made when the confirm button receives the focus; a failure moves the focus to
    // the faulty field, so that the click saves nothing.
    bool BCONFEnter();
    void BCONFClick();
    void BELENCAClick();
    void BNUOVAMPClick();
    void BCANCELLAClick();
    void BSVUOTAClick();
    void BABBANDONAClick();

    // What the grid shows in a cell (row counted from 0 below the heading): the material's name,
    // or its quantity per brew, blank when it is not used.
    QString shownText(int row, int column) const;
    // The row whose material is drawn in bold.
    int boldRow() const { return boldRow_; }
    // The number of the beer type in hand, if any.
    std::optional<std::int32_t> heldNumber() const { return held_; }

    QLabel* LLE0 = nullptr;
    QLineEdit* LE0 = nullptr;
    QLabel* LR11 = nullptr;
    QLineEdit* R11 = nullptr;
    QLabel* LR10 = nullptr;
    QLineEdit* R10 = nullptr;
    QLabel* LHINT = nullptr;
    QTableWidget* STGRID = nullptr;
    QLabel* LMODCANC = nullptr;
    QPushButton* BELENCA = nullptr;
    QPushButton* BNUOVAMP = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BCANCELLA = nullptr;
    QPushButton* BSVUOTA = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    store::RecipeWorkFile work() const;
    void clear();
    void hold(const store::ConfigRecord& entry);
    void loadRecipe(std::int32_t number);
    void refillGrid();
    void setDataRows(int rows);
    bool confirmChecks();
    void focusMoved(QWidget* old, QWidget* now);
    void enterAfterLastRow(QLineEdit* editor);
    void numberEdited(QLineEdit* field);
    void storeQuantity(int row, double quantity);

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    std::vector<store::ConfigRecord> lines_; // the recipe as RICETTA.APP holds it, one per data row
    std::optional<std::int32_t> held_;
    QString heldName_;
    std::int32_t lastLoaded_ = -1; // the recipe last laid into RICETTA.APP
    int boldRow_ = 0;
    int editedRow_ = -1;         // the quantity cell being edited
    double editedQuantity_ = 0;  // and its quantity before the edit
    // Nothing typed since the screen was shown: leaving the name checks nothing yet.
    bool untouched_ = true;
    // The confirm button refused the focus just now: the click of that same press saves nothing.
    bool refusedOnEntry_ = false;
};

} // namespace tables
