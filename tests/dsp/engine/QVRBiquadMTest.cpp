// The multichannel biquad of the harmonic path: every channel runs the one design with its own
// state (checked against a direct double-precision model of the first-order bilinear low-pass),
// a reset through the owner's resetter reaches every channel, and the crossfade flag reaches
// every channel's biquad; two channels processed as a pair equal each processed alone.

#include "dsp/QVRBiquadM.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dsp/QVRFilterDesign.h"
#include "dsp/QVRResettable.h"

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;
constexpr double kTolerance = 1e-12; // one cascade section in double: rounding only

/** y[n] = b (x[n] + x[n-1]) - a1 y[n-1], the bilinear transform of 1 / (1 + s / wc) prewarped at
    fc: b = K / (1 + K), a1 = (K - 1) / (K + 1), K = tan(pi fc / rate). */
std::vector<double> firstOrderLowPass (const std::vector<double>& x, double fc)
{
    const double K = std::tan (kPi * fc / kRate);
    const double b = K / (1.0 + K), a1 = (K - 1.0) / (K + 1.0);
    std::vector<double> y (x.size());
    double x1 = 0.0, y1 = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        y[i] = b * (x[i] + x1) - a1 * y1;
        x1 = x[i];
        y1 = y[i];
    }
    return y;
}

struct StereoFilter
{
    explicit StereoFilter (bool crossfade)
        : filter ({ kBlock, kRate, resetter, 2 }, crossfade)
    {
        BiquadSection<double> sections[1];
        const uint32_t n = designBiquadCascade<double> (sections, kFilterButterworthLowPass, false, kRate, 2000.0, 0.0, 0.0, 1.0);
        filter.setDesign (sections, n);
    }

    /** Runs both channels through in blocks of the given sizes, cycling. */
    void run (std::vector<double>& left, std::vector<double>& right, std::initializer_list<uint32_t> sizes)
    {
        size_t done = 0;
        auto size = sizes.begin();
        while (done < left.size())
        {
            const uint32_t n = (uint32_t) std::min<size_t> (*size, left.size() - done);
            filter[0].process (left.data() + done, n);
            filter[1].process (right.data() + done, n);
            done += n;
            if (++size == sizes.end())
                size = sizes.begin();
        }
    }

    std::shared_ptr<QVRResetter> resetter = std::make_shared<QVRResetter>();
    QVRBiquadM<double> filter;
};

std::vector<double> impulse (size_t n)
{
    std::vector<double> x (n, 0.0);
    x[0] = 1.0;
    return x;
}

std::vector<double> sine (size_t n, double f)
{
    std::vector<double> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = std::sin (2.0 * kPi * f * double (i) / kRate);
    return x;
}
} // namespace

TEST (QVRBiquadM, EveryChannelRunsTheDesignWithItsOwnState)
{
    StereoFilter stereo (false);
    EXPECT_EQ (stereo.filter.getNumChannels(), 2u);

    auto left = impulse (1000);
    auto right = sine (1000, 3000.0);
    const auto expectedLeft = firstOrderLowPass (left, 2000.0);
    const auto expectedRight = firstOrderLowPass (right, 2000.0);

    stereo.run (left, right, { 256, 1, 97, 13 });
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_NEAR (left[i], expectedLeft[i], kTolerance) << i;
        ASSERT_NEAR (right[i], expectedRight[i], kTolerance) << i;
    }
}

TEST (QVRBiquadM, AResetThroughTheOwnersResetterClearsEveryChannel)
{
    StereoFilter stereo (false);
    auto left = sine (700, 440.0), right = sine (700, 5000.0);
    stereo.run (left, right, { 256 });

    stereo.resetter->resetAll();

    auto leftImpulse = impulse (300), rightImpulse = impulse (300);
    const auto expected = firstOrderLowPass (impulse (300), 2000.0);
    stereo.run (leftImpulse, rightImpulse, { 256 });
    for (size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_NEAR (leftImpulse[i], expected[i], kTolerance) << i;
        ASSERT_NEAR (rightImpulse[i], expected[i], kTolerance) << i;
    }
}

TEST (QVRBiquadM, TheCrossfadeFlagReachesEveryChannel)
{
    for (const bool crossfade : { false, true })
    {
        StereoFilter stereo (crossfade);
        auto left = sine (kBlock, 100.0), right = sine (kBlock, 100.0);
        stereo.run (left, right, { kBlock });

        // A second design: with crossfade it fades in over the next blocks, without it switches.
        BiquadSection<double> shelf[1];
        stereo.filter.setDesign (shelf, designBiquadCascade<double> (shelf, kFilterLowShelf, false, kRate, 200.0, 12.0, 0.25, 0.0));
        stereo.run (left, right, { kBlock });
        for (uint32_t c = 0; c < 2; ++c)
            EXPECT_EQ (stereo.filter[c].isFading(), crossfade) << "channel " << c << (crossfade ? ", crossfade" : "");
    }
}

TEST (QVRBiquadM, ChannelPairsRunAsEachChannelAlone)
{
    // processPair against process on twins, through the first design, a settled stretch, a
    // second design (a fade with crossfade, a switch without) and a reset: bit for bit.
    for (const bool crossfade : { false, true })
    {
        StereoFilter paired (crossfade), alone (crossfade);
        std::vector<double> pl = sine (3000, 440.0), pr = sine (3000, 5000.0);
        std::vector<double> al = pl, ar = pr;
        BiquadSection<double> shelf[1];
        const uint32_t shelfSections = designBiquadCascade<double> (shelf, kFilterLowShelf, false, kRate, 200.0, 12.0, 0.25, 0.0);

        size_t done = 0;
        for (uint32_t block = 0; done < pl.size(); ++block)
        {
            if (block == 6)
            {
                paired.filter.setDesign (shelf, shelfSections);
                alone.filter.setDesign (shelf, shelfSections);
            }
            if (block == 14)
            {
                paired.resetter->resetAll();
                alone.resetter->resetAll();
            }
            const uint32_t n = (uint32_t) std::min<size_t> (block % 3 == 0 ? 1 : 97, pl.size() - done);
            QVRBiquad<double>::processPair (paired.filter[0], paired.filter[1], pl.data() + done, pr.data() + done, n);
            alone.filter[0].process (al.data() + done, n);
            alone.filter[1].process (ar.data() + done, n);
            done += n;
        }
        EXPECT_EQ (pl, al) << (crossfade ? "crossfade" : "switch");
        EXPECT_EQ (pr, ar) << (crossfade ? "crossfade" : "switch");
    }
}
