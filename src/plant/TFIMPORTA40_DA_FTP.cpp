/*
 * Downloads a machine's data from an FTP server, for either the labeller or the bottling line.
 * FormShow settles the machine in mode_ and loads the account kept for it; BCONFClick saves the
 * edited account under the same mode, then starts the import and shows its lines in RISULTATO. The
 * account is saved before the transfer, so the settings survive a failed import. imported_ and the
 * hidden confirm button limit the import to one attempt per showing, and the dialog stays open
 * afterwards so the result can be read.
 */
#include "plant/TFIMPORTA40_DA_FTP.h"

#include "kit/EntryKit.h"
#include "plant/FtpImport.h"
#include "plant/PlantAccounts.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/IoError.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plant {

TFIMPORTA40_DA_FTP::TFIMPORTA40_DA_FTP(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FIMPORTA40_DA_FTP"));
    const auto edit = [this](const char* name, int length) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(length);
        kit::MoveFocusOnEnter(e);
        return e;
    };
    ST0 = edit("ST0", 200);
    ST1 = edit("ST1", 60);
    ST2 = edit("ST2", 60);
    ST2->setEchoMode(QLineEdit::Password);
    ST3 = edit("ST3", 200);
    FTPSEMPLICE = new QCheckBox(QStringLiteral("il server accetta solo FTP senza crittografia (password in chiaro)"), this);
    kit::MoveFocusOnEnter(FTPSEMPLICE);
    FTPSEMPLICE->setObjectName(QStringLiteral("FTPSEMPLICE"));
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    SpeedButton1 = kit::MakeButton(this, "SpeedButton1", "&Abbandona");
    RISULTATO = new QPlainTextEdit(this);
    RISULTATO->setObjectName(QStringLiteral("RISULTATO"));
    RISULTATO->setReadOnly(true);
    RISULTATO->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Importazione dal Server FTP:"), ST0);
    form->addRow(QStringLiteral("Nome utente"), ST1);
    form->addRow(QStringLiteral("Password"), ST2);
    form->addRow(QStringLiteral("Path dei dati"), ST3);
    form->addRow(QString(), FTPSEMPLICE);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(SpeedButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The stretch factor gives the result box the spare height when the window grows.
    layout->addWidget(RISULTATO, 1);
    resize(640, 480);

    connect(BCONF, &QPushButton::clicked, this, &TFIMPORTA40_DA_FTP::BCONFClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFIMPORTA40_DA_FTP::SpeedButton1Click);
}

TFIMPORTA40_DA_FTP::~TFIMPORTA40_DA_FTP() = default;

void TFIMPORTA40_DA_FTP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event from the window system, such as a restore after minimising, must not reset the
    // form: it would clear the results and allow a second import.
    if (!event->spontaneous())
        FormShow();
}

void TFIMPORTA40_DA_FTP::FormShow()
{
    // Any letter other than E falls back to I, the bottling line. The choice is copied into mode_,
    // so loading, saving and importing all refer to the same machine even if the context's letter
    // changes while the dialog is open.
    mode_ = ctx_.ModeLetter == u"E" ? QStringLiteral("E") : QStringLiteral("I");
    setWindowTitle(mode_ == u"E" ? QStringLiteral("Importa i dati dell'etichettatrice 4.0.")
                                 : QStringLiteral("Importa i dati dell'imbottigliatrice 4.0."));
    imported_ = false;
    BCONF->setVisible(true);
    RISULTATO->clear();
    FtpAccount account;
    try {
        // When no account is filed, or loading throws, the fields are filled from an account with
        // default values.
        account = LoadFtpAccount(ctx_, mode_).value_or(FtpAccount{});
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    ST0->setText(account.host.trimmed());
    ST1->setText(account.user.trimmed());
    ST2->setText(account.password.trimmed());
    ST3->setText(account.folder.trimmed());
    FTPSEMPLICE->setChecked(account.plainFtp);
    ST0->setFocus();
}

void TFIMPORTA40_DA_FTP::BCONFClick()
{
    FtpAccount account;
    account.host = ST0->text().trimmed();
    account.user = ST1->text().trimmed();
    account.password = ST2->text().trimmed();
    account.folder = ST3->text().trimmed();
    account.plainFtp = FTPSEMPLICE->isChecked();
    // A failed save ends the click before imported_ is set and the button is hidden, so the user
    // can confirm again.
    try {
        SaveFtpAccount(ctx_, mode_, account);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }
    RISULTATO->clear();
    // Hiding the button does not prevent a direct call to this public method. A further call still
    // saves the account and clears the result box, but does not import again.
    if (imported_)
        return;
    // Set before the transfer starts, so an import that fails also counts as the one attempt;
    // showing the dialog again resets it.
    imported_ = true;
    BCONF->setVisible(false);
    kit::WaitCursor wait;
    try {
        RunFtpImport(ctx_, mode_ == u"E" ? FtpMachine::Labeller : FtpMachine::BottlingLine, account,
                     [this](const QString& line) { RISULTATO->appendPlainText(line); });
    } catch (const store::IoError& error) {
        // Unlike a cursor declared inside the try block, this one lives until the end of the
        // method, so it has to be restored by hand before the message is shown. Lines already
        // received stay in the result box.
        wait.restore();
        ctx_.prompt().showMessage(error.text());
    }
}

void TFIMPORTA40_DA_FTP::SpeedButton1Click()
{
    reject();
}

} // namespace plant
