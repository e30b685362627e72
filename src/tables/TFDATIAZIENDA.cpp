/*
 * Edits the company's own record, kept in UTENTE.001, and writes it back after checking it.
 * FormShow() loads the record into ctx_.CompanyBefore and the fields; BCONFEnter() turns the
 * fields into ctx_.CompanyEdit; BCONFClick() writes that and makes it ctx_.CompanyStored. Checks
 * run when certain fields are left and again, for some of them, when the confirm button is
 * reached. The two moments share stopped_, which tells the click that a check has just sent the
 * user back. The customs office is looked up in its own table, and can be picked from a list or
 * added through another screen.
 */
#include "tables/TFDATIAZIENDA.h"

#include "tables/CompanyChecks.h"
#include "kit/EntryKit.h"
#include "kit/Preconditions.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/FlowNames.h"
#include "store/IoError.h"
#include "store/Paths.h"
#include "store/Tables.h"
#include "store/UserFile.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace tables {

namespace {

// The lookup, the list and the editor for new codes share this name, so they work on the same
// table.
const QString kOfficeTable = QStringLiteral("TA03");
// Shown in the description field in place of an office name, not in a message box.
const QString kInvalidOffice = QStringLiteral("CODICE NON VALIDO");

QString text(const QLineEdit* field)
{
    return field->text();
}

// A field as wide as `letters` typical letters of its font, so that short codes look short.
void sizeForLetters(QLineEdit* field, int letters)
{
    // The width stops growing at 56 letters while the maximum length does not: a field of 100
    // characters is drawn 57 "N" wide plus 12 pixels and scrolls, whereas one of 13 is drawn 14
    // wide.
    const int shown = std::min(letters, 56);
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QString(shown + 1, u'N')) + 12);
}

// Sets the focus on `field` unless it already has it: a check that keeps the user in a field.
void stayIn(QWidget* field)
{
    field->setFocus(Qt::OtherFocusReason);
}

} // namespace

// Starts from an initialised record, so a member that is neither a field here nor copied from
// `before` goes back to its initial value. A member added to the record must therefore be copied
// here too, or saving this screen loses it.
store::UserRecord BuildCompanyRecord(const CompanyFields& fields, const store::UserRecord& before)
{
    store::UserRecord r;
    store::InitUserRecord(r);
    r.CACCI1.setQString(fields.CACCI1);
    r.DENOM1.setQString(fields.DENOM1);
    r.PARIVA.setQString(fields.PARIVA);
    r.CODFIS.setQString(fields.CODFIS);
    r.INDIR1.setQString(fields.INDIR1);
    r.C_A_P1.setQString(fields.C_A_P1);
    r.CITTA1.setQString(fields.CITTA1);
    r.UFFDO1.setQString(fields.UFFDO1);
    r.CAUESO.setQString(fields.CAUESO);
    r.CODUTE.setQString(fields.CODUTE);
    r.INDIR2.setQString(fields.INDIR2);
    // The only text trimmed here: blanks typed around the password are not part of it.
    r.CITTA2.setQString(fields.CITTA2.trimmed());
    r.TIPOIN.setQString(fields.TIPOIN);
    // Kept by the password screen and the precondition check, not shown here.
    r.C_A_P2 = before.C_A_P2;
    r.DENOM2 = before.DENOM2;
    r.DENOM2Tail = before.DENOM2Tail;
    return r;
}

