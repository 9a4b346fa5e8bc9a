/*
 * Measures the pace of taps and converts it to a parameter value. tap feeds each new gap into a
 * running average or starts a new run; maxIntervalFor supplies the gap limit for a record, and
 * valueForInterval turns the resulting seconds into its unit.
 */
#include "gui/controls/LMXTapState.h"

#include <algorithm>
#include <cmath>

#include "product/LMXParameterInfo.h"

namespace juce
{

namespace
{
    /** ln (10 / 3). */
    constexpr double kSmoothingRate = 1.2039728043259357;

    /** Runs longer than this smooth no further. */
    constexpr double kLongestSmoothingRun = 4.0;

    constexpr double kLongestGap = 5.0;
}

std::optional<double> LMXTapState::tap (int32_t tapSource, int64_t timeMs)
{
    const auto x = static_cast<double> (timeMs) * 0.001;

    if (tapSource == source && active)
    {
        auto c = x - lastTap;
        lastTap = x;

        if (c > 0.0 && c <= maxInterval)
        {
            if (smoothedValid)
            {
                // With a smoothed interval of 0.5 s two seconds into the run, f is exp (-0.301),
                // about 0.74; a gap of 0.6 s then gives 0.6 - 0.1 * 0.74 = 0.526 s.
                const auto f = std::exp (-kSmoothingRate * smoothedInterval / std::min (x - runStart, kLongestSmoothingRun));
                c += (smoothedInterval - c) * f;
            }

            smoothedInterval = c;
            smoothedValid = true;
            return c;
        }
    }

    // Reached by a first tap, another source, or a gap that is too long or not positive: this tap
    // opens a new run.
    source = tapSource;
    active = true;
    lastTap = runStart = x;
    smoothedValid = false;
    return std::nullopt;
}

void LMXTapState::clearRun()
{
    active = false;
    smoothedValid = false;
    runStart = 0.0;
    lastTap = 0.0;
    source = 0;
}

double LMXTapState::maxIntervalFor (const LMXParameterInfo& record)
{
    const auto scale = static_cast<double> (record.tapScale);
    auto range = kLongestGap;

    if (record.unitKind == kUnitHertz || record.unitKind == kUnitTappedHertz)
        range = scale / static_cast<double> (record.minValue);
    else if (record.unitKind == kUnitMilliseconds)
        range = static_cast<double> (record.maxValue) / scale;

    return std::min (kLongestGap, 1.2 * range);
}

std::optional<float> LMXTapState::valueForInterval (const LMXParameterInfo& record, double intervalSeconds)
{
    const auto scale = static_cast<double> (record.tapScale);

    if (record.unitKind == kUnitHertz || record.unitKind == kUnitTappedHertz)
        return static_cast<float> (scale / intervalSeconds);
    if (record.unitKind == kUnitMilliseconds)
        return static_cast<float> (intervalSeconds * scale);
    return std::nullopt;
}

} // namespace juce
