/*
 * Runs the dialog shared by the sales imports, while derived screens supply the source, its check
 * and the reading of rows. Showing the screen proposes a source and a period. Confirming checks
 * the dates and then the source, collects the rows into the work file and starts the import loop
 * that reads them back. Read and write errors are caught here and shown as messages, so the dialog
 * stays open for another try.
 */
#include "movements/SalesImportScreen.h"

#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace movements {

SalesImportScreen::SalesImportScreen(store::Context& ctx, const Texts& texts, QWidget* parent)
    : QDialog(parent), ctx_(ctx)
{
    setObjectName(QString::fromLatin1(texts.objectName));
    setWindowTitle(QString::fromUtf8(texts.caption));

    ECARICA = new QLineEdit(this);
    ECARICA->setObjectName(QStringLiteral("ECARICA"));
    ECARICA->setMinimumWidth(420);
    BSFOGLIA = kit::MakeButton(this, "BSFOGLIA", "&Sfoglia");
    MDADA = new QLineEdit(this);
    MDADA->setObjectName(QStringLiteral("MDADA"));
    MDAAL = new QLineEdit(this);
    MDAAL->setObjectName(QStringLiteral("MDAAL"));
    for (QLineEdit* f : {ECARICA, MDADA, MDAAL})
        kit::MoveFocusOnEnter(f);
    for (QLineEdit* f : {MDADA, MDAAL})
        kit::MakeDateField(f);
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBAN = kit::MakeButton(this, "BABBAN", "&Abbandona");
    kit::PressOnEnter(BCONF);
    kit::PressOnEnter(BABBAN);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QString::fromUtf8(texts.sourceLabel), this), 0, 0);
    form->addWidget(ECARICA, 0, 1);
    form->addWidget(BSFOGLIA, 0, 2);
    form->addWidget(new QLabel(QStringLiteral("Dalla data"), this), 1, 0);
    form->addWidget(MDADA, 1, 1, Qt::AlignLeft);
    form->addWidget(new QLabel(QStringLiteral("Alla data"), this), 2, 0);
    form->addWidget(MDAAL, 2, 1, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBAN);
    auto* layout = new QVBoxLayout(this);
    if (texts.note) {
        auto* note = new QLabel(QString::fromUtf8(texts.note), this);
        note->setObjectName(QStringLiteral("LNOTA"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addLayout(form);
    layout->addLayout(buttons);
    setTabOrder(ECARICA, MDADA);
    setTabOrder(MDADA, MDAAL);
    setTabOrder(MDAAL, BCONF);
    setTabOrder(BCONF, BABBAN);
    // The browse button comes last, so Tab leads from the source straight to the dates.
    setTabOrder(BABBAN, BSFOGLIA);

    exits_ = new kit::FieldExits(this);
    // Reaching the confirm button runs the checks at once to put the focus on a wrong field. The
    // period they return is dropped here, and BCONFClick runs them again to get it.
    kit::OnConfirmReached(this, BCONF, [this] { checks(); });
    connect(BSFOGLIA, &QPushButton::clicked, this, &SalesImportScreen::BSFOGLIAClick);
    connect(BCONF, &QPushButton::clicked, this, &SalesImportScreen::BCONFClick);
    connect(BABBAN, &QPushButton::clicked, this, &SalesImportScreen::BABBANClick);
}

void SalesImportScreen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window, and
    // must not reset what the user has typed.
    if (!event->spontaneous())
        FormShow();
}

void SalesImportScreen::FormShow()
{
    // Held to the end of the method, so that filling the fields and moving the focus do not set
    // off the exit checks.
    const kit::SuspendedExits quiet(exits_);
    // A source that cannot be proposed leaves its field empty, but the dates are still filled in.
    try {
        ECARICA->setText(proposedSource());
    } catch (const store::IoError& error) {
        ECARICA->clear();
        ctx_.prompt().showMessage(error.text());
    }
    const double today = ctx_.today();
    MDADA->setText(store::FormatItalianDate(today - 1));
    MDAAL->setText(store::FormatItalianDate(today));
    ECARICA->setFocus();
}

QString SalesImportScreen::sourceText() const
{
    return ECARICA->text().trimmed();
}

void SalesImportScreen::BSFOGLIAClick()
{
    const kit::SuspendedExits quiet(exits_);
    // A cancelled dialog leaves the typed source as it was.
    if (std::optional<QString> chosen = browse())
        ECARICA->setText(*chosen);
    ECARICA->setFocus();
}

std::optional<ImportPeriod> SalesImportScreen::checks()
{
    const kit::SuspendedExits quiet(exits_);
    const std::optional<double> from = store::ParseItalianDate(kit::DateFieldText(MDADA));
    if (!from) {
        MDADA->setFocus();
        return std::nullopt;
    }
    const std::optional<double> to = store::ParseItalianDate(kit::DateFieldText(MDAAL));
    // Equal dates are accepted and give a period of one day.
    if (!to || *to < *from) {
        MDAAL->setFocus();
        return std::nullopt;
    }
    const ImportPeriod period{*from, *to};
    // The source is checked last because its check is given a valid period. It has already moved
    // the focus when it fails.
    if (!checkSource(period))
        return std::nullopt;
    return period;
}

void SalesImportScreen::BCONFClick()
{
    const std::optional<ImportPeriod> period = checks();
    if (!period)
        return;
    try {
        {
            // The inner block ends the wait cursor before the loop starts showing screens to the
            // user. The rows are collected before the write begins, so a failure while reading the
            // source leaves the earlier MOVIMENTI.DAT alone.
            kit::WaitCursor wait;
            WriteImportRows(ctx_, collect(*period));
        }
        RunImportLoop(ctx_, proposedPlato());
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }
    // Reached also when the user interrupted the loop, so an interrupted import closes the dialog
    // as accepted.
    accept();
}

void SalesImportScreen::BABBANClick()
{
    reject();
}

} // namespace movements
