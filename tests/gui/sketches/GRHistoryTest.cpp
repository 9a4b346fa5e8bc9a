// The gain-reduction history on a clock stepped by hand: settings, the value smoother, the
// return to the idle value, scrolling, the automatic lower bound, the curve and the grid with
// its level steps, labels, fades and time ticks. Also the guard against a NaN gain value and
// the grid's levels that would lie below the graph.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "dsp/MeterData.h"
#include "gui/sketches/QVRGRHistory.h"
#include "platform/skia/core/SkCanvasRecorder.h"
#include "support/ManualClock.h"

namespace
{
using H = QVRGRHistory;
// One frame of a 60 Hz display in milliseconds, about 16.67, the same length as the 1/60 s that
// frame() passes to advanceFrame.
constexpr double kFrameMs = 1000.0 / 60.0;

/** The product's settings. */
H::Settings productSettings()
{
    // With the automatic lower bound off, the range stays at the -24 to 0 dB given here. The
    // half-line inset of a 1-unit line is what puts 0 dB at y 0.5 instead of 0, and many expected
    // values below rest on that.
    return { { H::kLineWidth, 1.0f },
             { H::kDuration, 2.0f },
             { H::kAutoLowerBound, false },
             { H::kBorderLines, false },
             { H::kLevelGrid, true },
             { H::kLevelLabels, false },
             { H::kValueRange, QVRRange<float> { -24.0f, 0.0f } },
             { H::kFillMode, H::FillMode::ToLevel },
             { H::kLineInset, H::LineInset::HalfLineWidth } };
}

// The history reads its time from the manual clock, so nothing scrolls, ramps or goes idle until a
// test advances that clock. The canvas is 126 by 56 units throughout.
class GRHistory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock.advanceMs (10000.0);
        // The -36 to 0 dB range given here is replaced by the product's -24 to 0 dB in the next
        // statement.
        history = std::make_unique<QVRGRHistory> (1, true, QVRRange<float> { -36.0f, 0.0f }, clock);
        history->applySettings (productSettings());
    }

    // Feeds one gain value as the meter would. The smoother takes its new target and duration at
    // once, but the shown value moves with the next frame, so a test has to call frame() to see an
    // effect.
    void send (float db)
    {
        SharedMeterTypes::DataPoint<float> point;
        point.value = db;
        history->consume (point);
    }

    /** One frame 1/60 s after the last. */
    void frame()
    {
        // The clock must move before advanceFrame, because the scrolling distance comes from the
        // clock and not from the nominal 1/60 s argument.
        clock.advanceMs (kFrameMs);
        history->advanceFrame (1.0f / 60.0f);
    }

    /** The grid layer's recorded calls at a scale of 1. */
    std::vector<SkDrawCall> gridCalls()
    {
        SkCanvasRecorder recorder (126, 56);
        // Drawing the grid is not passive: each call also moves a running highlight fade on by one
        // step, so the number of calls matters in the fade test.
        history->drawGrid (recorder.canvas());
        return recorder.draws();
    }

    // Declared before the history, which is handed this clock in SetUp, so that the history is
    // destroyed first.
    qvr_test::ManualClock clock;
    std::unique_ptr<QVRGRHistory> history;
};

//==============================================================================
TEST_F (GRHistory, TheProductsRangeLeavesHalfALineAtTheTop)
{
    EXPECT_EQ (history->getValueRange().min, -24.0f);
    ASSERT_TRUE (history->getDisplayRange().isValid());
    EXPECT_FLOAT_EQ (history->getDisplayRange().value.min, -24.0f);
    // Half a line is 0.5 units, and the 24 dB span takes the other 55.5 of the 56 units, so the
    // top gains 0.5 x 24 / 55.5 = 0.2162 dB.
    EXPECT_NEAR (history->getDisplayRange().value.max, 0.5 * 24.0 / 55.5, 1.0e-6) << "0.2162 dB";
    EXPECT_EQ (history->getTopClamp(), 0.5f);

    // 0 dB at y 0.5: a 1-unit line there is fully visible; values below -24 dB on the edge.
    frame();
    // Screen points are x and y pairs with the newest point first, so two floats are one point and
    // index 1 is the newest y.
    ASSERT_EQ (history->getScreenPoints().size(), 2u);
    EXPECT_NEAR (history->getScreenPoints()[1], 0.5f, 1.0e-5f);
    // Unclamped, -40 dB would land at 56 + 56 x 16 / 24.2162 = 93. Ten frames are twice the five
    // that a move towards more reduction takes, so the ramp is over when y is read.
    send (-40.0f);
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_NEAR (history->getScreenPoints()[1], 56.0f, 1.0e-5f);

    // The fill's straight edge lies on the 0 dB line.
    EXPECT_NEAR (history->getFillBaseline()[0].y(), 0.5f, 1.0e-5f);
    EXPECT_NEAR (history->getFillBaseline()[1].y(), 0.5f, 1.0e-5f);
}

