#pragma once

// The fixture of the end-to-end programs: a connection that drives the X display as a user
// does, and each test skipped where there is no display or it has no test extension.

#include <gtest/gtest.h>

#include "e2e/XDriver.h"
#include "support/GuiTestSupport.h"

namespace editor_e2e
{
class DrivenDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! qvr_test::hasDisplay())
            GTEST_SKIP() << "no X display";
        if (! x.isOpen())
            GTEST_SKIP() << "the X server has no test extension";
    }

    XDriver x;
};
} // namespace editor_e2e
