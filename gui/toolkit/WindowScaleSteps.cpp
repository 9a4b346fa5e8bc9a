/*
 * Filters the five fixed scales by the host's width limits, then derives the zoom flags and the
 * neighbouring steps from the ascending list that remains.
 */
#include "gui/toolkit/WindowScaleSteps.h"

#include <cstdlib>
#include <vector>

WindowScaleSteps computeWindowScaleSteps (int32_t currentPercent, uint32_t minWidth, uint32_t maxWidth,
                                          uint32_t baseWidth)
{
    // Widths are compared in single precision, as the hosts' clamps were measured that way:
    // 1.2f x 502 is not the same number as 1.2 x 502.
    const auto base = static_cast<float> (baseWidth);
    const auto lower = static_cast<float> (minWidth);
    const auto upper = static_cast<float> (maxWidth);

    const struct { int32_t percent; float width; } candidates[] = {
        { 80, 0.8f * base }, { 100, base }, { 120, 1.2f * base }, { 140, 1.4f * base }, { 200, base + base },
    };

    std::vector<int32_t> steps;
    for (const auto& c : candidates)
        if (lower <= c.width && c.width <= upper)
            steps.push_back (c.percent);

    // front() and back() need a non-empty list; without one the defaults stand.
    WindowScaleSteps result;
    if (steps.empty())
        return result;

    result.canGrow = steps.back() > currentPercent;
    result.canShrink = steps.front() < currentPercent;

    // Strict < keeps the smaller step on a tie: 130 between 120 and 140 picks 120. The 64-bit
    // difference cannot overflow.
    size_t nearest = 0;
    for (size_t i = 1; i < steps.size(); ++i)
        if (std::abs (static_cast<int64_t> (steps[i]) - currentPercent)
            < std::abs (static_cast<int64_t> (steps[nearest]) - currentPercent))
            nearest = i;

    // At either end the nearest step is its own neighbour, which also keeps nearest - 1 from
    // wrapping below zero.
    result.previousStep = static_cast<float> (steps[nearest == 0 ? 0 : nearest - 1]);
    result.nextStep = static_cast<float> (steps[nearest + 1 < steps.size() ? nearest + 1 : nearest]);
    return result;
}
