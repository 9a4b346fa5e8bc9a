/*
 * Turns JSON descriptions of vector artwork into prepared Skia paths and paint settings, and
 * replays them on a canvas. Building runs in two passes: checkElement tests the shape of an
 * element, then fromElement reads the values without testing them again, so the two must change
 * together. LMDrawableList::fromJSON joins the passes and drops elements that fail the check or
 * whose parameters are not all hidden. Drawing uses just the stored fields and no JSON; the list
 * wraps its drawables in one save and restore, with a layer when it is faded.
 */
#include "gui/toolkit/LMDrawable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/effects/SkBlurMask.h"
#include "platform/skia/effects/SkDashPathEffect.h"
#include "platform/skia/effects/SkDiscretePathEffect.h"
#include "platform/skia/effects/SkGradientShader.h"

namespace juce
{
namespace
{
    using json = nlohmann::json;

    //==============================================================================
    // Shape checks: what the builder below may read without a type error.

    /** A number that stays finite as a float. */
    bool isCoordinate (const json& v)
    {
        // NaN fails the comparison and is rejected along with infinities and values beyond float
        // range.
        return v.is_number() && std::abs (v.get<double>()) <= double (FLT_MAX);
    }

    /** A number that truncates to a 32-bit int. */
    bool isInt32Number (const json& v)
    {
        if (! v.is_number())
            return false;
        // The range is tested after truncation because truncated() cuts the fraction too:
        // 2147483647.9 passes as 2147483647, while 2147483648 fails.
        const auto t = std::trunc (v.get<double>());
        return t >= double (std::numeric_limits<int32_t>::min()) && t <= double (std::numeric_limits<int32_t>::max());
    }

    /** A whole number in 0..max (written as an integer or as a float with no fraction). */
    bool isWholeNumber (const json& v, double max)
    {
        // nlohmann counts unsigned numbers as integers as well, so they are handled first and read
        // at their full 64-bit range rather than through int64_t.
        if (v.is_number_unsigned())
            return double (v.get<uint64_t>()) <= max;
        if (v.is_number_integer())
            return v.get<int64_t>() >= 0 && double (v.get<int64_t>()) <= max;
        if (v.is_number_float())
        {
            const auto d = v.get<double>();
            return d >= 0.0 && d <= max && std::trunc (d) == d;
        }
        return false;
    }

    bool isColour (const json& v) { return isWholeNumber (v, double (std::numeric_limits<uint32_t>::max())); }

    // Extra entries beyond minimumCount are allowed but must pass entryCheck too. A minimum of 0
    // accepts an empty array.
    bool isNumberArray (const json& v, size_t minimumCount, bool (*entryCheck) (const json&) = isCoordinate)
    {
        return v.is_array() && v.size() >= minimumCount && std::all_of (v.begin(), v.end(), entryCheck);
    }

    // Unlike isNumberArray, this looks at the first two entries only, so a point may carry further
    // values of another type.
    bool isPoint (const json& v) { return v.is_array() && v.size() >= 2 && isCoordinate (v[0]) && isCoordinate (v[1]); }