TEST_F (GRHistory, MoreReductionIsFollowedWithinATwelfthOfASecondAndLessWithinTwelveUnitsOfScrolling)
{
    frame();
    send (-12.0f);
    // A smooth step (3t^2 - 2t^3) over 5 frames, from rest.
    for (int k = 1; k <= 5; ++k)
    {
        frame();
        const double t = 0.2 * k;
        // For example, frame 2 has t = 0.4 and a step of 0.48 - 0.128 = 0.352, which gives -4.224
        // dB. The last frame must land on the target itself.
        const double expected = k < 5 ? -12.0 * (3.0 * t * t - 2.0 * t * t * t) : -12.0;
        EXPECT_NEAR (history->getShownValue(), expected, 1.0e-4) << "frame " << k;
        send (-12.0f); // the same target again changes nothing
    }
    EXPECT_EQ (history->getShownValue(), -12.0f);

    // Less reduction follows within 2 x 12 / 126 s: 11.4 frames, so it lands on the 12th.
    send (-6.0f);
    EXPECT_NEAR (history->getSmoother().duration, 24.0f / 126.0f, 1.0e-6f);
    for (int k = 1; k <= 12; ++k)
    {
        frame();
        send (-6.0f);
        // The value must stay between its start and its target, so an overshoot in either
        // direction fails.
        EXPECT_GE (history->getShownValue(), -12.0f);
        EXPECT_LE (history->getShownValue(), -6.0f);
        if (k < 12)
        {
            EXPECT_LT (history->getShownValue(), -6.0f) << "frame " << k;
        }
    }
    EXPECT_EQ (history->getShownValue(), -6.0f);
}

TEST_F (GRHistory, WithoutDataTheCurveReturnsToTheIdleValue)
{
    frame();
    send (-10.0f);
    // Fourteen frames are 233 ms, long enough for the five-frame ramp to -10 dB to finish but
    // short of the idle limit.
    for (int i = 0; i < 14; ++i) // just under 0.25 s
        frame();
    EXPECT_EQ (history->getShownValue(), -10.0f) << "still within a quarter second of the data";
    EXPECT_EQ (history->getSmoother().target, -10.0f);

    frame(); // 0.25 s and a little: the clock counts whole nanoseconds of 1/60 s
    EXPECT_EQ (history->getSmoother().target, 0.0f);
    EXPECT_EQ (history->getSmoother().duration, 0.25f);
    // The return takes 0.25 s, or 15 frames. The frame that set the idle target already made the
    // first step, which leaves 14.
    for (int i = 0; i < 14; ++i)
        frame();
    EXPECT_EQ (history->getShownValue(), 0.0f) << "back at 0 dB within 15 frames";
}

