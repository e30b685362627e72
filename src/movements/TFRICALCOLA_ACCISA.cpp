/*
 * Lets the user choose a period and has RecalculateExcise work through it. Showing the dialog
 * proposes the current year up to today. Confirming sends both texts through CheckDeletionPeriod:
 * a fault puts the focus back on the date to correct, and a period without fault goes on to the
 * recalculation. The dialog is accepted once that call returns, while an IoError leaves it open
 * with the dates as typed.
 */
#include "movements/TFRICALCOLA_ACCISA.h"

#include "kit/DeletionByPeriod.h"
#include "kit/EntryKit.h"
#include "movements/ExciseRecalculation.h"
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

TFRICALCOLA_ACCISA::TFRICALCOLA_ACCISA(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FRICALCOLA_ACCISA"));
    setWindowTitle(QStringLiteral("Ricalcola l'accisa"));

    auto* heading = new QLabel(QStringLiteral("Ricalcola l'accisa secondo l'aliquota memorizzata nella tabella"), this);
    heading->setObjectName(QStringLiteral("LTITOLO"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    MDADA = new QLineEdit(this);
    MDADA->setObjectName(QStringLiteral("MDADA"));
    MDAAL = new QLineEdit(this);
    MDAAL->setObjectName(QStringLiteral("MDAAL"));
    for (QLineEdit* f : {MDADA, MDAAL}) {
        kit::MakeDateField(f);
        kit::MoveFocusOnEnter(f);
    }
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Ricalcola l'accisa dei movimenti dalla data"), this), 0, 0);
    form->addWidget(MDADA, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("alla data"), this), 1, 0);
    form->addWidget(MDAAL, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setTabOrder(MDADA, MDAAL);
    setTabOrder(MDAAL, BCONF);
    setTabOrder(BCONF, BABBANDONA);

    connect(BCONF, &QPushButton::clicked, this, &TFRICALCOLA_ACCISA::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFRICALCOLA_ACCISA::BABBANDONAClick);
}

void TFRICALCOLA_ACCISA::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Proposing the dates again then would overwrite what the user has typed.
    if (!event->spontaneous())
        FormShow();
}

void TFRICALCOLA_ACCISA::FormShow()
{
    const double today = ctx_.today();
    MDAAL->setText(store::FormatItalianDate(today));
    // Start and end come from the same day, so the proposal stays within one year: on 14/03/2024
    // it reads 01/01/2024 to 14/03/2024.
    MDADA->setText(QStringLiteral("01/01/") + store::YearText(today));
    MDADA->setFocus();
}

void TFRICALCOLA_ACCISA::BCONFClick()
{
    using kit::PeriodFault;
    const kit::PeriodCheck check = kit::CheckDeletionPeriod(kit::DateFieldText(MDADA), kit::DateFieldText(MDAAL));
    switch (check.fault) {
    case PeriodFault::None:
        break;
    case PeriodFault::StartNotDate:
    case PeriodFault::StartYearOutside:
        MDADA->setFocus();
        return;
    // The one fault explained here by a message; the others just move the focus.
    case PeriodFault::YearsDiffer:
        ctx_.prompt().showMessage(kPeriodOfOneYear);
        MDAAL->setFocus();
        return;
    case PeriodFault::EndNotDate:
    case PeriodFault::EndYearOutside:
    case PeriodFault::EndBeforeStart:
        MDAAL->setFocus();
        return;
    }
    try {
        // Declared inside the try block, so it is gone before the handler below shows its message.
        kit::WaitCursor wait;
        RecalculateExcise(ctx_, check.period.from, check.period.to, check.period.year);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }
    accept();
}

void TFRICALCOLA_ACCISA::BABBANDONAClick()
{
    reject();
}

} // namespace movements
