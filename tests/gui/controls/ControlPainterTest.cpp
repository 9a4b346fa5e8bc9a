#include "ControlTestSupport.h"

#include <cmath>

#include "platform/skia/core/SkCanvasRecorder.h"

using namespace juce;
using qvr_test::TestControl;

namespace
{
    using Painter = LMXControl::Painter;
    using Kind = SkDrawCall::Kind;

    class ControlPainter : public qvr_test::ControlTest
    {
    protected:
        /** One frame as the render thread runs it: paint, then advance the animations. */
        static void frame (Painter& painter, SkCanvas* canvas)
        {
            painter.paint (canvas);
            painter.advanceAnimations();
        }

        static std::vector<SkDrawCall> pathsWithAlpha (const SkCanvasRecorder& recorder, int strokeWidth)
        {
            std::vector<SkDrawCall> paths;
            for (const auto& call : recorder.calls())
                if (call.kind == Kind::kDrawPath && call.paint.getStrokeWidth() == static_cast<float> (strokeWidth))
                    paths.push_back (call);
            return paths;
        }

        static int count (const SkCanvasRecorder& recorder, Kind kind) { return recorder.count (kind); }

        static const SkDrawCall* firstLayer (const SkCanvasRecorder& recorder)
        {
            for (const auto& call : recorder.calls())
                if (call.kind == Kind::kSaveLayer)
                    return &call;
            return nullptr;
        }

        /** Frames until an animation started from 0 reaches progress 1, with the control's
            update between frames as the editor's timer runs it. */
        static int framesToEnd (TestControl& control, std::size_t index)
        {
            auto& animation = control.animation (index);
            SkCanvasRecorder recorder (200, 200);
            int frames = 0;
            while (animation.progress.load() < 1.0f && frames < 1000)
            {
                frame (*control.getPainter(), recorder.canvas());
                control.update (true);
                ++frames;
            }
            return frames;
        }
    };
}

//==============================================================================
TEST_F (ControlPainter, TheSevenAnimationsRunTheirFramesAndSignalTheirEnd)
{
    const auto control = makeControl (2);
    auto& painter = *control->getPainter();
    ASSERT_EQ (painter.animations.size(), 7u);

    // 60 frames per second: 150 ms is 9 frames, 500 ms 30, 90 ms 5.4, so 6.
    const int expectedFrames[] = { 9, 0, 9, 0, 9, 30, 6 };
    for (std::size_t i = 0; i < 7; ++i)
    {
        control->animation (i).start();
        EXPECT_EQ (framesToEnd (*control, i), expectedFrames[i]) << "animation " << i;
    }

    // The inactive and dimmed looks always jump.
    EXPECT_EQ (control->animation (Painter::inactiveAnimation).restartFromZero, 0);
    EXPECT_EQ (control->animation (Painter::dimmedAnimation).restartFromZero, 0);

    // The frame after the end marks it; the next update emits `finished` once and, with the
    // restart flag cleared by the updates, the animation stops.
    int finished = 0;
    auto& value = control->animation (Painter::valueAnimation);
    value.finished.connect ([&finished] { ++finished; });
    value.start();
    framesToEnd (*control, Painter::valueAnimation);
    SkCanvasRecorder recorder (200, 100);
    frame (painter, recorder.canvas());
    EXPECT_TRUE (value.finishedPending.load());
    EXPECT_FALSE (value.running.load());
    control->update (true);
    EXPECT_EQ (finished, 1);
    control->update (true);
    EXPECT_EQ (finished, 1);
}

TEST_F (ControlPainter, AFreshPainterStartsEveryAnimationAtItsEnd)
{
    const auto control = makeControl (5);
    Painter painter (*control, Painter::kNumAnimations, std::make_shared<const LMXParameterInfo> (kParameterInfoTable[5]), 0.3f);

    for (const auto& animation : painter.animations)
    {
        EXPECT_TRUE (animation.running.load());
        EXPECT_EQ (animation.progress.load(), 1.0f);
    }
    EXPECT_EQ (painter.animations[Painter::hoverAnimation].durationMs.load(), 500.0f);
    EXPECT_EQ (painter.dataMover.read().value, 0.3f);
}

