// Paragraphs: when they build and lay out, the ellipsis, alignment in a rectangle, and drawing
// one whose text changed after its layout (a throw for direct calls, a skip for painters).

#include "gui/toolkit/LMXFonts.h"
#include "gui/toolkit/LMXParagraph.h"

#include "TextTestSupport.h"

#include "platform/skia/core/SkCanvasRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace juce;

// The defaults suit the tests where looks don't matter: font 0, justification 1 and size 14. Every
// other argument is fixed, so two calls with the same arguments give the same style; the width
// comparison in the rebuild test relies on that.
LMXTextStyle styleOf (LMXFontId id = 0, int32_t justification = 1, float size = 14)
{
    return LMXTextStyle (id, 0xFF202020, justification, 0xFF000000, 0, size);
}

/** Where the paragraph's glyphs were drawn from: the point paint was given. */
SkPoint paintedAt (const LMXParagraph& paragraph, int horizontal, int vertical, const SkRect& rect)
{
    // A fresh recorder for each call keeps earlier drawing out of the result.
    SkCanvasRecorder recorder (200, 100);
    paragraph.draw (recorder.canvas(), horizontal, vertical, rect);
    const auto draws = recorder.draws();
    // Only the first text draw is read, which is enough for text in a single style. Without any
    // draw the point is NaN, and a NaN fails every EXPECT_NEAR, so a paragraph that drew nothing
    // cannot pass as one drawn at the origin.
    return draws.empty() ? SkPoint { NAN, NAN } : draws.front().origin;
}

TEST (LMXParagraphTest, NothingHappensBeforeAResetOrWithoutText)
{
    LMXParagraph paragraph;
    EXPECT_TRUE (paragraph.empty);
    EXPECT_EQ (paragraph.justification, 1);
    EXPECT_FALSE (paragraph.laidOutWidth.isValid());

    // Text goes to the builder, and only reset makes one. Text added before that is dropped rather
    // than kept for later, so the paragraph still counts as empty.
    paragraph.addText ("ignored", styleOf());
    EXPECT_TRUE (paragraph.empty) << "no builder yet";
    paragraph.layout (100);
    EXPECT_EQ (paragraph.paragraph, nullptr);
    // The null canvas is deliberate: with no laid-out paragraph, draw has to return before it
    // touches the canvas.
    EXPECT_NO_THROW (paragraph.draw (nullptr, 1, 1, SkRect::MakeWH (100, 20)));

    paragraph.reset (false);
    ASSERT_NE (paragraph.builder, nullptr);
    // Now a builder exists but has no text, which is a different reason for layout to do nothing.
    // The width must stay unset too, or a later layout at 100 could take the paragraph as already
    // laid out.
    paragraph.layout (100);
    EXPECT_EQ (paragraph.paragraph, nullptr) << "an empty paragraph is not laid out";
    EXPECT_FALSE (paragraph.laidOutWidth.isValid());
}

TEST (LMXParagraphTest, ResetChoosesTheEllipsis)
{
    LMXParagraph paragraph;
    paragraph.reset (false);
    EXPECT_TRUE (paragraph.builder->getParagraphStyle().getEllipsis().isEmpty());
    paragraph.reset (true);
    EXPECT_STREQ (paragraph.builder->getParagraphStyle().getEllipsis().c_str(), "\xE2\x80\xA6");

    // Text that does not fit ends in the ellipsis on one line.
    paragraph.addText ("Preprocess Input Gain and everything after it", styleOf());
    // The text is far wider than 90, so the ellipsis has to cut it: one line, the line limit
    // reported as exceeded, and the cut line still within the 90 units.
    paragraph.layout (90);
    EXPECT_EQ (paragraph.paragraph->lineNumber(), 1u);
    EXPECT_TRUE (paragraph.paragraph->didExceedMaxLines());
    EXPECT_LE (paragraph.paragraph->getLongestLine(), 90.0f);

    // Without it, the text wraps.
    paragraph.reset (false);
    // Same text, style and width as above, so the extra lines can only come from the flag given to
    // reset.
    paragraph.addText ("Preprocess Input Gain and everything after it", styleOf());
    paragraph.layout (90);
    EXPECT_GT (paragraph.paragraph->lineNumber(), 1u);

    // A reset forgets text, layout and justification.
    paragraph.addText ("x", styleOf (0, 2));
    // The run just added had justification 2 and a layout from the call at 90 is still held, so
    // the values checked below come from this reset and not from a paragraph that never had
    // anything else.
    paragraph.reset (false);
    EXPECT_TRUE (paragraph.empty);
    EXPECT_EQ (paragraph.paragraph, nullptr);
    EXPECT_EQ (paragraph.justification, 1);
    EXPECT_FALSE (paragraph.laidOutWidth.isValid());
}

