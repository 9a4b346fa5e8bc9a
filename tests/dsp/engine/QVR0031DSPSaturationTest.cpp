// The colour: the two amounts against c^2 / 8 and c^2 / 2, the whole saturation path against a
// direct double-precision model (pre-shaper, then x + h with h = highpass6Hz (b curve (shelf
// (lowpass2kHz (x))))), and no lasting offset from a DC input.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineTestSupport.h"
#include "dsp/QVRSaturationCurves.h"
#include "vector/QVRVectorFunctions.h"

using namespace engine_test;

TEST (EngineSaturation, AmountsAreAnEighthAndAHalfOfTheColourSquared)
{
    struct Case { float colour, onOff, masterMix; double preShaper, harmonic; };
    for (const Case& c : { Case { 100, 1, 100, 0.125, 0.5 }, Case { 200, 1, 100, 0.5, 2.0 }, Case { 0, 1, 100, 0.0, 0.0 },
                           Case { 100, 0, 100, 0.0, 0.0 }, Case { 100, 1, 50, 0.03125, 0.125 }, Case { 50, 1, 100, 0.03125, 0.125 } })
    {
        EngineRunner runner (48000.0, 64);
        runner.set (kParamLimSatColor, c.colour);
        runner.set (kParamLimSatOnOff, c.onOff);
        runner.set (kParamMasterMix, c.masterMix);
        runner.run (both (std::vector<float> (64, 0.0f)), { 64 });
        EXPECT_DOUBLE_EQ (runner.engine->getPreShaperAmount().getValue(), c.preShaper) << c.colour << ", " << c.onOff << ", " << c.masterMix;
        EXPECT_DOUBLE_EQ (runner.engine->getHarmonicAmount().getValue(), c.harmonic) << c.colour << ", " << c.onOff << ", " << c.masterMix;
    }
}

namespace
{
double lookup (const double* table, double scale, double offset, uint32_t length, double x)
{
    double y = 0.0;
    vQVR_vTabi (&x, scale, offset, table, length, &y, 1);
    return y;
}

/** One second-order section in transposed direct form II, from unnormalised coefficients. */
struct Section
{
    Section (double b0_, double b1_, double b2_, double a0, double a1_, double a2_)
        : b0 (b0_ / a0), b1 (b1_ / a0), b2 (b2_ / a0), a1 (a1_ / a0), a2 (a2_ / a0) {}

    double operator() (double x)
    {
        const double y = b0 * x + s0;
        s0 = b1 * x + s1 - a1 * y;
        s1 = b2 * x - a2 * y;
        return y;
    }

    double b0, b1, b2, a1, a2, s0 = 0.0, s1 = 0.0;
};

/** First-order bilinear low-pass at fc: b = K / (1 + K), a1 = (K - 1) / (K + 1). */
Section firstOrderLowPass (double fc, double rate)
{
    const double K = std::tan (kPi * fc / rate);
    return { K, K, 0.0, 1.0 + K, K - 1.0, 0.0 };
}

/** First-order bilinear high-pass at fc: b = 1 / (1 + K), (1, -1). */
Section firstOrderHighPass (double fc, double rate)
{
    const double K = std::tan (kPi * fc / rate);
    return { 1.0, -1.0, 0.0, 1.0 + K, K - 1.0, 0.0 };
}

/** The audio-equaliser cookbook's low shelf of gainDb at f0 with shelf slope S. */
Section lowShelf (double f0, double gainDb, double S, double rate)
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w = 2.0 * kPi * f0 / rate, cw = std::cos (w);
    const double alpha = std::sin (w) / 2.0 * std::sqrt ((A + 1.0 / A) * (1.0 / S - 1.0) + 2.0);
    const double r = 2.0 * std::sqrt (A) * alpha;
    return { A * ((A + 1.0) - (A - 1.0) * cw + r), 2.0 * A * ((A - 1.0) - (A + 1.0) * cw), A * ((A + 1.0) - (A - 1.0) * cw - r),
             (A + 1.0) + (A - 1.0) * cw + r, -2.0 * ((A - 1.0) + (A + 1.0) * cw), (A + 1.0) + (A - 1.0) * cw - r };
}
} // namespace

TEST (EngineSaturation, PreShaperAndHarmonicPathMatchADirectModel)
{
    // Limiter on at threshold 0 with a signal under the ceiling: the stages only delay it, so the
    // output is the colour's work, 2L samples late.
    constexpr double rate = 44100.0;
    for (const float colour : { 100.0f, 200.0f })
    {
        EngineRunner runner (rate, 256);
        runner.set (kParamFilterType, 3.0f);
        runner.set (kParamLimSatColor, colour);

        const size_t n = 8000;
        std::vector<float> x (n);
        const auto low = sine (80.0, 0.5, rate, n), high = sine (3100.0, 0.3, rate, n);
        for (size_t i = 0; i < n; ++i)
            x[i] = low[i] + high[i];
        const auto out = runner.run ({ x, x }, { 256, 37 });

        const double c = colour / 100.0, a = c * c / 8.0, b = c * c / 2.0;
        auto lp = firstOrderLowPass (2000.0, rate);
        auto shelf = lowShelf (200.0, 12.0, 0.25, rate);
        auto hp = firstOrderHighPass (6.0, rate);
        const uint32_t latency = runner.engine->getLatencySamples();
        double largestHarmonic = 0.0;
        for (size_t i = 0; i + latency < n; ++i)
        {
            const double u = x[i] + a * (lookup (kPreShaperCurve.data(), kPreShaperCurveScale, kPreShaperCurveOffset,
                                                 kPreShaperCurveLookupLength, x[i]) - x[i]);
            const double h = hp (b * lookup (kHarmonicCurve.data(), kHarmonicCurveScale, kHarmonicCurveOffset,
                                             kHarmonicCurveLookupLength, shelf (lp (u))));
            largestHarmonic = std::max (largestHarmonic, std::abs (h));
            ASSERT_NEAR (out[0][i + latency], u + h, 2e-6) << "colour " << colour << ", sample " << i;
        }
        EXPECT_GT (largestHarmonic, 0.01); // the path did add something
    }
}

TEST (EngineSaturation, ADcInputLeavesNoLastingOffsetFromTheHarmonicPath)
{
    // The even-order curve turns DC into DC; the 6 Hz high-pass takes it out again, so the output
    // settles on the pre-shaped input alone.
    constexpr double rate = 48000.0;
    EngineRunner runner (rate, 480);
    runner.set (kParamFilterType, 3.0f);
    runner.set (kParamLimSatColor, 200.0f);

    const size_t n = 48000;
    const auto out = runner.run (both (std::vector<float> (n, 0.3f)), { 480 });
    const double preShaped = 0.3 + 0.5 * (lookup (kPreShaperCurve.data(), kPreShaperCurveScale, kPreShaperCurveOffset,
                                                  kPreShaperCurveLookupLength, 0.3) - 0.3);
    EXPECT_NEAR (out[0][n - 1], preShaped, 1e-6);
    // Early on the harmonic path's DC is still passing the high-pass.
    EXPECT_GT (std::abs (out[0][runner.engine->getLatencySamples() + 10] - preShaped), 1e-3);
}
