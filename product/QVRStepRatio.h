#pragma once

#include <cstdint>

/** A step size held as a ratio of two 32-bit integers, in the parameter's plain unit.

    Steps such as 1/10 dB are kept as ratios rather than floats so that a value
    can be put on the grid as round (v * denominator / numerator) * numerator /
    denominator without the grid drifting by the error of 0.1f.
*/
struct QVRStepRatio
{
    int32_t numerator = 1;
    int32_t denominator = 1;

    /** The step as a number; comparisons between steps are made in double precision. */
    constexpr double toDouble() const noexcept
    {
        return static_cast<double> (numerator) / static_cast<double> (denominator);
    }

    friend constexpr bool operator== (const QVRStepRatio&, const QVRStepRatio&) = default;
};

/** Granularity levels of stepping, as the controls and the preferences number them. */
enum QVRStepLevel : int32_t
{
    kStepLevelFine = 0,
    kStepLevelNormal = 1,
    kStepLevelCoarse = 2
};