TEST (LMXParagraphTest, BuildsOnlyWhenTheWidthOrTheTextChanged)
{
    LMXParagraph paragraph;
    paragraph.reset (false);
    paragraph.addText ("Postprocess Output Gain", styleOf());
    paragraph.layout (200);
    // The address identifies the built paragraph: if it is the same after another layout call, the
    // old one was kept.
    const auto* first = paragraph.paragraph.get();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (paragraph.laidOutWidth.get(), 200.0f);

    paragraph.layout (200);
    EXPECT_EQ (paragraph.paragraph.get(), first) << "same width: nothing to do";

    paragraph.layout (150);
    const auto* second = paragraph.paragraph.get();
    EXPECT_NE (second, first);
    EXPECT_EQ (paragraph.laidOutWidth.get(), 150.0f);

    // Adding text invalidates the stored width. That is what makes the next layout at an unchanged
    // 150 build again, as layout compares nothing but the width.
    paragraph.addText (" 2", styleOf());
    EXPECT_FALSE (paragraph.laidOutWidth.isValid());
    paragraph.layout (150);
    EXPECT_NE (paragraph.paragraph.get(), second) << "new text: built again at the same width";
    // The unwrapped width must equal that of the whole string laid out in one piece. A rebuild
    // holding only the added " 2" would be much narrower.
    EXPECT_EQ (paragraph.paragraph->getMaxIntrinsicWidth(),
               text_test::paragraphWidth ("Postprocess Output Gain 2", styleOf())) << "with all the text";

    // NaN never equals itself: it always lays out.
    paragraph.layout (std::numeric_limits<float>::quiet_NaN());
    const auto* third = paragraph.paragraph.get();
    paragraph.layout (std::numeric_limits<float>::quiet_NaN());
    EXPECT_NE (paragraph.paragraph.get(), third);
}

TEST (LMXParagraphTest, TheLastStyleSetsTheLinesAlignment)
{
    // 2 means right and 1 means centre; everything else falls back to left, which 0 and the
    // out-of-range 7 both check.
    for (int32_t justification : { 0, 1, 2, 7 })
    {
        LMXParagraph paragraph;
        paragraph.reset (false);
        // The first run always asks for centre, so if the first style won instead of the last, the
        // cases 0, 2 and 7 would fail.
        paragraph.addText ("Glide ", styleOf (0, 1));
        paragraph.addText ("Time", styleOf (0, justification));
        EXPECT_EQ (paragraph.justification, justification);
        paragraph.layout (300);
        // "Glide " and "Time" are 6 + 4 = 10 characters, so the range covers the line. Two runs
        // can give more than one box; the line's edges are therefore the left of the first and the
        // right of the last.
        const auto boxes = paragraph.paragraph->getRectsForRange (0, 10, skia::textlayout::RectHeightStyle::kTight,
                                                                 skia::textlayout::RectWidthStyle::kTight);
        ASSERT_FALSE (boxes.empty());
        const float left = boxes.front().rect.fLeft, right = boxes.back().rect.fRight;
        SCOPED_TRACE (justification);
        if (justification == 2)
            EXPECT_NEAR (right, 300, 0.5);
        else if (justification == 1)
            EXPECT_NEAR ((left + right) / 2, 150, 0.5);
        else
            EXPECT_NEAR (left, 0, 0.5);
    }
}

TEST (LMXParagraphTest, DrawAlignsTheLaidOutWidthAndHeightInTheRectangle)
{
    LMXParagraph paragraph;
    paragraph.reset (false);
    paragraph.addText ("Lim/Sat", styleOf());
    paragraph.layout (80);
    const float height = paragraph.paragraph->getHeight();
    ASSERT_GT (height, 0);
    // If the line filled the layout, aligning by line length and aligning by laid-out width would
    // give the same points, and the cases below could not tell them apart.
    ASSERT_LT (paragraph.paragraph->getLongestLine(), 80.0f) << "the line is shorter than the layout";

    const SkRect rect = SkRect::MakeLTRB (0, 0, 100, 50);
    struct Case
    {
        int horizontal;
        int vertical;
        SkPoint expected;
    };
    // The first number places the layout across the rectangle and the second down it: 0 is the
    // start, 2 the end. Centring 80 units in 100 leaves (100 - 80) / 2 = 10 on the left.
    const Case cases[] = {
        { 2, 2, { 20, 50 - height } }, // right edge: 100 - 80, by the laid-out width
        { 0, 0, { 0, 0 } },
        { 1, 1, { 10, 25 - height / 2 } },
        { 5, -3, { 10, 25 - height / 2 } }, // anything else centres
        { 0, 2, { 0, 50 - height } },
        { 2, 0, { 20, 0 } },
    };
    for (const auto& c : cases)
    {
        const auto at = paintedAt (paragraph, c.horizontal, c.vertical, rect);
        EXPECT_NEAR (at.fX, c.expected.fX, 1e-4) << c.horizontal << ", " << c.vertical;
        EXPECT_NEAR (at.fY, c.expected.fY, 1e-4) << c.horizontal << ", " << c.vertical;
    }

    // The drawing offset moves it after alignment; the rectangle's origin counts.
    paragraph.drawingOffset = { 3, -4 };
    const auto moved = paintedAt (paragraph, 2, 2, SkRect::MakeXYWH (10, 20, 100, 50));
    EXPECT_NEAR (moved.fX, 10 + 20 + 3, 1e-4);
    EXPECT_NEAR (moved.fY, 20 + 50 - height - 4, 1e-4);
}

