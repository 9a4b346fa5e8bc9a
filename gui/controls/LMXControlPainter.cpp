/*
 * Paints the parts that parameter controls share and leaves the rest to `paintControl`. Each paint
 * reads the newest published data once and passes that same copy to every later step, so a frame
 * never mixes two states. Hover marks go straight onto the canvas; the lock marker, backgrounds,
 * labels and the concrete control follow inside a save level that may carry a translucent layer.
 * The lock marker is built on first use and kept, while the drawings are fetched again only when
 * their inputs change. Colours and the marker path come from static functions that depend only on
 * their arguments.
 */
#include "gui/controls/LMXControlPainter.h"

#include <algorithm>
#include <cmath>

#include "gui/controls/LMXControlTextData.h"
#include "gui/controls/LMXValueSteps.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXSkiaComponent.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkColor.h"
#include "platform/skia/core/SkPaint.h"

namespace juce
{

namespace
{
    constexpr float kPi = 3.14159265358979f;

    /** The hover marks: 5 units along the top and bottom edges, 6 along the sides. */
    constexpr float kMarkAlongX = 5.0f;
    constexpr float kMarkAlongY = 6.0f;
    constexpr float kHoverMarkAlpha = 0.65f;

    /** What an inactive control keeps of its opacity: 1 - 0.6 at full dim. */
    constexpr float kInactiveFade = 0.6f;

    /** A style that draws without the shared layer: never dimmed, never pulsed. */
    constexpr int32_t kStyleWithoutLayer = 3;

    // Clamps before rounding; the negated test also sends NaN to 0. For example 0.5 gives 127.5,
    // which rounds to 128.
    uint8_t toByte (float unit) noexcept
    {
        if (! (unit > 0.0f))
            return 0;
        if (unit >= 1.0f)
            return 255;
        return static_cast<uint8_t> (std::lround (unit * 255.0f));
    }

    void addPolyline (SkPath& path, float x0, float y0, float x1, float y1, float x2, float y2)
    {
        path.moveTo (x0, y0);
        path.lineTo (x1, y1);
        path.lineTo (x2, y2);
    }

    void drawHoverMarks (SkCanvas& canvas, const LMXLayoutRect& r, SkColor colour)
    {
        SkPaint paint;
        paint.setAntiAlias (true);
        paint.setColor (colour);
        paint.setStyle (SkPaint::kStroke_Style);
        paint.setStrokeWidth (1.0f);

        const auto x = r.x, y = r.y, w = r.width, h = r.height;
        SkPath marks[4];
        // Each mark is an open corner of three points. This one runs from 5 units right of the top
        // left corner, through the corner, to 6 units below it.
        addPolyline (marks[0], x + kMarkAlongX, y, x, y, x, y + kMarkAlongY);
        addPolyline (marks[1], x, y + h - kMarkAlongY, x, y + h, x + kMarkAlongX, y + h);
        addPolyline (marks[2], x + w, y + h - kMarkAlongY, x + w, y + h, x + w - kMarkAlongX, y + h);
        addPolyline (marks[3], x + w - kMarkAlongX, y, x + w, y, x + w, y + kMarkAlongY);

        for (const auto& mark : marks)
            canvas.drawPath (mark, paint);
    }

