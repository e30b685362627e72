/*
 * Runs one entry dialog for four packaged-beer movements, chosen by ctx_.ActionMode: packaging,
 * sale, return and transfer under suspended excise. FormShow sets the screen up and loads a chosen
 * or imported movement. Leaving the date builds the lots, the lot gives a row in ctx_.MovLot, and
 * plato, containers and unit volume feed compute, which fills ctx_.MovEdit. BCONFClick repeats
 * those checks before saving. The field checks do nothing while untouched_ is set or closing_ is
 * true, and exits_ is suspended while the screen fills itself or saves.
 */
#include "movements/TFCONDIZIONAMENTO.h"

#include "kit/EntryKit.h"
#include "movements/PackagedEntryParts.h"
#include "movements/Packaging.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Registers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace movements {

namespace {

const QString kNoOpeningStock = QStringLiteral("Non è stata calcolata la giacenza iniziale");
const QString kPlatoMax = QStringLiteral("valore MASSIMO: 99,99999");
const QString kPlatoMissing = QStringLiteral("INDICA IL GRADO PLATO");
const QString kPlatoLow = QStringLiteral("CONTROLLA IL VALORE DEL GRADO PLATO");
const QString kContainerType = QStringLiteral("INDICA IL TIPO DI CONTENITORE");
const QString kContainers = QStringLiteral("INDICA IL NUMERO DEI CONTENITORI");
const QString kContainersOver = QStringLiteral("ATTENZIONE AL NUMERO DEI CONTENITORI");
const QString kUnitVolume = QStringLiteral("INDICA IL VOLUME UNITARIO DEL CONTENITORE");
const QString kHlgOver = QStringLiteral("ATTENZIONE AGLI ETTOGRADI MOVIMENTATI");
const QString kLotNotFound = QStringLiteral("LOTTO NON TROVATO");
const QString kIncomplete = QStringLiteral("Dati incompleti o errati ");

// Value of MovChosen.Number that marks an imported row: it is shown like a stored movement, but
// its excise choice, its lot row and, for packaging, its operation number are worked out afresh.
constexpr int kImportedRow = -100;

struct ModeTexts {
    const char* caption;
    const char* operation;
    const char* loads;
    const char* unloads;
    const char* listLetter;
};

// Indexed by mode() - 1, as is kKinds, so both tables must keep the same order: mode 4 takes the
// fourth row here and PackagingKind::Transfer there. Sale and transfer share the list letter "2".
const ModeTexts kModes[4] = {
    {"CONDIZIONAMENTO", "Carico da condizionamento", "Hlg di mosto prodotti", "Hlg già condizionati", "1"},
    {"VENDITA - ESTRAZIONE DAL DEPOSITO", "Vendite - estrazioni dal deposito fiscale", "Hlg condizionati",
     "Hlg già scaricati", "2"},
    {"RESI", "Prodotti già ceduti, da ricaricare per RESI - accisa a credito", "Hlg di mosto prodotti",
     "Hlg già condizionati", "3"},
    {"TRASFERIMENTO IN ACCISA SOSPESA - ESPORTAZIONE", "Trasferimento in sospensione d'accisa - esportazione - e-AD",
     "Hlg condizionati", "Hlg già scaricati", "2"},
};

const PackagingKind kKinds[4] = {PackagingKind::Packaging, PackagingKind::Sale, PackagingKind::Return,
                                 PackagingKind::Transfer};

QString numberText(double value, int decimals = 0)
{
    return store::FormatItalianNumber(0, decimals, value).trimmed();
}

// A maxLength of 0 leaves the line edit's own limit in place.
QLineEdit* field(QWidget* parent, const char* name, int maxLength = 0, bool readOnly = false)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(QString::fromUtf8(name));
    if (maxLength > 0)
        f->setMaxLength(maxLength);
    f->setReadOnly(readOnly);
    if (readOnly)
        f->setFocusPolicy(Qt::ClickFocus); // shown only: Enter and Tab pass over it
    kit::MoveFocusOnEnter(f);
    return f;
}

QLabel* label(QWidget* parent, const char* text, const char* name = nullptr)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    if (name)
        l->setObjectName(QString::fromUtf8(name));
    return l;
}

} // namespace

