#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <filesystem>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Context;
struct ConfigRecord;
} // namespace store

namespace kit {
class FieldExits;
} // namespace kit

namespace tables {


// The pattern shared by the editors of code tables: type or pick a code; when it exists the
// screen shows "MODIFICA o CANCELLA" with the entry in hand; "&CONFERMA" saves (a modified entry
// is saved anew, with a new number, in its code position), "Cance&lla" deletes without a question
// and "&Svuota" clears. In pick mode (`PickMode`) one save closes the screen and leaves the saved
// entry in `EditTableRecord`, so that another screen can create a code on the fly.
class CodeEntryEditor : public QDialog {
    Q_OBJECT

public:
    // A new showing: an empty screen with no entry in hand.
    void FormShow();
    // The code left: an empty code keeps the focus; with no entry in hand an existing code is
    // taken in hand.
    void LE1Exit();
    // The checks made when the confirm button receives the focus; a failure moves the focus back
    // to the code, so the click never saves.
    bool BCONFEnter();
    void BCONFClick();
    void BELENCAClick();
    void BCANCELLAClick();
    void BSVUOTAClick();
    void BABBANDONAClick();

    // The number of the entry in hand, kNoEntry when none.
    std::int32_t heldNumber() const { return held_; }

    QLabel* LLE1 = nullptr;
    QLineEdit* LE1 = nullptr;
    QLabel* LLE2 = nullptr;    // only with a second field
    QLineEdit* LE2 = nullptr;  // only with a second field
    QLabel* LMODCANC = nullptr;
    QPushButton* BELENCA = nullptr;
    QPushButton* BCANCELLA = nullptr;
    QPushButton* BSVUOTA = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    CodeEntryEditor(store::Context& ctx, QWidget* parent, const QString& objectName, bool secondField);

    // Sets the table, the caption and the fields for this showing; false when the screen cannot
    // be used (it then closes).
    virtual bool prepare() = 0;
    // Whether a code picked from the list is looked up at once rather than when the code is left.
    virtual bool looksUpPicks() const { return false; }

    // Gives a field its width in letters: it takes that many characters and is as wide as one
    // more letter "W".
    void setFieldWidth(QLineEdit* field, int letters);
    // Makes the window as wide as ten letters "W" plus its widest field (at least 400 pixels, at
    // most `MaxFormWidth`).
    void fitWidth();

    void showEvent(QShowEvent* event) override;

    store::Context& ctx_;
    QString table_;

private:
    std::filesystem::path tablePath() const;
    bool confirmChecks();
    void fillEditRecord();
    void clear();
    void hold(const store::ConfigRecord& entry);

    kit::FieldExits* exits_ = nullptr;
    bool pickMode_ = false;
    std::int32_t held_;
    QString heldCode_;
    // The confirm button refused the focus just now: the click of that same press saves nothing.
    bool refusedOnEntry_ = false;
};

// The generic two-field editor (customs offices TA03, document types TA05C) over the table named
// in `TableName`: caption, labels and field widths come from the table's structure file. Created
// fresh for each use (OpenCodeTableEditor); without a structure file it says so and closes.
class TFCODICI final : public CodeEntryEditor {
    Q_OBJECT

public:
    explicit TFCODICI(store::Context& ctx, QWidget* parent = nullptr);

protected:
    bool prepare() override;
};

} // namespace tables
