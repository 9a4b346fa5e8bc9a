/*
 * Reduces a stream of block levels to a slowly changing statistic and draws it as a triangle on a
 * parameter's scale. pushLevel gathers blocks into windows and sets targetPosition from the recent
 * ones, while setCompareValue sets the visibility by the hide rule. advanceFrame eases position
 * and opacity towards these and marks layer 0 when the change can be seen. drawMarker records what
 * it showed, and both advanceFrame and isMoving measure against that record.
 * LevelMeterWithIndicator::consume must run the meter first, because the indicator is fed the
 * value the meter then holds.
 */
#include "gui/sketches/QVRLevelIndicator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

#include "gui/sketches/QVRLevelMeter.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkMaskFilter.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/core/SkPath.h"
#include "platform/skia/effects/SkBlurMask.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRParameterSpec.h"
#include "product/QVRParameterValues.h"

namespace
{
constexpr size_t kWindows = 12;
constexpr double kWindowSeconds = 0.125;

/** Half away from zero, as the parameter grids round. */
double roundHalfAway (double v) { return v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5); }
} // namespace

QVRLevelIndicator::QVRLevelIndicator (int32_t identifierToUse, const LMSketchAudioParams& params, float levelAfterReset)
    : QVRSketch (identifierToUse, false), audioParams (params), resetLevel (levelAfterReset), statistic (levelAfterReset)
{
    setLayerDrawFunction (0, [this] (SkCanvas* canvas) { drawMarker (canvas); });
    getLayers()[0].meterLayer = true;
    // Needed because windowValue starts at 0: in maximum mode a first window of negative levels
    // would otherwise stay at 0 instead of rising from -FLT_MAX.
    QVRLevelIndicator::resetData();
}

QVRLevelIndicator::~QVRLevelIndicator() = default;

uint32_t QVRLevelIndicator::boundParameter() const
{
    return (uint32_t) getDefinition().boundParameter.get();
}

// Levels beyond the parameter's range sit at the ends of the scale; an index outside the table
// gives 0.
float QVRLevelIndicator::positionOf (float plain) const
{
    const uint32_t p = boundParameter();
    if (p >= kNumParameters)
        return 0.0f;
    return std::clamp (normaliseParameterValue (p, plain), 0.0f, 1.0f);
}

void QVRLevelIndicator::pushLevel (float level, float seconds)
{
    if (std::isnan (level))
        return;
    // Only the opacity factor changes; the window being filled and the statistic stay as they are.
    if (std::isinf (level))
    {
        alphaScale = 0.0f;
        return;
    }
    alphaScale = 1.0f;

    // Added before the switch because the mean divides by the time including this block. The first
    // block of a window then has weight 1 and replaces the start value; equal blocks of -10 and
    // -20 give -15.
    windowSeconds += seconds;
    switch (statisticMode)
    {
        case 0: windowValue = std::max (windowValue, level); break;
        case 1: windowValue = (float) ((windowValue - level) * (1.0 - seconds / windowSeconds) + level); break;
        case 2: windowValue = std::min (windowValue, level); break;
        default: break;
    }

    // A window closes on a whole block and the excess is not carried over: with 512 frames at 48
    // kHz it takes 12 blocks, 0.128 s.
    if (windowSeconds < kWindowSeconds)
        return;

    history.push_back (windowValue);
    windowValue = statisticMode == 2 ? FLT_MAX : -FLT_MAX;
    windowSeconds = 0.0;
    if (history.size() > kWindows)
        history.erase (history.begin(), history.end() - (std::ptrdiff_t) kWindows);

    switch (statisticMode)
    {
        case 0: statistic = *std::max_element (history.begin(), history.end()); break;
        case 1: statistic = std::accumulate (history.begin(), history.end(), 0.0f) / (float) history.size(); break;
        case 2: statistic = *std::min_element (history.begin(), history.end()); break;
        default: break;
    }

    // Round to the parameter's fine step (0.1 dB for the threshold), halves away from zero.
    const uint32_t p = boundParameter();
    if (p < kNumParameters)
    {
        const QVRParameterSpec& spec = kDSPParameterSpecTable[p];
        double num = spec.fineStep.numerator, den = spec.fineStep.denominator;
        if (spec.decadeSteps != 0 && spec.decadeStepsAboveFine == 0)
            num *= roundHalfAway (std::pow (10.0, std::max (std::floor (std::log10 ((double) statistic)) - 2.0, 0.0)));
        else if (spec.finerBelowTen != 0 && std::abs (statistic) < 10.0f)
            den *= 10.0;
        // Rounds to a multiple of num / den: with 1/10, -17.26 becomes -172.6, then -173, then
        // -17.3.
        statistic = (float) (roundHalfAway ((double) statistic * den / num) * num / den);
    }
    targetPosition = positionOf (statistic);
}

void QVRLevelIndicator::setCompareValue (float v)
{
    compareValue = v;
    if (! hideRuleEnabled)
    {
        visibility = 1.0f;
        return;
    }
    // Judged against the statistic of this moment. pushLevel does not update visibility, so new
    // data counts here only at the next call.
    const bool hide = (hideRuleKind == 0 && v <= statistic) || (hideRuleKind == 1 && v >= statistic);
    visibility = hide ? 0.0f : 1.0f;
}

