/*
 * Drives the entry and modification of raw-material loads and unloads. Fields are checked one at a
 * time as the focus leaves them, then all together when it reaches the confirm button, and the
 * click saves the record built in `MovEdit`. The context carries the chosen movement in, the
 * edited one out, and the choices made in the list and table screens. Several flags keep these
 * paths apart: whether anything was entered, whether the screen is closing, and how the check on
 * reaching confirm ended. Exit checks must be suspended while code itself fills fields or moves
 * the focus.
 */
#include "movements/TFCARSCAMP.h"

#include "kit/EntryKit.h"
#include "movements/RawMaterialEntry.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/Tables.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace movements {

namespace {

const QString kMaterialsTable = QStringLiteral("MATPRIME");
const QString kDocumentTypesTable = QStringLiteral("TA05C");
const QString kQuantityRequired = QStringLiteral("quantità obbligatoria");

const QColor kLoadInk(0x00, 0x80, 0x00);
const QColor kLoadBackground(0xE7, 0xFE, 0xFE);
const QColor kUnloadInk(0xFF, 0x00, 0x00);
const QColor kUnloadBackground(0xF5, 0xF1, 0xBC);

// Nothing when the field does not hold a date, which leaves each caller to decide whether that
// stops the entry.
std::optional<double> dateIn(const QLineEdit* field)
{
    return store::ParseItalianDate(kit::DateFieldText(field));
}

QLineEdit* field(QWidget* parent, const char* name, int maxLength)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(QString::fromUtf8(name));
    f->setMaxLength(maxLength);
    kit::MoveFocusOnEnter(f);
    return f;
}

QLabel* label(QWidget* parent, const char* text, const char* name = nullptr)
{
    // The texts are decoded as UTF-8 because some, such as "Quantità", hold letters outside ASCII.
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    if (name)
        l->setObjectName(QString::fromUtf8(name));
    return l;
}

void setInk(QLabel* l, const QColor& ink)
{
    // The label's own palette is copied and one role replaced, so its other colours stay.
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, ink);
    l->setPalette(p);
}

// The entry of a code table whose code is `code`, into `FoundTableRecord`.
bool codeInTable(store::Context& ctx, const QString& code, const QString& table)
{
    // A blank record with just the code filled in serves as the search key. On success the callers
    // can take the description from the second text of `FoundTableRecord`.
    store::ConfigRecord key;
    store::InitConfigRecord(key);
    key.ST1250[0].setQString(code);
    return store::IsDuplicateKey(ctx, key, table);
}

} // namespace

