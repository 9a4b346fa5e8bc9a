#include "dsp/QVREasingFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 64;
constexpr double kExact = 1.0e-12;   // double arithmetic of one cubic
constexpr float kFloatTol = 2.0e-6f; // float arithmetic of one cubic

QVRBlockConfig config (uint32_t blockSize = kBlock, double rate = kRate)
{
    return { blockSize, rate, nullptr, 1 };
}

/** The Hermite segment from `from` to `to` that leaves with slope v (per unit of p) and arrives
    flat, written from its definition rather than from the smoother's coefficients. */
double hermite (double from, double to, double v, double p)
{
    const double h01 = 3.0 * p * p - 2.0 * p * p * p;
    const double h11 = p * p * p - 2.0 * p * p + p;
    return from + (to - from) * h01 + v * h11;
}

/** Renders `total` samples in blocks of the given sizes (cycled) and returns them in order. */
template <typename T>
std::vector<T> renderInBlocks (QVREasingFloat<T>& s, uint32_t total, const std::vector<uint32_t>& blockSizes)
{
    std::vector<T> out;
    size_t k = 0;
    while (out.size() < total)
    {
        const uint32_t n = std::min<uint32_t> (blockSizes[k++ % blockSizes.size()], total - (uint32_t) out.size());
        s.advance (n);
        out.insert (out.end(), s.getValues(), s.getValues() + n);
    }
    return out;
}

//==============================================================================
struct RampCase
{
    const char* name;
    double range;
    double maxStepPerSecond;
    double from, to, time;
    uint32_t expectedLength;
};

class EasingRampLength : public ::testing::TestWithParam<RampCase> {};

TEST_P (EasingRampLength, LastsMaxOfTimeShareAndSpeedLimit)
{
    const auto& c = GetParam();
    QVREasingFloat<double> s (config());
    s.range = c.range;
    s.maxStep = c.maxStepPerSecond / kRate;
    s.jumpTo (c.from);
    s.setTarget (c.to, c.time);
    EXPECT_EQ (s.getRampLength(), c.expectedLength);

    // The target is reached exactly at the ramp's last sample, not before.
    const auto values = renderInBlocks (s, c.expectedLength, { 1 });
    EXPECT_EQ (values.back(), c.to);
    if (c.expectedLength > 1)
    {
        EXPECT_NE (values[c.expectedLength - 2], c.to);
    }
}

