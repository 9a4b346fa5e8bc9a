/*
 * Tests the focus ring from its outline to its pixels: the path built for each shape, the
 * arithmetic that fits dashes to a length, and the result of a whole paint. Paint results are
 * checked in two ways, by reading alpha from a raster surface and by inspecting the recorded draw
 * call. Shapes are given in the owner's units, and painting shifts them by a margin of 8, so owner
 * y = -3 is canvas y = 5. The caller keeps the dash phase and passes it by reference; a paint
 * advances it by one step and draws with the advanced value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gui/toolkit/LMXFocusRingDrawing.h"
#include "platform/skia/core/SkCanvasRecorder.h"
#include "platform/skia/core/SkPathMeasure.h"
#include "platform/skia/core/SkSurface.h"

namespace juce
{
namespace
{

using Data = LMXFocusRing::Data;
namespace Ring = LMXFocusRingDrawing;

// Sets the geometry, visibility and an opaque red, and leaves dash, gap, stroke width and
// transform at the defaults of Data. The recording test depends on this, as it expects a dash of 4
// and a gap of 3 without setting them.
Data ring (int32_t shape, float x, float y, float w, float h, float radius = 0.0f, float outset = 3.0f)
{
    Data d (0);
    d.shape = shape;
    d.x = x;
    d.y = y;
    d.width = w;
    d.height = h;
    d.cornerRadius = radius;
    d.outset = outset;
    d.visible = true;
    d.colour = { 1.0f, 0.0f, 0.0f, 1.0f };
    return d;
}

// The vector is sized first because getPoints fills a buffer the caller provides. The points of a
// curve include its control point, not just its ends.
std::vector<SkPoint> pointsOf (const SkPath& path)
{
    std::vector<SkPoint> points (static_cast<size_t> (path.countPoints()));
    path.getPoints (points.data(), path.countPoints());
    return points;
}

std::vector<uint8_t> verbsOf (const SkPath& path)
{
    std::vector<uint8_t> verbs (static_cast<size_t> (path.countVerbs()));
    path.getVerbs (verbs.data(), path.countVerbs());
    return verbs;
}

// Skia's verb numbers; 2 is the quadratic curve, which these paths do not use.
constexpr uint8_t kMove = 0, kLine = 1, kConic = 3;

TEST (LMXFocusRingPath, RoundedRectangleGrowsByTheOutsetRadiiIncluded)
{
    const auto path = Ring::makePath (ring (0, 10, 20, 40, 16, 4, 3));
    const auto bounds = path.getBounds();
    EXPECT_FLOAT_EQ (bounds.left(), 7);
    EXPECT_FLOAT_EQ (bounds.top(), 17);
    EXPECT_FLOAT_EQ (bounds.right(), 53);
    EXPECT_FLOAT_EQ (bounds.bottom(), 39);

    // Perimeter of a 46 x 22 rectangle with corner radius 7: straight parts plus one circle.
    const float expected = 2 * (46 - 14) + 2 * (22 - 14) + 2 * float (M_PI) * 7;
    SkPathMeasure measure (path, false);
    // The bounds cannot show the corner radius, but the length can. With radius 7 it is 64 + 16 +
    // 43.98 = 123.98; had the radius stayed at 4 it would be 76 + 28 + 25.13 = 129.13.
    EXPECT_NEAR (measure.getLength(), expected, 0.01);
}

TEST (LMXFocusRingPath, RightBracketIsOpenOnTheLeft)
{
    // Unlike in the full rectangle, the radius here is not grown by the outset: the top line ends
    // at 10 + 40 + 3 - 4 = 49 and the curve reaches the side at x = 53. The open ends stay at x =
    // 10, without outset.
    const float x = 10, y = 20, w = 40, h = 16, r = 4, g = 3;
    const auto path = Ring::makePath (ring (2, x, y, w, h, r, g));

    // One move, three lines and two conics give 1 + 3 + 2 * 2 = 8 points, since each conic adds a
    // control point and an end point.
    EXPECT_EQ (verbsOf (path), (std::vector<uint8_t> { kMove, kLine, kConic, kLine, kConic, kLine }));
    const auto p = pointsOf (path);
    const std::vector<SkPoint> expected = {
        { x, y - g },
        { x + w + g - r, y - g },
        { x + w + g, y - g }, { x + w + g, y - g + r },
        { x + w + g, y + h + g - r },
        { x + w + g, y + h + g }, { x + w + g - r, y + h + g },
        { x, y + h + g },
    };
    // Must stop the test on a mismatch, because the loop indexes both lists by the length of the
    // first.
    ASSERT_EQ (p.size(), expected.size());
    for (size_t i = 0; i < p.size(); ++i)
        EXPECT_TRUE (p[i] == expected[i]) << "point " << i << " is (" << p[i].fX << ", " << p[i].fY << ")";
}

TEST (LMXFocusRingPath, TopAndBottomLinesAreTwoStrokes)
{
    const float x = 10, y = 20, w = 40, h = 16, g = 3;
    const auto path = Ring::makePath (ring (3, x, y, w, h, 0, g));
    EXPECT_EQ (verbsOf (path), (std::vector<uint8_t> { kMove, kLine, kMove, kLine }));
    const auto p = pointsOf (path);
    EXPECT_TRUE (p[0] == SkPoint::Make (x, y - g));
    EXPECT_TRUE (p[1] == SkPoint::Make (x + w + g, y - g));
    // The lower line sits 2 units further out than the outset alone: 20 + 16 + 3 + 2 = 41, against
    // 17 for the upper one. It runs from right to left, and both lines are extended on the right
    // only, from x = 10 to 53.
    EXPECT_TRUE (p[2] == SkPoint::Make (x + w + g, y + h + g + 2));
    EXPECT_TRUE (p[3] == SkPoint::Make (x, y + h + g + 2));
}

TEST (LMXFocusRingPath, StraightLineForShapeOneAndUnknownShapes)
{
    // Shape 1 is the diagonal from the top left corner to the bottom right one, (10, 20) to (50,
    // 36). The values 4 and -1 stand for numbers with no shape of their own, which fall back to
    // that line.
    for (int32_t shape : { 1, 4, -1 })
    {
        const auto path = Ring::makePath (ring (shape, 10, 20, 40, 16));
        EXPECT_EQ (verbsOf (path), (std::vector<uint8_t> { kMove, kLine })) << shape;
        const auto p = pointsOf (path);
        EXPECT_TRUE (p[0] == SkPoint::Make (10, 20)) << shape;
        EXPECT_TRUE (p[1] == SkPoint::Make (50, 36)) << shape << ": the outset plays no part";
    }
}

TEST (LMXFocusRingDashes, WholePeriodsCoverThePath)
{
    // The first four values are the input of fitDashes and the rest is what it must return. The
    // dash values of a solid case are left at zero and not compared.
    struct Case { float length, dash, gap, phase; bool dashed; float on, off, dashPhase; };
    const Case cases[] = {
        // 70 / 7 = 10 periods exactly: nothing stretched.
        { 70.0f, 4, 3, 0.0f, true, 4.0f, 3.0f, 0.0f },
        // 73.5 / 7 = 10.5 rounds away from zero to 11: squeezed by 73.5 / 77.
        { 73.5f, 4, 3, 0.0f, true, 4 * 73.5f / 77, 3 * 73.5f / 77, 0.0f },
        // 66.5 / 7 = 9.5 rounds to 10: squeezed by 66.5 / 70.
        { 66.5f, 4, 3, 0.0f, true, 4 * 66.5f / 70, 3 * 66.5f / 70, 0.0f },
        // Exactly half a period is one period stretched to fit.
        { 3.5f, 4, 3, 0.0f, true, 2.0f, 1.5f, 0.0f },
        // Shorter than half a period: solid.
        { 3.4f, 4, 3, 0.0f, false, 0, 0, 0 },
        { 0.0f, 4, 3, 0.0f, false, 0, 0, 0 },
        // The phase is a fraction of one stretched period.
        { 70.0f, 4, 3, -0.5f, true, 4.0f, 3.0f, -3.5f },
        { 73.5f, 4, 3, -0.25f, true, 4 * 73.5f / 77, 3 * 73.5f / 77, -0.25f * 7 * 73.5f / 77 },
        // No period at all: solid rather than a division by zero.
        { 70.0f, 0, 0, 0.0f, false, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto d = Ring::fitDashes (c.length, c.dash, c.gap, c.phase);
        EXPECT_EQ (d.dashed, c.dashed) << "length " << c.length;
        if (! c.dashed)
            continue;
        EXPECT_FLOAT_EQ (d.on, c.on) << "length " << c.length;
        EXPECT_FLOAT_EQ (d.off, c.off) << "length " << c.length;
        EXPECT_FLOAT_EQ (d.phase, c.dashPhase) << "length " << c.length;
    }
}

TEST (LMXFocusRingDashes, PhaseMarchesOnePeriodEveryNinetyFrames)
{
    float phase = 0.0f;
    phase = Ring::advanceDashPhase (phase);
    EXPECT_FLOAT_EQ (phase, -1.0f / 90.0f);

    // The step above was the first, so the loop adds 399 to make 400 in all.
    for (int frame = 1; frame < 400; ++frame)
    {
        phase = Ring::advanceDashPhase (phase);
        // The phase stays above -1 and at most 0: a full period wraps back towards 0 instead of
        // piling up, which would cost precision in a ring that is shown for long.
        ASSERT_GT (phase, -1.0f) << frame;
        ASSERT_LE (phase, 0.0f) << frame;
    }
    // 400 frames = 4 periods and 40 frames.
    EXPECT_NEAR (phase, -40.0f / 90.0f, 1e-4);
}

//==============================================================================
// Pixels: the ring drawn on a raster surface.
class FocusRingPixels : public ::testing::Test
{
protected:
    static constexpr int width = 100, height = 60;

    // Each call starts from a new transparent surface and a phase of zero, so one test can draw
    // several rings in turn without traces of the last. The pixels and the save count are copied
    // out for the checks.
    void draw (const Data& d)
    {
        surface = SkSurface::MakeRasterN32Premul (width, height);
        surface->getCanvas()->clear (SK_ColorTRANSPARENT);
        float phase = 0.0f;
        Ring::paint (*surface->getCanvas(), d, phase);
        pixels.assign (size_t (width * height), 0);
        surface->readPixels (SkImageInfo::MakeN32Premul (width, height), pixels.data(), width * 4, 0, 0);
        saveCountAfter = surface->getCanvas()->getSaveCount();
    }

    // Skia's N32 pixels hold alpha in the top byte, whichever way round red and blue are.
    uint32_t alphaAt (int x, int y) const { return pixels[size_t (y * width + x)] >> 24; }

    // Number of separate covered runs along a row between two columns.
    int runsAlongRow (int y, int x0, int x1) const
    {
        int runs = 0;
        bool inside = false;
        for (int x = x0; x < x1; ++x)
        {
            // The threshold, 40 of 255, counts the faint antialiased rim of a dash as gap, so that
            // neighbouring dashes do not merge into one run.
            const bool covered = alphaAt (x, y) > 40;
            // A run is counted at its first covered pixel only: the row 0 1 1 0 1 gives 2.
            runs += covered && ! inside;
            inside = covered;
        }
        return runs;
    }

    sk_sp<SkSurface> surface;
    std::vector<uint32_t> pixels;
    int saveCountAfter = 0;
};

// A dash of 1000 against a path of under 500 units leaves the ring solid.
Data solid (int32_t shape)
{
    auto d = ring (shape, 0, 0, 40, 20, 0, 3);
    // The period becomes 1000, so a path shorter than 500 is under half a period and is not
    // dashed. The rectangle is 2 * (46 + 26) = 144 long. Pixel checks can then sample the line
    // without hitting a gap.
    d.dashLength = 1000;
    d.gapLength = 0;
    return d;
}

TEST_F (FocusRingPixels, SolidRectangleAtSixtyFivePercentOfTheAlpha)
{
    // Rectangle (-3, -3) to (43, 23) in owner units, +8 for the layer margin: (5, 5) to (51, 31).
    draw (solid (0));
    // A new canvas has a save count of 1, so the paint must have restored every save it made.
    EXPECT_EQ (saveCountAfter, 1);
    // 65 percent of 255 is 165.75, hence 166. The top edge lies at y = 5, on the border between
    // rows 4 and 5, so the stroke covers both rows evenly.
    for (auto [x, y] : { std::pair { 28, 4 }, { 28, 5 }, { 4, 18 }, { 51, 18 }, { 28, 31 } })
        EXPECT_NEAR (alphaAt (x, y), 166, 3) << x << ", " << y;
    EXPECT_EQ (alphaAt (28, 18), 0u) << "inside is not filled";
    // Three rows below the top edge is already clear, which limits how thick the stroke can be.
    EXPECT_EQ (alphaAt (28, 8), 0u);
    EXPECT_EQ (alphaAt (60, 18), 0u);
}

TEST_F (FocusRingPixels, FourShapes)
{
    // Right bracket: top, right side, bottom; nothing on the left edge.
    draw (solid (2));
    EXPECT_GT (alphaAt (28, 5), 100u);
    EXPECT_GT (alphaAt (51, 18), 100u);
    EXPECT_GT (alphaAt (28, 31), 100u);
    // Column 5 is where the full rectangle has its left edge.
    EXPECT_EQ (alphaAt (5, 18), 0u);

    // Top and bottom lines: y = -3 and y = 20 + 3 + 2 in owner units, x from 0 to 43.
    draw (solid (3));
    EXPECT_GT (alphaAt (28, 5), 100u);
    // The lower line is at 20 + 3 + 2 = 25 in owner units, which is row 33 with the margin.
    EXPECT_GT (alphaAt (28, 33), 100u);
    EXPECT_EQ (alphaAt (51, 18), 0u);
    EXPECT_EQ (alphaAt (5, 18), 0u);

    // Straight line from (8, 8) to (48, 28): its middle is at (28, 18).
    draw (solid (1));
    EXPECT_GT (alphaAt (28, 18), 100u);
    EXPECT_EQ (alphaAt (28, 5), 0u);
}

TEST_F (FocusRingPixels, DashesBreakTheTopEdge)
{
    // The width is 67 because the line is extended by the outset on the right: 67 + 3 = 70, which
    // needs no stretching.
    auto d = ring (3, 0, 0, 67, 20, 0, 3);
    // The first line is 70 long: ten periods of 4 on and 3 off.
    d.strokeWidth = 2;
    draw (d);
    // The one phase step taken by the paint shifts the dashes by 7 / 90, about 0.08 units, too
    // little to change the count.
    EXPECT_EQ (runsAlongRow (5, 0, width), 10);
    EXPECT_EQ (runsAlongRow (5, 0, width), runsAlongRow (33, 0, width)) << "the second line fits the same way";
}

TEST_F (FocusRingPixels, InvisibleRingAndTransform)
{
    auto d = solid (0);
    d.visible = false;
    draw (d);
    for (auto a : pixels)
        ASSERT_EQ (a, 0u);

    d.visible = true;
    // The left edge moves from 5 to 25 and the right one from 51 to 71, so column 4, covered
    // before, must now be empty.
    d.transform = AffineTransform::translation (20, 0);
    draw (d);
    EXPECT_EQ (alphaAt (4, 18), 0u);
    EXPECT_GT (alphaAt (24, 18), 100u);
    EXPECT_GT (alphaAt (71, 18), 100u);
}


//==============================================================================
// Structure: one stroked path per ring, in the layer's frame, with the dash fitted to it.
TEST (LMXFocusRingRecording, OneDashedStrokeInTheOwnersFrame)
{
    SkCanvasRecorder recorder (100, 60);
    auto d = ring (0, 0, 0, 30, 10, 0, 3);
    d.colour = { 0.2f, 0.4f, 0.6f, 0.8f };
    d.strokeWidth = 1.5f;
    d.transform = AffineTransform::scale (2.0f);
    float phase = -0.5f;
    Ring::paint (*recorder.canvas(), d, phase);

    const auto draws = recorder.draws();
    ASSERT_EQ (draws.size(), 1u);
    const auto& call = draws[0];
    EXPECT_EQ (call.kind, SkDrawCall::Kind::kDrawPath);
    // The recorded path is the unscaled one: the ring's transform goes into the canvas matrix, so
    // dashes are fitted in the owner's units.
    EXPECT_TRUE (call.path == Ring::makePath (d));
    EXPECT_TRUE (call.paint.isAntiAlias());
    EXPECT_EQ (call.paint.getStyle(), SkPaint::kStroke_Style);
    EXPECT_FLOAT_EQ (call.paint.getStrokeWidth(), 1.5f);
    const auto c = call.paint.getColor4f();
    EXPECT_FLOAT_EQ (c.fR, 0.2f);
    EXPECT_FLOAT_EQ (c.fG, 0.4f);
    EXPECT_FLOAT_EQ (c.fB, 0.6f);
    EXPECT_FLOAT_EQ (c.fA, 0.65f * 0.8f);

    // Layer margin first, then the ring's own transform.
    EXPECT_TRUE (call.matrix == SkMatrix::MakeAll (2, 0, 8, 0, 2, 8, 0, 0, 1));

    // The 36 x 16 rectangle is 104 long: 104 / 7 = 14.86 -> 15 periods of 104 / 15.
    ASSERT_NE (call.paint.getPathEffect(), nullptr);
    SkScalar intervals[2] = {};
    SkPathEffect::DashInfo info;
    info.fIntervals = intervals;
    // Tells Skia how many intervals the array has room for; asADash writes the dash and the gap
    // into it.
    info.fCount = 2;
    ASSERT_EQ (call.paint.getPathEffect()->asADash (&info), SkPathEffect::kDash_DashType);
    // 15 periods of 7 would need 105 units, so each shrinks by 104 / 105: the dash becomes about
    // 3.96 and the gap about 2.97.
    const float stretch = 104.0f / 105.0f;
    EXPECT_NEAR (intervals[0], 4 * stretch, 1e-4);
    EXPECT_NEAR (intervals[1], 3 * stretch, 1e-4);
    const float period = 7 * stretch;
    const float expectedPhase = period * (-0.5f - 1.0f / 90.0f);
    // Skia may store the phase moved by whole periods, so only the remainder is compared. The ten
    // added periods keep the dividend positive, since fmod takes its sign from it.
    EXPECT_NEAR (std::fmod (info.fPhase - expectedPhase + 10 * period, period), 0.0f, 1e-3)
        << "phase after this frame's advance, up to whole periods";
    // The caller's variable carries the advanced phase on to the next frame; without that the
    // dashes would stand still.
    EXPECT_FLOAT_EQ (phase, -0.5f - 1.0f / 90.0f);

    EXPECT_EQ (recorder.canvas()->getSaveCount(), 1);
}

TEST (LMXFocusRingRecording, ShortPathIsSolidAndHiddenRingDrawsNothing)
{
    SkCanvasRecorder recorder (100, 60);
    // The diagonal of a 2 x 2 box is about 2.83 long, under the 3.5 that half a period of 7 needs
    // for dashes.
    auto d = ring (1, 0, 0, 2, 2);
    float phase = 0.0f;
    Ring::paint (*recorder.canvas(), d, phase);
    ASSERT_EQ (recorder.draws().size(), 1u);
    EXPECT_EQ (recorder.draws()[0].paint.getPathEffect(), nullptr) << "2.8 long: under half a period";

    // Drops the calls of the first paint, so anything found afterwards comes from the hidden ring.
    recorder.clear();
    d.visible = false;
    Ring::paint (*recorder.canvas(), d, phase);
    EXPECT_TRUE (recorder.calls().empty());
}

} // namespace
} // namespace juce