TFCARSCAMP::TFCARSCAMP(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FCARSCAMP"));
    setAutoFillBackground(true);
    untouched_ = new kit::UntouchedFlag(this);

    LTITOLO = label(this, "", "LTITOLO");
    LMOVIMENTO = label(this, "", "LMOVIMENTO");
    for (QLabel* title : {LTITOLO, LMOVIMENTO}) {
        QFont big = title->font();
        big.setBold(true);
        big.setPointSizeF(big.pointSizeF() * 1.4);
        title->setFont(big);
    }
    Label1 = label(this, "Data carico", "Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    TIPMOV = field(this, "TIPMOV", 1);
    DATMOV = field(this, "DATMOV", 10);
    TBIRRA = field(this, "TBIRRA", 40);
    DATPRE = field(this, "DATPRE", 10);
    NUMDOC = field(this, "NUMDOC", 21);
    LMOSTO = field(this, "LMOSTO", 3);
    DLMOSTO = field(this, "DLMOSTO", 250);
    // The description is filled from the table, so it cannot be typed into or reached by focus.
    DLMOSTO->setReadOnly(true);
    DLMOSTO->setFocusPolicy(Qt::NoFocus);
    LITRII = field(this, "LITRII", 20);
    ANNOTA = field(this, "ANNOTA", 200);
    for (QLineEdit* date : {DATMOV, DATPRE}) {
        kit::MakeDateField(date);
        date->setFixedWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    }
    for (QLineEdit* capitals : {TIPMOV, TBIRRA, LMOSTO})
        kit::ForceCapitals(capitals);
    kit::AcceptDecimal(LITRII, true);
    kit::GroupThousandsWhileTyping(LITRII);
    LITRII->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TIPMOV->setFixedWidth(TIPMOV->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
    LMOSTO->setFixedWidth(LMOSTO->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 12);
    LMAX = label(this, "", "LMAX");
    LMAX->setFont(bold);

    BPRODDO = kit::MakeButton(this, "BPRODDO", "Elenco");
    BNPRODDO = kit::MakeButton(this, "BNPRODDO", "Nuova");
    BTIPDOC = kit::MakeButton(this, "BTIPDOC", "Elenco");
    BNTIPDOC = kit::MakeButton(this, "BNTIPDOC", "Nuovo");
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");

    auto* form = new QGridLayout;
    int row = 0;
    form->addWidget(label(this, "Carico / Scarico ?  C/S"), row, 0);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(TIPMOV);
    typeRow->addSpacing(24);
    typeRow->addWidget(LMOVIMENTO);
    typeRow->addStretch();
    form->addLayout(typeRow, row, 1, 1, 3);
    ++row;
    form->addWidget(Label1, row, 0);
    form->addWidget(DATMOV, row, 1);
    ++row;
    form->addWidget(label(this, "Materia Prima"), row, 0);
    form->addWidget(TBIRRA, row, 1);
    form->addWidget(BPRODDO, row, 2);
    form->addWidget(BNPRODDO, row, 3);
    ++row;
    form->addWidget(label(this, "Data documento"), row, 0);
    form->addWidget(DATPRE, row, 1);
    ++row;
    form->addWidget(label(this, "Numero documento"), row, 0);
    form->addWidget(NUMDOC, row, 1);
    ++row;
    form->addWidget(label(this, "Tipo documento"), row, 0);
    auto* documentRow = new QHBoxLayout;
    documentRow->addWidget(LMOSTO);
    documentRow->addWidget(DLMOSTO, 1);
    form->addLayout(documentRow, row, 1);
    form->addWidget(BTIPDOC, row, 2);
    form->addWidget(BNTIPDOC, row, 3);
    ++row;
    form->addWidget(label(this, "Quantità"), row, 0);
    form->addWidget(LITRII, row, 1);
    form->addWidget(LMAX, row, 2, 1, 2);
    ++row;
    form->addWidget(label(this, "Nota"), row, 0);
    form->addWidget(ANNOTA, row, 1, 1, 3);
    form->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addSpacing(24);
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LTITOLO, 0, Qt::AlignHCenter);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(720, 360);

    // The list and new-entry buttons come after the confirm and abandon buttons, so Tab runs
    // through the fields without stopping at them.
    QWidget* order[] = {TIPMOV, DATMOV, TBIRRA, DATPRE, NUMDOC, LMOSTO, LITRII, ANNOTA,
                        BCONF, BABBANDONA, BPRODDO, BNPRODDO, BTIPDOC, BNTIPDOC};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    // The description field is not watched, since it takes no typing.
    for (QLineEdit* f : {TIPMOV, DATMOV, TBIRRA, DATPRE, NUMDOC, LMOSTO, LITRII, ANNOTA})
        untouched_->watch(f);

    exits_ = new kit::FieldExits(this);
    exits_->on(TIPMOV, [this](QWidget*) { TIPMOVExit(); });
    exits_->on(DATMOV, [this](QWidget*) { DATMOVExit(); });
    // Going to the material's own buttons skips the check. Otherwise an unknown or empty material
    // would open the list just as the user reaches for "Nuova".
    exits_->on(TBIRRA, [this](QWidget* next) {
        if (next != BPRODDO && next != BNPRODDO)
            TBIRRAExit();
    });
    exits_->on(DATPRE, [this](QWidget*) { DATPREExit(); });
    exits_->on(NUMDOC, [this](QWidget*) { NUMDOCExit(); });
    // The same holds for the document type and its two buttons.
    exits_->on(LMOSTO, [this](QWidget* next) {
        if (next != BTIPDOC && next != BNTIPDOC)
            LMOSTOExit();
    });
    exits_->on(LITRII, [this](QWidget*) { LITRIIExit(); });
    // This signal covers the whole application, so focusMoved has to sort out the changes that
    // concern this window.
    connect(qApp, &QApplication::focusChanged, this, &TFCARSCAMP::focusMoved);

    connect(BPRODDO, &QPushButton::clicked, this, &TFCARSCAMP::BPRODDOClick);
    connect(BNPRODDO, &QPushButton::clicked, this, &TFCARSCAMP::BNPRODDOClick);
    connect(BTIPDOC, &QPushButton::clicked, this, &TFCARSCAMP::BTIPDOCClick);
    connect(BNTIPDOC, &QPushButton::clicked, this, &TFCARSCAMP::BNTIPDOCClick);
    connect(BCONF, &QPushButton::clicked, this, &TFCARSCAMP::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFCARSCAMP::BABBANDONAClick);
}

TFCARSCAMP::~TFCARSCAMP() = default;

void TFCARSCAMP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event from the window system, such as after minimising, must not wipe the entry.
    if (!event->spontaneous())
        FormShow();
}