TEST_F (GRHistory, PointsScrollAcrossTheWidthInTheDurationAndOneStaysBeyondTheEdge)
{
    history->advanceFrame (1.0f / 60.0f); // the first frame takes the fallback
    frame();
    ASSERT_EQ (history->getHistory().size(), 2u);
    EXPECT_NEAR (history->getHistory()[1].x, 126.0f / 120.0f, 1.0e-4f) << "dt / 2 s x 126 units";
    EXPECT_EQ (history->getHistory()[0].x, 0.0f) << "new points enter on the left";

    // Crossing 126 units at 1.05 per frame takes 120 frames, so 200 more are enough for old points
    // to be dropped. One is kept past the edge so that the curve reaches it.
    for (int i = 0; i < 200; ++i)
        frame();
    const auto& points = history->getHistory();
    const auto beyond = std::count_if (points.begin(), points.end(), [] (const H::Point& p) { return p.x > 126.0f; });
    EXPECT_EQ (beyond, 1);
    EXPECT_GT (points.back().x, 126.0f);
    // At 1.05 units apart, the 121st point falls on 126 itself, where rounding decides whether it
    // counts as beyond. The bounds leave room for either outcome.
    EXPECT_GE (points.size(), 120u);
    EXPECT_LE (points.size(), 123u);
    EXPECT_EQ (history->getFillBaseline()[0].x(), points.back().x);
    EXPECT_EQ (history->getFillBaseline()[1].x(), 0.0f);

    // A frame that came late moves everything by its real time.
    const float before = points[1].x;
    // A late frame of 100 ms moves points by 0.1 / 2 x 126 = 6.3 units although advanceFrame is
    // still told 1/60 s. It also adds a point at the front, so the old index 1 is read at index 2.
    clock.advanceMs (100.0);
    history->advanceFrame (1.0f / 60.0f);
    EXPECT_NEAR (history->getHistory()[2].x, before + 0.1f / 2.0f * 126.0f, 1.0e-3f);
}

TEST_F (GRHistory, TheAutomaticLowerBoundFollowsTheLowestValueWithinItsLimits)
{
    // Settings that are not in the map keep their values, so a test names just the ones it
    // changes.
    history->applySettings ({ { H::kAutoLowerBound, true } });
    frame();
    send (-40.0f);
    // Twenty seconds let the bound settle and the older points scroll out of the 2 s window. The
    // value is sent again every frame because a quarter second without data would start the return
    // to idle.
    for (int i = 0; i < 60 * 20; ++i)
    {
        frame();
        send (-40.0f);
    }
    EXPECT_NEAR (history->getValueRange().min, -41.0f, 0.01f) << "the lowest value less 1 dB";

    for (int i = 0; i < 60 * 20; ++i)
    {
        frame();
        send (-70.0f);
    }
    // The lowest value less 1 dB would be -71, so the limit decides and the bound stops exactly on
    // it.
    EXPECT_EQ (history->getValueRange().min, -48.0f) << "no lower than the limit";

    // New limits apply by the next frame without a slow approach: the bound goes from -48 straight
    // to -30.
    history->applySettings ({ { H::kAutoLowerBoundRange, QVRRange<float> { -30.0f, -20.0f } } });
    frame();
    EXPECT_EQ (history->getValueRange().min, -30.0f);
}

TEST_F (GRHistory, SettingsThatChangeNothingHaveNoEffect)
{
    frame();
    frame();
    // Clears the marks left by the two frames, so a mark found later can only come from the
    // settings applied next.
    for (auto& layer : history->getLayers())
        layer.dirtyState = 0;

    history->applySettings (productSettings());
    // kLineWidth holds a float, so a bool is dropped without an exception and the stored 1.0
    // stays.
    history->applySettings ({ { H::kLineWidth, true } }); // another alternative: ignored
    EXPECT_EQ (history->getLayers()[1].dirtyState, 0);
    EXPECT_EQ (history->setting<float> (H::kLineWidth), 1.0f);
    EXPECT_EQ (history->getHistory().size(), 2u);

    history->applySettings ({ { H::kIdleValue, -1.0f } });
    EXPECT_TRUE (history->getHistory().empty()) << "a new idle value clears the history";
    // A new idle value is shown at once, with no ramp from the old one.
    EXPECT_EQ (history->getShownValue(), -1.0f);
    frame();
    history->applySettings ({ { H::kScrollDirection, H::ScrollDirection::RightToLeft } });
    EXPECT_TRUE (history->getHistory().empty());
    frame();
    EXPECT_EQ (history->getHistory()[0].x, 126.0f) << "new points enter on the right";

    try
    {
        // The exception for key 25 does not undo the fill level stored before it, so a caller that
        // catches it is left with part of its settings applied.
        history->applySettings ({ { H::kFillLevel, -3.0f }, { 25, 1.0f } });
        FAIL() << "an unknown key";
    }
    catch (const std::out_of_range& e)
    {
        // The text is compared exactly, including the two spaces after the colon.
        EXPECT_STREQ (e.what(), "map::at:  key not found");
    }
    EXPECT_EQ (history->setting<float> (H::kFillLevel), -3.0f) << "the keys before it were stored";
    // Reading a setting as the wrong type throws, whereas writing the wrong type, as above, is
    // ignored.
    EXPECT_THROW (history->setting<bool> (H::kFillLevel), std::runtime_error);
}

