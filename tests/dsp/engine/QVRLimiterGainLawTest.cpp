// The tabulated envelope step against the limiter's law written out from its definition
// (c = exp(-1000 / (rate tau)), attack tau = A 0.85^x, release tau = max(500 ms 0.85^-x, 125 ms)
// plus the link's extra release), over dense sweeps of the distance at the rates and attack
// times the engines use: the coefficient, the time constant it implies, the exact stop at the
// target and the hand-over to the exact law beyond the tables.

#include "dsp/QVRLimiterGainLaw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
double referenceTauMs (double x, double attackMs, double extraMs)
{
    if (x > 0.0)
        return attackMs * std::pow (0.85, x);
    return std::max (500.0 * std::pow (0.85, -x), 125.0) + extraMs;
}

double referenceCoefficient (double rate, double tauMs) { return std::exp (-1000.0 / (rate * tauMs)); }

struct LawCase
{
    double rate;
    double lookAheadSamples; // the engine's L at that rate
};
} // namespace

TEST (LimiterGainLaw, MatchesTheExactLawAcrossAttacksAndReleases)
{
    constexpr double target = -4.0;
    for (const LawCase& c : { LawCase { 44100.0, 128 }, LawCase { 48000.0, 139 }, LawCase { 96000.0, 279 },
                              LawCase { 192000.0, 557 }, LawCase { 8000.0, 23 } })
    {
        for (double share : { 0.4, 0.33 })
        {
            const double attackMs = c.lookAheadSamples / c.rate * 1000.0 * share;
            const QVRLimiterGainLaw law (c.rate, attackMs);
            double worstCoefficient = 0.0, worstTau = 0.0;
            // Releases from 30 dB below the target to attacks 90 dB above it, in steps that fall
            // everywhere inside the tables' intervals.
            for (double x = -30.0; x <= 90.0; x += 0.0031)
            {
                if (std::abs (x) < 1e-3)
                    continue;
                const double e = target + x;
                const double next = law.step (e, target);
                const double coefficient = (next - target) / (e - target);
                const double expected = referenceCoefficient (c.rate, referenceTauMs (e - target, attackMs, 0.0));
                worstCoefficient = std::max (worstCoefficient, std::abs (coefficient - expected));
                if (expected > 1e-6)
                {
                    const double tau = -1000.0 / (c.rate * std::log (coefficient));
                    worstTau = std::max (worstTau, std::abs (tau / referenceTauMs (e - target, attackMs, 0.0) - 1.0));
                }
            }
            EXPECT_LT (worstCoefficient, 1e-11) << c.rate << " Hz, attack " << attackMs << " ms";
            EXPECT_LT (worstTau, 1e-7) << c.rate << " Hz, attack " << attackMs << " ms";
        }
    }
}

TEST (LimiterGainLaw, StopsExactlyAtTheTargetAndNeverOvershoots)
{
    const QVRLimiterGainLaw law (48000.0, 1.158);
    for (double target : { 0.0, -0.1, -6.1, -30.0 })
    {
        EXPECT_EQ (law.step (target, target), target);
        EXPECT_EQ (law.stepWithExtraRelease (target, target, 50.0), target);
        // One step moves part of the way: between the start and the target.
        for (double x : { 1e-9, 0.02, 3.0, 40.0, 200.0 })
        {
            const double down = law.step (target + x, target);
            EXPECT_LT (down, target + x);
            EXPECT_GE (down, target);
            const double up = law.step (target - x, target);
            EXPECT_GT (up, target - x);
            EXPECT_LE (up, target);
        }
    }
}

TEST (LimiterGainLaw, ExtraReleaseTimeLengthensReleasesOnly)
{
    constexpr double rate = 44100.0, attackMs = 1.161, target = -2.0;
    const QVRLimiterGainLaw law (rate, attackMs);
    for (double extraMs : { 0.0, 37.5, 100.0 })
    {
        for (double x : { -12.0, -8.53, -3.0, -0.25, 0.5, 6.0 })
        {
            const double next = law.stepWithExtraRelease (target + x, target, extraMs);
            const double expected = referenceCoefficient (rate, referenceTauMs (x, attackMs, extraMs));
            EXPECT_NEAR ((next - target) / x, expected, 1e-11) << x << " dB, +" << extraMs << " ms";
        }
    }
}

TEST (LimiterGainLaw, ExactStepServesAnyAttackTime)
{
    constexpr double rate = 48000.0, target = -1.0;
    for (double attackMs : { 0.5, 2.0, 10.0 })
        for (double x : { -4.0, 0.75, 9.0 })
        {
            const double next = QVRLimiterGainLaw::exactStep (rate, attackMs, target + x, target, 0.0);
            EXPECT_NEAR ((next - target) / x, referenceCoefficient (rate, referenceTauMs (x, attackMs, 0.0)), 1e-13);
        }
}
