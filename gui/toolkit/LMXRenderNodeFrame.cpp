#include "gui/toolkit/LMXRenderNodes.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "gui/toolkit/LMXGLCompositor.h"
#include "platform/skia/core/SkBlendMode.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkColor.h"
#include "platform/skia/core/SkRect.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace
{
using juce::LMXScaffold;

// Skia's raster surfaces stop at this many pixels a side.
constexpr int kLargestSurfaceSide = 32767;

void setDrawPosition (LMXTexture& texture, juce::Point<float> at)
{
    texture.drawPosition[0] = at.x;
    texture.drawPosition[1] = at.y;
}

void setDrawPosition (LMXRenderTarget& target, juce::Point<float> at)
{
    target.drawPosition[0] = at.x;
    target.drawPosition[1] = at.y;
    if (target.colourTexture != nullptr)
        setDrawPosition (*target.colourTexture, at);
}

/** Lets go of everything a node made for drawing, so that it draws nothing this frame and is
    sized and painted afresh on the next. */
void dropNodeResources (LMXScaffold& scaffold) noexcept
{
    scaffold.surface.reset();
    scaffold.pixels.freeArray();
    if (auto texture = scaffold.texture.lock())
        texture->requestRelease();
    if (auto target = scaffold.renderTarget.lock())
        target->requestRelease();
    scaffold.texture.reset();
    scaffold.renderTarget.reset();
    scaffold.allocatedSize = {};
    scaffold.appliedOpacity = 1.0f;
    scaffold.devicePosition.invalidate();
    scaffold.appliedClip.invalidate();
    scaffold.paintedOffset.invalidate();
    scaffold.framesSinceMove = 0;
    scaffold.changed = true;
    scaffold.markDirty();
}
} // namespace

//==============================================================================
namespace
{
bool sameProperties (const LMXRenderNode::Properties& a, const LMXRenderNode::Properties& b) noexcept
{
    return a.opacity == b.opacity && a.focusRelation == b.focusRelation && a.bounds == b.bounds && a.position == b.position
           && a.clip == b.clip && sameRenderNodes (a.children, b.children);
}
} // namespace

bool sameRenderNodes (const std::vector<LMXRenderNode>& a, const std::vector<LMXRenderNode>& b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].scaffold != b[i].scaffold || ! sameProperties (a[i].properties, b[i].properties))
            return false;
    return true;
}

bool anyRenderNodeDirty (const std::vector<LMXRenderNode>& nodes) noexcept
{
    for (const auto& node : nodes)
        if ((node.scaffold != nullptr && node.scaffold->dirty.load()) || anyRenderNodeDirty (node.properties.children))
            return true;
    return false;
}

bool anyRenderNodeSettling (const std::vector<LMXRenderNode>& nodes) noexcept
{
    for (const auto& node : nodes)
        if ((node.scaffold != nullptr && node.scaffold->framesSinceMove > 0) || anyRenderNodeSettling (node.properties.children))
            return true;
    return false;
}

//==============================================================================
void applyRenderNode (LMXScaffold& scaffold, const LMXRenderNode::Properties& properties)
{
    const auto& previous = scaffold.node.children;
    bool childrenChanged = previous.size() != properties.children.size();
    for (size_t i = 0; ! childrenChanged && i < previous.size(); ++i)
        childrenChanged = previous[i].scaffold != properties.children[i].scaffold;
    if (childrenChanged)
        scaffold.changed = true;

    scaffold.node = properties;

    for (const auto& child : properties.children)
        if (child.scaffold != nullptr)
            applyRenderNode (*child.scaffold, child.properties);
}

void prepareRenderNodes (LMXScaffold& scaffold, LMXGLCompositor* compositor)
{
    if (compositor == nullptr)
        return;

    try
    {
        prepareRenderNode (scaffold, compositor);
    }
    catch (...)
    {
        // Too large for OpenGL or for memory: this node sits the frame out, the rest go on.
        dropNodeResources (scaffold);
    }

    for (const auto& child : scaffold.node.children)
        if (child.scaffold != nullptr)
            prepareRenderNodes (*child.scaffold, compositor);
}

