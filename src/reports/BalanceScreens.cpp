/*
 * Asks for a year, computes that year's figures and prints them. YearScreen holds the flow shared
 * by three reports, whose classes supply only compute and print: showing the window or leaving the
 * year field computes, and confirming computes again if needed, prints and closes. The production
 * summary is a separate dialog that computes on leaving the field or confirming, also works out a
 * CSV path, and stays open after printing. Both remember which year their rows belong to, so an
 * unchanged year is not computed twice, and a failed computation clears that mark.
 */
#include "reports/BalanceScreens.h"

#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace reports {

namespace {

int ThisYear(const store::Context& ctx)
{
    return store::DecodeDate(ctx.today())->year;
}

QLineEdit* YearField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setMaxLength(4);
    kit::AcceptDigits(field);
    kit::MoveFocusOnEnter(field);
    return field;
}

} // namespace

// Both bounds are accepted. Blank or non-numeric text fails the conversion and gives no year, like
// a year outside the range.
std::optional<int> YearInRange(const QString& text, int first, int last)
{
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    if (!ok || year < first || year > last)
        return std::nullopt;
    return year;
}

// ---- The year screen -------------------------------------------------------------------------

YearScreen::YearScreen(store::Context& ctx, const char* objectName, const QString& caption, QWidget* parent)
    : QDialog(parent), ctx_(ctx)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);
    LANNO = YearField(this, "LANNO");
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");
    kit::PressOnEnter(BCONF);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Anno di riferimento"), LANNO);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BCONF);
    buttons->addStretch();
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    exits_ = new kit::FieldExits(this);
    exits_->on(LANNO, [this](QWidget*) { LANNOExit(); });
    connect(BCONF, &QPushButton::clicked, this, &YearScreen::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &YearScreen::BABBANDONAClick);
}

YearScreen::~YearScreen() = default;

void YearScreen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; they must not reset the fields.
    if (!event->spontaneous())
        FormShow();
}

void YearScreen::FormShow()
{
    kit::SuspendedExits quiet(exits_);
    // A text comparison, which orders four-digit years correctly; an empty text also sorts before
    // "2018" and is replaced by the current year.
    if (ctx_.WorkingYear < QLatin1String("2018"))
        ctx_.WorkingYear = QString::number(ThisYear(ctx_));
    LANNO->setText(ctx_.WorkingYear);
    // No accepted year can equal this text, so the computation below runs at each showing, even
    // for the same year, and picks up changed registers.
    computedYear_ = QStringLiteral("****");
    computeYear();
    LANNO->setFocus();
}

// Makes the derived screen's rows match the year field and tells whether they do. An invalid year
// puts the focus back without a message; a read error shows one.
bool YearScreen::computeYear()
{
    const QString text = LANNO->text();
    const std::optional<int> year = YearInRange(text, kFirstBalanceYear, kLastBalanceYear);
    if (!year) {
        kit::SuspendedExits quiet(exits_);
        LANNO->setFocus();
        return false;
    }
    if (text == computedYear_)
        return true;
    try {
        kit::WaitCursor wait;
        compute(*year);
        // Marked only after compute has returned, so a year counts as computed only when its rows
        // are in place.
        computedYear_ = text;
    } catch (const store::IoError& error) {
        // The rows may still be those of an earlier year; clearing the mark forces a new
        // computation at the next attempt.
        computedYear_ = QStringLiteral("****");
        ctx_.prompt().showMessage(error.text());
        return false;
    }
    return true;
}

void YearScreen::LANNOExit()
{
    ctx_.WorkingYear = LANNO->text();
    computeYear();
}

void YearScreen::BCONFClick()
{
    ctx_.WorkingYear = LANNO->text();
    // Confirming may come without a fresh exit from the field, so the year is checked again; when
    // it is already computed this costs nothing.
    if (!computeYear())
        return;
    const QString yearText = LANNO->text();
    prints::RunReport(ctx_, {prints::Orientation::Portrait},
                      [&](prints::ReportCanvas& canvas) { print(canvas, yearText); }, measurer);
    accept();
}

void YearScreen::BABBANDONAClick()
{
    reject();
}

TFBILANCIO_MAT::TFBILANCIO_MAT(store::Context& ctx, QWidget* parent)
    : YearScreen(ctx, "FBILANCIO_MAT", QStringLiteral("Bilancio annuo di materia "), parent)
{
}

void TFBILANCIO_MAT::compute(int year)
{
    // The rows stay in the member until print draws them; if the computation throws, the
    // assignment does not happen and the former rows remain.
    rows_ = ComputeMaterialBalance(ctx().RegistersFolder, year);
}

void TFBILANCIO_MAT::print(prints::ReportCanvas& canvas, const QString& yearText)
{
    PrintMaterialBalance(canvas, yearText, rows_);
}

TFRESE::TFRESE(store::Context& ctx, QWidget* parent)
    : YearScreen(ctx, "FRESE", QStringLiteral("Rese ricette"), parent)
{
    auto* note = new QLabel(QStringLiteral("Saranno considerati SOLO i lotti prodotti nell'anno e condizionati completamente"), this);
    note->setObjectName(QStringLiteral("LNOTA"));
    note->setWordWrap(true);
    // Index 0 is the form, so the note lands between it and the stretch. The cast relies on
    // YearScreen's constructor having set a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, note);
}

void TFRESE::compute(int year)
{
    rows_ = ComputeYields(ctx().RegistersFolder, year);
}

void TFRESE::print(prints::ReportCanvas& canvas, const QString& yearText)
{
    PrintYields(canvas, yearText, rows_);
}