void TFCARSCAMP::FormShow()
{
    // Filling the fields and placing the focus below must not run the exit checks, so they resume
    // at the end of both the new and the modification path.
    exits_->suspend(true);
    // missingOpeningStock passes this flag on, because closing a dialog from inside its own
    // showing is a different case from closing it later.
    showing_ = true;
    // The same dialog can be shown more than once, so flags left by an earlier showing are
    // cleared.
    closing_ = false;
    refusedOnEntry_ = false;
    checkedOnEntry_ = false;
    untouched_->set();
    LTITOLO->clear();
    LMOVIMENTO->clear();
    // Each showing starts from the plain look; the type letter gives it its colours again.
    setWindowTitle(QStringLiteral("Carichi / Scarichi materie prime"));
    setPalette(QPalette());
    for (QLabel* l : {LMOVIMENTO, Label1})
        l->setPalette(QPalette());
    Label1->setText(QStringLiteral("Data carico"));
    if (!ctx_.EditExisting) {
        // A new entry starts with no chosen movement, so nothing of an earlier one lingers in the
        // context.
        store::InitMovement(ctx_.MovChosen);
        const QString today = store::FormatItalianDate(ctx_.today());
        DATMOV->setText(today);
        DATPRE->setText(today);
        clearEntry();
        exits_->suspend(false);
        showing_ = false;
        return;
    }
    store::MovementRecord& m = ctx_.MovEdit;
    // The edit works on a copy. `MovChosen` must stay as it was read, because the link rule and
    // the save of a modification still need it.
    m = ctx_.MovChosen;
    store::TrimMovement(m);
    TIPMOV->setText(m.TIPMOV.toQString());
    DATMOV->setText(store::FormatItalianDate(m.DATMOV));
    TBIRRA->setText(m.TBIRRA.toQString());
    LMOSTO->setText(m.LMOSTO.toQString());
    DLMOSTO->clear();
    DATPRE->setText(store::FormatItalianDate(m.DATPRE));
    NUMDOC->setText(m.NUMDOC.toQString());
    LITRII->setText(store::FormatItalianNumber(0, 0, m.LITRII).trimmed());
    ANNOTA->setText(m.ANNOTA.toQString());
    LMAX->hide();
    // A loaded movement counts as entered. If the flag stayed set, the exit checks would pass
    // without looking and the confirm click would do nothing.
    untouched_->clear();
    setLook(typeLetter());
    // The movement is checked as it stands, so that the user sees at once what would stop it.
    if (fieldChecks() && guarded([this] {
            lookUpDocumentType();
            return checkStock();
        }, LITRII))
        TIPMOV->setFocus();
    exits_->suspend(false);
    showing_ = false;
}

// The two dates are left alone: FormShow sets them itself, and after a save they carry over to the
// next movement.
void TFCARSCAMP::clearEntry()
{
    store::InitMovement(ctx_.MovEdit);
    for (QLineEdit* f : {TIPMOV, TBIRRA, LMOSTO, DLMOSTO, NUMDOC, LITRII, ANNOTA})
        f->clear();
    LMAX->hide();
    TIPMOV->setFocus();
}

QChar TFCARSCAMP::typeLetter() const
{
    const QString text = TIPMOV->text();
    // An empty field gives a blank, which is neither "C" nor "S" and so fails the type checks like
    // any wrong letter.
    return text.isEmpty() ? QChar(u' ') : text.front();
}