TEST (LMXParagraphTest, DrawingChangedTextThrowsForCallersAndIsSkippedForPainters)
{
    LMXParagraph paragraph;
    paragraph.reset (false);
    paragraph.addText ("Mix", styleOf());
    paragraph.layout (100);
    paragraph.addText (" 50%", styleOf()); // changed after its layout

    SkCanvasRecorder recorder (200, 100);
    // A try block rather than EXPECT_THROW, because the message is checked as well as the type.
    try
    {
        paragraph.draw (recorder.canvas(), 1, 1, SkRect::MakeWH (100, 30));
        ADD_FAILURE() << "drawing changed text must throw";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ (error.what(), "QVRChecked: value not valid");
    }
    // The check comes before any drawing, so the failed call leaves no half-drawn text on the
    // canvas.
    EXPECT_EQ (recorder.count (SkDrawCall::Kind::kDrawTextBlob), 0);

    // Painters and JUCE paint callbacks use the form that cannot throw (it logs an assertion
    // in debug builds).
    EXPECT_FALSE (paragraph.isLaidOut());
    // False tells the painter that nothing was drawn; the text count stays 0.
    EXPECT_FALSE (paragraph.drawIfLaidOut (recorder.canvas(), 1, 1, SkRect::MakeWH (100, 30)));
    EXPECT_EQ (recorder.count (SkDrawCall::Kind::kDrawTextBlob), 0);

    // The width is the same as before, yet this builds again because the added text had
    // invalidated it. Drawing works from here on.
    paragraph.layout (100);
    EXPECT_TRUE (paragraph.isLaidOut());
    EXPECT_TRUE (paragraph.drawIfLaidOut (recorder.canvas(), 1, 1, SkRect::MakeWH (100, 30)));
    EXPECT_GT (recorder.count (SkDrawCall::Kind::kDrawTextBlob), 0);
}

TEST (LMXParagraphTest, RunsTakeTheirFontsSizesAndColours)
{
    LMXParagraph paragraph;
    paragraph.reset (false);
    // The two runs differ in font, colour and size, so each needs a text draw of its own, and a
    // mix-up between them would show in the checks below.
    paragraph.addText ("8", LMXTextStyle (4, 0xFF0000FF, 1, 0, 0, 20));
    paragraph.addText ("9", LMXTextStyle (2, 0xFFFF0000, 1, 0, 0, 10));
    paragraph.layout (200);
    SkCanvasRecorder recorder (200, 100);
    paragraph.draw (recorder.canvas(), 0, 0, SkRect::MakeWH (200, 100));
    const auto draws = recorder.draws();
    // An ASSERT, since the lines after it index the second draw.
    ASSERT_EQ (draws.size(), 2u);
    EXPECT_EQ (draws[0].paint.getColor(), 0xFF0000FFu);
    EXPECT_EQ (draws[1].paint.getColor(), 0xFFFF0000u);
    const auto& numberRun = *draws[0].blob->runs()[0];
    const auto& textRun = *draws[1].blob->runs()[0];
    EXPECT_EQ (numberRun.font.getTypeface()->uniqueID(), getFontTypeface (4)->uniqueID());
    EXPECT_FLOAT_EQ (numberRun.font.getSize(), 20);
    EXPECT_EQ (textRun.font.getTypeface()->uniqueID(), getFontTypeface (2)->uniqueID());
    EXPECT_FLOAT_EQ (textRun.font.getSize(), 10);

    // Figures are tabular in paragraphs.
    EXPECT_FLOAT_EQ (text_test::paragraphWidth ("1111", LMXTextStyle (4, 0xFF000000, 1, 0, 0, 18)),
                     text_test::paragraphWidth ("0000", LMXTextStyle (4, 0xFF000000, 1, 0, 0, 18)));
}

} // namespace
