/*
 * A dialog that searches the excise records of one year between two tax periods, prints them and
 * writes a CSV copy. BCONFEnter is the centre: it runs when the confirm button gets the focus and
 * again on the click, checks the fields, and on success stores the path in csvPath_ and returns
 * the query. BCONFClick prints from that query, and BAPRIClick opens the file at the stored path.
 * Each new showing puts the fields back to their starting values.
 */
#include "reports/TFRICREGDER.h"

#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "reports/TFRIC_CONDIZIONAMENTI.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace reports {

QStringList ExciseRegisterCaptions()
{
    return {QStringLiteral("Registro accise"), QStringLiteral("Registro ravvedimenti")};
}

namespace {

QLineEdit* PeriodField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    // Two digits are required, with an underscore shown for each one missing; whether the number
    // is a valid period is left to CheckExciseSearch.
    field->setInputMask(QStringLiteral("99;_"));
    kit::MoveFocusOnEnter(field);
    return field;
}

} // namespace

TFRICREGDER::TFRICREGDER(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FRICREGDER"));
    // Item 0 is selected at the start. The ids follow the order of the captions, and BCONFEnter
    // and title() both rely on id 1 being the second one.
    RREGISTRI = MakeRadioGroup(this, "RREGISTRI", "", ExciseRegisterCaptions(), 1, 0, rregistriGroup);
    LANNO = new QLineEdit(this);
    LANNO->setObjectName(QStringLiteral("LANNO"));
    LANNO->setMaxLength(4);
    kit::AcceptDigits(LANNO);
    kit::MoveFocusOnEnter(LANNO);
    MDADA = PeriodField(this, "MDADA");
    MDAAL = PeriodField(this, "MDAAL");
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");
    BAPRI = kit::MakeButton(this, "BAPRI", "apri il file");
    lfile = new QLabel(this);
    lfile->setObjectName(QStringLiteral("lfile"));
    kit::PressOnEnter(BCONF);

    auto* fields = new QFormLayout;
    fields->addRow(RREGISTRI);
    fields->addRow(QStringLiteral("Anno di riferimento"), LANNO);
    fields->addRow(QStringLiteral("Dal periodo (01..11,21,22)"), MDADA);
    fields->addRow(QStringLiteral("Al periodo (01..11,21,22)"), MDAAL);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BCONF);
    buttons->addStretch();
    buttons->addWidget(BABBANDONA);
    auto* file = new QHBoxLayout;
    file->addWidget(lfile, 1);
    file->addWidget(BAPRI);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addLayout(file);
    setWindowTitle(QStringLiteral("Ricerca nei registri dei tributi"));

    // The checks hang on the focus and not just on the click, so the label already names the CSV
    // file when the user reaches the button.
    kit::OnFocusIn(BCONF, [this] { BCONFEnter(); });
    connect(BCONF, &QPushButton::clicked, this, &TFRICREGDER::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFRICREGDER::BABBANDONAClick);
    connect(BAPRI, &QPushButton::clicked, this, &TFRICREGDER::BAPRIClick);
}

void TFRICREGDER::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. Resetting the form then would wipe what the user has typed.
    if (!event->spontaneous())
        FormShow();
}

void TFRICREGDER::FormShow()
{
    BAPRI->hide();
    lfile->clear();
    LANNO->setText(store::YearText(ctx_.today()));
    // 01 and 22 are the two ends of the period list shown in the field captions, so the form
    // starts on the whole year.
    MDADA->setText(QStringLiteral("01"));
    MDAAL->setText(QStringLiteral("22"));
    MDADA->setFocus();
}

std::optional<ExciseQuery> TFRICREGDER::BCONFEnter()
{
    const bool late = rregistriGroup->checkedId() == 1;
    const ExciseCheck check = CheckExciseSearch(LANNO->text(), MDADA->text(), MDAAL->text(), late);
    if (check.fault == ExciseField::Year) {
        LANNO->setFocus();
        return std::nullopt;
    }
    // Stored as soon as the year itself is accepted: a fault in one of the periods below still
    // leaves ChosenYear changed.
    ctx_.ChosenYear = QString::number(check.query.year);
    if (check.fault == ExciseField::ToPeriod) {
        MDAAL->setFocus();
        return std::nullopt;
    }
    if (check.fault == ExciseField::FromPeriod) {
        MDADA->setFocus();
        return std::nullopt;
    }
    try {
        // If this throws, csvPath_ keeps its earlier value and no query is returned, so BCONFClick
        // stops there.
        csvPath_ = prints::CsvCopyPath(ctx_, QStringLiteral("RICERCA_%1.CSV").arg(check.query.kind()));
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return std::nullopt;
    }
    // Hidden because the file just named belongs to a report that has not run yet; BCONFClick
    // shows the button again.
    BAPRI->hide();
    lfile->setText(prints::CsvSavedText(csvPath_));
    return check.query;
}

QString TFRICREGDER::title() const
{
    // With year 2024, periods 01 and 22 and the first register, the result is "Registro accise dal
    // 01/2024  al 22/2024". The year is repeated because both periods belong to it.
    const QString year = LANNO->text().trimmed();
    return ExciseRegisterCaptions().at(rregistriGroup->checkedId() == 1 ? 1 : 0) + QStringLiteral(" dal ")
        + MDADA->text() + u'/' + year + QStringLiteral("  al ") + MDAAL->text() + u'/' + year;
}

void TFRICREGDER::BCONFClick()
{
    // Qt delivers the click even when entering the button sent the focus away: the checks run again.
    const std::optional<ExciseQuery> query = BCONFEnter();
    if (!query)
        return;
    // This has to follow BCONFEnter, which hides the button each time it succeeds.
    BAPRI->show();
    // Path and heading are copied before the run, since a new focus on BCONF assigns csvPath_
    // again. The lambda below holds these locals by reference, so it must not be called after this
    // method has returned.
    const std::filesystem::path csv = csvPath_;
    const QString heading = title();
    prints::RunReport(
        ctx_, {prints::Orientation::Landscape},
        [&](prints::ReportCanvas& canvas) { PrintExciseSearch(canvas, ctx_.RegistersFolder, *query, heading, csv); },
        measurer);
    MDADA->setFocus();
}

void TFRICREGDER::BAPRIClick()
{
    // The path is empty until the checks have passed once.
    if (!csvPath_.empty())
        prints::OpenCsvCopy(ctx_, csvPath_);
}

void TFRICREGDER::BABBANDONAClick()
{
    reject();
}

} // namespace reports
