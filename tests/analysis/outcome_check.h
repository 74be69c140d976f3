// A step's outcome in a test's assertion: success when nothing failed, else
// the failure's message, so that an unexpected failure says what it was.
#pragma once

#include <gtest/gtest.h>

#include "failure.h"

namespace analysis_test {

inline ::testing::AssertionResult succeeded(const outcome& o)
{
    if (!o)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "failed: " << o->message;
}

}  // namespace analysis_test
