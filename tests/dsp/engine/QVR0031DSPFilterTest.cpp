// The filter section: the mapping from the six filter controls and "Master Mix" to each chain's
// order, peak gain and Q (against the closed forms), the audible response end to end (against
// the analogue Butterworth and peaking prototypes under the bilinear transform), a flat filter
// at mix 0, the glide times and the type switch.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "EngineTestSupport.h"
#include "dsp/QVRFilterDesign.h"

using namespace engine_test;
using Chain = QVR0031DSP::Chain;

namespace
{
/** Parameter states at their defaults with a few values set, as the engine holds them. */
std::vector<QVRAbstractDSP::ParameterState> parameterStates (std::initializer_list<std::pair<QVRParameterIndex, float>> values)
{
    std::vector<QVRAbstractDSP::ParameterState> states (kNumParameters);
    for (size_t i = 0; i < kNumParameters; ++i)
        states[i].value = kDSPParameterSpecTable[i].defaultValue;
    for (const auto& [index, value] : values)
        states[index].value = value;
    return states;
}

/** ((slope / 2 + 1)^m - 1) / 3: the slope in 6 dB/octave steps at m = 1, flat at m = 0. */
double expectedOrder (double slope, double m) { return (std::pow (slope / 2.0 + 1.0, m) - 1.0) / 3.0; }

struct ChainCase
{
    const char* name;
    float type, slope, mix, masterMix, resonance;
    double audioOrder, detectorOrder;
    double audioGain, audioQ;
    double detectorGain, detectorQ;
};

class FilterChainSettings : public ::testing::TestWithParam<ChainCase> {};
} // namespace

TEST_P (FilterChainSettings, FollowTheControls)
{
    const auto& c = GetParam();
    const auto states = parameterStates ({ { kParamFilterType, c.type }, { kParamFilterSlope, c.slope }, { kParamFilterMix, c.mix },
                                           { kParamMasterMix, c.masterMix }, { kParamFilterResonance, c.resonance },
                                           { kParamFilterFreq, 1234.0f } });
    const auto audio = QVR0031DSP::computeChainSettings (states, Chain::audio);
    const auto detector = QVR0031DSP::computeChainSettings (states, Chain::detector);

    constexpr double tolerance = 1e-3; // the worked examples' rounding
    EXPECT_NEAR (audio.order, c.audioOrder, tolerance);
    EXPECT_NEAR (detector.order, c.detectorOrder, tolerance);
    EXPECT_NEAR (audio.peakGain, c.audioGain, tolerance);
    EXPECT_NEAR (audio.peakQ, c.audioQ, tolerance);
    EXPECT_NEAR (detector.peakGain, c.detectorGain, tolerance);
    EXPECT_NEAR (detector.peakQ, c.detectorQ, tolerance);
    EXPECT_EQ (audio.frequency, 1234.0);
    EXPECT_EQ (detector.frequency, 1234.0);
}

