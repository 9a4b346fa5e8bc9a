// The limiter: the gain computer's targets and time constants against the stated law (attack
// A x 0.85^x, release 500 ms x 0.85^-x floored at 125 ms, ceiling -0.1 dB), the engine's output
// against its ceiling for loud, transient, DC and noisy signals at every threshold, the level a
// steady overload settles at, stereo link and the gain-reduction reading.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineTestSupport.h"

using namespace engine_test;

namespace
{
constexpr double kCeilingDb = -0.1;

/** Runs the gain computer for n samples over a detector that holds level (linear) throughout,
    from envelope e0; returns the gains (dB). */
std::vector<double> gainsFor (QVR0031DSP& engine, double level, double e0, uint32_t n, double attackMs, double* envelopeOut = nullptr)
{
    std::vector<double> detector (engine.getLookAheadSamples() + n, level);
    std::vector<double> gains (n);
    double envelope = e0;
    engine.computeLimiterGain (detector.data(), envelope, gains.data(), n, attackMs);
    if (envelopeOut != nullptr)
        *envelopeOut = envelope;
    return gains;
}

/** The time constant (ms) of one step of the one-pole smoother from x to target at rate r:
    e1 = c x + T with c = exp(-1000 / (r tau)). */
double impliedTauMs (double e0, double e1, double target, double rate)
{
    const double c = (e1 - target) / (e0 - target);
    return -1000.0 / (rate * std::log (c));
}
} // namespace

//==============================================================================
TEST (LimiterGainComputer, ReleaseTimesShortenByFifteenPercentPerDecibelDownTo125Ms)
{
    constexpr double rate = 48000.0;
    QVR0031DSP engine (hostConfig (rate, 64), 0);
    engine.reset();

    struct Case { double belowTargetDb, tauMs, toleranceMs; };
    for (const Case& c : { Case { 1.0, 425.0, 0.01 }, Case { 3.0, 307.0, 0.1 }, Case { 8.53, 125.0, 0.01 },
                           Case { 12.0, 125.0, 0.01 }, Case { 0.25, 500.0 * std::pow (0.85, 0.25), 0.01 } })
    {
        // A quiet detector: the target is 0 dB, the envelope sits c.belowTargetDb below it.
        const auto gains = gainsFor (engine, 0.25, -c.belowTargetDb, 1, engine.getStage1AttackMs());
        EXPECT_NEAR (impliedTauMs (-c.belowTargetDb, gains[0], 0.0, rate), c.tauMs, c.toleranceMs) << c.belowTargetDb << " dB";
    }
}

TEST (LimiterGainComputer, AttacksShortenByFifteenPercentPerDecibelOfExcess)
{
    constexpr double rate = 44100.0;
    QVR0031DSP engine (hostConfig (rate, 64), 0);
    engine.reset();
    const double attack = engine.getStage2AttackMs();

    for (double excessDb : { 0.5, 1.0, 6.0, 20.0 })
    {
        // A detector peak excessDb above the ceiling asks for -excessDb; the envelope starts at 0.
        const double level = dbToGain (kCeilingDb + excessDb);
        const auto gains = gainsFor (engine, level, 0.0, 1, attack);
        EXPECT_NEAR (impliedTauMs (0.0, gains[0], -excessDb, rate) / attack, std::pow (0.85, excessDb), 1e-6) << excessDb << " dB";
    }
    // The worked example: a 6 dB excess attacks with 0.377 A.
    const auto gains = gainsFor (engine, dbToGain (kCeilingDb + 6.0), 0.0, 1, attack);
    EXPECT_NEAR (impliedTauMs (0.0, gains[0], -6.0, rate) / attack, 0.377, 5e-4);
}

TEST (LimiterGainComputer, SettlesWherePeaksMeetTheCeiling)
{
    constexpr double rate = 48000.0;
    QVR0031DSP engine (hostConfig (rate, 4096), 0);
    engine.reset();

    struct Case { double peakDb, targetDb; };
    for (const Case& c : { Case { -0.1, 0.0 },     // exactly at the ceiling: no reduction
                           Case { -0.09, -0.01 },
                           Case { 0.0, -0.1 },
                           Case { 6.0, -6.1 },
                           Case { -20.0, 0.0 } })
    {
        double envelope = 0.0;
        gainsFor (engine, dbToGain (c.peakDb), 0.0, 4096, engine.getStage1AttackMs(), &envelope);
        EXPECT_NEAR (envelope, c.targetDb, 1e-9) << c.peakDb << " dB";
    }

    // Silence (a peak of -infinity dB) releases towards 0 dB.
    double envelope = -3.0;
    const auto gains = gainsFor (engine, 0.0, -3.0, 16, engine.getStage1AttackMs(), &envelope);
    EXPECT_GT (gains[0], -3.0);
    EXPECT_LT (envelope, 0.0);
}

