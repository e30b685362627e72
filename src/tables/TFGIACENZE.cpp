/*
 * Takes a year from the user, computes that year's opening stocks from the registers folder and
 * lists the result in a read-only memo. Each showing starts in FormShow, which puts the current
 * year in the field. The year is judged twice by the same store check: in LANNOExit when the field
 * is left, and again in BCONFClick, which alone runs the computation. Both copy the field's text
 * into the shared WorkingYear first, even when the year is then refused. A successful run hides
 * the confirm button until the next showing.
 */
#include "tables/TFGIACENZE.h"

#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/OpeningStocks.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tables {

namespace {

const QString kNotYetAllowed =
    QStringLiteral("Il calcolo delle giacenze per l'anno indicato non è ancora consentito");


} // namespace

TFGIACENZE::TFGIACENZE(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FGIACENZE"));

    LABELANNO = new QLabel(QStringLiteral("Calcola le giacenze all'inizio dell'anno:"), this);
    LANNO = new QLineEdit(this);
    SPIEGAZIONE1 = new QLabel(
        QStringLiteral("Saranno memorizzate le giacenze da considerare come riporti iniziali per l'anno indicato. "), this);
    SPIEGAZIONE2 = new QLabel(
        QStringLiteral("L'operazione deve essere ripetuta nel caso di aggiornamenti riferiti ad anni precedenti "), this);
    RIPORTI = new QPlainTextEdit(this);
    BCONF = new QPushButton(QStringLiteral("&CONFERMA"), this);
    BABBANDONA = new QPushButton(QStringLiteral("&Abbandona"), this);

    LABELANNO->setObjectName(QStringLiteral("LABELANNO"));
    LANNO->setObjectName(QStringLiteral("LANNO"));
    SPIEGAZIONE1->setObjectName(QStringLiteral("SPIEGAZIONE1"));
    SPIEGAZIONE2->setObjectName(QStringLiteral("SPIEGAZIONE2"));
    RIPORTI->setObjectName(QStringLiteral("RIPORTI"));
    BCONF->setObjectName(QStringLiteral("BCONF"));
    BABBANDONA->setObjectName(QStringLiteral("BABBANDONA"));

    LABELANNO->setBuddy(LANNO);
    LANNO->setMaxLength(4);
    // Measured on five digits although the field takes four, so a whole year fits with room to
    // spare.
    LANNO->setFixedWidth(LANNO->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    kit::AcceptDigits(LANNO);
    kit::MoveFocusOnEnter(LANNO);

    RIPORTI->setReadOnly(true);
    RIPORTI->setLineWrapMode(QPlainTextEdit::NoWrap);
    RIPORTI->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RIPORTI->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Wide enough for the separator lines between the sections.
    RIPORTI->setMinimumWidth(RIPORTI->fontMetrics().horizontalAdvance(QString(85, u'=')) + 48);
    RIPORTI->setMinimumHeight(300);

    auto* year = new QHBoxLayout;
    year->addWidget(LABELANNO);
    year->addWidget(LANNO);
    year->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BCONF);
    buttons->addStretch();
    buttons->addWidget(BABBANDONA);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(year);
    layout->addWidget(SPIEGAZIONE1);
    layout->addWidget(SPIEGAZIONE2);
    layout->addWidget(RIPORTI, 1);
    layout->addLayout(buttons);

    // Year, Enter, Enter: the year moves on to "CONFERMA", which Enter presses.
    setTabOrder(LANNO, BCONF);
    setTabOrder(BCONF, BABBANDONA);
    setTabOrder(BABBANDONA, RIPORTI);
    BCONF->setAutoDefault(true);
    BABBANDONA->setAutoDefault(false);

    exits_ = new kit::FieldExits(this);
    exits_->on(LANNO, [this](QWidget* next) {
        // Leaving the screen needs no word about the year.
        if (next != BABBANDONA)
            LANNOExit();
    });
    // textEdited comes only from the user's typing, not from setText, so FormShow has to reset the
    // flag itself.
    connect(LANNO, &QLineEdit::textEdited, this, [this] { refusalShown_ = false; });
    connect(BCONF, &QPushButton::clicked, this, &TFGIACENZE::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFGIACENZE::BABBANDONAClick);
}

TFGIACENZE::~TFGIACENZE() = default;

void TFGIACENZE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored; a reset then would wipe the year typed and the stocks listed.
    if (!event->spontaneous())
        FormShow();
}

int TFGIACENZE::currentYear() const
{
    return store::YearText(ctx_.today()).toInt();
}

void TFGIACENZE::FormShow()
{
    // Holds back the year check for the whole reset, so that filling the field and moving the
    // focus cannot bring up a refusal.
    const kit::SuspendedExits suspended(exits_);
    LANNO->setText(QString::number(currentYear()));
    ctx_.WorkingYear = LANNO->text();
    RIPORTI->clear();
    BCONF->show();
    refusalShown_ = false;
    LANNO->setFocus();
}

bool TFGIACENZE::LANNOExit()
{
    ctx_.WorkingYear = LANNO->text();
    const store::OpeningStocksYear check =
        store::CheckOpeningStocksYear(store::OpeningStocksYearFromText(LANNO->text()), currentYear());
    // Of the refusals only NotYetAllowed has a message; any other one just sends the focus back to
    // the field.
    if (check == store::OpeningStocksYear::Allowed)
        return true;
    if (check == store::OpeningStocksYear::NotYetAllowed) {
        ctx_.prompt().showMessage(kNotYetAllowed);
        refusalShown_ = true;
    }
    LANNO->setFocus();
    return false;
}

void TFGIACENZE::BCONFClick()
{
    // Hidden means that the stocks were already computed in this showing, so a further call does
    // nothing.
    if (BCONF->isHidden())
        return;
    // A click that follows the refusal of the field it left needs no second message.
    const bool refusalShown = refusalShown_;
    // The flag excuses one click only: it is copied and cleared here, and a later press that no
    // refusal at the field preceded shows the message itself.
    refusalShown_ = false;
    ctx_.WorkingYear = LANNO->text();
    const int year = store::OpeningStocksYearFromText(LANNO->text());
    const store::OpeningStocksYear check = store::CheckOpeningStocksYear(year, currentYear());
    if (check != store::OpeningStocksYear::Allowed) {
        if (check == store::OpeningStocksYear::NotYetAllowed && !refusalShown)
            ctx_.prompt().showMessage(kNotYetAllowed);
        LANNO->setFocus();
        return;
    }

    // The packaged product is shown only where the excise is paid at sale.
    const bool suspendedRegime = ctx_.CompanyData.TIPOIN.toQString().trimmed() == QStringLiteral("S");
    // Declared outside the try so that the catch block can also restore the pointer before its
    // message opens.
    kit::WaitCursor wait;
    try {
        const QStringList memo = store::ComputeOpeningStocks(ctx_.RegistersFolder, year, suspendedRegime);
        RIPORTI->setPlainText(memo.join(u'\n'));
    } catch (const store::IoError& error) {
        // The files written before the failure stay; "CONFERMA" stays, to try again.
        wait.restore();
        ctx_.prompt().showMessage(error.text());
        return;
    }
    wait.restore();
    // The focus moves before the button is hidden; otherwise Qt would choose by itself where the
    // focus of the vanishing button goes.
    BABBANDONA->setFocus();
    BCONF->hide();
}

void TFGIACENZE::BABBANDONAClick()
{
    reject();
}

} // namespace tables
