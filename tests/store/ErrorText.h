#pragma once

#include "store/IoError.h"

#include <QString>

#include <gtest/gtest.h>

namespace testing_support {

// The text of the input/output error that `action` raises; a test failure when it raises none.
template <typename Action>
QString IoErrorText(Action action)
{
    try {
        action();
    } catch (const store::IoError& e) {
        return e.text();
    }
    ADD_FAILURE() << "no input/output error";
    return {};
}

} // namespace testing_support