TEST_F (GRHistory, NonFiniteGainValuesAreIgnored)
{
    // A broken block's NaN between good values: the curve goes on as if it were not there.
    frame();
    // A good value comes first in each round, so a bad one that got through would replace the
    // target before the frame is computed. Twenty rounds are well beyond the five-frame ramp.
    for (int i = 0; i < 20; ++i)
    {
        send (-6.0f);
        send (std::numeric_limits<float>::quiet_NaN());
        send (-std::numeric_limits<float>::infinity());
        frame();
    }
    EXPECT_EQ (history->getShownValue(), -6.0f);
    EXPECT_EQ (history->getSmoother().target, -6.0f);
    for (const float v : history->getScreenPoints())
        ASSERT_TRUE (std::isfinite (v));

    // The argument's type is checked at run time: a buffer meter compiles here but ends in
    // bad_cast.
    SharedMeterTypes::QVRAudioBufferMeter<float> wrong (1, 4);
    EXPECT_THROW (history->consume (wrong), std::bad_cast);
}

//==============================================================================
TEST (GRHistoryGrid, LevelStepsForSpanAndHeight)
{
    struct Case
    {
        // The step follows the dB per unit of height and not the span alone: 12 dB over 30 units
        // gets the same step of 10 as 24 dB over 56.
        float span, height, step;
    };
    // r = ceil (span / (f H / 18)), then the nearer of 3 and 5 times a power of two.
    for (const Case& c : { Case { 24, 56, 10 }, Case { 36, 56, 12 }, Case { 6, 56, 2 }, Case { 9, 56, 3 }, Case { 48, 56, 20 },
                           Case { 200, 56, 80 }, Case { 12, 30, 10 }, Case { 1, 56, 1 } })
        EXPECT_EQ (QVRGRHistory::levelStep (c.span, c.height), c.step) << c.span << " over " << c.height;

    // Trailing zeros are dropped and six significant digits kept, which is why 1234567 turns to
    // exponent form.
    for (const auto& [value, text] : { std::pair { -10.0, "-10" }, std::pair { -7.5, "-7.5" }, std::pair { 0.25, "0.25" },
                                       std::pair { 1.0, "1" }, std::pair { 1234567.0, "1.23457e+06" } })
        EXPECT_EQ (QVRGRHistory::formatNumber (value), text);
}

TEST_F (GRHistory, TheProductsGridIsTheMinus10TicksAndNothingOutsideTheGraph)
{
    frame();
    const auto calls = gridCalls();
    ASSERT_EQ (calls.size(), 2u) << "left and right ticks only";
    // -10 dB at 56 - 56 x 10.2162 / 24.2162 = 23.6, on a whole pixel: 24. 0 dB lies within 10
    // units of the top, -20 dB within 10 of the bottom, and -30 dB (69.9) below the graph.
    EXPECT_EQ (calls[0].path.getBounds(), SkRect::MakeLTRB (0, 24, 6, 24));
    // The right-hand ticks mirror the left ones: 6 units long, ending on the 126 edge. Their
    // bounds have no height because the lines are horizontal.
    EXPECT_EQ (calls[1].path.getBounds(), SkRect::MakeLTRB (120, 24, 126, 24));
    EXPECT_EQ (calls[0].paint.getColor(), 0xFF949494u) << "light style grid grey";
    EXPECT_EQ (calls[0].paint.getStrokeWidth(), 1.0f);

    history->darkStyle = true;
    // With -23 dB at the bottom, -10 dB moves to 24.6 and -20 dB to 48.8, still within 10 units of
    // the lower edge, so there are again just two calls.
    history->applySettings ({ { H::kValueRange, QVRRange<float> { -23.0f, 0.0f } } });
    frame();
    const auto dark = gridCalls();
    ASSERT_EQ (dark.size(), 2u);
    EXPECT_EQ (dark[0].paint.getColor(), 0xFF6B6B6Bu);
}

