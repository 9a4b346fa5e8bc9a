/*
 * Turns audio blocks into the level of a bar or arc and decides when that picture must be drawn
 * again. The consumers store a block's peak in `value`; advanceFrame moves displayValue towards
 * it, maps the result to `level` and marks layer 0 dirty once the level or the clip amount has
 * moved visibly. The base class then calls drawBar through that layer, and drawBar records what it
 * showed in drawnLevel and drawnClip. Both advanceFrame and isMoving compare against these two, so
 * they have to be written with each drawing.
 */
#include "gui/sketches/QVRLevelMeter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <typeinfo>

#include "dsp/MeterData.h"
#include "platform/accelerate/vDSP.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/core/SkPath.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRParameterValues.h"

namespace
{
constexpr double kDecibelsPerNeper = 8.685889638065035; // 20 / ln 10

/** The bound parameter's index when the definition has one in the table's range. */
int boundIndex (const LMXSketchInfo& definition)
{
    const auto& bound = definition.boundParameter;
    // -1 means no binding. The upper end is not tested here, so the constructor and levelOf
    // compare with kNumParameters themselves.
    return bound.isValid() ? bound.value : -1;
}

QVRSketchColour withLightness (const std::array<float, 3>& rgb, float alpha, float (*rule) (float))
{
    // Hue and saturation stay; only the lightness goes through the rule, a plain function pointer
    // that takes lambdas without captures.
    QVRHSL hsl = rgbToHSL (rgb[0], rgb[1], rgb[2]);
    hsl.l = rule (hsl.l);
    QVRSketchColour c;
    hslToRGB (hsl, c.r, c.g, c.b);
    c.a = alpha;
    return c;
}

/** Largest magnitude of the first frames of every channel of a block payload. */
template <typename T>
double blockPeak (const SharedMeterTypes::QVRAudioBufferMeter<T>& block, uint32_t& frames)
{
    // Never read past what the slot holds, whatever the writer claims.
    frames = std::min (block.numSamples, block.buffer->getNumSamples());
    double peak = 0.0;
    for (uint32_t c = 0; c < block.buffer->getNumChannels(); ++c)
    {
        // Without frames the peak stays 0, which takePeak in dB mode turns into minus infinity and
        // then into rangeMin.
        if (frames == 0)
            break;
        T m = 0;
        if constexpr (std::is_same_v<T, float>)
            vDSP_maxmgv (block.buffer->getChannel (c), 1, &m, frames);
        else
            vDSP_maxmgvD (block.buffer->getChannel (c), 1, &m, frames);
        // std::max (peak, NaN) would return peak and hide the bad channel, so NaN is handed on
        // explicitly for takePeak to reject.
        if (std::isnan (m))
            return std::numeric_limits<double>::quiet_NaN();
        peak = std::max (peak, (double) m);
    }
    return peak;
}
} // namespace

//==============================================================================
QVRLevelMeter::QVRLevelMeter (int32_t identifierToUse, int32_t colourPreset)
    : QVRSketch (identifierToUse, false)
{
    const int bound = boundIndex (getDefinition());
    if (bound >= 0 && bound < (int) kNumParameters)
    {
        rangeMin = kParameterInfoTable[(size_t) bound].minValue;
        rangeMax = kParameterInfoTable[(size_t) bound].maxValue;
    }
    value = displayValue = rangeMin;
    colours = presetColours (colourPreset, getDefinition());
    // In this preset each clip colour equals the high colour of its style, so a clip amount would
    // have nothing to show.
    if (colourPreset == kDefinitionColours)
        clipEnabled = false;

    setLayerDrawFunction (0, [this] (SkCanvas* canvas) { drawBar (canvas); });
}

QVRLevelMeter::~QVRLevelMeter() = default;