void TFCARSCAMP::setLook(QChar type)
{
    const bool load = type == u'C';
    // Any other letter leaves the present caption and colours in place.
    if (!load && type != u'S')
        return;
    const QString caption = load ? QStringLiteral("CARICO MATERIA PRIMA") : QStringLiteral("SCARICO MATERIA PRIMA");
    setWindowTitle(caption);
    LTITOLO->setText(caption);
    LMOVIMENTO->setText(load ? QStringLiteral("CARICO") : QStringLiteral("SCARICO"));
    Label1->setText(load ? QStringLiteral("Data carico") : QStringLiteral("Data scarico"));
    const QColor ink = load ? kLoadInk : kUnloadInk;
    setInk(LMOVIMENTO, ink);
    setInk(Label1, ink);
    QPalette p = palette();
    p.setColor(QPalette::Window, load ? kLoadBackground : kUnloadBackground);
    setPalette(p);
    // The maximum applies to unloads alone. For those, checkStock fills the label and shows it
    // again.
    if (load)
        LMAX->hide();
}

void TFCARSCAMP::focusMoved(QWidget* old, QWidget* now)
{
    // Changes to or from another window are ignored, so message boxes, list screens and switching
    // applications do not count as reaching the confirm button.
    if (closing_ || !old || !now || old->window() != this || now->window() != this)
        return;
    if (QApplication::focusWidget() != now) {
        // The field left refused to let the focus go: the confirm button never took it, and the
        // press that sent it there saves nothing (its message has been shown once already).
        if (now == BCONF)
            refusedOnEntry_ = true;
        return;
    }
    // Once the focus leaves the button the fields may change, so the earlier check no longer
    // counts.
    if (old == BCONF)
        checkedOnEntry_ = false;
    if (now != BCONF)
        return;
    // On an untouched screen the press is diverted to the type letter, and the flag makes the
    // click that follows do nothing.
    if (untouched_->divertConfirm(TIPMOV)) {
        refusedOnEntry_ = true;
        return;
    }
    // The outcome is kept for the click that may follow: after a pass it saves without checking
    // twice, after a failure it is ignored and no message is repeated.
    refusedOnEntry_ = !BCONFEnter();
    checkedOnEntry_ = !refusedOnEntry_;
}

// Runs a step that reads the registers or the tables; an input/output error ends it with its
// message and the focus on `back`.
bool TFCARSCAMP::guarded(const std::function<bool()>& step, QWidget* back)
{
    try {
        return step();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        // The step may have begun closing the screen, and then the focus is not moved any more.
        if (!closing_)
            back->setFocus();
        return false;
    }
}

bool TFCARSCAMP::TIPMOVExit()
{
    // An untouched screen lets the focus go, so the user can leave without typing a letter.
    if (untouched_->isSet())
        return true;
    const QChar type = typeLetter();
    if (type != u'C' && type != u'S') {
        TIPMOV->setFocus();
        return false;
    }
    setLook(type);
    return true;
}

// A document cannot be dated after its movement: a later document date takes the movement's.
bool TFCARSCAMP::adjustDocumentDate()
{
    const std::optional<double> movement = dateIn(DATMOV);
    if (!movement)
        return false;
    const std::optional<double> document = dateIn(DATPRE);
    // An unreadable document date is left as it is and does not fail here; DATPREExit deals with
    // it.
    if (document && *document > *movement)
        DATPRE->setText(DATMOV->text());
    return true;
}

// The stock depends on this date but is not counted again here. The confirm checks read it once
// more with the final date.
bool TFCARSCAMP::DATMOVExit()
{
    if (untouched_->isSet())
        return true;
    if (!adjustDocumentDate()) {
        DATMOV->setFocus();
        return false;
    }
    return true;
}

bool TFCARSCAMP::materialKnown()
{
    // The record takes the typed material whether or not the table knows it; the result tells the
    // caller which it was.
    ctx_.MovEdit.TBIRRA.setQString(TBIRRA->text().trimmed());
    return codeInTable(ctx_, TBIRRA->text().trimmed(), kMaterialsTable);
}

bool TFCARSCAMP::TBIRRAExit()
{
    if (untouched_->isSet())
        return true;
    return guarded([this] {
        if (!materialKnown()) {
            // An unknown material opens the list at once. That puts the focus back on the field,
            // so the choice is checked when the field is left again.
            BPRODDOClick();
            return false;
        }
        return checkStock();
    }, TBIRRA);
}

