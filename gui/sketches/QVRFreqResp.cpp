/*
 * Draws a smoothed magnitude curve whose points lie at positions and frequencies fixed in the
 * constructor. setResponse turns dB values into heights, runs them through the kernel and stores
 * the result as a path; the draw functions registered as layers paint it over the reference line
 * and the grid. The setters change state and mark layers dirty. The curve's heights are fixed when
 * setResponse runs, so a new dB range reaches the curve with the next setResponse.
 */
#include "gui/sketches/QVRFreqResp.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/accelerate/vDSP.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/effects/SkDashPathEffect.h"
#include "vector/QVRVectorFunctions.h"

QVRFreqResp::QVRFreqResp (int32_t identifierToUse, QVRRange<float> frequencyRange, float density)
    : QVRSketch (identifierToUse, false)
{
    const auto& definition = getDefinition();
    // The added 1 closes the last interval: a density of 0.5 over 100 units gives 51 points, 2
    // units apart, and a density of 0 still gives one point.
    numPoints = (uint32_t) (std::abs (density) * definition.area.width) + 1;
    lightColour = { definition.lightColour[0], definition.lightColour[1], definition.lightColour[2], 1.0f };
    darkColour = { definition.darkColour[0], definition.darkColour[1], definition.darkColour[2], 1.0f };

    const auto zeroed = [] (QVRArray<float>& array, uint32_t n)
    {
        array.allocateArray (n);
        array.clear();
    };
    if (numPoints != 0)
        for (auto* array : { &xPositions, &frequencies, &paddedValues, &pathX, &pathY })
            zeroed (*array, numPoints);

    setLayerDrawFunction (0, [this] (SkCanvas* canvas) { drawReferenceLine (canvas); });
    setLayerDrawFunction (1, [this] (SkCanvas* canvas) { drawGrid (canvas); });
    setLayerDrawFunction (2, [this] (SkCanvas* canvas) { drawCurve (canvas); });
    for (auto& layer : getLayers())
        layer.meterLayer = false;

    gridColour = { lightColour.r * 0.9f, lightColour.g * 0.9f, lightColour.b * 0.9f, 0.6f };

    // Logarithmic frequencies, never below 1 Hz, and one x position every 1 / density units.
    const float logMin = std::log (frequencyRange.min), logMax = std::log (frequencyRange.max);
    // Counting at least two points keeps the divisor at 1 or more when there is a single point.
    const float last = (float) std::max (numPoints, 2u) - 1.0f;
    for (uint32_t i = 0; i < numPoints; ++i)
        frequencies[i] = std::max (std::exp (logMin + (float) i / last * (logMax - logMin)), 1.0f);
    const float first = 0.0f, step = definition.area.width / last;
    if (numPoints != 0)
        vDSP_vramp (&first, &step, xPositions.data(), 1, numPoints);

    referenceLevel = 0.0f;

    // A triangle of 2G + 1 weights that sums to 1.
    if (density > 0.0f)
    {
        // G grows with the density, so the smoothing covers about the same distance in units. A
        // density of 1 gives G = 2 and the weights 1, 2, 3, 2, 1 over 9; below 0.25 G rounds to 0,
        // and the span of 1 makes setResponse skip the smoothing.
        const int g = (int) std::lround (2.0f * density);
        kernelSpan = g == 0 ? 1u : (uint32_t) (2 * g);
        kernelLength = (uint32_t) (2 * g + 1);
        zeroed (kernel, kernelLength);
        const float norm = (float) ((g + 1) * (g + 1));
        for (int j = 0; j <= 2 * g; ++j)
            kernel[(uint32_t) j] = (float) (std::min (j, 2 * g - j) + 1) / norm;
        // Room for G extra inputs at either end, because the convolution reads numPoints +
        // kernelLength - 1 values to produce numPoints.
        if (numPoints != 0)
            zeroed (paddedValues, numPoints + kernelLength - 1);
    }
    else
    {
        kernelSpan = 1;
        kernelLength = 0;
    }
}

QVRFreqResp::~QVRFreqResp() = default;

// Canvas y grows downwards, hence the subtraction from the height. The range's ends must differ,
// since their distance is the divisor.
float QVRFreqResp::yOf (float db) const noexcept
{
    const float h = getDefinition().area.height;
    return h - h * (db - dbRange.min) / (dbRange.max - dbRange.min);
}

void QVRFreqResp::setDbRange (QVRRange<float> range)
{
    dbRange = range;
    markLayerDirty (0);
    markLayerDirty (1);
}

void QVRFreqResp::setReferenceLevel (float level)
{
    referenceLevel = level;
    markLayerDirty (0);
    markLayerDirty (1);
}

