// The level indicator: the peak over twelve windows of 0.125 s of audio, rounded to the
// threshold's 0.1 dB, its place on the threshold's scale, the hide rule against the threshold,
// its fades and its marker.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "dsp/MeterData.h"
#include "gui/sketches/QVRLevelIndicator.h"
#include "gui/sketches/QVRLevelMeter.h"
#include "platform/skia/core/SkCanvasRecorder.h"

namespace
{
// One frame at 60 frames a second, the step for every fade in these tests.
constexpr float kDt = 1.0f / 60.0f;

// The block size and rate set the timing of all tests that feed audio: 512 / 48000 s is 10.67 ms a
// block.
LMSketchAudioParams at48k()
{
    LMSketchAudioParams p;
    p.internalBlockSize = 512;
    p.internalSampleRate = 48000.0;
    p.numInputs = p.numOutputs = 2;
    return p;
}

/** The product's pair: the side-chain meter over "Lim/Sat Threshold" and its indicator. */
struct SideChain
{
    SideChain()
    {
        // Meter and indicator are made for the same sketch number, so both use the threshold's
        // range of -36 to 0 dB.
        pair.meter = std::make_shared<QVRLevelMeter> (2, QVRLevelMeter::kMonochrome);
        pair.indicator = std::make_shared<QVRLevelIndicator> (2, at48k(), 0.0f);
        pair.indicator->markerSize = 9.0f;
    }

    /** One block of 512 frames at 48 kHz whose peak is `amplitude`. */
    void block (double amplitude)
    {
        // Only frame 100 of each channel is non-zero, so an average over the block would come out
        // far below the amplitude; the expected levels hold for a peak alone.
        SharedMeterTypes::QVRAudioBufferMeter<double> payload (2, 512);
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < 512; ++i)
                payload.buffer->getChannel (c)[i] = i == 100 ? amplitude : 0.0;
        payload.numSamples = 512;
        pair.consume (payload);
    }

    LevelMeterWithIndicator pair;
};

// The inverse of 20 log10: -6 dB gives about 0.501 and -12 dB about 0.251, so tests can state
// block levels in dB.
double fromDecibels (double db) { return std::pow (10.0, db / 20.0); }

//==============================================================================
TEST (LevelIndicator, APeakIsHeldForTwelveWindowsOfAudio)
{
    SideChain side;
    auto& indicator = *side.pair.indicator;
    side.block (1.0);
    // Counts every block fed so far, the loud first one included, so the loop limits below are
    // totals from the start of the test.
    int blocks = 1;

    // 512 frames at 48 kHz last 10.67 ms: a window closes after 12 blocks (128 ms).
    for (; blocks < 11; ++blocks)
        side.block (0.0);
    // Eleven blocks make 117.3 ms, still short of the 125 ms window, so nothing has entered the
    // history yet.
    EXPECT_TRUE (indicator.history.empty());
    side.block (0.0);
    ++blocks;
    ASSERT_EQ (indicator.history.size(), 1u);
    EXPECT_EQ (indicator.statistic, 0.0f);

    // Twelve windows hold the peak: 1.5 s of audio.
    for (; blocks < 12 * 12; ++blocks)
        side.block (0.0);
    EXPECT_EQ (indicator.history.size(), 12u);
    EXPECT_EQ (indicator.statistic, 0.0f);

    // The thirteenth window pushes the peak out: the silent floor of the meter's range remains.
    for (; blocks < 13 * 12; ++blocks)
        side.block (0.0);
    // The history stays at twelve entries: the newest window replaces the oldest, which was the
    // one holding the peak.
    EXPECT_EQ (indicator.history.size(), 12u);
    EXPECT_EQ (indicator.statistic, -36.0f);
    EXPECT_EQ (indicator.targetPosition, 0.0f);
}