    // An index of -1 means no partner. Records with either partner get no shared layer,
    // backgrounds or labels in `paint`.
    bool hasPartners (const LMXParameterInfo& record) noexcept
    {
        return record.partnerIndex != -1 || record.auxIndex != -1;
    }
}

//==============================================================================
LMXControlPainter::LMXControlPainter (LMXSkiaComponent& owner, std::size_t animationCount,
                                      std::shared_ptr<const LMXParameterInfo> record, float value)
    : LMXPainterBase (animationCount, owner.scaffold.get()),
      info (std::move (record)),
      drawingData (LMXSharedInstance<LMDrawingJSON>::get())
{
    // Published before any paint, so the first read already finds the real value.
    dataMover.staging.value = value;
    dataMover.publish();

    // `animationCount` must be at least `kNumAnimations`, because `paint` reads the pulse
    // animation, the last index, without a bounds check.
    animations.at (hoverAnimation).setDuration (500.0f);
    animations.at (inactiveAnimation).restartFromZero = 0;
    animations.at (dimmedAnimation).restartFromZero = 0;

    for (auto& animation : animations)
        animation.start();
}

LMXControlPainter::~LMXControlPainter() = default;

//==============================================================================
uint32_t LMXControlPainter::recordColour (const LMXParameterInfo& record, int theme) noexcept
{
    const auto& rgb = theme == 1 ? record.darkColour : record.lightColour;
    return SkColorSetARGB (255, toByte (rgb[0]), toByte (rgb[1]), toByte (rgb[2]));
}

uint32_t LMXControlPainter::resolveColour (const LMXParameterInfo& record, const int& theme, const bool& transparent)
{
    const auto style = record.controlStyle;
    const bool ownColour = (record.controlKind == kControlNumber && (style == 1 || style == 9 || style == 11))
                        || (record.controlKind == kControlSlider && (style == 1 || style == 11));

    const uint32_t colour = ownColour ? recordColour (record, theme) : 0xFFFFFFFFu;
    return transparent ? (colour & 0x00FFFFFFu) : colour;
}

SkPath LMXControlPainter::makeLockMarkerPath (const LMXParameterInfo& record)
{
    const bool alternative = record.auxFlag != 0;
    const auto W = alternative ? record.auxRect.width : record.bounds.width;
    const auto H = alternative ? record.auxRect.height : record.bounds.height;
    const auto& b = record.innerRect;

    // Takes the smaller gap on each axis, then the larger of the two. With a size of 100 x 60 and
    // an inner rectangle at (4, 10) of 90 x 40, the gaps are 4 and 10, so the margin is 10 and the
    // inset is limited to 6.
    const auto margin = std::max (std::min (b.x, W - b.x - b.width), std::min (b.y, H - b.y - b.height));
    const auto i = std::clamp (margin, 3.0f, 6.0f);

    SkPath path;
    const auto addLine = [&path] (float x0, float y0, float x1, float y1)
    {
        path.moveTo (x0, y0);
        path.lineTo (x1, y1);
    };

    // Ticks about 2.5 units apart along each edge, inside the inset.
    if (const auto length = H - 2.0f * i, n = LMXValueSteps::nearest (length / 2.5f); n >= 2.0f)
    {
        // The count is a whole number, so the spacing is stretched or shrunk to fit. For H = 60
        // and an inset of 6, the length is 48; with n = 19 the spacing is about 2.53. Ticks 0 and
        // n are left out because they would fall on the corner squares.
        const auto d = length / n;
        for (int k = 1; k < static_cast<int> (n); ++k)
        {
            const auto y = static_cast<float> (k) * d + i;
            addLine (0.0f, y, i, y);
            addLine (W - i, y, W, y);
        }
    }

    if (const auto length = W - 2.0f * i, n = LMXValueSteps::nearest (length / 2.5f); n >= 2.0f)
    {
        const auto d = length / n;
        for (int k = 1; k < static_cast<int> (n); ++k)
        {
            const auto x = static_cast<float> (k) * d + i;
            addLine (x, 0.0f, x, i);
            addLine (x, H - i, x, H);
        }
    }

    // Nested corners step inwards from the inset: an inset of 6 draws them at 5.5 and 3, and an
    // inset of 3 draws one at 2.5.
    for (auto j = i - 0.5f; j >= 2.0f; j -= 2.5f)
    {
        addPolyline (path, j, 0.0f, j, j, 0.0f, j);
        addPolyline (path, W - j, 0.0f, W - j, j, W, j);
        addPolyline (path, j, H, j, H - j, 0.0f, H - j);
        addPolyline (path, W - j, H, W - j, H - j, W, H - j);
    }

    return path;
}

//==============================================================================
void LMXControlPainter::paint (SkCanvas* canvas)
{
    // Remembered before `read`, which may move on to a newer slot; a changed pointer afterwards is
    // how new data is recognised.
    const auto* previous = dataMover.getCurrent();
    const Data data = dataMover.read();
    const bool fresh = dataMover.getCurrent() != previous;

    // An inactive control's text fades with it, a quarter at full dim.
    if (fresh && data.text != nullptr)
    {
        const auto opacity = 1.0f - 0.25f * data.dim;
        data.text->numberLine.opacity = opacity;
        data.text->unitLine.opacity = opacity;
    }

    const auto& record = *info;
    const auto colour = recordColour (record, data.theme);

    if ((data.flags & 1) != 0)
    {
        hoverAlpha = animations[hoverAnimation].smooth (hoverAlpha, data.hovered != 0 ? 1.0f : 0.0f);
        // The colour's own alpha is replaced by the eased one, at most 0.65 or byte 166. Drawn
        // before the layer is opened, so the marks neither dim nor pulse with the control.
        drawHoverMarks (*canvas, record.hoverRect, (colour & 0x00FFFFFFu) | (uint32_t (toByte (hoverAlpha * kHoverMarkAlpha)) << 24));
    }

    auto pulse = 1.0f;
    // Dips to half opacity and back. The square root puts the low point early: progress 0.25 gives
    // sin(pi / 2) and a pulse of 0.5, while progress 0 and 1 both give about 1.
    if (animations[pulseAnimation].running.load())
        pulse = 1.0f - 0.5f * std::sin (kPi * std::sqrt (animations[pulseAnimation].progress.load()));

    const auto saveCount = canvas->save();

    if (! hasPartners (record))
    {
        // Full dim without a pulse gives 0.4. One layer fades overlapping drawings as a single
        // picture, and at exactly 1 the cost of a layer is avoided.
        const auto alpha = pulse * (1.0f - kInactiveFade * data.dim);
        if (alpha != 1.0f && record.controlStyle != kStyleWithoutLayer)
            canvas->saveLayerAlpha (nullptr, SkColorGetA (SkColor4f { 0.0f, 0.0f, 0.0f, alpha }.toSkColor()));
    }

    if (data.lockable != 0 && data.locked != 0)
    {
        // The record is held as const for the painter's lifetime, so one build is enough.
        if (! lockMarkerBuilt)
        {
            lockMarkerPath = makeLockMarkerPath (record);
            lockMarkerBuilt = true;
        }

        const auto r = SkColorGetR (colour), g = SkColorGetG (colour), b = SkColorGetB (colour);
        // Lightness is the mean of the strongest and weakest channel: (255, 200, 180) gives 217.5
        // / 255, about 0.85, and so a white marker. Darker colours get a grey one.
        const auto lightness = static_cast<float> (std::max ({ r, g, b }) + std::min ({ r, g, b })) / 2.0f / 255.0f;

        SkPaint paint;
        paint.setAntiAlias (true);
        paint.setColor (lightness >= 0.8f ? 0x73FFFFFFu : 0x73808080u);
        paint.setStyle (SkPaint::kStroke_Style);
        paint.setStrokeWidth (1.0f);
        canvas->drawPath (lockMarkerPath, paint);
    }

    if (! hasPartners (record))
    {
        getBackgroundDrawings (data);
        backgrounds.draw (canvas);
        labels.draw (canvas);
    }

    paintControl (canvas, data);

    // Returns to the saved count instead of restoring once, because the layer is optional and
    // `paintControl` may have added saves of its own.
    canvas->restoreToCount (saveCount);
}

void LMXControlPainter::paintControl (SkCanvas*, const Data&) {}

void LMXControlPainter::getBackgroundDrawings (const Data& data)
{
    // Only zero or non-zero matters here, so going from one set flag to two does not rebuild.
    // `drawingsBuilt` forces the first build even when the data equals the initial values of the
    // built members.
    const bool flags = data.flags != 0;
    if (drawingsBuilt && data.language == builtLanguage && data.theme == builtTheme && flags == builtFlags)
        return;

    builtLanguage = data.language;
    builtTheme = data.theme;
    builtFlags = flags;
    drawingsBuilt = true;

    backgrounds = drawingData->getParameterBackgrounds (info->index, data.theme);
    labels = drawingData->getParameterLabels (info->index, data.language, data.theme);
}

} // namespace juce
