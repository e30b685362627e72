/*
 * Builds the dialog shared by the register searches and takes it from showing to finished report.
 * Each showing resets the dates, the label and the derived screen's filters. Focus entering
 * CONFERMA runs the checks and stores the CSV path in csvPath_; the click runs the same checks
 * again, then hands range and path to the derived generate(). The dialog's own focus moves run
 * with exits_ suspended, so they do not set off the exit handlers. The free functions at the end
 * serve code and lot fields, picking a value from a list or testing it against a table.
 */
#include "reports/SearchScreen.h"

#include "kit/EntryKit.h"
#include "kit/PickList.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Records.h"
#include "store/Tables.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace reports {

SearchScreen::SearchScreen(store::Context& ctx, const SearchScreenSetup& setup, QWidget* parent)
    : QDialog(parent), ctx_(ctx), setup_(setup)
{
    setObjectName(QString::fromLatin1(setup.objectName));
    auto* dates = new QFormLayout;
    const auto dateField = [&](const char* name, const char* caption) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        kit::MakeDateField(field);
        kit::MoveFocusOnEnter(field);
        dates->addRow(QString::fromUtf8(caption), field);
        return field;
    };
    // A null fromName leaves from_ null, which the other methods take as the sign of a screen with
    // one date, held in to_.
    if (setup.fromName)
        from_ = dateField(setup.fromName, setup.fromCaption);
    to_ = dateField(setup.toName, setup.toCaption);

    filters_ = new QFormLayout;
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");
    if (setup.csvCopy) {
        BAPRI = kit::MakeButton(this, "BAPRI", "apri il file");
        lfile = new QLabel(this);
        lfile->setObjectName(QStringLiteral("lfile"));
    }
    kit::PressOnEnter(BCONF);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BCONF);
    buttons->addStretch();
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dates);
    layout->addLayout(filters_);
    layout->addStretch();
    layout->addLayout(buttons);
    if (lfile) {
        auto* file = new QHBoxLayout;
        file->addWidget(lfile, 1);
        file->addWidget(BAPRI);
        layout->addLayout(file);
    }

    exits_ = new kit::FieldExits(this);
    if (from_)
        exits_->on(from_, [this](QWidget* next) {
            if (lfile && next != BCONF) // entering CONFERMA names the copy at once
                lfile->clear();
        });
    // The range returned here is dropped: entering the button only checks and names the copy, and
    // the click asks for the range again.
    kit::OnFocusIn(BCONF, [this] { BCONFEnter(); });
    connect(BCONF, &QPushButton::clicked, this, &SearchScreen::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &SearchScreen::BABBANDONAClick);
    if (BAPRI)
        connect(BAPRI, &QPushButton::clicked, this, &SearchScreen::BAPRIClick);
}

SearchScreen::~SearchScreen() = default;

QLineEdit* SearchScreen::addTextField(const char* name, const char* caption, int maxLength)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(name));
    field->setMaxLength(maxLength);
    kit::ForceCapitals(field);
    kit::MoveFocusOnEnter(field);
    // With a null caption the field joins no row, and the caller has to place it, for instance
    // through addFieldWithButton.
    if (caption)
        filters_->addRow(QString::fromUtf8(caption), field);
    return field;
}

QLineEdit* SearchScreen::addLotField(const char* name, const char* caption)
{
    QLineEdit* field = kit::MakeLotField(this, name);
    if (caption)
        filters_->addRow(QString::fromUtf8(caption), field);
    return field;
}

QLabel* SearchScreen::addFieldWithButton(const char* caption, QLineEdit* field, QPushButton* button)
{
    auto* line = new QHBoxLayout;
    line->addWidget(field, 1);
    line->addWidget(button);
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    filters_->addRow(label, line);
    return label;
}

void SearchScreen::showEvent(QShowEvent* event)
{
    // The buttons were made before the filters of each search: Enter and Tab reach them last, after
    // the filters, instead of going from the dates straight to CONFERMA.
    QList<QWidget*> buttons{BCONF, BABBANDONA};
    if (BAPRI)
        buttons.append(BAPRI);
    kit::ButtonsLastInTabOrder(this, buttons);
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, as when a minimised window is
    // restored; resetting then would wipe what the user had entered.
    if (!event->spontaneous())
        FormShow();
}

void SearchScreen::FormShow()
{
    kit::SuspendedExits quiet(exits_);
    busy_.clear();
    if (lfile) {
        BAPRI->hide();
        lfile->clear();
    }
    // The filters are reset before caption() is called, so a caption that depends on them sees
    // their new state.
    resetFilters();
    setWindowTitle(caption());
    const double today = ctx_.today();
    // Shown on 15 May, a screen with two dates proposes 1 January to 15 May; one with a single
    // date proposes 15 May, or 1 January when singleDateFirstOfYear is set.
    to_->setText(!from_ && setup_.singleDateFirstOfYear ? FirstOfYearText(today) : store::FormatItalianDate(today));
    if (from_)
        from_->setText(FirstOfYearText(today));
    (from_ ? from_ : to_)->setFocus();
}

DateCheck SearchScreen::checkDates() const
{
    if (from_)
        return CheckSearchDates(kit::DateFieldText(from_), kit::DateFieldText(to_), setup_.rules);
    DateCheck check;
    const std::optional<double> day
        = CheckSingleDate(kit::DateFieldText(to_), setup_.rules.firstYear, setup_.rules.lastYear);
    if (!day) {
        check.fault = DateField::To;
        return check;
    }
    const int year = store::DecodeDate(*day)->year;
    // A single day becomes a range with the same day and year at both ends, so generate() gets one
    // kind of range from both kinds of screen.
    check.range = {*day, *day, year, year};
    return check;
}

