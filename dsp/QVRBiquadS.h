#pragma once

#include <cstdint>
#include <vector>

#include "dsp/QVRAudioBase.h"
#include "dsp/QVRChannelBuffer.h"
#include "dsp/QVREasingFloat.h"
#include "dsp/QVRFilterDesign.h"
#include "vector/QVRArray.h"
#include "vector/QVRBiquad.h"

/** A multichannel cascade of up to a fixed number of second-order sections whose type,
    frequency, gain, Q and order are set per block and glide smoothly.

    Frequency, gain, Q and order each pass through a QVREasingFloat: the frequency glides on a
    logarithmic scale (the smoother holds ln Hz and renders Hz), the order on a ln(1 + order)
    scale. While any of them glides the filter runs sample by sample through per-sample biquads
    whose coefficients are redesigned with designBiquadCascade (bilinear-transform sections) for
    every sample, or every `coefficientInterval` + 1 samples with the coefficients interpolated
    linearly in between. Once everything has settled the running state is handed to block
    biquads that filter whole blocks on the vector back-end, and handed back when a new glide
    starts. Transposed direct form II keeps the state meaningful across coefficient changes.

    For the cascade types (Butterworth and Linkwitz-Riley, types 0 to 3) the order may be
    fractional: two banks run neighbouring integer orders, bank A the even one, and their outputs
    are blended by the fractional part, so the slope moves continuously from 0 to 2 x the
    section count.

    Audio thread, except construction. Nothing allocates after construction.
*/
template <typename T>
class QVRBiquadS : public QVRAudioBaseM
{
public:
    /** config: block size, rate and channel count; maxSections: the longest cascade (orders up
        to 2 x maxSections). Throws std::bad_alloc. Message or worker thread. */
    QVRBiquadS (const QVRBlockConfig& config, uint32_t maxSections);

    /** Sets the filter: type (QVRFilterType), frequency in Hz, gain in dB, q, order. A change of
        type takes effect at once; other changes glide. Cheap when nothing changed. Per block,
        audio thread. */
    void setParameters (uint32_t type, double frequency, double gain, double q, double order);

    /** Filters numSamples frames of every channel of io in place (io has the filter's channels;
        numSamples <= block size). Per block, audio thread. */
    void process (QVRChannelBuffer<T>& io, uint32_t numSamples);

    /** Clears every filter state, ends a glide under way at its target and makes the smoothers
        take the targets set before the next process at once; a change after that glides. The
        parameters stay. Audio thread. */
    void reset() override;

    /** Samples between coefficient redesigns while gliding, minus one: 0 redesigns every sample.
        The owner sets it after construction. */
    uint32_t coefficientInterval = 0;

    /** The glide smoothers, whose range and maxStep the owner sets from its glide time. They
        hold ln Hz, dB, q and ln(1 + order). */
    QVREasingFloat<T>& getFrequencySmoother() noexcept { return frequencySmoother; }
    QVREasingFloat<T>& getGainSmoother() noexcept { return gainSmoother; }
    QVREasingFloat<T>& getQSmoother() noexcept { return qSmoother; }
    QVREasingFloat<T>& getOrderSmoother() noexcept { return orderSmoother; }

    /** True while in per-sample mode (a glide is running or just started). */
    bool isDirty() const noexcept { return dirty; }
    /** Settled in block mode, with no jump of a reset pending, the idle marks the next block
        would set and no state value larger than largestState in magnitude (or a NaN) in a bank
        that runs. */
    bool isAtRest (T largestState) const noexcept;
    /** True for the cascade types, whose fractional orders blend two banks. */
    bool isOrderBlend() const noexcept { return orderBlend; }
    /** The share of bank A in the output. */
    T getWeight() const noexcept { return weight; }
    uint32_t getType() const noexcept { return type; }
    uint32_t getMaxSections() const noexcept { return maxSections; }

private:
    /** Five normalised values (b0 b1 b2 a1 a2) per section and the number of sections that run. */
    struct CoefficientSet
    {
        QVRArray<double> values;
        uint32_t sections = 0;
    };

    /** One integer-order design with its block and per-sample filters, one of each per channel. */
    struct FilterBank
    {
        FilterBank (uint32_t numChannels, uint32_t maxSections);

        /** Redesigns the target for the owner's type; nothing when nothing changed. */
        void recompute (QVRBiquadS& owner, double frequency, double gain, double q, double order);
        /** The block filters over the first `channels` signals, in place. */
        void processBlock (T* const* signals, uint32_t channels, uint32_t numSamples);

        std::vector<vQVR_biquad::Vectorized<T>> blockFilters;
        std::vector<vQVR_biquad::Scalar<T>> sampleFilters;
        CoefficientSet target, start, current;
        double frequency = 0.0, gain = 0.0, q = 0.0, order = 0.0;
        uint32_t type = kFilterNone;
        /** Skipped in block mode (a settled blend left it no share): its state is stale. */
        bool idle = false;
    };

    /** A bank's share below which the settled blend runs the other bank alone. */
    static constexpr T kIdleShare = T (1e-9);

    void computeCoefficients (double frequency, double gain, double q, double order);
    void processPerSample (QVRChannelBuffer<T>& io, uint32_t channels, uint32_t numSamples);
    void processBlock (QVRChannelBuffer<T>& io, uint32_t channels, uint32_t numSamples);
    void handToSampleFilters();
    void handToBlockFilters();

    bool dirty = true;
    /** A reset armed the smoothers' jumps and no block has run since. */
    bool jumpsArmed = false;
    bool orderBlend = true;
    uint32_t maxSections;
    QVRArray<T> orders;
    QVRArray<T> weights;
    T weight = T (1);
    QVRChannelBuffer<T> secondary;
    QVREasingFloat<T> frequencySmoother;
    QVREasingFloat<T> gainSmoother;
    QVREasingFloat<T> qSmoother;
    QVREasingFloat<T> orderSmoother;
    double frequency = 0.0, gain = 0.0, q = 0.0, order = 0.0;
    uint32_t type = kFilterNone;
    FilterBank bankA, bankB;
    std::vector<BiquadSection<double>> designScratch;
};

extern template class QVRBiquadS<double>;
