#include "dsp/QVRBiquadS.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

#include "vector/QVRVectorFunctions.h"

namespace
{
// Glide speeds (per second) and full-range spans of the four smoothers.
constexpr double kLn100 = 4.605170185988092;    // frequency: two decades take the full-range time
constexpr double kLn10000 = 9.210340371976184;  // four decades per second at most
constexpr double kLn17 = 2.833213344056216;     // order: 0 to 16

/** Sections the cascade types can produce for orders up to 2 x maxSections: a Linkwitz-Riley
    design of order 2M doubles a Butterworth design of order M, which has ceil(M / 2) sections. */
uint32_t designCapacity (uint32_t maxSections)
{
    return std::max (maxSections, 2 * ((maxSections + 1) / 2));
}
} // namespace

template <typename T>
QVRBiquadS<T>::FilterBank::FilterBank (uint32_t numChannels, uint32_t maxSections)
{
    blockFilters.reserve (numChannels);
    sampleFilters.reserve (numChannels);
    for (uint32_t c = 0; c < numChannels; ++c)
    {
        blockFilters.emplace_back (maxSections);
        sampleFilters.emplace_back (maxSections);
    }
    for (auto* set : { &target, &start, &current })
    {
        set->values = QVRArray<double> (5 * maxSections, true);
        set->sections = maxSections;
    }
    loadNormalisedSections (target.values.data(), maxSections, nullptr, 0);
    target.sections = 1;
}

template <typename T>
void QVRBiquadS<T>::FilterBank::recompute (QVRBiquadS& owner, double f, double g, double quality, double n)
{
    if (f == frequency && g == gain && quality == q && n == order && owner.type == type)
        return;

    // A new order changes the cascade's structure: its per-sample state would not fit.
    if (n != order)
        for (auto& filter : sampleFilters)
            filter.clear();

    frequency = f;
    gain = g;
    q = quality;
    order = n;
    type = owner.type;

    auto& design = owner.designScratch;
    const uint32_t designed = designBiquadCascade<double> (design.data(), owner.type, false, owner.sampleRate, f, g, quality, n);
    jassert (designed <= owner.maxSections);
    const uint32_t count = std::min (designed, owner.maxSections);

    loadNormalisedSections (target.values.data(), owner.maxSections, design.data(), count);
    target.sections = count;
}

//==============================================================================
template <typename T>
QVRBiquadS<T>::QVRBiquadS (const QVRBlockConfig& config, uint32_t maxSectionCount)
    : QVRAudioBaseM (config),
      maxSections (maxSectionCount),
      orders (config.blockSize, true),
      weights (config.blockSize, true),
      secondary (config.numChannels, config.blockSize),
      frequencySmoother ({ config.blockSize, config.sampleRate, getChildResetter(), 1 }),
      gainSmoother ({ config.blockSize, config.sampleRate, getChildResetter(), 1 }),
      qSmoother ({ config.blockSize, config.sampleRate, getChildResetter(), 1 }),
      orderSmoother ({ config.blockSize, config.sampleRate, getChildResetter(), 1 }),
      bankA (config.numChannels, maxSectionCount),
      bankB (config.numChannels, maxSectionCount),
      designScratch (designCapacity (maxSectionCount))
{
    const T rate = T (config.sampleRate);

    frequencySmoother.range = T (kLn100);
    frequencySmoother.maxStep = T (kLn10000) / rate;
    frequencySmoother.addOperation (QVREasingFloat<T>::exponential);

    gainSmoother.range = T (18);
    gainSmoother.maxStep = T (36) / rate;

    qSmoother.range = T (18);
    qSmoother.maxStep = T (36) / rate;

    orderSmoother.range = T (kLn17);
    orderSmoother.maxStep = T (kLn17) / rate;
    orderSmoother.addOperation (QVREasingFloat<T>::exponential);
    orderSmoother.lowerLimit = T (0);

    // The first targets are taken at once.
    for (auto* s : { &frequencySmoother, &gainSmoother, &qSmoother, &orderSmoother })
        s->reset();
}