// Checked even on an untouched screen: the document date must be a date, and no later than the
// movement's.
bool TFCARSCAMP::DATPREExit()
{
    // The typed date is read before the adjustment overwrites the field. With a movement of 10 May
    // and a document of 12 May, the field changes to 10 May, yet the message still appears because
    // the comparison below uses 12 May. The exit then passes, since the date is already corrected.
    const std::optional<double> typed = dateIn(DATPRE);
    if (!typed) {
        DATPRE->setFocus();
        return false;
    }
    adjustDocumentDate();
    const std::optional<double> movement = dateIn(DATMOV);
    if (movement && *typed > *movement)
        ctx_.prompt().showMessage(kDocumentAfterMovement);
    return true;
}

bool TFCARSCAMP::NUMDOCExit()
{
    if (untouched_->isSet())
        return true;
    if (NUMDOC->text().trimmed().isEmpty()) {
        NUMDOC->setFocus();
        return false;
    }
    return true;
}

// A document type not in the table is kept on the screen but stored blank.
void TFCARSCAMP::lookUpDocumentType()
{
    // Blanked before the search, so the field also stays blank if reading the table fails.
    // buildRecord later takes the type from here and not from the screen.
    ctx_.MovEdit.LMOSTO.setQString(QString());
    ctx_.MovEdit.LMOSTO.pad();
    const QString code = LMOSTO->text().trimmed();
    if (codeInTable(ctx_, code, kDocumentTypesTable)) {
        ctx_.MovEdit.LMOSTO.setQString(code);
        LMOSTO->setText(code);
        DLMOSTO->setText(ctx_.FoundTableRecord.ST1250[1].toQString().trimmed());
    } else {
        DLMOSTO->clear();
    }
}

bool TFCARSCAMP::LMOSTOExit()
{
    if (untouched_->isSet())
        return true;
    return guarded([this] {
        lookUpDocumentType();
        return true;
    }, LMOSTO);
}

bool TFCARSCAMP::LITRIIExit()
{
    if (untouched_->isSet())
        return true;
    // Zero is refused before the stock is read, since a zero unload would pass against any stock
    // that is not negative.
    if (store::ParseDecimalLoose(LITRII->text(), 5) == 0) {
        ctx_.prompt().showMessage(kQuantityRequired);
        LITRII->setFocus();
        return false;
    }
    return guarded([this] { return checkStock(); }, LITRII);
}

// The stock of the material at the movement date; an unload shows it and may not go beyond it.
// Without a valid movement date there is no register to read: nothing is checked.
bool TFCARSCAMP::checkStock()
{
    const std::optional<double> day = dateIn(DATMOV);
    if (!day)
        return true;
    // The movement being modified is left out of the count. With loads of 20 and an edited unload
    // of 5 as the whole register and no opening stock, the maximum is 20 and not 15.
    const std::optional<double> stock
        = RawMaterialStock(ctx_.RegistersFolder, *day, TBIRRA->text().trimmed(), OwnRecordOf(ctx_));
    // This comes before the type test, so a load also needs the year's opening stock to exist.
    if (!stock) {
        missingOpeningStock();
        return false;
    }
    if (typeLetter() != u'S')
        return true;
    LMAX->setText(QStringLiteral("MAX= ") + store::FormatItalianNumber(0, 0, *stock).trimmed());
    LMAX->show();
    // The focus goes to the quantity even when the check was started from the material field.
    if (UnloadAboveStock(*stock, store::ParseDecimalLoose(LITRII->text(), 5))) {
        ctx_.prompt().showMessage(kAboveRawMaterialStock);
        LITRII->setFocus();
        return false;
    }
    return true;
}

void TFCARSCAMP::missingOpeningStock()
{
    // Set before the close begins, so that focus changes and error handling during it no longer
    // act on the fields.
    closing_ = true;
    exits_->suspend(true);
    kit::CloseForOpeningStocks(this, ctx_, kNoOpeningStock, showing_);
}

