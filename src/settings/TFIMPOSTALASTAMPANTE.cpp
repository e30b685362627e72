/*
 * Lets the user pick the report printer from the names of the installed ones. FormShow rebuilds
 * the list at each showing and selects the row that matches the stored name; BCONFClick stores the
 * selected row's text. The name itself is the only link between the list and the setting, so the
 * row texts must stay exactly as the system gives them.
 */
#include "kit/EntryKit.h"
#include "settings/TFIMPOSTALASTAMPANTE.h"

#include "store/SettingsFiles.h"
#include "platform/Printers.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/IoError.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace settings {

TFIMPOSTALASTAMPANTE::TFIMPOSTALASTAMPANTE(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FIMPOSTALASTAMPANTE"));
    setWindowTitle(QStringLiteral("Imposta la stampante di Default"));
    resize(460, 320);

    LISTA = new QListWidget(this);
    BCONF = new QPushButton(QStringLiteral("&CONFERMA"), this);
    BABBANDONA = new QPushButton(QStringLiteral("&Abbandona"), this);
    LISTA->setObjectName(QStringLiteral("LISTA"));
    BCONF->setObjectName(QStringLiteral("BCONF"));
    BABBANDONA->setObjectName(QStringLiteral("BABBANDONA"));

    LISTA->setSelectionMode(QAbstractItemView::SingleSelection);
    // Given an explicit target, unlike the plain call used for entry fields elsewhere.
    kit::MoveFocusOnEnter(LISTA, BCONF); // the printer chosen with the arrows, Enter goes on to CONFERMA
    for (QPushButton* button : {BCONF, BABBANDONA}) {
        kit::PressOnEnter(button);
        // Keeps QDialog from choosing a default button of its own; PressOnEnter handles Enter on
        // the button that has the focus.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LISTA, 1);
    layout->addLayout(buttons);

    connect(BCONF, &QPushButton::clicked, this, &TFIMPOSTALASTAMPANTE::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFIMPOSTALASTAMPANTE::BABBANDONAClick);
}

TFIMPOSTALASTAMPANTE::~TFIMPOSTALASTAMPANTE() = default;

void TFIMPOSTALASTAMPANTE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Skips shows that come from the window system, such as a restore after minimizing, which
    // would otherwise discard a choice not yet confirmed.
    if (!event->spontaneous())
        FormShow();
}

void TFIMPOSTALASTAMPANTE::FormShow()
{
    // Emptied first, since a second showing would otherwise list each printer twice.
    LISTA->clear();
    LISTA->addItems(ctx_.printers().names());
    LISTA->setCurrentRow(-1);
    LISTA->clearSelection();
    if (const std::optional<QString> chosen = ReadReportPrinter(ctx_)) {
        for (int row = 0; row < LISTA->count(); ++row) {
            // The comparison is exact, including case, and the first match ends the search.
            if (LISTA->item(row)->text() == *chosen) {
                LISTA->setCurrentRow(row);
                break;
            }
        }
    }
    LISTA->setFocus();
}

void TFIMPOSTALASTAMPANTE::BCONFClick()
{
    // The list allows a single selection, so this holds one item at most and front() is the whole
    // choice.
    const QList<QListWidgetItem*> selected = LISTA->selectedItems();
    if (!selected.isEmpty()) {
        try {
            SaveReportPrinter(ctx_, selected.front()->text());
        } catch (const store::IoError& error) {
            ctx_.prompt().showMessage(error.text());
            // Returning here keeps the dialog open after a failed save, with the selection intact.
            return;
        }
    }
    accept();
}

void TFIMPOSTALASTAMPANTE::BABBANDONAClick()
{
    reject();
}

} // namespace settings
