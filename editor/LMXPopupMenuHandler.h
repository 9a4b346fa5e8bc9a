#pragma once

namespace juce
{
/** Remembers whether one of the editor's popup menus (its own menus, or a control's choice
    list) is open, so the editor can refuse clicks until the menu's result has arrived.

    Message thread.
*/
class LMXPopupMenuHandler
{
public:
    /** Records that a popup menu opened (true) or closed (false). */
    void storeBoolFlag (bool open) noexcept { popupMenuOpen = open; }

    bool isPopupMenuOpen() const noexcept { return popupMenuOpen; }

protected:
    LMXPopupMenuHandler() = default;
    ~LMXPopupMenuHandler() = default;

    bool popupMenuOpen = false;
};
} // namespace juce
