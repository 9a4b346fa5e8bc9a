// What the editor itself does with the pointer: refusing clicks while one of its menus is
// open, the context menu on a right click, the keyboard focus on a background click, the
// parameter it names to the host for the component under the mouse, and the host's scale.

#include "editor/LMXAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXSharedInstance.h"

namespace juce
{
bool LMXAudioProcessorEditor::hitTest (int x, int y)
{
    // Until the menu's result arrives a click would reach the editor behind the menu.
    if (popupMenuOpen)
        return false;
    return AudioProcessorEditor::hitTest (x, y);
}

int LMXAudioProcessorEditor::getControlParameterIndex (Component& component)
{
    // Holding Alt alone hides the parameter from the host (its own Alt gestures stay the
    // editor's).
    if (ModifierKeys::currentModifiers.withoutMouseButtons() == ModifierKeys (ModifierKeys::altModifier))
        return -1;

    if (auto* control = dynamic_cast<LMXControl*> (&component))
        return static_cast<int> (control->getParameterIndex());
    return -1;
}

void LMXAudioProcessorEditor::mouseDown (const MouseEvent& event)
{
    const auto inRoot = event.getEventRelativeTo (&rootLayer);
    const auto& mods = event.mods;

    // The popup gesture is the right button; Ctrl is Command here, so a Ctrl-click is no
    // popup click. With Shift, Alt or Ctrl held the click means something else.
    if (mods.isPopupMenu() && ! mods.isShiftDown() && ! mods.isAltDown() && ! mods.isCommandDown())
    {
        showContextMenu ({ static_cast<int> (inRoot.position.x), static_cast<int> (inRoot.position.y) }, &rootLayer);
        return;
    }

    // A click on the background ends typed entry in a control.
    if (getWantsKeyboardFocus() && isEnabled())
        grabKeyboardFocus();
    else if (auto* focused = Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
}

void LMXAudioProcessorEditor::setScaleFactor (float newScale)
{
    if (newScale == hostScale.load())
        return;

    hostScale.store (newScale);
    applyHostScaleTransform();
}

bool LMXAudioProcessorEditor::setWindowScale (float percent)
{
    if (! std::isfinite (percent))
        return false;

    // Halves away from zero; far beyond any width the window may have, so the conversion
    // stays defined.
    // A size whose window would not fit the screen is not offered: the largest step that fits.
    const auto rounded = zoomOnScreen (static_cast<int32_t> (std::round (std::clamp (percent, -100000.0f, 100000.0f))),
                                       advancedPaneOpen ? kBaseWidthPaneOpen : kBaseWidthPaneClosed);
    if (refuseZoomInKeptWindow (static_cast<float> (rounded) * 0.01f))
        return false;
    if (! applyWindowScale (advancedPaneOpen, static_cast<float> (rounded) * 0.01f))
        return false;

    takeUsersZoom (rounded);
    return true;
}
} // namespace juce