void prepareRenderNode (LMXScaffold& sc, LMXGLCompositor* compositor)
{
    if (compositor == nullptr)
        return;

    auto texture = sc.texture.lock();
    auto target = sc.renderTarget.lock();

    // A node without a painter (a layer that only holds others) has nothing of its own to show:
    // it gets no texture and no quad. On a software rasteriser each such quad filled the whole
    // area of the layer with transparent pixels every frame. Only a translucent one needs its
    // layer (sized like a texture) to flatten its children.
    if (sc.painter.load() == nullptr && sc.node.opacity >= 1.0f)
    {
        if (texture != nullptr || target != nullptr || sc.surface != nullptr)
            dropNodeResources (sc);
        // Nothing to paint: the mark is taken, or it would ask for frames for ever.
        sc.dirty.store (false);
        return;
    }

    const float scale = compositor->displayScale * compositor->windowScale;
    const LMXScaffold::Size size { sc.node.bounds.getWidth(), sc.node.bounds.getHeight() };

    // 1. Size: texture, layer attachment and pixel memory follow the component's size and
    // the texture scale.
    bool madeTexture = false;
    bool setMatrix = false;
    if (texture == nullptr || size != sc.allocatedSize || scale != sc.appliedScale)
    {
        sc.changed = true;
        sc.allocatedSize = size;
        sc.appliedScale = scale;
        sc.markDirty();

        if (size.width <= 0 || size.height <= 0)
        {
            sc.surface.reset();
            if (texture != nullptr)
                texture->requestRelease();
            if (target != nullptr)
                target->requestRelease();
            sc.texture.reset();
            sc.renderTarget.reset();
            return;
        }

        // One pixel more each way leaves room for the sub-pixel offset of the painted content.
        const double exactWidth = std::ceil (static_cast<double> (size.width) * scale + 1.0);
        const double exactHeight = std::ceil (static_cast<double> (size.height) * scale + 1.0);
        const double largestSide = compositor->maxTextureSize > 0
                                       ? std::min<double> (compositor->maxTextureSize, kLargestSurfaceSide)
                                       : kLargestSurfaceSide;
        if (! (exactWidth <= largestSide && exactHeight <= largestSide)
            || exactWidth * exactHeight * 4.0 > static_cast<double> (std::numeric_limits<uint32_t>::max()))
            throw std::bad_alloc();

        const auto textureWidth = static_cast<int32_t> (exactWidth);
        const auto textureHeight = static_cast<int32_t> (exactHeight);

        // The surface points into the pixel memory: drop it before the memory changes.
        sc.surface.reset();
        sc.pixels.allocateArray (static_cast<uint32_t> (textureWidth) * static_cast<uint32_t> (textureHeight) * 4u);

        auto made = std::make_shared<LMXTexture> (textureWidth, textureHeight);
        compositor->track (made);
        if (texture != nullptr)
            texture->requestRelease();
        sc.texture = made;
        texture = std::move (made);
        madeTexture = true;

        if (target != nullptr)
        {
            target->size[0] = static_cast<float> (textureWidth);
            target->size[1] = static_cast<float> (textureHeight);
            target->attachTexture();
        }

        sc.surface = SkSurface::MakeRasterDirect (
            SkImageInfo::Make (textureWidth, textureHeight, kRGBA_8888_SkColorType, kPremul_SkAlphaType),
            sc.pixels.data(),
            static_cast<size_t> (textureWidth) * 4u);
        if (sc.surface == nullptr || sc.surface->getCanvas() == nullptr)
            throw std::bad_alloc();

        setMatrix = true;
    }

    // 2. Layer: present exactly while the opacity is below 1.
    if ((madeTexture && target == nullptr) || sc.node.opacity != sc.appliedOpacity)
    {
        sc.changed = true;
        sc.appliedOpacity = sc.node.opacity;

        if (sc.appliedOpacity < 1.0f)
        {
            if (target == nullptr)
            {
                target = std::make_shared<LMXRenderTarget> (texture->drawPosition[0], texture->drawPosition[1],
                                                            static_cast<float> (texture->width),
                                                            static_cast<float> (texture->height));
                compositor->track (target);
                sc.renderTarget = target;
            }
        }
        else if (target != nullptr)
        {
            target->requestRelease();
            sc.renderTarget.reset();
            target.reset();
        }
    }

    // 3. Paint decision.
    if (sc.surface != nullptr && sc.surface->getCanvas() != nullptr)
    {
        const bool wasDirty = sc.dirty.exchange (false);

        const bool clipChanged = ! sc.appliedClip.isValid() || sc.appliedClip.value != sc.node.clip;
        sc.appliedClip.set (sc.node.clip);

        const auto position = sc.node.position * compositor->displayScale;
        const bool moved = ! sc.devicePosition.isValid() || sc.devicePosition.value != position;
        sc.devicePosition.set (position);

        bool paint = wasDirty || clipChanged;
        if (! paint && moved)
        {
            // Only moved: draw the old picture at the new place and repaint once it rests.
            sc.changed = true;
            const auto at = position - sc.paintedOffset.get();
            setDrawPosition (*texture, at);
            if (target != nullptr)
                setDrawPosition (*target, at);
            sc.framesSinceMove = 1;
        }
        else if (! paint && sc.framesSinceMove > 0)
        {
            if (sc.framesSinceMove < 3)
                ++sc.framesSinceMove;
            else
                paint = true;
        }

        if (paint)
            renderNodePainter (sc, *texture, target.get(), *sc.surface->getCanvas(), setMatrix);
    }

    // 4. The layer is drawn with the node's opacity.
    if (target != nullptr && target->colourTexture != nullptr)
        target->colourTexture->extraAlpha = sc.appliedOpacity;
}

