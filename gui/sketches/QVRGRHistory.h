#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "gui/sketches/QVRSketch.h"
#include "gui/toolkit/LMXClock.h"
#include "platform/skia/core/SkPath.h"
#include "platform/skia/core/SkPoint.h"
#include "platform/skia/core/SkRefCnt.h"
#include "platform/skia/core/SkShader.h"
#include "util/LMXSignals.h"
#include "util/QVRChecked.h"
#include "vector/QVRVectorTypes.h"

class MeterData;

/** The scrolling graph of the limiter/saturator's gain reduction.

    The engine sends one gain value in dB per block (meter key (1, 0)); every rendered frame
    the graph appends a smoothed copy of the latest value at one edge and moves the older points
    across, so that a point needs the configured duration to cross the width, then draws the
    curve with a translucent fill (layer 1) over a grid of level ticks and lines, time ticks
    and labels (layer 0, `QVRGRHistoryGrid.cpp`). Twenty settings (`applySettings`) choose what
    is drawn and how the values move.

    The smoother follows the value on a cubic that starts with the current slope and ends
    flat: falling values (more reduction) within 1/12 s, rising ones within the time the graph
    needs to move 12 units. Without data for 0.25 s the curve returns to the idle value.

    The clock is injectable: the graph measures its frame times and the age of the last data on
    it, and tests step it by hand.

    Threads: render thread only (construction and settings during the sketch's construction,
    `consume` in the host's delivery pass, `advanceFrame` and the layers in the same frame).
    The fades' flags are atomics.
*/
class QVRGRHistory : public QVRSketch
{
public:
    enum class FastDirection : int32_t { Rising = 0, Falling = 1 };
    enum class FillMode : int32_t { None = 0, ToTop = 1, ToBottom = 2, ToLevel = 3 };
    enum class ScrollDirection : int32_t { LeftToRight = 0, RightToLeft = 1 };
    enum class LineInset : int32_t { None = 0, HalfLineWidth = 1 };

    /** One setting; its alternative is fixed by the defaults. */
    using SettingValue = std::variant<bool, float, FastDirection, FillMode, ScrollDirection, LineInset, QVRRange<float>, uint32_t>;
    using Settings = std::map<int32_t, SettingValue>;

    /** The setting keys. */
    enum Key : int32_t
    {
        kAutoLowerBound = 0,      ///< bool: the range's min follows the lowest value shown
        kZeroLineShadow = 1,      ///< bool: blurred inner shadow below the 0 line
        kBorderLines = 2,         ///< bool: thin lines along the top and bottom edges
        kTimeGrid = 3,            ///< bool: time ticks and seconds labels
        kLevelGrid = 4,           ///< bool: level ticks and lines
        kLevelLabels = 5,         ///< bool: labels and full lines on every second level
        kHighlightLevelGrid = 6,  ///< bool: the level grid fades towards the highlight colour
        kHighlightTimeGrid = 7,   ///< bool: the time grid likewise
        kFastDirection = 8,       ///< FastDirection followed within 1/12 s
        kFillMode = 9,            ///< FillMode
        kScrollDirection = 10,    ///< ScrollDirection
        kLineInset = 11,          ///< LineInset: half the line width kept free at the top
        kIdleValue = 12,          ///< float: the value without data and after a reset
        kFillLevel = 13,          ///< float: baseline of FillMode::ToLevel
        kLineWidth = 14,          ///< float: the curve's width
        kDuration = 15,           ///< float: seconds a point needs to cross the width
        kAutoLowerBoundRange = 16,///< range: limits of the automatic lower bound
        kValueRange = 17,         ///< range: the values shown
        kInsets = 18,             ///< range: {top, bottom} insets in units
        kAboveZeroColour = 19     ///< ARGB of the curve above the 0 line; 0 none
    };

    /** One point of the history: its x in units and its value. */
    struct Point
    {
        float x = 0.0f;
        float value = 0.0f;
    };

    /** A cubic transition from the current value to a target: it starts with the slope it is
        moving at and ends flat, and never leaves the span of the values involved. Advances by
        frames at a fixed 60 per second. */
    struct ValueSmoother
    {
        /** A new target reached in `seconds`; nothing when it is the target or the value. */
        void setTarget (float target, float seconds);
        /** One frame. */
        void step();
        /** Jumps to a value and stops. */
        void reset (float value);

        float frameRate = 60.0f;
        float value = 0.0f;
        float duration = 0.0f;
        float target = 0.0f;
        float previousDuration = 0.0f, previousTarget = 0.0f;
        bool hasPrevious = false;
        float t = 1.0f;
        float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
        float low = 0.0f, high = 0.0f;
        bool boundsValid = false;
    };

    /** A frame-counted fade of a highlight, drawn with the grid. */
    struct Fade
    {
        Fade();
        /** Sets the duration in ms (whole frames at 60 per second) and the smoothing. */
        void setDuration (float ms);
        /** Starts: at once (progress 1) before the grid was first drawn, else from 0. */
        void start();

        LMXSignals::Signal<void()> finished;
        std::atomic<bool> running { false };
        std::atomic<float> progress { 1.0f };
        std::atomic<float> durationMs { 0.0f };
        float step = 0.0f;
        std::atomic<float> endFactor { 0.0f };
        bool jumpNext = true;
        bool animate = true;
        float frameRate = 60.0f;
        float coefficient = 0.0f;
        bool restartPending = false;
        bool finishedPending = false;
    };