TFDATIAZIENDA::TFDATIAZIENDA(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FDATIAZIENDA"));
    setWindowTitle(QStringLiteral("Dati dell'Azienda"));

    // Widgets join the focus chain in the order they are created, and Enter moves along that
    // chain: what takes no focus (labels, the group, the office description, the "..." buttons)
    // is created first, then the fields and the buttons in the order the user goes through them.
    GCREDENZIALI =
        new QGroupBox(QStringLiteral("Credenziali di accesso all'ambiente EDI dell'Agenzia delle Dogane"), this);
    GCREDENZIALI->setObjectName(QStringLiteral("GCREDENZIALI"));
    auto makeLabel = [](QWidget* owner, const char* name, const QString& caption) {
        auto* l = new QLabel(caption, owner);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    LCACCI1 = makeLabel(this, "LCACCI1", QStringLiteral("Codice d'Accisa"));
    LDENOM1 = makeLabel(this, "LDENOM1", QStringLiteral("Denominazione"));
    LPARIVA = makeLabel(this, "LPARIVA", QStringLiteral("Partita I.V.A."));
    LCODFIS = makeLabel(this, "LCODFIS", QStringLiteral("Codice Fiscale"));
    LINDIR1 = makeLabel(this, "LINDIR1", QStringLiteral("Indirizzo"));
    LC_A_P1 = makeLabel(this, "LC_A_P1", QStringLiteral("C.A.P."));
    LCITTA1 = makeLabel(this, "LCITTA1", QStringLiteral("Città"));
    LUFFDO1 = makeLabel(this, "LUFFDO1", QStringLiteral("Ufficio Dogana"));
    LCAUESO = makeLabel(this, "LCAUESO",
                        QStringLiteral("Misuratore della produzione di birra: Contalitri / Energetico ? C/E"));
    LSPIEGA = makeLabel(this, "LSPIEGA",
                        QStringLiteral("(l'indicazione serve solo per attivare il calcolo automatico dei litri )"));
    LTIPOIN = makeLabel(this, "LTIPOIN",
                        QStringLiteral("Accisa ASSOLTA al condizionamento o SOSPESA fino alla vendita? A/S"));
    LCODUTE = makeLabel(GCREDENZIALI, "LCODUTE", QStringLiteral("Codice Utente"));
    LINDIR2 = makeLabel(GCREDENZIALI, "LINDIR2", QStringLiteral("Nome utente"));
    LCITTA2 = makeLabel(GCREDENZIALI, "LCITTA2", QStringLiteral("Password delle applicazioni"));

    DUFFDOG = new QLineEdit(this);
    DUFFDOG->setObjectName(QStringLiteral("DUFFDOG"));
    DUFFDOG->setReadOnly(true);
    // With no focus policy it stays out of the Tab and Enter path; its text is set by the code
    // alone.
    DUFFDOG->setFocusPolicy(Qt::NoFocus);
    DUFFDOG->setMinimumWidth(DUFFDOG->fontMetrics().horizontalAdvance(QString(40, u'n')));

    // The "..." buttons are reached from the office field by Tab (Enter passes over them), and a
    // click on one does not take the focus: going to them is not leaving the office field, so its
    // check does not open a list first. An office not yet in the table is added with the second.
    auto dots = [this](QPushButton*& button, const char* name, const QString& hint) {
        button = new QPushButton(QStringLiteral("..."), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(hint);
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoDefault(false);
        kit::PressOnEnter(button);
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    };
    dots(BUFFDOG, "BUFFDOG", QStringLiteral("mostra la tabella"));
    dots(BNUFFDOG, "BNUFFDOG", QStringLiteral("Inserisce Nuovo Codice"));

    // Builds a field with its limits and links it to its caption. The order of the calls below
    // matters, because it becomes the focus order.
    auto field = [](QWidget* owner, QLabel* caption, const char* name, int maxLength, bool capitals) {
        auto* edit = new QLineEdit(owner);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(maxLength);
        sizeForLetters(edit, maxLength);
        caption->setBuddy(edit);
        if (capitals)
            kit::ForceCapitals(edit);
        kit::MoveFocusOnEnter(edit);
        return edit;
    };
    CACCI1 = field(this, LCACCI1, "CACCI1", 13, true);
    DENOM1 = field(this, LDENOM1, "DENOM1", 100, false);
    PARIVA = field(this, LPARIVA, "PARIVA", 11, true);
    CODFIS = field(this, LCODFIS, "CODFIS", 16, true);
    INDIR1 = field(this, LINDIR1, "INDIR1", 65, false);
    C_A_P1 = field(this, LC_A_P1, "C_A_P1", 10, false);
    CITTA1 = field(this, LCITTA1, "CITTA1", 50, true);
    UFFDO1 = field(this, LUFFDO1, "UFFDO1", 8, true);
    CAUESO = field(this, LCAUESO, "CAUESO", 1, true);
    TIPOIN = field(this, LTIPOIN, "TIPOIN", 1, true);
    CODUTE = field(GCREDENZIALI, LCODUTE, "CODUTE", 4, true);
    INDIR2 = field(GCREDENZIALI, LINDIR2, "INDIR2", 20, true);
    CITTA2 = field(GCREDENZIALI, LCITTA2, "CITTA2", 20, false);
    // Replaces the plain next-field move set up by field(): Enter goes straight to the meter kind,
    // past the two "..." buttons.
    kit::MoveFocusOnEnter(UFFDO1, CAUESO);
    // The buttons were created before the fields and would otherwise come earlier in the Tab
    // order; these calls put them between the office and the meter kind.
    setTabOrder(UFFDO1, BUFFDOG);
    setTabOrder(BUFFDOG, BNUFFDOG);
    setTabOrder(BNUFFDOG, CAUESO);
    CODUTE->setToolTip(QStringLiteral("Digitare il codice attribuito dal Sistema Telematico Doganale"));
    CITTA2->setEchoMode(QLineEdit::Password);

    BCONF = new QPushButton(QStringLiteral("&CONFERMA"), this);
    BCONF->setObjectName(QStringLiteral("BCONF"));
    BABBANDONA = new QPushButton(QStringLiteral("&Abbandona"), this);
    BABBANDONA->setObjectName(QStringLiteral("BABBANDONA"));
    for (QPushButton* button : {BCONF, BABBANDONA}) {
        // QDialog would otherwise let Enter in a field press a default button, while on this
        // screen Enter has to move to the next field.
        button->setAutoDefault(false);
        button->setDefault(false);
        kit::PressOnEnter(button);
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("CONFERMA")) + 40);
    }

    // Layout: the company, the office, the meter and regime, the credentials, the buttons.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    int row = 0;
    // Puts the label in column 0 and the widgets side by side in column 1; the stretch at the end
    // keeps them to the left. `row` is captured by reference, so each call fills the next row.
    auto addRow = [grid, &row](QLabel* label, QWidget* first, std::initializer_list<QWidget*> more = {}) {
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        auto* line = new QHBoxLayout;
        line->addWidget(first);
        for (QWidget* w : more)
            line->addWidget(w);
        line->addStretch();
        grid->addLayout(line, row, 1);
        ++row;
    };
    addRow(LCACCI1, CACCI1);
    addRow(LDENOM1, DENOM1);
    addRow(LPARIVA, PARIVA);
    addRow(LCODFIS, CODFIS);
    addRow(LINDIR1, INDIR1);
    addRow(LC_A_P1, C_A_P1);
    addRow(LCITTA1, CITTA1);
    addRow(LUFFDO1, UFFDO1, {BUFFDOG, BNUFFDOG, DUFFDOG});
    grid->setColumnStretch(1, 1);

    auto* regime = new QGridLayout;
    regime->setHorizontalSpacing(10);
    regime->addWidget(LCAUESO, 0, 0);
    regime->addWidget(CAUESO, 0, 1);
    regime->addWidget(LSPIEGA, 1, 0, 1, 3);
    regime->addWidget(LTIPOIN, 2, 0);
    regime->addWidget(TIPOIN, 2, 1);
    regime->setColumnStretch(2, 1);

    auto* credentials = new QGridLayout(GCREDENZIALI);
    credentials->setHorizontalSpacing(10);
    int credentialRow = 0;
    for (auto [label, edit] : {std::pair{LCODUTE, CODUTE}, std::pair{LINDIR2, INDIR2}, std::pair{LCITTA2, CITTA2}}) {
        credentials->addWidget(label, credentialRow, 0, Qt::AlignRight | Qt::AlignVCenter);
        credentials->addWidget(edit, credentialRow, 1, Qt::AlignLeft);
        ++credentialRow;
    }
    credentials->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(regime);
    layout->addSpacing(8);
    layout->addWidget(GCREDENZIALI);
    layout->addStretch();
    layout->addLayout(buttons);

    // Leaving a field for "Abbandona" checks nothing: the user is going away. Nor does going from
    // the office to its "..." buttons.
    exits_ = new kit::FieldExits(this);
    // Links a field to its check and keeps the opposite of the result in stopped_. `next` is the
    // widget about to get the focus; for the three buttons excluded here the check is skipped and
    // stopped_ keeps its value.
    auto onExit = [this](QLineEdit* edit, bool (TFDATIAZIENDA::*exit)()) {
        exits_->on(edit, [this, exit](QWidget* next) {
            if (next != BABBANDONA && next != BUFFDOG && next != BNUFFDOG)
                stopped_ = !(this->*exit)();
        });
    };
    onExit(CACCI1, &TFDATIAZIENDA::CACCI1Exit);
    onExit(DENOM1, &TFDATIAZIENDA::DENOM1Exit);
    onExit(PARIVA, &TFDATIAZIENDA::PARIVAExit);
    onExit(CODFIS, &TFDATIAZIENDA::CODFISExit);
    onExit(UFFDO1, &TFDATIAZIENDA::UFFDO1Exit);
    onExit(CAUESO, &TFDATIAZIENDA::CAUESOExit);
    onExit(TIPOIN, &TFDATIAZIENDA::TIPOINExit);
    onExit(CODUTE, &TFDATIAZIENDA::CODUTEExit);

    // Reaching the confirm button checks the data. Connected after the field exits, so that the
    // field just left is checked first; when its check kept the focus, the button was not reached.
    kit::OnConfirmReached(this, BCONF, [this] { BCONFEnter(); });

    connect(BUFFDOG, &QPushButton::clicked, this, &TFDATIAZIENDA::BUFFDOGClick);
    connect(BNUFFDOG, &QPushButton::clicked, this, &TFDATIAZIENDA::BNUFFDOGClick);
    connect(BCONF, &QPushButton::clicked, this, &TFDATIAZIENDA::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFDATIAZIENDA::BABBANDONAClick);
}