INSTANTIATE_TEST_SUITE_P (Controls, FilterChainSettings, ::testing::Values (
    // Slope 96 at full mix: order 16 heard, the detector held at 4; the knee's Q 2/16 + 1 and 2/4 + 1.
    ChainCase { "LO96", 0, 96, 100, 100, 6, 16.0, 4.0, 6.0, 1.125, 6.0, 1.5 },
    ChainCase { "LO18", 0, 18, 100, 100, 6, 3.0, 3.0, 6.0, 2.0 / 3.0 + 1.0, 6.0, 2.0 / 3.0 + 1.0 },
    ChainCase { "HI6", 1, 6, 100, 100, 12, 1.0, 1.0, 12.0, 2.0, 12.0, 2.0 },
    // Mix 0: flat whatever the type: order 0 and a 0 dB peak.
    ChainCase { "Mix0", 0, 96, 0, 100, 18, 0.0, 0.0, 0.0, 2.0, 0.0, 2.0 },
    ChainCase { "Mix0BP", 2, 96, 0, 100, 18, 0.0, 0.0, 0.0, std::pow (10.0, -12.0 / 40.0), 0.0, std::pow (10.0, -12.0 / 40.0) },
    // "Master Mix" 50 halves the audio chain's amount only: slope 96 gives 49^0.5 = 7, order 2.
    ChainCase { "Master50", 0, 96, 100, 50, 6, 2.0, 4.0, 3.0, 2.0, 6.0, 1.5 },
    ChainCase { "Mix50", 0, 48, 50, 100, 6, expectedOrder (48, 0.5), expectedOrder (48, 0.5), 3.0,
                2.0 / std::max (expectedOrder (48, 0.5), 2.0) + 1.0, 3.0, 2.0 / std::max (expectedOrder (48, 0.5), 2.0) + 1.0 },
    // BP: G = m (resonance + 3), Q = 10^((G - 12) / 40): 9 dB with Q 0.841, 21 dB with Q 1.679.
    ChainCase { "BP6", 2, 24, 100, 100, 6, 4.0, 4.0, 9.0, 0.8414, 9.0, 0.8414 },
    ChainCase { "BP18", 2, 24, 100, 100, 18, 4.0, 4.0, 21.0, 1.6788, 21.0, 1.6788 },
    // Off: the peak goes flat, the orders stay (the enables fade the cascades out).
    ChainCase { "Off", 3, 24, 100, 100, 18, 4.0, 4.0, 0.0, 1.5, 0.0, 1.5 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
namespace
{
using Complex = std::complex<double>;

/** s on the imaginary axis for f under the bilinear transform prewarped at f0. */
Complex analogueS (double f, double f0, double rate)
{
    return Complex (0.0, std::tan (kPi * f / rate) / std::tan (kPi * f0 / rate));
}

/** |H| of the Butterworth low-pass of order n at the prewarped frequency w: 1 / sqrt(1 + w^2n). */
double butterworth (double w, int n) { return 1.0 / std::sqrt (1.0 + std::pow (w, 2.0 * n)); }

/** |H| of the peaking section: (s^2 + s A / Q + 1) / (s^2 + s / (A Q) + 1), A = 10^(G / 40). */
double peaking (Complex s, double gainDb, double q)
{
    const double A = std::pow (10.0, gainDb / 40.0);
    return std::abs ((s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0));
}

struct ResponseCase
{
    const char* name;
    float type;
    double lowPassOrder, highPassOrder; ///< 0 when the cascade is faded out
    double peakGainDb, peakQ;
};

class FilterResponse : public ::testing::TestWithParam<ResponseCase> {};
} // namespace

TEST_P (FilterResponse, MatchesTheAnaloguePrototypes)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0, cutoff = 1000.0;
    constexpr double toleranceDb = 0.02; // float input and output, measured over whole periods

    for (double f : { 125.0, 500.0, 1000.0, 1500.0, 3000.0 })
    {
        EngineRunner runner (rate, 512);
        runner.set (kParamLimSatOnOff, 0.0f);
        runner.set (kParamFilterType, c.type);
        runner.set (kParamFilterFreq, (float) cutoff);
        runner.set (kParamFilterSlope, 24.0f);
        runner.set (kParamFilterResonance, 6.0f);

        const size_t length = 24000;
        const auto out = runner.run (both (sine (f, 0.1, rate, length)), { 512, 333 });

        const double w = std::tan (kPi * f / rate) / std::tan (kPi * cutoff / rate);
        double expected = 0.1 * peaking (analogueS (f, cutoff, rate), c.peakGainDb, c.peakQ);
        if (c.lowPassOrder > 0)
            expected *= butterworth (w, (int) c.lowPassOrder);
        if (c.highPassOrder > 0)
            expected *= butterworth (1.0 / w, (int) c.highPassOrder);

        const double measured = amplitudeAt (out[0], f, rate, 12000, length);
        EXPECT_NEAR (gainToDb (measured), gainToDb (expected), toleranceDb) << c.name << " at " << f << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (Types, FilterResponse, ::testing::Values (
    ResponseCase { "LO", 0, 4, 0, 6.0, 1.5 },
    ResponseCase { "HI", 1, 0, 4, 6.0, 1.5 },
    ResponseCase { "BP", 2, 4, 4, 9.0, std::pow (10.0, -3.0 / 40.0) },
    ResponseCase { "Off", 3, 0, 0, 0.0, 1.5 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (FilterSection, MixZeroIsFlatWhateverTheOtherControls)
{
    constexpr double rate = 44100.0;
    for (float type : { 0.0f, 1.0f, 2.0f })
    {
        EngineRunner runner (rate, 256);
        runner.set (kParamLimSatOnOff, 0.0f);
        runner.set (kParamFilterType, type);
        runner.set (kParamFilterFreq, 300.0f);
        runner.set (kParamFilterSlope, 96.0f);
        runner.set (kParamFilterResonance, 18.0f);
        runner.set (kParamFilterMix, 0.0f);

        const auto in = both (noise (0.5, 8000, 3));
        const auto out = runner.run (in, { 256, 1, 31 });
        const uint32_t latency = runner.engine->getLatencySamples();
        for (size_t i = latency; i < 8000; ++i)
            ASSERT_NEAR (out[0][i], in[0][i - latency], 1e-6) << "type " << type << ", sample " << i;
    }
}

//==============================================================================
TEST (FilterSection, GlidesTakeTheGlideTimeForAHundredfoldMoveAndAQuarterOfItAtLeast)
{
    struct Case { float from, to, glideMs; double expectedMs; };
    for (const Case& c : { Case { 2000, 20, 250, 250.0 },    // a factor of 100: the glide time
                           Case { 2000, 4000, 250, 62.5 },   // any move: at least a quarter of it
                           Case { 2000, 200, 1000, 500.0 },  // a factor of 10: half of it
                           Case { 2000, 20, 10, 10.0 } })
    {
        constexpr double rate = 48000.0;
        EngineRunner runner (rate, 480);
        runner.set (kParamFilterFreq, c.from);
        runner.set (kParamFilterGlideTime, c.glideMs);
        const auto silence = both (std::vector<float> (4800, 0.0f));
        runner.run (silence, { 480 });

        runner.set (kParamFilterFreq, c.to);
        runner.run (both (std::vector<float> (1, 0.0f)), { 1 });

        // The running cascades of LO: the peak and the low-pass of both chains. (An idle cascade
        // takes its next target at once: it has nothing to glide from.)
        const double expectedSamples = c.expectedMs * rate / 1000.0;
        for (const Chain chain : { Chain::audio, Chain::detector })
            for (uint32_t type : { kFilterButterworthLowPass, kFilterPeaking })
            {
                const auto& smoother = runner.engine->getCascade (chain, type).getFrequencySmoother();
                EXPECT_NEAR (smoother.getRampLength(), expectedSamples, 1.0) << c.from << " -> " << c.to << " Hz, glide " << c.glideMs;
                EXPECT_DOUBLE_EQ (smoother.getTarget(), std::log ((double) c.to));
            }

        // Still gliding just before the time is up, there just after.
        const auto samples = (size_t) expectedSamples;
        runner.run (both (std::vector<float> (samples - 2, 0.0f)), { 480 });
        EXPECT_TRUE (runner.engine->getCascade (Chain::audio, kFilterButterworthLowPass).isDirty());
        runner.run (both (std::vector<float> (4, 0.0f)), { 480 });
        EXPECT_DOUBLE_EQ (runner.engine->getCascade (Chain::audio, kFilterButterworthLowPass).getFrequencySmoother().getCurrent(),
                          std::log ((double) c.to));
    }
}

TEST (FilterSection, TypeSwitchesFadeTheCascadesInAndOutOver150Ms)
{
    constexpr double rate = 48000.0;
    constexpr double fadeSamples = 0.15 * rate;
    EngineRunner runner (rate, 480);
    runner.run (both (std::vector<float> (4800, 0.0f)), { 480 });
    EXPECT_EQ (runner.engine->getLowPassEnable().getValue(), 1.0);
    EXPECT_EQ (runner.engine->getHighPassEnable().getValue(), 0.0);

    // LO to HI: the high-pass fades in while the low-pass fades out, over 0.15 s.
    runner.set (kParamFilterType, 1.0f);
    runner.run (both (std::vector<float> (1, 0.0f)), { 1 });
    EXPECT_NEAR (runner.engine->getHighPassEnable().getRampLength(), fadeSamples, 1.0);
    EXPECT_NEAR (runner.engine->getLowPassEnable().getRampLength(), fadeSamples, 1.0);
    runner.run (both (std::vector<float> ((size_t) fadeSamples + 480, 0.0f)), { 480 });
    EXPECT_EQ (runner.engine->getLowPassEnable().getValue(), 0.0);
    EXPECT_EQ (runner.engine->getHighPassEnable().getValue(), 1.0);

    // Off: both enables fall to 0 and the peak's gain to 0 dB.
    runner.set (kParamFilterType, 3.0f);
    runner.run (both (std::vector<float> ((size_t) fadeSamples + 480, 0.0f)), { 480 });
    EXPECT_EQ (runner.engine->getLowPassEnable().getValue(), 0.0);
    EXPECT_EQ (runner.engine->getHighPassEnable().getValue(), 0.0);
    EXPECT_EQ (runner.engine->getCascade (Chain::audio, kFilterPeaking).getGainSmoother().getTarget(), 0.0);
    EXPECT_EQ (runner.engine->getCascade (Chain::detector, kFilterPeaking).getGainSmoother().getTarget(), 0.0);
}

TEST (FilterSection, AnIdleAudioCascadeStartsAgainFromCleanState)
{
    // HI, then LO long enough for the high-pass to settle off, then HI again: the high-pass
    // fades in from zero state, so its output is what a fresh engine's high-pass gives.
    constexpr double rate = 48000.0;
    const auto loud = both (sine (60.0, 0.5, rate, 9600));
    const auto quiet = both (std::vector<float> (9600, 0.0f));

    EngineRunner used (rate, 480);
    used.set (kParamLimSatOnOff, 0.0f);
    used.set (kParamFilterType, 1.0f);
    used.run (loud, { 480 });
    used.set (kParamFilterType, 0.0f);
    used.run (quiet, { 480 });

    EngineRunner fresh (rate, 480);
    fresh.set (kParamLimSatOnOff, 0.0f);
    fresh.set (kParamFilterType, 0.0f);
    fresh.run (loud, { 480 });
    fresh.run (quiet, { 480 });

    used.set (kParamFilterType, 1.0f);
    fresh.set (kParamFilterType, 1.0f);
    const auto impulse = [] { std::vector<float> x (4800, 0.0f); x[0] = 1.0f; return both (x); }();
    const auto a = used.run (impulse, { 480 });
    const auto b = fresh.run (impulse, { 480 });
    for (size_t i = 0; i < a[0].size(); ++i)
        ASSERT_NEAR (a[0][i], b[0][i], 1e-7) << i;
}
