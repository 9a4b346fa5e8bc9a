// Xlib only: no JUCE here, whose names collide with X11's macros.

#include "platform/x11/QVRMissingAtoms.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xproto.h>

namespace QVRMissingAtoms
{
namespace
{
using WireToError = Bool (*) (Display*, XErrorEvent*, xError*);

/** A display whose BadAtom errors go through the hook, with what converted them before. */
struct HookedDisplay
{
    Display* display;
    WireToError previous;
};

struct Registry
{
    std::mutex lock;
    std::vector<HookedDisplay> displays;

    std::vector<HookedDisplay>::iterator find (Display* display)
    {
        return std::find_if (displays.begin(), displays.end(), [&] (const HookedDisplay& d) { return d.display == display; });
    }
};

/** Never destroyed: an error may arrive while the process exits, after static objects are gone. */
Registry& registry()
{
    static auto* instance = new Registry();
    return *instance;
}

Bool dropErrorsNamingNoAtom (Display* display, XErrorEvent* error, xError* wire)
{
    // False keeps the error from the process's handler. The hook is installed for BadAtom
    // only, so the code needs no look; the atom the request named is the error's resource.
    if (error->resourceid == None)
        return False;

    auto& r = registry();
    WireToError previous = nullptr;
    {
        const std::lock_guard<std::mutex> held (r.lock);
        if (const auto hooked = r.find (display); hooked != r.displays.end())
            previous = hooked->previous;
    }
    // Xlib's own conversion hands every error on.
    return previous != nullptr ? previous (display, error, wire) : True;
}

/** A display being closed is forgotten: its address may be another display's later. */
int forgetDisplay (Display* display, XExtCodes*)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> held (r.lock);
    std::erase_if (r.displays, [&] (const HookedDisplay& d) { return d.display == display; });
    return 0;
}
} // namespace

void keepErrorsFromHandler (void* displayHandle)
{
    auto* display = static_cast<Display*> (displayHandle);
    if (display == nullptr)
        return;

    // Outside the registry's lock: Xlib takes the display's lock here, which is held while the
    // hook runs, and the hook takes the registry's.
    const auto replaced = XESetWireToError (display, BadAtom, dropErrorsNamingNoAtom);

    auto& r = registry();
    {
        const std::lock_guard<std::mutex> held (r.lock);
        if (const auto hooked = r.find (display); hooked != r.displays.end())
        {
            if (replaced != dropErrorsNamingNoAtom)
                hooked->previous = replaced;
            return;
        }
        r.displays.push_back ({ display, replaced != dropErrorsNamingNoAtom ? replaced : nullptr });
    }
    // Hears of the display's closing as an extension's record of Xlib's, the way a library does.
    if (auto* codes = XAddExtension (display))
        XESetCloseDisplay (display, codes->extension, forgetDisplay);
}
} // namespace QVRMissingAtoms
