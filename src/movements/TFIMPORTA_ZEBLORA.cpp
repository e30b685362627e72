/*
 * Feeds the shared import screen with movements read from a folder of the management program. The
 * folder is proposed from the settings, can be picked through a file dialog, and is written back
 * when the rows are collected, so the next import starts from it.
 */
#include "movements/TFIMPORTA_ZEBLORA.h"

#include "movements/TFRICALCOLA_ACCISA.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/SettingsFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace movements {

TFIMPORTA_ZEBLORA::TFIMPORTA_ZEBLORA(store::Context& ctx, QWidget* parent)
    : SalesImportScreen(ctx,
                        {"FIMPORTA_ZEBLORA", "Importa le vendite dal gestionale ZEBLORA",
                         "Cartella di destinazione del software ZEBLORA", nullptr},
                        parent)
{
}

QString TFIMPORTA_ZEBLORA::proposedSource()
{
    return store::LoadSettingsRecord(store::SigningSettingsFile(ctx_)).ST2250[0].toQString().trimmed();
}

std::optional<QString> TFIMPORTA_ZEBLORA::browse()
{
    const QString chosen = ctx_.prompt().chooseOpenFile(QStringLiteral("Cartella di destinazione del software ZEBLORA"),
                                                        sourceText(), QStringLiteral("Tutti i file (*)"));
    if (chosen.isEmpty())
        return std::nullopt;
    // The user picks a file inside the folder, and only its folder is kept.
    return QDir::toNativeSeparators(QFileInfo(chosen).absolutePath());
}

bool TFIMPORTA_ZEBLORA::checkSource(const ImportPeriod& period)
{
    // Only the year folder of the first date is read.
    if (store::YearText(period.from) != store::YearText(period.to)) {
        // A period from 31/12/2023 to 01/01/2024 is refused, although it covers just two days.
        ctx_.prompt().showMessage(kPeriodOfOneYear);
        MDADA->setFocus();
        return false;
    }
    return true;
}

std::vector<store::MovementRecord> TFIMPORTA_ZEBLORA::collect(const ImportPeriod& period)
{
    // Stored before the reading, so the folder stays remembered even if the rows cannot be read.
    RememberManagementFolder(ctx_, sourceText());
    WriteImportRows(ctx_, {});
    return ManagementRows(store::PathFromText(sourceText()), period);
}

void RememberManagementFolder(store::Context& ctx, const QString& folder)
{
    const auto setFolder = [&](store::ConfigRecord& r) { r.ST2250[0].setQString(folder); };
    store::UpdateSettingsRecord(store::SigningSettingsFile(ctx), setFolder);
    store::UpdateSettingsRecord(ctx.DataFolder / "APPL.CFG", setFolder);
    // The copy in memory changes last: if a settings file cannot be written and throws, it keeps
    // the old folder.
    setFolder(ctx.ApplCfg);
}

} // namespace movements
