/*
 * Turns target changes into smooth per-sample values. setTarget fixes the length and cubic
 * coefficients of a ramp, advance evaluates the next stretch of it into values and clamps it, and
 * render then runs the transform chain over the result. current, target and start stay
 * untransformed, while values and output hold transformed results once render is done. The ramp
 * position carries over from block to block, so advance has to run once per block. When no ramp is
 * active, a block already filled with the right constant is reused.
 */
#include "dsp/QVREasingFloat.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <juce_core/juce_core.h>

#include "platform/accelerate/vForce.h"
#include "vector/QVRDispatch.h"

namespace
{
// vForce takes its count as a pointer to int; these give the two precisions one name.
void vectorExp (float* x, uint32_t n)  { const int count = (int) n; vvexpf (x, x, &count); }
void vectorExp (double* x, uint32_t n) { const int count = (int) n; vvexp (x, x, &count); }
void vectorLog (float* x, uint32_t n)  { const int count = (int) n; vvlogf (x, x, &count); }
void vectorLog (double* x, uint32_t n) { const int count = (int) n; vvlog (x, x, &count); }
void vectorSqrt (float* x, uint32_t n)  { const int count = (int) n; vvsqrtf (x, x, &count); }
void vectorSqrt (double* x, uint32_t n) { const int count = (int) n; vvsqrt (x, x, &count); }

// The transforms' constants in each precision: ln(10) / 20, ln 2 and 1/3 rounded once.
template <typename T> struct EasingConstants;
template <> struct EasingConstants<float>
{
    static constexpr float decibelsToNepers = 0.115129255f;
    static constexpr float ln2 = 0.6931472f;
    static constexpr float oneThird = 0.33333334f;
};
template <> struct EasingConstants<double>
{
    static constexpr double decibelsToNepers = 0.11512925464970228;
    static constexpr double ln2 = 0.6931471805599453;
    static constexpr double oneThird = 0.3333333333333333;
};

/** ceil(x) as a sample count, saturating instead of overflowing for huge or infinite x. */
template <typename T>
uint32_t ceilToCount (T x)
{
    const T up = std::ceil (x);
    // The negated test also catches NaN, which then fails the inner comparison and gives 0. In
    // float the bound rounds up to 2^32, and any float below that still fits the cast.
    if (! (up < T (4294967295.0)))
        return up > T (0) ? 4294967295u : 0u;
    return up > T (0) ? (uint32_t) up : 0u;
}
} // namespace

template <typename T>
QVREasingFloat<T>::QVREasingFloat (const QVRBlockConfig& config)
    : QVRAudioBase (config),
      maxStep (T (10.0 / config.sampleRate)),
      values (config.blockSize, true)
{
    jassert (config.blockSize > 0);
    // Makes values[0] and output valid before the first advance; the chain is still empty here.
    render (1);
}

//==============================================================================
template <typename T>
void QVREasingFloat<T>::setTarget (T newTarget, T time)
{
    if (resetPending || maxStep == std::numeric_limits<T>::infinity())
    {
        jumpWithoutReset (newTarget);
        return;
    }

    rampFloor.reset();
    rampCeiling.reset();

    // A redirected ramp may not pass the target it was heading for on the way to the new one.
    if (easing)
    {
        // target still holds the old destination here, so this has to run before it is
        // overwritten. Falling from 0.8 to 0.2 and redirected to 1, the ramp gets a floor of 0.2.
        if (current > target)
            rampFloor = std::min (target, newTarget);
        else if (target > current)
            rampCeiling = std::max (target, newTarget);
    }

    if (newTarget == current)
    {
        easing = false;
        return;
    }

    // At 48 kHz with the default range and maxStep the full range takes about 4800 samples, so a
    // time of 0.25 asks for about 1200.
    const uint32_t minimumLength = ceilToCount<T> (range / maxStep * time);

    target = newTarget;

    // p stays 1 for a value at rest and for a ramp that has just arrived, whose easing flag is
    // still set until the next advance. Both then start the new ramp with zero slope.
    T p = T (1);
    if (easing && rampLength != 0 && rampPosition < rampLength)
        p = T (rampPosition) / T (rampLength);

    // The speed limit: a change larger than maxStep takes |d| / maxStep samples at least.
    const T d = newTarget - current;
    // A change within maxStep is divided by itself and gives 1; a larger one is divided by maxStep
    // with its own sign. With maxStep 0.125, a d of 0.0625 gives 1 sample and a d of -0.5 gives 4.
    // The equal case returned above, so this is not 0 / 0.
    const uint32_t speedLength = ceilToCount<T> (d / std::clamp (d, -maxStep, maxStep));

    rampLength = std::max (minimumLength, speedLength);
    rampPosition = 0;

    // The interrupted cubic's slope at the point reached, d value / dp in its own normalised
    // position (not rescaled to the new ramp's length).
    T v = T (0);
    // This is the derivative of the old cubic, so a, b and c must not be replaced before it is
    // taken. Halfway through a ramp from 0 to 1 (a = -2, b = 3, c = 0) it gives -1.5 + 3 = 1.5.
    if (easing && p != T (1))
        v = T (3) * a * p * p + T (2) * b * p + c;

    const double x = (double) newTarget;
    const double from = (double) current;
    start = current;
    // The coefficients satisfy a + b + c = x - from, so the cubic lands on the target at p = 1,
    // and 3a + 2b + c = 0 makes it arrive flat.
    a = T (2.0 * (from - x) + (double) v);
    b = T (3.0 * (x - from) - 2.0 * (double) v);
    c = v;
    easing = true;
}