// The checks of the fields in order, the focus on the first that fails.
bool TFCARSCAMP::fieldChecks()
{
    // These checks do not ask whether the screen is untouched, so fields the user never visited
    // are tested too. The type comes first because the captions follow it, and the movement date
    // comes before the document date that is limited by it.
    const QChar type = typeLetter();
    if (type != u'C' && type != u'S') {
        TIPMOV->setFocus();
        return false;
    }
    setLook(type);
    if (!adjustDocumentDate()) {
        DATMOV->setFocus();
        return false;
    }
    // An unknown material and a failed read both end here with the focus on the field. Unlike on
    // leaving the field, the list is not opened.
    if (!guarded([this] { return materialKnown(); }, TBIRRA)) {
        TBIRRA->setFocus();
        return false;
    }
    // DATPREExit places the focus itself when it fails.
    if (!DATPREExit())
        return false;
    if (NUMDOC->text().trimmed().isEmpty()) {
        NUMDOC->setFocus();
        return false;
    }
    if (store::ParseDecimalLoose(LITRII->text(), 5) == 0) {
        ctx_.prompt().showMessage(kQuantityRequired);
        LITRII->setFocus();
        return false;
    }
    return true;
}

void TFCARSCAMP::buildRecord()
{
    store::MovementRecord& m = ctx_.MovEdit;
    // Saved first, because both branches below overwrite the record that holds the type found by
    // lookUpDocumentType.
    const QString documentType = m.LMOSTO.toQString().trimmed();
    if (ctx_.EditExisting) {
        // A modification starts from the chosen movement, so fields that this screen does not show
        // keep their values.
        m = ctx_.MovChosen;
        store::TrimMovement(m);
    } else {
        store::InitMovement(m);
    }
    // The chosen movement's number is not carried into the new version.
    m.Number = 0;
    m.Reserved8 = 0;
    m.TIPMOV.setQString(QString(typeLetter()));
    // fieldChecks has already required both dates, so the fallback of 0 is not used on the confirm
    // path.
    m.DATMOV = dateIn(DATMOV).value_or(0);
    m.TBIRRA.setQString(TBIRRA->text().trimmed());
    m.DATPRE = dateIn(DATPRE).value_or(0);
    m.NUMDOC.setQString(NUMDOC->text().trimmed());
    m.LMOSTO.setQString(documentType);
    m.LITRII = store::ParseDecimalLoose(LITRII->text(), 5);
    m.ANNOTA.setQString(ANNOTA->text());
    // KeptLink compares type letter and year, so both must be in the record by now. A new movement
    // has no link.
    m.LinkNumber = ctx_.EditExisting ? KeptLink(ctx_.MovChosen, m) : 0;
    // Padding comes last, when all the text fields have their final content.
    store::PadMovement(m);
}

bool TFCARSCAMP::confirmChecks()
{
    if (!fieldChecks())
        return false;
    // Must run before buildRecord, which takes the document type from the record this fills.
    lookUpDocumentType();
    if (!checkStock())
        return false;
    buildRecord();
    // The message is a warning and does not stop the save. A modification skips the search, since
    // it could find the very movement being modified.
    if (!ctx_.EditExisting && DocumentAlreadyThere(ctx_.RegistersFolder, ctx_.MovEdit))
        ctx_.prompt().showMessage(kDocumentAlreadyThere);
    return true;
}

bool TFCARSCAMP::BCONFEnter()
{
    // The checks move the focus to a wrong field, which must not set off that field's own exit
    // check. Input/output errors are turned into a false result by `guarded`, so the exits are
    // resumed after them too.
    exits_->suspend(true);
    const bool passed = guarded([this] { return confirmChecks(); }, TIPMOV);
    exits_->suspend(false);
    return passed;
}

void TFCARSCAMP::BCONFClick()
{
    // Reading the flag also clears it, so a refusal swallows one click and the next is judged
    // afresh.
    if (std::exchange(refusedOnEntry_, false) || closing_ || untouched_->isSet())
        return;
    // A pass recorded on reaching the button is used up here. Pressing again without leaving the
    // button, for example after a failed save, runs the checks once more.
    if (!std::exchange(checkedOnEntry_, false) && !BCONFEnter())
        return;
    // Marked untouched before saving, so another click that arrives meanwhile returns at the test
    // above.
    untouched_->set();
    exits_->suspend(true);
    try {
        SaveRawMaterialMovement(ctx_, ctx_.EditExisting);
    } catch (const store::IoError& error) {
        // After a failed save the typed values are still in the fields. Exits and flag are put
        // back so the user can correct them or try again.
        exits_->suspend(false);
        untouched_->clear();
        ctx_.prompt().showMessage(error.text());
        return;
    }
    if (ctx_.EditExisting) {
        // Set before closing so that focus changes during the close do not start the confirm
        // checks.
        closing_ = true;
        accept();
        return;
    }
    // The screen stays open for the next movement, with the same dates.
    clearEntry();
    // Resumed after clearEntry has moved the focus to the type letter, so that move runs no exit
    // check.
    exits_->suspend(false);
}