TEST_F (GRHistory, EveryLevelOfTheGridLiesInsideTheGraph)
{
    struct Case
    {
        QVRRange<float> range;
        bool labels;
        // For the range from -36 dB the step is 12 and the span 36.3243 dB, so -12 dB lies at 19.0
        // and -24 dB at 37.5, drawn on pixel 38.
        std::vector<float> tickYs;
        int labelCount;
    };
    // y (L) = 56 - 56 (L - min) / (max - min), with max raised by half a line (1 unit wide).
    const Case cases[] = {
        { { -24, 0 }, false, { 24 }, 0 },
        { { -24, 0 }, true, { 24 }, 0 },     // -10 is not a labelled level, -20 is too low
        { { -36, 0 }, false, { 19, 38 }, 0 }, // -48 dB would lie at 74.5
        { { -36, 0 }, true, { 19 }, 1 },      // -24 dB is labelled and gets a full line instead
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.range.min << (c.labels ? " with labels" : ""));
        history->applySettings ({ { H::kValueRange, c.range }, { H::kLevelLabels, c.labels } });
        frame();
        SkCanvasRecorder recorder (126, 56);
        history->drawGrid (recorder.canvas());

        std::vector<float> ticks;
        int labels = 0;
        for (const auto& call : recorder.draws())
        {
            const SkRect bounds = call.localBounds();
            EXPECT_GE (bounds.top(), 0.0f) << call.name();
            EXPECT_LE (bounds.bottom(), 56.0f) << call.name();
            if (call.kind == SkDrawCall::Kind::kDrawTextBlob)
                ++labels;
            // Ticks on the right start at x 120 and fail the last condition, so each level is
            // counted once.
            if (call.kind == SkDrawCall::Kind::kDrawPath && call.paint.getStrokeWidth() == 1.0f && call.path.getBounds().left() == 0.0f)
            {
                // Room for eight ticks of two points each. getPoints returns the path's full count
                // even when it is larger than the array, so a case with more ticks needs a bigger
                // one.
                SkPoint points[16];
                const int n = call.path.getPoints (points, 16);
                for (int i = 0; i < n; i += 2)
                    ticks.push_back (points[i].y());
            }
        }
        EXPECT_EQ (ticks, c.tickYs);
        EXPECT_EQ (labels, c.labelCount);
    }
}

TEST_F (GRHistory, HighlightsJumpBeforeTheFirstDrawingAndFadeAfter)
{
    frame();
    history->applySettings ({ { H::kHighlightLevelGrid, true } });
    auto& fade = history->getLevelFade();
    EXPECT_TRUE (fade.running.load());
    EXPECT_EQ (fade.progress.load(), 1.0f) << "no fade before the grid was drawn";
    gridCalls();
    EXPECT_EQ (history->getLevelHighlight(), 1.0f);

    // Drawn once: a change now fades over 30 frames.
    int finished = 0;
    struct Counter : LMXSignals::Trackable
    {
        int* n;
        void hit() { ++*n; }
    } counter;
    counter.n = &finished;
    fade.finished.connect (&counter, &Counter::hit);
    // Drawing is what runs the fade, so this loop ends the first one. The finished signal comes
    // with the drawing after that.
    while (fade.running.load())
        gridCalls();
    gridCalls();
    EXPECT_EQ (finished, 1) << "the drawing after the stop tells";

    history->applySettings ({ { H::kHighlightLevelGrid, false } });
    EXPECT_EQ (fade.progress.load(), 0.0f);
    EXPECT_TRUE (history->getLayers()[0].needsRedraw()) << "the grid is redrawn while it fades";
    float expected = 1.0f;
    int drawings = 0;
    // The limit of 100 keeps a fade that never stops from hanging the test.
    while (fade.running.load() && drawings < 100)
    {
        // Read before drawing, because gridCalls() moves the progress on and the expected value
        // depends on the state the drawing started from.
        const bool moving = fade.progress.load() < 1.0f;
        const auto calls = gridCalls();
        ++drawings;
        // Each step keeps exp(-1/6) = 0.8465 of the distance to the target, giving 0.8465, then
        // 0.7165, and about 0.0067 after 30 steps. The approach never reaches 0 by itself, so the
        // last drawing sets it.
        if (moving)
            expected = 0.0f + std::exp (-1.0f / 6.0f) * (expected - 0.0f);
        else
            expected = 0.0f;
        EXPECT_NEAR (history->getLevelHighlight(), expected, 1.0e-5f) << "drawing " << drawings;
    }
    EXPECT_EQ (drawings, 31) << "30 steps of 1/30, then the stop";
    EXPECT_FALSE (history->getLayers()[0].needsRedraw());
}

