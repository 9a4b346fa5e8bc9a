#include "plugin/lv2/LV2EditorKeys.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "editor/LMXJuceDisplay.h"

// After JUCE's headers, whose names X11's macros would meet.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
// XCB's keyboard extension names a field after C++'s keyword, as Qt's code also finds it.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#undef KeyPress

namespace
{
template <typename T>
using Owned = std::unique_ptr<T, decltype (&std::free)>;

/** JUCE's code of a key without text, as its window system gives it: the keys it names. */
int juceCodeOf (KeySym sym)
{
    switch (sym)
    {
        case XK_Left: case XK_KP_Left: return juce::KeyPress::leftKey;
        case XK_Right: case XK_KP_Right: return juce::KeyPress::rightKey;
        case XK_Up: case XK_KP_Up: return juce::KeyPress::upKey;
        case XK_Down: case XK_KP_Down: return juce::KeyPress::downKey;
        case XK_Page_Up: case XK_KP_Page_Up: return juce::KeyPress::pageUpKey;
        case XK_Page_Down: case XK_KP_Page_Down: return juce::KeyPress::pageDownKey;
        case XK_Home: case XK_KP_Home: return juce::KeyPress::homeKey;
        case XK_End: case XK_KP_End: return juce::KeyPress::endKey;
        case XK_Insert: case XK_KP_Insert: return juce::KeyPress::insertKey;
        case XK_Delete: case XK_KP_Delete: return juce::KeyPress::deleteKey;
        case XK_Tab: case XK_ISO_Left_Tab: return juce::KeyPress::tabKey;
        case XK_Return: case XK_KP_Enter: return juce::KeyPress::returnKey;
        case XK_Escape: return juce::KeyPress::escapeKey;
        case XK_BackSpace: return juce::KeyPress::backspaceKey;
        default: break;
    }
    if (sym >= XK_F1 && sym <= XK_F35)
        return juce::KeyPress::F1Key + static_cast<int> (sym - XK_F1);
    return -1;
}

/** Whether the X key event reads as `key` does: what JUCE's window system made of it, its text,
    or the code of a key without text. */
bool readsAs (Display* display, unsigned int keycode, unsigned int state, const juce::KeyPress& key)
{
    if (display == nullptr)
        return false;
    XKeyEvent event {};
    event.type = XCB_KEY_PRESS;
    event.display = display;
    event.keycode = keycode;
    event.state = state;
    char text[64] = {};
    KeySym sym = NoSymbol;
    // The text as JUCE read it: Xlib makes it with a converter of the display's, which it
    // chooses from the process's locale as it first looks a key up after a keyboard map came
    // (JUCE's look-up of the same key did, in the user's locale) and keeps. A locale set around
    // this look-up changes nothing in it, a thread's own as little as the process's, and the
    // process's would change what the host's other threads read and write meanwhile.
    XLookupString (&event, text, sizeof (text) - 1, &sym, nullptr);
    const auto character = *juce::CharPointer_UTF8 (text);
    if (character != 0)
        return key.getTextCharacter() == character;
    if (const auto code = juceCodeOf (sym); code >= 0)
        return key.getKeyCode() == code;
    return key.getKeyCode() == static_cast<int> (XkbKeycodeToKeysym (display, static_cast<KeyCode> (keycode), 0, (state & ShiftMask) != 0 ? 1 : 0));
}
} // namespace

struct LV2EditorKeys::Connection
{
    explicit Connection (const char* name) : xcb (xcb_connect (name, nullptr)) {}
    ~Connection() { xcb_disconnect (xcb); }

    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;

    bool isOpen() const noexcept { return xcb != nullptr && xcb_connection_has_error (xcb) == 0; }

    xcb_atom_t atom (const char* name, bool create) noexcept
    {
        const Owned<xcb_intern_atom_reply_t> reply (
            xcb_intern_atom_reply (xcb, xcb_intern_atom (xcb, create ? 0 : 1, static_cast<uint16_t> (std::strlen (name)), name), nullptr),
            &std::free);
        return reply != nullptr ? reply->atom : static_cast<xcb_atom_t> (XCB_ATOM_NONE);
    }

    /** Every event the server has sent before now is in XCB's queue (one round trip). */
    void sync() noexcept { std::free (xcb_get_input_focus_reply (xcb, xcb_get_input_focus (xcb), nullptr)); }

    xcb_connection_t* const xcb;
};

