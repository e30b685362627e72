/*
 * Edits three web addresses: the production service, the training service and the customs agency's
 * home page. Each showing loads them from the settings into the fields, and CONFERMA writes all
 * three back together before closing. Nothing is stored until then, so Abbandona simply drops what
 * was typed. The texts are saved as they stand: no check is made here on their form.
 */
#include "settings/TFINDWEB.h"

#include "kit/EntryKit.h"
#include "store/SettingsFiles.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/IoError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace settings {

namespace {

// Counted in characters. QLineEdit applies the limit to setText as well, so a longer stored
// address would be shown, and then saved, cut to 250.
constexpr int kAddressLength = 250;

// Works on a copy of the label's font, since a widget's font changes only through setFont. The
// label belongs to the parent passed in, which deletes it.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

TFINDWEB::TFINDWEB(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FINDWEB"));
    setWindowTitle(QStringLiteral("Indirizzi Web"));
    // Only the width matters: the layout raises the zero height to the minimum its contents need.
    resize(720, 0);

    LREALE = heading(QStringLiteral("AMBIENTE REALE"), this);
    LLE3 = new QLabel(QStringLiteral("E.D.I. Ambiente Telematico Doganale (REALE)"), this);
    LE3 = new QLineEdit(this);
    LPROVA = heading(QStringLiteral("AMBIENTE DI ADDESTRAMENTO / PROVA"), this);
    LLE5 = new QLabel(QStringLiteral("Ambiente di Addestramento (PROVA)"), this);
    LE5 = new QLineEdit(this);
    LLE7 = new QLabel(QStringLiteral("Pagina iniziale del sito dell'Agenzia delle Dogane"), this);
    LE7 = new QLineEdit(this);
    BCONF = new QPushButton(QStringLiteral("&CONFERMA"), this);
    BABBANDONA = new QPushButton(QStringLiteral("&Abbandona"), this);

    LREALE->setObjectName(QStringLiteral("LREALE"));
    LLE3->setObjectName(QStringLiteral("LLE3"));
    LE3->setObjectName(QStringLiteral("LE3"));
    LPROVA->setObjectName(QStringLiteral("LPROVA"));
    LLE5->setObjectName(QStringLiteral("LLE5"));
    LE5->setObjectName(QStringLiteral("LE5"));
    LLE7->setObjectName(QStringLiteral("LLE7"));
    LE7->setObjectName(QStringLiteral("LE7"));
    BCONF->setObjectName(QStringLiteral("BCONF"));
    BABBANDONA->setObjectName(QStringLiteral("BABBANDONA"));

    LLE3->setBuddy(LE3);
    LLE5->setBuddy(LE5);
    LLE7->setBuddy(LE7);
    for (QLineEdit* field : {LE3, LE5, LE7}) {
        field->setMaxLength(kAddressLength);
        kit::MoveFocusOnEnter(field);
    }
    for (QPushButton* button : {BCONF, BABBANDONA}) {
        kit::PressOnEnter(button);
        // Without this, QDialog could treat a button as the default and Enter in an address field
        // would press it.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LREALE);
    layout->addWidget(LLE3);
    layout->addWidget(LE3);
    layout->addSpacing(16);
    layout->addWidget(LPROVA);
    layout->addWidget(LLE5);
    layout->addWidget(LE5);
    layout->addSpacing(16);
    layout->addWidget(LLE7);
    layout->addWidget(LE7);
    layout->addSpacing(16);
    // Takes up any extra height when the dialog is enlarged, which keeps the fields together at
    // the top and the buttons at the bottom.
    layout->addStretch();
    layout->addLayout(buttons);

    // Sets the keyboard path explicitly from the first address to the last, then to the buttons,
    // so that it does not depend on the order in which the widgets were created.
    setTabOrder(LE3, LE5);
    setTabOrder(LE5, LE7);
    setTabOrder(LE7, BCONF);
    setTabOrder(BCONF, BABBANDONA);

    connect(BCONF, &QPushButton::clicked, this, &TFINDWEB::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFINDWEB::BABBANDONAClick);
}

TFINDWEB::~TFINDWEB() = default;

void TFINDWEB::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loads only when the program shows the dialog; a restore by the window system must not
    // replace addresses being edited.
    if (!event->spontaneous())
        FormShow();
}

// The fields are filled only after the load has succeeded, so a failed read leaves them untouched.
void TFINDWEB::FormShow()
{
    try {
        const store::WebAddresses addresses = LoadWebAddresses(ctx_);
        LE3->setText(addresses.production);
        LE5->setText(addresses.test);
        LE7->setText(addresses.home);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        // Posted to the event loop because this runs inside the show event; the dialog closes once
        // that event has been handled.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    LE3->setFocus();
}

void TFINDWEB::BCONFClick()
{
    try {
        // The values are matched by position, so the order here must stay production, test, home,
        // as FormShow assigns them. An emptied field is passed on as an empty address.
        SaveWebAddresses(ctx_, {LE3->text(), LE5->text(), LE7->text()});
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        // Leaves the dialog open on failure, so the typed addresses are not lost.
        return;
    }
    accept();
}

void TFINDWEB::BABBANDONAClick()
{
    reject();
}

} // namespace settings