void SearchScreen::focusFault(DateField field)
{
    kit::SuspendedExits quiet(exits_);
    QLineEdit* target = field == DateField::From && from_ ? from_ : to_;
    target->setFocus();
}

std::optional<DateRange> SearchScreen::BCONFEnter()
{
    // The order matters: csvPath_ is assigned only after the dates and extraChecks() have passed,
    // so a failed check leaves the earlier path and label as they were.
    const DateCheck check = checkDates();
    if (!check.ok()) {
        focusFault(check.fault);
        return std::nullopt;
    }
    if (!extraChecks())
        return std::nullopt;
    if (!setup_.csvCopy)
        return check.range;
    try {
        csvPath_ = prints::CsvCopyPath(ctx_, csvFileName());
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return std::nullopt;
    }
    // The copy just named has not been written by this confirm yet, so its button stays hidden
    // until the click passes the checks.
    BAPRI->hide();
    lfile->setText(prints::CsvSavedText(csvPath_));
    return check.range;
}

void SearchScreen::BCONFClick()
{
    // Qt delivers the click even when entering the button sent the focus away: the checks run again.
    const std::optional<DateRange> range = BCONFEnter();
    if (!range)
        return;
    // The guard is optional because only screens with busyFlag take it. It is held while the
    // report runs, so a second click arriving meanwhile returns here.
    std::optional<prints::BusyGuard> guard;
    if (setup_.busyFlag) {
        guard.emplace(busy_);
        if (!*guard)
            return;
    }
    if (BAPRI)
        BAPRI->show();
    // The local copy keeps this run's path fixed even if entering CONFERMA again reassigns
    // csvPath_.
    const std::filesystem::path csv = csvPath_;
    prints::RunReport(
        ctx_, {setup_.orientation}, [&](prints::ReportCanvas& canvas) { generate(canvas, *range, csv); }, measurer);
    // The flag is freed before afterReport() and the focus move, so neither runs with the screen
    // still marked busy.
    guard.reset();
    kit::SuspendedExits quiet(exits_);
    afterReport();
    (from_ ? from_ : to_)->setFocus();
}

void SearchScreen::BAPRIClick()
{
    if (!csvPath_.empty())
        prints::OpenCsvCopy(ctx_, csvPath_);
}

void SearchScreen::BABBANDONAClick()
{
    reject();
}

// ---- The code field with its pick list -------------------------------------------------------

QPushButton* MakeListButton(QWidget* parent, const char* name)
{
    QPushButton* button = kit::MakeButton(parent, name, "Elenco");
    button->setToolTip(QStringLiteral("mostra la tabella"));
    // Push buttons in a dialog are auto-default, and Enter in a line edit could press one; turning
    // this off keeps Enter from opening the list.
    button->setAutoDefault(false);
    // As on the entry screens: Enter after a filter moves to the next filter, never onto "Elenco",
    // where the next Enter would open the list.
    button->setFocusPolicy(Qt::ClickFocus);
    return button;
}

void PickCodeInto(store::Context& ctx, const QString& table, QLineEdit* field)
{
    try {
        if (const std::optional<QString> code = kit::PickTableCode(ctx, table))
            field->setText(*code);
    } catch (const store::IoError& error) {
        ctx.prompt().showMessage(error.text());
    }
    // Standing after the try block, this gives the focus back after a choice, a cancelled list and
    // a read error alike.
    field->setFocus();
}

void PickBrewedLotInto(store::Context& ctx, BrewedLotList& lots, double to, QLineEdit* field)
{
    try {
        lots.build(ctx, to);
        ctx.ModeLetter = QStringLiteral("5");
        // The chooser answers through ChosenRecordNo, so it is reset before show(); otherwise a
        // cancelled list would leave an earlier choice to be taken as new. Record 0 is a valid
        // choice, hence -1 and the test for >= 0.
        ctx.ChosenRecordNo = -1;
        ctx.screens().show(QStringLiteral("TFSCEGLIMOVIMENTO"));
        if (ctx.ChosenRecordNo >= 0)
            if (const std::optional<QString> lot = BrewedLotNumbered(ctx, ctx.ChosenRecordNo))
                field->setText(*lot);
    } catch (const store::IoError& error) {
        ctx.prompt().showMessage(error.text());
    }
}

bool IsTableCode(store::Context& ctx, const QString& table, const QString& text)
{
    // The shared EditTableRecord serves as the search key, so its previous content is lost. A
    // duplicate key here simply means that the code exists in the table.
    store::InitConfigRecord(ctx.EditTableRecord);
    ctx.EditTableRecord.ST1250[0].setQString(text.trimmed());
    return store::IsDuplicateKey(ctx, ctx.EditTableRecord, table);
}

bool KeepOnlyTableCode(store::Context& ctx, const QString& table, QLineEdit* field)
{
    // Blank text passes without reading the table, so an empty filter cannot fail on a read error.
    if (field->text().trimmed().isEmpty())
        return true;
    try {
        if (!IsTableCode(ctx, table, field->text()))
            field->clear();
    } catch (const store::IoError& error) {
        ctx.prompt().showMessage(error.text());
        return false;
    }
    // True covers a code that was kept as well as one that was cleared; only a read error gives
    // false, and then the text stays.
    return true;
}

} // namespace reports
