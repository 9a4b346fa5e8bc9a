// The frequency-response graph and the filter model it draws: the graph's frequency grid,
// mapping and smoothing kernel, its reference line and grid, and the product's curve against
// the model evaluated here independently in double precision, for every filter type and a
// spread of slopes, resonances and mixes; the vector form (the graph) and the scalar form (the
// host's response curve) agree.

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/QVR0031FilterResponse.h"
#include "gui/sketches/QVR0031LMXSketch.h"
#include "gui/sketches/QVRFreqResp.h"
#include "platform/skia/core/SkCanvasRecorder.h"
#include "product/QVRParameterValues.h"

namespace
{
/** The displayed response of the product's filter, from its definition, in double precision:
    the slope part from the Butterworth magnitude of the effective order, and the cookbook
    peaking section at 48 kHz. */
double referenceDb (int type, double fc, double slope, double resonance, double mix, double masterMix, double f)
{
    if (type == 3)
        return 0.0;
    const double m = mix * 0.01 * masterMix * 0.01;
    const double order = (std::pow (slope / 2.0 + 1.0, m) - 1.0) * 2.0 / 6.0;
    const double n = 2.0 * std::max (order, 1.0);
    const double above = 1.0 + std::pow (f / fc, n), below = 1.0 + std::pow (fc / f, n);
    double ratio = type == 0 ? above : type == 1 ? below : above * below;
    ratio = std::min (ratio, std::pow (10.0, 9.6));
    double gain = 1.0 / std::sqrt (ratio);
    if (order < 1.0)
        gain = order * gain + (1.0 - order);

    const double peakGain = type == 2 ? (resonance + 3.0) * m : resonance * m;
    const double q = type == 2 ? std::pow (10.0, ((peakGain - 6.0) / 2.0 - 3.0) / 20.0) : 2.0 / std::max (order, 2.0) + 1.0;
    const double pi = 3.14159265358979323846;
    const double a = std::pow (10.0, peakGain / 40.0);
    const double w0 = 2.0 * pi * std::min (fc, 0.99 * 24000.0) / 48000.0;
    const double alpha = std::sin (w0) / (2.0 * q);
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * f / 48000.0);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> num = (1.0 + alpha * a) - 2.0 * std::cos (w0) * z1 + (1.0 - alpha * a) * z2;
    const std::complex<double> den = (1.0 + alpha / a) - 2.0 * std::cos (w0) * z1 + (1.0 - alpha / a) * z2;
    return 20.0 * std::log10 (gain) + 20.0 * std::log10 (std::abs (num / den));
}

struct Settings
{
    int type;
    double fc, slope, resonance, mix, masterMix;
};

/** The product sketch with its parameters at plain values (all at once, as after opening). */
class ProductCurve
{
public:
    explicit ProductCurve (const Settings& s) : sketch ({ 622, 346, false }, LMSketchAudioParams {}, nullptr)
    {
        const std::pair<uint32_t, double> values[] = { { 1, s.type },     { 2, s.fc },  { 3, s.slope },
                                                        { 4, s.resonance }, { 5, s.mix }, { 10, s.masterMix } };
        for (auto& slot : mailbox)
            slot.store (0);
        for (const auto& [index, plain] : values)
        {
            const float v = normaliseParameterValue (index, (float) plain);
            mailbox[index].store ((uint64_t) std::bit_cast<uint32_t> (v) | ((uint64_t) std::bit_cast<uint32_t> (v) << 32));
        }
        sketch.updateParameters (true, mailbox);
        sketch.updateFromParameters (1.0f / 60.0f);
    }

    /** The plain values the sketch works with (legal values near the asked ones). */
    Settings actual (int type) const
    {
        const auto& view = sketch.getTargetView();
        return { type, *view[2].plainValue, *view[3].plainValue, *view[4].plainValue, *view[5].plainValue, *view[10].plainValue };
    }

    QVR0031LMXSketch sketch;
    LMXSketchAbstract::ParameterMailbox mailbox {};
};