INSTANTIATE_TEST_SUITE_P (Figures, EasingRampLength, ::testing::Values (
    // Full range in 0.15 s: a full change lasts 0.15 r, a change of 0.1 lasts 0.0375 r.
    RampCase { "FullRangeIn150ms",       1.0,  6.666666666666667, 0.0, 1.0,  0.25, 7200 },
    RampCase { "TenthIn150msRange",      1.0,  6.666666666666667, 0.0, 0.1,  0.25, 1800 },
    // Range 12 at 240 per second: at least 12.5 ms, and 50 ms per 12 units.
    RampCase { "TrimSmallStep",          12.0, 240.0,             0.0, 0.5,  0.25, 600 },
    RampCase { "TrimTwentyFourDb",       12.0, 240.0,             0.0, 24.0, 0.25, 4800 },
    // The defaults: a full-range change takes 0.1 s.
    RampCase { "Defaults",               1.0,  10.0,              0.0, 1.0,  1.0,  4800 },
    // time 0 still lasts at least one sample, and at least |d| / maxStep.
    RampCase { "TimeZeroTinyChange",     1.0,  10.0,              0.0, 1e-6, 0.0,  1 },
    RampCase { "TimeZeroSpeedLimited",   1.0,  10.0,              0.0, 0.5,  0.0,  2400 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (QVREasingFloat, RampFollowsTheSmoothstepWhateverTheBlockSplit)
{
    constexpr uint32_t total = 700;
    std::vector<std::vector<uint32_t>> splits { { 64 }, { 37, 27 }, { 1 }, { 64, 1, 13 } };

    std::vector<double> reference;
    for (const auto& split : splits)
    {
        QVREasingFloat<double> s (config());
        s.maxStep = 1.0 / 512.0; // full range in 512 samples (exact in binary)
        s.jumpTo (0.25);
        s.setTarget (0.75, 0.25);
        const auto values = renderInBlocks (s, total, split);

        for (uint32_t i = 0; i < total; ++i)
        {
            const double p = std::min (1.0, double (i + 1) / 256.0); // |d| = 0.5 -> 256 samples
            ASSERT_NEAR (values[i], hermite (0.25, 0.75, 0.0, p), kExact) << "sample " << i;
        }
        if (reference.empty())
            reference = values;
        EXPECT_EQ (values, reference);
    }
}

TEST (QVREasingFloat, FloatRampMatchesTheDoubleClosedForm)
{
    QVREasingFloat<float> s (config());
    s.maxStep = 1.0f / 256.0f;
    s.setTarget (1.0f, 0.25f); // constructed at 0, no reset pending: ramps
    const auto values = renderInBlocks (s, 256, { kBlock });
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_NEAR (values[i], (float) hermite (0.0, 1.0, 0.0, (i + 1) / 256.0), kFloatTol);
    EXPECT_EQ (values.back(), 1.0f);
}

TEST (QVREasingFloat, BlockInWhichTheRampEndsIsStillEasingAndHoldsTheTarget)
{
    QVREasingFloat<double> s (config());
    s.maxStep = 1.0 / 32.0;
    s.setTarget (1.0, 0.25); // 32 samples
    s.advance (kBlock);
    EXPECT_TRUE (s.isEasing());
    for (uint32_t i = 31; i < kBlock; ++i)
        EXPECT_NEAR (s.getValues()[i], 1.0, kExact);
    EXPECT_EQ (s.getValues()[kBlock - 1], 1.0);

    s.advance (kBlock);
    EXPECT_FALSE (s.isEasing());
    for (uint32_t i = 0; i < kBlock; ++i)
        EXPECT_EQ (s.getValues()[i], 1.0);
}

TEST (QVREasingFloat, TargetEqualToCurrentChangesNothingWhileIdleAndStopsARamp)
{
    QVREasingFloat<double> s (config());
    s.jumpTo (0.5);
    s.advance (kBlock);
    s.setTarget (0.5, 0.25);
    EXPECT_FALSE (s.isEasing());
    EXPECT_EQ (s.getValue(), 0.5);

    s.maxStep = 1.0 / 1024.0;
    s.setTarget (1.0, 0.25);
    s.advance (kBlock);
    const double reached = s.getCurrent();
    ASSERT_GT (reached, 0.5);
    ASSERT_LT (reached, 1.0);

    s.setTarget (reached, 0.25);
    EXPECT_FALSE (s.isEasing());
    s.advance (kBlock);
    for (uint32_t i = 0; i < kBlock; ++i)
        EXPECT_EQ (s.getValues()[i], reached);
}

TEST (QVREasingFloat, ResetMakesTheNextTargetsJumpUntilTheNextAdvance)
{
    QVREasingFloat<double> s (config());
    s.reset();
    s.setTarget (0.8, 0.25);
    EXPECT_FALSE (s.isEasing());
    EXPECT_EQ (s.getValue(), 0.8);
    s.setTarget (0.3, 0.25);
    EXPECT_FALSE (s.isEasing());
    EXPECT_EQ (s.getValue(), 0.3);

    s.advance (kBlock);
    EXPECT_EQ (s.getValues()[kBlock - 1], 0.3);
    s.setTarget (0.9, 0.25);
    EXPECT_TRUE (s.isEasing());
}

TEST (QVREasingFloat, ResetEndsARampUnderWayWhereItWouldHaveArrived)
{
    // A ramp 0.25 -> 0.75 over 256 samples (maxStep 1/512), reset 100 samples in with no new
    // target (owners set targets only when they change): from the reset the value stands where
    // the ramp would have arrived, clamped by a limit and transformed by the chain as its own
    // arrival is. A target set after the next block ramps from rest there: the smoothstep
    // from that end over max(512 x 0.25, |d| x 512) = 128 samples, not the interrupted cubic's
    // point and slope.
    struct Case
    {
        const char* name;
        std::optional<double> upperLimit;
        bool exponential;
        double end; // untransformed
    };
    for (const Case k : { Case { "plain", std::nullopt, false, 0.75 }, Case { "below an upper limit of 0.6", 0.6, false, 0.6 },
                          Case { "through an exponential", std::nullopt, true, 0.75 } })
    {
        SCOPED_TRACE (k.name);
        const auto delivered = [&] (double x) { return k.exponential ? std::exp (x) : x; };
        QVREasingFloat<double> s (config());
        s.maxStep = 1.0 / 512.0;
        s.upperLimit = k.upperLimit;
        if (k.exponential)
            s.addOperation (QVREasingFloat<double>::exponential);
        s.jumpTo (0.25);
        s.setTarget (0.75, 0.25);
        const auto before = renderInBlocks (s, 100, { 64, 36 });
        ASSERT_NEAR (before.back(), delivered (hermite (0.25, 0.75, 0.0, 100.0 / 256.0)), kExact);

        s.reset();
        EXPECT_FALSE (s.isEasing());
        for (const double value : renderInBlocks (s, 2 * kBlock, { kBlock }))
            ASSERT_NEAR (value, delivered (k.end), kExact);

        s.setTarget (0.5, 0.25);
        const auto after = renderInBlocks (s, 200, { kBlock });
        for (uint32_t i = 0; i < after.size(); ++i)
            ASSERT_NEAR (after[i], delivered (hermite (k.end, 0.5, 0.0, std::min (1.0, (i + 1) / 128.0))), kExact) << "sample " << i;
    }
}

TEST (QVREasingFloat, ResetFollowedByAdvanceLeavesTheNextTargetRamping)
{
    QVREasingFloat<double> s (config());
    s.reset();
    s.advance (kBlock);
    s.setTarget (1.0, 0.25);
    EXPECT_TRUE (s.isEasing());
}

TEST (QVREasingFloat, InfiniteMaxStepJumps)
{
    QVREasingFloat<float> s (config());
    s.maxStep = std::numeric_limits<float>::infinity();
    s.setTarget (0.7f, 0.25f);
    EXPECT_FALSE (s.isEasing());
    s.advance (kBlock);
    for (uint32_t i = 0; i < kBlock; ++i)
        EXPECT_EQ (s.getValues()[i], 0.7f);
}

TEST (QVREasingFloat, RedirectedFallingRampCarriesItsSlopeAndStopsAtTheOldTarget)
{
    // Falling 1 -> 0 over 512 samples; redirected upward near its end.
    QVREasingFloat<double> s (config());
    s.maxStep = 1.0 / 512.0;
    s.jumpTo (1.0);
    s.setTarget (0.0, 0.25);
    renderInBlocks (s, 486, { kBlock });
    const double p = 486.0 / 512.0;
    const double from = hermite (1.0, 0.0, 0.0, p);
    ASSERT_NEAR (s.getCurrent(), from, kExact);

    // Slope of the old segment at p, per unit of its own position: d/dp of 1 - (3p^2 - 2p^3).
    const double v = -(6.0 * p - 6.0 * p * p);
    s.setTarget (0.5, 0.25);
    const uint32_t length = (uint32_t) std::ceil ((0.5 - from) * 512.0);
    ASSERT_EQ (s.getRampLength(), length);

    const auto values = renderInBlocks (s, length, { kBlock });
    bool dipped = false;
    for (uint32_t i = 0; i < length; ++i)
    {
        const double unclamped = hermite (from, 0.5, v, (i + 1.0) / length);
        dipped = dipped || unclamped < 0.0;
        ASSERT_NEAR (values[i], std::max (unclamped, 0.0), kExact) << "sample " << i;
    }
    EXPECT_TRUE (dipped) << "the case must exercise the floor";
    EXPECT_LT (values[0], from) << "the new ramp starts downward, with the old slope";
    EXPECT_EQ (values.back(), 0.5);
}

TEST (QVREasingFloat, LimitsClipTheRampAndTheArrival)
{
    QVREasingFloat<double> s (config());
    s.maxStep = 1.0 / 128.0;
    s.lowerLimit = 0.2;
    s.upperLimit = 0.8;
    s.setTarget (1.0, 0.25);
    const auto values = renderInBlocks (s, 192, { kBlock });
    for (uint32_t i = 0; i < 192; ++i)
    {
        const double p = std::min (1.0, (i + 1) / 128.0);
        ASSERT_NEAR (values[i], std::clamp (hermite (0.0, 1.0, 0.0, p), 0.2, 0.8), kExact);
    }
    EXPECT_EQ (s.getCurrent(), 0.8);
}

TEST (QVREasingFloat, LimitOverridesTheRampCeilingOnItsSide)
{
    // Rising 0 -> 1 redirected down to 0.5 sets a ramp ceiling of 1; an upper limit of 0.9
    // replaces it, so the carried upward slope is cut at 0.9, not 1.
    QVREasingFloat<double> s (config());
    s.maxStep = 1.0 / 512.0;
    s.upperLimit = 0.9;
    s.setTarget (1.0, 0.25);
    renderInBlocks (s, 256, { kBlock });
    s.setTarget (0.5, 0.25);
    const auto values = renderInBlocks (s, 400, { kBlock });
    double highest = 0.0;
    for (double x : values)
        highest = std::max (highest, x);
    EXPECT_LE (highest, 0.9);
    EXPECT_EQ (values.back(), 0.5);
}

//==============================================================================
struct OperationCase
{
    const char* name;
    int32_t code;
    double input;
    double expected;
};

class EasingOperation : public ::testing::TestWithParam<OperationCase> {};

TEST_P (EasingOperation, ScalarAndPerSampleFormsAgreeWithTheDefinition)
{
    const auto& c = GetParam();
    QVREasingFloat<double> s (config());
    s.addOperation (c.code);
    s.jumpTo (c.input);
    EXPECT_NEAR (s.getValue(), c.expected, 1e-12);

    // While ramping every sample is transformed: compare with an untransformed twin.
    QVREasingFloat<double> plain (config());
    plain.jumpTo (c.input);
    plain.maxStep = s.maxStep = 1.0 / 64.0;
    s.setTarget (c.input + 0.5, 0.25);
    plain.setTarget (c.input + 0.5, 0.25);
    s.advance (kBlock);
    plain.advance (kBlock);
    ASSERT_TRUE (s.isEasing());
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        const double x = plain.getValues()[i];
        double y = x;
        switch (c.code)
        {
            case 0: y = std::pow (10.0, x / 20.0); break;
            case 1: y = std::exp (x); break;
            case 2: y = std::exp2 (x); break;
            case 3: y = std::fabs (x); break;
            case 4: y = x * x; break;
            case 5: y = std::sqrt (x); break;
            case 6: y = std::cbrt (x); break;
            case 7: y = std::sqrt (std::sqrt (x)); break;
            case 8: y = 1.0 - x; break;
            case 9: y = std::log (x); break;
            default: break;
        }
        ASSERT_NEAR (s.getValues()[i], y, 1e-12 * std::max (1.0, std::fabs (y))) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Codes, EasingOperation, ::testing::Values (
    OperationCase { "DecibelsMinus6", 0, -6.0, 0.50118723362727224 },
    OperationCase { "DecibelsZero", 0, 0.0, 1.0 },
    OperationCase { "Exp", 1, 0.5, 1.6487212707001282 },
    OperationCase { "PowerOfTwo", 2, 3.0, 8.0 },
    OperationCase { "Absolute", 3, -2.5, 2.5 },
    OperationCase { "Square", 4, 1.5, 2.25 },
    OperationCase { "SquareRoot", 5, 2.25, 1.5 },
    OperationCase { "CubeRoot", 6, 8.0, 2.0 },
    OperationCase { "FourthRoot", 7, 16.0, 2.0 },
    OperationCase { "OneMinus", 8, 0.25, 0.75 },
    OperationCase { "NaturalLog", 9, 2.718281828459045, 1.0 },
    OperationCase { "UnknownCodeIsSkipped", 42, 0.3, 0.3 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (QVREasingFloat, DecibelsToGainInFloatGivesUnityExactlyAtZero)
{
    QVREasingFloat<float> s (config());
    s.addOperation (QVREasingFloat<float>::decibelsToGain);
    s.jumpTo (0.0f);
    EXPECT_EQ (s.getValue(), 1.0f);
    s.jumpTo (-6.0f);
    EXPECT_NEAR (s.getValue(), 0.501187f, 1e-6f);
}

TEST (QVREasingFloat, OperationsChainInTheOrderAdded)
{
    QVREasingFloat<double> s (config());
    s.addOperation (QVREasingFloat<double>::oneMinus); // 1 - x
    s.addOperation (QVREasingFloat<double>::square);   // then squared
    s.jumpTo (0.25);
    EXPECT_DOUBLE_EQ (s.getValue(), 0.5625);
}

TEST (QVREasingFloat, SettledValuesCoverALongerBlockAfterAShorterOne)
{
    QVREasingFloat<float> s (config());
    s.jumpTo (0.4f);
    s.advance (8);
    s.advance (kBlock);
    for (uint32_t i = 0; i < kBlock; ++i)
        EXPECT_EQ (s.getValues()[i], 0.4f);
}

TEST (QVREasingFloat, ResetReachesInnerMembersThroughItsOwnResetter)
{
    // A smoother registered in a resetter is reset by it (arming the jump).
    auto resetter = std::make_shared<QVRResetter>();
    QVREasingFloat<double> s ({ kBlock, kRate, resetter, 1 });
    resetter->resetAll();
    s.setTarget (0.6, 0.25);
    EXPECT_FALSE (s.isEasing());
    EXPECT_EQ (s.getValue(), 0.6);
}
} // namespace
