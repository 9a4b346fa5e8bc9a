#pragma once

#include <cstdint>
#include <optional>

struct LMXParameterInfo;

namespace juce
{

/** Tap tempo of one control: the run of taps in progress and its smoothed interval.

    A run starts with one tap; every further tap of the same source within `maxInterval`
    seconds yields an interval, smoothed against the previous one so that a steady tapper
    converges and a change of pace still comes through. The smoothing factor
    f = exp (-ln (10/3) * s / min (run length, 4 s)) weighs the previous interval s more the
    shorter the run has been, and settles once the run is four seconds long.

    A tap from another source (the mouse, the keyboard, a concrete control's own) starts a new
    run, so the two never mix. Message thread only. `LMXControl` names it `LMXControl::TapState`.
*/
struct LMXTapState
{
    /** The longest gap, in seconds, that continues a run. */
    double maxInterval = 5.0;
    /** A run of taps is in progress. */
    bool active = false;
    /** The smoothed interval of the run, seconds; meaningful while `smoothedValid`. */
    double smoothedInterval = 0.0;
    bool smoothedValid = false;
    /** Time of the run's first tap and of its latest tap, seconds. */
    double runStart = 0.0;
    double lastTap = 0.0;
    /** Who tapped last. */
    int32_t source = 0;

    explicit LMXTapState (double maxIntervalSeconds) : maxInterval (maxIntervalSeconds) {}

    /** One tap at a time in milliseconds. Returns the smoothed interval in seconds when this tap
        continues a run, nothing when it starts one. */
    std::optional<double> tap (int32_t tapSource, int64_t timeMs);

    /** Forgets the run and the last source (the control lost the keyboard focus). */
    void clearRun();

    /** The longest tap gap for a record: 1.2 times the range in seconds that its tapped values
        cover (scale / minimum for hertz, maximum / scale for milliseconds), at most 5 s. */
    static double maxIntervalFor (const LMXParameterInfo& record);

    /** The plain value an interval in seconds stands for: scale / interval for hertz records,
        interval x scale for millisecond records; nothing for any other unit. */
    static std::optional<float> valueForInterval (const LMXParameterInfo& record, double intervalSeconds);
};

} // namespace juce