TFBILANCIO_ENERGIA::TFBILANCIO_ENERGIA(store::Context& ctx, QWidget* parent)
    : YearScreen(ctx, "FBILANCIO_ENERGIA", QStringLiteral("Bilancio annuo di energia"), parent)
{
}

void TFBILANCIO_ENERGIA::compute(int year)
{
    rows_ = ComputeEnergyBalance(ctx().RegistersFolder, year);
}

void TFBILANCIO_ENERGIA::print(prints::ReportCanvas& canvas, const QString& yearText)
{
    PrintEnergyBalance(canvas, yearText, rows_);
}

// ---- The monthly production summary ----------------------------------------------------------

namespace {
// Lowest year the summary accepts, itself included: 2018 is refused and 2019 passes.
constexpr int kFirstSummaryYear = 2019;
} // namespace

TFRIEP_PRODUZIONE::TFRIEP_PRODUZIONE(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FRIEP_PRODUZIONE"));
    setWindowTitle(QStringLiteral("Riepilogo delle produzioni"));
    LMOSTO = YearField(this, "LMOSTO");
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");
    BAPRI = kit::MakeButton(this, "BAPRI", "apri il file");
    lfile = new QLabel(this);
    lfile->setObjectName(QStringLiteral("lfile"));
    kit::PressOnEnter(BCONF);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Anno di riferimento"), LMOSTO);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BCONF);
    buttons->addStretch();
    buttons->addWidget(BABBANDONA);
    auto* file = new QHBoxLayout;
    file->addWidget(lfile, 1);
    file->addWidget(BAPRI);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addLayout(file);

    exits_ = new kit::FieldExits(this);
    exits_->on(LMOSTO, [this](QWidget*) { LMOSTOExit(); });
    // The CSV path is worked out when the button gets the focus, so the user can read where the
    // copy goes before confirming.
    kit::OnFocusIn(BCONF, [this] { BCONFEnter(); });
    connect(BCONF, &QPushButton::clicked, this, &TFRIEP_PRODUZIONE::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFRIEP_PRODUZIONE::BABBANDONAClick);
    connect(BAPRI, &QPushButton::clicked, this, &TFRIEP_PRODUZIONE::BAPRIClick);
}

TFRIEP_PRODUZIONE::~TFRIEP_PRODUZIONE() = default;

void TFRIEP_PRODUZIONE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFRIEP_PRODUZIONE::FormShow()
{
    // Covers the whole reset, so setting the focus at the end does not start a computation; here
    // the year is computed only on leaving the field or confirming.
    kit::SuspendedExits quiet(exits_);
    const QString year = QString::number(ThisYear(ctx_));
    LMOSTO->setText(year);
    ctx_.ChosenYear = year;
    computedYear_ = -1;
    months_ = {};
    busy_.clear();
    BAPRI->hide();
    lfile->clear();
    LMOSTO->setFocus();
}

bool TFRIEP_PRODUZIONE::computeYear()
{
    ctx_.ChosenYear = LMOSTO->text();
    const std::optional<int> year = YearInRange(LMOSTO->text(), kFirstSummaryYear, kLastBalanceYear);
    if (!year) {
        kit::SuspendedExits quiet(exits_);
        LMOSTO->setFocus();
        return false;
    }
    // Compares numbers, not text; the -1 set on reset or failure lies outside the accepted range
    // and so never matches.
    if (*year == computedYear_)
        return true;
    try {
        kit::WaitCursor wait;
        months_ = ComputeProductionSummary(ctx_.RegistersFolder, *year);
        computedYear_ = *year;
    } catch (const store::IoError& error) {
        computedYear_ = -1;
        ctx_.prompt().showMessage(error.text());
        return false;
    }
    return true;
}

void TFRIEP_PRODUZIONE::LMOSTOExit()
{
    // While a report is being made, leaving the field must not replace the figures.
    if (!busy_.busy())
        computeYear();
}

void TFRIEP_PRODUZIONE::BCONFEnter()
{
    // The open button stays hidden until a report is confirmed.
    BAPRI->hide();
    try {
        csvPath_ = prints::CsvCopyPath(ctx_, QStringLiteral("RIEPILOGO_PRODUZIONE.CSV"));
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        // csvPath_ keeps its former value here; if it was still empty, BCONFClick stops without
        // printing.
        return;
    }
    lfile->setText(prints::CsvSavedText(csvPath_));
}

void TFRIEP_PRODUZIONE::BCONFClick()
{
    // Ignores a second click while the first report is still being made.
    if (busy_.busy())
        return;
    // The button can be clicked without having had the focus event that prepares the path.
    if (csvPath_.empty())
        BCONFEnter();
    if (csvPath_.empty() || !computeYear())
        return;
    // Holds the busy state until the method ends, also when it is left by an exception.
    prints::BusyGuard guard(busy_);
    BAPRI->show();
    // The report draws from copies, so a change to the members while it is open, such as
    // BCONFEnter setting the path again, does not reach it.
    const int year = computedYear_;
    const ProductionSummary months = months_;
    const std::filesystem::path csv = csvPath_;
    prints::RunReport(ctx_, {prints::Orientation::Landscape},
                      [&](prints::ReportCanvas& canvas) { PrintProductionSummary(canvas, year, months, csv); }, measurer);
    // The dialog stays open for another year; the focus returns to the field without running its
    // exit handler.
    kit::SuspendedExits quiet(exits_);
    LMOSTO->setFocus();
}

void TFRIEP_PRODUZIONE::BAPRIClick()
{
    if (!csvPath_.empty())
        prints::OpenCsvCopy(ctx_, csvPath_);
}

void TFRIEP_PRODUZIONE::BABBANDONAClick()
{
    reject();
}

} // namespace reports
