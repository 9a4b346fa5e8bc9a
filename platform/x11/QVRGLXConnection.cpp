// Xlib only: no JUCE here, whose names collide with X11's macros.

#include "platform/x11/QVRGLXConnection.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xlib.h>

#if defined(__GLIBC__)
    #include <malloc.h>
#endif

#include "platform/x11/QVRLostWindows.h"

namespace QVRGLXConnection
{
namespace
{
struct State
{
    std::mutex lock;
    /** JUCE's connection, and the one of ours that stands for it while open. */
    Display* juce = nullptr;
    Display* own = nullptr;
    int users = 0;
    /** The contexts made on ours and not yet destroyed. */
    std::vector<void*> contexts;

    /** Ours, taken out of the state when nothing needs it any more; null otherwise. Under `lock`. */
    Display* takeUnneeded()
    {
        if (users > 0 || ! contexts.empty() || own == nullptr)
            return nullptr;
        juce = nullptr;
        return std::exchange (own, nullptr);
    }
};

/** Never destroyed: a context may be released while the process exits, after static objects are gone. */
State& state()
{
    static auto* instance = new State();
    return *instance;
}

/** Closes a connection nothing uses any more. Mesa's screen goes with it, and its threads end;
    the pages of what they freed, which glibc keeps resident in the arenas it gave them, go back
    to the system (in a host that keeps the plug-in, nothing else would give them back). */
void close (Display* display) noexcept
{
    if (display == nullptr)
        return;
    XCloseDisplay (display);
#if defined(__GLIBC__)
    malloc_trim (0);
#endif
}
} // namespace

User::User (void* juceDisplay)
{
    auto* juce = static_cast<Display*> (juceDisplay);
    if (juce == nullptr)
        return;
    auto& s = state();
    {
        const std::lock_guard<std::mutex> held (s.lock);
        counted = true;
        if (s.users++ > 0 || s.own != nullptr)
            return;
    }

    // Opened outside the lock, which the render thread takes for every frame: the connection is
    // made before any context of this user's exists.
    const std::string name = DisplayString (juce);
    Display* opened = XOpenDisplay (name.c_str());
    if (opened == nullptr)
        return;
    // Errors of Mesa's requests naming a window a host destroyed are kept from the process's
    // handler as on JUCE's connection.
    QVRLostWindows::shareWindows (opened, juce);

    Display* extra = nullptr;
    {
        const std::lock_guard<std::mutex> held (s.lock);
        if (s.own == nullptr && s.users > 0)
        {
            s.own = opened;
            s.juce = juce;
        }
        else
        {
            extra = opened;
        }
    }
    close (extra);
}

User::~User()
{
    if (! counted)
        return;
    auto& s = state();
    Display* unneeded = nullptr;
    {
        const std::lock_guard<std::mutex> held (s.lock);
        --s.users;
        unneeded = s.takeUnneeded();
    }
    close (unneeded);
}

void* displayFor (void* display) noexcept
{
    auto& s = state();
    const std::lock_guard<std::mutex> held (s.lock);
    return s.own != nullptr && display == s.juce ? s.own : display;
}

void* displayOfContext (void* context, void* display) noexcept
{
    if (context == nullptr)
        return display;
    auto& s = state();
    const std::lock_guard<std::mutex> held (s.lock);
    return std::find (s.contexts.begin(), s.contexts.end(), context) != s.contexts.end() ? s.own : display;
}

void contextMade (void* context, void* madeOn) noexcept
{
    if (context == nullptr)
        return;
    auto& s = state();
    const std::lock_guard<std::mutex> held (s.lock);
    if (madeOn == nullptr || madeOn != s.own)
        return;
    try
    {
        s.contexts.push_back (context);
    }
    catch (...)
    {
        // Unrecorded, the context's calls go to JUCE's connection, where GLX refuses them; the
        // editor then finds no OpenGL.
    }
}

void contextDestroyed (void* context) noexcept
{
    auto& s = state();
    Display* unneeded = nullptr;
    {
        const std::lock_guard<std::mutex> held (s.lock);
        const auto found = std::find (s.contexts.begin(), s.contexts.end(), context);
        if (found == s.contexts.end())
            return;
        s.contexts.erase (found);
        unneeded = s.takeUnneeded();
    }
    close (unneeded);
}

void* standsFor (void* display) noexcept
{
    auto& s = state();
    const std::lock_guard<std::mutex> held (s.lock);
    return display != nullptr && display == s.own ? s.juce : display;
}

bool isOpen() noexcept
{
    auto& s = state();
    const std::lock_guard<std::mutex> held (s.lock);
    return s.own != nullptr;
}
} // namespace QVRGLXConnection
