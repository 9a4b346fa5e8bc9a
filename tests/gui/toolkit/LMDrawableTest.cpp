// Drawing elements turned into drawables and painted: theme fallback, the shadow that replaces
// the fill, effects and their precedence, hiding by parameter, the list's opacity layer, and
// elements that are not well formed.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gui/toolkit/LMDrawable.h"
#include "platform/skia/SkiaTestSupport.h"
#include "platform/skia/core/SkCanvasRecorder.h"
#include "platform/skia/effects/SkBlurMask.h"

namespace juce
{
namespace
{
using json = nlohmann::json;
using Kind = SkDrawCall::Kind;

/** A closed square from (x0, y0) to (x1, y1). */
json square (float x0, float y0, float x1, float y1)
{
    // The verb numbers are SkPath's own: 0 moves, 1 draws a line, 5 closes, so four points serve
    // one move and three lines, and the close takes none. The bounds stay 0, 0, 622, 346 whatever
    // corners are passed, which lets a test tell stored bounds from bounds worked out from the
    // points.
    return { { "sk_pts", { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } } },
             { "sk_verbs", { 0, 1, 1, 1, 5 } },
             { "bounds", { 0, 0, 622, 346 } } };
}

// Takes the element by value, so the caller's json is untouched and calls can be nested to give
// one element both a "default" and a "dark" style. A key that is already there is overwritten.
json withStyle (json element, const char* key, json style)
{
    element[key] = std::move (style);
    return element;
}

// Runs the same check that a list applies before it keeps an element, so a typo in a test's json
// shows up as a message here and not as a puzzling drawable later. It has to be EXPECT: gtest's
// ASSERT macros return without a value and don't compile in a function that returns one.
LMDrawable build (const json& element, const std::string& theme = "default")
{
    EXPECT_EQ (LMDrawable::checkElement (element), "");
    return LMDrawable::fromElement (element, theme);
}

// Gives -1 when the paint has no mask filter or one that is not a blur. No real blur has a
// negative sigma, so a comparison with an expected sigma then fails cleanly.
float blurSigma (const SkPaint& paint)
{
    SkMaskFilter::BlurRec rec;
    if (paint.getMaskFilter() == nullptr || ! paint.getMaskFilter()->asABlur (&rec))
        return -1.0f;
    return rec.fSigma;
}

//==============================================================================
TEST (LMDrawable, ThemeKeyFallsBackToDefault)
{
    const auto both = withStyle (withStyle (square (0, 0, 10, 10), "default", { { "fill", { "f", 0xFF111111u } } }),
                                 "dark", { { "fill", { "f", 0xFF222222u } } });
    const auto lightOnly = withStyle (square (0, 0, 10, 10), "default", { { "fill", { "f", 0xFF333333u } } });
    // The stroke is given only here, so the stroked flag shows that the whole dark style was read
    // and not just its fill.
    const auto darkOnly = withStyle (square (0, 0, 10, 10), "dark",
                                     { { "fill", { "f", 0xFF444444u } }, { "stroke", { 0xFF555555u, 1 } } });
    // The element is held by reference, so the json objects above must outlive the table. A fill
    // of 0 stands for no fill.
    struct Case
    {
        const char* name;
        const json& element;
        int theme;
        uint32_t fill;
        bool stroked;
    };
    // The fallback runs one way: a missing "dark" reads "default", but a missing "default" does
    // not read "dark" and leaves the drawable without fill or stroke. Theme numbers 2 and -1 end
    // up at the default style too.
    const Case cases[] = {
        { "both, light", both, 0, 0xFF111111u, false },
        { "both, dark", both, 1, 0xFF222222u, false },
        { "both, theme 2 reads default", both, 2, 0xFF111111u, false },
        { "both, theme -1 reads default", both, -1, 0xFF111111u, false },
        { "light only, dark", lightOnly, 1, 0xFF333333u, false },
        { "dark only, light: no style at all", darkOnly, 0, 0u, false },
        { "dark only, dark", darkOnly, 1, 0xFF444444u, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto d = build (c.element, themeKeyFor (c.theme));
        EXPECT_EQ (d.fillColour, c.fill);
        EXPECT_EQ (d.strokeColour.isValid(), c.stroked);
    }
    EXPECT_EQ (themeKeyFor (1), "dark");
    EXPECT_EQ (themeKeyFor (0), "default");
}

TEST (LMDrawable, ShadowColourRadiusAndClipFromTheStyle)
{
    struct Case
    {
        double alpha;
        uint32_t colour;
        double radius;
        json clip;
        uint32_t expectedColour;
        int32_t expectedRadius;
        std::array<int32_t, 4> expectedClip;
    };
    // The alpha argument is clamped to 0..1 and replaces the alpha inside the colour: 0x12FF8040
    // with 0.5 becomes 0x80FF8040. On a 0 to 255 scale, 0.3 is 76.5 and must give 76, while 0.5 is
    // 127.5 and must give 128, so neither plain truncation nor rounding halves up meets both rows.
    // Radius and clip are cut towards zero: 1.5 becomes 1 and -3.7 becomes -3, not -4.
    const Case cases[] = {
        { 0.3, 0xFF000000u, 4, { 502.0, 0.0, 120.0, 324.0 }, 0x4C000000u, 4, { 502, 0, 120, 324 } },
        { 1.5, 0xFF000000u, 4, { 0, 0, 1, 1 }, 0xFF000000u, 4, { 0, 0, 1, 1 } },
        { -1.0, 0xFF000000u, 4, { 0, 0, 1, 1 }, 0x00000000u, 4, { 0, 0, 1, 1 } },
        { 0.5, 0x12FF8040u, 1.5, { 10.9, -3.7, 5.5, 6.99 }, 0x80FF8040u, 1, { 10, -3, 5, 6 } },
        { 1.0, 0x00102030u, 0, { 0, 0, 1, 1 }, 0xFF102030u, 0, { 0, 0, 1, 1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.alpha);
        // The shadow array is read by position: radius, alpha, clip rectangle, colour. The opaque
        // fill is there to show that the shadow displaces it.
        const auto element = withStyle (square (0, 0, 10, 10), "default",
                                        { { "fill", { "f", 0xFF000000u } },
                                          { "shadow", { c.radius, c.alpha, c.clip, c.colour } } });
        const auto d = build (element);
        // Stops the test when there is no shadow, because the lines below read its value.
        ASSERT_TRUE (d.shadow.isValid());
        EXPECT_EQ (d.shadow.get().colour, c.expectedColour);
        EXPECT_EQ (d.shadow.get().radius, c.expectedRadius);
        // The style has no field for an offset, so the shadow lies exactly under the shape.
        EXPECT_EQ (d.shadow.get().offsetX, 0);
        EXPECT_EQ (d.shadow.get().offsetY, 0);
        EXPECT_EQ (std::vector<int32_t> (d.shadowClip, d.shadowClip + 4),
                   std::vector<int32_t> (c.expectedClip.begin(), c.expectedClip.end()));
        EXPECT_EQ (d.fillColour, 0u) << "a shadow never comes with a solid fill";
    }
}

TEST (LMDrawable, ShadowDrawsOnlyTheSilhouetteInsideItsRectangleAndTheOutline)
{
    // The shadow's rectangle ends at x = 40, the middle of the square, so one drawing has a part
    // with shadow and a part without.
    const auto element = withStyle (square (20, 20, 60, 60), "default",
                                    { { "fill", { "f", 0xFF000000u } },
                                      { "stroke", { 0xFF0000FFu, 1 } },
                                      { "shadow", { 4, 0.3, { 0, 0, 40, 80 }, 0xFF000000u } } });
    const auto d = build (element);

    skia_test::Raster raster (80, 80);
    // The recorder is set on the raster's canvas before anything is drawn, so a single draw gives
    // both the list of calls and the pixels to check.
    SkCanvasRecorder recorder (raster.canvas());
    d.draw (raster.canvas());

    const auto& calls = recorder.calls();
    // An ASSERT, since the calls are indexed below. Their order matters: save, clip and restore
    // enclose the shadow alone, so the outline that follows is not cut off at the rectangle.
    ASSERT_EQ (calls.size(), 5u);
    EXPECT_EQ (calls[0].kind, Kind::kSave);
    EXPECT_EQ (calls[1].kind, Kind::kClipRect);
    EXPECT_EQ (calls[1].rect, SkRect::MakeLTRB (0, 0, 40, 80));
    EXPECT_TRUE (calls[1].antiAlias);
    EXPECT_EQ (calls[2].kind, Kind::kDrawPath);
    EXPECT_EQ (calls[2].paint.getColor(), 0x4C000000u);
    EXPECT_EQ (calls[2].paint.getStyle(), SkPaint::kFill_Style);
    // Half of the shadow radius goes into Skia's conversion: radius 4 gives ConvertRadiusToSigma
    // (2), about 1.65.
    EXPECT_FLOAT_EQ (blurSigma (calls[2].paint), SkBlurMask::ConvertRadiusToSigma (2.0f));
    EXPECT_EQ (calls[3].kind, Kind::kRestore);
    EXPECT_EQ (calls[4].kind, Kind::kDrawPath);
    EXPECT_EQ (calls[4].paint.getStyle(), SkPaint::kStroke_Style);
    EXPECT_EQ (calls[4].paint.getColor(), 0xFF0000FFu);
    EXPECT_EQ (calls[4].paint.getMaskFilter(), nullptr);

    // Inside the square and the rectangle: the shadow's alpha, not the opaque fill. Inside the
    // square but right of the rectangle: nothing at all.
    EXPECT_NEAR (raster.alpha (30, 40), 0x4C, 2);
    // x = 50 is inside the square but ten pixels past the rectangle's right edge, so any alpha
    // here would mean that the clip was lost or that the solid fill was drawn.
    EXPECT_EQ (raster.alpha (50, 40), 0);
    // The one pixel wide stroke is centred on y = 20 and covers about half of this pixel row,
    // hence a limit of 100 and not a value near 255.
    EXPECT_GT (raster.at (50, 20).b, 100) << "the outline is drawn everywhere";
}

TEST (LMDrawable, ShakeBeatsDash)
{
    const auto dashed = withStyle (square (0, 0, 50, 50), "default",
                                   { { "stroke", { 0xFF000000u, 1 } }, { "dash", { { 4, 2 }, 1 } } });
    // The shake sits on the element itself, beside the styles, while the dash is part of a style.
    // Both are present here, so the result shows which one wins.
    auto shaken = dashed;
    shaken["shake"] = { 5, 2 };

    const auto dash = build (dashed);
    ASSERT_NE (dash.pathEffect, nullptr);
    // No interval buffer is supplied, so asADash reports the count and the phase but copies no
    // lengths.
    SkPathEffect::DashInfo info;
    EXPECT_EQ (dash.pathEffect->asADash (&info), SkPathEffect::kDash_DashType);
    EXPECT_EQ (info.fCount, 2);
    EXPECT_EQ (info.fPhase, 1.0f);

    const auto shake = build (shaken);
    ASSERT_NE (shake.pathEffect, nullptr);
    EXPECT_EQ (shake.pathEffect->asADash (nullptr), SkPathEffect::kNone_DashType);
    SkPath jittered;
    // A horizontal line has bounds of zero height, so any height after filtering comes from points
    // being displaced. This is needed as well as the dash check above, which says only what the
    // effect is not.
    ASSERT_TRUE (shake.pathEffect->filterPath (&jittered, SkPath().moveTo (0, 10).lineTo (100, 10)));
    EXPECT_GT (jittered.getBounds().height(), 0.0f) << "the line's points move off it";
}

TEST (LMDrawable, GradientIsDrawnWithoutBlurOrPathEffect)
{
    auto element = withStyle (square (0, 0, 40, 40), "default",
                              { { "fill", { "g", { { 0xFFFF0000u, { 0, 0 } }, { 0xFF0000FFu, { 40, 0 } }, { 0xFF00FF00u, { 9, 9 } } } } },
                                { "dash", { { 4, 2 }, 0 } } });
    element["blur"] = { 6 };
    const auto d = build (element);
    EXPECT_EQ (d.fillColour, 0u);
    ASSERT_NE (d.fillShader, nullptr);
    // The drawable still stores both effects. It is draw() that leaves them out for a gradient, as
    // the recorded paint below shows.
    EXPECT_NE (d.maskFilter, nullptr);
    EXPECT_NE (d.pathEffect, nullptr);

    SkCanvasRecorder recorder (64, 64);
    d.draw (recorder.canvas());
    ASSERT_EQ (recorder.calls().size(), 1u);
    const auto& paint = recorder.calls()[0].paint;
    EXPECT_EQ (paint.getMaskFilter(), nullptr);
    EXPECT_EQ (paint.getPathEffect(), nullptr);
    // Skia multiplies a shader's output by the paint's alpha. The fill colour is 0 here, so a
    // paint that took its alpha from it would draw an invisible gradient.
    EXPECT_EQ (paint.getAlpha(), 255);
    SkShader::LinearGradientInfo gradient;
    ASSERT_NE (paint.getShader(), nullptr);
    ASSERT_TRUE (paint.getShader()->asLinearGradient (&gradient));
    EXPECT_EQ (gradient.points[0], (SkPoint { 0, 0 }));
    EXPECT_EQ (gradient.points[1], (SkPoint { 40, 0 }));
    ASSERT_EQ (gradient.colors.size(), 2u) << "stops beyond the first two are ignored";
    EXPECT_EQ (gradient.colors[0].toSkColor(), 0xFFFF0000u);
    EXPECT_EQ (gradient.colors[1].toSkColor(), 0xFF0000FFu);
    EXPECT_EQ (gradient.tileMode, SkTileMode::kClamp);
}

TEST (LMDrawable, SolidFillCarriesEffectsAndTheOutlineOnlyThePathEffect)
{
    auto element = withStyle (square (0, 0, 40, 40), "default",
                              { { "fill", { "f", 0xFF204060u } }, { "stroke", { 0xFF000000u, 2 } }, { "dash", { { 4, 2 }, 0 } } });
    element["blur"] = { 6 };
    const auto d = build (element);

    SkCanvasRecorder recorder (64, 64);
    d.draw (recorder.canvas());
    ASSERT_EQ (recorder.calls().size(), 2u);
    const auto& fill = recorder.calls()[0].paint;
    EXPECT_EQ (fill.getColor(), 0xFF204060u);
    EXPECT_EQ (fill.getStyle(), SkPaint::kFill_Style);
    EXPECT_TRUE (fill.isAntiAlias());
    // This conversion differs from the shadow's. By the shadow's rule, radius 6 would give
    // ConvertRadiusToSigma (3), about 2.23.
    EXPECT_FLOAT_EQ (blurSigma (fill), 2.0f) << "blur radius 6 is sigma 2";
    EXPECT_NE (fill.getPathEffect(), nullptr);
    const auto& stroke = recorder.calls()[1].paint;
    EXPECT_EQ (stroke.getStyle(), SkPaint::kStroke_Style);
    EXPECT_EQ (stroke.getStrokeWidth(), 2.0f);
    EXPECT_NE (stroke.getPathEffect(), nullptr);
    // The blur is for the fill only, so the outline stays sharp although it shares the dash.
    EXPECT_EQ (stroke.getMaskFilter(), nullptr);
    EXPECT_TRUE (stroke.isAntiAlias());
}

TEST (LMDrawable, PathFromPointsAndVerbs)
{
    struct Case
    {
        const char* name;
        json points;
        json verbs;
        int pointCount;
        int verbCount;
    };
    // In the first row move and line take one point each, quad two, cubic three and close none: 1
    // + 1 + 2 + 3 = 7 points for 5 verbs. In the other rows points and verbs don't fit together,
    // and the result is an empty path, not the part read so far. These elements still pass
    // checkElement, which build() expects.
    const Case cases[] = {
        { "move, line, quad, cubic, close", { { 0, 0 }, { 10, 0 }, { 10, 5 }, { 10, 10 }, { 5, 12 }, { 2, 12 }, { 0, 10 } },
          { 0, 1, 2, 4, 5 }, 7, 5 },
        { "a point too many", { { 0, 0 }, { 10, 0 }, { 3, 3 } }, { 0, 1 }, 0, 0 },
        { "a point too few", { { 0, 0 } }, { 0, 1 }, 0, 0 },
        { "conic without weights", { { 0, 0 }, { 10, 0 }, { 10, 10 } }, { 0, 3 }, 0, 0 },
        { "not starting with a move", { { 0, 0 }, { 10, 0 } }, { 1, 1 }, 0, 0 },
        { "unknown verb", { { 0, 0 } }, { 0, 9 }, 0, 0 },
        { "points without verbs", { { 0, 0 }, { 10, 0 } }, nullptr, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        json element = { { "sk_pts", c.points } };
        // A null in the table means that the key is left out, which is not the same as a key
        // holding null.
        if (! c.verbs.is_null())
            element["sk_verbs"] = c.verbs;
        const auto d = build (element);
        EXPECT_EQ (d.path.countPoints(), c.pointCount);
        EXPECT_EQ (d.path.countVerbs(), c.verbCount);
        EXPECT_EQ (d.path.getFillType(), SkPathFillType::kWinding);
    }
    // The corners run from 1 to 4, so bounds of 622 by 346 can only have been copied from the
    // element.
    const auto d = build (square (1, 2, 3, 4));
    EXPECT_EQ (std::vector<float> (d.bounds, d.bounds + 4), (std::vector<float> { 0, 0, 622, 346 }));
}

TEST (LMDrawable, ElementsThatAreNotWellFormedAreNamedAndSkipped)
{
    // Colours must be whole numbers from 0 to 4294967295, a gradient needs two stops with two
    // coordinates each, and numbers must fit their target: 1e12 is too large for a 32-bit radius
    // and 1e300 for a float. Verb 256 is refused here, whereas verb 9 in the path test passes the
    // check and yields an empty path. A bad "dark" style rules the element out even when the list
    // is built for "default".
    const json bad[] = {
        5,
        "element",
        json::array(),
        { { "default", 5 } },
        { { "default", { { "fill", "f" } } } },
        { { "default", { { "fill", { "f" } } } } },
        { { "default", { { "fill", { 7, 0xFF000000u } } } } },
        { { "default", { { "fill", { "f", "red" } } } } },
        { { "default", { { "fill", { "f", -1 } } } } },
        { { "default", { { "fill", { "f", 4294967296.0 } } } } },
        { { "default", { { "fill", { "f", 1.5 } } } } },
        { { "default", { { "fill", { "g", { { 0xFF000000u, { 0, 0 } } } } } } } },
        { { "default", { { "fill", { "g", { { 0xFF000000u, { 0, 0 } }, { 0xFF000000u, { 1 } } } } } } } },
        { { "default", { { "stroke", { 0xFF000000u } } } } },
        { { "default", { { "dash", { 4, 0 } } } } },
        { { "default", { { "shadow", { 4, 0.3, { 0, 0, 1 }, 0 } } } } },
        { { "default", { { "shadow", { 1e12, 0.3, { 0, 0, 1, 1 }, 0 } } } } },
        { { "default", { { "shadow", { 4, "0.3", { 0, 0, 1, 1 }, 0 } } } } },
        { { "dark", { { "fill", { "f", "dark red" } } } } },
        { { "sk_pts", { { 1 } } }, { "sk_verbs", { 0 } } },
        { { "sk_pts", "0 0 10 10" } },
        { { "sk_pts", { { 0, 0 } } }, { "sk_verbs", { 0, -1 } } },
        { { "sk_pts", { { 0, 0 } } }, { "sk_verbs", { 256 } } },
        { { "sk_pts", { { 0, 1e300 } } }, { "sk_verbs", { 0 } } },
        { { "bounds", { 0, 0, 622 } } },
        { { "shake", { 5 } } },
        { { "blur", json::array() } },
        { { "hideIfParametersVisible", { -1 } } },
        { { "hideIfParametersVisible", { "3" } } },
        { { "hideIfParametersVisible", 3 } },
    };
    const auto good = withStyle (square (0, 0, 10, 10), "default", { { "fill", { "f", 0xFF000000u } } });
    for (const auto& element : bad)
    {
        SCOPED_TRACE (element.dump());
        EXPECT_NE (LMDrawable::checkElement (element), "");
        LMDrawableList list;
        // The bad element comes first, so the good one is reached only if the loop skips the bad
        // one and carries on.
        EXPECT_NO_THROW (list = LMDrawableList::fromJSON (json::array ({ element, good }), "default", {}));
        EXPECT_EQ (list.size(), 1u) << "only the well-formed element is kept";
        // Builds again with the other theme and a parameter hidden. Only the absence of an
        // exception is checked.
        EXPECT_NO_THROW (LMDrawableList::fromJSON (json::array ({ element }), "dark", { 3 }));
    }

    // Odd but harmless: an unknown fill kind draws no fill, a colour written as a whole float
    // is a colour, the authoring tag is not looked at.
    const json fine[] = {
        { { "default", { { "fill", { "z", 0xFF000000u } } } } },
        { { "default", { { "fill", { "f", 4294440951.0 } } } }, { "tag", 12 } },
        json::object(),
    };
    for (const auto& element : fine)
        EXPECT_EQ (LMDrawable::checkElement (element), "") << element.dump();
    EXPECT_EQ (LMDrawable::fromElement (fine[0], "default").fillColour, 0u);
    // 4294440951 is 0xFFF7F7F7, which a double holds exactly, so nothing is lost on the way to the
    // 32-bit colour.
    EXPECT_EQ (LMDrawable::fromElement (fine[1], "default").fillColour, 0xFFF7F7F7u);
}

//==============================================================================
TEST (LMDrawableList, FromJSONOfArraysObjectsAndEverythingElse)
{
    const auto a = withStyle (square (0, 0, 10, 10), "default", { { "fill", { "f", 0xFF0000AAu } } });
    const auto b = withStyle (square (0, 0, 10, 10), "default", { { "fill", { "f", 0xFF0000BBu } } });

    EXPECT_TRUE (LMDrawableList::fromJSON (nullptr, "default", {}).empty());
    EXPECT_TRUE (LMDrawableList::fromJSON (5, "default", {}).empty());
    EXPECT_TRUE (LMDrawableList::fromJSON ("bg", "default", {}).empty());
    EXPECT_TRUE (LMDrawableList::fromJSON (json::array(), "default", {}).empty());

    // b is put before a, so sorting the array would be noticed. The two fills differ just to tell
    // the elements apart.
    const auto fromArray = LMDrawableList::fromJSON (json::array ({ b, a }), "default", {});
    ASSERT_EQ (fromArray.size(), 2u);
    EXPECT_EQ (fromArray.drawables[0].fillColour, 0xFF0000BBu);

    // An object gives its values in key order.
    const auto fromObject = LMDrawableList::fromJSON (json { { "z", b }, { "a", a } }, "default", {});
    ASSERT_EQ (fromObject.size(), 2u);
    EXPECT_EQ (fromObject.drawables[0].fillColour, 0xFF0000AAu);
    EXPECT_EQ (fromObject.drawables[1].fillColour, 0xFF0000BBu);
    EXPECT_EQ (fromObject.opacity, 1.0f);
}

TEST (LMDrawableList, HideIfParametersVisibleKeepsTheElementOnlyWhileAllAreHidden)
{
    struct Case
    {
        json listed;
        std::set<unsigned> hidden;
        bool kept;
    };
    // An element is kept when all the parameters it lists are in the hidden set. With 3 and 5
    // listed and only 3 hidden, 5 is still visible and the element goes. Extra hidden numbers make
    // no difference, and an empty list or a missing key (the null row) keeps the element.
    const Case cases[] = {
        { { 3 }, {}, false },
        { { 3 }, { 3, 4 }, true },
        { { 3 }, { 4 }, false },
        { json::array(), {}, true },
        { json::array(), { 1 }, true },
        { { 3, 5 }, { 3, 5, 7 }, true },
        { { 3, 5 }, { 3 }, false },
        { nullptr, {}, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.listed.dump() + " hidden " + std::to_string (c.hidden.size()));
        auto element = square (0, 0, 1, 1);
        if (! c.listed.is_null())
            element["hideIfParametersVisible"] = c.listed;
        EXPECT_EQ (LMDrawableList::fromJSON (json::array ({ element }), "default", c.hidden).size(), c.kept ? 1u : 0u);
    }
}

// Owners centre a label or a value name by the union of its drawables' stored bounds; a
// drawable without a size (a bare outline stored as 0 wide) must not pull that union to its
// origin.
TEST (LMDrawableList, DrawnBoundsJoinOnlyTheDrawablesWithASize)
{
    // The four stored numbers are x, y, width and height, not two corners.
    const auto withBounds = [] (float x, float y, float w, float h)
    {
        LMDrawable d;
        d.bounds[0] = x;
        d.bounds[1] = y;
        d.bounds[2] = w;
        d.bounds[3] = h;
        return d;
    };

    LMDrawableList list;
    EXPECT_TRUE (list.drawnBounds().isEmpty());

    list.drawables = { withBounds (2, 3, 10, 4), withBounds (0, 0, 0, 50), withBounds (40, 40, 5, 0), withBounds (5, 1, 2, 2) };
    // The first and last drawables span (2, 3) to (12, 7) and (5, 1) to (7, 3), which join to (2,
    // 1) to (12, 7). Counting the one without width would pull the corner to 0, 0 and the bottom
    // to 50; counting the one without height would push the right edge to 45.
    EXPECT_EQ (list.drawnBounds(), SkRect::MakeLTRB (2, 1, 12, 7));
}

TEST (LMDrawableList, OpacityOtherThanOneTakesALayer)
{
    struct Case
    {
        float opacity;
        int layerAlpha; // -1: no layer
    };
    // Alpha is the opacity times 255, rounded and clamped: 0.25 gives 63.75, so 64. Just 1.0 goes
    // without a layer; 0.999 rounds to 255 and 2.0 is clamped to 255, yet both take one. NaN
    // counts as fully transparent.
    const Case cases[] = {
        { 1.0f, -1 }, { 0.0f, 0 }, { 0.5f, 128 }, { 0.25f, 64 }, { 0.999f, 255 },
        { 2.0f, 255 }, { -1.0f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    auto list = LMDrawableList::fromJSON (
        json::array ({ withStyle (square (0, 0, 10, 10), "default", { { "fill", { "f", 0xFF000000u } } }) }), "default", {});
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.opacity);
        list.opacity = c.opacity;
        // A new recorder for each case starts the counts at zero, while the list is reused with
        // another opacity.
        SkCanvasRecorder recorder (16, 16);
        list.draw (recorder.canvas());
        // A fresh canvas has a save count of 1, so a layer that was not restored would leave 2.
        EXPECT_EQ (recorder.canvas()->getSaveCount(), 1) << "the canvas comes back as it was";
        // The path is drawn even at opacity 0; the layer's alpha does the hiding.
        EXPECT_EQ (recorder.count (Kind::kDrawPath), 1);
        EXPECT_EQ (recorder.count (Kind::kSaveLayer), c.layerAlpha < 0 ? 0 : 1);
        for (const auto& call : recorder.calls())
            if (call.kind == Kind::kSaveLayer)
                EXPECT_EQ (call.paint.getAlpha(), c.layerAlpha);
    }
}

TEST (LMDrawableList, FadedListIsDrawnWithTheLayersAlpha)
{
    // The second square covers the left half of the first, so x = 4 lies under two fills and x =
    // 12 under one.
    auto list = LMDrawableList::fromJSON (
        json::array ({ withStyle (square (0, 0, 16, 16), "default", { { "fill", { "f", 0xFF000000u } } }),
                       withStyle (square (0, 0, 8, 16), "default", { { "fill", { "f", 0xFF000000u } } }) }),
        "default", {});
    list.opacity = 0.5f;
    skia_test::Raster raster (16, 16);
    list.draw (raster.canvas());
    // Two opaque fills composited inside the layer, then faded once: 128, not 192.
    EXPECT_NEAR (raster.alpha (4, 8), 128, 1);
    // Fading each drawable by itself would also give 128 here, so it takes both pixels together to
    // show that the overlap leaves no visible step.
    EXPECT_NEAR (raster.alpha (12, 8), 128, 1);
}
} // namespace
} // namespace juce
