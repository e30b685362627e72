/*
 * Runs the dialog in which the user records a new password for the customs service. Each showing
 * reloads the stored record into the context's CompanyBefore and fills the fields from it;
 * reaching or clicking the confirm button checks the date and password and builds CompanyEdit, and
 * the click then writes it and copies it to CompanyStored. Two flags link these steps: `stopped_`
 * makes a click that follows a refused check do nothing, and `warned_` keeps the short password
 * warning from repeating for the same text.
 */
#include "tables/TFCAMBIAPSW.h"

#include "tables/CompanyChecks.h"
#include "kit/EntryKit.h"
#include "kit/SafeOpen.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/InstallationSettings.h"
#include "store/IoError.h"
#include "store/UserFile.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace tables {

namespace {

constexpr double kPasswordLifeDays = 90;
constexpr double kPasswordCalmDays = 80;
constexpr int kShortPassword = 8;
constexpr int kAddressHead = 100; // characters of the address in `DENOM2`, the rest in `DENOM2Tail`
// Also the maximum length of the address field, so the tail never receives more than 17
// characters.
constexpr int kAddressLength = 117;

QLineEdit* readOnlyField(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    // Without focus these fields stay out of the chain that Enter follows.
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// A registration date that cannot be read counts as expired. Otherwise the age in days decides: up
// to 80 is InTime, above 80 and up to 90 is Near, beyond that Expired. At 80 days the result is
// InTime with 10 days left, at 81 Near with 9, at 90 Near with 0, and at 91 Expired.
PasswordAge PasswordAgeOn(const QString& registeredOn, double today)
{
    const std::optional<double> registered = store::ParseItalianDate(registeredOn.trimmed());
    if (!registered || today - *registered > kPasswordLifeDays)
        return {PasswordAgeLabel::Expired, 0};
    // Truncation drops a part of a day, so half a day left is shown as 0.
    const auto daysLeft = static_cast<long long>(std::trunc(*registered + kPasswordLifeDays - today));
    return {today - *registered <= kPasswordCalmDays ? PasswordAgeLabel::InTime : PasswordAgeLabel::Near, daysLeft};
}

QString PasswordDaysLeftText(long long daysLeft)
{
    return QStringLiteral("La password scadrà tra ") + QString::number(daysLeft) + QStringLiteral(" giorni");
}

bool IsShortPassword(const QString& password)
{
    // Trimmed as in BuildPasswordRecord, so the length judged is the length stored: seven letters
    // between blanks are still short.
    return password.trimmed().size() < kShortPassword;
}

// Starts from a copy of the old record, so that the fields this screen does not edit are written
// back unchanged.
store::UserRecord BuildPasswordRecord(const store::UserRecord& before, const QString& pageAddress,
                                      const QString& newPassword, const QString& registeredOn)
{
    store::UserRecord r = before;
    r.C_A_P2.setQString(registeredOn);
    r.DENOM2.setQString(pageAddress.left(kAddressHead));
    // Set even when the address fits in the head, so that a shorter address leaves no old tail
    // behind: 110 characters split into 100 and 10, while 60 give an empty tail. FormShow joins
    // the two parts again.
    r.DENOM2Tail.setQString(pageAddress.mid(kAddressHead, kAddressLength - kAddressHead));
    r.CITTA2.setQString(newPassword.trimmed());
    return r;
}

TFCAMBIAPSW::TFCAMBIAPSW(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FCAMBIAPSW"));

    // Widgets join the focus chain in the order they are created, and Enter moves along that
    // chain: what takes no focus comes first, then the fields and buttons in the user's order.
    LDENOM2 = label(this, "LDENOM2", QStringLiteral("Indirizzo pagina CAMBIO PASSWORD Sistema Telematico Doganale"));
    LISTRUZIONI = label(this, "LISTRUZIONI",
                        QStringLiteral("Se è stato effettuato il Cambio Password sul sito delle dogane trascrivetela "
                                       "nella casella sottostante e CONFERMATE"));
    LISTRUZIONI->setWordWrap(true);
    LRICORDA = label(this, "LRICORDA",
                     QStringLiteral("RICORDA: prima di memorizzare la password in questa sezione deve essere cambiata "
                                    "sul SITO delle DOGANE"));
    LRICORDA->setWordWrap(true);
    LRICORDA->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    LINDIR2 = label(this, "LINDIR2", QStringLiteral("Nome utente"));
    LOLDCITTA2 = label(this, "LOLDCITTA2", QStringLiteral("Password delle applicazioni"));
    LTEMPO = label(this, "LTEMPO", QString());
    LTEMPO->setStyleSheet(QStringLiteral("color: #006400; font-weight: bold;"));
    LQUASI = label(this, "LQUASI", QString());
    LQUASI->setStyleSheet(QStringLiteral("color: #c05000; font-weight: bold;"));
    LSCADUTA = label(this, "LSCADUTA", QStringLiteral("La Password è SCADUTA"));
    LSCADUTA->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    LCITTA2 = label(this, "LCITTA2", QStringLiteral("NUOVA Password delle applicazioni "));
    LC_A_P2 = label(this, "LC_A_P2", QStringLiteral("Registrata in data"));

    INDIR2 = readOnlyField(this, "INDIR2");
    OLDCITTA2 = readOnlyField(this, "OLDCITTA2");
    OLDCITTA2->setEchoMode(QLineEdit::Password);
    OLDC_A_P2 = readOnlyField(this, "OLDC_A_P2");
    // Wide enough for 21 capitals, one more than the 20 characters the new password may have.
    for (QLineEdit* edit : {INDIR2, OLDCITTA2})
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(21, u'N')) + 12);
    OLDC_A_P2->setFixedWidth(OLDC_A_P2->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);