//==============================================================================
TEST (FrequencyResponse, TheGraphsGridKernelAndMapping)
{
    QVRFreqResp graph (4, { 10.0f, 24000.0f }, 2.0f);
    ASSERT_EQ (graph.getNumPoints(), 109u) << "one point every half unit over 54 units";
    for (uint32_t i = 0; i < 109; ++i)
    {
        EXPECT_NEAR (graph.getXPositions()[i], 0.5f * (float) i, 1.0e-5f);
        EXPECT_NEAR (graph.getFrequencies()[i], 10.0 * std::pow (2400.0, i / 108.0), 10.0 * std::pow (2400.0, i / 108.0) * 2.0e-6) << i;
    }

    ASSERT_EQ (graph.getKernelLength(), 9u);
    const float weights[] = { 1, 2, 3, 4, 5, 4, 3, 2, 1 };
    for (uint32_t j = 0; j < 9; ++j)
        EXPECT_FLOAT_EQ (graph.getKernel()[j], weights[j] / 25.0f);

    // A flat 0 dB response over -12 .. 18 dB in 64 units lies on the reference line, 38.4 down.
    graph.setDbRange ({ -12.0f, 18.0f });
    std::vector<float> flat (109, 0.0f);
    graph.setResponse (flat.data());
    for (uint32_t i = 0; i < 109; ++i)
        EXPECT_NEAR (graph.getPathY()[i], 38.4f, 1.0e-4f);

    // The kernel is centred: a step between points 49 and 50 becomes a ramp from 4 points
    // before it to 4 points after it, by the triangle's running sums 1, 3, 6, 10, 15, 19, 22,
    // 24, 25 (of 25), half way at the step itself.
    std::vector<float> step (109, -12.0f);
    std::fill (step.begin() + 50, step.end(), 18.0f);
    graph.setResponse (step.data());
    const float sums[] = { 0, 1, 3, 6, 10, 15, 19, 22, 24, 25, 25 };
    for (int k = 0; k < 11; ++k)
        EXPECT_NEAR (graph.getPathY()[(uint32_t) (45 + k)], 64.0f - 64.0f * sums[k] / 25.0f, 1.0e-4f) << 45 + k;

    // Beyond either end the end point's value stands in: a single raised end point keeps its
    // own weight and those of the four copies outside, 5 + 4 + 3 + 2 + 1 = 15 of 25; its
    // neighbour sees it with 4 + 3 + 2 + 1 = 10.
    struct EndCase
    {
        uint32_t raised, looked, share;
    };
    for (const auto& c : { EndCase { 0, 0, 15 }, EndCase { 0, 1, 10 }, EndCase { 0, 4, 1 }, EndCase { 0, 5, 0 },
                           EndCase { 108, 108, 15 }, EndCase { 108, 107, 10 }, EndCase { 108, 104, 1 }, EndCase { 108, 103, 0 } })
    {
        std::vector<float> end (109, -12.0f);
        end[c.raised] = 18.0f;
        graph.setResponse (end.data());
        EXPECT_NEAR (graph.getPathY()[c.looked], 64.0f - 64.0f * (float) c.share / 25.0f, 1.0e-4f)
            << "point " << c.raised << " raised, point " << c.looked << " looked at";
    }

    // Values beyond the range lie beyond the rectangle.
    std::vector<float> loud (109, 30.0f);
    graph.setResponse (loud.data());
    EXPECT_NEAR (graph.getPathY()[60], -25.6f, 1.0e-4f);

    // Without smoothing the curve passes through the mapped values.
    QVRFreqResp raw (4, { 10.0f, 24000.0f }, 0.0f);
    EXPECT_EQ (raw.getKernelLength(), 0u);
    EXPECT_EQ (raw.getNumPoints(), 1u);
}

TEST (FrequencyResponse, ReferenceLineGridAndCurveLayers)
{
    QVRFreqResp graph (4, { 10.0f, 24000.0f }, 2.0f);
    graph.setDbRange ({ -12.0f, 18.0f });
    graph.showGrid = true;
    std::vector<float> flat (109, 3.0f);
    graph.setResponse (flat.data());

    SkCanvasRecorder reference (54, 64), grid (54, 64), curve (54, 64);
    graph.drawReferenceLine (reference.canvas());
    graph.drawGrid (grid.canvas());
    graph.drawCurve (curve.canvas());

    ASSERT_EQ (reference.draws().size(), 1u);
    const auto line = reference.draws()[0];
    EXPECT_EQ (line.kind, SkDrawCall::Kind::kDrawLine);
    EXPECT_FLOAT_EQ (line.points[0].y(), 38.4f);
    EXPECT_FLOAT_EQ (line.paint.getStrokeWidth(), 1.5f);
    EXPECT_NE (line.paint.getPathEffect(), nullptr) << "dashed";

    // Every 6 dB but the reference: -12, -6, 6, 12 and 18 dB (on the top edge).
    ASSERT_EQ (grid.draws().size(), 1u);
    const auto points = grid.draws()[0].points;
    ASSERT_EQ (points.size(), 10u);
    const float expected[] = { 64.0f, 51.2f, 25.6f, 12.8f, 0.0f };
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR (points[2 * k].y(), expected[k], 1.0e-4f) << k;

    ASSERT_EQ (curve.draws().size(), 1u);
    EXPECT_EQ (curve.draws()[0].paint.getStrokeWidth(), 2.0f);
    EXPECT_EQ (curve.draws()[0].paint.getColor(), SK_ColorWHITE) << "the sidebar's colour";
    EXPECT_NEAR (curve.draws()[0].path.getBounds().top(), 64.0f - 64.0f * 15.0f / 30.0f, 1.0e-3f);
}

