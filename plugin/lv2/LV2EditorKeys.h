#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/toolkit/LMXClock.h"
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

    - a press that reached the window untaken goes on: the newest of the presses JUCE has had
      that reads as the key, which is the one JUCE is handling (an older one that reads alike
      is one the editor took); those waiting before it were taken. A press JUCE has not had
      yet (it follows in JUCE's queue) stays waiting, however it reads;
    - a press JUCE has had without passing it on was taken, and is settled at the next idle
      call. JUCE handles a key within a frame or two, later when the editor's render thread
      read the event first; a press still waiting a second after it came counts as taken;
    - a modifier key is the host's as it comes (the host keeps its own modifier state; the editor
      acts on no modifier alone);
    - a release goes on when its press did, or when its press never came here.

    Keys go on in the order they came: a press still waiting holds back the keys after it (its
    own release among them), for no longer than JUCE takes to reach it. Which presses JUCE has
    had is counted against a mark the server puts in the order of both connections' events:
    this connection replaces a property of the window, which both hear; JUCE has had the
    presses heard here before the mark but those still in its queue before it.

    Without the embedder's feature keys are sent to the host's window (ui:parent), as suil's X11
    wrappers and Qt hosts take them from an X11 UI; with it, through the feature.

    A host may have written the time of user input on the editor's window (Qt does, once, as it
    shows the window). JUCE asks the X server for the keyboard focus at a click with that time,
    which is then older than the host's own focus change: the server ignores the request, and
    the editor never has the keyboard (its menus never hear Escape, and never that the window
    lost the focus). The time is taken away whenever it appears: JUCE then asks with the
    server's current time. The window is the plug-in's own, and no window manager reads the time
    on a window inside another.

    Where the server refuses a connection of this object's own (its client limit), keys of the
    window stay in the editor, as before.

    A key is read as JUCE reads it (its text through the display's own converter); the
    process's locale, which the host's other threads read and write numbers in, is never
    changed.

    Threads: the message thread (the host's UI thread inside the UI's scope). Requests on the
    connection of its own report their errors there, never to the host's X error handler.
*/
class LV2EditorKeys
{
public:
    /** Keys go to `hostWindow` (the host's ui:parent), or through `embedder` where it is given.
        `clock` times the second after which a waiting press counts as taken. */
    LV2EditorKeys (unsigned long hostWindow, const LV2EditorKeyboardHost* embedder, LMXClock& clock = LMXClock::system());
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
        /** The clock's time as it came, ns. */
        int64_t heardAtNs = 0;
        /** A press's place in the order of the presses heard, from 0. */
        uint64_t serial = 0;
    };

    void read();
    /** How many of the presses heard JUCE has had (those of a lower serial); nothing where it
        cannot be told (no display of JUCE's, or its window hears no mark). */
    std::optional<uint64_t> pressesJuceHad();
    void settle();
    void send (const Key& key);
    bool isModifier (unsigned int keycode) const;

    const unsigned long hostWindow;
    const LV2EditorKeyboardHost* const embedder;
    unsigned long editorWindow = 0;
    std::unique_ptr<Connection> connection;
    uint32_t userTimeAtom = 0;
    /** The property whose change is the mark in the order of events. */
    uint32_t markAtom = 0;
    LMXClock& clock;

    /** The keys heard, in order, until they are settled. */
    std::deque<Key> keys;
    /** Presses heard so far, and before the last mark this connection heard. */
    uint64_t pressesHeard = 0;
    uint64_t pressesHeardBeforeMark = 0;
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
