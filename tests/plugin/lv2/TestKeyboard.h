#pragma once

// Keys as a user's keyboard gives them: through the X server's test extension, to whichever
// window the server gives them to (the focused one, or the one under the pointer inside it), on
// a keymap of one layout or of two. Xlib only: include it after JUCE's headers.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace lv2_test
{
class TestKeyboard
{
public:
    explicit TestKeyboard (Display* d) : display (d) {}

    /** Whether the server has the test extension. */
    bool isAvailable() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor) != 0;
    }

    /** The key code of a symbol on the first layout. */
    unsigned int codeOf (KeySym sym) const { return XKeysymToKeycode (display, sym); }

    /** Holds the modifiers down, presses and lets go the key, then lets the modifiers go. */
    void tap (KeySym key, std::initializer_list<KeySym> modifiers = {}) const
    {
        for (const auto m : modifiers)
            XTestFakeKeyEvent (display, codeOf (m), True, CurrentTime);
        XTestFakeKeyEvent (display, codeOf (key), True, CurrentTime);
        XTestFakeKeyEvent (display, codeOf (key), False, CurrentTime);
        for (auto m = modifiers.end(); m != modifiers.begin();)
            XTestFakeKeyEvent (display, codeOf (*--m), False, CurrentTime);
        XFlush (display);
    }

    /** Moves the pointer to a point of the screen and clicks a button there. */
    void click (int x, int y, unsigned int button = 1) const
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent (display, button, True, CurrentTime);
        XTestFakeButtonEvent (display, button, False, CurrentTime);
        XFlush (display);
    }

    void movePointer (int x, int y) const
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XFlush (display);
    }

private:
    Display* display;
};

/** The server's keymap with a second layout after the US one, German, on which the key of the
    US "y" is "z": the keyboard group 1 reads that key as "z". While it lives; then the US layout
    alone again. The keymap is the server's: for every client of a test program's own server. */
class SecondLayout
{
public:
    explicit SecondLayout (Display* d) : display (d)
    {
        const std::string name = DisplayString (display);
        available = std::system (("setxkbmap -display " + name + " -layout us,de 2> /dev/null").c_str()) == 0;
    }

    ~SecondLayout()
    {
        lockGroup (0);
        if (available)
            std::system (("setxkbmap -display " + std::string (DisplayString (display)) + " -layout us 2> /dev/null").c_str());
    }

    /** Whether the server took the keymap (setxkbmap, of x11-xkb-utils, ran). */
    bool isAvailable() const { return available; }

    /** The layout in use: 0 the US one, 1 the German one (as a layout switch sets it). */
    void lockGroup (unsigned int group) const
    {
        XkbLockGroup (display, XkbUseCoreKbd, group);
        XSync (display, False);
    }

    SecondLayout (const SecondLayout&) = delete;
    SecondLayout& operator= (const SecondLayout&) = delete;

private:
    Display* display;
    bool available = false;
};
} // namespace lv2_test
