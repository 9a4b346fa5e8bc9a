#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

class SkCanvas;

namespace juce::LMXHelpers
{
/** Lets a place that JUCE paints (popup menu items, the tooltip window, reports) draw with
    Skia: draws through a temporary native ARGB image at the graphics context's physical pixel
    scale, which is then drawn into `g` at the area's top-left corner, sized back to units.

    The canvas handed to `draw` is scaled to units and starts transparent; its origin is the
    area's top-left corner. An area of zero width or height draws nothing. An exception thrown
    by `draw` is caught here (JUCE's paint must not see it) and nothing is drawn.

    Threads: wherever JUCE paints.
*/
void drawWithSkia (Graphics& g, const std::function<void (SkCanvas*)>& draw, Rectangle<float> area);
} // namespace juce::LMXHelpers