TEST (LimiterGainComputer, LooksAheadOverTheWholeWindow)
{
    // A single peak L - 1 samples ahead already pulls the first gain down; one L samples ahead
    // does not.
    constexpr double rate = 44100.0;
    QVR0031DSP engine (hostConfig (rate, 64), 0);
    engine.reset();
    const uint32_t L = engine.getLookAheadSamples();

    for (const auto& [position, reduces] : { std::pair<uint32_t, bool> { L - 1, true }, std::pair<uint32_t, bool> { L, false } })
    {
        std::vector<double> detector (L + 1, 0.1);
        detector[position] = 4.0;
        double envelope = 0.0, gain = 0.0;
        engine.computeLimiterGain (detector.data(), envelope, &gain, 1, engine.getStage1AttackMs());
        EXPECT_EQ (gain < 0.0, reduces) << "peak at " << position;
    }
}

//==============================================================================
namespace
{
struct CeilingSignal
{
    const char* name;
    std::vector<float> (*make) (double rate, size_t n);
};

std::vector<float> loudLowSine (double rate, size_t n) { return sine (100.0, 4.0, rate, n); }
std::vector<float> fullScaleHighSine (double rate, size_t n) { return sine (5000.0, 1.0, rate, n); }
std::vector<float> loudNoise (double, size_t n) { return noise (6.0, n, 11); }
std::vector<float> positiveDc (double, size_t n) { return std::vector<float> (n, 2.0f); }
std::vector<float> negativeDc (double, size_t n) { return std::vector<float> (n, -3.0f); }

/** Single-sample spikes of alternating sign on silence, then a hard burst out of silence. */
std::vector<float> transients (double rate, size_t n)
{
    std::vector<float> x (n, 0.0f);
    for (size_t i = 500; i < n / 2; i += 997)
        x[i] = (i / 997) % 2 == 0 ? 8.0f : -8.0f;
    const auto burst = sine (3000.0, 10.0, rate, n);
    for (size_t i = n / 2 + 1000; i < n; ++i)
        x[i] = burst[i];
    return x;
}

std::vector<float> loudSquare (double rate, size_t n)
{
    std::vector<float> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = std::fmod (double (i) * 50.0 / rate, 1.0) < 0.5 ? 3.0f : -3.0f;
    return x;
}

const CeilingSignal kCeilingSignals[] = {
    { "loud low sine", loudLowSine }, { "full-scale high sine", fullScaleHighSine }, { "loud noise", loudNoise },
    { "positive DC", positiveDc },    { "negative DC", negativeDc },                 { "transients", transients },
    { "loud square", loudSquare },
};

struct CeilingCase
{
    const char* name;
    uint32_t factor;
    float threshold;
    float filterType, resonance, frequency;
};

class LimiterCeiling : public ::testing::TestWithParam<CeilingCase> {};
} // namespace