    // Returns the first problem found, or an empty string. Each key is optional, but one that is
    // present must hold everything applyStyle reads from it.
    std::string checkStyle (const json& style, const char* themeKey)
    {
        const std::string where = std::string ("\"") + themeKey + "\" ";
        if (! style.is_object())
            return where + "is not an object";

        if (const auto fill = style.find ("fill"); fill != style.end())
        {
            // The emptiness test must come before the access to entry 0, which has no bounds
            // check. A kind other than "f" or "g" passes, and applyStyle then sets no fill for it.
            if (! fill->is_array() || fill->empty() || ! (*fill)[0].is_string())
                return where + "\"fill\" is not a list that starts with its kind";
            const auto& kind = (*fill)[0].get_ref<const std::string&>();
            if (kind == "f" && (fill->size() < 2 || ! isColour ((*fill)[1])))
                return where + "solid \"fill\" has no ARGB colour";
            if (kind == "g")
            {
                const auto isStop = [] (const json& s) { return s.is_array() && s.size() >= 2 && isColour (s[0]) && isPoint (s[1]); };
                // The first two stops are the only ones checked, matching applyStyle, which builds
                // its gradient from exactly those two.
                if (fill->size() < 2 || ! (*fill)[1].is_array() || (*fill)[1].size() < 2
                    || ! isStop ((*fill)[1][0]) || ! isStop ((*fill)[1][1]))
                    return where + "gradient \"fill\" needs two stops of colour and point";
            }
        }

        if (const auto stroke = style.find ("stroke"); stroke != style.end())
            if (! stroke->is_array() || stroke->size() < 2 || ! isColour ((*stroke)[0]) || ! isCoordinate ((*stroke)[1]))
                return where + "\"stroke\" is not [colour, width]";

        if (const auto dash = style.find ("dash"); dash != style.end())
            if (! dash->is_array() || dash->size() < 2 || ! isNumberArray ((*dash)[0], 0) || ! isCoordinate ((*dash)[1]))
                return where + "\"dash\" is not [[intervals], phase]";

        // The alpha needs only to be a number, since alphaByte limits it to 0..255; the radius and
        // clip entries are converted to int32_t and so need the range check.
        if (const auto shadow = style.find ("shadow"); shadow != style.end())
            if (! shadow->is_array() || shadow->size() < 4 || ! isInt32Number ((*shadow)[0]) || ! (*shadow)[1].is_number()
                || ! isNumberArray ((*shadow)[2], 4, isInt32Number) || ! isColour ((*shadow)[3]))
                return where + "\"shadow\" is not [radius, alpha, [x, y, width, height], colour]";

        return {};
    }

    //==============================================================================
    float toFloat (const json& v) { return static_cast<float> (v.get<double>()); }
    // The cast is defined only for values that passed isInt32Number. Negative values truncate
    // towards zero, so -2.7 gives -2.
    int32_t truncated (const json& v) { return static_cast<int32_t> (std::trunc (v.get<double>())); }
    // A double holds every 32-bit whole number exactly, so no colour bits are lost on the way; a
    // float would drop low bits.
    uint32_t toColour (const json& v) { return static_cast<uint32_t> (v.get<double>()); }

    /** Alpha 0..1 as a byte: the product in single precision, rounded to nearest with ties
        to even (0.3 gives 76, 0.5 gives 128). */
    uint32_t alphaByte (double alpha)
    {
        // Written as a negation so that NaN gives 0 as well.
        if (! (alpha > 0.0))
            return 0;
        if (alpha >= 1.0)
            return 255;
        return static_cast<uint32_t> (std::nearbyint (static_cast<float> (alpha) * 255.0f));
    }

