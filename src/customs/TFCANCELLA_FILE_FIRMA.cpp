/*
 * Asks for confirmation before the files of the two signature folders are deleted. On each show by
 * the program FormShow puts the configured paths on screen; confirming runs DeleteSignatureFiles
 * with the same context and closes the dialog, while abandoning closes it without deleting.
 */
#include "customs/TFCANCELLA_FILE_FIRMA.h"

#include "customs/FlowMaintenance.h"
#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/IoError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace customs {


TFCANCELLA_FILE_FIRMA::TFCANCELLA_FILE_FIRMA(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FCANCELLA_FILE_FIRMA"));
    setWindowTitle(QStringLiteral("Cancella i file della cartella DAFIRMARE e FIRMATI della Firma Digitale"));
    LDAFIRMARE = new QLabel(this);
    LDAFIRMARE->setObjectName(QStringLiteral("LDAFIRMARE"));
    LFIRMATI = new QLabel(this);
    LFIRMATI->setObjectName(QStringLiteral("LFIRMATI"));
    // The labels show paths from the settings; as plain text, characters such as "<" or "&" appear
    // as they are and are not read as markup.
    for (QLabel* label : {LDAFIRMARE, LFIRMATI})
        label->setTextFormat(Qt::PlainText);
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LDAFIRMARE);
    layout->addWidget(LFIRMATI);
    layout->addLayout(buttons);

    connect(BCONF, &QPushButton::clicked, this, &TFCANCELLA_FILE_FIRMA::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFCANCELLA_FILE_FIRMA::BABBANDONAClick);
}

void TFCANCELLA_FILE_FIRMA::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows that come from the window system are passed over, so restoring the window does not
    // move the focus.
    if (!event->spontaneous())
        FormShow();
}

void TFCANCELLA_FILE_FIRMA::FormShow()
{
    LDAFIRMARE->setText(QStringLiteral("DAFIRMARE: ") + ctx_.ApplCfg.ST1250[1].toQString().trimmed());
    LFIRMATI->setText(QStringLiteral("FIRMATI: ") + ctx_.ApplCfg.ST1250[2].toQString().trimmed());
    // The focus starts on the harmless button, so an Enter typed ahead does not start the
    // deletion.
    BABBANDONA->setFocus();
}

void TFCANCELLA_FILE_FIRMA::BCONFClick()
{
    try {
        // The wait cursor lives only inside the try block and is gone before an error message is
        // shown.
        const kit::WaitCursor wait;
        DeleteSignatureFiles(ctx_);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    // Reached after an error too, so an accepted dialog does not tell the caller that the files
    // were deleted.
    accept();
}

void TFCANCELLA_FILE_FIRMA::BABBANDONAClick()
{
    reject();
}

} // namespace customs
