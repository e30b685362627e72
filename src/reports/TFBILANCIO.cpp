/*
 * Runs the year-end declaration: proposes a balance date, computes six figures for it, lets the
 * user overtype them and writes the letter from the texts in the fields. Focus changes drive the
 * work, since leaving the date, moving in or out of a figure or the notes, and entering CONFERMA
 * can each call Recompute(), which skips a date it has already handled. lastComputedDate_ and
 * figuresUnread_ keep the outcome of the last computation, while closing_ silences the focus
 * handlers once the dialog is ending. A confirm fills MovChosen in the shared context, writes the
 * letter and then starts the certified mail.
 */
#include "reports/TFBILANCIO.h"

#include "customs/CertifiedMail.h"
#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Records.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace reports {

TFBILANCIO::TFBILANCIO(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FBILANCIO"));
    setWindowTitle(QStringLiteral("Bilancio di fine esercizio finanziario, da inviare obbligatoriamente entro il 31 gennaio"));
    auto* grid = new QGridLayout;
    int row = 0;
    const auto label = [&](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto add = [&](QLabel* caption, QLineEdit* field) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    const auto lineField = [&](const char* name) {
        auto* f = new QLineEdit(this);
        f->setObjectName(QString::fromLatin1(name));
        kit::MoveFocusOnEnter(f);
        return f;
    };

    // The wrapped notes caption spans both columns and would squeeze the fields to nothing: the
    // fields get room for a date and for the largest figure.
    const int fieldWidth = fontMetrics().horizontalAdvance(QStringLiteral("000.000.000.000,00")) + 16;
    DATMOV = lineField("DATMOV");
    kit::MakeDateField(DATMOV);
    DATMOV->setMinimumWidth(fieldWidth);
    LDATMOV = label("LDATMOV");
    LDATMOV->setText(QStringLiteral("Bilancio alla data: "));
    add(LDATMOV, DATMOV);

    ANNOTA = lineField("ANNOTA");
    ANNOTA->setMaxLength(250);
    LANNOTA = label("LANNOTA");
    LANNOTA->setText(QStringLiteral("Bilancio energia: indicare il tipo di energia utilizzata e, se si conosce, il consumo effettivo SOLO per le cotte "));
    LANNOTA->setWordWrap(true);

    // The label gets only its object name here; ReadBalanceDateField() sets the text, which
    // carries the date or the year. It is passed as a reference to the member pointer so that the
    // member itself is filled.
    const auto figure = [&](const char* name, const char* caption, QLabel*& l) {
        QLineEdit* f = lineField(name);
        kit::AcceptDecimal(f, true);
        kit::GroupThousandsWhileTyping(f);
        f->setMinimumWidth(fieldWidth);
        l = label(caption);
        add(l, f);
        return f;
    };
    RESPRE = figure("RESPRE", "LRESPRE", LRESPRE);
    ELITRI = figure("ELITRI", "LELITRI", LELITRI);
    LITRII = figure("LITRII", "LLITRII", LLITRII);
    GRAREA = figure("GRAREA", "LGRAREA", LGRAREA);
    KILOGR = figure("KILOGR", "LKILOGR", LKILOGR);
    MECUBI = figure("MECUBI", "LMECUBI", LMECUBI);
    grid->addWidget(LANNOTA, row++, 0, 1, 2);
    grid->addWidget(ANNOTA, row++, 0, 1, 2);

    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");
    kit::PressOnEnter(BCONF);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BCONF);
    buttons->addStretch();
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    // FormShow sets this flag once the fields are filled. While it is set, DATMOVExit computes
    // nothing and a confirm is diverted to the date.
    untouched_ = new kit::UntouchedFlag(this);
    for (QWidget* w : std::initializer_list<QWidget*>{DATMOV, ANNOTA, RESPRE, ELITRI, LITRII, GRAREA, KILOGR, MECUBI})
        untouched_->watch(w);
    exits_ = new kit::FieldExits(this);
    exits_->on(DATMOV, [this](QWidget* next) {
        // Entering CONFERMA has its own rule (an untouched screen only sends the focus back, and
        // the date is then where the focus already is again).
        if (next != BCONF && next != DATMOV)
            DATMOVExit();
    });
    // Entering or leaving the notes or a figure computes the figures of the date (once per date).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // The signal belongs to the application and reports focus moves in its other windows too,
        // so moves that do not concern this dialog are filtered out first.
        if (!isVisible() || closing_ || exits_->suspended())
            return;
        // Only moves within the screen: the focus coming back from a message box is no entry.
        if (!old || !now || old->window() != this || now->window() != this)
            return;
        // Either end of the move counts: going from the date to a figure computes, and so does
        // going from a figure to a button.
        if (isFigureOrNotes(old) || isFigureOrNotes(now))
            Recompute();
    });
    kit::OnFocusIn(BCONF, [this] {
        if (!closing_)
            BCONFEnter();
    });
    connect(BCONF, &QPushButton::clicked, this, &TFBILANCIO::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFBILANCIO::BABBANDONAClick);
}

