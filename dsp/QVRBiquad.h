#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/QVRAudioBase.h"
#include "dsp/QVREasingFloat.h"
#include "dsp/QVRFilterDesign.h"
#include "vector/QVRArray.h"
#include "vector/QVRBiquad.h"

/** A single-channel biquad cascade whose coefficients change rarely (fixed designs set where its
    owner is built). A new design is staged and applied at the start of the next block.

    Built with crossfade on, it never switches coefficients abruptly: the old and the new cascade
    run side by side (the new one from zero state) and the output fades from the old to the new
    one over 0.15 s along the smoother's cubic ease, after which the new cascade, state and all,
    becomes the one in use. Built with crossfade off, a staged design clears the state and
    switches at once.

    After construction or a reset the fade takes its first target at once (as every smoother of
    the engine does after a reset): the design staged then applies in full from the next block,
    from zero state, as with crossfade off. Later designs fade. A reset during a fade ends it:
    the design it was fading to is in use from then on, from zero state.

    Audio thread, except construction and setDesign. Nothing allocates after construction.
*/
template <typename T>
class QVRBiquad : public QVRAudioBase
{
public:
    /** config: block size and rate; maxSections: the longest design it takes. Throws
        std::bad_alloc. Message or worker thread. */
    QVRBiquad (const QVRBlockConfig& config, uint32_t maxSections, bool crossfade);

    /** Stages the first numSections sections of design (normalised by their a0) for the next
        block. The owner lets designBiquadCascade write into getDesignScratch() first. Where the
        owner is built, or on the audio thread. */
    void setDesign (const BiquadSection<double>* design, uint32_t numSections);

    /** Filters numSamples samples in place (numSamples <= block size). Per block, audio thread. */
    void process (T* io, uint32_t numSamples);

    /** The crossfading path of process (crossfade on). Per block, audio thread. */
    void processCrossfade (T* io, uint32_t numSamples);

    /** first.process (ioFirst) and second.process (ioSecond) for two biquads of one design (the
        channels of a QVRBiquadM): when neither has a design waiting or a fade running, both
        cascades run in one pass of the vector library's two-channel kernel, with the same
        results. Per block, audio thread. */
    static void processPair (QVRBiquad& first, QVRBiquad& second, T* ioFirst, T* ioSecond, uint32_t numSamples);

    /** Zeroes the state of the cascades; with crossfade, a running fade ends on its new design
        and the next fade's target is taken at once. Audio thread. */
    void reset() override;

    /** Room for maxSections sections, identity at construction. */
    BiquadSection<double>* getDesignScratch() noexcept { return designScratch.data(); }

    bool isPending() const noexcept { return pending; }
    /** No design waiting, no fade running and no state value larger than largestState in
        magnitude (or a NaN). */
    bool isAtRest (T largestState) const noexcept;
    bool isFading() const noexcept { return fade != nullptr && fade->isEasing(); }
    /** The cascade in use (and, during a fade, the one being left). */
    const vQVR_biquad::Vectorized<T>& getActive() const noexcept { return active; }
    const vQVR_biquad::Vectorized<T>& getIncoming() const noexcept { return incoming; }

private:
    /** No design waiting and no fade running: process only runs the active cascade. */
    bool isSteady() const noexcept { return ! pending && (fade == nullptr || ! fade->isEasing()); }

    uint32_t maxSections;
    bool crossfade;
    uint32_t stagedSections = 0;
    QVRArray<double> staged;
    QVRArray<T> scratch;
    std::vector<BiquadSection<double>> designScratch;
    vQVR_biquad::Vectorized<T> active;
    vQVR_biquad::Vectorized<T> incoming;
    std::unique_ptr<QVREasingFloat<T>> fade;
    bool pending = true;
};

extern template class QVRBiquad<double>;