TEST (LevelIndicator, StatisticsAreRoundedToTheThresholdsStepHalvesAwayFromZero)
{
    struct Case
    {
        float level;
        float expected;
    };
    // -12.25 is exact in binary and therefore a true tie; rounding halves to even would give
    // -12.2. The last two cases round onto the ends of the range.
    for (const Case& c : { Case { -12.34f, -12.3f }, Case { -12.25f, -12.3f }, Case { -12.36f, -12.4f }, Case { -0.04f, 0.0f },
                           Case { -35.96f, -36.0f } })
    {
        QVRLevelIndicator indicator (2, at48k(), 0.0f);
        // A push of 0.125 s fills a window by itself. Each case has its own indicator, since the
        // statistic is the highest of the kept windows and an earlier case would mask a lower one.
        indicator.pushLevel (c.level, 0.125f);
        ASSERT_EQ (indicator.history.size(), 1u);
        EXPECT_FLOAT_EQ (indicator.statistic, c.expected) << c.level;
        EXPECT_FLOAT_EQ (indicator.targetPosition, (c.expected + 36.0f) / 36.0f) << c.level;
    }
}

TEST (LevelIndicator, TheMarkerSitsAtThePeakAndHidesWhileTheThresholdIsAtOrBelowIt)
{
    SideChain side;
    auto& indicator = *side.pair.indicator;
    // Twelve blocks close exactly one window, the least that brings a level into the statistic.
    for (int i = 0; i < 12; ++i)
        side.block (fromDecibels (-12.0));
    EXPECT_FLOAT_EQ (indicator.statistic, -12.0f);

    // The threshold lies above the -12 dB peak, so the marker shows. The 200 frames last 3.3 s,
    // over 13 time constants of 250 ms, which leaves less than the tolerance of the way to go.
    indicator.setCompareValue (-10.0f);
    for (int i = 0; i < 200; ++i)
        indicator.advanceFrame (kDt);
    EXPECT_NEAR (indicator.position, 24.0f / 36.0f, 1.0e-5f) << "two thirds up the threshold's scale";
    EXPECT_EQ (indicator.visibility, 1.0f);
    EXPECT_EQ (indicator.opacity, 1.0f) << "before its first drawing the opacity jumps";

    // From now on opacity changes fade with 250 ms.
    indicator.drawMarker (nullptr);
    // The first threshold equals the peak and the second lies below it. Equality must hide the
    // marker too, so a strict comparison would fail the first.
    for (const float threshold : { -12.0f, -20.0f })
    {
        indicator.setCompareValue (threshold);
        EXPECT_EQ (indicator.visibility, 0.0f) << threshold;
    }
    indicator.advanceFrame (kDt);
    // A time constant of 250 ms is a rate of 4 per second: one frame leaves exp (-4 / 60) = 0.936
    // of the opacity, and the second multiplies by the same factor again.
    EXPECT_NEAR (indicator.opacity, std::exp (-4.0f * kDt), 1.0e-6f);
    indicator.advanceFrame (kDt);
    EXPECT_NEAR (indicator.opacity, std::exp (-8.0f * kDt), 1.0e-6f);

    // The marker moves at most once a window, and follows with 250 ms.
    const float before = indicator.position;
    // Set directly instead of through a closed window, so that one step of the position's
    // smoothing is measured alone.
    indicator.targetPosition = 0.0f;
    indicator.advanceFrame (kDt);
    EXPECT_NEAR (indicator.position, before * std::exp (-1000.0f * kDt / 250.0f), 1.0e-6f);
}

TEST (LevelIndicator, AResetShowsTheResetLevelUntilTheNextWindowBringsTheHistoryBack)
{
    SideChain side;
    auto& indicator = *side.pair.indicator;
    for (int i = 0; i < 12; ++i)
        side.block (fromDecibels (-6.0));
    ASSERT_FLOAT_EQ (indicator.statistic, -6.0f);
    indicator.advanceFrame (kDt);
    // A drawing has to come before the reset; without it the opacity would jump to its target and
    // the fade-in could not be observed.
    indicator.drawMarker (nullptr);

    indicator.resetData();
    EXPECT_EQ (indicator.statistic, 0.0f);
    // The reset moves the marker at once instead of letting it glide: a statistic of 0 dB is (0 +
    // 36) / 36 = 1 on the scale. Only the opacity starts again from nothing.
    EXPECT_EQ (indicator.position, 1.0f);
    EXPECT_EQ (indicator.opacity, 0.0f);
    indicator.advanceFrame (kDt);
    EXPECT_NEAR (indicator.opacity, 1.0f - std::exp (-4.0f * kDt), 1.0e-6f) << "fades in";

    for (int i = 0; i < 12; ++i)
        side.block (fromDecibels (-30.0));
    // The reset changes what is shown but keeps the history. When the -30 dB window closes, the
    // earlier -6 dB window is still the highest.
    EXPECT_FLOAT_EQ (indicator.statistic, -6.0f) << "the kept windows count again";
}