TFDATIAZIENDA::~TFDATIAZIENDA() = default;

void TFDATIAZIENDA::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window also sends a show event, a spontaneous one; reloading then
    // would throw away unsaved edits.
    if (!event->spontaneous())
        FormShow();
}

void TFDATIAZIENDA::hideEvent(QHideEvent* event)
{
    // The password does not stay in a hidden screen between uses.
    if (!event->spontaneous())
        CITTA2->clear();
    QDialog::hideEvent(event);
}

void TFDATIAZIENDA::FormShow()
{
    // Filling the fields and moving the focus must not set off the exit checks, which could open
    // messages or the office list while the screen is still loading.
    const kit::SuspendedExits suspended(exits_);
    stopped_ = false;
    passwordUnreadable_ = false;
    // Emptied before reading, so that a failed load shows nothing of an earlier use.
    clearFields();
    std::optional<store::LoadedUserRecord> loaded;
    try {
        loaded = store::ReadUserFile(ctx_.DataFolder / "UTENTE.001", ctx_.secretKey());
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    // A read error and an empty result take the same way out; the error has already shown its
    // message.
    if (!loaded) {
        // Closed as soon as it has opened: rejecting from within the showing would leave the
        // dialog's own loop waiting.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // Remembered until the click on confirm, which must tell a password left blank by the user
    // from one that could not be read.
    passwordUnreadable_ = loaded->passwordUnreadable;
    ctx_.CompanyBefore = loaded->record;
    store::TrimUserRecord(ctx_.CompanyBefore);
    fillFromRecord(ctx_.CompanyBefore);
    try {
        // The result is ignored on purpose: an unknown office only shows as invalid in the
        // description when the screen opens, and a failed read does not close it.
        lookUpOffice();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    CACCI1->setFocus();
}

// Gives the message but leaves the focus alone, because its callers differ: CACCI1Exit() keeps the
// user in the field, BCONFEnter() sends the user back from the button.
bool TFDATIAZIENDA::checkExciseCode()
{
    if (!ExciseCodeStopsExit(text(CACCI1)))
        return true;
    ctx_.prompt().showMessage(QStringLiteral("ATTENZIONE CODICE D'ACCISA ERRATO"));
    return false;
}

bool TFDATIAZIENDA::checkName()
{
    // The converted text is written back before the test, so what is tested, shown and later
    // stored is the same.
    DENOM1->setText(CapitalisedText(text(DENOM1)));
    if (BeginsWithDigitOrCapital(text(DENOM1)))
        return true;
    ctx_.prompt().showMessage(QStringLiteral("DIGITARE ALMENO UN CARATTERE"));
    return false;
}

bool TFDATIAZIENDA::checkUserCode()
{
    // Empty until the customs service has assigned one; the flow screens then refuse to make a
    // flow. A code typed must be one a flow's name can begin with.
    const QString code = text(CODUTE);
    if (code.isEmpty() || store::IsValidUserCode(code))
        return true;
    ctx_.prompt().showMessage(store::kBadUserCodeMessage);
    return false;
}

// A false result ends up as stopped_ set to true through the exit handler, and the click that
// follows is then ignored.
bool TFDATIAZIENDA::CACCI1Exit()
{
    if (checkExciseCode())
        return true;
    stayIn(CACCI1);
    return false;
}

bool TFDATIAZIENDA::DENOM1Exit()
{
    if (checkName())
        return true;
    stayIn(DENOM1);
    return false;
}

// A wrong number brings a warning and nothing more: the result is true in either case, so the user
// can go on.
bool TFDATIAZIENDA::PARIVAExit()
{
    const QString vat = text(PARIVA);
    if (!vat.isEmpty() && !IsValidPartitaIva(vat))
        ctx_.prompt().showMessage(QStringLiteral("ATTENZIONE PARTITA I.V.A. ERRATA"));
    return true;
}

bool TFDATIAZIENDA::CODFISExit()
{
    const QString code = text(CODFIS);
    // Only a person's code of 16 characters is checked; a company's 11 digits pass as they are.
    if (code.size() != 16)
        return true;
    if (IsValidCodiceFiscale(code))
        INDIR2->setText(UserNameFromFiscalCode(code, text(INDIR2)));
    else
        ctx_.prompt().showMessage(QStringLiteral("ATTENZIONE CODICE FISCALE ERRATO"));
    return true;
}

// An unknown office opens the list at once. The result is false even when the user picks an office
// from it: the focus stays here, and the pick is checked the next time the field is left.
bool TFDATIAZIENDA::UFFDO1Exit()
{
    try {
        if (lookUpOffice())
            return true;
        // The focus is put back before the list opens, so the user returns to the office field
        // when it closes.
        stayIn(UFFDO1);
        pickOffice();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        stayIn(UFFDO1);
    }
    return false;
}

// The field takes one character at most, so the test gets either an empty text or a single letter.
bool TFDATIAZIENDA::CAUESOExit()
{
    if (IsMeterKind(text(CAUESO)))
        return true;
    ctx_.prompt().showMessage(QStringLiteral("DIGITA: C per Contalitri, E per misuratore Energetico"));
    stayIn(CAUESO);
    return false;
}

// Leaving the field empty is accepted, since checkUserCode() lets an empty code through.
bool TFDATIAZIENDA::CODUTEExit()
{
    if (checkUserCode())
        return true;
    stayIn(CODUTE);
    return false;
}

bool TFDATIAZIENDA::TIPOINExit()
{
    if (IsExciseRegime(text(TIPOIN)))
        return true;
    ctx_.prompt().showMessage(QStringLiteral("DIGITA: A per Assolta, S per Sospesa"));
    stayIn(TIPOIN);
    return false;
}

void TFDATIAZIENDA::BUFFDOGClick()
{
    try {
        pickOffice();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    // Reached after a pick, a list closed without one and a failed read alike, so the user resumes
    // from the office code.
    UFFDO1->setFocus();
}

void TFDATIAZIENDA::BNUFFDOGClick()
{
    // The editor in pick mode closes after one save and leaves the entry saved; cleared first, so
    // that an editor closed without saving leaves no code behind.
    store::InitConfigRecord(ctx_.EditTableRecord);
    store::TrimConfigRecord(ctx_.EditTableRecord);
    // PickMode is shared through the context and so is raised only around this call; left on, it
    // would make the next use of the editor close after one save too.
    ctx_.PickMode = true;
    ctx_.TableName = kOfficeTable;
    ctx_.screens().show(QStringLiteral("TFCODICI"));
    ctx_.PickMode = false;
    // Trimming is done on a copy, which leaves the shared record as the editor left it. An empty
    // code changes neither the office nor its description.
    store::ConfigRecord saved = ctx_.EditTableRecord;
    store::TrimConfigRecord(saved);
    if (!saved.ST1250[0].empty()) {
        UFFDO1->setText(saved.ST1250[0].toQString());
        DUFFDOG->setText(saved.ST1250[1].toQString());
    }
    UFFDO1->setFocus();
}

bool TFDATIAZIENDA::BCONFEnter()
{
    // Set at the start so that every early return below leaves it true; only a run that passes all
    // the checks clears it at the end.
    stopped_ = true;
    if (!checkExciseCode()) {
        CACCI1->setFocus();
        return false;
    }
    if (!checkName()) {
        DENOM1->setFocus();
        return false;
    }
    // These fields have no exit check of their own, so their text is capitalised here, before the
    // record is built from it.
    for (QLineEdit* edit : {INDIR1, C_A_P1, CITTA1})
        edit->setText(CapitalisedText(text(edit)));
    try {
        // Unlike UFFDO1Exit(), an unknown office does not open the list here; the focus just goes
        // back to the field.
        if (!lookUpOffice()) {
            UFFDO1->setFocus();
            return false;
        }
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        UFFDO1->setFocus();
        return false;
    }
    if (!checkUserCode()) {
        CODUTE->setFocus();
        return false;
    }
    // CompanyBefore supplies the members this screen does not show, so FormShow() must have loaded
    // it first.
    ctx_.CompanyEdit = BuildCompanyRecord(fields(), ctx_.CompanyBefore);
    stopped_ = false;
    return true;
}

void TFDATIAZIENDA::BCONFClick()
{
    if (stopped_) {
        // The click that reached the button although a check had sent the user back to a field.
        stopped_ = false;
        return;
    }
    // The checks run again at the click, which also rebuilds CompanyEdit from what the fields hold
    // now.
    if (!BCONFEnter())
        return;
    // A password that could not be read appears as an empty field, and saving that blank would
    // lose the stored one. Unreadable and left blank gives true; unreadable with a new one typed
    // gives false; readable and then emptied by the user gives false too.
    const bool keepStoredPassword = passwordUnreadable_ && text(CITTA2).trimmed().isEmpty();
    try {
        // The order matters: CompanyStored changes only once the write has succeeded, and the
        // preconditions are checked after both. An IoError from any step keeps the screen open
        // with the typed data.
        WriteCompanyRecord(ctx_, ctx_.CompanyEdit, keepStoredPassword);
        ctx_.CompanyStored = ctx_.CompanyEdit;
        kit::CheckPreconditions(ctx_);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }
    accept();
}

void TFDATIAZIENDA::BABBANDONAClick()
{
    reject();
}

// Returns whether the typed office is in the table and sets the description either way. IoError is
// left to the three callers, each of which handles a failed read differently.
bool TFDATIAZIENDA::lookUpOffice()
{
    store::ConfigRecord key;
    store::InitConfigRecord(key);
    key.ST1250[0].setQString(text(UFFDO1));
    if (store::IsDuplicateKey(ctx_, key, kOfficeTable)) {
        // The match is read from FoundTableRecord, where IsDuplicateKey() leaves it. The
        // description is trimmed on a copy, so the shared record is not altered.
        store::FixedString<250> description = ctx_.FoundTableRecord.ST1250[1];
        description.trim();
        DUFFDOG->setText(description.toQString());
        return true;
    }
    DUFFDOG->setText(kInvalidOffice);
    return false;
}

void TFDATIAZIENDA::pickOffice()
{
    // Reset first, so that a choice left from an earlier list is not taken for a new one when this
    // list closes without a pick.
    ctx_.ListChoice = -1;
    ctx_.TableName = kOfficeTable;
    ctx_.screens().show(QStringLiteral("TFLISTVIEW"));
    // Record number 0 is a valid choice, hence the comparison with -1. Without a pick, or when the
    // record is not found, the office fields stay as they were.
    if (ctx_.ListChoice > -1
        && store::FindTableRecord(ctx_, ctx_.ListChoice, store::TablePath(ctx_.DataFolder, kOfficeTable, u"TAB"))) {
        UFFDO1->setText(ctx_.FoundTableRecord.ST1250[0].toQString());
        DUFFDOG->setText(ctx_.FoundTableRecord.ST1250[1].toQString());
    }
}

CompanyFields TFDATIAZIENDA::fields() const
{
    // The values are matched by position, so this order has to follow the declaration of
    // CompanyFields; swapping two texts would still compile.
    return CompanyFields{text(CACCI1), text(DENOM1), text(PARIVA), text(CODFIS), text(INDIR1),
                         text(C_A_P1), text(CITTA1), text(UFFDO1), text(CAUESO), text(CODUTE),
                         text(INDIR2), text(CITTA2), text(TIPOIN)};
}

// DUFFDOG is not set here because the record holds only the office code; lookUpOffice() finds its
// description afterwards. The maximum length of a field applies to setText() as well as to typing.
void TFDATIAZIENDA::fillFromRecord(const store::UserRecord& r)
{
    CACCI1->setText(r.CACCI1.toQString());
    DENOM1->setText(r.DENOM1.toQString());
    PARIVA->setText(r.PARIVA.toQString());
    CODFIS->setText(r.CODFIS.toQString());
    INDIR1->setText(r.INDIR1.toQString());
    C_A_P1->setText(r.C_A_P1.toQString());
    CITTA1->setText(r.CITTA1.toQString());
    UFFDO1->setText(r.UFFDO1.toQString());
    CAUESO->setText(r.CAUESO.toQString());
    CODUTE->setText(r.CODUTE.toQString());
    INDIR2->setText(r.INDIR2.toQString());
    CITTA2->setText(r.CITTA2.toQString());
    TIPOIN->setText(r.TIPOIN.toQString());
}

// Includes DUFFDOG, which has no member in the record and would otherwise keep the office
// description of the previous showing.
void TFDATIAZIENDA::clearFields()
{
    for (QLineEdit* edit : {CACCI1, DENOM1, PARIVA, CODFIS, INDIR1, C_A_P1, CITTA1, UFFDO1, DUFFDOG, CAUESO,
                            CODUTE, INDIR2, CITTA2, TIPOIN})
        edit->clear();
}

} // namespace tables
