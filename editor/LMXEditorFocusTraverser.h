#pragma once

#include <array>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "product/QVRParameterSpec.h"

namespace juce
{
class LMXControl;

/** The editor's keyboard-focus order: Tab and Shift-Tab step through the 18 parameter controls
    in the product's Tab order (`kTabOrder`), wrapping at both ends, instead of JUCE's order of
    component positions. In a host's window whose own focus order goes on around the editor
    (an LV2 host's), the order ends at both ends instead: a step past the last control (the first
    going back) finds none, and the host's next widget takes the focus.

    A control is skipped while it cannot take the focus: hidden, off screen, disabled (itself or
    an ancestor), not wanting the focus, dimmed by a modal view, or an advanced-pane control
    while the pane is closed. When no control of the order can take the focus (every control
    dimmed, say) a step returns none after one round.

    JUCE asks the editor for a new traverser whenever it moves the focus, so the pane flag,
    copied when the traverser is made, is always current. The editor's controls must outlive
    the traverser.

    Threads: message thread.
*/
class LMXEditorFocusTraverser : public KeyboardFocusTraverser
{
public:
    /** A traverser over the editor's controls (found by their parameter index, whatever their
        order in the list) with the advanced pane open or closed; `wraps` false: the order ends
        at its ends. */
    LMXEditorFocusTraverser (Component* editor, const std::vector<std::shared_ptr<LMXControl>>* controls,
                             bool advancedPaneOpen, bool wraps = true);
    ~LMXEditorFocusTraverser() override;

    /** The editor itself when it wants the keyboard focus and is enabled; otherwise none. */
    Component* getDefaultComponent (Component* parentComponent) override;

    /** From a parameter control: the next focusable control in the Tab order, wrapping (or
        none after the last one where the order ends at its ends). From anything else: the first
        control of the order when it is focusable, else none. */
    Component* getNextComponent (Component* current) override;

    /** The same backwards; from anything else the last control of the order. */
    Component* getPreviousComponent (Component* current) override;

    /** Where the order wraps, what JUCE's own traverser gives (JUCE turns to it to wrap round
        when a step finds nothing); none where the order ends at its ends. */
    std::vector<Component*> getAllComponents (Component* parentComponent) override;

    /** The first focusable control of the order (`first`), or the last; none when no control
        can take the focus: where Tab (Shift-Tab) into the editor from a host's order lands. */
    Component* getEndComponent (bool first) const;

    /** Whether the control at a Tab position (0..17) can take the focus now. */
    bool isFocusable (int tabPosition) const;

    /** The parameter control at a Tab position; null when the editor has none for it. */
    LMXControl* controlAt (int tabPosition) const;

private:
    /** The tab position of a component when it is one of the editor's parameter controls, else -1. */
    int tabPositionOf (const Component* component) const;
    Component* step (Component* current, int direction);

    Component* editor;
    const std::vector<std::shared_ptr<LMXControl>>* controls;
    bool advancedPaneOpen;
    bool wraps;
    std::array<LMXControl*, kNumParameters> byParameter {};
};

} // namespace juce