QVRLevelMeter::Colours QVRLevelMeter::presetColours (int32_t preset, const LMXSketchInfo& definition)
{
    const QVRSketchColour red { 1.0f, 0.0f, 0.0f, 0.5f }, pink { 1.0f, 0.5f, 0.5f, 0.6f };
    switch (preset)
    {
        case kMonochrome:
        {
            const QVRSketchColour black { 0.0f, 0.0f, 0.0f, 0.5f }, white { 1.0f, 1.0f, 1.0f, 0.5f };
            return { black, black, red, white, white, pink };
        }
        case kParameterColours:
        {
            const int bound = boundIndex (definition);
            // An unbound definition falls back to the table's first entry.
            const auto& info = kParameterInfoTable.at ((size_t) std::max (bound, 0));
            // Light style needs a dark bar: the lightness is halved and capped, so 0.8 gives 0.3
            // and 0.4 gives 0.2.
            const auto p1 = withLightness (info.lightColour, 0.5f, [] (float l) { return std::min (0.3f, l / 2.0f); });
            // Dark style needs a bright bar: 0.1 is raised to 0.3, while 0.7 stays.
            const auto p2 = withLightness (info.darkColour, 0.5f, [] (float l) { return std::max (0.3f, l); });
            // Low and high are the same colour here, so the level shows only in the bar's length
            // and the colour changes only with the clip amount.
            return { p1, p1, red, p2, p2, pink };
        }
        case kDefinitionColours:
        {
            const float grey = 105.0f / 255.0f;
            const auto& a = definition.lightColour;
            const auto& b = definition.darkColour;
            const QVRSketchColour lightHigh { a[0], a[1], a[2], 0.5f }, darkHigh { b[0], b[1], b[2], 0.75f };
            return { QVRSketchColour { grey, grey, grey, 0.25f }, lightHigh, lightHigh,
                     QVRSketchColour { 1.0f, 1.0f, 1.0f, 0.2f }, darkHigh, darkHigh };
        }
        default:
            return { QVRSketchColour { 0, 0, 0, 0 }, QVRSketchColour { 0, 0, 0, 0 }, QVRSketchColour { 0, 0, 0, 0 },
                     QVRSketchColour { 0, 0, 0, 0 }, QVRSketchColour { 0, 0, 0, 0 }, QVRSketchColour { 0, 0, 0, 0 } };
    }
}

//==============================================================================
void QVRLevelMeter::takePeak (double peak)
{
    // A broken host buffer can carry a NaN: it must not reach the smoothing, where it would
    // stay for good. The block is skipped and the meter keeps its value.
    if (std::isnan (peak))
        return;

    // A peak of 0.5 gives -0.693 * 8.686 = -6.02 dB, and full scale (1.0) gives 0 dB.
    if (decibels)
        peak = std::log (peak) * kDecibelsPerNeper; // a silent block gives minus infinity
    // The clamp also makes minus infinity finite, as rangeMin. Each block replaces the value, so
    // of several blocks between two frames the last one counts, not the loudest.
    value = std::min (std::max ((float) peak, rangeMin), rangeMax);
}

uint32_t QVRLevelMeter::consume (const MeterData& data)
{
    const auto& block = dynamic_cast<const SharedMeterTypes::QVRAudioBufferMeter<float>&> (data);
    uint32_t frames = 0;
    // blockPeak sets the frame count before it looks at samples, so a block rejected for a NaN
    // still reports its frames.
    takePeak (blockPeak (block, frames));
    return frames;
}

uint32_t QVRLevelMeter::consumeDouble (const MeterData& data)
{
    const auto& block = dynamic_cast<const SharedMeterTypes::QVRAudioBufferMeter<double>&> (data);
    uint32_t frames = 0;
    takePeak (blockPeak (block, frames));
    return frames;
}

//==============================================================================
void QVRLevelMeter::advanceFrame (float dt)
{
    // An infinity or NaN would survive the smoothing below, so the shown value jumps straight to
    // the target.
    if (! std::isfinite (displayValue))
        displayValue = value;

    if (ballistics)
    {
        // An inverted meter fills as the value falls, so attack and release swap sides with it.
        const bool fuller = inverted == 0 ? value > displayValue : value < displayValue;
        const float tau = fuller ? attackMs : releaseMs;
        // The distance to the target shrinks by exp (-dt / tau), which makes the speed independent
        // of the frame rate. With a release of 250 ms and a 16 ms frame the factor is 0.938:
        // falling from 0 towards -20, the shown value becomes -1.24.
        displayValue = (displayValue - value) * std::exp (-1000.0f * dt / tau) + value;

        if (clipEnabled)
        {
            // The test uses the incoming value, not the smoothed one, so a short over lights the
            // mark before the bar gets there. The rise has a time constant of 10 ms and the decay
            // one of 1 s; a 16 ms frame takes the amount from 0 to about 0.8.
            if (value >= 0.0f)
                clipAmount = (clipAmount - 1.0f) * std::exp (-100.0f * dt) + 1.0f;
            else
                clipAmount = clipAmount * std::exp (-dt);
        }
    }
    else
    {
        displayValue = value;
    }

    level = levelOf (displayValue);

    if (opacity != targetOpacity)
    {
        opacity = (opacity - targetOpacity) * std::exp (-4.0f * dt) + targetOpacity;
        // The fade never arrives by itself. Snapping the last hundredth ends it, after about 1.15
        // s from 1 to 0, and lets the exact comparisons with targetOpacity and with 0 succeed.
        if (std::abs (opacity - targetOpacity) < 0.01f)
            opacity = targetOpacity;
        for (auto& layer : getLayers())
            layer.hidden = opacity == 0.0f;
        // Opacity is not part of the level and clip test below, so the fade asks for its redraw
        // here.
        needsRedraw = true;
    }

    // The bar is drawn again only when it would look different: the ballistics approach their
    // target for ever, and block peaks jitter, in steps no one can see.
    if (! drawnOnce || std::abs (level - drawnLevel) > kVisibleLevelStep || std::abs (clipAmount - drawnClip) > kVisibleLevelStep)
        markLayerDirty (0);
}

