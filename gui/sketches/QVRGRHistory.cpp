// The gain-reduction history: settings, the value smoother, the meter consumer, the frame's
// scrolling and the curve layer. The grid layer is in QVRGRHistoryGrid.cpp.

#include "gui/sketches/QVRGRHistory.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "dsp/MeterData.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/effects/SkGradientShader.h"

namespace
{
using Range = QVRRange<float>;

bool sameRange (const Range& a, const Range& b) noexcept { return a.min == b.min && a.max == b.max; }

/** Same alternative and same contents (floats and ranges as floats). */
bool sameSetting (const QVRGRHistory::SettingValue& a, const QVRGRHistory::SettingValue& b)
{
    if (a.index() != b.index())
        return false;
    return std::visit ([&b] (const auto& x)
    {
        using T = std::decay_t<decltype (x)>;
        const T& y = std::get<T> (b);
        if constexpr (std::is_same_v<T, Range>)
            return sameRange (x, y);
        else
            return x == y;
    }, a);
}
} // namespace

//==============================================================================
void QVRGRHistory::ValueSmoother::setTarget (float v, float seconds)
{
    // advanceFrame asks for the idle value on every frame without data; a target already being
    // followed must not restart the cubic, or the arrival would keep moving away.
    if (v == target || v == value)
        return;

    // The derivative is per unit of t, so dividing by the old duration gives a slope per second.
    // At rest it is 0, which also avoids dividing by the 0 duration that reset leaves. The old t,
    // duration and target are overwritten only after their last use.
    const float slope = t < 1.0f ? (3.0f * a * t * t + 2.0f * b * t + c) / duration : 0.0f;
    previousDuration = duration;
    previousTarget = target;
    hasPrevious = true;
    duration = seconds;
    target = v;

    // f(t) = a t^3 + b t^2 + c t + d from the current value x with the current slope to v with
    // slope 0: f(0) = x, f'(0) = s T, f(1) = v, f'(1) = 0.
    const float x = value;
    // At rest at 0 with a target of -6 this gives h = -6, a = 12, b = -18 and c = 0, so t = 0.5
    // yields 1.5 - 4.5 = -3 and t = 1 yields -6.
    const float h = v - 2.0f * slope * seconds;
    a = (3.0f * (x - v) - h + x) * 0.5f;
    b = 2.0f * v + h - 3.0f * x;
    c = (v - h) * 0.5f;
    d = x;

    // The inherited slope can carry the value on past x towards the old target. At -3 on the way
    // to -6, a new target of 0 gives bounds of -6 to 0; another change before arrival can only
    // widen them.
    const float newLow = std::min ({ x, v, previousTarget }), newHigh = std::max ({ x, v, previousTarget });
    if (t < 1.0f && boundsValid)
    {
        low = std::min (low, newLow);
        high = std::max (high, newHigh);
    }
    else
    {
        low = newLow;
        high = newHigh;
    }
    boundsValid = true;
    t = 0.0f;
}

void QVRGRHistory::ValueSmoother::step()
{
    if (t >= 1.0f)
        return;

    t += 1.0f / (frameRate * duration);
    if (t >= 1.0f)
    {
        t = 1.0f;
        // Landing on the target itself removes the rounding of the polynomial; clearing the bounds
        // lets the next move start with its own.
        value = target;
        boundsValid = false;
        return;
    }
    value = std::clamp (((a * t + b) * t + c) * t + d, low, high);
}

void QVRGRHistory::ValueSmoother::reset (float v)
{
    value = target = v;
    duration = 0.0f;
    hasPrevious = false;
    previousDuration = previousTarget = 0.0f;
    t = 1.0f;
    boundsValid = false;
}