//==============================================================================
TEST (FrequencyResponse, TheDrawnCurveFollowsTheFilterModel)
{
    for (const int type : { 0, 1, 2 })
        for (const double slope : { 6.0, 18.0, 48.0, 96.0 })
            for (const double resonance : { 0.0, 6.0, 18.0 })
                for (const auto& [mix, master] : { std::pair { 100.0, 100.0 }, std::pair { 50.0, 100.0 }, std::pair { 100.0, 25.0 } })
                    for (const double fc : { 100.0, 1000.0, 8000.0 })
                    {
                        const ProductCurve product ({ type, fc, slope, resonance, mix, master });
                        const Settings s = product.actual (type);
                        const auto& graph = *product.sketch.freqResp;
                        const uint32_t n = graph.getNumPoints();
                        SCOPED_TRACE (testing::Message() << "type " << type << " slope " << s.slope << " resonance " << s.resonance
                                                         << " mix " << s.mix << "/" << s.masterMix << " fc " << s.fc);

                        // The curve in dB, at the graph's frequencies.
                        std::vector<double> expected (n);
                        for (uint32_t i = 0; i < n; ++i)
                        {
                            const double f = graph.getFrequencies()[i];
                            expected[i] = referenceDb (type, s.fc, s.slope, s.resonance, s.mix, s.masterMix, f);
                            ASSERT_NEAR (product.sketch.responseDb[i], expected[i], 0.02) << "at " << f << " Hz";
                            float values[12] {};
                            values[1] = (float) type, values[2] = (float) s.fc, values[3] = (float) s.slope;
                            values[4] = (float) s.resonance, values[5] = (float) s.mix, values[10] = (float) s.masterMix;
                            ASSERT_NEAR (computeFilterResponseDb (values, (float) f, 96000.0f), product.sketch.responseDb[i], 0.01)
                                << "scalar and vector forms at " << f << " Hz";
                        }

                        // The drawn curve: mapped to -12 .. 18 dB over 64 units and smoothed by
                        // the triangle over the 9 points centred on each one.
                        for (uint32_t i = 0; i < n; i += 6)
                        {
                            double y = 0.0;
                            for (int j = 0; j < 9; ++j)
                            {
                                const int source = std::clamp ((int) i - 4 + j, 0, (int) n - 1);
                                const double weight = (std::min (j, 8 - j) + 1) / 25.0;
                                y += weight * (64.0 - 64.0 * (expected[(size_t) source] + 12.0) / 30.0);
                            }
                            ASSERT_NEAR (graph.getPathY()[i], y, 0.05) << "point " << i;
                        }
                    }
}