    void applyStyle (LMDrawable& d, const json& style)
    {
        if (const auto fill = style.find ("fill"); fill != style.end())
        {
            const auto& kind = (*fill)[0].get_ref<const std::string&>();
            if (kind == "f")
            {
                d.fillColour = toColour ((*fill)[1]);
            }
            else if (kind == "g")
            {
                const auto& stops = (*fill)[1];
                const SkPoint points[2] = { { toFloat (stops[0][1][0]), toFloat (stops[0][1][1]) },
                                            { toFloat (stops[1][1][0]), toFloat (stops[1][1][1]) } };
                const SkColor colours[2] = { toColour (stops[0][0]), toColour (stops[1][0]) };
                // The null positions argument places the two colours at the ends of the line
                // between the points, and clamping extends each end colour beyond it.
                d.fillShader = SkGradientShader::MakeLinear (points, colours, nullptr, 2, SkTileMode::kClamp, 0, nullptr);
            }
        }

        if (const auto stroke = style.find ("stroke"); stroke != style.end())
        {
            d.strokeColour.set (toColour ((*stroke)[0]));
            d.strokeWidth = toFloat ((*stroke)[1]);
        }

        if (const auto dash = style.find ("dash"); dash != style.end())
        {
            std::vector<SkScalar> intervals;
            for (const auto& v : (*dash)[0])
                intervals.push_back (toFloat (v));
            // Skia returns null for an empty or odd-length interval list, in which case the
            // outline is drawn unbroken.
            d.pathEffect = SkDashPathEffect::Make (intervals.data(), static_cast<int> (intervals.size()), toFloat ((*dash)[1]));
        }

        // Must follow the fill step, because it clears fillColour; run earlier, the solid colour
        // would be set again. A gradient shader is kept and still painted.
        if (const auto shadow = style.find ("shadow"); shadow != style.end())
        {
            LMDrawable::Shadow s;
            s.radius = truncated ((*shadow)[0]);
            // The colour's own alpha byte is replaced by the separate alpha: 0xFF102030 with alpha
            // 0.5 becomes 0x80102030.
            s.colour = (toColour ((*shadow)[3]) & 0x00FFFFFFu) | (alphaByte ((*shadow)[1].get<double>()) << 24);
            d.shadow.set (s);
            for (int i = 0; i < 4; ++i)
                d.shadowClip[i] = truncated ((*shadow)[2][static_cast<size_t> (i)]);
            // The silhouette replaces the solid fill.
            d.fillColour = 0;
        }
    }
} // namespace

//==============================================================================
std::string LMDrawable::checkElement (const json& element)
{
    if (! element.is_object())
        return "the element is not an object";

    // Both styles are checked whichever theme is wanted, so a faulty "dark" style rejects the
    // element for the light theme as well.
    for (const char* key : { "default", "dark" })
        if (const auto style = element.find (key); style != element.end())
            if (auto problem = checkStyle (*style, key); ! problem.empty())
                return problem;

    if (const auto points = element.find ("sk_pts"); points != element.end())
        if (! points->is_array() || ! std::all_of (points->begin(), points->end(), isPoint))
            return "\"sk_pts\" is not a list of [x, y] points";

    if (const auto verbs = element.find ("sk_verbs"); verbs != element.end())
        if (! isNumberArray (*verbs, 0, [] (const json& v) { return isWholeNumber (v, 255.0); }))
            return "\"sk_verbs\" is not a list of verb codes";

    if (const auto bounds = element.find ("bounds"); bounds != element.end())
        if (! isNumberArray (*bounds, 4))
            return "\"bounds\" is not [x, y, width, height]";

    if (const auto shake = element.find ("shake"); shake != element.end())
        if (! isNumberArray (*shake, 2))
            return "\"shake\" is not [segment length, deviation]";

    if (const auto blur = element.find ("blur"); blur != element.end())
        if (! isNumberArray (*blur, 1))
            return "\"blur\" is not [radius]";

    // The upper limit lets fromJSON cast each index to unsigned without changing its value.
    if (const auto hide = element.find ("hideIfParametersVisible"); hide != element.end())
        if (! isNumberArray (*hide, 0, [] (const json& v) { return isWholeNumber (v, double (std::numeric_limits<unsigned>::max())); }))
            return "\"hideIfParametersVisible\" is not a list of parameter indices";

    return {};
}

// Expects an element that checkElement accepted; otherwise the reads below can throw or run past
// an array's end. The chosen style is used whole, not merged: a "dark" style with only a stroke
// gets no fill even if "default" has one.
LMDrawable LMDrawable::fromElement (const json& element, const std::string& themeKey)
{
    LMDrawable d;

    if (const auto style = element.find (themeKey); style != element.end())
        applyStyle (d, *style);
    else if (const auto fallback = element.find ("default"); fallback != element.end())
        applyStyle (d, *fallback);

    // Shares pathEffect with the dash, so it replaces a dash set by the style. The fixed seed of 0
    // keeps the roughened outline the same from one draw to the next.
    if (const auto shake = element.find ("shake"); shake != element.end())
        d.pathEffect = SkDiscretePathEffect::Make (toFloat ((*shake)[0]), toFloat ((*shake)[1]), 0);

    // The stored radius is taken as three sigmas, so a blur of 6 gives a sigma of 2. The final
    // true makes the blur scale with the canvas.
    if (const auto blur = element.find ("blur"); blur != element.end())
        d.maskFilter = SkMaskFilter::MakeBlur (kNormal_SkBlurStyle, toFloat ((*blur)[0]) / 3.0f, true);

    if (const auto points = element.find ("sk_pts"); points != element.end())
    {
        // Points alone draw nothing: without verbs the path stays empty. Verbs 0, 1, 5 (move,
        // line, close) need two points. No conic weights are passed, so a conic verb also gives an
        // empty path.
        std::vector<SkPoint> pts;
        pts.reserve (points->size());
        for (const auto& p : *points)
            pts.push_back ({ toFloat (p[0]), toFloat (p[1]) });

        std::vector<uint8_t> verbs;
        if (const auto v = element.find ("sk_verbs"); v != element.end())
            for (const auto& code : *v)
                verbs.push_back (static_cast<uint8_t> (code.get<double>()));

        // Points and verbs that do not fit together give an empty path.
        if (! verbs.empty())
            d.path = SkPath::Make (pts.data(), static_cast<int> (pts.size()), verbs.data(), static_cast<int> (verbs.size()),
                                   nullptr, 0, SkPathFillType::kWinding, false);
    }

    if (const auto bounds = element.find ("bounds"); bounds != element.end())
        for (size_t i = 0; i < 4; ++i)
            d.bounds[i] = toFloat ((*bounds)[i]);

    return d;
}

void LMDrawable::draw (SkCanvas* canvas) const
{
    if (canvas == nullptr)
        return;

    if (shadow.isValid())
    {
        const auto& s = shadow.value;
        // The clip and the offset apply to the fill and shadow only; the restore below removes
        // both before the outline is drawn.
        canvas->save();
        // Converts position and size to edges, so 10, 20, 100, 50 gives left 10, top 20, right
        // 110, bottom 70. Adding as floats avoids integer overflow for large entries.
        canvas->clipRect (SkRect::MakeLTRB (float (shadowClip[0]), float (shadowClip[1]),
                                            float (shadowClip[0]) + float (shadowClip[2]),
                                            float (shadowClip[1]) + float (shadowClip[3])),
                          SkClipOp::kIntersect, true);
        // For a drawable built by fromElement the solid fill is 0 here, so this paints at most a
        // gradient, which lies beneath the blurred silhouette.
        drawFill (canvas);

        SkPaint paint;
        paint.setAntiAlias (true);
        paint.setColor (s.colour);
        paint.setStyle (SkPaint::kFill_Style);
        // The stored radius is halved before conversion, so 10 is converted as 5. A radius of 0
        // gives no mask filter and therefore a sharp silhouette.
        paint.setMaskFilter (SkMaskFilter::MakeBlur (kNormal_SkBlurStyle,
                                                     SkBlurMask::ConvertRadiusToSigma (float (s.radius) * 0.5f), true));
        if (s.offsetX != 0 || s.offsetY != 0)
            canvas->translate (float (s.offsetX), float (s.offsetY));
        canvas->drawPath (path, paint);
        canvas->restore();
    }
    else
    {
        drawFill (canvas);
    }

    // The outline uses the path effect but neither the mask filter nor the fill shader. Skia draws
    // a stroke width of 0 as a hairline, not as nothing.
    if (strokeColour.isValid())
    {
        SkPaint paint;
        paint.setAntiAlias (true);
        paint.setColor (strokeColour.value);
        paint.setStyle (SkPaint::kStroke_Style);
        paint.setStrokeWidth (strokeWidth);
        if (pathEffect != nullptr)
            paint.setPathEffect (pathEffect);
        canvas->drawPath (path, paint);
    }
}

void LMDrawable::drawFill (SkCanvas* canvas) const
{
    if (canvas == nullptr)
        return;

    SkPaint paint;
    paint.setAntiAlias (true);

    if (fillColour != 0)
    {
        paint.setColor (fillColour);
        paint.setStyle (SkPaint::kFill_Style);
        // The shader then supplies the colours, and of fillColour only the alpha still counts,
        // scaling the shader's output.
        if (fillShader != nullptr)
            paint.setShader (fillShader);
        if (pathEffect != nullptr)
            paint.setPathEffect (pathEffect);
        if (maskFilter != nullptr)
            paint.setMaskFilter (maskFilter);
        canvas->drawPath (path, paint);
    }
    else if (fillShader != nullptr)
    {
        // The paint keeps its default opaque colour, so the gradient shows at its own alpha.
        paint.setShader (fillShader);
        canvas->drawPath (path, paint);
    }
}

//==============================================================================
LMDrawableList LMDrawableList::fromJSON (const json& value, const std::string& themeKey,
                                         const std::set<unsigned>& hiddenParameters)
{
    // Applies both filters in order, shape check first, because the visibility test reads its
    // indices without checking their types.
    LMDrawableList list;

    const auto add = [&] (const json& element)
    {
        if (! LMDrawable::checkElement (element).empty())
            return;

        // An empty list sets no condition, so such an element is kept.
        if (const auto hide = element.find ("hideIfParametersVisible"); hide != element.end() && ! hide->empty())
        {
            // Artwork that stands in for parameters is shown only while all of them are hidden.
            if (hiddenParameters.empty())
                return;
            // With indices 3 and 7, hiding parameter 3 alone drops the element; hiding both keeps
            // it.
            for (const auto& index : *hide)
                if (hiddenParameters.count (static_cast<unsigned> (index.get<double>())) == 0)
                    return;
        }

        list.drawables.push_back (LMDrawable::fromElement (element, themeKey));
    };

    // The value is a container of elements, so a single element has to be wrapped in an array;
    // passed bare, its own fields would be taken as elements.
    if (value.is_array() || value.is_object())
        for (const auto& element : value)
            add (element);

    return list;
}

SkRect LMDrawableList::drawnBounds() const noexcept
{
    // Joining to an empty rectangle takes over the other one, so the origin is not pulled into the
    // result. Bounds 10, 10, 20, 20 and 40, 0, 10, 10 join to left 10, top 0, right 50, bottom 30.
    SkRect joined = SkRect::MakeEmpty();
    for (const auto& drawable : drawables)
        if (drawable.bounds[2] > 0.0f && drawable.bounds[3] > 0.0f)
            joined.join (SkRect::MakeXYWH (drawable.bounds[0], drawable.bounds[1], drawable.bounds[2], drawable.bounds[3]));
    return joined;
}

void LMDrawableList::draw (SkCanvas* canvas) const
{
    if (canvas == nullptr)
        return;

    const int saveCount = canvas->save();

    if (! (opacity == 1.0f))
    {
        // NaN is replaced before the cast, since clamp would pass it through and converting it to
        // an integer is undefined. An opacity of 0.5 gives 127.5, which rounds up to 128.
        const float clamped = std::isnan (opacity) ? 0.0f : std::clamp (opacity, 0.0f, 1.0f);
        // One layer fades the list as a single picture, so overlapping drawables do not show
        // through each other as they would if each were faded.
        canvas->saveLayerAlpha (nullptr, static_cast<U8CPU> (std::floor (clamped * 255.0f + 0.5f)));
    }

    for (const auto& d : drawables)
        d.draw (canvas);

    // Undoes the save and, when present, the layer in one call; restoring the layer is what blends
    // it onto the canvas.
    canvas->restoreToCount (saveCount);
}

const std::string& themeKeyFor (int theme)
{
    // Static strings keep the returned reference valid after the call.
    static const std::string dark = "dark", light = "default";
    return theme == 1 ? dark : light;
}
} // namespace juce
