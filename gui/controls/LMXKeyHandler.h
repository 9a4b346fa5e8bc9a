#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/** The key mix-in of the parameter controls, the range control and the sketches.

    JUCE reports key presses (auto-repeats included) and, separately, that the keyboard state
    changed; it does not say which key went up. This listener keeps the keys that went down
    through it, marks a press of a key already held as an auto-repeat (or swallows it), and
    turns a state change into key-up calls for exactly the held keys that JUCE no longer
    reports down. So a control sees one key-down, any repeats, and one key-up per key, and can
    hold one host gesture open for as long as an arrow key is held.

    A class mixes it in, registers it as a key listener of its own component and overrides
    `keyDown`, `keyUp` and, where it takes keys for other components, `handlesKeysFor`.

    Message thread only. The clock (wall-clock milliseconds) and the key-state query are
    replaceable so that tests can hold and release keys at chosen times.
*/
class LMXKeyHandler : public KeyListener
{
public:
    /** One key event as the handler passes it on. */
    struct KeyEvent
    {
        KeyPress keyPress;
        /** Wall-clock time of this event, ms. */
        int64_t time = 0;
        /** Time of the key-down recorded for this key, ms. */
        int64_t downTime = 0;
        /** This key-down repeats a key already held. */
        bool repeat = false;
        /** The component JUCE reported the key for. */
        Component* origin = nullptr;
    };

    using Clock = std::function<int64_t()>;
    using KeyStateQuery = std::function<bool (int keyCode)>;

    LMXKeyHandler();
    ~LMXKeyHandler() override;

    //==============================================================================
    /** JUCE's key press: a key-down for `processKeyDown` when this handler takes keys for
        `origin`. */
    bool keyPressed (const KeyPress& key, Component* origin) override;

    /** JUCE's key-state change: on a key going up, a key-up for every held key that is no
        longer down, in key-code order. True when any key-up was handled. */
    bool keyStateChanged (bool isKeyDown, Component* origin) override;

    /** Override: one key-down (repeats have `repeat` set). True when handled; only handled keys
        are held. */
    virtual bool keyDown (const KeyEvent&) { return false; }

    /** Override: one key-up of a held key. */
    virtual bool keyUp (const KeyEvent&) { return false; }

    /** Override: whether keys reported for this component are this handler's; by default only
        those of the component that is this handler. */
    virtual bool handlesKeysFor (Component* component);

    //==============================================================================
    /** The repeat logic and the recording of a held key. */
    bool processKeyDown (KeyEvent event);

    /** Sends a key-up for every held key, in key-code order, and forgets them (focus loss). */
    void releaseAllKeys();

    /** Forgets the held keys without key-up calls (focus gained: whatever was held belonged to
        another component). */
    void forgetHeldKeys();

    /** Swallow auto-repeats instead of passing them on as repeated key-downs. */
    void setIgnoreAutoRepeat (bool shouldIgnore) noexcept { ignoreAutoRepeat = shouldIgnore; }

    bool isKeyHeld (int keyCode) const { return heldKeys.count (keyCode) != 0; }
    std::size_t numHeldKeys() const noexcept { return heldKeys.size(); }

    /** Replaces the wall clock (ms) or the query of JUCE's key state; an empty function
        restores the default. */
    void setClock (Clock newClock);
    void setKeyStateQuery (KeyStateQuery newQuery);

    /** Wall-clock time in ms, from the handler's clock. */
    int64_t now() const { return clock(); }

private:
    Clock clock;
    KeyStateQuery keyIsDown;

    /** Set whenever the held keys are cleared, so that a key whose own key-down cleared them
        (it moved the focus away) is not recorded afterwards. */
    bool keysReset = false;
    std::map<int, KeyEvent> heldKeys;
    bool ignoreAutoRepeat = false;

    JUCE_DECLARE_NON_COPYABLE (LMXKeyHandler)
};

} // namespace juce
