#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/QVRBiquad.h"
#include "dsp/QVRBlockConfig.h"
#include "dsp/QVRFilterDesign.h"
#include "dsp/QVRResettable.h"

/** One single-section QVRBiquad per channel, all running the same fixed design: the filters of
    the engine's harmonic path.

    The biquads register in this block's own resetter, so resetting it (through the engine's
    resetter) clears every channel's state. Built with crossfade, a design staged after the first
    one fades in over 0.15 s (QVRBiquad); without, it switches at the next block from zero state.

    Audio thread, except construction and setDesign (where the owner is built). Nothing
    allocates after construction.
*/
template <typename T>
class QVRBiquadM : public QVRResettable
{
public:
    /** One biquad per channel of config, each for config's block size and rate. Throws
        std::bad_alloc. Message or worker thread. */
    QVRBiquadM (const QVRBlockConfig& config, bool crossfade);

    /** Stages the first numSections sections of design (at most one) on every channel: channel
        0 normalises the design, the others take the same coefficients. Where the owner is built. */
    void setDesign (const BiquadSection<double>* design, uint32_t numSections);

    /** Channel c's biquad. */
    QVRBiquad<T>& operator[] (uint32_t channel) noexcept { return *biquads[channel]; }

    uint32_t getNumChannels() const noexcept { return numChannels; }
    /** Every channel's biquad is at rest (QVRBiquad::isAtRest with largestState). */
    bool isAtRest (T largestState) const noexcept;
    uint32_t getBlockSize() const noexcept { return blockSize; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    uint32_t blockSize;
    double sampleRate;
    uint32_t numChannels;
    std::vector<std::unique_ptr<QVRBiquad<T>>> biquads;
};

extern template class QVRBiquadM<double>;
