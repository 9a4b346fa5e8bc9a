#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/** The editor's tooltip window: JUCE's, drawn and placed by the look-and-feel.

    A point within 12 units of any edge never hits the window, so a pointer grazing the tip's
    border (the tip sits only 8 units beside the pointer) does not land on the tip, which JUCE
    would take as leaving the component and hide the tip. The editor builds one with no parent
    (a desktop window) and a 700 ms delay.

    On X11 a tip's window is shown with its picture already in it: JUCE maps a new window as
    it makes it and draws into it only afterwards, and until then the server (or a
    compositor) shows the window's undrawn pixels, black in the 32-bit window of a tip that is
    not opaque. Message thread.
*/
class LMXTooltipWindow : public TooltipWindow
{
public:
    using TooltipWindow::TooltipWindow;
    ~LMXTooltipWindow() override = default;

    /** Units at each edge that never hit. */
    static constexpr int deadMargin = 12;

    bool hitTest (int x, int y) override;

    /** A suspended window hides its tip and shows none (the window of the components it shows
        tips for is gone); set it back to show them again. */
    void setSuspended (bool shouldBeSuspended);

    /** JUCE's, or nothing while suspended. */
    String getTipFor (Component& component) override;

    /** Shows `text` at once at a point of the screen, as the answer to what was just clicked:
        JUCE keeps a tip shown this way while the pointer is over a component and hides it at
        the next click, or when the pointer leaves them. Nothing while suspended. */
    void showNotice (Point<int> screenPosition, const String& text);

    /** The text `showNotice` shows, while it does; empty otherwise. */
    String getShownNotice() const;

    /** JUCE's, with the window made hidden and given the tip's picture as its background
        before it is mapped (X11), so that the server fills it with the picture the moment it
        appears. */
    void addToDesktop (int windowStyleFlags, void* nativeWindowToAttachTo = nullptr) override;

private:
    bool suspended = false;
    /** The notice last shown; JUCE asks for no tip while it shows one (`getTipFor` is not
        called), so the first request after it means it is gone. */
    String notice;
};

} // namespace juce