//==============================================================================
TEST_F (ControlPainter, HoverMarksFadeInAtTheMarkerRectanglesCorners)
{
    const auto control = makeControl (2);
    auto& painter = *control->getPainter();
    control->mouseEnter (qvr_test::mouseEvent (*control, { 60, 20 }, {}, 1000));

    SkCanvasRecorder recorder (200, 100);
    frame (painter, recorder.canvas());
    const auto marks = pathsWithAlpha (recorder, 1);
    ASSERT_EQ (marks.size(), 4u);

    // One frame of 30: 1 - e^(-5/30) of the way to 1, times 0.65.
    const auto firstAlpha = static_cast<int> (std::lround ((1.0 - std::exp (-5.0 / 30.0)) * 0.65 * 255.0));
    for (const auto& mark : marks)
    {
        EXPECT_NEAR (SkColorGetA (mark.paint.getColor()), firstAlpha, 1);
        EXPECT_EQ (mark.paint.getColor() & 0xFFFFFF, 0x008896u);   // the record's light colour
        EXPECT_EQ (mark.paint.getStyle(), SkPaint::kStroke_Style);
        EXPECT_EQ (mark.path.countPoints(), 3);
    }

    // The marker rectangle of "Filter Freq" is (1.5, 2, 186.5, 64).
    EXPECT_EQ (marks[0].path.getBounds(), SkRect::MakeLTRB (1.5f, 2.0f, 6.5f, 8.0f));
    EXPECT_EQ (marks[1].path.getBounds(), SkRect::MakeLTRB (1.5f, 60.0f, 6.5f, 66.0f));
    EXPECT_EQ (marks[2].path.getBounds(), SkRect::MakeLTRB (183.0f, 60.0f, 188.0f, 66.0f));
    EXPECT_EQ (marks[3].path.getBounds(), SkRect::MakeLTRB (183.0f, 2.0f, 188.0f, 8.0f));

    // At the end of the 500 ms they stand at 0.65.
    for (int i = 0; i < 40; ++i)
        frame (painter, recorder.canvas());
    recorder.clear();
    frame (painter, recorder.canvas());
    EXPECT_EQ (SkColorGetA (pathsWithAlpha (recorder, 1).front().paint.getColor()), 166);

    // Switched off: no marks at all.
    control->setLanguage ({ LMXLanguage::English, 0 }, 0);
    recorder.clear();
    frame (painter, recorder.canvas());
    EXPECT_TRUE (pathsWithAlpha (recorder, 1).empty());
}

TEST_F (ControlPainter, TheLockMarkerShowsOnlyOnLockableLockedControls)
{
    const auto lockedPaths = [&] (uint32_t index)
    {
        const auto control = makeControl (index);
        control->setLanguage ({ LMXLanguage::English, 0 }, 0);   // no hover marks in the way
        control->setLocked (true);
        SkCanvasRecorder recorder (700, 400);
        control->getPainter()->paint (recorder.canvas());
        return pathsWithAlpha (recorder, 1);
    };

    const auto freq = lockedPaths (2);
    ASSERT_EQ (freq.size(), 1u);
    EXPECT_EQ (freq[0].paint.getColor(), 0x73808080u);   // a dark record colour: grey marks
    EXPECT_EQ (freq[0].path.getBounds(), SkRect::MakeWH (190, 68));

    const auto trim = lockedPaths (16);
    ASSERT_EQ (trim.size(), 1u);
    EXPECT_EQ (trim[0].paint.getColor(), 0x73FFFFFFu);   // white record: white marks

    EXPECT_TRUE (lockedPaths (0).empty());    // "Master On/Off"
    EXPECT_TRUE (lockedPaths (15).empty());   // the momentary "Reset Meters"
}