TEST_F (GRHistory, TheTimeGridLabelsEveryHalfSecondOfTwo)
{
    history->applySettings ({ { H::kTimeGrid, true }, { H::kLevelGrid, false } });
    frame();
    SkCanvasRecorder recorder (126, 56);
    history->drawGrid (recorder.canvas());

    // Duration 2: minor ticks every 0.25 s, labels at 0.5, 1 and 1.5 s (at x = 126 t / 2).
    std::vector<float> labelCentres;
    const SkDrawCall* ticks = nullptr;
    // Kept in a local because ticks points into it and is used after the loop.
    const auto draws = recorder.draws();
    for (const auto& call : draws)
    {
        if (call.kind == SkDrawCall::Kind::kDrawTextBlob)
            labelCentres.push_back (call.localBounds().centerX());
        if (call.kind == SkDrawCall::Kind::kDrawPath)
            ticks = &call;
    }
    ASSERT_EQ (labelCentres.size(), 3u);
    // The expected centres are 32.5, 63.5 and 95.5. The tolerance of 6 is well below the spacing
    // of about 31, so a label cannot pass for its neighbour.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR (labelCentres[i], std::round (126.0f * 0.5f * (float) (i + 1) / 2.0f) + 0.5f, 6.0f);
    ASSERT_NE (ticks, nullptr);
    SkPoint points[32];
    const int n = ticks->path.getPoints (points, 32);
    // Ticks run from 0.25 to 1.75 s, with none at the two edges, and all share one path with two
    // points each.
    EXPECT_EQ (n, 14) << "seven ticks";
    EXPECT_EQ (points[0].x(), 16.0f) << "0.25 s at 15.75, on a whole pixel";
    EXPECT_EQ (points[0].y(), 50.0f) << "a minor tick is 6 units long";
    // Points 2 and 3 belong to the second tick, at 0.5 s, which starts on the bottom edge and goes
    // up to 53.
    EXPECT_EQ (points[2].y(), 56.0f) << "a labelled tick is 3 units long";
    EXPECT_EQ (points[3].y(), 53.0f);
}

TEST_F (GRHistory, TheCurveIsFilledToTheZeroLineAndStrokedInTheGraphsColour)
{
    frame();
    send (-12.0f);
    // Twenty frames are longer than the quarter second before the idle return, so the newest
    // points are already rising again. The -12 dB stretch is still in the history and sets the
    // lowest point of the path.
    for (int i = 0; i < 20; ++i)
        frame();
    SkCanvasRecorder recorder (126, 56);
    history->drawCurve (recorder.canvas());
    const auto draws = recorder.draws();
    ASSERT_EQ (draws.size(), 2u);

    const SkColor teal = SkColorSetARGB (255, 0, 136, 150);
    EXPECT_EQ (draws[0].paint.getStyle(), SkPaint::kFill_Style);
    // 0.3 x 255 = 76.5, rounded up to an alpha of 77.
    EXPECT_EQ (draws[0].paint.getColor(), SkColorSetA (teal, 77)) << "the colour at 0.3";
    EXPECT_NEAR (draws[0].path.getBounds().top(), 0.5f, 1.0e-4f) << "filled up to the 0 dB line";
    EXPECT_EQ (draws[1].paint.getStyle(), SkPaint::kStroke_Style);
    EXPECT_EQ (draws[1].paint.getStrokeWidth(), 1.0f);
    EXPECT_EQ (draws[1].paint.getColor(), teal);
    // -12 dB is 12 dB above the bottom of a 24.2162 dB span, so y is 56 - 27.75 = 28.25. As y
    // grows downwards, the deepest reduction is the bottom of the bounds.
    const float y12 = 56.0f - 56.0f * 12.0f / (24.0f + 0.5f * 24.0f / 55.5f);
    EXPECT_NEAR (draws[1].path.getBounds().bottom(), y12, 1.0e-3f);
}
} // namespace
