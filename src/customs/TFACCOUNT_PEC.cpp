/*
 * Edits the certified mail account and the picture of the handwritten signature, and stores both.
 * Each time the program shows the dialog, FormShow loads the saved account and picture into the
 * widgets. CheckFields validates the text fields, both when the focus reaches the confirm button
 * and again on the click. BCONFClick then gathers the widgets into a PecAccount, saves it, and
 * writes the picture held in signature_. Until that click, nothing chosen here reaches the disk.
 */
#include "customs/TFACCOUNT_PEC.h"

#include "customs/PecAccount.h"
#include "kit/EntryKit.h"
#include "platform/MailAddress.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/IoError.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QVBoxLayout>

namespace customs {

namespace {

// The limit holds for text set by the program too: a stored value longer than 250 characters is
// cut when FormShow puts it into its field.
constexpr int kFieldLength = 250;
constexpr int kPreviewHeight = 90;
constexpr int kPreviewMaxWidth = 180;

// The one path used both to read the picture on show and to write it on confirmation, so the two
// cannot drift apart.
QString signatureFile(const store::Context& ctx)
{
    return store::PathText(ctx.DataFolder / "FIRMA.BMP");
}

} // namespace

TFACCOUNT_PEC::TFACCOUNT_PEC(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FACCOUNT_PEC"));
    setWindowTitle(QStringLiteral("Impostazione dell'account della PEC"));

    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(kFieldLength);
        kit::MoveFocusOnEnter(e);
        return e;
    };
    const auto check = [this](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        kit::MoveFocusOnEnter(c);
        return c;
    };

    ST1250_0 = edit("ST1250_0");
    kit::ForceLowerCase(ST1250_0);
    ST1250_1 = edit("ST1250_1");
    st1250_2 = edit("st1250_2");
    st1250_2->setEchoMode(QLineEdit::Password);
    ST1250_3 = edit("ST1250_3");

    INTERI_0 = new QGroupBox(QStringLiteral("Porta per i messaggi in uscita"), this);
    INTERI_0->setObjectName(QStringLiteral("INTERI_0"));
    ports_ = new QButtonGroup(this);
    auto* portsLayout = new QHBoxLayout(INTERI_0);
    // The position in this list is the button's id and also the value kept in PecAccount::port: 0
    // stands for 25, 1 for 465, 2 for 587. Reordering the captions would change the meaning of
    // settings already saved.
    const char* const portCaptions[] = {"25", "465", "587"};
    for (int i = 0; i < 3; ++i) {
        INTERI_0Items[i] = new QRadioButton(QString::fromLatin1(portCaptions[i]), INTERI_0);
        INTERI_0Items[i]->setObjectName(QStringLiteral("INTERI_0_%1").arg(i));
        ports_->addButton(INTERI_0Items[i], i);
        portsLayout->addWidget(INTERI_0Items[i]);
    }
    INTERI_1 = check("INTERI_1", QStringLiteral("il server richiede una connessione crittografata (SSL)"));
    INTERI_2 = check("INTERI_2", QStringLiteral("il server richiede l'autenticazione"));
    INTERI_3 = check("INTERI_3", QStringLiteral("Invia la copia della PEC anche al proprio indirizzo"));
    // Without TLS the password would travel in clear: the program then never logs in.
    LSENZATLS = new QLabel(QStringLiteral("Senza connessione crittografata la PEC viene inviata senza autenticazione: "
                                          "la password non viene mai trasmessa in chiaro."),
                           this);
    LSENZATLS->setObjectName(QStringLiteral("LSENZATLS"));
    LSENZATLS->setWordWrap(true);

