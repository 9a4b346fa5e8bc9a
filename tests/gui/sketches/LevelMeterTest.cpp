// The level meter: peaks of blocks in dB, ballistics frame by frame against their formulas,
// the clip amount, the opacity fade, the colours through HSL, and where the bar stands along
// its control's track. Also the guard against a NaN from a broken host buffer, and blocks whose
// claimed length exceeds their slot.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "dsp/MeterData.h"
#include "gui/sketches/QVRLevelMeter.h"
#include "gui/sketches/QVRSketchColour.h"
#include "platform/skia/core/SkCanvasRecorder.h"
#include "product/LMXParameterInfo.h"

namespace
{
constexpr float kDt = 1.0f / 60.0f;

/** A block payload of n frames per channel, each channel's samples set to its value. */
template <typename T>
SharedMeterTypes::QVRAudioBufferMeter<T> block (std::vector<T> channelValues, uint32_t frames = 256)
{
    SharedMeterTypes::QVRAudioBufferMeter<T> payload ((uint32_t) channelValues.size(), frames);
    for (uint32_t c = 0; c < channelValues.size(); ++c)
        for (uint32_t i = 0; i < frames; ++i)
            payload.buffer->getChannel (c)[i] = channelValues[c] * (i % 2 == 0 ? 1 : -1);
    payload.numSamples = frames;
    return payload;
}

/** The output level meter (sketch 3 over "Output Gain", -24 .. 12 dB). */
QVRLevelMeter outputMeter() { return QVRLevelMeter (3, QVRLevelMeter::kMonochrome); }

//==============================================================================
TEST (LevelMeter, TakesItsRangeFromTheBoundParameter)
{
    struct Case
    {
        int32_t number;
        float min, max;
    };
    for (const Case& c : { Case { 0, 0, 100 }, Case { 2, -36, 0 }, Case { 3, -24, 12 }, Case { 1, 0, 1 } })
    {
        QVRLevelMeter meter (c.number, QVRLevelMeter::kMonochrome);
        EXPECT_EQ (meter.rangeMin, c.min) << c.number;
        EXPECT_EQ (meter.rangeMax, c.max) << c.number;
        EXPECT_EQ (meter.value, c.min);
        EXPECT_EQ (meter.displayValue, c.min);
    }
}

TEST (LevelMeter, ABlocksPeakBecomesTheValueInDecibelsClampedToTheRange)
{
    struct Case
    {
        std::vector<float> channels;
        float expected;
    };
    const Case cases[] = {
        { { 1.0f, 0.25f }, 0.0f },             // full scale
        { { 0.1f, 0.5f }, -6.0206f },          // the louder channel counts
        { { 0.0f, 0.0f }, -24.0f },            // silence: minus infinity, clamped to the floor
        { { 8.0f }, 12.0f },                   // +18 dB is clamped to the top
        { { 0.01f }, -24.0f },                 // -40 dB lies below the range
    };
    for (const auto& c : cases)
    {
        auto meter = outputMeter();
        const auto payload = block<float> (c.channels);
        EXPECT_EQ (meter.consume (payload), 256u);
        EXPECT_NEAR (meter.value, c.expected, 1.0e-4f);

        auto doubleMeter = outputMeter();
        std::vector<double> doubles (c.channels.begin(), c.channels.end());
        EXPECT_EQ (doubleMeter.consumeDouble (block<double> (doubles)), 256u);
        EXPECT_NEAR (doubleMeter.value, c.expected, 1.0e-4f);
    }

    auto meter = outputMeter();
    EXPECT_THROW (meter.consume (block<double> ({ 1.0 })), std::bad_cast);
}

TEST (LevelMeter, ABlockClaimingMoreFramesThanItsSlotHoldsIsReadOnlyToTheSlot)
{
    auto meter = outputMeter();
    auto payload = block<float> ({ 0.5f }, 64);
    payload.numSamples = 4096;
    EXPECT_EQ (meter.consume (payload), 64u);
    EXPECT_NEAR (meter.value, -6.0206f, 1.0e-4f);
}

TEST (LevelMeter, ANaNFromABrokenBufferNeverReachesTheSmoothing)
{
    auto meter = outputMeter();
    meter.consume (block<float> ({ 0.5f }));
    meter.advanceFrame (kDt);
    const float before = meter.value;

    // A NaN where a channel's peak search starts makes that channel's peak unreadable.
    auto broken = block<float> ({ 0.5f, 1.0f });
    broken.buffer->getChannel (0)[0] = std::numeric_limits<float>::quiet_NaN();
    meter.consume (broken);
    EXPECT_EQ (meter.value, before) << "the broken block is skipped";
    auto brokenDouble = block<double> ({ 1.0, 1.0 });
    brokenDouble.buffer->getChannel (1)[0] = std::numeric_limits<double>::quiet_NaN();
    meter.consumeDouble (brokenDouble);
    EXPECT_EQ (meter.value, before);

    for (int i = 0; i < 10; ++i)
        meter.advanceFrame (kDt);
    EXPECT_TRUE (std::isfinite (meter.displayValue));
    EXPECT_TRUE (std::isfinite (meter.level));

    // Later blocks move the meter as usual.
    meter.consume (block<float> ({ 1.0f }));
    EXPECT_EQ (meter.value, 0.0f);
}

//==============================================================================
TEST (LevelMeter, BallisticsFollowTheAttackAndReleaseFormulasFrameByFrame)
{
    auto meter = outputMeter();
    meter.clipEnabled = false;
    double shown = -24.0;

    // A step to 0 dB: 63 % of the way in 10 ms, a factor exp (-1000 dt / 10) = 0.189 per frame.
    meter.consume (block<float> ({ 1.0f }));
    for (int frame = 0; frame < 4; ++frame)
    {
        meter.advanceFrame (kDt);
        shown = (shown - 0.0) * std::exp (-1000.0 * kDt / 10.0);
        EXPECT_NEAR (meter.displayValue, shown, 1.0e-4) << "attack frame " << frame;
        EXPECT_NEAR (meter.level, (shown + 24.0) / 36.0, 1.0e-5) << "on the parameter's scale";
    }

    // Down to silence: exp (-1000 dt / 250) = 0.936 per frame.
    meter.consume (block<float> ({ 0.0f }));
    for (int frame = 0; frame < 4; ++frame)
    {
        meter.advanceFrame (kDt);
        shown = (shown + 24.0) * std::exp (-1000.0 * kDt / 250.0) - 24.0;
        EXPECT_NEAR (meter.displayValue, shown, 1.0e-4) << "release frame " << frame;
    }

    // An inverted meter fills as the value falls: the fall is its attack.
    auto inverted = outputMeter();
    inverted.inverted = 1;
    inverted.value = inverted.displayValue = 0.0f;
    inverted.consume (block<float> ({ 0.0f }));
    inverted.advanceFrame (kDt);
    EXPECT_NEAR (inverted.displayValue, -24.0 * (1.0 - std::exp (-1000.0 * kDt / 10.0)), 1.0e-4);
}

TEST (LevelMeter, TheClipAmountRisesAtZeroDecibelsAndDecaysBelow)
{
    auto meter = outputMeter();
    meter.consume (block<float> ({ 1.0f }));
    meter.advanceFrame (kDt);
    EXPECT_NEAR (meter.clipAmount, 1.0 - std::exp (-100.0 * kDt), 1.0e-6);

    for (int i = 0; i < 120; ++i)
        meter.advanceFrame (kDt);
    EXPECT_NEAR (meter.level, 24.0f / 36.0f, 1.0e-4f) << "0 dB settles at two thirds of the track";
    const float clip = meter.clipAmount;

    meter.consume (block<float> ({ 0.5f }));
    meter.advanceFrame (kDt);
    EXPECT_NEAR (meter.clipAmount, clip * std::exp (-kDt), 1.0e-6) << "0.983 per frame";

    // Without ballistics the value is shown at once and the clip amount stays.
    meter.ballistics = false;
    meter.consume (block<float> ({ 0.25f }));
    const float kept = meter.clipAmount;
    meter.advanceFrame (kDt);
    EXPECT_NEAR (meter.displayValue, -12.0412f, 1.0e-4f);
    EXPECT_EQ (meter.clipAmount, kept);
}

TEST (LevelMeter, OpacityFadesAndSnapsWithinAHundredthOfItsTarget)
{
    auto meter = outputMeter();
    meter.targetOpacity = 0.5f;
    int frames = 0;
    while (meter.opacity != 0.5f && frames < 600)
    {
        meter.advanceFrame (kDt);
        ++frames;
    }
    // 0.5 exp (-4 t) < 0.01 first holds at t = 59 / 60 s.
    EXPECT_EQ (frames, 59);
    EXPECT_FALSE (meter.getLayers()[0].hidden.load());

    meter.targetOpacity = 0.0f;
    while (meter.opacity != 0.0f && frames < 1200)
    {
        meter.advanceFrame (kDt);
        ++frames;
    }
    EXPECT_TRUE (meter.getLayers()[0].hidden.load()) << "fully transparent: out of the hit test and unshown";
}

/** One frame as the sketch runs it: the advance, then the drawing when the element asks. */
void runFrame (QVRLevelMeter& meter)
{
    meter.advanceFrame (kDt);
    meter.drewLastFrame = meter.wantsDrawing();
    if (meter.drewLastFrame)
        meter.draw (nullptr);
}

TEST (LevelMeter, UnderASteadySignalTheBarMovesUntilItRestsThenAsksForNothing)
{
    auto meter = outputMeter();
    meter.clipEnabled = false;
    runFrame (meter);
    EXPECT_TRUE (meter.isMoving()) << "the first drawing asks for one more frame";
    runFrame (meter);
    ASSERT_FALSE (meter.isMoving()) << "an empty meter without data rests";

    // Half scale, -6.02 dB, block after block: the attack (a factor 0.189 a frame) brings the
    // bar within a drawn step of the level in a handful of frames; from then on the same data
    // changes nothing that shows.
    const auto steady = block<float> ({ 0.5f });
    meter.consume (steady);
    EXPECT_TRUE (meter.isMoving()) << "new data is seen before the frame that shows it";

    int framesMoving = 0;
    for (; framesMoving < 60; ++framesMoving)
    {
        runFrame (meter);
        meter.consume (steady);
        if (! meter.isMoving())
            break;
    }
    EXPECT_GE (framesMoving, 3);
    EXPECT_LT (framesMoving, 20) << "the bar never came to rest";
    EXPECT_NEAR (meter.drawnLevel, (-6.0206f + 24.0f) / 36.0f, QVRLevelMeter::kVisibleLevelStep);

    for (int frame = 0; frame < 30; ++frame)
    {
        runFrame (meter);
        meter.consume (steady);
        EXPECT_FALSE (meter.wantsDrawing()) << "resting bar drawn again, frame " << frame;
        EXPECT_FALSE (meter.isMoving()) << frame;
    }

    // Louder data: moving again at once; silence: the release brings it down, then rest.
    meter.consume (block<float> ({ 1.0f }));
    EXPECT_TRUE (meter.isMoving());
    meter.consume (block<float> ({ 0.0f }));
    int framesFalling = 0;
    for (; framesFalling < 600 && meter.isMoving(); ++framesFalling)
    {
        runFrame (meter);
        meter.consume (block<float> ({ 0.0f }));
    }
    EXPECT_LT (framesFalling, 600) << "the release never came to rest";
    EXPECT_NEAR (meter.drawnLevel, 0.0f, QVRLevelMeter::kVisibleLevelStep);
}

TEST (LevelMeter, AResetEmptiesTheBarAtOnce)
{
    auto meter = outputMeter();
    meter.consume (block<float> ({ 1.0f }));
    meter.advanceFrame (kDt);
    meter.resetData();
    meter.advanceFrame (kDt);
    EXPECT_EQ (meter.level, 0.0f);

    auto inverted = outputMeter();
    inverted.inverted = 1;
    inverted.resetData();
    inverted.advanceFrame (kDt);
    EXPECT_EQ (inverted.displayValue, 12.0f);
    EXPECT_EQ (inverted.level, 1.0f) << "t = 1 - level = 0: an empty inverted bar";
}

//==============================================================================
TEST (SketchColour, HSLConversionsOfKnownColours)
{
    struct Case
    {
        float r, g, b;
        float h, s, l;
    };
    const Case cases[] = {
        { 1, 0, 0, 0, 1, 0.5f },
        { 0, 1, 0, 120, 1, 0.5f },
        { 0, 0, 1, 240, 1, 0.5f },
        { 1, 0, 1, 300, 1, 0.5f },
        { 0.5f, 0.5f, 0.5f, 0, 0, 0.5f },
        { 1, 1, 1, 0, 0, 1 },
        // The sketches' teal, 0, 136, 150: hue 180 + 60 x 14 / 150.
        { 0, 136.0f / 255, 150.0f / 255, 185.6f, 1, 75.0f / 255 },
        { 0.25f, 0.5f, 0.75f, 210, 0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        const QVRHSL hsl = rgbToHSL (c.r, c.g, c.b);
        EXPECT_NEAR (hsl.h, c.h, 1.0e-3f) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR (hsl.s, c.s, 1.0e-5f);
        EXPECT_NEAR (hsl.l, c.l, 1.0e-5f);
        float r = 0, g = 0, b = 0;
        hslToRGB (hsl, r, g, b);
        EXPECT_NEAR (r, c.r, 1.0e-5f);
        EXPECT_NEAR (g, c.g, 1.0e-5f);
        EXPECT_NEAR (b, c.b, 1.0e-5f);
    }

    float r = 0, g = 0, b = 0;
    hslToRGB ({ 360.0f, 1.0f, 0.5f }, r, g, b);
    EXPECT_NEAR (r, 1.0f, 1.0e-6f) << "360 degrees is red";
}

TEST (SketchColour, MixingRunsThroughHSLAlongTheShorterArc)
{
    struct Case
    {
        const char* name;
        QVRSketchColour a, b;
        float x;
        QVRSketchColour expected;
    };
    const Case cases[] = {
        // 0 and 240 degrees meet across 360: halfway is 300, magenta.
        { "red to blue", { 1, 0, 0, 1 }, { 0, 0, 1, 1 }, 0.5f, { 1, 0, 1, 1 } },
        // 0 and 120 meet at 60, yellow.
        { "red to green", { 1, 0, 0, 1 }, { 0, 1, 0, 1 }, 0.5f, { 1, 1, 0, 1 } },
        // Grey takes the other's hue: only saturation and lightness move.
        { "grey to red", { 0.5f, 0.5f, 0.5f, 0 }, { 1, 0, 0, 1 }, 0.5f, { 0.75f, 0.25f, 0.25f, 0.5f } },
        { "ends", { 1, 0, 0, 0.2f }, { 0, 0, 1, 0.6f }, 1.0f, { 0, 0, 1, 0.6f } },
    };
    for (const auto& c : cases)
    {
        const auto m = mixColoursHSL (c.a, c.b, c.x);
        EXPECT_NEAR (m.r, c.expected.r, 1.0e-5f) << c.name;
        EXPECT_NEAR (m.g, c.expected.g, 1.0e-5f) << c.name;
        EXPECT_NEAR (m.b, c.expected.b, 1.0e-5f) << c.name;
        EXPECT_NEAR (m.a, c.expected.a, 1.0e-5f) << c.name;
    }
}

TEST (LevelMeter, TheBarsColourFollowsLevelClipOpacityAndStyle)
{
    auto meter = outputMeter();
    struct Case
    {
        bool dark;
        float clip;
        float opacity;
        QVRSketchColour expected;
    };
    for (const Case& c : { Case { false, 0.0f, 1.0f, { 0, 0, 0, 0.5f } }, Case { false, 1.0f, 1.0f, { 1, 0, 0, 0.5f } },
                           Case { true, 0.0f, 0.5f, { 1, 1, 1, 0.25f } }, Case { true, 1.0f, 1.0f, { 1, 0.5f, 0.5f, 0.6f } } })
    {
        meter.darkStyle = c.dark;
        meter.clipAmount = c.clip;
        meter.opacity = c.opacity;
        const auto colour = meter.barColour();
        EXPECT_NEAR (colour.r, c.expected.r, 1.0e-5f);
        EXPECT_NEAR (colour.g, c.expected.g, 1.0e-5f);
        EXPECT_NEAR (colour.b, c.expected.b, 1.0e-5f);
        EXPECT_NEAR (colour.a, c.expected.a, 1.0e-5f);
    }

    // Preset 1 darkens the light control colour and keeps the dark one light enough.
    QVRLevelMeter coloured (2, QVRLevelMeter::kParameterColours);
    const QVRHSL light = rgbToHSL (coloured.colours[0].r, coloured.colours[0].g, coloured.colours[0].b);
    const QVRHSL dark = rgbToHSL (coloured.colours[3].r, coloured.colours[3].g, coloured.colours[3].b);
    EXPECT_NEAR (light.l, std::min (0.3f, 75.0f / 255 / 2), 1.0e-5f);
    EXPECT_NEAR (dark.l, std::max (0.3f, rgbToHSL (7.0f / 255, 130.0f / 255, 142.0f / 255).l), 1.0e-5f);

    QVRLevelMeter definition (2, QVRLevelMeter::kDefinitionColours);
    EXPECT_FALSE (definition.clipEnabled);
    EXPECT_NEAR (definition.colours[0].r, 105.0f / 255, 1.0e-6f);
    EXPECT_EQ (definition.colours[4].a, 0.75f);
}

//==============================================================================
/** The rectangle the bar was drawn as, in the element's units. */
SkRect drawnBar (QVRLevelMeter& meter)
{
    SkCanvasRecorder recorder (200, 300);
    meter.drawBar (recorder.canvas());
    const auto draws = recorder.draws();
    if (draws.size() != 1 || draws[0].kind != SkDrawCall::Kind::kDrawRect)
        return SkRect::MakeEmpty();
    return draws[0].rect;
}

TEST (LevelMeter, BarsStandOnTheirControlsTrack)
{
    // At full scale a bar covers its control's track from bottom to top, 8 units wide and
    // centred on it (the input and output bars 4 units either side of the centre), whatever
    // the editor's layout makes of the tracks.
    struct Case
    {
        int32_t number;
        float xOffset;
    };
    for (const Case& c : { Case { 0, 0 }, Case { 2, 0 }, Case { 3, -4 }, Case { 3, 4 } })
    {
        QVRLevelMeter meter (c.number, QVRLevelMeter::kMonochrome);
        meter.xOffset = c.xOffset;
        meter.level = 1.0f;
        const auto& area = meter.getDefinition().area;
        const auto& info = kParameterInfoTable[(size_t) meter.getDefinition().boundParameter.value];
        const SkRect track = SkRect::MakeXYWH (info.bounds.x + info.innerRect.x, info.bounds.y + info.innerRect.y,
                                               info.innerRect.width, info.innerRect.height);
        const SkRect bar = drawnBar (meter).makeOffset (area.x, area.y);
        EXPECT_FLOAT_EQ (bar.width(), 8.0f) << c.number;
        EXPECT_FLOAT_EQ (bar.centerX(), track.centerX() + c.xOffset) << c.number;
        EXPECT_FLOAT_EQ (bar.top(), track.top()) << c.number;
        EXPECT_FLOAT_EQ (bar.bottom(), track.bottom()) << c.number;
    }

    // With the product's layout: the threshold track is 49 x 97 at (264, 110) (sketch 2 at
    // 250, 92), so in element units the track spans x 14 .. 63 and y 18 .. 115.
    QVRLevelMeter meter (2, QVRLevelMeter::kMonochrome);
    const float left = 14 + (49 - 8) / 2.0f;
    meter.level = 0.5f;
    EXPECT_EQ (drawnBar (meter), SkRect::MakeLTRB (left, 115 - 48.5f, left + 8, 115)) << "half fills from the bottom";
    meter.inverted = 1;
    meter.level = 0.25f; // t = 0.75
    EXPECT_EQ (drawnBar (meter), SkRect::MakeLTRB (left, 18, left + 8, 18 + 72.75f)) << "inverted fills from the top";
    meter.level = 1.0f; // t = 0: nothing
    EXPECT_TRUE (drawnBar (meter).isEmpty());

    // Horizontal bars run from the left edge, centred across the track.
    meter.inverted = 0;
    meter.orientation = 1;
    meter.level = 0.5f;
    EXPECT_EQ (drawnBar (meter), SkRect::MakeLTRB (14, 18 + 44.5f, 14 + 24.5f, 18 + 52.5f));
}

TEST (LevelMeter, ArcsAndRoundCapsGrowAlongTheTrack)
{
    QVRLevelMeter meter (2, QVRLevelMeter::kMonochrome);
    meter.orientation = 2;
    meter.level = 0.5f;
    SkCanvasRecorder recorder (200, 300);
    meter.drawBar (recorder.canvas());
    ASSERT_EQ (recorder.draws().size(), 1u);
    const auto arc = recorder.draws()[0];
    EXPECT_EQ (arc.kind, SkDrawCall::Kind::kDrawArc);
    EXPECT_EQ (arc.startAngle, 135.0f);
    EXPECT_EQ (arc.sweepAngle, 135.0f);
    EXPECT_EQ (arc.rect, SkRect::MakeXYWH (14 + 2, 18 + 2, 49 - 4, 97 - 4));
    EXPECT_EQ (arc.paint.getStrokeWidth(), 3.0f);
    EXPECT_TRUE (arc.paint.isAntiAlias());

    // Round caps: the full bar plus a cap of radius 4 beyond each end.
    meter.orientation = 0;
    meter.roundCaps = 1;
    meter.level = 1.0f;
    SkCanvasRecorder caps (200, 300);
    meter.drawBar (caps.canvas());
    SkRect all = SkRect::MakeEmpty();
    for (const auto& call : caps.draws())
        all.join (call.localBounds());
    EXPECT_NEAR (all.left(), 14 + 20.5f, 1.0e-4f);
    EXPECT_NEAR (all.right(), 14 + 28.5f, 1.0e-4f);
    EXPECT_NEAR (all.top(), 18 - 4, 1.0e-4f);
    EXPECT_NEAR (all.bottom(), 115 + 4, 1.0e-4f);
    EXPECT_EQ (caps.count (SkDrawCall::Kind::kDrawPath), 2);
}
} // namespace
