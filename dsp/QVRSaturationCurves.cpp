#include "dsp/QVRSaturationCurves.h"

#include "dsp/QVRCurveTableDesign.h"

namespace
{
using QVRCurveTableDesign::Knot;
using QVRCurveTableDesign::kFree;

// The pre-shaper. Its rows are the curve's defining points; between them the curve is the C2
// spline of QVRCurveTableDesign. At 0 it has slope 1 and no curvature (the soft clipper is linear
// around silence and bends only on either side); the ends carry the slopes of a geometric tail:
// with the two outermost unit-interval secants s (outer) and s' (inner), q = s' / s, an
// exponentially flattening curve has slope s ln q / (q - 1) at its end.
constexpr double kPreShaperLeftSlope = 0.011152490682050377;   // s = 0.01980, s' = 0.05692
constexpr double kPreShaperRightSlope = 0.0005399641547904887; // s = 0.00151, s' = 0.00909

constexpr std::array<Knot, 18> kPreShaperKnots { {
    { -4.0,  -1.22816,   kPreShaperLeftSlope },
    { -3.0,  -1.20836 },
    { -2.0,  -1.15144 },
    { -1.5,  -1.07358 },
    { -1.0,  -0.886226 },
    { -0.75, -0.715813 },
    { -0.5,  -0.494953 },
    { -0.25, -0.249838 },
    { 0.0,   0.0,        1.0, 0.0 },
    { 0.25,  0.25 },
    { 0.5,   0.499838 },
    { 0.75,  0.744022 },
    { 1.0,   0.941394 },
    { 1.25,  1.0427 },
    { 1.5,   1.08302 },
    { 2.0,   1.10822 },
    { 3.0,   1.11731 },
    { 4.0,   1.11882,    kPreShaperRightSlope },
} };

// The harmonic curve. Beside its rows it has a crest (slope 0) of 0.0213741 at 1.165 and a zero
// crossing at 2.425, which split it into three pieces: rising from -16 to 0 and on to the crest,
// falling after it. At 0 it has slope 0.042 and second derivative -0.0235. Towards both ends it
// is nearly quadratic, so the end slopes are those of the parabola through the three outermost
// rows: ((2 h0 + h1) s0 - h0 s1) / (h0 + h1) with the outer spacing h0 and secant s0.
constexpr double parabolaEndSlope (double x0, double y0, double x1, double y1, double x2, double y2)
{
    const double h0 = x1 - x0, h1 = x2 - x1;
    const double s0 = (y1 - y0) / h0, s1 = (y2 - y1) / h1;
    return ((2.0 * h0 + h1) * s0 - h0 * s1) / (h0 + h1);
}

constexpr double kHarmonicLeftSlope = parabolaEndSlope (-16.0, -2.18092, -12.0, -1.38219, -8.0, -0.725167);
constexpr double kHarmonicRightSlope = parabolaEndSlope (16.0, -2.46973, 12.0, -1.35255, 8.0, -0.548265);

constexpr std::array<Knot, 21> kHarmonicKnots { {
    { -16.0,  -2.18092,   kHarmonicLeftSlope },
    { -12.0,  -1.38219 },
    { -8.0,   -0.725167 },
    { -6.0,   -0.463339 },
    { -4.0,   -0.253146 },
    { -3.0,   -0.168847 },
    { -2.0,   -0.0989158 },
    { -1.0,   -0.0432778 },
    { -0.5,   -0.0204713 },
    { 0.0,    0.0,        0.042, -0.0235 },
    { 0.5,    0.0147981 },
    { 1.0,    0.0209743 },
    { 1.165,  0.0213741,  0.0,   kFree, false },
    { 2.0,    0.0118717 },
    { 2.425,  0.0,        kFree, kFree, false },
    { 3.0,    -0.0232877 },
    { 4.0,    -0.0828558 },
    { 6.0,    -0.271394 },
    { 8.0,    -0.548265 },
    { 12.0,   -1.35255 },
    { 16.0,   -2.46973,   kHarmonicRightSlope },
} };
} // namespace

constinit const std::array<double, kPreShaperCurveSize> kPreShaperCurve =
    QVRCurveTableDesign::designCurveTable<kPreShaperCurveSize> (kPreShaperKnots, { kPreShaperCurveScale, kPreShaperCurveOffset });

constinit const std::array<double, kHarmonicCurveSize> kHarmonicCurve =
    QVRCurveTableDesign::designCurveTable<kHarmonicCurveSize> (kHarmonicKnots, { kHarmonicCurveScale, kHarmonicCurveOffset });
