#include "gui/toolkit/LMXRenderNodes.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
/** What every node of one collection shares: the component the positions are given in and
    the component with the keyboard focus. Looked up once per collection instead of once per
    node: the search for the enclosing editor casts every ancestor, and it ran for every
    component on every frame tick. */
struct CollectContext
{
    juce::Component* space = nullptr;
    juce::Component* focused = nullptr;
};

/** The component whose coordinates the nodes inside `parent` are given in: the nearest
    `juce::AudioProcessorEditor` from parent up (parent included), else the top-level component. */
juce::Component* coordinateSpaceInside (juce::Component& parent)
{
    if (dynamic_cast<juce::AudioProcessorEditor*> (&parent) != nullptr)
        return &parent;
    if (auto* editor = parent.findParentComponentOfClass<juce::AudioProcessorEditor>())
        return editor;
    return parent.getTopLevelComponent();
}

void collectNodes (std::vector<LMXRenderNode>& nodes, juce::Component& parent, QVRChecked<juce::Rectangle<float>>& clip,
                   const CollectContext& context);

LMXRenderNode makeNode (juce::LMXSkiaComponent& component, juce::Rectangle<float> clip, const CollectContext& context)
{
    LMXRenderNode node;
    auto& properties = node.properties;

    // The component's own children are placed in it when it is an editor itself.
    CollectContext inner = context;
    if (dynamic_cast<juce::AudioProcessorEditor*> (&component) != nullptr)
        inner.space = &component;
    QVRChecked<juce::Rectangle<float>> childClip (clip);
    collectNodes (properties.children, component, childClip, inner);

    // JUCE's conversion walks positions and transforms, and comes down from an ancestor that
    // contains the editor when the editor is not on the way up.
    auto* space = context.space;
    properties.position = space == &component ? juce::Point<float>()
                                              : space->getLocalPoint (&component, juce::Point<float>());

    const auto* focused = context.focused;
    properties.focusRelation = focused == &component ? 1 : (component.isParentOf (focused) ? 2 : 0);

    properties.opacity = component.getAlpha();
    properties.bounds = component.getBounds();
    properties.clip = clip;
    node.scaffold = component.scaffold;
    return node;
}

void collectNodes (std::vector<LMXRenderNode>& nodes, juce::Component& parent, QVRChecked<juce::Rectangle<float>>& clip,
                   const CollectContext& context)
{
    if (! clip.isValid())
        clip.set (juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (parent.getWidth()),
                                          static_cast<float> (parent.getHeight())));

    for (auto* child : parent.getChildren())
    {
        const auto visible = child->getLocalArea (&parent, clip.value)
                                 .getIntersection (juce::Rectangle<float> (0.0f, 0.0f,
                                                                           static_cast<float> (child->getWidth()),
                                                                           static_cast<float> (child->getHeight())));
        if (! child->isVisible() || ! (visible.getWidth() > 0.0f) || ! (visible.getHeight() > 0.0f))
            continue;

        if (auto* painted = dynamic_cast<juce::LMXSkiaComponent*> (child))
        {
            nodes.push_back (makeNode (*painted, visible, context));
        }
        else
        {
            CollectContext inner = context;
            if (dynamic_cast<juce::AudioProcessorEditor*> (child) != nullptr)
                inner.space = child;
            QVRChecked<juce::Rectangle<float>> innerClip (visible);
            collectNodes (nodes, *child, innerClip, inner);
        }
    }
}
} // namespace

LMXRenderNode makeRenderNode (juce::LMXSkiaComponent& component, juce::Rectangle<float> clip)
{
    CollectContext context;
    context.space = component.getParentComponent() != nullptr ? coordinateSpaceInside (*component.getParentComponent())
                                                              : &component;
    context.focused = juce::Component::getCurrentlyFocusedComponent();
    return makeNode (component, clip, context);
}

void collectRenderNodes (std::vector<LMXRenderNode>& nodes, juce::Component& parent,
                         QVRChecked<juce::Rectangle<float>>& clip)
{
    CollectContext context;
    context.space = coordinateSpaceInside (parent);
    context.focused = juce::Component::getCurrentlyFocusedComponent();
    collectNodes (nodes, parent, clip, context);
}
