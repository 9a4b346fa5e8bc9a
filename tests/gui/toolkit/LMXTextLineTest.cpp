// A line of shaped runs: runs follow each other on one baseline, the line is placed in a box
// by its alignment and scale, drawn only when ready, and through a layer only when faded.

#include "gui/toolkit/LMXTextHelpers.h"
#include "gui/toolkit/LMXTextLine.h"

#include "TextTestSupport.h"

#include "platform/skia/core/SkCanvasRecorder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace juce;

LMXTextStyle styleOf (LMXFontId id, float size, uint32_t colour = 0xFF000000)
{
    return LMXTextStyle (id, colour, 1, 0xFF111111, 0, size);
}

/** A value line as a control builds it: number, a quarter-size space, the unit glyph. */
std::unique_ptr<LMXTextLine> valueLine (int32_t alignment)
{
    auto line = std::make_unique<LMXTextLine>();
    line->runs.reserve (1);
    line->alignment = alignment;
    line->appendText ("2.00", styleOf (4, 17));
    line->appendText (" ", styleOf (4, 17 * 0.25f));
    line->appendText (LMXHelpers::unitToGlyphs ("kHz", 0).toStdString(), styleOf (4, 17, 0x99000000));
    line->ready = true;
    return line;
}

SkRect joinedBounds (const LMXTextLine& line)
{
    SkRect joined = SkRect::MakeEmpty();
    for (const auto& run : line.runs)
        joined.join (run.bounds);
    return joined;
}

TEST (LMXTextLineTest, RunsFollowEachOtherOnOneBaseline)
{
    LMXTextLine line;
    EXPECT_FALSE (line.ready);
    EXPECT_FLOAT_EQ (line.opacity, 1);
    EXPECT_FLOAT_EQ (line.width, 0);

    const float first = line.appendText ("-3.5", styleOf (5, 18));
    EXPECT_FLOAT_EQ (first, line.runs[0].bounds.width());
    EXPECT_FLOAT_EQ (line.runs[0].bounds.fLeft, 0);
    const float second = line.appendText ("", styleOf (4, 18)); // an empty run adds nothing
    EXPECT_FLOAT_EQ (second, first);
    const float third = line.appendText ("dB", styleOf (0, 12));
    EXPECT_FLOAT_EQ (third, first + line.runs[2].bounds.width());
    EXPECT_FLOAT_EQ (line.width, third);
    ASSERT_EQ (line.runs.size(), 3u);
    EXPECT_FLOAT_EQ (line.runs[2].bounds.fLeft, first) << "placed where the line ended";
    for (const auto& run : line.runs)
        EXPECT_FLOAT_EQ (run.bounds.fBottom, 0) << "one baseline";
    // Each run keeps its own style.
    EXPECT_EQ (line.runs[0].style.fontId, 5);
    EXPECT_FLOAT_EQ (line.runs[2].style.size, 12);
}

TEST (LMXTextLineTest, PlacementAlignsTheJoinedBoundsInTheBox)
{
    const float x = 10, y = 20, w = 100, h = 30;
    for (int32_t alignment : { 0, 1, 2, 3 })
        for (float scale : { 1.0f, 2.0f })
        {
            const auto line = valueLine (alignment);
            const auto b = joinedBounds (*line);
            const auto m = line->placementMatrix (x, y, w, h, scale);
            SCOPED_TRACE (std::to_string (alignment) + " x" + std::to_string (scale));
            EXPECT_FLOAT_EQ (m.getScaleX(), scale);
            EXPECT_FLOAT_EQ (m.getScaleY(), scale);
            EXPECT_FLOAT_EQ (m.getSkewX(), 0);
            EXPECT_FLOAT_EQ (m.getSkewY(), 0);
            // Where the line's bounds land in the box.
            const auto placed = m.mapRect (b);
            if (alignment == 1)
                EXPECT_NEAR (placed.fLeft, x, 1e-4);
            else if (alignment == 2)
                EXPECT_NEAR (placed.fRight, x + w, 1e-4);
            else
                EXPECT_NEAR (placed.centerX(), x + w / 2, 1e-4);
            EXPECT_NEAR (placed.centerY(), y + h / 2, 1e-4) << "always centred vertically";
            EXPECT_NEAR (placed.width(), b.width() * scale, 1e-4);
        }

    // Without runs the bounds count as zero: the origin goes to the box's centre (or edge).
    LMXTextLine empty;
    empty.alignment = 0;
    auto m = empty.placementMatrix (x, y, w, h, 2);
    EXPECT_FLOAT_EQ (m.getTranslateX(), x + w / 2);
    EXPECT_FLOAT_EQ (m.getTranslateY(), y + h / 2);
    empty.alignment = 2;
    EXPECT_FLOAT_EQ (empty.placementMatrix (x, y, w, h, 2).getTranslateX(), x + w);
}