//==============================================================================
QVRGRHistory::QVRGRHistory (int32_t identifierToUse, bool shouldClickResetMeters, QVRRange<float> range, LMXClock& clockToUse)
    : QVRSketch (identifierToUse, shouldClickResetMeters), clock (clockToUse), valueRange (range)
{
    const auto& area = getDefinition().area;
    historyWidth = (int32_t) std::lround (area.width);
    screenPoints.reserve ((size_t) std::max (0, 4 * historyWidth));
    history.reserve ((size_t) std::max (0, 2 * historyWidth));
    bottomClamp = area.height;

    setLayerDrawFunction (1, [this] (SkCanvas* canvas) { drawCurve (canvas); });
    setLayerDrawFunction (0, [this] (SkCanvas* canvas) { drawGrid (canvas); });
    getLayers()[0].needsRedraw = [this] { return levelFade.running.load() || timeFade.running.load(); };

    levelFade.setDuration (500.0f);
    timeFade.setDuration (500.0f);

    // With initialised still false the map is stored whole, so later lookups find their keys, and
    // the derived state (ranges, baseline, smoother) is built by the same branches that later
    // changes use.
    applySettings (defaultSettings());
    initialised = true;
}

QVRGRHistory::~QVRGRHistory() = default;

// The alternative given here is the one a setting keeps: applySettings skips a change holding
// another one, and setting<T> throws for a different T. A key left out here would be unknown to
// both.
QVRGRHistory::Settings QVRGRHistory::defaultSettings()
{
    return {
        { kAutoLowerBound, false },
        { kZeroLineShadow, false },
        { kBorderLines, false },
        { kTimeGrid, false },
        { kLevelGrid, false },
        { kLevelLabels, true },
        { kHighlightLevelGrid, false },
        { kHighlightTimeGrid, false },
        { kFastDirection, FastDirection::Falling },
        { kFillMode, FillMode::None },
        { kScrollDirection, ScrollDirection::LeftToRight },
        { kLineInset, LineInset::HalfLineWidth },
        { kIdleValue, 0.0f },
        { kFillLevel, 0.0f },
        { kLineWidth, 2.0f },
        { kDuration, 1.5f },
        { kAutoLowerBoundRange, Range { -48.0f, -24.0f } },
        { kValueRange, Range { -36.0f, 0.0f } },
        { kInsets, Range { 0.0f, 0.0f } },
        { kAboveZeroColour, (uint32_t) 0 },
    };
}

void QVRGRHistory::applySettings (const Settings& changes)
{
    if (initialised)
    {
        bool anyChange = false;
        for (const auto& [key, value] : changes)
        {
            const auto found = settings.find (key);
            if (found == settings.end())
                throw std::out_of_range ("map::at:  key not found");
            if (found->second.index() != value.index() || sameSetting (found->second, value))
                continue;
            found->second = value;
            anyChange = true;
        }
        if (! anyChange)
            return;
    }
    else
    {
        settings = changes;
    }

    markLayerDirty (1);

    // It tests the keys passed in, not those that differed: an unchanged kIdleValue sent along
    // with a real change clears the history too.
    const auto contains = [&changes] (int32_t key) { return changes.count (key) != 0; };

    if (contains (kHighlightLevelGrid) && setting<bool> (kHighlightLevelGrid) != levelHighlightOn)
    {
        levelHighlightOn = setting<bool> (kHighlightLevelGrid);
        levelFade.start();
        markLayerDirty (0);
    }
    if (contains (kHighlightTimeGrid) && setting<bool> (kHighlightTimeGrid) != timeHighlightOn)
    {
        timeHighlightOn = setting<bool> (kHighlightTimeGrid);
        timeFade.start();
        markLayerDirty (0);
    }
    if (contains (kValueRange) || contains (kLineInset) || contains (kLineWidth))
    {
        // valueRange is a working copy whose min advanceFrame may move; taking it from the
        // settings restarts the automatic bound at the configured min. This block comes before the
        // baseline update below, whose yOf reads the display range.
        valueRange = setting<Range> (kValueRange);
        updateDisplayRange();
    }
    if (contains (kAutoLowerBoundRange))
        autoLowerBoundLimits = setting<Range> (kAutoLowerBoundRange);
    if (contains (kDuration) && setting<float> (kDuration) != duration)
    {
        duration = setting<float> (kDuration);
        timeTicks.rewind();
        markLayerDirty (0);
    }
    // The cached grid geometry depends on which levels and times are shown.
    if (contains (kLevelGrid) || contains (kLevelLabels))
    {
        leftTicks.rewind();
        rightTicks.rewind();
        majorLines.rewind();
        zeroHatch.rewind();
        markLayerDirty (0);
    }
    if (contains (kTimeGrid) || contains (kScrollDirection))
    {
        timeTicks.rewind();
        markLayerDirty (0);
    }
    if (contains (kFillMode) || contains (kScrollDirection))
        updateFillBaseline();
    if (contains (kAboveZeroColour))
        gradientDirty = true;
    // The history relies on x running from the entry edge by age, so points laid out for the other
    // direction cannot be kept.
    if (contains (kIdleValue) || contains (kScrollDirection))
        resetData();
}