void renderNodePainter (LMXScaffold& sc, LMXTexture& texture, LMXRenderTarget* renderTarget, SkCanvas& canvas,
                        bool setMatrix)
{
    sc.changed = true;

    // Draw at whole pixels; the fraction goes into the canvas matrix.
    const auto position = sc.devicePosition.get();
    const juce::Point<float> whole (std::trunc (position.x), std::trunc (position.y));
    const auto fraction = position - whole;

    if (! sc.paintedOffset.isValid() || sc.paintedOffset.value != fraction)
    {
        sc.paintedOffset.set (fraction);
        setMatrix = true;
    }

    if (setMatrix)
    {
        canvas.resetMatrix();
        canvas.translate (fraction.x, fraction.y);
        canvas.scale (sc.appliedScale, sc.appliedScale);
    }

    sc.framesSinceMove = 0;

    const int saveCount = canvas.save();
    canvas.drawColor (SK_ColorTRANSPARENT, SkBlendMode::kSrc);
    const auto clip = sc.appliedClip.get();
    canvas.clipRect (SkRect::MakeXYWH (clip.getX(), clip.getY(), clip.getWidth(), clip.getHeight()), true);

    bool painted = true;
    if (const auto painter = sc.painter.load())
    {
        try
        {
            painter->paint (&canvas);
            painter->advanceAnimations();
        }
        catch (...)
        {
            // A failing painter must not take the frame (or the host) with it: the node shows
            // nothing this frame and tries again on the next.
            painted = false;
        }
    }
    canvas.restoreToCount (saveCount);

    if (! painted)
    {
        std::memset (sc.pixels.data(), 0, sc.pixels.size());
        sc.markDirty();
    }

    texture.upload (sc.pixels.data(), whole.x, whole.y);
    if (renderTarget != nullptr)
        setDrawPosition (*renderTarget, whole);
}

bool subtreeNeedsRedraw (const LMXScaffold& scaffold)
{
    if (scaffold.changed)
        return true;
    for (const auto& child : scaffold.node.children)
        if (child.scaffold != nullptr && subtreeNeedsRedraw (*child.scaffold))
            return true;
    return false;
}

void compositeRenderNode (LMXScaffold& sc, LMXGLCompositor* compositor)
{
    if (compositor == nullptr)
        return;

    const auto texture = sc.texture.lock();
    const auto target = sc.renderTarget.lock();

    const auto drawSelfAndChildren = [&] {
        if (texture != nullptr)
            compositor->quad->drawTexture (*texture);
        sc.changed = false;
        for (const auto& child : sc.node.children)
            if (child.scaffold != nullptr)
                compositeRenderNode (*child.scaffold, compositor);
    };

    if (target == nullptr)
    {
        drawSelfAndChildren();
        return;
    }

    // A translucent subtree is flattened into its layer, which is drawn with the node's
    // opacity; the layer is rendered again only when something in it changed.
    if (subtreeNeedsRedraw (sc))
    {
        compositor->pushRenderTarget (target.get());
        glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        drawSelfAndChildren();
        compositor->popRenderTarget();
    }

    if (target->colourTexture != nullptr)
        compositor->quad->drawTexture (*target->colourTexture);
}

void composeRenderNodes (const std::vector<LMXRenderNode>& nodes, LMXGLCompositor* compositor) noexcept
{
    if (compositor == nullptr)
        return;

    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    try
    {
        std::vector<bool> applied (nodes.size(), false);
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            if (nodes[i].scaffold == nullptr)
                continue;
            try
            {
                applyRenderNode (*nodes[i].scaffold, nodes[i].properties);
                applied[i] = true;
            }
            catch (...)
            {
                // Out of memory copying the node: leave this subtree out of the frame.
            }
        }

        for (size_t i = 0; i < nodes.size(); ++i)
            if (applied[i])
                prepareRenderNodes (*nodes[i].scaffold, compositor);

        for (size_t i = 0; i < nodes.size(); ++i)
            if (applied[i])
                compositeRenderNode (*nodes[i].scaffold, compositor);
    }
    catch (...)
    {
        // Nothing may leave the render callback; what was drawn stays drawn.
    }

    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
