// JUCE's X11 declarations (its window system) come with its header only when asked for before
// the first include; kept apart from the editor's code, whose names collide with X11's macros.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/LMXJuceDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace LMXJuceDisplay
{
void* get() noexcept
{
#if JUCE_LINUX || JUCE_BSD
    if (auto* system = juce::XWindowSystem::getInstance())
        return system->getDisplay();
#endif
    return nullptr;
}
} // namespace LMXJuceDisplay