//==============================================================================
void QVRGRHistory::updateDisplayRange()
{
    const float h = getDefinition().area.height;
    const Range insets = setting<Range> (kInsets);
    float top = insets.min;
    const float bottom = insets.max;

    if (setting<LineInset> (kLineInset) != LineInset::None)
    {
        topClamp = setting<float> (kLineWidth) * 0.5f;
        top += topClamp;
    }
    else
    {
        topClamp = 0.0f;
    }

    if (top == 0.0f && bottom == 0.0f)
    {
        displayRange.set (valueRange);
    }
    else
    {
        // The value range's min lies `bottom` units above the bottom edge, its max `top` units
        // below the top edge.
        const float p = (h - bottom) / h, q = top / h;
        const float c = valueRange.min, d = valueRange.max;
        // Solves yOf (min) = h - bottom and yOf (max) = top for the two ends. With -36 to 0, a
        // height of 100, top 1 and bottom 0: p = 1 and q = 0.01 give about -36 to 0.364, and yOf
        // (0) is 1.
        displayRange.set ({ (c - d - c * q + d * p) / (p - q), (d * p - c * q) / (p - q) });
    }
    updateFillBaseline();
}

float QVRGRHistory::yOf (float v) const
{
    const auto& range = displayRange.get();
    const float h = getDefinition().area.height;
    return h - h * (v - range.min) / (range.max - range.min);
}

// The two points give the fill its straight edge. Once frames run, advanceFrame replaces their x
// values, so what lasts from here is the height. FillMode::None leaves them alone because
// drawCurve then draws no fill.
void QVRGRHistory::updateFillBaseline()
{
    const float w = getDefinition().area.width, h = getDefinition().area.height;
    switch (setting<FillMode> (kFillMode))
    {
        case FillMode::ToTop:
            fillBaseline[0] = { w, 0.0f };
            fillBaseline[1] = { 0.0f, 0.0f };
            break;
        case FillMode::ToBottom:
            fillBaseline[0] = { w, h };
            fillBaseline[1] = { 0.0f, h };
            break;
        case FillMode::ToLevel:
        {
            const float y = yOf (setting<float> (kFillLevel));
            fillBaseline[0] = { w, y };
            fillBaseline[1] = { 0.0f, y };
            break;
        }
        case FillMode::None:
        default:
            break;
    }
}

//==============================================================================
void QVRGRHistory::consume (const MeterData& data)
{
    const float v = dynamic_cast<const SharedMeterTypes::DataPoint<float>&> (data).value;

    // Neither an infinity nor a NaN from a broken block may become the smoother's target: a
    // NaN would stay in the curve for good.
    if (! std::isfinite (v))
        return;

    // Reached by finite values only, so a stream of NaNs counts as no data and the trace returns
    // to idle.
    lastDataTime = nowSeconds();
    hasDataTime = true;

    const float w = getDefinition().area.width;
    // The time the graph takes to scroll 12 units: 1.5 s across 180 units gives 0.1 s.
    float seconds = setting<float> (kDuration) * 12.0f / w;
    const auto fast = setting<FastDirection> (kFastDirection);
    if ((fast == FastDirection::Falling && v < shownValue) || (fast == FastDirection::Rising && v > shownValue))
        seconds = 1.0f / 12.0f;
    smoother.setTarget (v, seconds);
}