template <typename T>
void QVREasingFloat<T>::jumpTo (T value)
{
    jumpWithoutReset (value);
}

template <typename T>
void QVREasingFloat<T>::jumpWithoutReset (T value)
{
    // output receives the untransformed value because render (1) applies the chain to it. easing
    // has to be cleared first so that render takes its constant path. A pending reset stays armed,
    // so further setTarget calls before the next advance jump as well.
    current = target = output = value;
    easing = false;
    render (1);
    rampFloor.reset();
    rampCeiling.reset();
}

template <typename T>
void QVREasingFloat<T>::advance (uint32_t n)
{
    jassert (n >= 1 && n <= values.size());

    if (easing && rampPosition < rampLength)
    {
        // The ramp overwrites values, so the remembered constant fill no longer describes them.
        fillValid = false;
        T* out = values.data();

        // Ramp positions p = (q + 1 + i) / L, held at 1 past the ramp's end.
        const uint32_t q = rampPosition;
        const T step = T (1) / T (rampLength);
        const T first = T (q + 1) / T (rampLength);
        uint32_t positions = n;
        // For a ramp of 100 samples in blocks of 64, the first block moves the position to 64. The
        // second finds 100 <= 128, computes the last 36 positions and holds the other 28 at 1.
        if (T (rampLength) > T (n) + T (q))
        {
            rampPosition += n;
        }
        else
        {
            positions = rampLength - q;
            rampPosition = rampLength;
        }
        for (uint32_t i = 0; i < positions; ++i)
            out[i] = first + T (i) * step;
        std::fill (out + positions, out + n, T (1));

        for (uint32_t i = 0; i < n; ++i)
        {
            // values serves as both input and output: each entry holds its ramp position until the
            // cubic replaces it.
            const T p = out[i];
            out[i] = ((a * p + b) * p + c) * p + start;
        }

        clampValues (n);

        if (rampPosition == rampLength)
        {
            // Landing on the target itself removes the rounding error of the cubic, so the settled
            // value that follows matches the last sample of the ramp.
            current = clampScalar (target);
            out[n - 1] = current;
        }
        else
        {
            // Read before render, which overwrites values with transformed results.
            current = out[n - 1];
        }
    }
    else if (easing)
    {
        // The flag outlives the arrival by one block, because render needs it to treat the arrival
        // block sample by sample. Only the next advance settles the value.
        easing = false;
    }

    output = current;
    render (n);
    resetPending = false;
}

template <typename T>
void QVREasingFloat<T>::clampValues (uint32_t n)
{
    T* out = values.data();
    // With both fixed limits set the ramp bounds are not consulted. Otherwise a fixed limit
    // replaces the ramp bound on its own side; clampScalar picks its bounds in the same way.
    if (lowerLimit && upperLimit)
    {
        vQVR_activeSIMD->vClip (out, *lowerLimit, *upperLimit, out, n);
        return;
    }

    if (const auto& floor = lowerLimit ? lowerLimit : rampFloor)
        for (uint32_t i = 0; i < n; ++i)
            out[i] = out[i] < *floor ? *floor : out[i];

    if (const auto& ceiling = upperLimit ? upperLimit : rampCeiling)
        for (uint32_t i = 0; i < n; ++i)
            out[i] = out[i] > *ceiling ? *ceiling : out[i];
}