TFBILANCIO::~TFBILANCIO() = default;

bool TFBILANCIO::isFigureOrNotes(QWidget* w) const
{
    return w && (w == ANNOTA || w == RESPRE || w == ELITRI || w == LITRII || w == GRAREA || w == KILOGR || w == MECUBI);
}

void TFBILANCIO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFBILANCIO::FormShow()
{
    kit::SuspendedExits quiet(exits_);
    closing_ = false;
    const double today = ctx_.today();
    const store::CivilDate d = *store::DecodeDate(today);
    // From January to March the balance proposed is that of the year just ended: on 10/02/2025 the
    // field gets 31/12/2024. From April on it gets the current day.
    DATMOV->setText(d.month <= 3 ? QStringLiteral("31/12/%1").arg(d.year - 1) : store::FormatItalianDate(today));
    ANNOTA->clear();
    for (QLineEdit* f : {RESPRE, ELITRI, LITRII, GRAREA, KILOGR, MECUBI})
        f->clear();
    // -1 stands for no date computed yet, so the next Recompute() with a valid date reads the
    // registers.
    lastComputedDate_ = -1;
    figuresUnread_ = false;
    // Set after the fields are filled, so the showing starts untouched whatever those changes did
    // to the flag.
    untouched_->set();
    // Called only for the captions; the figures stay empty until a focus move or a confirm
    // computes them.
    ReadBalanceDateField();
    DATMOV->setFocus();
}

std::optional<BalanceDate> TFBILANCIO::ReadBalanceDateField()
{
    const QString text = kit::DateFieldText(DATMOV);
    // Takes the year by position from dd/mm/yyyy: 31/12/2024 gives 2024. The captions are set even
    // when the text is not a valid date, and a text of six characters or fewer leaves the year
    // blank.
    const QString year = text.mid(6, 4);
    LRESPRE->setText(QStringLiteral("Totale litri di birra CONDIZIONATA nel ") + year);
    LELITRI->setText(QStringLiteral("Inventario/Giacenza del mosto in maturazione al ") + text);
    LLITRII->setText(QStringLiteral("Inventario/Giacenza materie prime amidacee al ") + text);
    LGRAREA->setText(QStringLiteral("Inventario/Giacenza del prodotto finito già condizionato al ") + text);
    LKILOGR->setText(QStringLiteral("Totale KG materie prime amidacee utilizzate per le cotte nel ") + year);
    LMECUBI->setText(QStringLiteral("Totale ETTOGRADI di mosto prodotti nel ") + year);
    return ReadBalanceDate(text);
}

void TFBILANCIO::focusDate()
{
    // The focus handler returns while exits are suspended; otherwise moving from a figure back to
    // the date would call Recompute() again on the same invalid date.
    kit::SuspendedExits quiet(exits_);
    DATMOV->setFocus();
}

