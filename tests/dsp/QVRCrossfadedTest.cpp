/*
 * Drives QVRCrossfaded block by block and checks when a requested state takes effect and what fade
 * position goes with it. A request is only recorded; the next step starts the fade, and a later
 * step makes the target the current state. The position runs from 0, all of the current state, to
 * 1, all of the entered one, and returns to 0 once the fade is over. A request made before the
 * first step jumps instead of fading, so the fade tests call jumpTo and step once before they ask
 * for a change.
 */
#include "dsp/QVRCrossfaded.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t kBlock = 100;

struct FadeCase
{
    const char* name;
    double rate;
    float ms;
    uint32_t expectedSamples; ///< ceil(ms * rate / 1000)
};

class CrossfadeLength : public ::testing::TestWithParam<FadeCase> {};

TEST_P (CrossfadeLength, PositionReachesOneAfterTheCrossfadeTime)
{
    const auto& c = GetParam();
    QVRCrossfaded<float, bool> fader (kBlock, c.rate);
    // The 100 ms case leaves the setter uncalled, so it tests the default time.
    if (c.ms != 100.0f)
        fader.setCrossfadeTime (c.ms);
    fader.jumpTo (false);
    fader.step (kBlock); // consumes the reset flag: the next request fades

    fader.requestState (true);
    std::vector<float> positions;
    // Two spare blocks bound the loop should the fade fail to end.
    while (positions.size() < c.expectedSamples + 2 * kBlock)
    {
        fader.step (kBlock);
        // At this point positions excludes the current block, so the fade may be over only once
        // the full length has been collected.
        ASSERT_TRUE (fader.isFading() || positions.size() >= c.expectedSamples);
        const auto& p = fader.getPosition();
        // When the position is not easing, one value stands for the whole block.
        for (uint32_t i = 0; i < kBlock; ++i)
            positions.push_back (p.isEasing() ? p.getValues()[i] : p.getValue());
        if (! fader.isFading())
            break;
    }

    EXPECT_LT (positions[c.expectedSamples - 2], 1.0f);
    EXPECT_EQ (positions[c.expectedSamples - 1], 1.0f);
    // The smoother's ease, p = (i + 1) / length.
    for (uint32_t i = 0; i + 1 < c.expectedSamples; i += 97)
    {
        const double p = double (i + 1) / c.expectedSamples;
        EXPECT_NEAR (positions[i], 3 * p * p - 2 * p * p * p, 2e-6);
    }
    EXPECT_TRUE (fader.getCurrent());
    EXPECT_FALSE (fader.isFading());
}

// 2400 samples end exactly on a block boundary; 4410 and 960 end inside a block.
INSTANTIATE_TEST_SUITE_P (Figures, CrossfadeLength, ::testing::Values (
    FadeCase { "Bypass50msAt48k", 48000.0, 50.0f, 2400 },
    FadeCase { "Default100msAt44k1", 44100.0, 100.0f, 4410 },
    FadeCase { "Short10msAt96k", 96000.0, 10.0f, 960 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (QVRCrossfaded, ZeroTimeTakesFullEffectInTheBlockOfTheRequest)
{
    QVRCrossfaded<float, bool> fader (kBlock, 48000.0);
    fader.setCrossfadeTime (0.0f);
    fader.jumpTo (false);
    fader.step (kBlock);

    fader.requestState (true);
    fader.step (kBlock);
    // Even a fade of zero length occupies one step. The block reports position 1, and only the
    // next step ends the fade and returns the position to 0.
    EXPECT_TRUE (fader.isFading());
    EXPECT_FALSE (fader.getPosition().isEasing());
    EXPECT_EQ (fader.getPosition().getValue(), 1.0f) << "all of the entered state, no mix";

    fader.step (kBlock);
    EXPECT_FALSE (fader.isFading());
    EXPECT_TRUE (fader.getCurrent());
    EXPECT_EQ (fader.getPosition().getValue(), 0.0f);
}

TEST (QVRCrossfaded, FirstRequestAfterConstructionJumps)
{
    QVRCrossfaded<float, bool> fader (kBlock, 48000.0);
    fader.jumpTo (true);
    // No step has run since jumpTo, so this request still jumps.
    fader.requestState (false);
    fader.step (kBlock);
    EXPECT_FALSE (fader.getPosition().isEasing());
    EXPECT_EQ (fader.getPosition().getValue(), 1.0f);
}

TEST (QVRCrossfaded, AskingForTheStateInEffectDoesNothing)
{
    QVRCrossfaded<float, bool> fader (kBlock, 48000.0);
    fader.jumpTo (true);
    fader.step (kBlock);
    fader.requestState (true);
    EXPECT_FALSE (fader.isChangeRequested());
    fader.step (kBlock);
    EXPECT_FALSE (fader.isFading());
}

TEST (QVRCrossfaded, RequestDuringACrossfadeStartsASecondOneAfterTheFirstEnds)
{
    QVRCrossfaded<float, bool> fader (kBlock, 48000.0);
    fader.setCrossfadeTime (5.0f); // 240 samples
    fader.jumpTo (true);
    fader.step (kBlock);

    fader.requestState (false);
    fader.step (kBlock);
    ASSERT_TRUE (fader.isFading());
    // The state being left is asked for again. The request is kept, not dropped as a repeat,
    // because a fade away from that state is under way.
    fader.requestState (true); // back again, while fading to false
    EXPECT_TRUE (fader.isChangeRequested());

    int blocks = 0;
    // 240 samples need three blocks of 100, the first already stepped above; the count keeps the
    // loop finite.
    while (fader.isFading() && blocks < 100)
    {
        fader.step (kBlock);
        ++blocks;
    }
    // The first crossfade ended: false is in effect, and this same step started nothing.
    EXPECT_FALSE (fader.getCurrent());
    EXPECT_TRUE (fader.isChangeRequested());

    fader.step (kBlock); // the block after the first crossfade ended
    EXPECT_TRUE (fader.isFading());
    EXPECT_TRUE (fader.getFadeTarget());
    EXPECT_TRUE (fader.getPosition().isEasing());
}

TEST (QVRCrossfaded, JumpToEndsACrossfadeAtOnce)
{
    QVRCrossfaded<float, bool> fader (kBlock, 48000.0);
    fader.jumpTo (true);
    fader.step (kBlock);
    fader.requestState (false);
    fader.step (kBlock);
    ASSERT_TRUE (fader.isFading());

    // Unlike a request, jumpTo needs no step: the checks below hold straight after the call.
    fader.jumpTo (true);
    EXPECT_FALSE (fader.isFading());
    EXPECT_TRUE (fader.getCurrent());
    EXPECT_EQ (fader.getPosition().getValue(), 0.0f);
}
} // namespace
