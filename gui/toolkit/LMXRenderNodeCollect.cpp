#include "gui/toolkit/LMXRenderNodes.h"

#include <juce_audio_processors/juce_audio_processors.h>

LMXRenderNode makeRenderNode (juce::LMXSkiaComponent& component, juce::Rectangle<float> clip)
{
    LMXRenderNode node;
    auto& properties = node.properties;

    QVRChecked<juce::Rectangle<float>> childClip (clip);
    collectRenderNodes (properties.children, component, childClip);

    // JUCE's conversion walks positions and transforms, and comes down from an ancestor that
    // contains the editor when the editor is not on the way up.
    juce::Component* space = component.findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (space == nullptr)
        space = component.getTopLevelComponent();
    properties.position = space == &component ? juce::Point<float>()
                                              : space->getLocalPoint (&component, juce::Point<float>());

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    properties.focusRelation = focused == &component ? 1 : (component.isParentOf (focused) ? 2 : 0);

    properties.opacity = component.getAlpha();
    properties.bounds = component.getBounds();
    properties.clip = clip;
    node.scaffold = component.scaffold;
    return node;
}

void collectRenderNodes (std::vector<LMXRenderNode>& nodes, juce::Component& parent,
                         QVRChecked<juce::Rectangle<float>>& clip)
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
            nodes.push_back (makeRenderNode (*painted, visible));
        }
        else
        {
            QVRChecked<juce::Rectangle<float>> inner (visible);
            collectRenderNodes (nodes, *child, inner);
        }
    }
}