TFCONDIZIONAMENTO::TFCONDIZIONAMENTO(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FCONDIZIONAMENTO"));
    untouched_ = new kit::UntouchedFlag(this);

    LOPERAZIONE = label(this, "", "LOPERAZIONE");
    DATMOV = field(this, "DATMOV");
    kit::MakeDateField(DATMOV);
    NUMDOC = field(this, "NUMDOC", 30);
    LMOSTO = kit::MakeLotField(this, "LMOSTO");
    BLMOSTO = kit::MakeLotListButton(this, "BLMOSTO");
    TBIRRA = field(this, "TBIRRA", 100, true);
    LCARICO = label(this, "", "LCARICO");
    MECUBI = field(this, "MECUBI", 0, true);
    LSCARICO = label(this, "", "LSCARICO");
    KILOGR = field(this, "KILOGR", 0, true);
    LMAXHLG = label(this, "", "LMAXHLG");
    GRAREA = field(this, "GRAREA");
    BGPLO = kit::MakeButton(this, "BGPLO", "media del lotto");
    // Keeps the button out of the Tab order, so keyboard entry goes from the plato on to the
    // container type.
    BGPLO->setFocusPolicy(Qt::ClickFocus);
    LMAXLITRI = label(this, "", "LMAXLITRI");
    INIZIO = new QGroupBox(QStringLiteral("Tipo contenitore"), this);
    INIZIO->setObjectName(QStringLiteral("INIZIO"));
    INIZIOGroup = new QButtonGroup(this);
    auto* containerRow = new QHBoxLayout(INIZIO);
    const char* containers[] = {"Bottiglia", "Lattina", "Fusto", "Botte", "Tank", "Altro"};
    // The ids 0 to 5 are what the record stores in INIZIO, so the order of the names must not
    // change: "Fusto" is saved as 2.
    for (int i = 0; i < 6; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(containers[i]), INIZIO);
        INIZIOGroup->addButton(b, i);
        containerRow->addWidget(b);
    }
    kit::RadioGroupKeys(INIZIOGroup);
    FINALE = field(this, "FINALE");
    kit::AcceptDigits(FINALE);
    LMAXCONT = label(this, "", "LMAXCONT");
    LITPRE = field(this, "LITPRE");
    RESPRE = field(this, "RESPRE", 0, true);
    LITRII = field(this, "LITRII", 0, true);
    for (QLineEdit* decimal : {GRAREA, LITPRE})
        kit::AcceptDecimal(decimal);
    // Figures need no more room than their digits: the screen stays within a 1366-pixel display.
    const int figureWidth = fontMetrics().horizontalAdvance(QString(20, u'0'));
    for (QLineEdit* figure : {DATMOV, GRAREA, FINALE, LITPRE, RESPRE, LITRII, MECUBI, KILOGR})
        figure->setMaximumWidth(figureWidth);
    NUMCTT = new QGroupBox(QStringLiteral("Accisa"), this);
    NUMCTT->setObjectName(QStringLiteral("NUMCTT"));
    NUMCTTSospesa = new QRadioButton(QStringLiteral("Sospesa"), NUMCTT);
    NUMCTTAssolta = new QRadioButton(QStringLiteral("Assolta"), NUMCTT);
    // Child of the group box, so the amount is disabled together with the choice when a transfer
    // turns NUMCTT off.
    KIWATT = field(NUMCTT, "KIWATT", 0, true);
    kit::RadioGroupKeys({NUMCTTSospesa, NUMCTTAssolta}, [this] { NUMCTTClick(); });
    auto* exciseRow = new QHBoxLayout(NUMCTT);
    exciseRow->addWidget(NUMCTTSospesa);
    exciseRow->addWidget(NUMCTTAssolta);
    exciseRow->addWidget(KIWATT);
    LRESA = label(this, "Resa percentuale %", "LRESA");
    RESA = field(this, "RESA", 0, true);
    for (QLineEdit* figure : {KIWATT, RESA})
        figure->setMaximumWidth(fontMetrics().horizontalAdvance(QString(20, u'0')));
    LANNOTA = label(this, "Note", "LANNOTA");
    ANNOTA = field(this, "ANNOTA", 250);
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");

    auto* form = new QGridLayout;
    int row = 0;
    form->addWidget(LOPERAZIONE, row++, 0, 1, 4);
    form->addWidget(label(this, "Data"), row, 0);
    form->addWidget(DATMOV, row++, 1);
    form->addWidget(label(this, "Numero identificativo dell'operazione"), row, 0);
    form->addWidget(NUMDOC, row++, 1);
    form->addWidget(label(this, "Lotto "), row, 0);
    form->addWidget(LMOSTO, row, 1);
    form->addWidget(BLMOSTO, row++, 2);
    form->addWidget(label(this, "Tipo di birra"), row, 0);
    form->addWidget(TBIRRA, row++, 1, 1, 3);
    form->addWidget(LCARICO, row, 0);
    form->addWidget(MECUBI, row, 1);
    form->addWidget(LSCARICO, row, 2);
    form->addWidget(KILOGR, row, 3);
    form->addWidget(LMAXHLG, row++, 4);
    form->addWidget(label(this, "Grado plato reale"), row, 0);
    form->addWidget(GRAREA, row, 1);
    form->addWidget(BGPLO, row, 2);
    form->addWidget(LMAXLITRI, row++, 3);
    form->addWidget(INIZIO, row++, 0, 1, 5);
    form->addWidget(label(this, "N° Contenitori"), row, 0);
    form->addWidget(FINALE, row, 1);
    form->addWidget(LMAXCONT, row++, 2);
    form->addWidget(label(this, "Volume unitario contenitore"), row, 0);
    form->addWidget(LITPRE, row, 1);
    form->addWidget(label(this, "Pari a litri idrati"), row, 2);
    form->addWidget(RESPRE, row++, 3);
    form->addWidget(label(this, "Ettogradi totali"), row, 0);
    form->addWidget(LITRII, row++, 1);
    form->addWidget(NUMCTT, row, 0, 1, 3);
    form->addWidget(LRESA, row, 3);
    form->addWidget(RESA, row++, 4);
    form->addWidget(LANNOTA, row, 0);
    form->addWidget(ANNOTA, row++, 1, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addSpacing(24);
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    for (QWidget* w : {static_cast<QWidget*>(DATMOV), static_cast<QWidget*>(NUMDOC), static_cast<QWidget*>(LMOSTO),
                       static_cast<QWidget*>(ANNOTA), static_cast<QWidget*>(GRAREA), static_cast<QWidget*>(LITPRE),
                       static_cast<QWidget*>(FINALE)})
        untouched_->watch(w);

    exits_ = new kit::FieldExits(this);
    exits_->on(DATMOV, [this](QWidget*) { DATMOVExit(); });
    exits_->on(NUMDOC, [this](QWidget*) { NUMDOCExit(); });
    // Going from the lot to its list button is no exit: a half-typed lot need not be checked when
    // the user is about to pick one.
    exits_->on(LMOSTO, [this](QWidget* next) {
        if (next != BLMOSTO)
            LMOSTOExit();
    });
    // The average button rewrites the plato, so the old value is not checked on the way to it.
    exits_->on(GRAREA, [this](QWidget* next) {
        if (next != BGPLO)
            GRAREAExit();
    });
    // Leaving the container type for a control outside its radio buttons.
    for (QAbstractButton* b : INIZIOGroup->buttons())
        exits_->on(b, [this](QWidget* next) {
            // id() gives -1 for a button outside the group and for the null that qobject_cast
            // returns for other widgets; the real ids start at 0.
            if (INIZIOGroup->id(qobject_cast<QAbstractButton*>(next)) < 0)
                INIZIOExit();
        });
    exits_->on(FINALE, [this](QWidget*) { FINALEExit(); });
    exits_->on(LITPRE, [this](QWidget*) { LITPREExit(); });

    // In a transfer the operation number and the consignee's excise code are capitals.
    for (QLineEdit* text : {NUMDOC, ANNOTA})
        connect(text, &QLineEdit::textEdited, this, [this, text](const QString& typed) {
            // setText does not emit textEdited, so this does not call itself. It does move the
            // cursor to the end, hence the position is put back for a letter typed in the middle.
            if (mode() == 4 && typed != typed.toUpper()) {
                const int at = text->cursorPosition();
                text->setText(typed.toUpper());
                text->setCursorPosition(at);
            }
        });
    // Entering the operation number or the lot by the user's hand (not a focus the screen moves itself);
    // connected after the field exits, so the check of the field left runs first.
    NUMDOC->installEventFilter(this);
    LMOSTO->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
    connect(BLMOSTO, &QPushButton::clicked, this, &TFCONDIZIONAMENTO::BLMOSTOClick);
    connect(BGPLO, &QPushButton::clicked, this, &TFCONDIZIONAMENTO::BGPLOClick);
    connect(INIZIOGroup, &QButtonGroup::idClicked, this, [this](int) { INIZIOClick(); });
    connect(NUMCTTSospesa, &QRadioButton::clicked, this, &TFCONDIZIONAMENTO::NUMCTTClick);
    connect(NUMCTTAssolta, &QRadioButton::clicked, this, &TFCONDIZIONAMENTO::NUMCTTClick);
    connect(BCONF, &QPushButton::clicked, this, &TFCONDIZIONAMENTO::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFCONDIZIONAMENTO::BABBANDONAClick);
}

