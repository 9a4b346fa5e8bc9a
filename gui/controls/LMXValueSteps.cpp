/*
 * Puts parameter values on step grids and finds the next value up or down for a step level. Grids
 * are anchored at zero, and the step can change with the value, so code here asks for the step at
 * the value in hand rather than assuming one for the whole range. `quantisePlain` is the base of
 * the fine movement: `stepNeighbours` uses it to find the step that leads to the adjacent fine
 * value, and `nextValueUp` and `nextValueDown` walk by those steps until the coarser grid changes.
 * `findAcceptedStep` repeats them until a caller's test accepts a value. No state is kept between
 * calls.
 */
#include "gui/controls/LMXValueSteps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <juce_gui_basics/juce_gui_basics.h>

#include "product/LMXParameterInfo.h"
#include "product/QVRParameterValues.h"

namespace juce
{

namespace
{
    constexpr int kFine = kStepLevelFine;

    /** Grid walks move by one fine step per turn across at most one coarse step, a few hundred
        turns at worst; the bound only guards against a grid that float rounding cannot leave. */
    constexpr int kMaxWalk = 1 << 16;

    // Null for an index outside the table; the callers check it before reading a range or default.
    const QVRParameterSpec* specOf (uint32_t index) noexcept
    {
        return index < kNumParameters ? &kDSPParameterSpecTable[index] : nullptr;
    }

    float toFloat (QVRStepRatio step) noexcept
    {
        return static_cast<float> (step.numerator) / static_cast<float> (step.denominator);
    }

    /** a < b for two step ratios, compared exactly by cross-multiplying. */
    bool smallerStep (QVRStepRatio a, QVRStepRatio b) noexcept
    {
        // Comparing 1/3 with 1/2 becomes 1 * 2 < 1 * 3. The 64-bit products avoid overflow, and no
        // float rounding can make two close steps look equal.
        return static_cast<int64_t> (a.numerator) * b.denominator < static_cast<int64_t> (b.numerator) * a.denominator;
    }

    /** x put on the grid of `step` without clamping: nearest (x * den / num) * num / den. The
        grid index is kept inside int32; callers hand in values of the parameter's range, whose
        indexes are far smaller. */
    float onGrid (float x, QVRStepRatio step) noexcept
    {
        // With a step of 1/10, 0.27 gives index 2.7, rounded to 3, and so 0.3. Multiplying the
        // whole index by the numerator before the one division keeps rounding errors from adding
        // up.
        constexpr float largestIndex = 2147483520.0f;  // the largest float below 2^31
        const auto k = std::clamp (LMXValueSteps::nearest (x * static_cast<float> (step.denominator)
                                                           / static_cast<float> (step.numerator)),
                                   -largestIndex, largestIndex);
        const auto product = static_cast<int64_t> (static_cast<int32_t> (k)) * step.numerator;
        return static_cast<float> (product) / static_cast<float> (step.denominator);
    }

