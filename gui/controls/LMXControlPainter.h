#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "gui/toolkit/LMDrawable.h"
#include "gui/toolkit/LMDrawingJSON.h"
#include "gui/toolkit/LMXPainterBase.h"
#include "gui/toolkit/QVRDataMover.h"
#include "platform/skia/core/SkPath.h"
#include "product/LMXParameterInfo.h"

class SkCanvas;

namespace juce
{

class LMXSkiaComponent;
struct LMXControlTextData;

/** The painter of a parameter control (also known as `LMXControl::Painter`).

    It draws what every control shares, on the render thread: the hover marks at the corners of
    the record's marker rectangle, the lock marker, the pulse and inactive dim of the whole
    control (one layer of alpha p x (1 - 0.6 dim)), and the control's background and label
    drawings; then `paintControl`, which each concrete control's painter overrides.

    What it draws comes from the control through `dataMover` (language, theme, value, dim,
    hover, lock, the value text) and through its animations, which the control starts on the
    message thread and the render-node code advances after each paint:

    | index | use | duration |
    |---|---|---|
    | 0 | value change | 150 ms |
    | 1 | inactive look (always jumps) | 150 ms |
    | 2, 4 | free for concrete controls | 150 ms |
    | 3 | dimmed look (always jumps) | 150 ms |
    | 5 | hover marks | 500 ms |
    | 6 | tap pulse | 90 ms (set by the control) |

    The painter holds the record by shared pointer, so it may outlive its control on the render
    thread.
*/
class LMXControlPainter : public LMXPainterBase
{
public:
    /** The control's state as the painter sees it, handed over whole. */
    struct Data
    {
        /** `LMXLanguage::Language`; 12 (none) until the editor sets one. */
        int32_t language = 12;
        /** 1 dark, any other value light. */
        int32_t theme = 2;
        /** Bit 0: hover marks enabled. */
        uint8_t flags = 1;
        /** The displayed normalised value. */
        float value = 0.0f;
        /** Inactive amount 0..1. */
        float dim = 0.0f;
        uint8_t locked = 0;
        uint8_t hovered = 0;
        uint8_t dimmed = 0;
        /** The lock marker may show (not "Master On/Off", not momentary). */
        uint8_t lockable = 0;
        /** The value text; null for controls that draw none. */
        std::shared_ptr<LMXControlTextData> text;
    };

    enum AnimationIndex : std::size_t
    {
        valueAnimation = 0,
        inactiveAnimation = 1,
        freeAnimation2 = 2,
        dimmedAnimation = 3,
        freeAnimation4 = 4,
        hoverAnimation = 5,
        pulseAnimation = 6
    };

    static constexpr std::size_t kNumAnimations = 7;

    /** A painter for the owner's Scaffold with that many animations, publishing the value once.
        The hover animation lasts 500 ms; the inactive and dimmed ones always jump; every
        animation starts as if started once (running, at progress 1). Message thread. */
    LMXControlPainter (LMXSkiaComponent& owner, std::size_t animationCount,
                       std::shared_ptr<const LMXParameterInfo> record, float value);

    ~LMXControlPainter() override;

    /** Render thread: the shared marks, layer and drawings, then `paintControl`, then the
        canvas is restored. */
    void paint (SkCanvas* canvas) override;

    /** Render thread: the concrete control, drawn inside the layer. Nothing here. */
    virtual void paintControl (SkCanvas* canvas, const Data& data);

    /** The record's colour for the theme (dark for theme 1), alpha 255, for the controls that
        draw in their own colour (number controls of style 1, 9, 11; sliders of style 1, 11);
        opaque white for every other record. `transparent` makes the alpha 0. Any thread. */
    static uint32_t resolveColour (const LMXParameterInfo& record, const int& theme, const bool& transparent);

    /** The record's colour for a theme as 8-bit RGB (alpha 255): each component clamped to 0..1
        and rounded. Any thread. */
    static uint32_t recordColour (const LMXParameterInfo& record, int theme) noexcept;

    /** The lock marker: ticks along the edges and nested corners inside the control's margin.
        Any thread. */
    static SkPath makeLockMarkerPath (const LMXParameterInfo& record);

    /** Rebuilds `backgrounds` and `labels` from the drawing data when language, theme or
        whether any flag is set changed since the last build (the control's
        `getBackgroundDrawings`). Render thread. */
    void getBackgroundDrawings (const Data& data);

    const LMXParameterInfo& getRecord() const noexcept { return *info; }

    /** The control's background and label drawings for the current language and theme. */
    LMDrawableList backgrounds;
    LMDrawableList labels;

    //==============================================================================
    /** The control's data; the control stages and publishes, this painter reads. */
    QVRDataMover<Data> dataMover;
    /** Raised by the control when value, text, language or theme changed; taken by concrete
        painters that rebuild something of their own. */
    std::atomic<bool> rebuild { false };
    /** The current opacity of the hover marks. Render thread. */
    float hoverAlpha = 0.0f;

protected:
    const std::shared_ptr<const LMXParameterInfo> info;

private:
    std::shared_ptr<LMDrawingJSON> drawingData;
    int32_t builtLanguage = 12;
    int32_t builtTheme = 2;
    bool builtFlags = true;
    bool drawingsBuilt = false;

    bool lockMarkerBuilt = false;
    SkPath lockMarkerPath;
};

} // namespace juce