TFCONDIZIONAMENTO::~TFCONDIZIONAMENTO() = default;

int TFCONDIZIONAMENTO::mode() const
{
    // A value outside 1 to 4 counts as packaging, which keeps the lookups in kModes and kKinds
    // within their four entries.
    return ctx_.ActionMode >= 1 && ctx_.ActionMode <= 4 ? ctx_.ActionMode : 1;
}

LotBuildKind TFCONDIZIONAMENTO::kind() const
{
    return PackagingBuildKind(QString::number(mode())).value_or(LotBuildKind::PackagingWort);
}

void TFCONDIZIONAMENTO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored;
    // filling the form again then would wipe the entry. showing_ tells missingOpeningStock that
    // the close is asked for from within the showing.
    if (!event->spontaneous()) {
        kit::FitOnScreen(this);
        showing_ = true;
        FormShow();
        showing_ = false;
    }
}

bool TFCONDIZIONAMENTO::event(QEvent* event)
{
    // FormShow and a save set the flag; activating the window clears it, and the exit checks count
    // from then on.
    if (event->type() == QEvent::WindowActivate)
        untouched_->clear();
    return QDialog::event(event);
}

// Notes that NUMDOC or LMOSTO got the focus by Tab, mouse or shortcut, for focusMoved to act on. A
// plain setFocus() carries another reason and clears the mark, so a focus the screen sets itself
// does not open the lot list.
bool TFCONDIZIONAMENTO::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == NUMDOC || watched == LMOSTO) && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool byUser = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        enteredByUser_ = byUser ? static_cast<QWidget*>(watched) : nullptr;
    }
    return QDialog::eventFilter(watched, event);
}

