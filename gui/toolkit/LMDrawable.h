#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/skia/core/SkMaskFilter.h"
#include "platform/skia/core/SkPath.h"
#include "platform/skia/core/SkPathEffect.h"
#include "platform/skia/core/SkRect.h"
#include "platform/skia/core/SkRefCnt.h"
#include "platform/skia/core/SkShader.h"
#include "util/QVRChecked.h"

class SkCanvas;

namespace juce
{
/** One element of the drawing data, ready to paint: a path with its fill, outline, shadow and
    effects for one theme.

    The drawing data stores every background, label and value name as elements (a JSON object
    with a "default" and optionally a "dark" style, the path as "sk_pts" and "sk_verbs", and
    optional "shake", "blur", "bounds" and "hideIfParametersVisible"). Converting them once per
    language or theme change means a frame only replays prepared paths.

    Drawables are copyable; a copy shares the path data and the Skia effects by reference.
    A drawable belongs to one owner and is built and drawn on one thread at a time.
*/
class LMDrawable
{
public:
    /** A blurred silhouette of the path, in `colour` (its alpha already applied). */
    struct Shadow
    {
        uint32_t colour = 0;
        int32_t radius = 0;
        int32_t offsetX = 0;
        int32_t offsetY = 0;

        bool operator== (const Shadow&) const = default;
    };

    /** The element's extent as stored ("bounds"), for owners that size or centre it. */
    float bounds[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    QVRChecked<Shadow> shadow;
    /** The shadow is visible only inside this rectangle (x, y, width, height). */
    int32_t shadowClip[4] = { 0, 0, 0, 0 };
    SkPath path;
    /** ARGB of the solid fill; 0 means no solid fill. */
    uint32_t fillColour = 0;
    float strokeWidth = 0.0f;
    QVRChecked<uint32_t> strokeColour;
    sk_sp<SkShader> fillShader;
    sk_sp<SkPathEffect> pathEffect;
    sk_sp<SkMaskFilter> maskFilter;

    //==============================================================================
    /** Builds the drawable of a well-formed element (see `checkElement`) for a theme key
        ("dark" or "default"); an element without that style uses "default", and one with
        neither has no fill, outline or shadow. Any thread. */
    static LMDrawable fromElement (const nlohmann::json& element, const std::string& themeKey);

    /** Empty when the element can be drawn; otherwise what is wrong with it. Every value the
        drawable reads must have its JSON type and enough entries: the element and its styles
        are objects, colours are whole numbers of 32 bits, points have two numbers, verbs are
        whole numbers below 256, "bounds" has four numbers, "shake" two, "blur" one,
        "hideIfParametersVisible" lists parameter indices, and so on. Unknown keys are allowed.
        Any thread. */
    static std::string checkElement (const nlohmann::json& element);

    /** Paints the shadow (or the fill), then the outline. */
    void draw (SkCanvas* canvas) const;
    /** Paints the fill: the solid colour with the shader, path effect and mask filter, or the
        gradient alone when there is no solid colour. */
    void drawFill (SkCanvas* canvas) const;
};

//==============================================================================
/** An ordered list of drawables with an opacity that fades the whole list. */
class LMDrawableList
{
public:
    std::vector<LMDrawable> drawables;
    /** 1 draws as is; anything else (NaN included) draws the list inside a layer whose alpha
        is the opacity clamped to 0..1 (NaN: 0). */
    float opacity = 1.0f;

    /** The drawables of a JSON value for a theme key ("dark" or "default"): one per element of
        an array, the values of an object in key order, nothing for null or any other value.
        Elements that are not well formed are skipped, so outside data can never make a
        painter throw. An element that names parameters under "hideIfParametersVisible" is kept
        only while every one of them is in `hiddenParameters`. Any thread. */
    static LMDrawableList fromJSON (const nlohmann::json& value, const std::string& themeKey,
                                    const std::set<unsigned>& hiddenParameters);

    /** Draws every drawable in order, inside a layer when the opacity is not 1; leaves the
        canvas's save count as it found it. */
    void draw (SkCanvas* canvas) const;

    /** The union of the stored bounds of the drawables that have a size (width and height
        above 0), which owners centre the list by; empty when none has. Any thread. */
    SkRect drawnBounds() const noexcept;

    bool empty() const noexcept { return drawables.empty(); }
    size_t size() const noexcept { return drawables.size(); }
};

/** The theme key of a theme index: "dark" for 1, "default" for every other value. */
const std::string& themeKeyFor (int theme);
} // namespace juce