    /** The graph of a sketch number showing a value range, on a clock. Throws
        std::out_of_range ("map::at:  key not found") for a number the sketch table lacks. */
    QVRGRHistory (int32_t identifier, bool clickResetsMeters, QVRRange<float> valueRange,
                  LMXClock& clock = LMXClock::system());
    ~QVRGRHistory() override;

    /** The settings every graph starts with. */
    static Settings defaultSettings();

    /** Stores the changes whose alternative matches the stored one and applies what they
        affect; a change to nothing is no change at all (not even a redraw). A key outside 0
        to 19 throws std::out_of_range ("map::at:  key not found") once the keys before it are
        stored. */
    void applySettings (const Settings& changes);

    /** Consumer of the gain values: a new target for the smoother. Infinite and NaN values
        are ignored; a payload of another type throws std::bad_cast. */
    void consume (const MeterData& data);

    /** One frame: the clock's time since the last frame (the argument on the first frame after
        construction or a reset). */
    void advanceFrame (float fallbackSeconds) override;
    void resetData() override;
    void colourSchemeChanged() override { gradientDirty = true; }

    /** Draws text of the numbers font in a box (justification 0 left, 1 centre, 2 right,
        vertically centred on the cap height); returns its width. */
    float drawLabel (SkCanvas* canvas, const std::string& text, uint32_t argb, int justification, const SkRect& box, float size);

    void drawCurve (SkCanvas* canvas);
    void drawGrid (SkCanvas* canvas);

    //==============================================================================
    // Read access
    const Settings& getSettings() const noexcept { return settings; }
    template <typename T>
    T setting (int32_t key) const;
    QVRRange<float> getValueRange() const noexcept { return valueRange; }
    const QVRChecked<QVRRange<float>>& getDisplayRange() const noexcept { return displayRange; }
    float getShownValue() const noexcept { return shownValue; }
    const std::vector<Point>& getHistory() const noexcept { return history; }
    const std::vector<float>& getScreenPoints() const noexcept { return screenPoints; }
    const SkPoint* getFillBaseline() const noexcept { return fillBaseline; }
    const ValueSmoother& getSmoother() const noexcept { return smoother; }

    /** Also while the trace is not flat, or new data (or the lack of it) gives the trace a
        target a visible distance away. */
    bool isMoving() const override;

    /** Trace heights closer than this (units; a tenth of a pixel at 200 %) draw what no one
        can tell apart. */
    static constexpr float kFlatTolerance = 0.05f;
    /** A lower bound that moves less than this (dB) a frame has come to rest. */
    static constexpr float kSettledStep = 1.0e-4f;
    float getTopClamp() const noexcept { return topClamp; }
    float getGridSpan() const noexcept { return gridSpan; }
    Fade& getLevelFade() noexcept { return levelFade; }
    Fade& getTimeFade() noexcept { return timeFade; }
    float getLevelHighlight() const noexcept { return levelHighlight; }

    /** The step between the grid's levels for a span (dB) and a height (units). */
    static float levelStep (float span, float height);
    /** The text of a number with the fewest digits (-10, -7.5, 0.25). */
    static std::string formatNumber (double value);

private:
    void updateDisplayRange();
    void updateFillBaseline();
    /** y of a value: the display range's min at the bottom edge, its max at the top. */
    float yOf (float value) const;
    double nowSeconds() const noexcept { return (double) clock.nowNs() * 1.0e-9; }
    void stepFades();

    LMXClock& clock;
    int32_t historyWidth = 0;
    bool initialised = false;
    Settings settings;
    QVRRange<float> valueRange;
    QVRChecked<QVRRange<float>> displayRange;
    QVRChecked<QVRRange<float>> lastDisplayRange;
    QVRRange<float> autoLowerBoundLimits { -48.0f, -24.0f };
    float topClamp = 0.0f, bottomClamp = 0.0f;
    float shownValue = 0.0f;
    double lastDataTime = 0.0, lastFrameTime = 0.0;
    bool hasDataTime = false, hasFrameTime = false;
    SkPoint fillBaseline[2] { { 0, 0 }, { 0, 0 } };
    std::vector<float> screenPoints;
    std::vector<Point> history;
    sk_sp<SkShader> fillShader, lineShader;
    bool gradientDirty = true;
    float gridSpan = 0.0f;
    float duration = 0.0f;
    bool levelHighlightOn = false, timeHighlightOn = false;
    float levelHighlight = 0.0f, timeHighlight = 0.0f;
    Fade levelFade, timeFade;
    SkPath leftTicks, rightTicks, timeTicks, majorLines, zeroHatch;
    ValueSmoother smoother;
    /** The trace of the last frame is one level across the whole width; the last drawn one was
        too, at `drawnY`. */
    bool flatTrace = false, drawnFlat = false;
    float drawnY = 0.0f;
    /** The automatic lower bound moved in the last frame. */
    bool rangeMoving = false;
};

//==============================================================================
template <typename T>
T QVRGRHistory::setting (int32_t key) const
{
    const auto found = settings.find (key);
    if (found == settings.end())
        throw std::out_of_range ("map::at:  key not found");
    const T* value = std::get_if<T> (&found->second);
    if (value == nullptr)
        throw std::runtime_error ("QVRChecked: value not valid");
    return *value;
}
