#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "gui/toolkit/LMXAtomicSharedPtr.h"
#include "gui/toolkit/LMXColorPalette.h"
#include "gui/toolkit/LMXRenderNode.h"
#include "platform/skia/core/SkRefCnt.h"
#include "platform/skia/core/SkSurface.h"
#include "util/QVRChecked.h"
#include "vector/QVRArray.h"

class LMXTexture;
class LMXRenderTarget;

namespace juce
{
class LMXPainterBase;
class LMXLookAndFeelWrapper;

/** The process-wide look-and-feel as a Scaffold holds it: the shared wrapper, which the
    Scaffold keeps alive, and the palette inside it that `findColour` falls back to. */
struct LMXLookAndFeelLink
{
    std::shared_ptr<LMXLookAndFeelWrapper> wrapper;
    /** Points into `*wrapper` (or at another palette the owner keeps alive); null for none. */
    const LMXColorPalette* palette = nullptr;
};

//==============================================================================
/** The render state of one painter-drawn component, shared by the message thread and the
    OpenGL render thread (also known as `LMXSkiaComponent::Scaffold`).

    The component makes it once and keeps it for life; render nodes hold further references,
    so a Scaffold can outlive its component until the render thread drops the last node list
    that names it.

    Who touches what: fields marked "render thread" are written and read only there. The only
    fields the message thread shares are `dirty` (any thread stores true; the render thread
    takes it by exchange), `painter` and `paletteOverride` (atomically loaded and stored shared
    pointers: a reader always gets a complete object that stays alive while it holds it) and the
    palette colours (32-bit atomics).
*/
class LMXScaffold
{
public:
    /** Where new Scaffolds take the shared look-and-feel from. */
    using LookAndFeelSource = LMXLookAndFeelLink (*)();

    /** Installs the source that every later default-constructed Scaffold asks for the shared
        look-and-feel (the look-and-feel's module installs one that returns the
        `LMXSharedInstance` of `LMXLookAndFeelWrapper`). Null: no look-and-feel, and colours a
        component does not override are 0. Any thread. */
    static void setLookAndFeelSource (LookAndFeelSource source) noexcept;

    //==============================================================================
    /** Dirty and changed, so the first frame paints and composites it; holds the look-and-feel
        of the installed source. Message thread. */
    LMXScaffold();

    /** The same with an explicit look-and-feel. */
    explicit LMXScaffold (LMXLookAndFeelLink lookAndFeelLink);

    /** Requests release of its texture and layer when they are still alive (never calls
        OpenGL), frees the pixel memory, and hands its look-and-feel reference to the message
        thread when it dies on another thread. Any thread. */
    ~LMXScaffold();

    LMXScaffold (const LMXScaffold&) = delete;
    LMXScaffold& operator= (const LMXScaffold&) = delete;

    //==============================================================================
    /** The colour of the id: the component's own override first, then the look-and-feel's
        palette, else 0 (transparent black). No lock, no allocation. Any thread; painters call
        it on the render thread. */
    uint32_t findColour (int32_t colourId) const noexcept;

    /** Sets the component's own colour for the id. Does not mark the Scaffold dirty. A new id
        builds a new override palette (memory exhaustion propagates as std::bad_alloc and keeps
        the previous override). Message thread. */
    void setColour (int32_t colourId, uint32_t argb);

    /** The painter must paint again. Any thread; never undone by the marking side. */
    void markDirty() noexcept { dirty.store (true); }

    //==============================================================================
    /** Two int32 sizes compare as a pair. */
    struct Size
    {
        int32_t width = 0;
        int32_t height = 0;
        bool operator== (const Size&) const = default;
    };

    /** The composited image of this node changed since it was last composited. Render thread. */
    bool changed = true;
    /** The painter must paint again. Set by any thread, taken by the render thread. */
    std::atomic<bool> dirty { true };
    /** The component's node as last applied; painters read `bounds` and `focusRelation`.
        Render thread. */
    LMXRenderNode::Properties node;
    /** Pixel memory of `surface`: width x height x 4 bytes. Render thread. */
    QVRArray<char> pixels;
    /** Raster surface over `pixels`. Render thread. */
    sk_sp<SkSurface> surface;
    /** Component size the texture and surface were made for. Render thread. */
    Size allocatedSize;
    /** Opacity last used to decide on a layer. Render thread. */
    float appliedOpacity = 1.0f;
    /** Texture pixels per component unit the texture was made for. Render thread. */
    float appliedScale = 1.0f;
    /** Frames since the node moved without being painted again. Render thread. */
    int32_t framesSinceMove = 0;
    /** Node position in framebuffer pixels at the last prepare. Render thread. */
    QVRChecked<juce::Point<float>> devicePosition;
    /** Clip at the last prepare, in component units. Render thread. */
    QVRChecked<juce::Rectangle<float>> appliedClip;
    /** Sub-pixel offset of the last paint. Render thread. */
    QVRChecked<juce::Point<float>> paintedOffset;
    /** The current painter; set by the message thread, loaded by the render thread. */
    LMXAtomicSharedPtr<LMXPainterBase> painter;
    /** The node's texture; the compositor owns it. Render thread. */
    std::weak_ptr<LMXTexture> texture;
    /** The node's layer, present while its opacity is below 1. Render thread. */
    std::weak_ptr<LMXRenderTarget> renderTarget;
    /** Serialises `setColour` so that two writers do not lose each other's additions. */
    std::mutex mutex;
    /** The component's own colours; written under `mutex`, read by any thread. */
    LMXAtomicSharedPtr<LMXColorPalette> paletteOverride;
    /** The process-wide look-and-feel. Read only. */
    std::shared_ptr<LMXLookAndFeelWrapper> lookAndFeel;
    /** The look-and-feel's palette (inside `lookAndFeel`); null without one. Read only. */
    const LMXColorPalette* const lookAndFeelPalette;
};
} // namespace juce