void TFBILANCIO::Recompute()
{
    const std::optional<BalanceDate> date = ReadBalanceDateField();
    if (!date) {
        focusDate();
        return;
    }
    // This return also protects figures the user has overtyped, as long as the date stays the
    // same. A change of one day exceeds 0.1, so all six are computed anew and replaced.
    if (std::fabs(date->day - lastComputedDate_) <= 0.1)
        return;
    try {
        kit::WaitCursor wait;
        const YearEndFigures f = ComputeYearEndFigures(ctx_.RegistersFolder, *date);
        lastComputedDate_ = date->day;
        figuresUnread_ = false;
        RESPRE->setText(FigureText(f.RESPRE));
        ELITRI->setText(FigureText(f.ELITRI));
        LITRII->setText(FigureText(f.LITRII));
        // When no sales were seen the field is left empty instead of showing a figure.
        GRAREA->setText(f.salesSeen ? FigureText(f.GRAREA) : QString());
        KILOGR->setText(FigureText(f.KILOGR));
        MECUBI->setText(FigureText(f.MECUBI));
    } catch (const store::IoError& error) {
        // Told once for the date: entering and leaving the fields does not repeat the message.
        lastComputedDate_ = date->day;
        // The fields still hold their earlier texts, because the error comes before the first
        // setText; the flag makes BCONFClick read the registers again.
        figuresUnread_ = true;
        ctx_.prompt().showMessage(error.text());
    }
}

void TFBILANCIO::DATMOVExit()
{
    // Moving from an untouched date to a figure or the notes still computes, through the focus
    // handler, which does not look at this flag.
    if (untouched_->isSet())
        return;
    Recompute();
}

void TFBILANCIO::BCONFEnter()
{
    // The result is kept for the click of the same press. An invalid date also sends the focus
    // back, through Recompute(), but leaves this false, so BCONFClick checks the date itself.
    divertedOnEntry_ = untouched_->divertConfirm(DATMOV);
    if (!divertedOnEntry_)
        Recompute();
}

void TFBILANCIO::BCONFClick()
{
    // A press that entered the button untouched sent the focus to the date: its click does nothing.
    if (std::exchange(divertedOnEntry_, false) || closing_)
        return;
    // Covers a click with no diverted entry before it, such as one made while the button already
    // has the focus.
    if (untouched_->divertConfirm(DATMOV))
        return;
    // Qt delivers the click even when entering the button sent the focus back to the date.
    const std::optional<BalanceDate> date = ReadBalanceDateField();
    if (!date) {
        focusDate();
        return;
    }
    // Figures that could not be read are never sent: the registers are read once more, and a
    // second failure is told again and ends the confirm.
    if (figuresUnread_) {
        // Without this reset Recompute() would return at once for the same date, and the flag
        // would stay set with no new reading.
        lastComputedDate_ = -1;
        Recompute();
        if (figuresUnread_)
            return;
    }
    // The letter takes the texts as they stand in the fields, so a figure the user has overtyped
    // goes out as typed.
    DeclarationTexts texts;
    texts.dateText = kit::DateFieldText(DATMOV);
    texts.RESPRE = RESPRE->text();
    texts.ELITRI = ELITRI->text();
    texts.LITRII = LITRII->text();
    texts.GRAREA = GRAREA->text();
    texts.KILOGR = KILOGR->text();
    texts.MECUBI = MECUBI->text();
    texts.notes = ANNOTA->text();

    store::InitMovement(ctx_.MovChosen);
    ctx_.MovChosen.TBIRRA.setQString(DeclarationName(date->day));
    ctx_.MovChosen.NUMDOC.setQString(texts.year());
    ctx_.MovChosen.LMOSTO.setQString(texts.dateText.left(20));
    // The cut equals the field's maximum length, so notes typed on the screen arrive whole;
    // likewise a date such as 31/12/2024 has ten characters and fits in the 20 above.
    ctx_.MovChosen.ANNOTA.setQString(texts.notes.left(250));

    bool written = false;
    try {
        written = WriteYearEndDeclaration(ctx_.ProgramFolder, ctx_.DataFolder, texts, measurer);
    } catch (const store::IoError& error) {
        // closing_ is still false here, so the dialog stays open with its texts and can be
        // confirmed again.
        ctx_.prompt().showMessage(error.text());
        return;
    }
    // Set before the message, hide() and accept(), which can move the focus; the handlers would
    // otherwise compute again for a dialog that is ending.
    closing_ = true;
    // With no A4 printer the user is told, and the dialog closes as accepted without starting the
    // mail.
    if (!written) {
        ctx_.prompt().showMessage(customs::kNoA4Printer);
        accept();
        return;
    }
    hide();
    customs::SendLetterByCertifiedMail(ctx_, u'B');
    accept();
}

void TFBILANCIO::BABBANDONAClick()
{
    // Set before reject(), so that focus moves caused by the closing start no computation.
    closing_ = true;
    reject();
}

} // namespace reports