    RSMTP = new QGroupBox(QStringLiteral("SMTP comuni"), this);
    RSMTP->setObjectName(QStringLiteral("RSMTP"));
    providers_ = new QButtonGroup(this);
    auto* providersLayout = new QVBoxLayout(RSMTP);
    // The ids follow this order too, and RSMTPClick depends on it: 0 is Aruba, 1 is Legalmail.
    const char* const providerCaptions[] = {"Aruba", "Legalmail"};
    for (int i = 0; i < 2; ++i) {
        RSMTPItems[i] = new QRadioButton(QString::fromLatin1(providerCaptions[i]), RSMTP);
        RSMTPItems[i]->setObjectName(QStringLiteral("RSMTP_%1").arg(i));
        providers_->addButton(RSMTPItems[i], i);
        providersLayout->addWidget(RSMTPItems[i]);
    }

    IMMAGINE = new QLabel(this);
    IMMAGINE->setObjectName(QStringLiteral("IMMAGINE"));
    IMMAGINE->setFixedSize(kPreviewMaxWidth, kPreviewHeight);
    IMMAGINE->setFrameShape(QFrame::Box);
    IMMAGINE->setAlignment(Qt::AlignCenter);
    BIMMAGINE = kit::MakeButton(this, "BIMMAGINE",
                                "Carica la scansione della firma autografa da apporre sull'allegato\n(solo formato BMP)");
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");

    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* own = new QGroupBox(QStringLiteral("PEC del Birrificio "), this);
    auto* ownLayout = new QGridLayout(own);
    ownLayout->addWidget(label(QStringLiteral("SMTP server di PEC del Birrificio (") + QString::fromLatin1(kArubaSmtp)
                                   + u')', ST1250_0), 0, 0);
    ownLayout->addWidget(ST1250_0, 1, 0);
    ownLayout->addWidget(RSMTP, 0, 1, 2, 1);
    ownLayout->addWidget(label(QStringLiteral("Indirizzo PEC del Birrificio"), ST1250_1), 2, 0);
    ownLayout->addWidget(ST1250_1, 3, 0, 1, 2);
    ownLayout->addWidget(label(QStringLiteral("Password della casella PEC"), st1250_2), 4, 0);
    ownLayout->addWidget(st1250_2, 5, 0);
    ownLayout->addWidget(INTERI_0, 6, 0, 1, 2);
    ownLayout->addWidget(INTERI_1, 7, 0, 1, 2);
    ownLayout->addWidget(LSENZATLS, 8, 0, 1, 2);
    ownLayout->addWidget(INTERI_2, 9, 0, 1, 2);
    ownLayout->addWidget(INTERI_3, 10, 0, 1, 2);

    auto* customs = new QGroupBox(QStringLiteral("indirizzo PEC della Dogana destinataria "), this);
    auto* customsLayout = new QVBoxLayout(customs);
    customsLayout->addWidget(label(QStringLiteral("indirizzi destinatari, nel caso di più indirizzi separarli con il "
                                                  "carattere \"virgola\""),
                                   ST1250_3));
    customsLayout->addWidget(ST1250_3);

    auto* picture = new QHBoxLayout;
    picture->addWidget(IMMAGINE);
    picture->addWidget(BIMMAGINE);
    picture->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(own);
    layout->addWidget(customs);
    layout->addLayout(picture);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    resize(620, 0);

    // Enter moves from field to field on to CONFERMA. Enter after the server goes to the address,
    // passing over the providers' presets, which Tab reaches: an address typed after that Enter
    // must never fall on a choice and be lost. The signature's file dialog comes last, after the
    // buttons: an Enter typed ahead after the password must never open it, nor put a secret typed
    // blind into its file name.
    QWidget* order[] = {ST1250_0, RSMTPItems[0], RSMTPItems[1], ST1250_1, st1250_2, INTERI_0Items[0], INTERI_0Items[1],
                        INTERI_0Items[2], INTERI_1, INTERI_2, INTERI_3, ST1250_3, BCONF, BABBANDONA, BIMMAGINE};
    // Each call places the second widget right after the first, so the pairs must be linked from
    // front to back for the whole chain to hold.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    kit::MoveFocusOnEnter(ST1250_0, ST1250_1);