TEST (LMXTextLineTest, DrawsEveryRunThroughThePlacementOnlyWhenReady)
{
    auto line = valueLine (2);
    line->ready = false;
    SkCanvasRecorder recorder (200, 60);
    line->draw (recorder.canvas(), 10, 20, 100, 30, 1);
    EXPECT_TRUE (recorder.calls().empty()) << "a line being filled draws nothing";

    line->ready = true;
    line->draw (recorder.canvas(), 10, 20, 100, 30, 2);
    const auto draws = recorder.draws();
    ASSERT_EQ (draws.size(), 3u);
    const auto placement = line->placementMatrix (10, 20, 100, 30, 2);
    for (size_t i = 0; i < draws.size(); ++i)
    {
        EXPECT_EQ (draws[i].matrix, placement) << i;
        EXPECT_FLOAT_EQ (draws[i].origin.fX, line->runs[i].bounds.fLeft) << i << ": at its shaped place";
        EXPECT_FLOAT_EQ (draws[i].origin.fY, 0) << i;
    }
    EXPECT_EQ (draws[2].paint.getColor(), 0x99000000u);
    // The canvas is left as it was found.
    EXPECT_EQ (recorder.canvas()->getSaveCount(), 1);
    EXPECT_TRUE (recorder.canvas()->getTotalMatrix().isIdentity());
    EXPECT_EQ (recorder.count (SkDrawCall::Kind::kSaveLayer), 0) << "opacity 1 needs no layer";

    line->draw (nullptr, 0, 0, 10, 10, 1); // no canvas, no crash
}

TEST (LMXTextLineTest, AFadedLineGoesThroughOneLayerOfItsOpacity)
{
    struct Case
    {
        float opacity;
        uint8_t alpha; // the opacity as an 8-bit colour alpha
    };
    for (const Case c : { Case { 0.5f, 128 }, Case { 0.0f, 0 }, Case { 0.999f, 255 }, Case { 0.3f, 77 } })
    {
        auto line = valueLine (0);
        line->opacity = c.opacity;
        SkCanvasRecorder recorder (200, 60);
        line->draw (recorder.canvas(), 0, 0, 120, 40, 1);
        SCOPED_TRACE (c.opacity);
        ASSERT_EQ (recorder.count (SkDrawCall::Kind::kSaveLayer), 1);
        const auto& layer = *std::find_if (recorder.calls().begin(), recorder.calls().end(),
                                           [] (const auto& call) { return call.kind == SkDrawCall::Kind::kSaveLayer; });
        ASSERT_TRUE (layer.hasPaint);
        EXPECT_EQ (layer.paint.getAlpha(), c.alpha);
        EXPECT_EQ (recorder.canvas()->getSaveCount(), 1);
    }

    // In pixels: half the coverage of the opaque line.
    auto line = valueLine (0);
    skia_test::Raster opaque (200, 60), faded (200, 60);
    line->draw (opaque.canvas(), 0, 0, 120, 40, 1);
    line->opacity = 0.5f;
    line->draw (faded.canvas(), 0, 0, 120, 40, 1);
    EXPECT_NEAR (faded.alphaSum(), opaque.alphaSum() * 128 / 255, opaque.alphaSum() * 0.02);
}

} // namespace
