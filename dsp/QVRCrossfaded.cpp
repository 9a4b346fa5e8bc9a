/*
 * Turns state requests into timed crossfades. A request records the wanted state and a pending
 * flag, and step, run once per block, acts on them, so fades begin and end at block boundaries.
 * The running fade keeps its own destination, so a newer request can replace the target without
 * disturbing the mix.
 */
#include "dsp/QVRCrossfaded.h"

#include <limits>

template <typename T, typename State>
void QVRSwitcheroo<T, State>::requestState (State state)
{
    const State reference = fading ? target : current;
    if (state != reference)
        changeRequested = true;
    // While a request is pending, the latest state asked for replaces the earlier one.
    if (changeRequested)
        target = state;
}

//==============================================================================
namespace
{
QVRBlockConfig positionConfig (uint32_t blockSize, double sampleRate)
{
    return { blockSize, sampleRate, nullptr, 1 };
}
} // namespace

template <typename T, typename State>
QVRCrossfaded<T, State>::QVRCrossfaded (uint32_t blockSize, double sampleRate)
    : position (positionConfig (blockSize, sampleRate))
{
    position.lowerLimit = T (0);
    position.upperLimit = T (1);
    position.reset();
    setCrossfadeTime (100.0f);
}

template <typename T, typename State>
void QVRCrossfaded<T, State>::setCrossfadeTime (float milliseconds)
{
    position.range = T (1);
    // At 48 kHz, 100 ms gives 1000 / 100 / 48000 = 1/4800 per sample, so the unit range spans 4800
    // samples.
    position.maxStep = milliseconds == 0.0f ? std::numeric_limits<T>::infinity()
                                            : T (1000.0f / milliseconds / position.getSampleRate());
    crossfadeTimeMs = milliseconds;
}

template <typename T, typename State>
void QVRCrossfaded<T, State>::jumpTo (State state)
{
    position.jumpTo (T (0));
    this->current = this->target = fadeTarget = state;
    this->fading = false;
}

template <typename T, typename State>
void QVRCrossfaded<T, State>::step (uint32_t numSamples)
{
    // Ending and starting are exclusive branches, so a request held during a fade starts its own
    // fade one call after this one ends.
    if (this->fading && ! position.isEasing())
    {
        this->fading = false;
        this->current = fadeTarget;
        // Position 0 means all of current, which has just become the state faded to, so both must
        // change together.
        position.jumpTo (T (0));
    }
    else if (! this->fading && this->changeRequested)
    {
        this->fading = true;
        this->changeRequested = false;
        fadeTarget = this->target;
        position.setTarget (T (1), T (0.25));
    }

    position.advance (numSamples);
}

template class QVRSwitcheroo<float, bool>;
template class QVRCrossfaded<float, bool>;
