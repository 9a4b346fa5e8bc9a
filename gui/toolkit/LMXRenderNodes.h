#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/toolkit/LMXRenderNode.h"
#include "gui/toolkit/LMXSkiaComponent.h"
#include "util/QVRChecked.h"

class LMXGLCompositor;
class LMXTexture;
class LMXRenderTarget;
class SkCanvas;

/** Frame composition of painter-drawn components.

    Each editor frame, the message thread records a render node for every visible
    `LMXSkiaComponent` (`collectRenderNodes`) and hands the list to the render thread. There the
    nodes are copied into their Scaffolds (`applyRenderNode`), every Scaffold gets a texture of
    the right size and dirty components are painted into their raster surfaces and uploaded
    (`prepareRenderNodes`), and the textures are drawn back to front, parents before children,
    through an off-screen layer for translucent subtrees (`compositeRenderNode`).
    `composeRenderNodes` does the three steps for a whole list.

    A component that only moved is not painted again at once: its old texture is drawn at the
    new place, and it is painted again on the third quiet frame after it came to rest.

    Failures stay inside their node: a node whose texture or pixel memory cannot be made (a
    size beyond what OpenGL or memory allows) or whose painter throws is left out of this frame
    (drawn transparent, its GPU objects let go) and tried again the next frame; the other nodes
    are drawn as usual and nothing reaches the caller.

    Scales come from the compositor: a texture has displayScale x windowScale pixels per
    component unit; editor positions become framebuffer pixels through displayScale only (the
    editor's root layer carries the window scale as its transform).

    Threads: `makeRenderNode` and `collectRenderNodes` on the message thread (they read JUCE
    component state); everything else on the OpenGL render thread with the context current.
    Render-thread functions do nothing when the compositor is null.
*/

/** The node of one component: its Scaffold, opacity, focus relation, bounds, position in the
    nearest enclosing `juce::AudioProcessorEditor` (or the top-level component when there is
    none), the given clip in its own units, and the nodes of its children. Message thread. */
LMXRenderNode makeRenderNode (juce::LMXSkiaComponent& component, juce::Rectangle<float> clip);

/** Appends nodes for the visible children of parent that show within the clip (in parent's
    units; an invalid clip is first set to the parent's whole area). A painter-drawn child gets
    a node; any other child is walked for painter-drawn components inside it, which join this
    list. Message thread. */
void collectRenderNodes (std::vector<LMXRenderNode>& nodes, juce::Component& parent,
                         QVRChecked<juce::Rectangle<float>>& clip);

/** Whether two node lists show the same: the same Scaffolds with the same properties, children
    included. A frame of an unchanged list draws the same picture unless a Scaffold is dirty or
    still coming to rest. Message thread. */
bool sameRenderNodes (const std::vector<LMXRenderNode>& a, const std::vector<LMXRenderNode>& b) noexcept;

/** Whether a Scaffold of the list or below is marked dirty (its painter has something new to
    paint). Any thread. */
bool anyRenderNodeDirty (const std::vector<LMXRenderNode>& nodes) noexcept;

/** Whether a Scaffold of the list or below moved and has not been painted at its resting place
    yet: frames must go on until it is. Render thread, after a frame of the list. */
bool anyRenderNodeSettling (const std::vector<LMXRenderNode>& nodes) noexcept;

/** Copies the properties into the Scaffold's `node` (children included) and then each child's
    into its own Scaffold; marks the Scaffold changed when its children differ in number or
    identity from the last frame's. Render thread. */
void applyRenderNode (juce::LMXScaffold& scaffold, const LMXRenderNode::Properties& properties);

/** Prepares the Scaffold, then its children depth first; each Scaffold is its own failure
    boundary. Render thread. */
void prepareRenderNodes (juce::LMXScaffold& scaffold, LMXGLCompositor* compositor);

/** Sizes the texture, surface and layer of one Scaffold, then decides whether to paint and
    paints. Throws std::bad_alloc when the texture or its pixel memory cannot be made (the
    caller lets the node go). Render thread. */
void prepareRenderNode (juce::LMXScaffold& scaffold, LMXGLCompositor* compositor);

/** Paints the Scaffold's painter into its surface at the current sub-pixel offset and uploads
    it. A painter that throws leaves the node transparent this frame and dirty for the next.
    Render thread. */
void renderNodePainter (juce::LMXScaffold& scaffold, LMXTexture& texture, LMXRenderTarget* renderTarget,
                        SkCanvas& canvas, bool setMatrix);

/** Whether the Scaffold or any Scaffold below it changed since it was last composited. */
bool subtreeNeedsRedraw (const juce::LMXScaffold& scaffold);

/** Draws the node and its children into the current render target, through its layer when it
    has one (the layer is rendered again only when something in it changed). Render thread. */
void compositeRenderNode (juce::LMXScaffold& scaffold, LMXGLCompositor* compositor);

/** One frame of a node list into the current render target: applies, prepares and composites
    every top-level node in list order with premultiplied blending (GL_ONE,
    GL_ONE_MINUS_SRC_ALPHA), then sets blending back to (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
    Never throws. Render thread. */
void composeRenderNodes (const std::vector<LMXRenderNode>& nodes, LMXGLCompositor* compositor) noexcept;
