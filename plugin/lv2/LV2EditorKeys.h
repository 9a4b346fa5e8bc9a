#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin/lv2/LV2EditorKeyboard.h"

/** The keys of the editor's window that the editor did not take, on to the host; and the keys a
    GTK 3 embedder gives the editor (LV2EditorKeyboard.h).

    A key the X server sends to the editor's window reaches JUCE, which hands it to the focused
    component and its parents; the editor's window hears of it only when none of them took it,
    and JUCE's record of it no longer holds the X event. The X event goes on to the host as it
    came: with its key code, its state (with the keyboard group) and its time, so that the host
    reads the same key on any layout. So the keys of the editor's window also come to a
    connection of this object's own, in the order they come to JUCE; each waits there until JUCE
    has dealt with it:

    - a press that reached the window untaken goes on (the first waiting press that reads as the
      same key; those waiting before it were taken);
    - a press still waiting a second after it came was taken (JUCE handles a key within a frame
      or two; it may take a while longer when the editor's render thread read the event first,
      and a key the editor took says nothing of it). Until then the keys behind it wait;
    - a modifier key is the host's as it comes (the host keeps its own modifier state; the editor
      acts on no modifier alone);
    - a release goes on when its press did, or when its press never came here.

    Keys go on in the order they came. Without the embedder's feature they are sent to the host's
    window (ui:parent), as suil's X11 wrappers and Qt hosts take them from an X11 UI; with it,
    through the feature.

    A host may have written the time of user input on the editor's window (Qt does, once, as it
    shows the window). JUCE asks the X server for the keyboard focus at a click with that time,
    which is then older than the host's own focus change: the server ignores the request, and
    the editor never has the keyboard (its menus never hear Escape, and never that the window
    lost the focus). The time is taken away whenever it appears: JUCE then asks with the
    server's current time. The window is the plug-in's own, and no window manager reads the time
    on a window inside another.

    Where the server refuses a connection of this object's own (its client limit), keys of the
    window stay in the editor, as before.

    Threads: the message thread (the host's UI thread inside the UI's scope). Requests on the
    connection of its own report their errors there, never to the host's X error handler.
*/
class LV2EditorKeys
{
public:
    /** Keys go to `hostWindow` (the host's ui:parent), or through `embedder` where it is given. */
    LV2EditorKeys (unsigned long hostWindow, const LV2EditorKeyboardHost* embedder);
    ~LV2EditorKeys();

    /** Hears the keys of the editor's window (JUCE's window of the editor). */
    void watch (unsigned long editorWindow);

    /** A press reached the editor's window and no component took it. */
    void passOnUntaken (const juce::KeyPress& key);

    /** What came on the connection since the last look, after JUCE's messages of the idle call:
        keys decided go on, and the host's time of user input is taken from the window. */
    void poll();

    /** Tab past the end of the editor's order: the host's top-level window takes the keyboard
        focus back (without an embedder, which moves its own focus on). */
    void giveKeyboardBack();

    /** A key the embedder's widget received (LV2EditorKeyboard::takeKey): the editor's window
        has it now, as JUCE has an event from the server; whether the editor took it. */
    bool take (int type, unsigned int keycode, unsigned int state, unsigned long time);

    /** JUCE handles now what the server has sent its connection so far (a focus event its own
        request brought, say). */
    static void handleWaitingEvents();

    /** Whether keys are heard on a connection of this object's own. */
    bool hasOwnConnection() const noexcept;

    LV2EditorKeys (const LV2EditorKeys&) = delete;
    LV2EditorKeys& operator= (const LV2EditorKeys&) = delete;

private:
    struct Connection;

    /** A key event as it came, in the X protocol's layout. */
    struct Key
    {
        uint8_t type = 0;
        uint8_t keycode = 0;
        uint16_t state = 0;
        uint32_t time = 0;
        uint32_t root = 0;
        int16_t rootX = 0, rootY = 0, eventX = 0, eventY = 0;
        uint8_t sameScreen = 0;

        enum class Fate { waiting, passed, taken };
        Fate fate = Fate::waiting;
        std::chrono::steady_clock::time_point heardAt;
    };

    void read();
    void settle();
    void send (const Key& key);
    bool isModifier (unsigned int keycode) const;

    const unsigned long hostWindow;
    const LV2EditorKeyboardHost* const embedder;
    unsigned long editorWindow = 0;
    std::unique_ptr<Connection> connection;
    uint32_t userTimeAtom = 0;

    /** The keys heard, in order, until they are settled. */
    std::deque<Key> keys;
    /** Key code -> whether its last press went on. */
    std::map<unsigned int, bool> lastPressPassed;

    /** The embedder's key being handed to the editor now, and whether it reached the window
        untaken. */
    struct Handing
    {
        bool active = false;
        int type = 0;
        unsigned int keycode = 0, state = 0;
        bool untaken = false;
    } handing;
    /** Key codes whose last press from the embedder the editor left to it. */
    std::map<unsigned int, bool> embedderPressLeft;
};
