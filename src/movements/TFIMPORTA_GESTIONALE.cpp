/*
 * Feeds the shared import screen with movements read from a CSV file whose path the user types or
 * picks. The same file check serves the path field when it is left and the check of the source,
 * and collect then reads the whole file and hands its bytes to InvoicingRows with the period.
 */
#include "movements/TFIMPORTA_GESTIONALE.h"

#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/FileIo.h"
#include "store/IoError.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace movements {

TFIMPORTA_GESTIONALE::TFIMPORTA_GESTIONALE(store::Context& ctx, QWidget* parent)
    : SalesImportScreen(ctx,
                        {"FIMPORTA_GESTIONALE", "Importa le vendite dal file CSV del Gestionale Fatture",
                         "Importa dal file:",
                         "Il file da importare deve avere la struttura di tipo CSV (ogni campo deve essere "
                         "separato dal carattere \";\")"},
                        parent)
{
    exits_->on(ECARICA, [this](QWidget* next) {
        // Leaving for the dialog or to give up asks for nothing.
        if (next != BSFOGLIA && next != BABBAN)
            ECARICAExit();
    });
}

std::optional<QString> TFIMPORTA_GESTIONALE::browse()
{
    const QString chosen = ctx_.prompt().chooseOpenFile(QStringLiteral("Importa dal file:"), sourceText(),
                                                        QStringLiteral("File CSV (*.csv *.CSV);;Tutti i file (*)"));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

bool TFIMPORTA_GESTIONALE::ECARICAExit()
{
    const QString path = sourceText();
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return true;
    // An empty path, a folder and a missing file all end here. The result stays false even if a
    // file has just been picked.
    BSFOGLIAClick();
    return false;
}

bool TFIMPORTA_GESTIONALE::checkSource(const ImportPeriod&)
{
    return ECARICAExit();
}

std::vector<store::MovementRecord> TFIMPORTA_GESTIONALE::collect(const ImportPeriod& period)
{
    // The stored rows are emptied before the read, so a read that throws leaves none from an
    // earlier import.
    WriteImportRows(ctx_, {});
    return InvoicingRows(store::ReadFileBytes(store::PathFromText(sourceText())), period);
}

} // namespace movements
