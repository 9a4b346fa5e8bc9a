#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dsp/QVRAudioBase.h"
#include "vector/QVRArray.h"

/** The parameter smoother every moving value of the engine goes through.

    It holds a current value and a target, and renders one value per sample for each block. A new
    target starts a cubic ramp (a Hermite segment) that leaves the current value with the slope of
    any ramp it interrupts and arrives at the target with zero slope:

        value(p) = ((a p + b) p + c) p + start,   p = 1/L, 2/L, ... 1 over a ramp of L samples,
        a = 2 (start - x) + v,  b = 3 (x - start) - 2 v,  c = v

    with x the target and v the slope carried over (0 from rest, which gives the smoothstep
    start + (x - start)(3p^2 - 2p^3)). The ramp lasts max(ceil(time * range / maxStep),
    ceil(|change| / maxStep)) samples: `time` is a fraction of the full-range time, and `maxStep`
    caps the speed. Rendered values can be clamped and then go through a chain of transforms
    (decibels to gain, exponentials, roots...) so that a value glides in a perceptual domain and
    is delivered in a linear one.

    `range`, `maxStep`, `lowerLimit` and `upperLimit` are public settings the owner writes right
    after construction (the defaults give a full-range change of 1 in 0.1 s).

    Audio thread only, except construction and addOperation. Nothing allocates after
    construction and addOperation.
*/
template <typename T>
class QVREasingFloat : public QVRAudioBase
{
public:
    /** Transform codes for addOperation. */
    enum Operation : int32_t
    {
        decibelsToGain = 0,
        exponential = 1,
        powerOfTwo = 2,
        absolute = 3,
        square = 4,
        squareRoot = 5,
        cubeRoot = 6,
        fourthRoot = 7,
        oneMinus = 8,
        naturalLog = 9
    };

    /** Allocates the block of values (aligned; throws std::bad_alloc) and renders 0. Message or
        worker thread. */
    explicit QVREasingFloat (const QVRBlockConfig& config);

    //==============================================================================
    /** Starts a ramp to newTarget (or jumps there when a reset is pending or maxStep is
        infinite). time is the fraction of the full-range time the ramp takes at least; the
        engine always passes 0.25. Per block, audio thread. */
    void setTarget (T newTarget, T time);

    /** Moves to value at once and stops any ramp; ignores a pending reset. Audio thread. */
    void jumpTo (T value);

    /** Renders the next n samples (1 <= n <= block size). Once per block, audio thread. */
    void advance (uint32_t n);

    /** Applies the transform chain and refreshes the values and output for n samples; advance
        calls it, owners call it after writing fields directly. Audio thread. */
    void render (uint32_t n);

    /** Appends a transform (Operation codes; unknown codes are skipped when rendering).
        Construction thread: may allocate. */
    void addOperation (int32_t code);

    /** Ends a ramp under way at its target (clamped to the limits, as its arrival is) and arms
        the jump: the next setTarget takes its target at once (the next advance disarms it).
        Then resets the inner members. Audio thread. */
    void reset() override;

    bool isEasing() const noexcept { return easing; }
    /** The per-sample output of the last rendered block, after the transform chain. */
    const T* getValues() const noexcept { return values.data(); }
    /** The last rendered value after the transform chain. */
    T getValue() const noexcept { return output; }
    /** The untransformed value at the end of the last rendered block. */
    T getCurrent() const noexcept { return current; }
    T getTarget() const noexcept { return target; }
    bool isResetPending() const noexcept { return resetPending; }
    uint32_t getRampLength() const noexcept { return rampLength; }

    //==============================================================================
    /** The span of values that takes the full-range time; 1 by default. */
    T range = T (1);
    /** The largest change per sample; 10 / sample rate by default; +infinity makes every
        setTarget a jump. */
    T maxStep;
    /** Rendered values never fall below / rise above these when present. */
    std::optional<T> lowerLimit;
    std::optional<T> upperLimit;

private:
    void applyOperationsToValues (uint32_t n);
    T applyOperationsToScalar (T x) const;
    void clampValues (uint32_t n);
    T clampScalar (T x) const;
    void jumpWithoutReset (T value);

    QVRArray<T> values;
    T fillValue = T (0);
    uint32_t fillCount = 0;
    bool fillValid = false;
    T current = T (0);
    T target = T (0);
    bool easing = false;
    uint32_t rampLength = 0;
    uint32_t rampPosition = 0;
    T a = T (0), b = T (0), c = T (0), start = T (0);
    bool resetPending = false;
    // Bounds of a redirected ramp, so that turning a falling ramp upward (or a rising one
    // downward) never overshoots the old target on its way.
    std::optional<T> rampFloor;
    std::optional<T> rampCeiling;
    T output = T (0);
    std::vector<int32_t> operations;
};

extern template class QVREasingFloat<float>;
extern template class QVREasingFloat<double>;