void QVRGRHistory::advanceFrame (float fallbackSeconds)
{
    const double now = nowSeconds();
    if (! hasDataTime || now - lastDataTime > 0.25)
        smoother.setTarget (setting<float> (kIdleValue), 0.25f);

    const float dt = hasFrameTime ? (float) (now - lastFrameTime) : fallbackSeconds;
    lastFrameTime = now;
    hasFrameTime = true;

    smoother.step();
    shownValue = smoother.value;

    const float w = getDefinition().area.width;
    const bool leftToRight = setting<ScrollDirection> (kScrollDirection) == ScrollDirection::LeftToRight;
    // A frame of 1/60 s at 1.5 s across 180 units moves the points by 2 units; from right to left
    // the sign turns.
    const float dx = dt / setting<float> (kDuration) * w * (leftToRight ? 1.0f : -1.0f);
    for (auto& point : history)
        point.x += dx;

    // Keep exactly one point beyond the far edge, so the curve reaches it.
    const auto beyond = std::find_if (history.begin(), history.end(),
                                      [w, leftToRight] (const Point& p) { return leftToRight ? p.x > w : p.x < 0.0f; });
    const bool spansWidth = beyond != history.end();
    // The points run from newest to oldest, so the first one found beyond the edge is the nearest
    // to it and those behind it can go.
    if (spansWidth)
        history.erase (beyond + 1, history.end());

    // Inserted after the move, so the newest point sits exactly on the entry edge. It also means
    // the history is not empty below, which back() and screenPoints[1] rely on.
    history.insert (history.begin(), Point { leftToRight ? 0.0f : w, shownValue });

    if (setting<bool> (kAutoLowerBound))
    {
        float lowest = std::numeric_limits<float>::infinity();
        for (const auto& point : history)
            lowest = std::min (lowest, point.value);
        // The bound heads for 1 dB below the lowest value, its distance shrinking by a factor of e
        // every 2 s whatever the frame rate: from -36 towards -30 it is at about -32.2 after 2 s.
        // The limits are applied last and win.
        const float floor = lowest - 1.0f;
        const float before = valueRange.min;
        valueRange.min = std::clamp (floor + (valueRange.min - floor) * std::exp (-dt / 2.0f), autoLowerBoundLimits.min,
                                     autoLowerBoundLimits.max);
        rangeMoving = std::abs (valueRange.min - before) > kSettledStep;
    }
    else
    {
        rangeMoving = false;
    }

    if (! displayRange.isValid() || ! sameRange (displayRange.value, valueRange))
        updateDisplayRange();

    screenPoints.clear();
    for (const auto& point : history)
    {
        screenPoints.push_back (point.x);
        screenPoints.push_back (std::clamp (yOf (point.value), topClamp, bottomClamp));
    }

    // Must follow updateDisplayRange, which rewrites the baseline with full-width x values. The
    // fill's straight edge then spans from the oldest point to the entry edge.
    fillBaseline[0].fX = history.back().x;
    fillBaseline[1].fX = leftToRight ? 0.0f : w;

    const float span = -displayRange.get().min;
    if (span != gridSpan)
    {
        gridSpan = span;
        rightTicks.rewind();
        leftTicks.rewind();
        majorLines.rewind();
        zeroHatch.rewind();
        markLayerDirty (0);
    }

    // A flat trace across the whole width looks the same however far it scrolled: the curve
    // is drawn again only when its picture changes.
    const float firstY = screenPoints[1];
    // A trace that does not yet span the width is still growing, so it is not flat however level
    // it is. Comparing with the first y rather than the neighbour keeps a gentle slope from
    // passing as flat.
    bool flat = spansWidth;
    for (size_t i = 3; flat && i < screenPoints.size(); i += 2)
        flat = std::abs (screenPoints[i] - firstY) <= kFlatTolerance;
    flatTrace = flat;
    const bool rangeChanged = ! lastDisplayRange.isValid() || ! sameRange (lastDisplayRange.value, displayRange.value);
    // drawnY is the height last drawn, not that of the last frame, so tiny drifts add up: at 0.02
    // units a frame the third frame exceeds 0.05 and redraws.
    if (! flat || ! drawnFlat || std::abs (firstY - drawnY) > kFlatTolerance || rangeChanged || gradientDirty)
        markLayerDirty (1);

    if (! lastDisplayRange.isValid() || ! sameRange (lastDisplayRange.value, displayRange.value))
    {
        gradientDirty = true;
        lastDisplayRange = displayRange;
    }
}

// Clearing hasFrameTime makes the next frame use its fallback time, so the pause around the reset
// is not scrolled. screenPoints stay as they are until that frame.
void QVRGRHistory::resetData()
{
    const float idle = setting<float> (kIdleValue);
    shownValue = idle;
    history.clear();
    lastDataTime = lastFrameTime = 0.0;
    hasDataTime = hasFrameTime = false;
    smoother.reset (idle);
}