LV2EditorKeys::LV2EditorKeys (unsigned long host, const LV2EditorKeyboardHost* e, LMXClock& c)
    : hostWindow (host), embedder (e != nullptr && e->passKey != nullptr ? e : nullptr), clock (c)
{
}

LV2EditorKeys::~LV2EditorKeys() = default;

bool LV2EditorKeys::hasOwnConnection() const noexcept
{
    return connection != nullptr && connection->isOpen();
}

void LV2EditorKeys::watch (unsigned long window)
{
    editorWindow = window;
    auto* display = static_cast<Display*> (LMXJuceDisplay::get());
    if (display == nullptr || window == 0)
        return;
    try
    {
        connection = std::make_unique<Connection> (DisplayString (display));
    }
    catch (...)
    {
        connection.reset();
    }
    if (! hasOwnConnection())
    {
        connection.reset();
        return;
    }
    auto* xcb = connection->xcb;
    // A client of the keyboard extension, as Xlib and the hosts' toolkits are: the state of its
    // key events holds the keyboard group, where the core protocol's holds a stand-in modifier.
    std::free (xcb_xkb_use_extension_reply (xcb, xcb_xkb_use_extension (xcb, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    userTimeAtom = connection->atom ("_NET_WM_USER_TIME", true);
    markAtom = connection->atom ("_QVR_LV2_KEYS_MARK", true);
    // Other clients' selections of these events on the window stay as they are: the server
    // sends each event to every client that selected it.
    const uint32_t mask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes (xcb, static_cast<xcb_window_t> (window), XCB_CW_EVENT_MASK, &mask);
    xcb_delete_property (xcb, static_cast<xcb_window_t> (window), userTimeAtom);
    // Once the server has answered, this connection hears every press JUCE's does, which the
    // count of those JUCE has had relies on.
    connection->sync();
}

bool LV2EditorKeys::isModifier (unsigned int keycode) const
{
    auto* display = static_cast<Display*> (LMXJuceDisplay::get());
    if (display == nullptr)
        return false;
    const auto sym = XkbKeycodeToKeysym (display, static_cast<KeyCode> (keycode), 0, 0);
    return IsModifierKey (sym) || sym == XK_ISO_Level3_Shift || sym == XK_ISO_Level5_Shift;
}

void LV2EditorKeys::read()
{
    if (! hasOwnConnection())
        return;
    auto* xcb = connection->xcb;
    while (auto* raw = xcb_poll_for_event (xcb))
    {
        const Owned<xcb_generic_event_t> event (raw, &std::free);
        const auto type = static_cast<uint8_t> (event->response_type & 0x7f);
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE)
        {
            const auto& e = *reinterpret_cast<const xcb_key_press_event_t*> (raw);
            if (e.event != editorWindow)
                continue;
            Key key;
            key.serial = type == XCB_KEY_PRESS ? pressesHeard++ : pressesHeard;
            key.type = type;
            key.keycode = e.detail;
            key.state = e.state;
            key.time = e.time;
            key.root = e.root;
            key.rootX = e.root_x;
            key.rootY = e.root_y;
            key.eventX = e.event_x;
            key.eventY = e.event_y;
            key.sameScreen = e.same_screen;
            key.heardAtNs = clock.nowNs();
            if (type == XCB_KEY_PRESS && isModifier (e.detail))
                key.fate = Key::Fate::passed;
            keys.push_back (key);
        }
        else if (type == XCB_PROPERTY_NOTIFY)
        {
            const auto& e = *reinterpret_cast<const xcb_property_notify_event_t*> (raw);
            if (e.window == editorWindow && e.atom == userTimeAtom && e.state == XCB_PROPERTY_NEW_VALUE)
            {
                xcb_delete_property (xcb, e.window, userTimeAtom);
                xcb_flush (xcb);
            }
            else if (e.window == editorWindow && e.atom == markAtom && markAtom != XCB_ATOM_NONE)
                pressesHeardBeforeMark = pressesHeard;
        }
    }
}

std::optional<uint64_t> LV2EditorKeys::pressesJuceHad()
{
    auto* display = static_cast<Display*> (LMXJuceDisplay::get());
    if (display == nullptr || ! hasOwnConnection() || markAtom == XCB_ATOM_NONE)
        return std::nullopt;

    // The mark: the server sends the window's property change to both connections, in its one
    // order of events. This one has every key before it once its round trip is back.
    auto* xcb = connection->xcb;
    xcb_change_property (xcb, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t> (editorWindow), markAtom, XCB_ATOM_CARDINAL, 32, 0, nullptr);
    connection->sync();
    read();

    // JUCE's round trip comes after it: its queue holds the mark now, behind the keys it has
    // not handled yet. Presses are counted, as both connections hear the same: their releases
    // differ (this one hears a release at the moment of each press the server's test extension
    // makes, Xlib's none). A key a client sent (the embedder's, put back) never came here.
    XSync (display, False);
    struct Search
    {
        unsigned long window;
        Atom mark;
        uint64_t presses = 0;
        std::optional<uint64_t> pressesBeforeMark;
    } search { editorWindow, static_cast<Atom> (markAtom), 0, std::nullopt };
    XEvent unused;
    XCheckIfEvent (
        display, &unused,
        [] (Display*, XEvent* event, XPointer argument) -> Bool {
            auto& s = *reinterpret_cast<Search*> (argument);
            if (event->type == XCB_KEY_PRESS && event->xkey.window == s.window && event->xkey.send_event == False)
                ++s.presses;
            else if (event->type == PropertyNotify && event->xproperty.window == s.window && event->xproperty.atom == s.mark)
                s.pressesBeforeMark = s.presses;
            return False;
        },
        reinterpret_cast<XPointer> (&search));
    if (! search.pressesBeforeMark.has_value())
        return std::nullopt;
    return pressesHeardBeforeMark - std::min (*search.pressesBeforeMark, pressesHeardBeforeMark);
}

void LV2EditorKeys::settle()
{
    // In the order the keys came: a press still waiting for JUCE holds back what came after it.
    while (! keys.empty())
    {
        const auto& key = keys.front();
        if (key.type == XCB_KEY_PRESS)
        {
            if (key.fate == Key::Fate::waiting)
                break;
            lastPressPassed[key.keycode] = key.fate == Key::Fate::passed;
            if (key.fate == Key::Fate::passed)
                send (key);
        }
        else if (keys.size() > 1 && keys[1].type == XCB_KEY_PRESS && keys[1].keycode == key.keycode && keys[1].time == key.time)
        {
            // A key repeating (or pressed again at once): the release belongs to the press
            // that follows it at the same time, and goes where that one goes.
            if (keys[1].fate == Key::Fate::waiting)
                break;
            if (keys[1].fate == Key::Fate::passed)
                send (key);
        }
        else
        {
            // A release whose press never came here (the key went down in the host's window)
            // belongs to the host as well.
            const auto last = lastPressPassed.find (key.keycode);
            if (last == lastPressPassed.end() || last->second)
                send (key);
        }
        keys.pop_front();
    }
}

void LV2EditorKeys::poll()
{
    read();
    const auto waiting = [] (const Key& key) { return key.type == XCB_KEY_PRESS && key.fate == Key::Fate::waiting; };
    if (std::any_of (keys.begin(), keys.end(), waiting))
    {
        // A press JUCE has had went on as it was handled, or the editor took it.
        if (const auto had = pressesJuceHad())
            for (auto& key : keys)
                if (key.serial < *had && waiting (key))
                    key.fate = Key::Fate::taken;

        constexpr int64_t secondNs = 1000000000;
        const auto now = clock.nowNs();
        for (auto& key : keys)
            if (waiting (key) && now - key.heardAtNs > secondNs)
                key.fate = Key::Fate::taken;
    }
    settle();
}

void LV2EditorKeys::passOnUntaken (const juce::KeyPress& pressed)
{
    auto* display = static_cast<Display*> (LMXJuceDisplay::get());
    // The embedder's press reached the window untaken. JUCE handles the events it had waiting
    // with it, after it: once that press is answered, any other is the server's.
    if (handing.active && handing.type == XCB_KEY_PRESS && ! handing.untaken && readsAs (display, handing.keycode, handing.state, pressed))
    {
        handing.untaken = true;
        return;
    }
    if (! hasOwnConnection())
        return;

    // JUCE is handling the newest press it has had; keys behind it in its queue may have come
    // here already, a repeat of this one among them. Where JUCE's share cannot be told, every
    // press heard counts (this connection has had JUCE's copy by the end of its round trip).
    auto had = pressesJuceHad();
    if (! had.has_value())
    {
        connection->sync();
        read();
        had = pressesHeard;
    }
    const auto found = std::find_if (keys.rbegin(), keys.rend(), [&] (const Key& key)
                                     { return key.serial < *had && key.type == XCB_KEY_PRESS && key.fate == Key::Fate::waiting
                                              && readsAs (display, key.keycode, key.state, pressed); });
    if (found == keys.rend())
        return;
    // JUCE deals with the keys in their order: those waiting before this one were taken.
    for (auto key = std::next (found); key != keys.rend(); ++key)
        if (key->type == XCB_KEY_PRESS && key->fate == Key::Fate::waiting)
            key->fate = Key::Fate::taken;
    found->fate = Key::Fate::passed;
    settle();
}

void LV2EditorKeys::send (const Key& key)
{
    if (embedder != nullptr)
    {
        embedder->passKey (embedder->handle, key.type, key.keycode, key.state, key.time);
        return;
    }
    if (! hasOwnConnection() || hostWindow == 0)
        return;
    xcb_key_press_event_t event {};
    event.response_type = key.type;
    event.detail = key.keycode;
    event.time = key.time;
    event.root = key.root;
    event.event = static_cast<xcb_window_t> (hostWindow);
    event.child = XCB_WINDOW_NONE;
    event.root_x = key.rootX;
    event.root_y = key.rootY;
    event.state = key.state;
    event.same_screen = key.sameScreen;
    // To the client that made the window, as an X11 UI passes a key to its parent: a window
    // the host destroyed meanwhile brings an error to this connection only.
    xcb_send_event (connection->xcb, 0, static_cast<xcb_window_t> (hostWindow), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*> (&event));
    xcb_flush (connection->xcb);
}

void LV2EditorKeys::giveKeyboardBack()
{
    if (embedder != nullptr || ! hasOwnConnection() || hostWindow == 0)
        return;
    auto* xcb = connection->xcb;
    const auto wmState = connection->atom ("WM_STATE", false);

    // The host's top-level window: the one the window manager manages (it carries WM_STATE),
    // or the outermost below the root without a window manager.
    auto window = static_cast<xcb_window_t> (hostWindow);
    xcb_window_t topLevel = XCB_WINDOW_NONE;
    for (int depth = 0; depth < 64 && window != XCB_WINDOW_NONE; ++depth)
    {
        if (wmState != XCB_ATOM_NONE)
        {
            const Owned<xcb_get_property_reply_t> state (
                xcb_get_property_reply (xcb, xcb_get_property (xcb, 0, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr), &std::free);
            if (state != nullptr && state->type != XCB_ATOM_NONE)
            {
                topLevel = window;
                break;
            }
        }
        const Owned<xcb_query_tree_reply_t> tree (xcb_query_tree_reply (xcb, xcb_query_tree (xcb, window), nullptr), &std::free);
        if (tree == nullptr)
            break;
        if (tree->parent == tree->root)
        {
            topLevel = window;
            break;
        }
        window = tree->parent;
    }
    if (topLevel == XCB_WINDOW_NONE)
        return;
    xcb_set_input_focus (xcb, XCB_INPUT_FOCUS_PARENT, topLevel, XCB_CURRENT_TIME);
    xcb_flush (xcb);
}

void LV2EditorKeys::handleWaitingEvents()
{
    auto* display = static_cast<Display*> (LMXJuceDisplay::get());
    if (display == nullptr)
        return;
    XSync (display, False);
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
}

bool LV2EditorKeys::take (int type, unsigned int keycode, unsigned int state, unsigned long time)
{
    auto* display = static_cast<Display*> (LMXJuceDisplay::get());
    if (display == nullptr || editorWindow == 0 || (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE))
        return false;

    // The event as the server would have sent it to the window, handed to JUCE's handling of
    // the events it has read, which takes it first.
    XEvent event {};
    event.xkey.type = type;
    event.xkey.send_event = True;
    event.xkey.display = display;
    event.xkey.window = static_cast<Window> (editorWindow);
    event.xkey.root = DefaultRootWindow (display);
    event.xkey.subwindow = 0;
    event.xkey.time = static_cast<Time> (time);
    event.xkey.state = state;
    event.xkey.keycode = keycode;
    event.xkey.same_screen = True;

    handing = { true, type, keycode, state, false };
    XPutBackEvent (display, &event);
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
    const bool untaken = handing.untaken;
    handing = {};

    if (type == XCB_KEY_RELEASE)
    {
        const auto press = embedderPressLeft.find (keycode);
        const bool left = press == embedderPressLeft.end() || press->second;
        if (press != embedderPressLeft.end())
            embedderPressLeft.erase (press);
        return ! left;
    }
    // The editor acts on no modifier alone: the embedder keeps its own state of them.
    const bool left = untaken || isModifier (keycode);
    embedderPressLeft[keycode] = left;
    return ! left;
}