//==============================================================================
template <typename T>
void QVRBiquadS<T>::setParameters (uint32_t newType, double newFrequency, double newGain, double newQ, double newOrder)
{
    newFrequency = std::min (newFrequency, sampleRate * 0.5 * 0.99);

    if (newFrequency == frequency && newGain == gain && newQ == q && newOrder == order && newType == type)
        return;

    const double logFrequency = std::log (std::max (newFrequency, 1.0));
    frequency = newFrequency;
    gain = newGain;
    q = newQ;
    order = newOrder;

    const double logOrder = std::log (newOrder + 1.0);
    if (newType == type)
    {
        frequencySmoother.setTarget (T (logFrequency), T (0.25));
        gainSmoother.setTarget (T (newGain), T (0.25));
        qSmoother.setTarget (T (newQ), T (0.25));
        orderSmoother.setTarget (T (logOrder), T (0.25));
        if (! dirty)
            handToSampleFilters();
    }
    else
    {
        // A new kind of filter: no glide from the old one, and no state that belongs to it.
        frequencySmoother.jumpTo (T (logFrequency));
        gainSmoother.jumpTo (T (newGain));
        qSmoother.jumpTo (T (newQ));
        orderSmoother.jumpTo (T (logOrder));
        for (auto* bank : { &bankA, &bankB })
            for (auto& filter : bank->sampleFilters)
                filter.clear();
        type = newType;
        orderBlend = newType < 4 || newType > 13;
    }

    dirty = true;
}

template <typename T>
void QVRBiquadS<T>::computeCoefficients (double f, double g, double quality, double n)
{
    if (! orderBlend)
    {
        bankA.recompute (*this, f, g, quality, std::trunc (n));
        return;
    }

    // Bank A holds the even order of the pair (e, e + 1); the output A w + B (1 - w) then moves
    // continuously from order e to e + 1. From 2M on, the full cascade runs alone.
    const double M = double (maxSections);
    const double e = 0.5 * n >= M ? 2.0 * M - 1.0 : std::trunc (n);
    const double fraction = std::min (n - e, 1.0);

    if (std::fmod (e, 2.0) == 1.0)
    {
        bankA.recompute (*this, f, g, quality, e + 1.0);
        bankB.recompute (*this, f, g, quality, e);
        weight = T (fraction);
    }
    else
    {
        bankA.recompute (*this, f, g, quality, e);
        bankB.recompute (*this, f, g, quality, e + 1.0);
        weight = T (1.0 - fraction);
    }
}

//==============================================================================
template <typename T>
void QVRBiquadS<T>::process (QVRChannelBuffer<T>& io, uint32_t numSamples)
{
    jassert (numSamples <= blockSize);
    jassert (io.getNumChannels() == numChannels);
    const uint32_t channels = std::min (io.getNumChannels(), numChannels);

    if (dirty)
    {
        processPerSample (io, channels, numSamples);
    }
    else
    {
        // A settled filter does not advance its smoothers, so the jumps a reset armed would
        // wait for whatever change came next, however much later (an automation step seconds
        // into playback), and a glide would jump or not by what happened before the reset.
        // The first block after the reset ends them, as a smoother's next advance does.
        if (jumpsArmed)
            for (auto* smoother : { &frequencySmoother, &gainSmoother, &qSmoother, &orderSmoother })
                smoother->advance (numSamples);
        processBlock (io, channels, numSamples);
    }
    jumpsArmed = false;
}

