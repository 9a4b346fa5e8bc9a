#include "product/QVRParameterValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // "Filter Freq" runs from 20 Hz to 20 kHz on a logarithmic scale: ln 20, ln 1000 and
    // 1 / ln 1000 rounded to single precision, the numbers every converter of the system uses.
    constexpr float kLnMinFrequency = 2.9957323f;
    constexpr float kLnFrequencyRatio = 6.9077554f;
    constexpr float kInverseLnFrequencyRatio = 0.14476483f;

    /** floor (log10 v) for v > 0, corrected where log10 rounds across a power of ten. */
    double wholeDecades (double v)
    {
        auto decades = std::floor (std::log10 (v));
        if (std::pow (10.0, decades) > v)
            decades -= 1.0;
        else if (std::pow (10.0, decades + 1.0) <= v)
            decades += 1.0;
        return decades;
    }

    /** n times the decade factor 10^max (floor (log10 v) - 2, 0), so that steps grow tenfold per
        decade from 1000 on. Values that are not positive, or not numbers, keep n. The product
        saturates at the int32 limit: values that large are far outside every range and are
        clamped by the callers anyway, but must not overflow on the way. */
    int32_t withDecadeFactor (int32_t numerator, double v)
    {
        if (! (v > 0.0))
            return numerator;

        const auto exponent = std::isfinite (v) ? std::max (wholeDecades (v) - 2.0, 0.0) : 308.0;
        const auto scaled = static_cast<double> (numerator) * std::round (std::pow (10.0, exponent));
        constexpr auto largest = static_cast<double> (std::numeric_limits<int32_t>::max());
        return scaled >= largest ? std::numeric_limits<int32_t>::max() : static_cast<int32_t> (scaled);
    }

    QVRStepRatio baseStep (const QVRParameterSpec& spec, int level)
    {
        if (level == kStepLevelFine)
            return spec.fineStep;
        if (level == kStepLevelCoarse)
            return spec.coarseStep;
        return spec.normalStep;
    }

    /** Ten times finer, unless that would go below the fine step. */
    QVRStepRatio tenTimesFinerDownToFine (QVRStepRatio step, const QVRParameterSpec& spec)
    {
        const auto finer = static_cast<double> (step.numerator) / (10.0 * static_cast<double> (step.denominator));
        if (! (finer < spec.fineStep.toDouble()))
            step.denominator *= 10;
        return step;
    }

    /** The power of two nearest v as a ratio, with the exponent kept inside int32 range. */
    QVRStepRatio nearestPowerOfTwo (QVRStepRatio step, double v)
    {
        if (! (v > 0.0) || ! std::isfinite (v))
            return step;

        const auto exponent = static_cast<int> (std::clamp (std::round (std::log2 (v)), -30.0, 30.0));
        if (exponent < 0)
            return { 1, int32_t { 1 } << -exponent };
        return { int32_t { 1 } << exponent, 1 };
    }

    /** round (v * d / n) * n / d in single precision, halves away from zero. */
    float roundToStep (float v, QVRStepRatio step)
    {
        const auto n = static_cast<float> (step.numerator);
        const auto d = static_cast<float> (step.denominator);
        return std::round (v * d / n) * n / d;
    }

    /** Clamps to [low, high]; a value at or beyond a bound is that bound, so a -0 at a zero bound is +0. */
    float clampToBounds (float q, float low, float high)
    {
        if (q >= high)
            return high;
        if (q <= low)
            return low;
        return q;
    }

    float positiveZero (float v)
    {
        return v == 0.0f ? 0.0f : v;
    }
}

//==============================================================================
float normaliseParameterValue (uint32_t index, float plain) noexcept
{
    if (index >= kNumParameters)
        return 0.0f;

    if (index == kParamFilterFreq)
        return (std::log (plain) - kLnMinFrequency) * kInverseLnFrequencyRatio;

    const auto& spec = kDSPParameterSpecTable[index];
    return (plain - spec.minValue) / (spec.maxValue - spec.minValue);
}

float denormaliseParameterValue (uint32_t index, float normalised) noexcept
{
    if (index >= kNumParameters)
        return 0.0f;

    if (index == kParamFilterFreq)
        return std::exp (normalised * kLnFrequencyRatio + kLnMinFrequency);

    const auto& spec = kDSPParameterSpecTable[index];
    return normalised * (spec.maxValue - spec.minValue) + spec.minValue;
}