void TFCARSCAMP::BPRODDOClick()
{
    // Using the list counts as an entry, so the exit checks apply from here on.
    untouched_->clear();
    ctx_.TableName = kMaterialsTable;
    // Preset to -1 to recognise a list closed without a choice, as 0 is a valid position.
    ctx_.ListChoice = -1;
    ctx_.screens().show(QStringLiteral("TFLISTVIEW"));
    if (ctx_.ListChoice >= 0) {
        guarded([this] {
            const bool found = store::FindTableRecord(ctx_, ctx_.ListChoice,
                                                      store::TablePath(ctx_.DataFolder, kMaterialsTable, u"TAB"));
            // A position no longer found in the table empties the field, while closing the list
            // without choosing keeps the typed material.
            TBIRRA->setText(found ? ctx_.FoundTableRecord.ST1250[0].toQString().trimmed() : QString());
            return true;
        }, TBIRRA);
    }
    TBIRRA->setFocus();
}

void TFCARSCAMP::BNPRODDOClick()
{
    untouched_->clear();
    // Blanked beforehand, so that a screen closed without an entry gives an empty name and the
    // field below keeps its text.
    store::InitConfigRecord(ctx_.EditTableRecord);
    ctx_.PickMode = true;
    ctx_.TableName = kMaterialsTable;
    ctx_.screens().show(QStringLiteral("TFMATPRI"));
    // Reset right after the screen closes, so that later uses of other screens do not start in
    // pick mode.
    ctx_.PickMode = false;
    const QString name = ctx_.EditTableRecord.ST1250[0].toQString().trimmed();
    if (!name.isEmpty())
        TBIRRA->setText(name);
    TBIRRA->setFocus();
}

void TFCARSCAMP::BTIPDOCClick()
{
    untouched_->clear();
    const QChar type = typeLetter();
    // The type letter must be given before a document type can be picked, so the focus goes there
    // first.
    if (type != u'C' && type != u'S') {
        TIPMOV->setFocus();
        return;
    }
    ctx_.TableName = kDocumentTypesTable;
    ctx_.ListChoice = -1;
    ctx_.screens().show(QStringLiteral("TFLISTVIEW"));
    // The fields are emptied before the choice is looked at, so closing this list without choosing
    // leaves the type blank, unlike the list of materials.
    LMOSTO->clear();
    DLMOSTO->clear();
    if (ctx_.ListChoice >= 0) {
        guarded([this] {
            if (store::FindTableRecord(ctx_, ctx_.ListChoice,
                                       store::TablePath(ctx_.DataFolder, kDocumentTypesTable, u"TAB"))) {
                LMOSTO->setText(ctx_.FoundTableRecord.ST1250[0].toQString().trimmed());
                DLMOSTO->setText(ctx_.FoundTableRecord.ST1250[1].toQString().trimmed());
            }
            return true;
        }, LMOSTO);
    }
    LMOSTO->setFocus();
}

void TFCARSCAMP::BNTIPDOCClick()
{
    untouched_->clear();
    const QChar type = typeLetter();
    if (type != u'C' && type != u'S') {
        TIPMOV->setFocus();
        return;
    }
    store::InitConfigRecord(ctx_.EditTableRecord);
    ctx_.TableName = kDocumentTypesTable;
    ctx_.PickMode = true;
    ctx_.screens().show(QStringLiteral("TFCODICI"));
    ctx_.PickMode = false;
    const QString code = ctx_.EditTableRecord.ST1250[0].toQString().trimmed();
    if (!code.isEmpty()) {
        // Code and description come straight from the entered record without searching the table.
        // Leaving the field or confirming looks the code up and fills the movement.
        LMOSTO->setText(code);
        DLMOSTO->setText(ctx_.EditTableRecord.ST1250[1].toQString().trimmed());
    }
    LMOSTO->setFocus();
}

void TFCARSCAMP::BABBANDONAClick()
{
    // Stops focus changes during the close from running the confirm checks on an abandoned entry.
    closing_ = true;
    reject();
}

} // namespace movements
