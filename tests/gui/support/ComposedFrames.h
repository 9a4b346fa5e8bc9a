#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "GLHarness.h"

namespace qvr_test
{
/** Frames of a window's render nodes composed as the editor composes them, into a framebuffer of
    `width` by `height` pixels at the display scale, with the window scale on the root layer and
    the backdrop grey (0..1) under everything; `beforeEachFrame` lets the caller's components
    update their painters first. The pixels after the last frame; none without a GL context.
    Message thread, with a display. */
Pixels composeFrames (juce::Component& window, int width, int height, float displayScale, float windowScale, int frames,
                      float backdropGrey, const std::function<void()>& beforeEachFrame);
} // namespace qvr_test
