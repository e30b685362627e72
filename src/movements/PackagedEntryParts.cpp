/*
 * Makes the small widgets of the entry screens and carries out the two ways of getting a lot into
 * them, by typing it or by picking it from a list. Both ways read the date first, then build the
 * lot file for it, and only then search or list, since the rows depend on the date. A row travels
 * through MovLot in the context, from which the screen's showRow callback fills the fields.
 */
#include "movements/PackagedEntryParts.h"

#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/ContainerTypes.h"
#include "store/IoError.h"
#include "store/Numbers.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace movements {

QLineEdit* EntryField(QWidget* parent, const char* name, int maxLength, bool readOnly)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(QString::fromUtf8(name));
    // With 0 the limit that QLineEdit has by itself stays in place.
    if (maxLength > 0)
        f->setMaxLength(maxLength);
    f->setReadOnly(readOnly);
    // Tab and mouse clicks then pass over a field that cannot be edited.
    if (readOnly)
        f->setFocusPolicy(Qt::NoFocus);
    kit::MoveFocusOnEnter(f);
    return f;
}

QLabel* EntryLabel(QWidget* parent, const char* text, const char* name)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    if (name)
        l->setObjectName(QString::fromUtf8(name));
    return l;
}

QString ShownFigure(double value, int decimals)
{
    return store::FormatItalianNumber(0, decimals, value).trimmed();
}

double TypedFigure(const QLineEdit* field)
{
    return store::ParseDecimalLoose(field->text(), 5);
}

QGroupBox* ContainerTypeBox(QWidget* parent, const char* name, const char* caption, QButtonGroup*& group)
{
    auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromUtf8(name));
    // The box owns the group handed back through `group`, so the pointer is good only as long as
    // the box exists.
    group = new QButtonGroup(box);
    auto* row = new QHBoxLayout(box);
    for (int type = 0; type < store::kContainerTypeCount; ++type) {
        auto* b = new QRadioButton(store::ContainerTypeName(type), box);
        group->addButton(b, type);
        row->addWidget(b);
    }
    kit::RadioGroupKeys(group);
    return box;
}

void ChooseContainerType(QButtonGroup* group, int type)
{
    if (QAbstractButton* b = group->button(type)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all are cleared, then restored.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

bool PickLotFromList(store::Context& ctx, LotBuildKind kind, const QString& listLetter)
{
    ctx.ModeLetter = listLetter;
    // Cleared first, so that a list closed without a choice leaves a negative number, which
    // PickLot refuses. An earlier choice would otherwise be loaded again.
    ctx.ChosenRecordNo = -1;
    ctx.screens().show(QStringLiteral("TFSCEGLIMOVIMENTO"));
    return PickLot(ctx, kind, ctx.ChosenRecordNo);
}

kit::LotLookUp LookUpTypedLot(const LotSteps& steps)
{
    try {
        if (!steps.readDate()) {
            steps.dateField->setFocus();
            return kit::LotLookUp::Stopped;
        }
        if (!steps.buildLots())
            return kit::LotLookUp::Stopped;
        if (!steps.findTyped())
            return kit::LotLookUp::NotFound;
        steps.showRow();
        return kit::LotLookUp::Shown;
    } catch (const store::IoError& error) {
        steps.ctx.prompt().showMessage(error.text());
        return kit::LotLookUp::Stopped;
    }
}

bool PickLotAndShow(const LotSteps& steps)
{
    // Asking for the list counts as touching the entry: from here on the screen's exit checks are
    // no longer held back by this flag.
    steps.untouched->clear();
    if (!steps.readDate()) {
        steps.dateField->setFocus();
        return true;
    }
    try {
        if (!steps.buildLots())
            return true;
    } catch (const store::IoError& error) {
        steps.ctx.prompt().showMessage(error.text());
        return true;
    }
    if (!PickLotFromList(steps.ctx, steps.kind, steps.listLetter))
        return false;
    kit::SuspendedExits suspended(steps.exits);
    steps.showRow();
    return true;
}

} // namespace movements
