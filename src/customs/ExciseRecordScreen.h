#pragma once

#include "customs/ExciseRecords.h"

#include <QDialog>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Context;
}

namespace kit {
class FieldExits;
class UntouchedFlag;
} // namespace kit

namespace customs {

// What the record E and record R screens share: the year and period of the record, its note, the
// three modes ("I" a new record, "T" the cancel and "t" the modification of a sent record chosen
// into `MovChosen`), the checks when the confirm button is entered and the save.
class ExciseRecordScreen : public QDialog {
    Q_OBJECT

public:
    ~ExciseRecordScreen() override;

    // Checks the period field and shows its name. For a new record, a period whose record of this
    // kind is already sent is refused with a message; an unsent one is remembered (`existing`).
    bool ValidateExcisePeriod();
    bool LMOSTOExit();
    virtual bool CODPAEExit() = 0;
    // Runs the checks of the confirm button; false when the focus went to a faulty field.
    bool BCONFEnter();
    void BCONFClick();
    void BABBANDONAClick();

    // The unsent record of the period found by the last check of a new record.
    const std::optional<store::MovementRecord>& existing() const { return existing_; }

    QLineEdit* LMOSTO = nullptr;
    QLineEdit* CODPAE = nullptr;
    QLineEdit* DCODPAE = nullptr;
    QLineEdit* ANNOTA = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    ExciseRecordScreen(store::Context& ctx, std::string_view kind, int firstYear, QWidget* parent);

    void showEvent(QShowEvent* event) override;

    // The label of the period field.
    QLabel* periodLabel();
    // Lays the screen out: its fields, then the buttons; the focus follows `order`.
    void finishLayout(QGridLayout* form, std::initializer_list<QWidget*> order);
    // Sets the screen up for `ModeLetter`; called each time the screen is shown.
    virtual void FormShow() = 0;
    // The screen's own checks when the confirm button is entered, filling `MovEdit`.
    virtual bool confirmChecks() = 0;
    // Checks the click repeats after those of the confirm button.
    virtual bool clickChecks() { return true; }
    // A year accepted on leaving the year field.
    virtual void yearAccepted() {}
    // After a saved record, once the screen has closed.
    virtual void saved() {}

    // The start of every showing: the mode and the caption that goes with it, untouched, year and
    // period editable again, `ChosenYear` this year.
    struct Captions {
        const char* insert;
        const char* cancel;
        const char* modify;
    };
    void beginShow(const Captions& captions);
    // For a correction: the year, period and note of the record being corrected (`MovChosen`),
    // with year and period read-only. Returns the record trimmed.
    store::MovementRecord showCorrected();
    bool newRecord() const { return mode_ == QStringLiteral("I"); }
    bool modification() const { return mode_ == QStringLiteral("t"); }
    // A correction needs a note: without one the message is shown and the focus goes to the note.
    bool noteGiven();
    // `ChosenYear` from the year field; a year out of range sends the focus back to it.
    bool takeYear();
    // Runs a step of a field exit, showing an input/output error that ends it.
    bool guarded(const std::function<bool()>& step);

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    kit::UntouchedFlag* untouched_ = nullptr;
    std::optional<store::MovementRecord> existing_;
    QString mode_;

private:
    void focusMoved(QWidget* old, QWidget* now);
    bool save();

    std::string_view kind_;
    int firstYear_;
    bool refusedOnEntry_ = false;
    bool checkedOnEntry_ = false;
    bool closing_ = false;
};

} // namespace customs