    float clampToRange (uint32_t index, float x) noexcept
    {
        const auto* spec = specOf (index);
        if (spec == nullptr)
            return 0.0f;
        return std::clamp (x, spec->minValue, spec->maxValue);
    }
}

//==============================================================================
float LMXValueSteps::nearest (float x) noexcept
{
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The offset is the float just
    // below 0.5, because adding 0.5 to 0.49999997 would round up to 1.
    return std::trunc (x + std::copysign (0.49999997f, x));
}

float LMXValueSteps::normalise (uint32_t index, float plain) noexcept
{
    return normaliseParameterValue (index, plain);
}

float LMXValueSteps::denormalise (uint32_t index, float normalised) noexcept
{
    return denormaliseParameterValue (index, normalised);
}

float LMXValueSteps::normalisedDefault (uint32_t index) noexcept
{
    const auto* spec = specOf (index);
    return spec != nullptr ? normalise (index, spec->defaultValue) : 0.0f;
}

//==============================================================================
QVRStepRatio LMXValueSteps::getStepRatio (uint32_t index, int level, float plain) noexcept
{
    const auto* spec = specOf (index);
    return spec != nullptr ? stepForLevel (*spec, level, plain) : QVRStepRatio {};
}

float LMXValueSteps::quantisePlain (uint32_t index, int level, float plain) noexcept
{
    const auto* spec = specOf (index);
    if (spec == nullptr)
        return 0.0f;

    // NaN passes through unchanged, so callers have to test for it; an unknown index gives 0
    // instead.
    if (std::isnan (plain))
        return plain;

    float low, high;
    getLegalRange (*spec, low, high);

    // Bounds first: the grid index of a value far outside the range (a typed "99999999999")
    // does not fit an int32, and the range end is the answer anyway.
    if (plain <= low)
        return low;
    if (plain >= high)
        return high;

    // Rounding can still cross a bound that is off the grid: with a step of 4 and an upper end of
    // 11, 10.5 rounds to 12 and is returned as 11.
    const auto q = onGrid (plain, stepForLevel (*spec, level, plain));
    if (q <= low)
        return low;
    if (q >= high)
        return high;
    return q;
}

float LMXValueSteps::quantiseNormalised (uint32_t index, int level, float normalised)
{
    // An unknown index throws here, unlike in the neighbouring methods that return 0.
    if (index >= kNumParameters)
        throw std::out_of_range ("array::at");

    auto q = quantisePlain (index, level, denormalise (index, normalised));
    if (std::isnan (q))
        return q;

    // Snapping comes after the grid, so the snapped value is not rounded to the grid again.
    if (level == kStepLevelCoarse)
        q = snapToNearestValue (kParameterInfoTable[index].snapValues, q);

    if (q == 0.0f)
        q = 0.0f;  // -0 becomes +0

    return normalise (index, q);
}

// Finds the fine step that leads from `plain` to its neighbour when the step size changes between
// them. Suppose the step is 1 from 10 upwards and 0.1 below: going down from 10, the own step
// lands on 9, where the step is smaller. Trying that smaller step gives 9.9, which has the same
// step, so 1/10 is returned and the values between 9 and 10 are not skipped.
QVRStepRatio LMXValueSteps::stepNeighbours (uint32_t index, bool up, float plain) noexcept
{
    const auto sign = up ? 1.0f : -1.0f;
    const auto fineAt = [index] (float v) { return getStepRatio (index, kFine, v); };
    const auto moved = [index, sign] (float from, QVRStepRatio by)
    {
        return quantisePlain (index, kFine, clampToRange (index, from + sign * toFloat (by)));
    };

    const auto q = quantisePlain (index, kFine, plain);
    const auto s = fineAt (q);
    const auto c = moved (q, s);
    const auto t = fineAt (c);

    if (smallerStep (t, s))
    {
        const auto c2 = moved (q, t);
        if (c2 != q && ! smallerStep (fineAt (c2), t))
            return t;
    }
    else if (c != q)
    {
        return s;
    }

    // The step changes somewhere between q and its neighbour: walk back from the neighbour
    // towards q by the fine step found on the way, and use the last one taken.
    auto a = c;
    std::optional<QVRStepRatio> last;
    for (int turn = 0; turn < kMaxWalk && (up ? a > q : a < q); ++turn)
    {
        const auto step = fineAt (a);
        last = step;
        a = quantisePlain (index, kFine, clampToRange (index, a - sign * toFloat (step)));
    }
    // At a range end the neighbour equals q, the walk takes no turn and the step at q is the
    // answer.
    return last.value_or (s);
}

//==============================================================================
int LMXValueSteps::stepLevel (int modifierFlags, bool granularityCoarse) noexcept
{
    // Mouse buttons are masked out so that a drag compares like a key press. The comparisons are
    // exact, so Shift together with Command gets the default level. Shift swaps normal and coarse.
    const auto keys = modifierFlags & ~ModifierKeys::allMouseButtonModifiers;

    if (keys == ModifierKeys::commandModifier)
        return kStepLevelFine;
    if (keys == ModifierKeys::shiftModifier)
        return granularityCoarse ? kStepLevelNormal : kStepLevelCoarse;
    return granularityCoarse ? kStepLevelCoarse : kStepLevelNormal;
}

float LMXValueSteps::nextValueUp (uint32_t index, int level, float x, bool wrap) noexcept
{
    const auto* spec = specOf (index);
    if (spec == nullptr)
        return 0.0f;

    // Wrapping needs x to be exactly the maximum; a value just below it still steps normally.
    if (wrap && x == spec->maxValue)
        return spec->minValue;

    if (level == kStepLevelCoarse)
    {
        const auto& snaps = kParameterInfoTable[index].snapValues;
        if (! snaps.empty())
        {
            // Needs the snap values in ascending order. For 1, 2, 5 a start at 2 gives 5, and
            // anything from 5 upwards stays at 5.
            const auto above = std::upper_bound (snaps.begin(), snaps.end(), x);
            return above != snaps.end() ? *above : snaps.back();
        }
    }

    const auto levelGrid = [index, level] (float v) { return onGrid (v, getStepRatio (index, level, v)); };

    // Rounding to the grid may already be the step: with a step of 10, 17 becomes 20 and is done,
    // while 12 becomes 10 and has to go on.
    const auto e = levelGrid (x);
    if (x < e)
        return e;

    const auto h = levelGrid (spec->maxValue);
    if (e == h || std::isnan (e))
        return e;

    // Walks in fine steps because the level's step may change on the way. From 10 with a fine step
    // of 1, the values 11 to 14 still round to 10 and 15 gives 20. Reaching h, the grid point of
    // the range end, also stops the walk.
    auto l = e;
    auto m = e;
    for (int turn = 0; turn < kMaxWalk; ++turn)
    {
        l = quantisePlain (index, kFine, l + toFloat (stepNeighbours (index, true, l)));
        m = levelGrid (l);
        if (m > e || m == h)
            break;
    }
    return m;
}

float LMXValueSteps::nextValueDown (uint32_t index, int level, float x, bool wrap) noexcept
{
    const auto* spec = specOf (index);
    if (spec == nullptr)
        return 0.0f;

    if (wrap && x == spec->minValue)
        return spec->maxValue;

    if (level == kStepLevelCoarse)
    {
        const auto& snaps = kParameterInfoTable[index].snapValues;
        if (! snaps.empty())
        {
            // `lower_bound` finds the first snap value not below x, so the one before it is
            // strictly smaller: for 1, 2, 5 a start at 4 gives 2. Above the last the answer is 5,
            // and at or below the first it is 1.
            const auto below = std::lower_bound (snaps.begin(), snaps.end(), x);
            if (below == snaps.end())
                return snaps.back();
            if (below == snaps.begin())
                return snaps.front();
            return *std::prev (below);
        }
    }

    const auto levelGrid = [index, level] (float v) { return onGrid (v, getStepRatio (index, level, v)); };

    const auto e = levelGrid (x);
    if (x > e)
        return e;

    const auto h = levelGrid (spec->minValue);
    if (e == h || std::isnan (e))
        return e;

    // The mirror of the upward walk. Halves round away from zero, so from 20 with a step of 10 the
    // value 15 still gives 20 and 14 is the first to give 10.
    auto l = e;
    auto m = e;
    for (int turn = 0; turn < kMaxWalk; ++turn)
    {
        l = quantisePlain (index, kFine, l - toFloat (stepNeighbours (index, false, l)));
        m = levelGrid (l);
        if (m < e || m == h)
            break;
    }
    return m;
}

// Offers successive values to `accepts` and returns the first one taken. With whole values 0 to 3,
// a start at 2 and 3 refused, wrapping goes on to 0, while without wrapping the result is empty.
std::optional<float> LMXValueSteps::findAcceptedStep (uint32_t index, int level, float from, bool up, bool wrap,
                                                      const std::function<bool (float)>& accepts)
{
    const auto* spec = specOf (index);
    if (spec == nullptr)
        return std::nullopt;

    const auto next = [&] (float v) { return up ? nextValueUp (index, level, v, wrap) : nextValueDown (index, level, v, wrap); };
    const auto atEnd = [&] (float v) { return up ? v >= spec->maxValue : v <= spec->minValue; };

    auto candidate = next (from);
    const auto first = candidate;

    for (int turn = 0; turn < kMaxWalk; ++turn)
    {
        if (accepts (candidate))
            return candidate;

        // Checked after `accepts`, so the range end itself is offered before the search gives up.
        if (! wrap && atEnd (candidate))
            return std::nullopt;

        const auto following = next (candidate);

        // Back where the search began, or stuck on one value: every value has been offered once.
        if (following == candidate || following == first || following == from || std::isnan (following))
            return std::nullopt;

        candidate = following;
    }
    return std::nullopt;
}

} // namespace juce
