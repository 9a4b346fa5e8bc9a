#include "dsp/QVRBiquad.h"
#include "vector/QVRVectorFunctions.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

template <typename T>
QVRBiquad<T>::QVRBiquad (const QVRBlockConfig& config, uint32_t maxSectionCount, bool useCrossfade)
    : QVRAudioBase (config),
      maxSections (maxSectionCount),
      crossfade (useCrossfade),
      staged (5 * maxSectionCount, true),
      scratch (config.blockSize, true),
      designScratch (maxSectionCount),
      active (maxSectionCount),
      incoming (maxSectionCount)
{
    loadNormalisedSections (staged.data(), maxSections, nullptr, 0);

    if (crossfade)
    {
        fade = std::make_unique<QVREasingFloat<T>> (QVRBlockConfig { config.blockSize, config.sampleRate, getChildResetter(), 1 });
        fade->range = T (1);
        fade->maxStep = T (6.666666666666667 / config.sampleRate); // the whole fade in 0.15 s
        fade->reset();
    }
}

template <typename T>
void QVRBiquad<T>::setDesign (const BiquadSection<double>* design, uint32_t numSections)
{
    jassert (numSections <= maxSections);
    numSections = std::min (numSections, maxSections);

    loadNormalisedSections (staged.data(), maxSections, design, numSections);
    stagedSections = numSections;
    pending = true;
}

template <typename T>
void QVRBiquad<T>::process (T* io, uint32_t numSamples)
{
    if (crossfade)
    {
        processCrossfade (io, numSamples);
        return;
    }

    if (pending)
    {
        reset();
        active.setCoefficients (stagedSections, staged.data());
        pending = false;
    }
    active.process (io, numSamples);
}

template <typename T>
void QVRBiquad<T>::processPair (QVRBiquad& first, QVRBiquad& second, T* ioFirst, T* ioSecond, uint32_t numSamples)
{
    auto& a = first.active;
    auto& b = second.active;
    const bool sameDesign = a.numSections == b.numSections
                         && std::equal (a.coefficients.data(), a.coefficients.data() + 6 * a.numSections, b.coefficients.data());
    if (! (first.isSteady() && second.isSteady() && sameDesign && first.crossfade == second.crossfade))
    {
        first.process (ioFirst, numSamples);
        second.process (ioSecond, numSamples);
        return;
    }

    vQVR_vBiquadProcess2 (ioFirst, ioSecond, numSamples, a.coefficients.data(), a.delays.data(), b.delays.data(), a.numSections);
    if (first.crossfade)
    {
        first.fade->advance (1); // settled: only disarms a pending reset, as process does
        second.fade->advance (1);
    }
}

template <typename T>
void QVRBiquad<T>::processCrossfade (T* io, uint32_t numSamples)
{
    jassert (numSamples <= scratch.size());

    // A design waiting while no fade runs starts one, with the new cascade from zero state.
    bool started = false;
    if (! fade->isEasing() && pending)
    {
        incoming.setCoefficients (stagedSections, staged.data());
        incoming.clear();
        fade->jumpTo (T (0));
        fade->setTarget (T (1), T (0.25));
        pending = false;
        started = true;
    }

    // A fade that took its target at once (after construction or a reset) is a switch within
    // this block; it goes through the same end-of-fade path, or the staged design would be lost.
    if (fade->isEasing() || started)
    {
        std::copy_n (io, numSamples, scratch.data());
        active.process (io, numSamples);
        incoming.process (scratch.data(), numSamples);
        fade->advance (numSamples);

        if (fade->isEasing())
        {
            const T* g = fade->getValues();
            for (uint32_t i = 0; i < numSamples; ++i)
                io[i] = scratch[i] * g[i] + io[i] * (T (1) - g[i]);
            return;
        }

        const T g = fade->getValue();
        if (g == T (1))
            std::copy_n (scratch.data(), numSamples, io);
        else if (g != T (0))
            for (uint32_t i = 0; i < numSamples; ++i)
                io[i] = io[i] + g * (scratch[i] - io[i]);

        // From here on the new cascade, with its state, is the one in use.
        active = incoming;
        return;
    }

    active.process (io, numSamples);
    fade->advance (1); // settled: only disarms a pending reset
}

template <typename T>
void QVRBiquad<T>::reset()
{
    // The walk below ends a running fade at its target, as it ends every smoother's ramp: the
    // design it was fading to is the one in use from here, as if the fade had ended.
    if (crossfade && fade->isEasing())
        active = incoming;
    active.clear();
    if (crossfade)
        incoming.clear();
    // The fade is an inner member: the walk arms its jump.
    QVRResettable::reset();
}

template <typename T>
bool QVRBiquad<T>::isAtRest (T largestState) const noexcept
{
    if (! isSteady())
        return false;
    const T* state = active.delays.data();
    return std::all_of (state, state + active.getMaxDelayLength(), [largestState] (T s) { return std::abs (s) <= largestState; });
}

template class QVRBiquad<double>;
