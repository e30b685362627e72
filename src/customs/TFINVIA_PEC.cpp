/*
 * Turns a prepared letter into a certified mail: the letter and the mail account are loaded into
 * the widgets, the user may have to open the attachment first, and the edited subject and text are
 * then sent. Showing the dialog starts FormShow, which calls setUp and, when only the account is
 * missing, opens the account screen and calls setUp once more. letter_ and account_ carry the
 * state between these steps, and sending needs both. A store error during set-up or sending is
 * shown as a message, and then the screen closes.
 */
#include "customs/TFINVIA_PEC.h"

#include "customs/RtfTemplates.h"
#include "kit/EntryKit.h"
#include "platform/Launcher.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/IoError.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace customs {

TFINVIA_PEC::TFINVIA_PEC(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FINVIA_PEC"));
    setWindowTitle(QStringLiteral("Invia documento tramite e-mail"));

    OGGETTO = new QLineEdit(this);
    OGGETTO->setObjectName(QStringLiteral("OGGETTO"));
    kit::MoveFocusOnEnter(OGGETTO);
    TESTO = new QTextEdit(this);
    TESTO->setObjectName(QStringLiteral("TESTO"));
    // Formatting is dropped from pasted text, because BCONFClick takes the body as plain text.
    TESTO->setAcceptRichText(false);
    TESTO->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LDEST = new QLabel(this);
    LDEST->setObjectName(QStringLiteral("LDEST"));
    LDEST->setWordWrap(true);
    BMOSTRAALLEGATO = kit::MakeButton(this, "BMOSTRAALLEGATO", "Mostra l'allegato");
    LBILANCIO = new QLabel(QStringLiteral("Per attivare il pulsante e inviare la PEC è obbligatorio visualizzare l'allegato"), this);
    LBILANCIO->setObjectName(QStringLiteral("LBILANCIO"));
    LBILANCIO->setWordWrap(true);
    BCONF = kit::MakeButton(this, "BCONF", "&INVIA  PEC");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");

    auto* fields = new QGridLayout;
    auto* subjectLabel = new QLabel(QStringLiteral("Oggetto"), this);
    subjectLabel->setBuddy(OGGETTO);
    auto* bodyLabel = new QLabel(QStringLiteral("Testo"), this);
    bodyLabel->setBuddy(TESTO);
    fields->addWidget(new QLabel(QStringLiteral("Destinatario:"), this), 0, 0);
    fields->addWidget(LDEST, 0, 1);
    fields->addWidget(subjectLabel, 1, 0);
    fields->addWidget(OGGETTO, 1, 1);
    fields->addWidget(bodyLabel, 2, 0, Qt::AlignTop);
    fields->addWidget(TESTO, 2, 1);
    fields->setColumnStretch(1, 1);
    fields->setRowStretch(2, 1);

    auto* attachment = new QHBoxLayout;
    attachment->addWidget(BMOSTRAALLEGATO);
    attachment->addWidget(LBILANCIO, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(attachment);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    resize(720, 480);

    connect(BMOSTRAALLEGATO, &QPushButton::clicked, this, &TFINVIA_PEC::BMOSTRAALLEGATOClick);
    connect(BCONF, &QPushButton::clicked, this, &TFINVIA_PEC::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFINVIA_PEC::BABBANDONAClick);
}

TFINVIA_PEC::~TFINVIA_PEC() = default;

void TFINVIA_PEC::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Running FormShow then would overwrite the subject and text the user has already
    // edited.
    if (!event->spontaneous())
        FormShow();
}

// Closes through the event queue because FormShow runs inside the show event: the reject is
// carried out only once control is back in the event loop.
void TFINVIA_PEC::closeLater()
{
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

// Resets its state first, since it can run more than once per showing. FormShow tells the two
// kinds of false apart by letter_: empty means there is no document, filled means that only the
// account is missing.
bool TFINVIA_PEC::setUp()
{
    BCONF->setEnabled(true);
    TESTO->clear();
    LBILANCIO->hide();
    account_.reset();

    letter_ = PrepareLetterMail(ctx_);
    if (!letter_) {
        ctx_.prompt().showMessage(QStringLiteral("ERRORE: documento da inviare non valido"));
        return false;
    }
    BMOSTRAALLEGATO->setText(letter_->attachmentCaption);
    OGGETTO->setText(letter_->subject);
    OGGETTO->setCursorPosition(0); // a subject longer than the field shows its start, not its end
    TESTO->setPlainText(ProposedBody(*letter_));
    if (letter_->mustViewAttachment) {
        LBILANCIO->show();
        BCONF->setEnabled(false);
    }
    // Stays in the label when LoadPecAccount finds no account or throws.
    LDEST->setText(QStringLiteral("Non è stato specificato l'indirizzo mail della Dogana destinataria"));

    account_ = LoadPecAccount(ctx_);
    if (!account_)
        return false;
    LDEST->setText(account_->recipients);
    return true;
}

void TFINVIA_PEC::FormShow()
{
    try {
        if (!setUp()) {
            if (!letter_) {
                closeLater();
                return;
            }
            // No account yet: the account screen first. Leaving it without saving leaves nothing to
            // send with, so this screen closes rather than asking again and again.
            ctx_.screens().show(QStringLiteral("TFACCOUNT_PEC"));
            // The second pass also prepares the letter again and refills the fields.
            if (!setUp()) {
                closeLater();
                return;
            }
        }
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        closeLater();
        return;
    }
    TESTO->setFocus();
}

void TFINVIA_PEC::BMOSTRAALLEGATOClick()
{
    if (!letter_)
        return;
    ctx_.launcher().openUrl(QUrl::fromLocalFile(store::PathText(letter_->attachment)));
    // Lifts the block that setUp puts on sending when mustViewAttachment is set.
    BCONF->setEnabled(true);
}

void TFINVIA_PEC::BCONFClick()
{
    if (!letter_ || !account_)
        return;
    try {
        const QString body = TESTO->toPlainText();
        // Saved before the recipient check and the sending, so the user's wording is kept even if
        // no mail goes out.
        WriteBodyTemplate(letter_->bodyTemplate, body);
        if (!account_->recipients.contains(u'@')) {
            ctx_.screens().show(QStringLiteral("TFACCOUNT_PEC"));
            setUp();
            accept();
            return;
        }
        // Prevents a second press while the mail is being sent.
        BCONF->setEnabled(false);
        SendLetterMail(ctx_, *account_, *letter_, OGGETTO->text(), body);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    accept();
}

void TFINVIA_PEC::BABBANDONAClick()
{
    reject();
}

} // namespace customs