TEST_P (LimiterCeiling, OutputNeverExceedsTheClipLevelAfterTheMakeup)
{
    const auto& c = GetParam();
    constexpr double hostRate = 48000.0;
    const double rate = hostRate * std::max (c.factor, 1u);
    // The makeup (+threshold dB, "Lim/Sat Auto Gain" Off) follows the clip stage; the
    // oversampled engine is checked at its internal rate, before the makeup.
    const double bound = kClipLevel * (c.factor == 0 ? dbToGain (c.threshold) : 1.0) * (1.0 + 1e-6);

    for (const auto& signal : kCeilingSignals)
    {
        EngineRunner runner (hostRate, 256, 2, 2, c.factor);
        runner.set (kParamLimSatThreshold, c.threshold);
        runner.set (kParamLimSatAutoGain, -20.0f);
        runner.set (kParamFilterType, c.filterType);
        runner.set (kParamFilterResonance, c.resonance);
        runner.set (kParamFilterFreq, c.frequency);
        runner.set (kParamLimSatColor, 200.0f);

        const size_t n = (size_t) rate;
        const auto in = stereo (signal.make (rate, n), signal.make (rate, n));
        const auto out = runner.run (in, std::vector<uint32_t> { 256u * std::max (c.factor, 1u), 77u, 1u }, c.factor == 0);
        EXPECT_LE (peak (out[0]), bound) << signal.name;
        EXPECT_LE (peak (out[1]), bound) << signal.name;
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, LimiterCeiling, ::testing::Values (
    CeilingCase { "Threshold0", 0, 0.0f, 0.0f, 6.0f, 2000.0f },
    CeilingCase { "ThresholdMinus12", 0, -12.0f, 0.0f, 6.0f, 2000.0f },
    CeilingCase { "ThresholdMinus36ResonantBP", 0, -36.0f, 2.0f, 18.0f, 100.0f },
    CeilingCase { "OversampledMinus24", 2, -24.0f, 0.0f, 6.0f, 2000.0f },
    CeilingCase { "OversampledResonantBP", 2, -6.0f, 2.0f, 18.0f, 3000.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (Limiter, ASteadyOverloadSettlesAtTheCeiling)
{
    constexpr double rate = 44100.0;
    EngineRunner runner (rate, 512);
    runner.set (kParamFilterType, 3.0f);
    runner.set (kParamLimSatColor, 0.0f);

    const size_t n = 44100;
    const auto out = runner.run (both (sine (1000.0, 2.0, rate, n)), { 512 });

    // Stage 1 brings the peaks to the ceiling. Its attack lets the sudden onset through about
    // 0.2 dB too loud; stage 2 catches that and releases it over about half a second, so the
    // level sits a few hundredths of a dB under the ceiling a second later.
    const double settledPeakDb = gainToDb (peak (out[0], n / 2));
    EXPECT_LE (settledPeakDb, kCeilingDb + 1e-3);
    EXPECT_GE (settledPeakDb, kCeilingDb - 0.05);
    EXPECT_NEAR (runner.engine->getStage1MinGainDb(), kCeilingDb - gainToDb (2.0), 0.03);

    // The reading is the sum of both stages' deepest gains.
    const float total = runner.engine->getStage1MinGainDb() + runner.engine->getStage2MinGainDb();
    EXPECT_NEAR (total, kCeilingDb - gainToDb (2.0), 0.1);
    EXPECT_NEAR (runner.engine->meterValues[0], 1.0 - std::pow (10.0, total / 20.0), 1e-6);
}

TEST (Limiter, IdleWhenOffOrAtMasterMixZero)
{
    for (const auto& [onOff, masterMix] : { std::pair { 0.0f, 100.0f }, std::pair { 1.0f, 0.0f } })
    {
        EngineRunner runner (48000.0, 512);
        runner.set (kParamLimSatOnOff, onOff);
        runner.set (kParamMasterMix, masterMix);
        runner.set (kParamLimSatThreshold, -24.0f);
        runner.run (both (sine (1000.0, 2.0, 48000.0, 9600)), { 512 });

        EXPECT_EQ (runner.engine->getLimiterOn().getValue(), 0.0);
        EXPECT_EQ (runner.engine->getDrive().getValue(), 1.0);
        EXPECT_EQ (runner.engine->getStage1MinGainDb(), 0.0f);
        EXPECT_EQ (runner.engine->getStage2MinGainDb(), 0.0f);
        EXPECT_EQ (runner.engine->meterValues[0], 0.0f);
        for (uint32_t stage = 0; stage < 2; ++stage)
            for (uint32_t channel = 0; channel < 2; ++channel)
                EXPECT_EQ (runner.engine->getLimiterEnvelope (stage, channel), 0.0);
    }
}

TEST (Limiter, StereoLinkGivesBothChannelsTheLouderOnesGain)
{
    constexpr double rate = 48000.0;
    const size_t n = 48000;
    const auto in = stereo (sine (1000.0, 2.0, rate, n), sine (300.0, 0.1, rate, n));

    for (const float link : { 0.0f, 1.0f })
    {
        EngineRunner runner (rate, 480);
        runner.set (kParamFilterType, 3.0f);
        runner.set (kParamLimSatColor, 0.0f);
        runner.set (kParamLimSatStereoLink, link);
        const auto out = runner.run (in, { 480 });
        EXPECT_EQ (runner.engine->isStereoLinkActive(), link != 0.0f);

        const double leftReductionDb = gainToDb (amplitudeAt (out[0], 1000.0, rate, 3 * n / 4, n) / 2.0);
        const double rightReductionDb = gainToDb (amplitudeAt (out[1], 300.0, rate, 3 * n / 4, n) / 0.1);
        EXPECT_NEAR (leftReductionDb, kCeilingDb - gainToDb (2.0), 0.1);
        if (link != 0.0f)
            EXPECT_NEAR (rightReductionDb, leftReductionDb, 0.05);
        else
            EXPECT_NEAR (rightReductionDb, 0.0, 0.01);
    }
}

TEST (Limiter, StereoLinkNeedsTwoInputs)
{
    EngineRunner runner (48000.0, 128, 1, 2);
    runner.set (kParamLimSatStereoLink, 1.0f);
    runner.run ({ sine (100.0, 0.5, 48000.0, 256) }, { 128 });
    EXPECT_FALSE (runner.engine->isStereoLinkActive());
}

TEST (Limiter, AStereoLinkChangeLengthensTheReleaseFor100Ms)
{
    constexpr double rate = 48000.0;
    EngineRunner runner (rate, 480);
    runner.run (both (std::vector<float> (4800, 0.0f)), { 480 });
    EXPECT_EQ (runner.engine->getLinkReleaseBoost().getValue(), 0.0);

    runner.set (kParamLimSatStereoLink, 1.0f);
    runner.run (both (std::vector<float> (480, 0.0f)), { 480 });
    const auto& boost = runner.engine->getLinkReleaseBoost();
    EXPECT_TRUE (boost.isEasing());
    EXPECT_NEAR (boost.getRampLength(), 0.1 * rate, 1.0);
    EXPECT_GT (boost.getValue(), 90.0);

    runner.run (both (std::vector<float> (4800, 0.0f)), { 480 });
    EXPECT_EQ (runner.engine->getLinkReleaseBoost().getValue(), 0.0);
}

TEST (Limiter, BlockSizesDoNotChangeTheLimitedSignal)
{
    // The look-ahead maxima and envelopes carry over between blocks: cutting the same signal into
    // other blocks must not change the output, through a link change and an idle stretch (the
    // limiter off until both stages have settled, then on again). Only the last bits of the
    // vectorised dB-to-gain conversion may differ.
    constexpr double rate = 48000.0;
    constexpr size_t segment = 47 * 512; // about 0.5 s, a whole number of every block pattern
    const auto left = sine (997.0, 1.6, rate, 4 * segment);
    const auto right = noise (2.5, 4 * segment, 3);
    const auto part = [&] (size_t k)
    {
        return stereo ({ left.begin() + long (k * segment), left.begin() + long ((k + 1) * segment) },
                       { right.begin() + long (k * segment), right.begin() + long ((k + 1) * segment) });
    };

    const auto runAll = [&] (std::initializer_list<uint32_t> blocks)
    {
        EngineRunner runner (rate, 512);
        runner.set (kParamFilterType, 3.0f);
        runner.set (kParamLimSatThreshold, -12.0f);
        Signal out (2);
        const auto append = [&out] (const Signal& s)
        {
            for (size_t c = 0; c < 2; ++c)
                out[c].insert (out[c].end(), s[c].begin(), s[c].end());
        };
        append (runner.run (part (0), blocks));
        runner.set (kParamLimSatStereoLink, 1.0f);
        append (runner.run (part (1), blocks));
        runner.set (kParamLimSatOnOff, 0.0f);
        append (runner.run (part (2), blocks));
        runner.set (kParamLimSatOnOff, 1.0f);
        append (runner.run (part (3), blocks));
        return out;
    };

    const auto reference = runAll ({ 512 });
    for (const auto blocks : { std::initializer_list<uint32_t> { 16 }, std::initializer_list<uint32_t> { 1, 63, 448 } })
    {
        const auto out = runAll (blocks);
        for (size_t c = 0; c < 2; ++c)
        {
            double worst = 0.0;
            for (size_t i = 0; i < out[c].size(); ++i)
                worst = std::max (worst, (double) std::abs (out[c][i] - reference[c][i]));
            EXPECT_LT (worst, 1e-6) << "channel " << c << ", first block " << *blocks.begin();
        }
    }
}
