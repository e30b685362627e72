/*
 * Edits the single mailbox account: FormShow loads it into the widgets, and BCONFClick collects
 * the widgets into a new MailAccount and saves it. The ports travel as positions in the radio
 * groups, not as port numbers, so the order of the items is part of the stored format. The dialog
 * is accepted only after a successful save; abandoning it writes nothing.
 */
#include "plant/TFACCOUNT_MAIL.h"

#include "kit/EntryKit.h"
#include "plant/PlantAccounts.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/IoError.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plant {

namespace {

const char* const kCaption = "Impostazioni della casella di posta elettronica";

// N ties the captions to the button array, so a different number of items does not compile. Each
// button's id is its index, which is what checkedId() returns later; the second SMTP item gets id
// 1 and the object name INTERI_0_1. The box is the Qt parent of the group, the layout and the
// buttons, and deletes them with itself.
template <std::size_t N>
QGroupBox* RadioGroup(QWidget* parent, const char* name, const QString& caption, const char* const (&items)[N],
                      std::array<QRadioButton*, N>& buttons, QButtonGroup*& group)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    group = new QButtonGroup(box);
    auto* layout = new QHBoxLayout(box);
    for (std::size_t i = 0; i < N; ++i) {
        buttons[i] = new QRadioButton(QString::fromLatin1(items[i]), box);
        buttons[i]->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
        group->addButton(buttons[i], static_cast<int>(i));
        layout->addWidget(buttons[i]);
    }
    kit::RadioGroupKeys(group);
    return box;
}

} // namespace

TFACCOUNT_MAIL::TFACCOUNT_MAIL(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FACCOUNT_MAIL"));
    setWindowTitle(QString::fromLatin1(kCaption));
    const auto edit = [this](const char* name, int length) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(length);
        kit::MoveFocusOnEnter(e);
        return e;
    };
    ST1250_0 = edit("ST1250_0", 40);
    ST1250_0->setToolTip(QStringLiteral("Indicare il nome del server SMTP"));
    kit::ForceLowerCase(ST1250_0);
    ST1250_1 = edit("ST1250_1", 40);
    ST1250_2 = edit("ST1250_2", 200);
    kit::ForceLowerCase(ST1250_2);
    ST1250_3 = edit("ST1250_3", 50);
    ST1250_3->setEchoMode(QLineEdit::Password);
    // Position is what gets stored: 0, 1 and 2 stand for 25, 465 and 587, and for IMAP 0 and 1
    // stand for 143 and 993. Inserting or reordering entries would change the meaning of accounts
    // already saved. The arrays can be local because their texts are copied into the buttons.
    const char* const smtpPorts[] = {"25", "465", "587"};
    const char* const imapPorts[] = {"143", "993"};
    INTERI_0 = RadioGroup(this, "INTERI_0", QStringLiteral("Porta SMTP per i messaggi in USCITA"), smtpPorts,
                          INTERI_0Items, smtpPorts_);
    INTERI_1 = RadioGroup(this, "INTERI_1", QStringLiteral("Porta IMAP per i messaggi in ARRIVO"), imapPorts,
                          INTERI_1Items, imapPorts_);
    INTERI_2 = new QCheckBox(QStringLiteral("il server richiede una connessione crittografata (SSL)"), this);
    INTERI_2->setObjectName(QStringLiteral("INTERI_2"));
    INTERI_3 = new QCheckBox(QStringLiteral("il server richiede l'autenticazione"), this);
    INTERI_3->setObjectName(QStringLiteral("INTERI_3"));
    kit::MoveFocusOnEnter(INTERI_2);
    kit::MoveFocusOnEnter(INTERI_3);
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    SpeedButton3 = kit::MakeButton(this, "SpeedButton3", "&Abbandona");

    auto* heading = new QLabel(QString::fromLatin1(kCaption), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("SMTP server di posta in uscita"), ST1250_0);
    form->addRow(QStringLiteral("IMAP server di posta in arrivo"), ST1250_1);
    form->addRow(QStringLiteral("Indirizzo della casella di posta"), ST1250_2);
    form->addRow(QStringLiteral("Password della casella di posta"), ST1250_3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(SpeedButton3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(INTERI_0);
    layout->addWidget(INTERI_1);
    layout->addWidget(INTERI_2);
    layout->addWidget(INTERI_3);
    layout->addLayout(buttons);
    // The zero height is raised to the minimum the layout needs, so only the width is really
    // chosen here.
    resize(520, 0);

    connect(BCONF, &QPushButton::clicked, this, &TFACCOUNT_MAIL::BCONFClick);
    connect(SpeedButton3, &QPushButton::clicked, this, &TFACCOUNT_MAIL::SpeedButton3Click);
}

TFACCOUNT_MAIL::~TFACCOUNT_MAIL() = default;

void TFACCOUNT_MAIL::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show requested by the program reloads the account. Reloading when the window system
    // restores the window would overwrite what the user has typed.
    if (!event->spontaneous())
        FormShow();
}

void TFACCOUNT_MAIL::FormShow()
{
    MailAccount account; // the initial choices: 465, 993, both boxes checked
    try {
        // With no account filed, the defaults are used. If loading throws, the assignment does not
        // happen, so the form below is filled with the same defaults after the message.
        account = LoadMailAccount(ctx_).value_or(MailAccount{});
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    ST1250_0->setText(account.smtpServer);
    ST1250_1->setText(account.imapServer);
    ST1250_2->setText(account.address);
    ST1250_3->setText(account.password);
    // The stored index is checked before it is used on the array. A value outside 0 to 2, such as
    // 7 or -1, selects item 1, port 465.
    INTERI_0Items[account.smtpPort >= 0 && account.smtpPort <= 2 ? account.smtpPort : 1]->setChecked(true);
    // Just 0 selects port 143; every other stored value selects 993, which also keeps the index
    // within the two buttons.
    INTERI_1Items[account.imapPort == 0 ? 0 : 1]->setChecked(true);
    INTERI_2->setChecked(account.encrypted);
    INTERI_3->setChecked(account.authenticate);
    ST1250_0->setFocus();
}

void TFACCOUNT_MAIL::BCONFClick()
{
    MailAccount account;
    // The texts are trimmed, the password included, so spaces at either end are not kept.
    account.smtpServer = ST1250_0->text().trimmed();
    account.imapServer = ST1250_1->text().trimmed();
    account.address = ST1250_2->text().trimmed();
    account.password = ST1250_3->text().trimmed();
    // checkedId() is -1 when no button is checked; max turns that into 0, the first port of the
    // group, so a negative index is not stored.
    account.smtpPort = std::max(0, smtpPorts_->checkedId());
    account.imapPort = std::max(0, imapPorts_->checkedId());
    account.encrypted = INTERI_2->isChecked();
    account.authenticate = INTERI_3->isChecked();
    // If saving fails, the return keeps the dialog open with the entries intact, and the user can
    // try again or abandon.
    try {
        SaveMailAccount(ctx_, account);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }
    accept();
}

void TFACCOUNT_MAIL::SpeedButton3Click()
{
    reject();
}

} // namespace plant