//==============================================================================
QVRStepRatio stepForLevel (const QVRParameterSpec& spec, int level, float plain) noexcept
{
    auto step = baseStep (spec, level);
    const auto magnitude = std::fabs (static_cast<double> (plain));

    if (spec.decadeSteps != 0 || spec.decadeStepsAboveFine != 0)
    {
        // Near zero a coarse step larger than the value itself would jump straight past it.
        if (level == kStepLevelCoarse && step.toDouble() > magnitude)
            step = tenTimesFinerDownToFine (step, spec);
        else if (! (level == kStepLevelFine && spec.decadeStepsAboveFine != 0))
            step.numerator = withDecadeFactor (step.numerator, plain);

        if (spec.finerBelowTen != 0 && spec.decadeStepsAboveFine != 0 && magnitude < 10.0)
            step.denominator *= 10;
    }
    else if (spec.finerBelowTen != 0)
    {
        if (magnitude < 10.0)
            step.denominator *= 10;
    }
    else if (spec.finerBelowOne != 0 || spec.finerBelowOneAlt != 0)
    {
        if (level != kStepLevelFine && magnitude < 1.0)
            step = tenTimesFinerDownToFine (step, spec);
    }
    else if (spec.powerOfTwoSteps != 0 && level != kStepLevelFine && step.numerator == step.denominator)
    {
        step = nearestPowerOfTwo (step, plain);
    }

    return step;
}

void getLegalRange (const QVRParameterSpec& spec, float& low, float& high) noexcept
{
    low = spec.minValue;
    high = spec.maxValue;

    if (spec.rangeDivisor > 0.0f)
    {
        low = std::max (spec.minValue, spec.minValue / spec.rangeDivisor);
        high = std::min (spec.maxValue, spec.maxValue / spec.rangeDivisor);
    }
}

float legalParameterValue (const QVRParameterSpec& spec, float plain) noexcept
{
    // A NaN has no nearest grid value; the default is the one value that is always safe to run.
    if (std::isnan (plain))
        return spec.defaultValue;

    float low, high;
    getLegalRange (spec, low, high);

    auto step = spec.fineStep;
    if (spec.decadeSteps != 0 && spec.decadeStepsAboveFine == 0)
        step.numerator = withDecadeFactor (step.numerator, plain);
    else if (spec.finerBelowTen != 0 && std::fabs (plain) < 10.0f)
        step.denominator *= 10;

    return positiveZero (clampToBounds (roundToStep (plain, step), low, high));
}

float legaliseParameterValue (uint32_t index, float plain) noexcept
{
    if (index >= kNumParameters)
        return 0.0f;
    return legalParameterValue (kDSPParameterSpecTable[index], plain);
}

//==============================================================================
float snapToNearestValue (const std::vector<float>& ascendingSnapValues, float value) noexcept
{
    if (ascendingSnapValues.empty())
        return value;

    const auto above = std::upper_bound (ascendingSnapValues.begin(), ascendingSnapValues.end(), value);
    if (above == ascendingSnapValues.end())
        return ascendingSnapValues.back();
    if (above == ascendingSnapValues.begin())
        return *above;

    const auto below = std::prev (above);
    return (*above - value < value - *below) ? *above : *below;
}

float quantiseToLevel (uint32_t index, int level, float plain) noexcept
{
    if (index >= kNumParameters)
        return 0.0f;

    const auto& spec = kDSPParameterSpecTable[index];
    if (std::isnan (plain))
        plain = spec.defaultValue;

    float low, high;
    getLegalRange (spec, low, high);

    auto q = clampToBounds (roundToStep (plain, stepForLevel (spec, level, plain)), low, high);

    if (level == kStepLevelCoarse)
        q = snapToNearestValue (kParameterInfoTable[index].snapValues, q);

    return positiveZero (q);
}

//==============================================================================
const LMXChannelRule* findChannelRule (const LMXParameterInfo& info, int32_t inputLayout, int32_t outputLayout)
{
    constexpr int32_t anyLayout = -1;

    for (const auto& key : { LMXLayoutPair { inputLayout, outputLayout },
                             LMXLayoutPair { inputLayout, anyLayout },
                             LMXLayoutPair { anyLayout, outputLayout },
                             LMXLayoutPair { anyLayout, anyLayout } })
    {
        if (const auto found = info.channelRules.find (key); found != info.channelRules.end())
            return &found->second;
    }

    return nullptr;
}
