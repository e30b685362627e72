#pragma once

#include <QString>

namespace store {

// The part of a flow file's name after the user code: the flow's month and day (MMDD), ".C" and
// its number on two digits ("0315.C07"). A date that is not a date gives "0000" for MMDD.
QString FlowFileSuffix(int number, double date);

} // namespace store
