#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace juce
{
class LMXScaffold;
}

/** One visible painter-drawn component in one editor frame: its Scaffold and where and how it
    shows, with the nodes of the painter-drawn components inside it.

    Built on the message thread from the component tree (`collectRenderNodes`), handed whole to
    the render thread and never changed afterwards; the render thread copies each node's
    properties into its Scaffold (`applyRenderNode`). The node holds its Scaffold, so a
    component destroyed meanwhile keeps its Scaffold until the render thread drops the list.
*/
struct LMXRenderNode
{
    /** What the render thread needs to know about the component, copied into its Scaffold. */
    struct Properties
    {
        /** The component's alpha: (255 - JUCE's transparency byte) / 255. */
        float opacity = 1.0f;
        /** 0: the keyboard focus is elsewhere; 1: on the component; 2: inside it. */
        int32_t focusRelation = 0;
        /** The component's bounds in its parent (its size is what the painter fills). */
        juce::Rectangle<int> bounds;
        /** The component's top-left corner in the editor's coordinates, through the position
            and transform of every ancestor. */
        juce::Point<float> position;
        /** The part of the component visible within all its ancestors, in its own units. */
        juce::Rectangle<float> clip;
        /** Nodes of the painter-drawn components inside it, back to front. */
        std::vector<LMXRenderNode> children;
    };

    std::shared_ptr<juce::LMXScaffold> scaffold;
    Properties properties;
};
