/*
 * Turns wheel events into one signed distance: admit() decides first whether an event counts,
 * scaledDelta() corrects its direction and strength, then accumulateSmooth() or notchedDistance()
 * picks the dominant axis.
 */
#include "gui/controls/LMXWheelInput.h"

#include <cmath>

namespace juce
{

namespace
{
    /** Smooth deltas are fractions of a line: 512 x 0.25 turns them into layout units. */
    constexpr float kSmoothScale = 512.0f * 0.25f;
    constexpr float kNotchedScale = 25.6f;
}

bool LMXWheelInput::admit (int64_t eventTimeMs, bool pressInProgress)
{
    const auto dt = eventTimeMs - lastWheelTime;
    // A refused event leaves lastWheelTime alone, so the next gap is still measured from the last
    // admitted one.
    if (dt == 0 || pressInProgress)
        return false;

    if (dt >= kGestureGapMs)
        clearSum();

    lastWheelTime = eventTimeMs;
    return true;
}

Point<float> LMXWheelInput::scaledDelta (const MouseWheelDetails& wheel, bool invertWheel, int level)
{
    auto dy = wheel.deltaY;
    if (wheel.isReversed)
        dy = -dy;
    if (invertWheel)
        dy = -dy;

    Point<float> delta { wheel.deltaX, dy };
    if (wheel.isInertial)
        delta *= 0.5f;
    if (level == 0)
        delta *= 0.25f;
    return delta;
}

std::optional<float> LMXWheelInput::accumulateSmooth (Point<float> delta, float threshold)
{
    sum += delta * kSmoothScale;

    const auto distance = std::fabs (sum.y) < std::fabs (sum.x) ? sum.x : sum.y;
    if (std::fabs (distance) < threshold)
        return std::nullopt;
    // The sum is not reset here, so later deltas keep adding to it until clearSum() runs.
    return distance;
}

float LMXWheelInput::notchedDistance (Point<float> delta)
{
    delta *= kNotchedScale;
    return std::fabs (delta.y) < std::fabs (delta.x) ? -delta.x : delta.y;
}

} // namespace juce
