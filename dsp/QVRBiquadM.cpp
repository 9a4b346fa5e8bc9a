/*
 * Fans one design out to a row of independent mono biquads, which callers then run channel by
 * channel through operator[] or in twos through QVRBiquad::processPair.
 */
#include "dsp/QVRBiquadM.h"

#include <algorithm>

template <typename T>
QVRBiquadM<T>::QVRBiquadM (const QVRBlockConfig& config, bool crossfade)
    : QVRResettable (config.resetter),
      blockSize (config.blockSize),
      sampleRate (config.sampleRate),
      numChannels (config.numChannels)
{
    // Passing the child resetter makes this block's reset reach every biquad.
    const QVRBlockConfig channelConfig { blockSize, sampleRate, getChildResetter(), 1 };
    biquads.reserve (numChannels);
    for (uint32_t c = 0; c < numChannels; ++c)
        biquads.push_back (std::make_unique<QVRBiquad<T>> (channelConfig, 1u, crossfade));
}

template <typename T>
void QVRBiquadM<T>::setDesign (const BiquadSection<double>* design, uint32_t numSections)
{
    // Equal coefficients on all channels are what let processPair take its one-pass route.
    for (auto& biquad : biquads)
        biquad->setDesign (design, numSections);
}

template <typename T>
bool QVRBiquadM<T>::isAtRest (T largestState) const noexcept
{
    // False until every channel has processed a block, since biquads start with a design pending.
    return std::all_of (biquads.begin(), biquads.end(),
                        [largestState] (const auto& biquad) { return biquad->isAtRest (largestState); });
}

template class QVRBiquadM<double>;
