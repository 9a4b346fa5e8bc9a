#pragma once

#include <memory>
#include <vector>

#include "gui/toolkit/LMXSkiaComponent.h"
#include "util/LMXSignals.h"

namespace juce
{
/** Whether the component and every parent are visible and the top one is on the desktop: JUCE's
    `isShowing` without asking the window system whether the window is minimised. On X11 that
    question is a round trip to the server under the display lock, which the OpenGL render
    thread holds while it swaps buffers: asked once per component per frame, it made the
    editor's tick wait out the swaps. (A plug-in's window is a child of the host's and never
    minimised itself.) Message thread. */
bool isShowingOnDesktop (const Component& component) noexcept;

/** The base of every painter-drawn widget and control.

    Adds what every widget shares: mouse-downs it does not handle go to its parent, it stops
    taking clicks while it or any ancestor is disabled, and the editor's frame calls `update`
    on it to publish what changed to its painter.

    Threads: message thread.
*/
class LMXComponent : public LMXSkiaComponent
{
public:
    LMXComponent() = default;

    /** Forgets hover and pressed state. Called by the editor's menu-result handler on the
        component that opened a popup menu, and by widgets when the mouse leaves. Default:
        nothing. */
    virtual void resetInteractionState() {}

    /** Once per editor frame: brings what the component shows up to date (publishes painter
        data, marks the Scaffold dirty when it changed) and returns true when something changed.
        A component that is not showing does no work unless force is set. Default: false. */
    virtual bool update (bool force);

    /** Forwards the event unchanged to the parent's mouseDown, when there is a parent. */
    void mouseDown (const MouseEvent& event) override;

    /** Takes clicks (and lets its children take them) only while it and every ancestor are
        enabled, then emits `enablementChangedSignal`. */
    void enablementChanged() override;

    /** Emitted by `enablementChanged`. */
    LMXSignals::Signal<void()> enablementChangedSignal;
};

//==============================================================================
/** A container layer of painter-drawn components. It owns its children (also JUCE children),
    brings them up to date in `update`, and leaves their bounds to them.

    Threads: message thread.
*/
class LMXMetaComponent : public LMXComponent
{
public:
    LMXMetaComponent() = default;

    /** Appends the child, makes it visible and adds it as the topmost JUCE child. */
    void addChild (std::shared_ptr<LMXComponent> child);

    /** Calls `resized` on each JUCE child in child order; changes no bounds. */
    void resized() override;

    /** Hidden and not forced: false, children untouched. Otherwise calls `update` (false) on
        every child in order, without stopping early, and returns whether any changed. */
    bool update (bool force) override;

    /** The children in the order they were added. */
    std::vector<std::shared_ptr<LMXComponent>> children;
};
} // namespace juce