template <typename T>
T QVREasingFloat<T>::clampScalar (T x) const
{
    if (const auto& floor = lowerLimit ? lowerLimit : rampFloor)
        x = x < *floor ? *floor : x;
    if (const auto& ceiling = upperLimit ? upperLimit : rampCeiling)
        x = x > *ceiling ? *ceiling : x;
    return x;
}

//==============================================================================
template <typename T>
void QVREasingFloat<T>::render (uint32_t n)
{
    jassert (n >= 1 && n <= values.size());

    if (easing)
    {
        // The chain works in place, so values must hold the untransformed ramp at this point.
        applyOperationsToValues (n);
        if (! operations.empty())
            fillValid = false;
        output = values[n - 1];
        return;
    }

    // output must hold the untransformed value on entry, which is why advance and jumpWithoutReset
    // store it just before calling render.
    output = applyOperationsToScalar (output);

    // A settled smoother writes its block only when the value or the length changed.
    if (fillValid && fillValue == output && fillCount >= n)
        return;

    vQVR_activeSIMD->vFill (values.data(), output, n);
    // A fill of 64 values also serves a later block of 32 with the same value.
    fillValue = output;
    fillCount = n;
    fillValid = true;
}

template <typename T>
void QVREasingFloat<T>::applyOperationsToValues (uint32_t n)
{
    using K = EasingConstants<T>;
    T* x = values.data();
    const QVRSIMD& simd = *vQVR_activeSIMD;

    for (const int32_t code : operations)
    {
        switch (code)
        {
            // 20 dB becomes 20 * 0.115129 = 2.302585, and its exponential is a gain of 10.
            case decibelsToGain: simd.vsMul (x, K::decibelsToNepers, x, n); vectorExp (x, n); break;
            case exponential:    vectorExp (x, n); break;
            case powerOfTwo:     simd.vsMul (x, K::ln2, x, n); vectorExp (x, n); break;
            case absolute:       simd.vAbs (x, x, n); break;
            case square:         simd.vSq (x, x, n); break;
            case squareRoot:     vectorSqrt (x, n); break;
            // The root is exp(ln(x) / 3): 8 gives exp(0.6931) = 2. Zero passes through minus
            // infinity back to 0, and a negative input gives NaN.
            case cubeRoot:       vectorLog (x, n); simd.vsMul (x, K::oneThird, x, n); vectorExp (x, n); break;
            case fourthRoot:     vectorLog (x, n); simd.vsMul (x, T (0.25), x, n); vectorExp (x, n); break;
            case oneMinus:       simd.vsMulsAdd (x, T (-1), T (1), x, n); break;
            case naturalLog:     vectorLog (x, n); break;
            default:             break;
        }
    }
}

// Must follow the same steps as applyOperationsToValues, or the output would step when a ramp
// settles. A new code needs a case in both switches.
template <typename T>
T QVREasingFloat<T>::applyOperationsToScalar (T x) const
{
    using K = EasingConstants<T>;
    for (const int32_t code : operations)
    {
        switch (code)
        {
            case decibelsToGain: x = std::exp (x * K::decibelsToNepers); break;
            case exponential:    x = std::exp (x); break;
            case powerOfTwo:     x = std::exp (x * K::ln2); break;
            case absolute:       x = std::abs (x); break;
            case square:         x = x * x; break;
            case squareRoot:     x = std::sqrt (x); break;
            case cubeRoot:       x = std::exp (std::log (x) * K::oneThird); break;
            case fourthRoot:     x = std::exp (std::log (x) * T (0.25)); break;
            case oneMinus:       x = x * T (-1) + T (1); break;
            case naturalLog:     x = std::log (x); break;
            default:             break;
        }
    }
    return x;
}

template <typename T>
void QVREasingFloat<T>::addOperation (int32_t code)
{
    // Codes run in the order they were added, and a code added twice runs twice. Values already
    // rendered keep their old transform until the next render.
    operations.push_back (code);
}

template <typename T>
void QVREasingFloat<T>::reset()
{
    // The value starts afresh, as at construction: a ramp under way ends where it would have
    // arrived. Owners that set their targets only when they change would otherwise carry a
    // glide from before the reset into what follows it.
    if (easing)
        jumpWithoutReset (clampScalar (target));
    // Armed even when no ramp was under way; a resting value stays where it is until a new target
    // arrives.
    resetPending = true;
    QVRResettable::reset();
}

template class QVREasingFloat<float>;
template class QVREasingFloat<double>;
