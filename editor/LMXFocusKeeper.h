#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
/** Keeps the keyboard focus where a press in the editor put it when JUCE, afterwards, handles
    the X server's focus event that the press itself asked for.

    JUCE asks the server for the window's input focus when a button is pressed in a window that
    does not have it, and hands the press on at once: the pressed component takes the keyboard
    focus then. The server's focus event comes behind the press, and JUCE, taking it for the
    window coming back to the front, gives the keyboard focus to the component that had it
    when the window last lost the focus, or else to the window's own component if that takes
    the focus: the pressed control lost it, and keys and the MIDI learn target went to another
    control (or to nothing). It happens on every press that gives the window the focus, as in a
    host that embeds the editor's window and leaves its focus alone until the editor asks for
    it (after the user worked in another window), or on a display without a window manager. A
    window manager that focuses a window before it passes the press on never lets it happen.

    The keeper remembers what holds the focus after a press, and after its release, while the
    window's focus event is still waiting unhandled, and once JUCE has handled that event and
    moved the focus where it puts it, gives the focus back to what the press left it on. Any
    other move (a dialog the release opened, a menu) is left alone.

    Message thread. */
class LMXFocusKeeper final : private MouseListener, private AsyncUpdater
{
public:
    /** Watches the presses on `root` and everything in it. `focusEventWaiting` says whether the
        server's focus event for the window that holds `root` waits, not yet handled by JUCE. */
    LMXFocusKeeper (Component& root, std::function<bool()> focusEventWaiting);
    ~LMXFocusKeeper() override;

    LMXFocusKeeper (const LMXFocusKeeper&) = delete;
    LMXFocusKeeper& operator= (const LMXFocusKeeper&) = delete;

    /** Once the window's focus event has been handled: gives the focus back to what the last
        press left it on, if JUCE's handling of the event moved it; true when it did. Nothing
        while the event still waits (the next call looks again) or when no press waits for it.
        Call when the focus changed and from the frame tick; a press calls it itself once the
        events that came with it have been handled. */
    bool check();

    /** A press's focus waits to be kept. */
    bool isKeeping() const noexcept { return kept != nullptr; }

private:
    void mouseDown (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    void handleAsyncUpdate() override;

    /** What holds the focus now, when it is in `root`. */
    Component* focusInRoot() const;

    Component& root;
    std::function<bool()> focusEventWaiting;
    Component::SafePointer<Component> kept;
};
} // namespace juce
