// JUCE's X11 declarations (its display) are needed below; they come with its header only when
// asked for before the first include.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/LMXGLXVisualInfos.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>
#include <vector>

#include <GL/glx.h>

#include "platform/x11/QVRGLXConnection.h"

namespace
{
struct HeldVisualInfos
{
    std::mutex lock;
    std::vector<XVisualInfo*> infos;
    std::size_t taken = 0;
};

/** Never destroyed: JUCE may attach a context while the process exits, after static objects are gone. */
HeldVisualInfos& held()
{
    static auto* instance = new HeldVisualInfos();
    return *instance;
}

bool isJucesDisplay (Display* display) noexcept
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr && display != nullptr && system->getDisplay() == display;
}
} // namespace

extern "C" XVisualInfo* __real_glXGetVisualFromFBConfig (Display* display, GLXFBConfig config);

extern "C" XVisualInfo* __wrap_glXGetVisualFromFBConfig (Display* display, GLXFBConfig config)
{
    // A pixel format made on the connection the editors' OpenGL is made on is that connection's.
    XVisualInfo* info = __real_glXGetVisualFromFBConfig (static_cast<Display*> (QVRGLXConnection::displayFor (display)), config);
    if (info != nullptr && isJucesDisplay (display))
    {
        auto& h = held();
        const std::lock_guard<std::mutex> guard (h.lock);
        h.infos.push_back (info);
        ++h.taken;
    }
    return info;
}

namespace LMXGLXVisualInfos
{
void freeThoseJuceDropped() noexcept
{
    std::vector<XVisualInfo*> infos;
    {
        auto& h = held();
        const std::lock_guard<std::mutex> guard (h.lock);
        infos.swap (h.infos);
    }
    for (auto* info : infos)
        XFree (info);
}

std::size_t countHeld() noexcept
{
    auto& h = held();
    const std::lock_guard<std::mutex> guard (h.lock);
    return h.infos.size();
}

std::size_t countTaken() noexcept
{
    auto& h = held();
    const std::lock_guard<std::mutex> guard (h.lock);
    return h.taken;
}
} // namespace LMXGLXVisualInfos