void QVRFreqResp::setResponse (const float* values)
{
    if (numPoints == 0)
        return;

    const float h = getDefinition().area.height;
    // The same mapping as yOf in two vector steps, in place: value - min, then times -h / range
    // plus h. For 6 dB in -12 to 12 over 100 units: 18, then 18 * -100 / 24 + 100 = 25.
    vQVR_vsAdd (values, -dbRange.min, pathY.data(), numPoints);
    const float scale = -h / (dbRange.max - dbRange.min);
    vDSP_vsmsa (pathY.data(), 1, &scale, &h, pathY.data(), 1, numPoints);

    if (kernelSpan >= 2)
    {
        // Each output is the triangle-weighted mean of the inputs i - G .. i + G, centred on
        // its own point so that a peak or a cut-off is drawn at its frequency (a kernel ending
        // at i would move every feature G points to the right); points beyond either end take
        // that end's value.
        const uint32_t g = kernelLength / 2;
        std::copy (pathY.begin(), pathY.end(), paddedValues.begin() + (std::ptrdiff_t) g);
        vQVR_vFill (paddedValues.data(), pathY[0], g);
        vQVR_vFill (paddedValues.data() + g + numPoints, pathY[numPoints - 1], g);
        // With a positive kernel stride vDSP_conv does not reverse the kernel; the weights are
        // symmetric, so the result is the same either way. The padded copy is a separate buffer,
        // so no output is read back as an input.
        vDSP_conv (paddedValues.data(), 1, kernel.data(), 1, pathY.data(), 1, numPoints, kernelLength);
    }

    std::copy (xPositions.begin(), xPositions.end(), pathX.begin());
    pathPointCount = numPoints;

    SkPath path;
    path.moveTo (pathX[0], pathY[0]);
    for (uint32_t i = 1; i < pathPointCount; ++i)
        path.lineTo (pathX[i], pathY[i]);
    curve.set (std::move (path));

    markLayerDirty (2);
}

//==============================================================================
void QVRFreqResp::drawReferenceLine (SkCanvas* canvas)
{
    if (! showReferenceLine || canvas == nullptr)
        return;

    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setColor (SkColor4f { gridColour.r, gridColour.g, gridColour.b, gridColour.a });
    paint.setStyle (SkPaint::kStroke_Style);
    paint.setStrokeWidth (std::max (lineWidth - 0.5f, 0.5f));
    const SkScalar intervals[] = { 3.0f, 1.5f };
    paint.setPathEffect (SkDashPathEffect::Make (intervals, 2, 0.0f));
    const float y = yOf (referenceLevel);
    canvas->drawLine (0.0f, y, getDefinition().area.width, y, paint);
}

void QVRFreqResp::drawGrid (SkCanvas* canvas)
{
    if (! showGrid || canvas == nullptr)
        return;

    const float w = getDefinition().area.width, h = getDefinition().area.height;
    std::vector<SkPoint> points;
    // Lines are counted in steps of 6 dB from the reference level, not from 0: with -12 to 12 dB
    // and a reference of 3, k runs from -2 to 1 and gives -9, -3 and 9.
    const int first = (int) std::ceil ((dbRange.min - referenceLevel) / 6.0f);
    const int last = (int) std::floor ((dbRange.max - referenceLevel) / 6.0f);
    for (int k = first; k <= last; ++k)
    {
        // This level is the dashed line's, which layer 0 draws.
        if (k == 0)
            continue;
        const float y = yOf (referenceLevel + 6.0f * (float) k);
        if (y < 0.0f || y > h)
            continue;
        points.push_back ({ 0.0f, y });
        points.push_back ({ w, y });
    }
    if (points.empty())
        return;

    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setStyle (SkPaint::kStroke_Style);
    paint.setStrokeWidth (1.0f);
    paint.setColor (SkColor4f { gridColour.r, gridColour.g, gridColour.b, gridColour.a });
    // In this mode each pair of points is a line of its own, so the pairs are not joined.
    canvas->drawPoints (SkCanvas::kLines_PointMode, points.size(), points.data(), paint);
}

void QVRFreqResp::drawCurve (SkCanvas* canvas)
{
    if (! curve.isValid() || canvas == nullptr)
        return;

    const QVRSketchColour& c = darkStyle ? darkColour : lightColour;
    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setStyle (SkPaint::kStroke_Style);
    paint.setStrokeWidth (lineWidth);
    paint.setStrokeJoin (SkPaint::kRound_Join);
    paint.setColor (SkColor4f { c.r, c.g, c.b, c.a });
    canvas->drawPath (curve.value, paint);
}
