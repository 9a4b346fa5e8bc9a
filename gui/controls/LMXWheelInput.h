#pragma once

#include <cstdint>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/** What a control keeps of the scroll wheel between events, and the arithmetic of turning
    wheel deltas into one distance.

    Trackpads report many small smooth deltas: they are added up (x 128) until the larger
    component passes a threshold, so a slow scroll still moves a control whose grid step is
    bigger than one event's movement. Notched wheels report one delta per click, used at once
    (x 25.6). A pause of 151 ms or more starts a new gesture and forgets what had built up;
    two events with the same time stamp are one event reported twice.

    Times are the events' own time stamps in milliseconds, so tests drive it with made-up times.
    Message thread only.
*/
struct LMXWheelInput
{
    /** Pauses at least this long start a new accumulation; steps of a stepped control are at
        least this far apart. */
    static constexpr int64_t kGestureGapMs = 151;

    /** Accumulated smooth-scroll distance. */
    Point<float> sum;
    /** Time stamp of the last wheel event and of the last step of a stepped control. */
    int64_t lastWheelTime = 0;
    int64_t lastWheelStepTime = 0;

    /** The time bookkeeping of one event: false when it must be ignored (the same time stamp
        as the previous one, or a mouse press in progress); a long pause clears `sum`. */
    bool admit (int64_t eventTimeMs, bool pressInProgress);

    /** The event's deltas as the control uses them: y negated for a reversed wheel and again
        for a control that inverts the wheel, halved for momentum scrolling, quartered at the
        fine level (level 0). */
    static Point<float> scaledDelta (const MouseWheelDetails& wheel, bool invertWheel, int level);

    /** Adds a smooth delta to `sum` and returns the signed larger component once its magnitude
        reaches `threshold`; nothing while it is still building up. */
    std::optional<float> accumulateSmooth (Point<float> delta, float threshold);

    /** The distance of a notched delta: the vertical one, or the negated horizontal one when
        that is larger. */
    static float notchedDistance (Point<float> delta);

    /** True when a stepped control may step again at this time. */
    bool stepDue (int64_t eventTimeMs) const noexcept { return eventTimeMs - lastWheelStepTime >= kGestureGapMs; }

    void clearSum() noexcept { sum = {}; }
};

} // namespace juce
