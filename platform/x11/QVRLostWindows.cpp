// Xlib only: no JUCE here, whose names collide with X11's macros.

#include "platform/x11/QVRLostWindows.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xproto.h>

namespace QVRLostWindows
{
namespace
{
using WireToError = Bool (*) (Display*, XErrorEvent*, xError*);

/** The error codes that say a request's window does not exist: the hook is installed for
    these. A request on a destroyed window fails with one of them before the server looks at
    anything else. */
constexpr std::array<int, 2> kNoSuchWindowErrors { BadWindow, BadDrawable };

/** Windows known destroyed are kept this many at most; they are never used again, and their
    late errors come within a few requests of their loss. */
constexpr size_t kGoneWindowsKept = 256;

struct Window
{
    Display* display;
    unsigned long id;
    bool gone;
};

/** A display whose errors go through the hook, with what converted them before. */
struct HookedDisplay
{
    Display* display;
    std::array<WireToError, kNoSuchWindowErrors.size()> previous {};
};

struct Registry
{
    std::mutex lock;
    std::vector<Window> windows;
    std::vector<HookedDisplay> displays;
    /** Displays whose requests name another display's windows, with that display. */
    std::vector<std::pair<Display*, Display*>> sharing;

    Window* find (Display* display, unsigned long id)
    {
        const auto found = std::find_if (windows.begin(), windows.end(), [&] (const Window& w) { return w.display == display && w.id == id; });
        return found != windows.end() ? &*found : nullptr;
    }

    /** The window as the display's requests name it: its own, or the display whose windows it
        shares. */
    Window* findNamedBy (Display* display, unsigned long id)
    {
        if (auto* own = find (display, id))
            return own;
        const auto shared = std::find_if (sharing.begin(), sharing.end(), [&] (const auto& s) { return s.first == display; });
        return shared != sharing.end() ? find (shared->second, id) : nullptr;
    }

    void forgetOldestGone()
    {
        const auto gone = std::count_if (windows.begin(), windows.end(), [] (const Window& w) { return w.gone; });
        if (static_cast<size_t> (gone) <= kGoneWindowsKept)
            return;
        windows.erase (std::find_if (windows.begin(), windows.end(), [] (const Window& w) { return w.gone; }));
    }
};

/** Never destroyed: an error may arrive while the process exits, after static objects are gone. */
Registry& registry()
{
    static auto* instance = new Registry();
    return *instance;
}

Bool dropErrorsOfLostWindows (Display* display, XErrorEvent* error, xError* wire)
{
    auto& r = registry();
    WireToError previous = nullptr;
    bool drop = false;
    {
        const std::lock_guard<std::mutex> held (r.lock);
        const auto code = std::find (kNoSuchWindowErrors.begin(), kNoSuchWindowErrors.end(), error->error_code);
        if (auto* window = r.findNamedBy (display, error->resourceid))
        {
            // The server says the window is gone: so it is, for every request after this one.
            if (code != kNoSuchWindowErrors.end())
                window->gone = true;
            drop = window->gone;
        }
        const auto hooked = std::find_if (r.displays.begin(), r.displays.end(), [&] (const HookedDisplay& d) { return d.display == display; });
        if (hooked != r.displays.end() && code != kNoSuchWindowErrors.end())
            previous = hooked->previous[static_cast<size_t> (code - kNoSuchWindowErrors.begin())];
    }
    // False keeps the error from the process's handler; what converted it before decides
    // otherwise (Xlib's own conversion hands every error on).
    if (drop)
        return False;
    return previous != nullptr ? previous (display, error, wire) : True;
}

/** A display being closed takes its windows with it: its address and its windows' numbers may
    be those of another display's later. */
int forgetDisplay (Display* display, XExtCodes*)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> held (r.lock);
    std::erase_if (r.windows, [&] (const Window& w) { return w.display == display; });
    std::erase_if (r.displays, [&] (const HookedDisplay& d) { return d.display == display; });
    std::erase_if (r.sharing, [&] (const auto& s) { return s.first == display || s.second == display; });
    return 0;
}

/** Installs the hook on a display, keeping what it replaces, and hears of the display's closing
    (as an extension's record of Xlib's, the way a library does). Outside the registry's lock:
    the display's lock, which Xlib takes here, is held while the hook runs, and the hook takes
    the registry's. Installing again on a display that has the hook changes nothing. */
void hook (Display* display)
{
    std::array<WireToError, kNoSuchWindowErrors.size()> replaced {};
    for (size_t i = 0; i < kNoSuchWindowErrors.size(); ++i)
        replaced[i] = XESetWireToError (display, kNoSuchWindowErrors[i], dropErrorsOfLostWindows);

    auto& r = registry();
    {
        const std::lock_guard<std::mutex> held (r.lock);
        auto hooked = std::find_if (r.displays.begin(), r.displays.end(), [&] (const HookedDisplay& d) { return d.display == display; });
        const bool known = hooked != r.displays.end();
        if (! known)
            hooked = r.displays.insert (r.displays.end(), HookedDisplay { display });
        for (size_t i = 0; i < replaced.size(); ++i)
            if (replaced[i] != dropErrorsOfLostWindows)
                hooked->previous[i] = replaced[i];
        if (known)
            return;
    }
    if (auto* codes = XAddExtension (display))
        XESetCloseDisplay (display, codes->extension, forgetDisplay);
}

bool isHooked (Display* display)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> held (r.lock);
    return std::any_of (r.displays.begin(), r.displays.end(), [&] (const HookedDisplay& d) { return d.display == display; });
}

void insert (Display* display, unsigned long id, bool gone)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> held (r.lock);
    // A window added that exists has a number the server may have given a destroyed one before.
    if (auto* window = r.find (display, id))
        window->gone = gone;
    else
        r.windows.push_back ({ display, id, gone });
    r.forgetOldestGone();
}
} // namespace

void add (void* displayHandle, unsigned long window)
{
    auto* display = static_cast<Display*> (displayHandle);
    if (display == nullptr || window == 0)
        return;
    hook (display);
    insert (display, window, false);
}

void markGone (void* displayHandle, unsigned long window)
{
    auto* display = static_cast<Display*> (displayHandle);
    if (display == nullptr || window == 0)
        return;
    // A window that was never added may still bring errors: requests made on it are answered
    // after this.
    if (! isHooked (display))
        hook (display);
    insert (display, window, true);
}

void remove (void* displayHandle, unsigned long window)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> held (r.lock);
    auto* found = r.find (static_cast<Display*> (displayHandle), window);
    if (found != nullptr && ! found->gone)
        r.windows.erase (r.windows.begin() + (found - r.windows.data()));
}

void shareWindows (void* displayHandle, void* windowsOf)
{
    auto* display = static_cast<Display*> (displayHandle);
    auto* owner = static_cast<Display*> (windowsOf);
    if (display == nullptr || owner == nullptr || display == owner)
        return;
    hook (display);
    // The owner's closing ends the sharing too: its windows' numbers may be another's later.
    if (! isHooked (owner))
        hook (owner);
    auto& r = registry();
    const std::lock_guard<std::mutex> held (r.lock);
    std::erase_if (r.sharing, [&] (const auto& s) { return s.first == display; });
    r.sharing.emplace_back (display, owner);
}

bool isGone (void* displayHandle, unsigned long window) noexcept
{
    auto& r = registry();
    const std::lock_guard<std::mutex> held (r.lock);
    const auto* found = r.find (static_cast<Display*> (displayHandle), window);
    return found != nullptr && found->gone;
}
} // namespace QVRLostWindows
