#pragma once

// The screen every search of the registers is built on: the two dates (or one), CONFERMA and
// Abbandona, "apri il file" with the label naming the CSV copy. Showing proposes 1 January of this
// year to today and puts the focus on the first date; entering CONFERMA checks the dates silently
// (a failure sends the focus back to the field and the report does not run) and names the CSV
// copy; the click runs the report into the preview and gives the focus back to the first date.

#include "prints/ReportFrame.h"
#include "reports/SearchCommon.h"

#include <QDialog>

#include <filesystem>
#include <optional>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Context;
}

namespace kit {
class FieldExits;
}

namespace reports {

struct SearchScreenSetup {
    const char* objectName = "";
    const char* fromName = "MDADA"; // nullptr: a screen with one date
    const char* toName = "MDAAL";
    const char* fromCaption = "Dalla data";
    const char* toCaption = "Alla data";
    DateRules rules;
    bool busyFlag = true;
    bool csvCopy = true; // false: no "apri il file" and no label, nothing named
    prints::Orientation orientation = prints::Orientation::Landscape;
    bool singleDateFirstOfYear = false; // a screen with one date proposes 1 January, not today
};

class SearchScreen : public QDialog {
    Q_OBJECT

public:
    SearchScreen(store::Context& ctx, const SearchScreenSetup& setup, QWidget* parent = nullptr);
    ~SearchScreen() override;

    // A new showing: the dates proposed, the label emptied, the screen's own filters reset.
    void FormShow();
    // The checks of CONFERMA entered: dates, then the screen's own; on success the label names the
    // CSV copy. The range when they pass.
    std::optional<DateRange> BCONFEnter();
    void BCONFClick();
    void BAPRIClick();
    void BABBANDONAClick();

    QLineEdit* fromField() const { return from_; }
    QLineEdit* toField() const { return to_; }

    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;
    QPushButton* BAPRI = nullptr; // null on a screen without a CSV copy
    QLabel* lfile = nullptr;      // null on a screen without a CSV copy

    // Measures the report's texts (tests use exact metrics); the real fonts when null.
    const prints::TextMeasurer* measurer = nullptr;

protected:
    // The caption of a showing.
    virtual QString caption() const = 0;
    // The file name of the CSV copy in the work folder (unused without a CSV copy).
    virtual QString csvFileName() const { return {}; }
    // The screen's filters when shown.
    virtual void resetFilters() {}
    // The screen's own checks after the dates' (true to go on).
    virtual bool extraChecks() { return true; }
    // Draws the report; the CSV copy goes to `csv`. Throws store::IoError.
    virtual void generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv) = 0;
    // After the preview is closed, before the focus goes back to the first date.
    virtual void afterReport() {}

    // The rows of filters between the dates and the buttons.
    QFormLayout* filters() const { return filters_; }
    // A text field with its caption, Enter moving on, capitals.
    QLineEdit* addTextField(const char* name, const char* caption, int maxLength);
    // A lot to filter by, as every field that takes a lot: capitals, Enter moving on.
    QLineEdit* addLotField(const char* name, const char* caption);
    // A line of the filters holding a field and its button; its caption's label.
    QLabel* addFieldWithButton(const char* caption, QLineEdit* field, QPushButton* button);

    store::Context& ctx() const { return ctx_; }
    kit::FieldExits* exits() const { return exits_; }
    prints::BusyFlag& busy() { return busy_; }

    void showEvent(QShowEvent* event) override;

private:
    DateCheck checkDates() const;
    void focusFault(DateField field);

    store::Context& ctx_;
    SearchScreenSetup setup_;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QFormLayout* filters_ = nullptr;
    kit::FieldExits* exits_ = nullptr;
    prints::BusyFlag busy_;
    std::filesystem::path csvPath_;
};

// ---- The code field with its pick list -------------------------------------------------------

// The "Elenco" button beside a code field (hint "mostra la tabella").
QPushButton* MakeListButton(QWidget* parent, const char* name);

// Picks a code of `table` from the pick list into `field`: the chosen code, an empty field when the
// entry is gone, the field as it was when nothing was chosen; the focus goes back to the field. An
// error reading the table is shown.
void PickCodeInto(store::Context& ctx, const QString& table, QLineEdit* field);

// The lot button of a search: MOSTO.DAT built from the brews up to `to` (unless `lots` was last
// built for that date), the chooser shown in mode "5", and the lot chosen put into `field`. An error
// reading or writing the files is shown.
void PickBrewedLotInto(store::Context& ctx, BrewedLotList& lots, double to, QLineEdit* field);

// True when the trimmed text is the key of an entry of `table`. Throws store::IoError.
bool IsTableCode(store::Context& ctx, const QString& table, const QString& text);

// Empties a code field whose text is not a key of `table` (silently); an error reading the table
// is shown. False when the table could not be read.
bool KeepOnlyTableCode(store::Context& ctx, const QString& table, QLineEdit* field);

} // namespace reports