void QVRLevelIndicator::advanceFrame (float dt)
{
    // The exponential makes the easing independent of the frame rate: after smoothingMs about 37%
    // of the distance is left, however many frames that took.
    position = (position - targetPosition) * std::exp (-1000.0f * dt / smoothingMs) + targetPosition;

    float target = visibleEnabled ? visibility * (dimmed ? 0.25f : 1.0f) : 0.0f;
    // Until the marker has been drawn once, the opacity takes its target without easing.
    if (drawnOnce)
        target = target + std::exp (-4.0f * dt) * (opacity - target);
    // Applied after the easing, so an infinite level hides the marker at once, and it fades in
    // again from 0 afterwards.
    opacity = target * alphaScale;

    // Drawn again only when the marker would look different; the smoothing approaches its
    // target for ever, in steps no one can see.
    if (! drawnOnce || std::abs (position - drawnPosition) > kVisibleStep || std::abs (opacity - drawnOpacity) > kVisibleStep)
        markLayerDirty (0);
}

bool QVRLevelIndicator::isMoving() const
{
    // Measured from the last drawn state and not from the last frame, so that steps too small to
    // see add up until they show.
    if (QVRSketch::isMoving() || std::abs (position - drawnPosition) > kVisibleStep || std::abs (opacity - drawnOpacity) > kVisibleStep)
        return true;

    // New data may have moved the statistic (and with it the place and the hide rule) since
    // the last frame.
    const bool hide = hideRuleEnabled
                      && ((hideRuleKind == 0 && compareValue <= statistic) || (hideRuleKind == 1 && compareValue >= statistic));
    const float targetOpacity = (visibleEnabled ? (hide ? 0.0f : 1.0f) * (dimmed ? 0.25f : 1.0f) : 0.0f) * alphaScale;
    return std::abs (targetPosition - drawnPosition) > kVisibleStep || std::abs (targetOpacity - drawnOpacity) > kVisibleStep;
}

void QVRLevelIndicator::resetData()
{
    windowValue = statisticMode == 2 ? FLT_MAX : -FLT_MAX;
    windowSeconds = 0.0;
    statistic = resetLevel;
    // Moves both together so that the marker does not glide from its old place.
    targetPosition = position = positionOf (resetLevel);
    visibility = 1.0f;
    opacity = 0.0f;
}

void QVRLevelIndicator::drawMarker (SkCanvas* canvas)
{
    // Recorded even when nothing is painted; otherwise advanceFrame would keep marking the layer
    // for an invisible marker.
    drawnOnce = true;
    drawnPosition = position;
    drawnOpacity = opacity;
    if (opacity < 0.001f || canvas == nullptr)
        return;

    const auto& info = kParameterInfoTable.at (boundParameter());
    const auto& area = getDefinition().area;
    // The track's corner, moved into this sketch's own coordinates.
    const float tx = info.bounds.x + info.innerRect.x - area.x;
    const float ty = info.bounds.y + info.innerRect.y - area.y;
    const float W = info.innerRect.width, H = info.innerRect.height;
    // Half the base: a size of 12 gives a triangle 12 deep and about 17 wide.
    const float s = markerSize, h = 0.7071068f * s;

    SkPath marker;
    if (vertical)
    {
        const float y = ty + H * (1.0f - position);
        const float baseX = placement == 0 ? tx + W : 0.0f;
        const float tipX = placement == 0 ? tx + W - s : s;
        marker.moveTo (baseX, y - h);
        marker.lineTo (tipX, y);
        marker.lineTo (baseX, y + h);
    }
    else
    {
        const float x = tx + W * position;
        const float baseY = placement == 3 ? 0.0f : ty + H;
        const float tipY = placement == 3 ? s : ty + H - s;
        marker.moveTo (x - h, baseY);
        marker.lineTo (x, tipY);
        marker.lineTo (x + h, baseY);
    }
    marker.close();

    // The layer fades outline and fill as one; faded separately, the outline would show through
    // the fill.
    const bool translucent = opacity != 1.0f;
    if (translucent)
        canvas->saveLayerAlpha (nullptr, (U8CPU) std::lround (std::clamp (opacity, 0.0f, 1.0f) * 255.0f));

    SkPaint outline;
    outline.setAntiAlias (true);
    outline.setStyle (SkPaint::kStroke_Style);
    outline.setStrokeWidth (0.5f);
    outline.setColor (SkColorSetARGB (0x2B, 0, 0, 0));
    outline.setMaskFilter (SkMaskFilter::MakeBlur (kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma (0.5f), true));
    canvas->drawPath (marker, outline);

    SkPaint fill;
    fill.setAntiAlias (true);
    fill.setColor (SkColor4f { markerColour.r, markerColour.g, markerColour.b, markerColour.a });
    canvas->drawPath (marker, fill);

    if (translucent)
        canvas->restore();
}

//==============================================================================
void LevelMeterWithIndicator::consume (const MeterData& data)
{
    const uint32_t frames = meter->consumeDouble (data);
    // The block's length in seconds: 480 frames at 48000 Hz count as 0.01 s.
    indicator->pushLevel (meter->value, (float) frames / (float) indicator->audioParams.internalSampleRate);
}
