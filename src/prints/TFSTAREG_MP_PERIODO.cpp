/*
 * Adds a raw-material field and its pick list to the shared register screen. Leaving the field
 * looks the text up in the materials table and opens the list when it is not there; the list hands
 * its choice back through the context, and the field is refilled from the chosen record. The same
 * lookup runs again in the check of the screen's own fields, and the field's text is what the
 * printing receives. Focus moves made by the code run with the exit handlers suspended.
 */
#include "prints/TFSTAREG_MP_PERIODO.h"

#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "prints/RawMaterialsByPeriod.h"
#include "store/Context.h"
#include "store/IoError.h"
#include "store/Paths.h"
#include "store/Tables.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace prints {

namespace {

const QString kMaterialsTable = QStringLiteral("MATPRIME");

} // namespace

TFSTAREG_MP_PERIODO::TFSTAREG_MP_PERIODO(store::Context& ctx, QWidget* parent)
    : RegisterScreen(ctx, RawMaterialsByPeriodKind(), QStringLiteral("FSTAREG_MP_PERIODO"), parent)
{
    TBIRRA = new QLineEdit(this);
    TBIRRA->setObjectName(QStringLiteral("TBIRRA"));
    TBIRRA->setMaxLength(40);
    kit::ForceCapitals(TBIRRA);
    kit::MoveFocusOnEnter(TBIRRA);
    LTBIRRA = new QLabel(QStringLiteral("Materia Prima"), this);
    LTBIRRA->setObjectName(QStringLiteral("LTBIRRA"));
    LTBIRRA->setBuddy(TBIRRA);
    BPRODDO = kit::MakeButton(this, "BPRODDO", "Elenco");
    BPRODDO->setToolTip(QStringLiteral("mostra la tabella"));
    BPRODDO->setAutoDefault(false);

    auto* row = new QHBoxLayout;
    row->addWidget(LTBIRRA);
    row->addWidget(TBIRRA, 1);
    row->addWidget(BPRODDO);
    ownFields->addLayout(row);

    // Enter and Tab go from the material on to the next field: a material not in the table opens the
    // list by itself. "Elenco" is reached last, after the screen's buttons.
    setTabOrder(options->MDAAL, TBIRRA);
    setTabOrder(TBIRRA, options->ST12502);
    setTabOrder(BABBANDONA, BPRODDO);

    exits_->on(TBIRRA, [this](QWidget* next) {
        // The list button opens the list itself; leaving the screen asks for nothing.
        if (next != BPRODDO && next != BABBANDONA)
            TBIRRAExit();
    });
    connect(BPRODDO, &QPushButton::clicked, this, &TFSTAREG_MP_PERIODO::BPRODDOClick);
}

QString TFSTAREG_MP_PERIODO::caption() const
{
    return ctx_.ActionMode == kRawAllMaterials
               ? QStringLiteral("Stampa Registro di TUTTE le Materie Prime per periodo")
               : QStringLiteral("Stampa Registro delle Materie Prime per periodo e prodotto");
}

// The material counts only when printing by single material and with an option other than 2. Both
// the visibility of the field and its check rest on this one test, so a hidden field is not
// checked.
bool TFSTAREG_MP_PERIODO::materialUsed() const
{
    return ctx_.ActionMode != kRawAllMaterials && options->option() != 2;
}

bool TFSTAREG_MP_PERIODO::materialKnown()
{
    // The busy test comes before the table is touched, so a focus change during a report neither
    // reads the file nor opens the list.
    if (ctx_.ActionMode == kRawAllMaterials || busy())
        return true;
    store::ConfigRecord key;
    store::InitConfigRecord(key);
    key.ST1250[0].setQString(TBIRRA->text().trimmed());
    try {
        return store::IsDuplicateKey(ctx_, key, kMaterialsTable);
    } catch (const store::IoError& error) {
        // A table that can't be read counts as an unknown material, after the message.
        ctx_.prompt().showMessage(error.text());
        return false;
    }
}

void TFSTAREG_MP_PERIODO::TBIRRAExit()
{
    if (!materialKnown())
        BPRODDOClick();
}

void TFSTAREG_MP_PERIODO::BPRODDOClick()
{
    ctx_.TableName = kMaterialsTable;
    // Set to -1 before the list is shown so that an old choice is not taken for a new one; 0 is a
    // valid choice, hence the >= 0 test below.
    ctx_.ListChoice = -1;
    ctx_.screens().show(QStringLiteral("TFLISTVIEW"));
    if (ctx_.ListChoice >= 0) {
        try {
            const bool found = store::FindTableRecord(ctx_, ctx_.ListChoice,
                                                      store::TablePath(ctx_.DataFolder, kMaterialsTable, u"TAB"));
            // A choice whose record is not found empties the field, while a read error leaves the
            // previous text in place.
            TBIRRA->setText(found ? ctx_.FoundTableRecord.ST1250[0].toQString().trimmed() : QString());
        } catch (const store::IoError& error) {
            ctx_.prompt().showMessage(error.text());
        }
    }
    // Returning the focus here is not the user leaving a field, so no exit handler may run and
    // open the list again.
    kit::SuspendedExits quiet(exits_);
    TBIRRA->setFocus();
}

bool TFSTAREG_MP_PERIODO::checkOwnFields()
{
    if (!materialUsed() || materialKnown())
        return true;
    kit::SuspendedExits quiet(exits_);
    // A refused material only gets the focus back; the list is not opened from this check.
    TBIRRA->setFocus();
    return false;
}

void TFSTAREG_MP_PERIODO::refreshOwnFields()
{
    const bool shown = materialUsed();
    LTBIRRA->setVisible(shown);
    TBIRRA->setVisible(shown);
    BPRODDO->setVisible(shown);
}

void TFSTAREG_MP_PERIODO::clearOwnFields()
{
    TBIRRA->clear();
}

void TFSTAREG_MP_PERIODO::printRegister(ReportCanvas& canvas, const RegisterJob& job)
{
    PrintRawMaterialsByPeriod(canvas, ctx_, job, ctx_.ActionMode, TBIRRA->text());
}

} // namespace prints