    DENOM2 = new QLineEdit(this);
    DENOM2->setObjectName(QStringLiteral("DENOM2"));
    DENOM2->setMaxLength(kAddressLength);
    DENOM2->setMinimumWidth(DENOM2->fontMetrics().horizontalAdvance(QString(80, u'n')));
    LDENOM2->setBuddy(DENOM2);
    BWEB = new QPushButton(QStringLiteral("PREMI QUI per accedere al sito delle dogane"), this);
    BWEB->setObjectName(QStringLiteral("BWEB"));

    CITTA2 = new QLineEdit(this);
    CITTA2->setObjectName(QStringLiteral("CITTA2"));
    CITTA2->setMaxLength(20);
    CITTA2->setEchoMode(QLineEdit::Password);
    CITTA2->setFixedWidth(CITTA2->fontMetrics().horizontalAdvance(QString(21, u'N')) + 12);
    LCITTA2->setBuddy(CITTA2);
    C_A_P2 = new QLineEdit(this);
    C_A_P2->setObjectName(QStringLiteral("C_A_P2"));
    kit::MakeDateField(C_A_P2);
    C_A_P2->setFixedWidth(C_A_P2->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    LC_A_P2->setBuddy(C_A_P2);
    for (QLineEdit* edit : {DENOM2, CITTA2, C_A_P2})
        kit::MoveFocusOnEnter(edit);

    BCONF = new QPushButton(QStringLiteral("&CONFERMA"), this);
    BCONF->setObjectName(QStringLiteral("BCONF"));
    BABBANDONA = new QPushButton(QStringLiteral("&Abbandona"), this);
    BABBANDONA->setObjectName(QStringLiteral("BABBANDONA"));
    for (QPushButton* button : {BWEB, BCONF, BABBANDONA}) {
        // A QDialog would otherwise press a default button when Enter is typed in a field, where
        // Enter must only move the focus.
        button->setAutoDefault(false);
        button->setDefault(false);
        kit::PressOnEnter(button);
    }
    for (QPushButton* button : {BCONF, BABBANDONA})
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("CONFERMA")) + 40);

    auto* address = new QHBoxLayout;
    address->addWidget(DENOM2, 1);
    address->addWidget(BWEB);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(LINDIR2, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(INDIR2, 0, 1);
    grid->addWidget(LOLDCITTA2, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(OLDCITTA2, 1, 1);
    auto* age = new QHBoxLayout;
    age->addWidget(OLDC_A_P2);
    age->addSpacing(8);
    // The three age labels share one place in the row, since showAge leaves just one of them
    // visible.
    age->addWidget(LTEMPO);
    age->addWidget(LQUASI);
    age->addWidget(LSCADUTA);
    age->addStretch();
    grid->addLayout(age, 1, 2);
    grid->addWidget(LCITTA2, 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(CITTA2, 2, 1);
    grid->addWidget(LC_A_P2, 3, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(C_A_P2, 3, 1);
    grid->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LDENOM2);
    layout->addLayout(address);
    layout->addSpacing(10);
    layout->addWidget(LISTRUZIONI);
    layout->addWidget(LRICORDA);
    layout->addSpacing(10);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    exits_ = new kit::FieldExits(this);
    // Going to the abandon button skips the check, so that a wrong date cannot hold the user in
    // the dialog. Any other exit sets `stopped_` afresh, and a good date clears it.
    exits_->on(C_A_P2, [this](QWidget* next) {
        if (next != BABBANDONA)
            stopped_ = !C_A_P2Exit();
    });
    // Connected after the field exits: a date that keeps the focus means the button was not reached.
    kit::OnConfirmReached(this, BCONF, [this] { BCONFEnter(); });
    // A password typed again is warned about again.
    connect(CITTA2, &QLineEdit::textChanged, this, [this] { warned_ = false; });

    connect(BWEB, &QPushButton::clicked, this, &TFCAMBIAPSW::BWEBClick);
    connect(BCONF, &QPushButton::clicked, this, &TFCAMBIAPSW::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFCAMBIAPSW::BABBANDONAClick);
}

TFCAMBIAPSW::~TFCAMBIAPSW() = default;

void TFCAMBIAPSW::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored; reloading then would wipe what the user has typed.
    if (!event->spontaneous())
        FormShow();
}

void TFCAMBIAPSW::hideEvent(QHideEvent* event)
{
    // The passwords do not stay in a hidden screen between uses.
    if (!event->spontaneous()) {
        CITTA2->clear();
        OLDCITTA2->clear();
    }
    QDialog::hideEvent(event);
}

// Prepares the dialog for a new use: old texts are cleared, the record is read, and the fields are
// filled from its trimmed copy. The new date is proposed as today and the focus starts on the new
// password.
void TFCAMBIAPSW::FormShow()
{
    // Kept until the function returns, because the setFocus at the end may take the focus out of
    // the date field, which must not count as the user leaving it.
    const kit::SuspendedExits suspended(exits_);
    stopped_ = false;
    // Cleared before the read, so that a failed read does not leave the data of the previous
    // showing on screen.
    for (QLineEdit* edit : {DENOM2, INDIR2, OLDCITTA2, OLDC_A_P2, CITTA2})
        edit->clear();
    std::optional<store::LoadedUserRecord> loaded;
    try {
        loaded = store::ReadUserFile(ctx_.DataFolder / "UTENTE.001", ctx_.secretKey());
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    if (!loaded) {
        // Closed as soon as it has opened: rejecting from within the showing would leave the
        // dialog's own loop waiting.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        // CompanyBefore is left as it was, since there is no record to put in it.
        return;
    }
    ctx_.CompanyBefore = loaded->record;
    store::TrimUserRecord(ctx_.CompanyBefore);
    const store::UserRecord& before = ctx_.CompanyBefore;

    const double today = ctx_.today();
    showAge(PasswordAgeOn(before.C_A_P2.toQString(), today));
    DENOM2->setText(before.DENOM2.toQString() + before.DENOM2Tail.toQString());
    DENOM2->setCursorPosition(0);
    // Without the host the page address cannot be made: the empty field says what is missing.
    DENOM2->setPlaceholderText(ctx_.Installation.CustomsTelematicHost.isEmpty() ? missingHostText() : QString());
    INDIR2->setText(before.INDIR2.toQString());
    OLDCITTA2->setText(before.CITTA2.toQString());
    OLDC_A_P2->setText(before.C_A_P2.toQString());
    C_A_P2->setText(store::FormatItalianDate(today));
    // Needed besides the textChanged handler, which does not run when the password field was
    // already empty.
    warned_ = false;
    CITTA2->setFocus();
}

// Shows the one label that fits the age and empties the texts of the other two; the expired label
// has a fixed text and shows no number of days.
void TFCAMBIAPSW::showAge(const PasswordAge& age)
{
    LTEMPO->setVisible(age.label == PasswordAgeLabel::InTime);
    LQUASI->setVisible(age.label == PasswordAgeLabel::Near);
    LSCADUTA->setVisible(age.label == PasswordAgeLabel::Expired);
    const QString days = age.label == PasswordAgeLabel::Expired ? QString() : PasswordDaysLeftText(age.daysLeft);
    LTEMPO->setText(age.label == PasswordAgeLabel::InTime ? days : QString());
    LQUASI->setText(age.label == PasswordAgeLabel::Near ? days : QString());
}

// Returns whether the date can be read; when it cannot, the focus goes back to the field without a
// message.
bool TFCAMBIAPSW::C_A_P2Exit()
{
    if (store::ParseItalianDate(kit::DateFieldText(C_A_P2)))
        return true;
    C_A_P2->setFocus();
    return false;
}

// The message depends on why the address did not open: some text that is not a web address, an
// empty field because the host setting is missing, or an empty field although the host is set.
void TFCAMBIAPSW::BWEBClick()
{
    if (kit::OpenWebAddress(ctx_, DENOM2->text()))
        return;
    QString message;
    if (!DENOM2->text().trimmed().isEmpty())
        message = QStringLiteral("L'indirizzo della pagina CAMBIO PASSWORD non è un indirizzo web");
    else if (ctx_.Installation.CustomsTelematicHost.isEmpty())
        message = QStringLiteral("L'indirizzo della pagina CAMBIO PASSWORD non è configurato: ") + missingHostText();
    else
        message = QStringLiteral("L'indirizzo della pagina CAMBIO PASSWORD non è configurato");
    ctx_.prompt().showMessage(message);
}

QString TFCAMBIAPSW::missingHostText() const
{
    // The page address is made from this setting, which the installer writes.
    return QStringLiteral("manca l'impostazione CustomsTelematicHost della sezione [Indirizzi] in ")
         + store::PathText(ctx_.DataFolder / store::kInstallationSettingsFile);
}

// Checks the date, then the password, and builds CompanyEdit when both pass. It runs when the
// button is reached and again on the click, so it must bear repetition: the record is rebuilt from
// CompanyBefore each time, and nothing is written to disk here. Each refusal sets `stopped_` and
// moves the focus to the field to be corrected.
bool TFCAMBIAPSW::BCONFEnter()
{
    const std::optional<double> registered = store::ParseItalianDate(kit::DateFieldText(C_A_P2));
    if (!registered) {
        // Only reachable when the date was never left; the same silent check as leaving it.
        stopped_ = true;
        C_A_P2->setFocus();
        return false;
    }
    if (CITTA2->text().trimmed().isEmpty()) {
        // Confirming without a new password would wipe the stored one and date it today.
        stopped_ = true;
        ctx_.prompt().showMessage(QStringLiteral("Digitare la nuova password: quella memorizzata resta invariata"));
        CITTA2->setFocus();
        return false;
    }
    stopped_ = false;
    // Stored as "DD/MM/YYYY" however the day and month were typed.
    ctx_.CompanyEdit = BuildPasswordRecord(ctx_.CompanyBefore, DENOM2->text(), CITTA2->text(),
                                           store::FormatItalianDate(*registered));
    // Only a warning: the record is already built and the result stays true, so a short password
    // can still be saved. The flag lets the second call, made by the click, pass without repeating
    // the message.
    if (IsShortPassword(CITTA2->text()) && !warned_) {
        warned_ = true;
        ctx_.prompt().showMessage(QStringLiteral("Attenzione: la nuova password ha meno di 8 caratteri"));
    }
    return true;
}

void TFCAMBIAPSW::BCONFClick()
{
    if (stopped_) {
        // The click that reached the button although the date had kept the focus.
        stopped_ = false;
        // Swallows just one click, so the user does not get the same refusal twice; the next click
        // runs the checks again.
        return;
    }
    // Checked again because the fields may have changed since the button was first reached.
    if (!BCONFEnter())
        return;
    try {
        WriteCompanyRecord(ctx_, ctx_.CompanyEdit, false); // a new password is always typed here
        // Reached only once the write has succeeded, so CompanyStored never takes data that failed
        // to reach the file.
        ctx_.CompanyStored = ctx_.CompanyEdit;
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        // The dialog stays open with the typed values, so the user can confirm again.
        return;
    }
    accept();
}

void TFCAMBIAPSW::BABBANDONAClick()
{
    // Nothing is written and CompanyStored is untouched, even if CompanyEdit was already built
    // when the confirm button was reached.
    reject();
}

} // namespace tables