template <typename T>
void QVRBiquadS<T>::processPerSample (QVRChannelBuffer<T>& io, uint32_t channels, uint32_t numSamples)
{
    frequencySmoother.advance (numSamples);
    gainSmoother.advance (numSamples);
    qSmoother.advance (numSamples);
    const T* frequencies = frequencySmoother.getValues();
    const T* gains = gainSmoother.getValues();
    const T* qs = qSmoother.getValues();

    if (! orderBlend && coefficientInterval == 0)
    {
        for (uint32_t i = 0; i < numSamples; ++i)
        {
            computeCoefficients (frequencies[i], gains[i], qs[i], 0.0);
            for (uint32_t c = 0; c < channels; ++c)
            {
                auto& filter = bankA.sampleFilters[c];
                filter.setCoefficients (bankA.target.sections, bankA.target.values.data());
                filter.processSample (io.getChannel (c) + i);
            }
        }
    }
    else if (! orderBlend)
    {
        // Redesign every m + 1 samples and move the coefficients linearly towards each new
        // design in between, one interval behind the smoothers.
        const uint32_t m = coefficientInterval;
        const uint32_t valueCount = 5 * maxSections;
        uint32_t k = 0;
        for (uint32_t i = 0; i < numSamples; ++i)
        {
            if (k > m)
                k = 0;

            if (k == 0)
            {
                std::copy_n (bankA.target.values.data(), valueCount, bankA.start.values.data());
                std::copy_n (bankA.target.values.data(), valueCount, bankA.current.values.data());
                computeCoefficients (frequencies[i], gains[i], qs[i], 0.0);
            }
            else
            {
                const double w = double (k) / double (m + 1);
                const double* from = bankA.start.values.data();
                const double* to = bankA.target.values.data();
                double* now = bankA.current.values.data();
                for (uint32_t v = 0; v < valueCount; ++v)
                    now[v] = from[v] + w * (to[v] - from[v]);
                bankA.current.sections = std::max (bankA.start.sections, bankA.target.sections);
            }

            for (uint32_t c = 0; c < channels; ++c)
            {
                auto& filter = bankA.sampleFilters[c];
                filter.setCoefficients (bankA.current.sections, bankA.current.values.data());
                filter.processSample (io.getChannel (c) + i);
            }
            ++k;
        }
    }
    else
    {
        secondary.copyFrom (io, numSamples);
        orderSmoother.advance (numSamples);
        const T* orderValues = orderSmoother.getValues();
        for (uint32_t i = 0; i < numSamples; ++i)
            orders[i] = orderValues[i] - T (1);

        // Coefficients are held (not interpolated) between redesigns here.
        const uint32_t interval = std::max (coefficientInterval, 1u);
        uint32_t k = 0;
        for (uint32_t i = 0; i < numSamples; ++i)
        {
            if (k >= interval)
                k = 0;
            if (k == 0)
            {
                computeCoefficients (frequencies[i], gains[i], qs[i], orders[i]);
                for (uint32_t c = 0; c < channels; ++c)
                {
                    bankA.sampleFilters[c].setCoefficients (bankA.target.sections, bankA.target.values.data());
                    bankB.sampleFilters[c].setCoefficients (bankB.target.sections, bankB.target.values.data());
                }
            }
            weights[i] = weight;
            for (uint32_t c = 0; c < channels; ++c)
            {
                bankA.sampleFilters[c].processSample (io.getChannel (c) + i);
                bankB.sampleFilters[c].processSample (secondary.getChannel (c) + i);
            }
            ++k;
        }

        for (uint32_t c = 0; c < channels; ++c)
        {
            T* a = io.getChannel (c);
            const T* b = secondary.getChannel (c);
            for (uint32_t i = 0; i < numSamples; ++i)
                a[i] = a[i] * weights[i] + b[i] * (T (1) - weights[i]);
        }
    }

    const bool gliding = frequencySmoother.isEasing() || gainSmoother.isEasing() || qSmoother.isEasing()
                         || (orderBlend && orderSmoother.isEasing());
    if (! gliding)
    {
        dirty = false;
        handToBlockFilters();
    }
}

template <typename T>
void QVRBiquadS<T>::FilterBank::processBlock (T* const* signals, uint32_t channels, uint32_t numSamples)
{
    // Every channel's block filter runs the same coefficients: pairs of channels go through the
    // vector library's two-channel cascade, whose recursions overlap.
    uint32_t c = 0;
    for (; c + 1 < channels; c += 2)
    {
        auto& first = blockFilters[c];
        vQVR_vBiquadProcess2 (signals[c], signals[c + 1], numSamples, first.coefficients.data(), first.delays.data(),
                              blockFilters[c + 1].delays.data(), first.numSections);
    }
    if (c < channels)
        blockFilters[c].process (signals[c], numSamples);
}