    kit::RadioGroupKeys(ports_);
    kit::RadioGroupKeys(providers_, [this] { RSMTPClick(providers_->checkedId()); });
    // idClicked answers to the user's click and not to setChecked, so clearing the presets in
    // FormShow does not overwrite the loaded server. The line above covers a choice made with the
    // keys.
    connect(providers_, &QButtonGroup::idClicked, this, &TFACCOUNT_PEC::RSMTPClick);
    connect(INTERI_1, &QCheckBox::toggled, this, [this] { INTERI_1Click(); });
    connect(BIMMAGINE, &QPushButton::clicked, this, &TFACCOUNT_PEC::BIMMAGINEClick);
    connect(BCONF, &QPushButton::clicked, this, &TFACCOUNT_PEC::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFACCOUNT_PEC::BABBANDONAClick);
    // The returned field is not needed here: CheckFields has already moved the focus back to the
    // faulty one.
    kit::OnConfirmReached(this, BCONF, [this] { CheckFields(); });
}

TFACCOUNT_PEC::~TFACCOUNT_PEC() = default;

void TFACCOUNT_PEC::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored. Loading again then would throw away what the user has typed.
    if (!event->spontaneous())
        FormShow();
}

void TFACCOUNT_PEC::showSignature(const QImage& picture)
{
    // Keeps the picture at full size, since this is what gets saved; the scaling below serves the
    // preview alone.
    signature_ = picture;
    if (picture.isNull()) {
        IMMAGINE->clear();
        return;
    }
    // The box's height, the picture's proportions, at most the box's width.
    QSize size = picture.size().scaled(QSize(QWIDGETSIZE_MAX, kPreviewHeight), Qt::KeepAspectRatio);
    // A 400x100 picture first becomes 360x90, too wide for the box, and is then fitted to 180x45.
    // A 100x100 one becomes 90x90 and needs no second step.
    if (size.width() > kPreviewMaxWidth)
        size = picture.size().scaled(QSize(kPreviewMaxWidth, kPreviewHeight), Qt::KeepAspectRatio);
    IMMAGINE->setPixmap(QPixmap::fromImage(picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void TFACCOUNT_PEC::FormShow()
{
    showSignature(QImage(signatureFile(ctx_), "BMP")); // a missing or unreadable picture shows nothing

    // If loading throws, the account keeps its default values. The dialog then opens with those
    // after the message, just as it does when no account has been saved.
    PecAccount account;
    try {
        account = LoadPecAccount(ctx_).value_or(PecAccount{});
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    ST1250_0->setText(account.server);
    ST1250_1->setText(account.address);
    st1250_2->setText(account.password);
    ST1250_3->setText(account.recipients);
    // A stored index outside 0 to 2 falls back to 1, port 465, so the array is never read out of
    // bounds and one port is always chosen.
    INTERI_0Items[account.port >= 0 && account.port <= 2 ? account.port : 1]->setChecked(true);
    INTERI_1->setChecked(account.encrypted);
    INTERI_2->setChecked(account.authenticate);
    INTERI_3->setChecked(account.copyToSelf);
    // An exclusive group refuses to uncheck its chosen button, so exclusivity is lifted while both
    // are cleared. The preset is not part of the account, hence none appears chosen on opening,
    // even if the server matches one.
    providers_->setExclusive(false);
    for (QRadioButton* r : RSMTPItems)
        r->setChecked(false);
    providers_->setExclusive(true);
    // The toggled signal stays silent when setChecked does not change the state, so the notice
    // about the missing encryption is brought up to date by hand.
    INTERI_1Click();
    ST1250_0->setFocus();
}

void TFACCOUNT_PEC::INTERI_1Click()
{
    LSENZATLS->setVisible(!INTERI_1->isChecked());
}

// Tests the fields from top to bottom and stops at the first faulty one, so the user is led
// through the errors one at a time. Spaces around the server, the address and the password are
// ignored, as they are when saving.
QWidget* TFACCOUNT_PEC::CheckFields()
{
    const QString server = ST1250_0->text().trimmed();
    const QString password = st1250_2->text().trimmed();
    QWidget* faulty = nullptr;
    const std::optional<platform::HostAndPort> address = platform::SplitHostPort(server, 0);
    // The comparison turns away an empty server and one starting with a character that sorts
    // before the dot, such as a hyphen. The host is read only once the split has succeeded; the
    // port part is not examined here.
    if (server < QLatin1String(".") || !address || !platform::IsHostName(address->host))
        faulty = ST1250_0;
    else if (!platform::IsMailAddress(ST1250_1->text().trimmed()))
        faulty = ST1250_1;
    else if (password < QLatin1String("!"))
        faulty = st1250_2;
    else if (!ST1250_3->text().contains(u'@'))
        faulty = ST1250_3;
    else {
        const QStringList recipients = platform::SplitAddressList(ST1250_3->text());
        for (const QString& r : recipients)
            if (!platform::IsMailAddress(r))
                faulty = ST1250_3;
    }
    if (faulty)
        faulty->setFocus();
    return faulty;
}

// The account is saved before the picture. If the account fails, the dialog stays open and the
// picture is not written; if only the picture fails, a message appears but the dialog still
// closes, with the account already saved.
void TFACCOUNT_PEC::BCONFClick()
{
    if (CheckFields())
        return;
    PecAccount account;
    account.server = ST1250_0->text().trimmed();
    account.address = ST1250_1->text().trimmed();
    account.password = st1250_2->text().trimmed();
    account.recipients = ST1250_3->text().trimmed();
    // checkedId returns -1 when no button is checked; that becomes 0, the first port, and not a
    // negative index.
    account.port = std::max(0, ports_->checkedId());
    account.encrypted = INTERI_1->isChecked();
    account.authenticate = INTERI_2->isChecked();
    account.copyToSelf = INTERI_3->isChecked();
    try {
        SavePecAccount(ctx_, account);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }
    // With no picture in memory the file on disk is left alone, so confirming never deletes a
    // signature.
    if (!signature_.isNull()) {
        // QSaveFile writes to a temporary file and replaces the old one only on commit. If an
        // earlier step fails, commit is skipped and the previous picture survives.
        QSaveFile file(signatureFile(ctx_));
        if (!file.open(QIODevice::WriteOnly) || !signature_.save(&file, "BMP") || !file.commit())
            ctx_.prompt().showMessage(QStringLiteral("SCANSIONE FIRMA NON VALIDA"));
    }
    accept();
}

// Writes nothing; a picture chosen but not confirmed is dropped at the next show, when FormShow
// reads the file again.
void TFACCOUNT_PEC::BABBANDONAClick()
{
    reject();
}

void TFACCOUNT_PEC::RSMTPClick(int provider)
{
    // Replaces whatever server was typed. Every id other than 0 gives Legalmail, so a third
    // provider would need its own case here.
    ST1250_0->setText(QString::fromLatin1(provider == 0 ? kArubaSmtp : kLegalmailSmtp));
}

void TFACCOUNT_PEC::BIMMAGINEClick()
{
    const QString chosen = ctx_.prompt().chooseOpenFile(BIMMAGINE->text(), store::PathText(ctx_.DataFolder),
                                                        QStringLiteral("bitmap (*.bmp)"));
    if (chosen.isEmpty())
        return;
    // Only the last extension counts, in either case: "firma.Bmp" passes, "firma.bmp.png" does
    // not.
    if (QStringLiteral(".") + QFileInfo(chosen).suffix().toUpper() != QLatin1String(".BMP")) {
        ctx_.prompt().showMessage(QStringLiteral("SONO AMMESSE SOLO IMMAGINI DI TIPO BITMAP"));
        return;
    }
    const QImage picture(chosen, "BMP");
    // The right extension does not prove that the content can be read. As with the earlier
    // returns, the picture shown before stays in place.
    if (picture.isNull()) {
        ctx_.prompt().showMessage(QStringLiteral("IMMAGINE NON VALIDA"));
        return;
    }
    showSignature(picture);
}

} // namespace customs