TEST (FrequencyResponse, TheCurveShowsPeaksAndCutOffsAtTheModelsFrequencies)
{
    // The graph's points lie about a tenth of an octave apart (2400^(1/108)), so a drawn feature
    // more than one point away from the model's is visibly at another frequency. A peak is the
    // highest point; a cut-off without a peak is the first point 3 dB below the pass band,
    // looked for from the pass band's end of the graph. (A low- or high-pass peak beside a
    // slope of 48 dB/Oct or more, or one that barely rises out of the pass band at a resonance
    // of 6 dB, is lopsided enough that any smoothing leans its top a point or two towards the
    // gentler side; the cases here keep to shapes that allow one point.)
    enum class Feature
    {
        peak,
        cutOff
    };
    struct Case
    {
        int type;
        double fc, slope, resonance;
        Feature feature;
    };
    const Case cases[] = {
        { 2, 100, 18, 12, Feature::peak },    { 2, 2000, 18, 12, Feature::peak },  { 2, 8000, 18, 12, Feature::peak },
        { 2, 300, 48, 0, Feature::peak },     { 2, 1000, 6, 18, Feature::peak },   { 2, 5000, 96, 6, Feature::peak },
        { 0, 100, 18, 12, Feature::peak },    { 0, 2000, 18, 18, Feature::peak },  { 0, 8000, 24, 12, Feature::peak },
        { 0, 100, 18, 0, Feature::cutOff },   { 0, 1000, 24, 0, Feature::cutOff }, { 0, 8000, 12, 0, Feature::cutOff },
        { 1, 100, 18, 12, Feature::peak },    { 1, 2000, 18, 18, Feature::peak },  { 1, 8000, 24, 12, Feature::peak },
        { 1, 100, 12, 0, Feature::cutOff },   { 1, 1000, 24, 0, Feature::cutOff }, { 1, 8000, 18, 0, Feature::cutOff },
    };

    const auto featureIndex = [] (const std::vector<double>& db, int type, Feature feature) -> int
    {
        const int n = (int) db.size();
        if (feature == Feature::peak)
            return (int) (std::max_element (db.begin(), db.end()) - db.begin());
        // LO passes the low end, HI the high end.
        const int from = type == 0 ? 0 : n - 1, direction = type == 0 ? 1 : -1;
        for (int i = from; i >= 0 && i < n; i += direction)
            if (db[(size_t) i] < db[(size_t) from] - 3.0)
                return i;
        return -1;
    };

    for (const auto& c : cases)
    {
        const ProductCurve product ({ c.type, c.fc, c.slope, c.resonance, 100, 100 });
        const Settings s = product.actual (c.type);
        const auto& graph = *product.sketch.freqResp;
        const uint32_t n = graph.getNumPoints();
        SCOPED_TRACE (testing::Message() << "type " << c.type << " fc " << s.fc << " slope " << s.slope << " resonance "
                                         << s.resonance);

        std::vector<double> model (n), drawn (n);
        for (uint32_t i = 0; i < n; ++i)
        {
            model[i] = referenceDb (c.type, s.fc, s.slope, s.resonance, s.mix, s.masterMix, graph.getFrequencies()[i]);
            // The drawn y back in dB over the product's -12 .. 18 dB in 64 units.
            drawn[i] = -12.0 + (64.0 - graph.getPathY()[i]) * 30.0 / 64.0;
        }

        const int expected = featureIndex (model, c.type, c.feature);
        const int shown = featureIndex (drawn, c.type, c.feature);
        ASSERT_GE (expected, 0);
        ASSERT_GE (shown, 0);
        EXPECT_LE (std::abs (shown - expected), 1)
            << "drawn at " << graph.getFrequencies()[shown] << " Hz, the model's at " << graph.getFrequencies()[expected] << " Hz";

        // A band-pass peaks at its cut-off: the model's peak is the point nearest it.
        if (c.type == 2)
        {
            const double nearest = std::round (std::log (s.fc / 10.0) / std::log (2400.0) * 108.0);
            EXPECT_LE (std::abs (expected - nearest), 1.0) << "the model's band-pass peak";
        }
    }
}

TEST (FrequencyResponse, WorkedCasesOfTheModel)
{
    const auto at = [] (const Settings& s, float f)
    {
        float values[12] {};
        values[1] = (float) s.type, values[2] = (float) s.fc, values[3] = (float) s.slope;
        values[4] = (float) s.resonance, values[5] = (float) s.mix, values[10] = (float) s.masterMix;
        return computeFilterResponseDb (values, f, 48000.0f);
    };

    // Full mix and 18 dB/Oct: order 3; at fc the slope part is -3.01 dB and the peak R dB.
    EXPECT_NEAR (at ({ 0, 1000, 18, 6, 100, 100 }, 1000.0f), 6.0 - 3.0103, 1.0e-3);
    // Mix 0: flat, every type.
    for (int type : { 0, 1, 2 })
        for (float f : { 20.0f, 1000.0f, 20000.0f })
            EXPECT_NEAR (at ({ type, 1000, 48, 18, 0, 100 }, f), 0.0, 1.0e-5) << type << " " << f;
    // Off: 0 dB, whatever the rest; a type value that is no filter counts as Off.
    EXPECT_EQ (at ({ 3, 1000, 96, 18, 100, 100 }, 50.0f), 0.0f);
    EXPECT_EQ (at ({ 7, 1000, 96, 18, 100, 100 }, 50.0f), 0.0f);
    // 6 dB/Oct at 50 % total mix: order (4^0.5 - 1) / 3 = 1/3, blended two thirds towards unity.
    {
        const double g = 1.0 / std::sqrt (1.0 + std::pow (4.0, 2.0));
        EXPECT_NEAR (at ({ 0, 1000, 6, 0, 50, 100 }, 4000.0f), 20.0 * std::log10 (g / 3.0 + 2.0 / 3.0), 1.0e-3);
    }
    // Far beyond the cut-off the slope stops at -96 dB.
    EXPECT_NEAR (at ({ 0, 100, 96, 0, 100, 100 }, 20000.0f), -96.0, 0.01);
    EXPECT_NEAR (at ({ 1, 10000, 96, 0, 100, 100 }, 20.0f), -96.0, 0.01);

    // The sketch draws Off as a flat line.
    const ProductCurve off ({ 3, 1000, 96, 18, 100, 100 });
    for (uint32_t i = 0; i < off.sketch.responsePointCount; ++i)
        ASSERT_EQ (off.sketch.responseDb[i], 0.0f);
}
} // namespace
