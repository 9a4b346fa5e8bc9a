#include "plugin/lv2/LV2EditorWindow.h"

LV2EditorWindow::LV2EditorWindow (juce::AudioProcessorEditor& e, void* hostWindow, std::function<void (int, int)> resize)
    : editor (&e), resizeHost (std::move (resize))
{
    setOpaque (true);
    addAndMakeVisible (e);
    const auto area = sizeHoldingEditor();
    setSize (area.getWidth(), area.getHeight());
    addToDesktop (0, hostWindow);
    e.addComponentListener (this);
    setVisible (true);
    if (resizeHost != nullptr)
        resizeHost (getWidth(), getHeight());
}

LV2EditorWindow::~LV2EditorWindow()
{
    // The editor is deleted before its window; should it still be here, it leaves first.
    if (auto* e = editor.getComponent())
    {
        e->removeComponentListener (this);
        removeChildComponent (e);
    }
}

juce::Rectangle<int> LV2EditorWindow::sizeHoldingEditor() const
{
    if (auto* e = editor.getComponent())
        return getLocalArea (e, e->getLocalBounds());
    return {};
}

void LV2EditorWindow::takeHostSize (int width, int height)
{
    const juce::ScopedValueSetter<bool> fromHost (hostResizing, true);
    setSize (width, height);
}

void LV2EditorWindow::setHostScale (float scale)
{
    if (auto* e = editor.getComponent())
        e->setScaleFactor (scale);
    followEditor();
}

void LV2EditorWindow::resized()
{
    auto* e = editor.getComponent();
    if (e == nullptr)
        return;
    const juce::ScopedValueSetter<bool> fromHost (hostResizing, true);
    const auto area = e->getLocalArea (this, getLocalBounds());
    e->setBounds (0, 0, area.getWidth(), area.getHeight());
}

void LV2EditorWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void LV2EditorWindow::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized && ! hostResizing)
        followEditor();
}

void LV2EditorWindow::followEditor()
{
    // Without the host's resize the window keeps the size it has, as the host's does; without
    // the editor (another view of the instance took it) there is nothing to follow.
    if (resizeHost == nullptr || editor == nullptr)
        return;
    const auto area = sizeHoldingEditor();
    {
        const juce::ScopedValueSetter<bool> fromEditor (hostResizing, true);
        setSize (area.getWidth(), area.getHeight());
    }
    resizeHost (area.getWidth(), area.getHeight());
}
