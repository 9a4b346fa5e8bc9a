/*
 * Checks computeWindowScaleSteps against a table of window scales in percent. A row holds the
 * current scale, the clamp on the window width and the width at 100, then the two flags and two
 * steps expected back; one loop calls the function for each row and compares the four results. The
 * rows expect the steps 80, 100, 120, 140 and 200, where a step counts as admissible if its share
 * of the base width lies inside the clamp, bounds included. The rows share no state, so their
 * order is free.
 */
#include <gtest/gtest.h>

#include "gui/toolkit/WindowScaleSteps.h"

namespace
{

struct Case
{
    const char* what;
    int32_t current;
    // The clamp and the base width are in the same unit: 502 at step 120 asks for 602.4, which is
    // compared with both bounds.
    uint32_t minWidth, maxWidth, baseWidth;
    bool canGrow, canShrink;
    // With no step left in a direction, the field repeats the nearest admissible step, as 200 does
    // at the top; with none admissible both are 100.
    float previous, next;
};

TEST (WindowScaleSteps, Table)
{
    const Case cases[] = {
        { "all five admissible, at 100", 100, 100, 2000, 502, true, true, 80, 120 },
        { "at the top step", 200, 100, 2000, 502, false, true, 140, 200 },
        { "at the bottom step", 80, 100, 2000, 502, true, false, 80, 100 },
        { "110: tie between 100 and 120 goes to 100", 110, 100, 2000, 502, true, true, 80, 120 },
        { "90: tie between 80 and 100 goes to 80", 90, 100, 2000, 502, true, true, 80, 100 },
        { "115: nearest 120, so grow skips it", 115, 100, 2000, 502, true, true, 100, 140 },
        { "130: tie goes to 120", 130, 100, 2000, 502, true, true, 100, 140 },
        { "170: tie goes to 140", 170, 100, 2000, 502, true, true, 120, 200 },
        { "beyond the top", 250, 100, 2000, 502, false, true, 140, 200 },
        { "below the bottom", 50, 100, 2000, 502, true, false, 80, 100 },
        // 0.8 x 502 = 401.6 lies below 453: the list is 100, 120, 140, 200.
        { "host clamp, pane closed, 100", 100, 453, 1511, 502, true, false, 100, 120 },
        { "host clamp, pane closed, 80", 80, 453, 1511, 502, true, false, 100, 120 },
        // 0.8 x 622 = 497.6 and 2 x 622 = 1244 lie inside.
        { "host clamp, pane open", 100, 453, 1511, 622, true, true, 80, 120 },
        // Widths exactly on a bound stay: 2 x 500 = 1000 and 500 itself.
        { "width on the upper bound", 200, 100, 1000, 500, false, true, 140, 200 },
        { "width on the lower bound", 100, 500, 2000, 500, true, false, 100, 120 },
        { "only 100 admissible", 100, 500, 500, 500, false, false, 100, 100 },
        { "only 100 admissible, from 140", 140, 500, 500, 500, false, true, 100, 100 },
        { "nothing admissible", 100, 5000, 6000, 502, false, false, 100, 100 },
        { "inverted clamp admits nothing", 120, 2000, 100, 502, false, false, 100, 100 },
        // In single precision 1.2f x 100 is 120.000008, above a bound of 120 (exactly 120 in
        // real arithmetic): the 120 step is not admissible, so nothing lies above 100.
        { "single-precision widths", 100, 10, 120, 100, false, true, 80, 100 },
        // 1.2f x 25 = 30.0000019 > 30 likewise.
        { "single-precision widths, small base", 100, 10, 30, 25, false, true, 80, 100 },
    };

    for (const auto& c : cases)
    {
        const auto r = computeWindowScaleSteps (c.current, c.minWidth, c.maxWidth, c.baseWidth);
        // Exact float comparison works because the steps are small whole numbers.
        EXPECT_EQ (r.canGrow, c.canGrow) << c.what;
        EXPECT_EQ (r.canShrink, c.canShrink) << c.what;
        EXPECT_EQ (r.previousStep, c.previous) << c.what;
        EXPECT_EQ (r.nextStep, c.next) << c.what;
    }
}

} // namespace