TEST (LevelIndicator, AnInfiniteLevelHidesTheMarkerAndANaNIsIgnored)
{
    // This indicator is never drawn, so opacity changes take effect in a single frame and can be
    // compared exactly.
    QVRLevelIndicator indicator (2, at48k(), 0.0f);
    indicator.advanceFrame (kDt);
    EXPECT_EQ (indicator.opacity, 1.0f);

    indicator.pushLevel (-std::numeric_limits<float>::infinity(), 0.01f);
    indicator.advanceFrame (kDt);
    EXPECT_EQ (indicator.opacity, 0.0f);
    EXPECT_EQ (indicator.windowSeconds, 0.0) << "the window is not touched";

    // 0.2 s would be enough to close a window, so the empty history shows that the NaN was dropped
    // together with its time. The scale keeps the 0 left by the infinite level.
    indicator.pushLevel (std::numeric_limits<float>::quiet_NaN(), 0.2f);
    EXPECT_TRUE (indicator.history.empty());
    EXPECT_EQ (indicator.alphaScale, 0.0f);

    // One finite level brings the marker back although 0.01 s closes no window.
    indicator.pushLevel (-10.0f, 0.01f);
    indicator.advanceFrame (kDt);
    EXPECT_EQ (indicator.opacity, 1.0f);
}

TEST (LevelIndicator, TheMarkerPointsRightFromTheElementsLeftEdge)
{
    QVRLevelIndicator indicator (2, at48k(), 0.0f);
    indicator.markerSize = 9.0f;
    // Position and target are set alike and no frame is advanced, so the marker is drawn from
    // exactly these values.
    indicator.targetPosition = indicator.position = 0.5f;
    indicator.opacity = 0.5f;

    SkCanvasRecorder recorder (100, 200);
    indicator.drawMarker (recorder.canvas());

    const auto& calls = recorder.calls();
    ASSERT_EQ (recorder.count (SkDrawCall::Kind::kDrawPath), 2);
    EXPECT_EQ (calls.front().kind, SkDrawCall::Kind::kSaveLayer);
    // 0.5 x 255 = 127.5 rounds up to 128. The opacity sits on the enclosing layer, so the outline
    // and the opaque fill fade as one shape.
    EXPECT_EQ (calls.front().paint.getAlpha(), 128);

    // The threshold's track starts 18 units below the element's top and is 97 high.
    const float y = 18.0f + 97.0f * 0.5f, h = 0.7071068f * 9.0f;
    const auto draws = recorder.draws();
    for (const auto& draw : draws)
    {
        const SkRect bounds = draw.path.getBounds();
        EXPECT_NEAR (bounds.left(), 0.0f, 1.0e-4f);
        EXPECT_NEAR (bounds.right(), 9.0f, 1.0e-4f);
        EXPECT_NEAR (bounds.top(), y - h, 1.0e-4f);
        EXPECT_NEAR (bounds.bottom(), y + h, 1.0e-4f);
    }
    EXPECT_EQ (draws[0].paint.getStyle(), SkPaint::kStroke_Style) << "a soft outline first";
    EXPECT_NE (draws[0].paint.getMaskFilter(), nullptr);
    EXPECT_EQ (draws[0].paint.getAlpha(), 0x2B);
    EXPECT_EQ (draws[1].paint.getStyle(), SkPaint::kFill_Style);
    EXPECT_EQ (draws[1].paint.getColor(), SkColorSetARGB (255, 128, 128, 128));

    // Below the limit even the enclosing layer is left out, so the list of calls must be empty and
    // not merely free of paths.
    indicator.opacity = 0.0005f;
    recorder.clear();
    indicator.drawMarker (recorder.canvas());
    EXPECT_TRUE (recorder.calls().empty()) << "nothing below a thousandth";
}
} // namespace