template <typename T>
void QVRBiquadS<T>::processBlock (QVRChannelBuffer<T>& io, uint32_t channels, uint32_t numSamples)
{
    if (! orderBlend)
    {
        bankA.processBlock (io.getChannels(), channels, numSamples);
        return;
    }

    // A settled whole-number slope needs one bank: the other's share is below 1e-9 (-180 dB of
    // the difference between the two orders). The idle bank's state goes stale; it starts
    // again from silence when a glide brings it back, as a bank whose order changes does.
    if (weight >= T (1) - kIdleShare || weight <= kIdleShare)
    {
        FilterBank& running = weight >= T (1) - kIdleShare ? bankA : bankB;
        (&running == &bankA ? bankB : bankA).idle = true;
        running.idle = false;
        running.processBlock (io.getChannels(), channels, numSamples);
        return;
    }

    bankA.idle = bankB.idle = false;
    secondary.copyFrom (io, numSamples);
    bankA.processBlock (io.getChannels(), channels, numSamples);
    bankB.processBlock (secondary.getChannels(), channels, numSamples);
    for (uint32_t c = 0; c < channels; ++c)
    {
        T* a = io.getChannel (c);
        const T* b = secondary.getChannel (c);
        // b + w (a - b)
        for (uint32_t i = 0; i < numSamples; ++i)
            a[i] = b[i] + weight * (a[i] - b[i]);
    }
}

template <typename T>
bool QVRBiquadS<T>::isAtRest (T largestState) const noexcept
{
    // Jumps a reset armed wait for the next block, which a skipped block would never give them.
    if (dirty || jumpsArmed)
        return false;

    const auto bankAtRest = [this, largestState] (const FilterBank& bank)
    {
        for (uint32_t c = 0; c < numChannels; ++c)
        {
            const auto& filter = bank.blockFilters[c];
            const T* state = filter.delays.data();
            if (! std::all_of (state, state + filter.getMaxDelayLength(), [largestState] (T s) { return std::abs (s) <= largestState; }))
                return false;
        }
        return true;
    };

    if (! orderBlend)
        return bankAtRest (bankA);

    // The banks processBlock runs for this weight, and the idle marks it leaves.
    const bool aAlone = weight >= T (1) - kIdleShare;
    const bool bAlone = ! aAlone && weight <= kIdleShare;
    if (aAlone)
        return bankB.idle && ! bankA.idle && bankAtRest (bankA);
    if (bAlone)
        return bankA.idle && ! bankB.idle && bankAtRest (bankB);
    return ! bankA.idle && ! bankB.idle && bankAtRest (bankA) && bankAtRest (bankB);
}

template <typename T>
void QVRBiquadS<T>::handToSampleFilters()
{
    for (auto* bank : { &bankA, &bankB })
    {
        if (bank == &bankB && ! orderBlend)
            break;
        for (uint32_t c = 0; c < numChannels; ++c)
        {
            if (bank->idle)
                bank->sampleFilters[c].clear();
            else
                bank->sampleFilters[c].copyDelays (bank->blockFilters[c]);
        }
        bank->idle = false;
    }
}

template <typename T>
void QVRBiquadS<T>::handToBlockFilters()
{
    for (uint32_t c = 0; c < numChannels; ++c)
    {
        bankA.blockFilters[c].copyDelays (bankA.sampleFilters[c]);
        bankA.blockFilters[c].setCoefficients (bankA.target.sections, bankA.target.values.data());
        if (orderBlend)
        {
            bankB.blockFilters[c].copyDelays (bankB.sampleFilters[c]);
            bankB.blockFilters[c].setCoefficients (bankB.target.sections, bankB.target.values.data());
        }
    }
}

template <typename T>
void QVRBiquadS<T>::reset()
{
    for (auto* bank : { &bankA, &bankB })
    {
        for (auto& filter : bank->blockFilters)
            filter.clear();
        for (auto& filter : bank->sampleFilters)
            filter.clear();
        bank->idle = false;
    }
    // The smoothers are this block's inner members: the walk arms their jumps, for targets
    // set before the next block.
    QVRResettable::reset();
    jumpsArmed = true;
}

template class QVRBiquadS<double>;
