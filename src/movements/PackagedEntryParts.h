#pragma once

#include "movements/LotBalances.h"

#include <QString>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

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

} // namespace movements
