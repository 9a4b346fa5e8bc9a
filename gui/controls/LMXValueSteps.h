#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "product/QVRStepRatio.h"

namespace juce
{

/** The two value spaces of a control and the step grid between them.

    A control shows and changes a parameter as a normalised value 0..1 (what the host and
    the parameter object speak) and steps, quantises and types it as a plain value in the
    parameter's unit. These functions map between the two, give the step of each granularity
    level (0 fine, 1 normal, 2 coarse) at a value, put values on that grid, snap the coarse
    level to the parameter's preferred values and walk the grid one step up or down.

    Everything here reads only the constant product tables and allocates nothing, so it may
    run on any thread; the controls call it on the message thread, the sketches on their own.
    `LMXControl` derives from this class, so callers name these `LMXControl::quantisePlain`
    and so on. An index above 17 is a parameter with the range 0..0 (normalised 0), except in
    `quantiseNormalised`, which throws.
*/
class LMXValueSteps
{
public:
    /** Nearest whole number, halves away from zero, as x + 0.49999997 with the sign of x,
        truncated. Using 0.49999997 rather than 0.5 keeps 0.49999997 itself from rounding up
        through the float addition. */
    static float nearest (float x) noexcept;

    //==============================================================================
    /** Normalised value of a plain value (logarithmic for "Filter Freq", linear otherwise). */
    static float normalise (uint32_t index, float plain) noexcept;

    /** Plain value of a normalised value; the inverse of `normalise`. */
    static float denormalise (uint32_t index, float normalised) noexcept;

    /** The table default run through `normalise`: what a double-click or Alt-click restores. */
    static float normalisedDefault (uint32_t index) noexcept;

    //==============================================================================
    /** The step of a level at a plain value, with the record's decade and finer-below rules. */
    static QVRStepRatio getStepRatio (uint32_t index, int level, float plain) noexcept;

    /** The plain value put on the level's grid and clamped to the legal range. A value at or
        beyond a bound is that bound before any rounding, so a huge typed value gives the
        maximum rather than overflowing the grid index. A NaN is returned as it is: it has no
        place on the grid, and every caller refuses it. */
    static float quantisePlain (uint32_t index, int level, float plain) noexcept;

    /** `quantisePlain` of the denormalised value, snapped at the coarse level to the record's
        preferred values (the nearer neighbour, the lower one on a tie), renormalised; never -0.
        A NaN stays NaN. Throws std::out_of_range ("array::at") for an index above 17. */
    static float quantiseNormalised (uint32_t index, int level, float normalised);

    /** The fine step to use for a move from a plain value in one direction: where the fine
        step changes between here and the neighbour (a decade, or 10 on a finer-below-ten
        record), the smaller one, so a move never skips a value of the finer grid. */
    static QVRStepRatio stepNeighbours (uint32_t index, bool up, float plain) noexcept;

    //==============================================================================
    /** The granularity level the modifier keys choose: Command (Ctrl here) alone is fine; Shift
        alone is coarse, or normal when the Granularity preference is coarse; anything else is
        normal, or coarse with that preference. Mouse-button flags are ignored. */
    static int stepLevel (int modifierFlags, bool granularityCoarse) noexcept;

    /** The next value of the level's grid above a plain value (the next preferred value at the
        coarse level when the record has some). With `wrap`, the maximum steps to the minimum. */
    static float nextValueUp (uint32_t index, int level, float plain, bool wrap) noexcept;

    /** The mirror of `nextValueUp`; with `wrap`, the minimum steps to the maximum. */
    static float nextValueDown (uint32_t index, int level, float plain, bool wrap) noexcept;

    /** The value one step from `from` that a discrete parameter accepts: candidates come from
        nextValueUp or nextValueDown in turn until `accepts` takes one. Without `wrap` the search
        ends at the range end; with it, it ends once the candidates come round again, so a
        parameter that refuses every value keeps its value instead of searching forever.
        Nothing when no candidate was accepted. */
    static std::optional<float> findAcceptedStep (uint32_t index, int level, float from, bool up, bool wrap,
                                                  const std::function<bool (float)>& accepts);
};

} // namespace juce