float QVRLevelMeter::levelOf (float shown) const
{
    const int bound = boundIndex (getDefinition());
    float l = shown;
    // The owner's mapping wins over the parameter scale. With rawLevel or without a binding the
    // value passes unchanged, and an index beyond the table gives 0.
    if (levelMapping)
        l = levelMapping (shown);
    else if (bound >= 0 && ! rawLevel)
        l = bound < (int) kNumParameters ? normaliseParameterValue ((uint32_t) bound, shown) : 0.0f;
    // The clamp covers the owner's mapping too. With it switched off a level may leave 0 to 1,
    // which drawBar allows for.
    if (clampLevel)
        l = std::min (std::max (l, 0.0f), 1.0f);
    return l;
}

bool QVRLevelMeter::isMoving() const
{
    if (QVRSketch::isMoving() || opacity != targetOpacity || ! std::isfinite (displayValue))
        return true;

    // The bar or the data's level (new data sets a target the bar has not reached) stands a
    // visible step away from the drawn bar; the clip mark lights up at 0 dB and fades below.
    const float clipTarget = clipEnabled && ballistics && value >= 0.0f ? 1.0f : (clipEnabled && ballistics ? 0.0f : clipAmount);
    // The first test looks at where the bar is heading, the second at where the last frame left
    // it. The tolerance matters: the smoothing never reaches its target exactly, so an exact
    // comparison would ask for frames for ever.
    return std::abs (levelOf (value) - drawnLevel) > kVisibleLevelStep || std::abs (level - drawnLevel) > kVisibleLevelStep
           || std::abs (clipTarget - drawnClip) > kVisibleLevelStep || std::abs (clipAmount - drawnClip) > kVisibleLevelStep;
}

void QVRLevelMeter::resetData()
{
    // The empty end of an inverted meter is rangeMax. Level and clipAmount are not touched; the
    // level follows in the next advanceFrame.
    value = displayValue = inverted != 0 ? rangeMax : rangeMin;
}

QVRSketchColour QVRLevelMeter::barColour() const noexcept
{
    const size_t base = darkStyle ? 3 : 0;
    // t is how full the bar is: an inverted meter at level 0.2 is 0.8 full and takes its colour
    // from there.
    const float t = inverted != 0 ? 1.0f - level : level;
    QVRSketchColour c = mixColoursHSL (mixColoursHSL (colours[base], colours[base + 1], t), colours[base + 2], clipAmount);
    c.a *= opacity;
    return c;
}