TEST_F (ControlPainter, LockMarkerTicksAndCornersFitTheMargin)
{
    // "Filter Freq": 190 x 68 with the sensitive rectangle (25, 0, 140, 58): margin 25, inset 6;
    // 21 ticks on each side (56 / 22), 70 along top and bottom (178 / 71), two nested corners
    // (5.5 and 3) of four polylines each.
    const auto path = Painter::makeLockMarkerPath (kParameterInfoTable[2]);
    EXPECT_EQ (path.countPoints(), (21 + 70) * 2 * 2 + 2 * 4 * 3);
    EXPECT_EQ (path.getBounds(), SkRect::MakeWH (190, 68));

    // "Master On/Off": 52 x 52 inside 3 on every side: inset 3, 18 spaces of 2.56 per edge, one
    // corner (2.5).
    const auto master = Painter::makeLockMarkerPath (kParameterInfoTable[0]);
    EXPECT_EQ (master.countPoints(), (17 + 17) * 2 * 2 + 1 * 4 * 3);

    // The alternative size replaces the control's.
    auto record = kParameterInfoTable[0];
    record.auxFlag = 1;
    record.auxRect = { 0, 0, 100, 52 };
    EXPECT_EQ (Painter::makeLockMarkerPath (record).getBounds(), SkRect::MakeWH (100, 52));
}

//==============================================================================
TEST_F (ControlPainter, TheLayerCarriesPulseAndDimExceptForStyleThree)
{
    const auto layerAlpha = [&] (const LMXParameterInfo& record, float dim, float pulseProgress) -> int
    {
        TestControl control (&parameter (static_cast<uint32_t> (record.index)), record, {});
        auto& painter = *control.getPainter();
        control.setLanguage ({ LMXLanguage::English, 0 }, 0);
        painter.dataMover.staging.dim = dim;
        painter.dataMover.publish();

        auto& pulse = painter.animations[Painter::pulseAnimation];
        pulse.running = pulseProgress >= 0.0f;
        pulse.progress = std::max (pulseProgress, 0.0f);

        SkCanvasRecorder recorder (300, 300);
        painter.paint (recorder.canvas());
        const auto* layer = firstLayer (recorder);
        return layer == nullptr ? -1 : layer->paint.getAlpha();
    };

    const auto& mix = kParameterInfoTable[5];
    EXPECT_EQ (layerAlpha (mix, 0.0f, -1.0f), -1);     // nothing to fade: no layer
    EXPECT_EQ (layerAlpha (mix, 1.0f, -1.0f), 102);    // 40 percent
    EXPECT_EQ (layerAlpha (mix, 0.5f, -1.0f), 179);    // 1 - 0.3
    EXPECT_EQ (layerAlpha (mix, 0.0f, 0.25f), 128);    // a quarter of the pulse: half
    EXPECT_EQ (layerAlpha (mix, 1.0f, 0.25f), 51);     // both
    EXPECT_EQ (layerAlpha (mix, 0.0f, 1.0f), -1);      // the pulse's end: sin (pi) is 0

    auto styleThree = mix;
    styleThree.controlStyle = 3;
    EXPECT_EQ (layerAlpha (styleThree, 1.0f, 0.25f), -1);

    auto partnered = mix;
    partnered.partnerIndex = 6;
    EXPECT_EQ (layerAlpha (partnered, 1.0f, -1.0f), -1);
}

TEST_F (ControlPainter, OwnColoursOnlyForTheStylesThatDrawInThem)
{
    const auto& autoGain = kParameterInfoTable[11];   // number control, style 1: its own colour
    EXPECT_EQ (Painter::resolveColour (autoGain, 0, false), 0xFF008896u);
    EXPECT_EQ (Painter::resolveColour (autoGain, 1, false), 0xFF72C9D6u);
    EXPECT_EQ (Painter::resolveColour (autoGain, 1, true), 0x0072C9D6u);

    const auto& freq = kParameterInfoTable[2];        // slider, style 0: white
    EXPECT_EQ (Painter::resolveColour (freq, 0, false), 0xFFFFFFFFu);
    EXPECT_EQ (Painter::resolveColour (freq, 1, true), 0x00FFFFFFu);

    auto outlined = freq;
    outlined.controlStyle = 1;
    EXPECT_EQ (Painter::resolveColour (outlined, 1, false), 0xFF07828Eu);

    // Record colours outside 0..1 are clamped.
    auto odd = autoGain;
    odd.lightColour = { -0.5f, 1.5f, 0.5f };
    EXPECT_EQ (Painter::recordColour (odd, 0), 0xFF00FF80u);
}