//==============================================================================
bool QVRGRHistory::isMoving() const
{
    if (QVRSketch::isMoving() || ! flatTrace || rangeMoving)
        return true;

    // New data sets a target the trace has not reached, or the data stopped and the trace is
    // due to return to the idle value. A gain that creeps back by fractions of a dB block
    // after block moves the trace by nothing anyone sees: only a visible distance counts.
    const bool idleDue = ! hasDataTime || nowSeconds() - lastDataTime > 0.25;
    const float target = idleDue ? setting<float> (kIdleValue) : smoother.target;
    // Clamped as on the screen: with -36 to 0 shown, a move from -40 to -50 stays on the bottom
    // edge and does not count.
    const auto shownY = [this] (float v) { return std::clamp (yOf (v), topClamp, bottomClamp); };
    return std::abs (shownY (target) - shownY (smoother.value)) > kFlatTolerance;
}

void QVRGRHistory::drawCurve (SkCanvas* canvas)
{
    drawnFlat = flatTrace;
    drawnY = screenPoints.size() >= 2 ? screenPoints[1] : 0.0f;
    const auto& definition = getDefinition();
    const auto& rgb = darkStyle ? definition.darkColour : definition.lightColour;
    const auto byte = [] (float v) { return (U8CPU) std::lround (std::clamp (v, 0.0f, 1.0f) * 255.0f); };
    const SkColor opaque = SkColorSetARGB (255, byte (rgb[0]), byte (rgb[1]), byte (rgb[2]));

    if (gradientDirty)
    {
        const uint32_t above = setting<uint32_t> (kAboveZeroColour);
        if (above != 0)
        {
            // At or below the 0 line the graph's colour, above it the second colour.
            const float y0 = yOf (0.0f);
            // The two colours meet within half a unit, and clamping extends each beyond its end,
            // so the line changes colour almost at a step.
            const SkPoint points[2] = { { 0.0f, y0 }, { 0.0f, y0 - 0.5f } };
            const SkColor lineColours[2] = { opaque, (SkColor) above };
            lineShader = SkGradientShader::MakeLinear (points, lineColours, nullptr, 2, SkTileMode::kClamp);
            const U8CPU aboveAlpha = (U8CPU) std::lround (SkColorGetA (above) * 0.3f);
            const SkColor fillColours[2] = { SkColorSetA (opaque, 0x4D), SkColorSetA ((SkColor) above, aboveAlpha) };
            fillShader = SkGradientShader::MakeLinear (points, fillColours, nullptr, 2, SkTileMode::kClamp);
        }
        gradientDirty = false;
    }

    if (canvas == nullptr || screenPoints.size() < 2)
        return;

    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setStrokeJoin (SkPaint::kRound_Join);

    SkPath curve;
    curve.moveTo (screenPoints[0], screenPoints[1]);
    for (size_t i = 2; i + 1 < screenPoints.size(); i += 2)
        curve.lineTo (screenPoints[i], screenPoints[i + 1]);

    if (setting<FillMode> (kFillMode) != FillMode::None)
    {
        SkPath fill;
        // The outline runs along the baseline to the entry edge, on through the curve from the
        // newest point to the oldest, and closes back to the baseline. The extend mode joins the
        // curve with a line instead of opening a second contour.
        fill.addPoly (fillBaseline, 2, false);
        fill.addPath (curve, SkPath::kExtend_AddPathMode);
        fill.close();

        paint.setStyle (SkPaint::kFill_Style);
        if (fillShader != nullptr)
            paint.setShader (fillShader);
        else
            paint.setColor (SkColorSetA (opaque, (U8CPU) std::lround (0.3f * 255.0f)));
        canvas->drawPath (fill, paint);
        // The stroke below shares this paint, and a shader left in place would take precedence
        // over its colour.
        paint.setShader (nullptr);
    }

    const float width = setting<float> (kLineWidth);
    // Skia draws a stroke width of 0 as a hairline, so that width has to be skipped to show no
    // line.
    if (width > 0.0f)
    {
        paint.setStyle (SkPaint::kStroke_Style);
        paint.setStrokeWidth (width);
        if (lineShader != nullptr)
            paint.setShader (lineShader);
        else
            paint.setColor (opaque);
        canvas->drawPath (curve, paint);
    }
}
