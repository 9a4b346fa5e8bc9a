#pragma once

#include <cstdint>

#include "dsp/QVREasingFloat.h"

/** A two-state switch that the owner asks for a state and steps once per block.

    The base keeps the state in effect and the state last asked for; `QVRCrossfaded` is the kind
    that moves between them with a timed crossfade. Audio thread, except construction.
*/
template <typename T, typename State>
class QVRSwitcheroo
{
public:
    virtual ~QVRSwitcheroo() = default;

    /** Ends any transition and puts the switch in state at once. */
    virtual void jumpTo (State state) = 0;
    /** The duration of a transition in milliseconds. */
    virtual void setCrossfadeTime (float milliseconds) = 0;

    /** Asks for state. During a transition the request is remembered and starts the next
        transition when the running one ends; asking for the state already in effect (or already
        being faded to) while nothing else is pending does nothing. Per block, audio thread. */
    void requestState (State state);

    /** The state in effect: during a transition, the one being left. */
    State getCurrent() const noexcept { return current; }
    /** The state last asked for. */
    State getTarget() const noexcept { return target; }
    bool isFading() const noexcept { return fading; }
    bool isChangeRequested() const noexcept { return changeRequested; }

protected:
    QVRSwitcheroo() = default;

    State current {};
    State target {};
    bool fading = false;
    bool changeRequested = false;
};

//==============================================================================
/** The switch that crossfades: `position` glides from 0 (all of the state being left) to 1 (all
    of the state being entered) along the smoother's cubic ease over the crossfade time, and the
    owner mixes its two signals by it.

    A transition starts in the `step` of the block after the request (or of the request's own
    block, when the switch is steady) and ends in the `step` after the block in which `position`
    settled at 1; with a crossfade time of 0, or on the first request after construction (the
    position starts with its reset flag armed), the new state takes full effect in one block.
*/
template <typename T, typename State>
class QVRCrossfaded : public QVRSwitcheroo<T, State>
{
public:
    /** Builds the position for blockSize samples at sampleRate (no resetter; clamped to 0..1;
        the first target jumps) and sets a crossfade time of 100 ms. Message or worker thread. */
    QVRCrossfaded (uint32_t blockSize, double sampleRate);

    void jumpTo (State state) override;
    /** ms of 0 makes every transition complete at once. Construction or audio thread. */
    void setCrossfadeTime (float milliseconds) override;

    /** Ends a finished transition or starts a requested one, then advances the position by
        numSamples. Once per block before the mix, audio thread. */
    void step (uint32_t numSamples);

    /** The mix position: its values while it eases, its value otherwise. */
    QVREasingFloat<T>& getPosition() noexcept { return position; }
    const QVREasingFloat<T>& getPosition() const noexcept { return position; }
    /** The state the running transition goes to. */
    State getFadeTarget() const noexcept { return fadeTarget; }
    float getCrossfadeTime() const noexcept { return crossfadeTimeMs; }

private:
    float crossfadeTimeMs = 0.0f;
    QVREasingFloat<T> position;
    State fadeTarget {};
};

extern template class QVRSwitcheroo<float, bool>;
extern template class QVRCrossfaded<float, bool>;