void TFCONDIZIONAMENTO::focusMoved(QWidget* now)
{
    // After the check of the field left, and only when the focus is still on the field entered.
    const bool entered = enteredByUser_ && now == enteredByUser_ && QApplication::focusWidget() == now;
    // The mark is cleared before the handlers run, since they can open dialogs and move the focus,
    // which calls this function again.
    enteredByUser_ = nullptr;
    if (!entered || closing_)
        return;
    exits_->suspend(true);
    if (now == NUMDOC)
        NUMDOCEnter();
    else
        LMOSTOEnter();
    // Stays suspended if the handler began to close the screen, as happens when the opening stock
    // is missing.
    exits_->suspend(closing_);
}

void TFCONDIZIONAMENTO::setExciseCaption()
{
    NUMCTT->setTitle(QStringLiteral("Accisa (") + numberText(rate_) + QStringLiteral(")"));
}

// Prepares the screen for its mode, then takes one of three ways by MovChosen.Number: above 0 a
// stored movement to modify, kImportedRow an imported row to complete, otherwise a blank entry.
// Exits are suspended throughout, since the texts and focus set here must not start the field
// checks. The early returns leave them suspended because the screen is closing.
void TFCONDIZIONAMENTO::FormShow()
{
    exits_->suspend(true);
    closing_ = false;
    lastCode_ = 0;
    ctx_.EntryConfirmed = 0;
    untouched_->set();
    const int m = mode();
    const ModeTexts& texts = kModes[m - 1];
    builder_.setKind(kind());
    builder_.reset();
    LRESA->hide();
    RESA->hide();
    BGPLO->hide();
    NUMCTT->setEnabled(true);
    // The note goes back to its common caption, length and width first, since a transfer changes
    // all three and the dialog may be shown again in another mode.
    LANNOTA->setText(QStringLiteral("Note"));
    ANNOTA->setMaxLength(250);
    ANNOTA->setFixedWidth(762);
    setWindowTitle(QString::fromUtf8(texts.caption));
    LOPERAZIONE->setText(QString::fromUtf8(texts.operation));
    LCARICO->setText(QString::fromUtf8(texts.loads));
    LSCARICO->setText(QString::fromUtf8(texts.unloads));
    LMOSTO->setReadOnly(m != 1);
    // With "A" packaging proposes the excise as due, otherwise as suspended, and the user can
    // still change it. Sales and returns propose it as due; a transfer is fixed as suspended.
    const bool regimeA = ctx_.CompanyData.TIPOIN.toQString().trimmed() == QStringLiteral("A");
    if (m == 1) {
        LRESA->show();
        RESA->show();
        BGPLO->show();
        (regimeA ? NUMCTTAssolta : NUMCTTSospesa)->setChecked(true);
    } else if (m == 2 || m == 3) {
        NUMCTTAssolta->setChecked(true);
    } else {
        NUMCTTSospesa->setChecked(true);
        NUMCTT->setEnabled(false);
        LANNOTA->setText(QStringLiteral("Codice accisa del destinatario"));
        ANNOTA->setMaxLength(30);
        ANNOTA->setFixedWidth(219);
        NUMDOC->clear();
        ANNOTA->clear();
    }
    DATMOV->setText(store::FormatItalianDate(ctx_.today()));
    LMOSTO->clear();
    try {
        if (ctx_.MovChosen.Number > 0) {
            setWindowTitle(QStringLiteral("MODIFICA ") + windowTitle());
            LOPERAZIONE->setText(QStringLiteral("MODIFICA ") + LOPERAZIONE->text());
            fillFromChosen();
        } else if (ctx_.MovChosen.Number == kImportedRow) {
            ctx_.MovChosen.ELITRI = 0;
            fillFromChosen();
            if (closing_)
                return;
            // fillFromChosen took the choice from the row's NUMCTT; for an imported row the mode
            // and the company's regime decide instead.
            const bool due = (m == 1 && regimeA) || m == 2 || m == 3;
            (due ? NUMCTTAssolta : NUMCTTSospesa)->setChecked(true);
            if (!buildLots())
                return;
            if (m == 1) {
                counter_ = builder_.proposedOperationNumber();
                NUMDOC->setText(QString::number(counter_));
            }
            if (findLot()) {
                showLotRow();
                if (checkPlato() && compute(false) && m != 3 && hlgLeft_ + 0.000001 < ctx_.MovEdit.LITRII)
                    ctx_.prompt().showMessage(kHlgOver);
            } else {
                ctx_.prompt().showMessage(kLotNotFound);
            }
        } else {
            clearForNext();
            DATMOV->setFocus();
        }
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    exits_->suspend(false);
}

// Shows MovChosen in the fields, working on a trimmed copy. The lot row goes first because
// showLotRow also writes beer type, plato, container type and volume: the movement's own values
// must come last and replace the row's.
void TFCONDIZIONAMENTO::fillFromChosen()
{
    store::MovementRecord c = ctx_.MovChosen;
    store::TrimMovement(c);
    DATMOV->setText(store::FormatItalianDate(c.DATMOV));
    // With a refused date no lots are built, and the movement itself stands in as the lot row.
    const bool dated = checkDate();
    if (dated && !buildLots())
        return;
    // The row of the movement's lot (and container), as it is without the movement modified.
    if (dated)
        LoadModifiedLot(ctx_, kind(), c, mode() == 1 ? std::nullopt : std::optional<double>(c.LITPRE));
    else
        ctx_.MovLot = c;
    showLotRow();
    NUMDOC->setText(c.NUMDOC.toQString());
    LMOSTO->setText(c.LMOSTO.toQString());
    GRAREA->setText(numberText(c.GRAREA));
    TBIRRA->setText(c.TBIRRA.toQString());
    // A code without a button, such as 6, leaves the choice as it is.
    if (auto* b = INIZIOGroup->button(c.INIZIO))
        b->setChecked(true);
    FINALE->setText(QString::number(c.FINALE));
    LITPRE->setText(numberText(c.LITPRE));
    RESPRE->setText(numberText(c.RESPRE));
    LITRII->setText(numberText(c.LITRII));
    KIWATT->setText(numberText(c.KIWATT, 2));
    (c.NUMCTT == 1 ? NUMCTTAssolta : NUMCTTSospesa)->setChecked(true);
    ANNOTA->setText(c.ANNOTA.toQString());
    // The fields now hold real data, so from here leaving one is checked as if the user had filled
    // it.
    untouched_->clear();
    DATMOV->setFocus();
}

// Reads the date field into date_ and MovEdit and refreshes the excise caption. An unreadable
// date, or one before 1 July 2019, is refused without a message and leaves date_ as it was; the
// callers decide what to do about it.
bool TFCONDIZIONAMENTO::checkDate()
{
    const std::optional<double> day = store::ParseItalianDate(kit::DateFieldText(DATMOV));
    const std::optional<double> first = store::EncodeDate(2019, 7, 1);
    if (!day || !first || *day < *first)
        return false;
    date_ = *day;
    ctx_.MovEdit.DATMOV = date_;
    // A day without a rate is not refused here: rate_ serves the caption, and compute asks for the
    // rate again by date.
    if (const std::optional<double> r = RateInForce(ctx_, date_)) {
        rate_ = *r;
        setExciseCaption();
    }
    return true;
}

// False means the screen is already closing, so callers just return. A missing opening stock stops
// packaging alone; the other modes go on with true. An IoError passes through to the caller.
bool TFCONDIZIONAMENTO::buildLots()
{
    ctx_.MovEdit.DATMOV = date_;
    kit::WaitCursor wait;
    const LotBuilder::Outcome outcome = builder_.build(ctx_);
    wait.restore();
    if (outcome.openingStockMissing && mode() == 1) {
        missingOpeningStock();
        return false;
    }
    return true;
}

void TFCONDIZIONAMENTO::missingOpeningStock()
{
    // Both are set before the close, which can move the focus and would otherwise start checks on
    // a screen that is going away.
    closing_ = true;
    exits_->suspend(true);
    kit::CloseForOpeningStocks(this, ctx_, kNoOpeningStock, showing_);
}

// Must run after buildLots, because the proposed number comes from the builder. It is written for
// packaging alone and into an empty field, so a number typed by the user survives a change of
// date.
void TFCONDIZIONAMENTO::raiseCounter()
{
    counter_ = builder_.proposedOperationNumber();
    if (mode() == 1 && NUMDOC->text().trimmed().isEmpty())
        NUMDOC->setText(QString::number(counter_));
}

// Returns true without checking while the form is untouched or closing, so true does not prove
// that date_ is current. Otherwise each step needs the one before: the date, the lots for that
// date, the number proposed from those lots.
bool TFCONDIZIONAMENTO::DATMOVExit()
{
    if (untouched_->isSet() || closing_)
        return true;
    if (!checkDate()) {
        DATMOV->setFocus();
        return false;
    }
    try {
        if (!buildLots())
            return false;
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return false;
    }
    raiseCounter();
    return true;
}

// Entering an empty number field runs the date steps again, which propose a number for packaging;
// in the other modes it stays empty for the user to fill.
void TFCONDIZIONAMENTO::NUMDOCEnter()
{
    if (NUMDOC->text().trimmed().isEmpty())
        DATMOVExit();
}

bool TFCONDIZIONAMENTO::NUMDOCExit()
{
    if (untouched_->isSet() || closing_)
        return true;
    if (NUMDOC->text().trimmed().isEmpty()) {
        NUMDOC->setFocus();
        return false;
    }
    return true;
}

// Packaging finds its lot by code alone. The other modes also pass the unit volume, since a lot
// can have a row for each container: with 0,33 on screen the 0,33 row is sought.
bool TFCONDIZIONAMENTO::findLot()
{
    const QString lot = LMOSTO->text().trimmed();
    if (mode() == 1)
        return FindTypedLot(ctx_, kind(), lot);
    // The unit volume on screen is the picked row's (or the imported row's); only before any is
    // shown does the movement in hand say which container is meant.
    const double shown = store::ParseDecimalLoose(LITPRE->text(), 6);
    return FindTypedLot(ctx_, kind(), lot, shown > 0 ? shown : ctx_.MovChosen.LITPRE);
}

// Copies ctx_.MovLot to the screen and keeps hlgLeft_, averagePlato_ and, outside packaging,
// containersLeft_ for the later checks. It must therefore run after the lot is found and before
// checkPlato or compute.
void TFCONDIZIONAMENTO::showLotRow()
{
    const store::MovementRecord& r = ctx_.MovLot;
    const int m = mode();
    LMOSTO->setText(r.LMOSTO.toQString().trimmed());
    TBIRRA->setText(r.TBIRRA.toQString().trimmed());
    MECUBI->setText(numberText(r.MECUBI));
    KILOGR->setText(numberText(r.KILOGR));
    hlgLeft_ = HectolitreDegreesLeft(r);
    LMAXHLG->setText(m == 3 ? QString() : QStringLiteral("max ") + numberText(hlgLeft_));
    const double average = AveragePlato(r);
    averagePlato_ = numberText(average);
    GRAREA->setText(averagePlato_);
    // Outside packaging the row describes filled containers, so its own plato replaces the average
    // on screen. averagePlato_ keeps the average as the fallback for a plato left empty.
    if (m != 1) {
        GRAREA->setText(numberText(r.GRAREA));
        if (auto* b = INIZIOGroup->button(r.INIZIO))
            b->setChecked(true);
        LITPRE->setText(numberText(r.LITPRE));
        containersLeft_ = r.FINALE;
        LMAXCONT->setText(m == 3 ? QString() : QStringLiteral("max ") + numberText(containersLeft_));
    }
}

void TFCONDIZIONAMENTO::LMOSTOEnter()
{
    // Only the packaging types its lot: the other modes take it from the list.
    if (mode() == 1)
        return;
    LMOSTO->clear();
    BLMOSTOClick();
}

void TFCONDIZIONAMENTO::LMOSTOExit()
{
    if (untouched_->isSet() || closing_)
        return;
    kit::LeaveLotField(LMOSTO, [this] { return lookUpLot(); }, [this] { return openLotList(); });
}

// The members are set by position, so this order must follow the declaration of LotSteps. The
// lambdas capture this, so the steps must not outlive the dialog.
LotSteps TFCONDIZIONAMENTO::lotSteps()
{
    return {ctx_,
            DATMOV,
            [this] { return checkDate(); },
            [this] { return buildLots(); },
            kind(),
            QString::fromUtf8(kModes[mode() - 1].listLetter),
            exits_,
            untouched_,
            [this] { return findLot(); },
            [this] { showLotRow(); }};
}

kit::LotLookUp TFCONDIZIONAMENTO::lookUpLot()
{
    LotSteps steps = lotSteps();
    // A lot typed by hand also has its degrees checked against the lot's.
    steps.showRow = [this] {
        showLotRow();
        checkPlato();
    };
    return LookUpTypedLot(steps);
}

void TFCONDIZIONAMENTO::BLMOSTOClick()
{
    openLotList();
}

bool TFCONDIZIONAMENTO::openLotList()
{
    return PickLotAndShow(lotSteps());
}

// Refuses a plato above 99.99999. One below 0.1, as when the field is empty, is replaced by the
// lot's average and read again, and refused only if that is below 0.1 too. Between 0.1 and 6 the
// user is warned but the value is accepted.
bool TFCONDIZIONAMENTO::checkPlato()
{
    double plato = store::ParseDecimalLoose(GRAREA->text(), 5);
    if (plato > 99.99999) {
        ctx_.prompt().showMessage(kPlatoMax);
        return false;
    }
    if (plato < 0.1) {
        GRAREA->setText(averagePlato_);
        plato = store::ParseDecimalLoose(GRAREA->text(), 5);
        if (plato < 0.1) {
            ctx_.prompt().showMessage(kPlatoMissing);
            return false;
        }
    }
    if (plato < 6)
        ctx_.prompt().showMessage(kPlatoLow);
    // Hectolitre-degrees are hectolitres times plato, so with 120 left and a plato of 12 the label
    // gives 120 * 100 / 12 = 1000 litres.
    if (plato > 0)
        LMAXLITRI->setText(QStringLiteral("max litri: ") + numberText(hlgLeft_ * 100 / plato));
    return true;
}

bool TFCONDIZIONAMENTO::GRAREAExit()
{
    if (untouched_->isSet() || closing_)
        return true;
    // An accepted plato leads to the container type, whichever control the user was heading for.
    const bool ok = checkPlato();
    if (ok)
        kit::FocusRadioGroup(INIZIOGroup);
    else
        GRAREA->setFocus();
    return ok;
}

int TFCONDIZIONAMENTO::containerType() const
{
    // Gives -1 when no button is checked, hence the tests for a value below 0.
    return INIZIOGroup->checkedId();
}

bool TFCONDIZIONAMENTO::INIZIOExit()
{
    if (untouched_->isSet() || closing_)
        return true;
    if (containerType() < 0) {
        ctx_.prompt().showMessage(kContainerType);
        kit::FocusRadioGroup(INIZIOGroup);
        return false;
    }
    return true;
}

// idClicked comes from a click and not from setChecked, so filling the form does not move the
// focus here.
void TFCONDIZIONAMENTO::INIZIOClick()
{
    FINALE->setFocus();
}

// Zero or less is refused. More than the row holds is reported but accepted, and just for sale and
// transfer, which draw on it: 101 against 100 gives the message. compute passes false so that its
// repeated check does not show the warning again.
bool TFCONDIZIONAMENTO::checkContainers(bool warnOver)
{
    const std::int32_t n = store::ParseIntLoose(FINALE->text());
    if (n <= 0) {
        ctx_.prompt().showMessage(kContainers);
        return false;
    }
    if ((mode() == 2 || mode() == 4) && n > containersLeft_ + 0.01 && warnOver)
        ctx_.prompt().showMessage(kContainersOver);
    return true;
}

bool TFCONDIZIONAMENTO::FINALEExit()
{
    if (untouched_->isSet() || closing_)
        return true;
    if (checkContainers(true))
        return true;
    FINALE->setFocus();
    return false;
}

// Works out litres, hectolitre-degrees and excise, writes them to MovEdit and shows them. With
// forSave false it first checks plato and containers and puts the focus on the one that failed.
// BCONFClick passes true, having just run those checks; a result that cannot be saved is then
// refused with lastCode_ at -1, while a preview lets it through without a message.
bool TFCONDIZIONAMENTO::compute(bool forSave)
{
    const double volume = store::ParseDecimalLoose(LITPRE->text(), 5);
    if (volume < 0.000001) {
        ctx_.prompt().showMessage(kUnitVolume);
        return false;
    }
    if (!forSave) {
        if (!checkPlato()) {
            GRAREA->setFocus();
            return false;
        }
        if (!checkContainers(false)) {
            FINALE->setFocus();
            return false;
        }
    }
    PackagingInput input;
    input.kind = kKinds[mode() - 1];
    input.date = date_;
    input.containers = store::ParseIntLoose(FINALE->text());
    input.unitVolume = volume;
    input.plato = store::ParseDecimalLoose(GRAREA->text(), 5);
    // A transfer counts as suspended whatever the buttons show.
    input.exciseDue = mode() != 4 && NUMCTTAssolta->isChecked();
    const PackagingResult result = ComputePackaging(input, LoadPackagingRoundings(ctx_),
                                                    RateInForce(ctx_, date_));
    FillPackagingFields(input, result, ctx_.MovEdit);
    RESPRE->setText(numberText(result.litres));
    LITRII->setText(numberText(result.hectolitreDegrees));
    const double loaded = ctx_.MovLot.MECUBI;
    // Percentage of the loaded hectolitre-degrees used once this movement joins those already
    // unloaded: 130 now and 50 before, out of 200, give 90. Without a load the field stays empty,
    // which avoids dividing by zero.
    RESA->setText(loaded > 0 ? numberText((result.hectolitreDegrees + ctx_.MovLot.KILOGR) / loaded * 100, 2)
                             : QString());
    KIWATT->setText(numberText(result.excise, 2));
    if (forSave && !result.canSave()) {
        ctx_.prompt().showMessage(kNoRateInForce);
        lastCode_ = -1;
        return false;
    }
    return true;
}

bool TFCONDIZIONAMENTO::LITPREExit()
{
    if (untouched_->isSet() || closing_)
        return true;
    if (!compute(false)) {
        // For a bad plato or container number compute has already moved the focus; a missing
        // volume is the case left to handle here.
        if (store::ParseDecimalLoose(LITPRE->text(), 5) < 0.000001)
            LITPRE->setFocus();
        return false;
    }
    // Going over the lot gives a message, not a refusal, and a return is not measured against it.
    // The margin absorbs rounding noise: 120.0000001 against 120 stays silent.
    if (mode() != 3 && hlgLeft_ + 0.000001 < ctx_.MovEdit.LITRII)
        ctx_.prompt().showMessage(kHlgOver);
    return true;
}

void TFCONDIZIONAMENTO::NUMCTTClick()
{
    // The excise depends on this choice, so it is worked out again at once; checkDate comes first
    // because compute takes the rate for date_.
    if (!untouched_->isSet() && checkDate())
        compute(false);
}

void TFCONDIZIONAMENTO::BGPLOClick()
{
    GRAREA->setText(averagePlato_);
}

// Runs the checks from the top, whatever the field exits found, and stops at the first failure.
// Its code, 1 to 7 in the order of the checks, ends the message, and the field at fault gets the
// focus. Exits are suspended meanwhile so that these focus moves start no second check.
void TFCONDIZIONAMENTO::BCONFClick()
{
    if (untouched_->divertConfirm(DATMOV))
        return;
    lastCode_ = 0;
    // Emptied before the checks, because checkDate and compute(true) write their results into
    // MovEdit; doing it later would lose them.
    store::InitMovement(ctx_.MovEdit);
    ctx_.MovEdit.TIPMOV.setQString(QString::fromLatin1(PackagingTypeLetter(kKinds[mode() - 1])));
    int code = 0;
    QWidget* focus = nullptr;
    exits_->suspend(true);
    try {
        if (!checkDate()) {
            code = 1;
            focus = DATMOV;
        } else if (NUMDOC->text().trimmed().isEmpty()) {
            code = 2;
            focus = NUMDOC;
        } else {
            // Replaces the volume of the movement as loaded, so findLot cannot fall back on a
            // container that is no longer on screen.
            ctx_.MovChosen.LITPRE = store::ParseDecimalLoose(LITPRE->text(), 5);
            // The screen is closing on this way out, so the exits stay suspended.
            if (!buildLots()) {
                return;
            }
            if (!findLot()) {
                code = 3;
                focus = LMOSTO;
            } else if (!checkPlato()) {
                code = 4;
                focus = GRAREA;
            } else if (containerType() < 0) {
                ctx_.prompt().showMessage(kContainerType);
                code = 5;
                focus = INIZIO;
            } else if (!checkContainers(true)) {
                code = 6;
                focus = FINALE;
            } else if (!compute(true)) {
                // compute has shown its own message in this case, so the numbered one is skipped.
                if (lastCode_ < 0) {
                    exits_->suspend(false);
                    return; // no rate in force: refused, nothing else
                }
                code = 7;
                focus = LITPRE;
            }
        }
    } catch (const store::IoError& error) {
        exits_->suspend(false);
        ctx_.prompt().showMessage(error.text());
        return;
    }
    if (code != 0) {
        lastCode_ = code;
        ctx_.prompt().showMessage(kIncomplete + QString::number(code));
        if (focus == INIZIO)
            kit::FocusRadioGroup(INIZIOGroup);
        else
            focus->setFocus();
        exits_->suspend(false);
        return;
    }
    // The calculated amounts are already here from compute(true); the lines below add the rest.
    // The beer type comes from the lot row, not from the screen.
    store::MovementRecord& e = ctx_.MovEdit;
    e.Number = 0;
    e.DATMOV = date_;
    e.NUMDOC.setQString(NUMDOC->text().trimmed());
    e.LMOSTO.setQString(LMOSTO->text().trimmed());
    e.TBIRRA.setQString(ctx_.MovLot.TBIRRA.toQString().trimmed());
    e.GRAREA = store::ParseDecimalLoose(GRAREA->text(), 5);
    e.INIZIO = containerType();
    e.FINALE = store::ParseIntLoose(FINALE->text());
    e.LITPRE = store::ParseDecimalLoose(LITPRE->text(), 5);
    e.ANNOTA.setQString(ANNOTA->text().trimmed());

    {
        kit::WaitCursor wait;
        // Set before the save so that emptying the form for the next entry counts as untouched.
        untouched_->set();
        try {
            store::SaveEnteredMovement(ctx_, u"CND", ctx_.EditExisting);
        } catch (const store::IoError& error) {
            wait.restore();
            exits_->suspend(false);
            ctx_.prompt().showMessage(error.text());
            return;
        }
        // Reached when the save threw nothing. FormShow puts it to 0, so 1 means that a movement
        // was saved during this showing.
        ctx_.EntryConfirmed = 1;
        if (ctx_.Installation.PackagingPlc)
            ctx_.runPlant(ctx_.Plant.BuildLotAvailability);
    }
    // A modification or an imported row concerns a single record, so the dialog closes after it; a
    // new entry goes on to an empty form.
    if (ctx_.EditExisting || ctx_.MovChosen.Number == kImportedRow) {
        closing_ = true;
        accept();
        return;
    }
    builder_.reset();
    clearForNext();
    DATMOV->setFocus();
    exits_->suspend(false);
}

void TFCONDIZIONAMENTO::clearForNext()
{
    for (QLabel* l : {LMAXHLG, LMAXCONT, LMAXLITRI})
        l->clear();
    for (QLineEdit* f : {MECUBI, KILOGR, TBIRRA, GRAREA, FINALE, LITPRE, RESPRE, LITRII, RESA, KIWATT})
        f->clear();
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and restored after it.
    INIZIOGroup->setExclusive(false);
    for (QAbstractButton* b : INIZIOGroup->buttons())
        b->setChecked(false);
    INIZIOGroup->setExclusive(true);
    // Transfers entered one after the other keep the operation number and the consignee's excise
    // code; FormShow empties them when the screen opens.
    if (mode() != 4) {
        NUMDOC->clear();
        ANNOTA->clear();
    }
    NUMCTT->setTitle(QStringLiteral("Accisa"));
}

void TFCONDIZIONAMENTO::BABBANDONAClick()
{
    // Set before reject(), since hiding the dialog can move the focus and the exit checks must not
    // answer it.
    closing_ = true;
    reject();
}

} // namespace movements
