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
    component positions.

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
        order in the list) with the advanced pane open or closed. */
    LMXEditorFocusTraverser (Component* editor, const std::vector<std::shared_ptr<LMXControl>>* controls,
                             bool advancedPaneOpen);
    ~LMXEditorFocusTraverser() override;

    /** The editor itself when it wants the keyboard focus and is enabled; otherwise none. */
    Component* getDefaultComponent (Component* parentComponent) override;

    /** From a parameter control: the next focusable control in the Tab order, wrapping.
        From anything else: the first control of the order when it is focusable, else none. */
    Component* getNextComponent (Component* current) override;

    /** The same backwards; from anything else the last control of the order. */
    Component* getPreviousComponent (Component* current) override;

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
    std::array<LMXControl*, kNumParameters> byParameter {};
};

} // namespace juce