//==============================================================================
void QVRLevelMeter::drawBar (SkCanvas* canvas)
{
    // Recorded before the null test, so a run without a canvas counts as drawn; otherwise
    // advanceFrame would mark the layer dirty again in each frame.
    drawnOnce = true;
    drawnLevel = level;
    drawnClip = clipAmount;
    if (canvas == nullptr)
        return;

    const int bound = boundIndex (getDefinition());
    const auto& info = kParameterInfoTable.at ((size_t) bound);
    const auto& area = getDefinition().area;
    // Moves the control's inner track into the element's own units. y grows downwards, so yOffset
    // is subtracted to shift the drawing up.
    const float tx = info.bounds.x + info.innerRect.x - area.x + xOffset;
    const float ty = info.bounds.y + info.innerRect.y - area.y - yOffset;
    const float W = info.innerRect.width, H = info.innerRect.height;
    const bool onEdge = info.controlStyle == 11;

    const QVRSketchColour colour = barColour();
    SkPaint paint;
    paint.setColor (SkColor4f { colour.r, colour.g, colour.b, colour.a });
    paint.setAntiAlias (roundCaps != 0 || orientation == 2);

    const float t = inverted != 0 ? 1.0f - level : level;

    if (orientation == 2)
    {
        // The arc starts at 135 degrees, lower left, and runs clockwise over the top; half full
        // ends at 270 degrees, the top. Inverted, it starts at 45 degrees and runs back.
        const float f = 270.0f * t;
        if (f <= 0.0f)
            return;
        paint.setStyle (SkPaint::kStroke_Style);
        paint.setStrokeWidth (3.0f);
        // The inset of 2 leaves room for half the stroke width, 1.5, inside the track.
        const SkRect oval = SkRect::MakeXYWH (tx + 2.0f, ty + 2.0f, W - 4.0f, H - 4.0f);
        if (inverted != 0)
            canvas->drawArc (oval, 45.0f, -f, false, paint);
        else
            canvas->drawArc (oval, 135.0f, f, false, paint);
        return;
    }

    // Bars in coordinates along the bar (u, from the start edge towards the far end) and across
    // it (v, from its axis).
    const bool vertical = orientation == 0;
    const float length = vertical ? H : W;
    const float r = thickness * 0.5f;
    float start = 0.0f, direction = 0.0f, axis = 0.0f;
    if (vertical)
    {
        // An upright bar starts at the bottom and grows towards smaller y: with H = 100, u = 25
        // lies at ty + 75.
        start = inverted != 0 ? ty : ty + H;
        direction = inverted != 0 ? 1.0f : -1.0f;
        // On the edge the bar touches the track's left side, or its bottom side when horizontal;
        // otherwise it is centred.
        axis = (onEdge ? tx : tx + (W - thickness) * 0.5f) + r;
    }
    else
    {
        start = inverted != 0 ? tx + W : tx;
        direction = inverted != 0 ? -1.0f : 1.0f;
        axis = (onEdge ? ty + H - thickness : ty + (H - thickness) * 0.5f) + r;
    }
    const auto point = [=] (float u, float v)
    {
        return vertical ? SkPoint::Make (axis + v, start + direction * u) : SkPoint::Make (start + direction * u, axis + v);
    };
    const auto drawSpan = [&] (float u0, float u1)
    {
        // The corners are sorted because with direction -1 the point at u1 has the smaller
        // coordinate.
        const SkPoint a = point (u0, -r), b = point (u1, r);
        canvas->drawRect (SkRect::MakeLTRB (std::min (a.x(), b.x()), std::min (a.y(), b.y()), std::max (a.x(), b.x()),
                                            std::max (a.y(), b.y())),
                          paint);
    };

    // Round caps add a radius at each end to the distance to fill. With length 100 and thickness 8
    // the full way is 108; at t = 0.5, f is 54: 4 for the start cap and 50 for the straight part.
    const float f = (length + (roundCaps != 0 ? thickness : 0.0f)) * t;
    const float straight = std::min (f - (roundCaps != 0 ? r : 0.0f), length);

    if (roundCaps == 0)
    {
        if (straight > 0.0f)
            drawSpan (0.0f, straight);
        else if (straight < 0.0f)
            drawSpan (straight, 0.0f); // the outer side of the start edge
        return;
    }

    if (f <= 0.0f)
        return;

    // At least two points whenever a cap is drawn, since a thickness of 0 makes both cap depths 0;
    // the divisions by points - 1 rely on it.
    const int points = (int) std::ceil (thickness) + 1;

    // Start cap: the circular segment of depth a at the tip beyond the start edge.
    const float a = std::min (f, r);
    if (a > 0.0f)
    {
        // Half the angle of the segment, from half its chord, sqrt (r² - (r - a)²). For r = 4 and
        // a = 1 that is asin (0.661), about 41 degrees. The min keeps rounding from pushing the
        // asin argument above 1.
        const float theta = std::asin (std::min (1.0f, std::sqrt ((2.0f * r - a) * a) / r));
        SkPath cap;
        cap.moveTo (point (-(r - a), 0.0f));
        for (int i = 0; i < points; ++i)
        {
            const float phi = -theta + 2.0f * theta * (float) i / (float) (points - 1);
            cap.lineTo (point (-r * std::cos (phi), r * std::sin (phi)));
        }
        cap.close();
        canvas->drawPath (cap, paint);
    }

    if (straight > 0.0f)
        drawSpan (0.0f, straight);

    // End cap: the half circle beyond the far edge, filled outwards up to depth e.
    const float e = std::min (f - length - r, r);
    if (e > 0.0f)
    {
        SkPath cap;
        cap.moveTo (point (length, 0.0f));
        for (int i = 0; i < points; ++i)
        {
            const float phi = -1.5707964f + 3.1415927f * (float) i / (float) (points - 1);
            // Cutting the half circle off at depth e gives it a flat front that moves outwards as
            // e grows to r.
            cap.lineTo (point (length + std::min (r * std::cos (phi), e), r * std::sin (phi)));
        }
        cap.close();
        canvas->drawPath (cap, paint);
    }
}
