#pragma once

#include "movements/LotBalances.h"

#include <QString>

#include <functional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace kit {
class FieldExits;
class UntouchedFlag;
enum class LotLookUp;
} // namespace kit

namespace movements {

// Pieces the final-waste and transfer screens build themselves from.

// A text field with its object name; Enter moves on to the next field.
QLineEdit* EntryField(QWidget* parent, const char* name, int maxLength = 0, bool readOnly = false);
QLabel* EntryLabel(QWidget* parent, const char* text, const char* name = nullptr);

// A figure as the screens show it: Italian separators, as many decimals as it has (up to 5) or
// the number given.
QString ShownFigure(double value, int decimals = 0);
// A figure typed into a field, read with 5 decimals.
double TypedFigure(const QLineEdit* field);

// The six container types as radio buttons (ids 0 to 5) in a group box named `name`.
QGroupBox* ContainerTypeBox(QWidget* parent, const char* name, const char* caption, QButtonGroup*& group);
// Chooses the type `type` (none when it is not a container type).
void ChooseContainerType(QButtonGroup* group, int type);

// The list of the lots of `kind` shown in its mode `listLetter`; the picked lot's row is put into
// MovLot. False when nothing was picked.
bool PickLotFromList(store::Context& ctx, LotBuildKind kind, const QString& listLetter);

// What a screen that takes an existing lot does to find it: the lot file is brought up to the date
// typed each time (a save or another date makes it stale), so the figures shown are those of the
// registers as they are now.
struct LotSteps {
    store::Context& ctx;
    QWidget* dateField;                 // gets the focus back when the date cannot be read
    std::function<bool()> readDate;     // false: the date is not a date
    std::function<bool()> buildLots;    // false: stopped (the screen has said why)
    LotBuildKind kind;
    QString listLetter;
    kit::FieldExits* exits;             // quiet while the picked lot's row is shown
    kit::UntouchedFlag* untouched;
    std::function<bool()> findTyped;    // the lot typed is in the lot file; its row is in MovLot
    std::function<void()> showRow;      // the row of MovLot into the fields
};

// The lot typed, looked up when its field is left: its row shown, or not found, or stopped by the
// date or the lot file (a failing file is shown as a message).
kit::LotLookUp LookUpTypedLot(const LotSteps& steps);

// The list of the lots at the date typed; the picked lot's row is shown. False when nothing was
// picked; true also when the date or the lot file stopped it.
bool PickLotAndShow(const LotSteps& steps);

} // namespace movements
