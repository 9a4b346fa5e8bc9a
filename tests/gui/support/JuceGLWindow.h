#pragma once

// A real window on the X display with a JUCE OpenGL context attached, as the editor has: JUCE's
// own render thread calls the test's functions, and the test reads the drawn pixels back.

#include <atomic>
#include <functional>
#include <memory>

#include "Screenshot.h"

namespace qvr_test
{
class JuceGLWindow
{
public:
    /** Functions run on JUCE's OpenGL render thread with the context current. */
    struct Callbacks
    {
        std::function<void()> contextCreated;
        /** Once per frame; the window framebuffer is bound with the viewport set. */
        std::function<void (int framebufferWidth, int framebufferHeight)> render;
        std::function<void()> contextClosing;
    };

    /** Opens a width x height window, attaches an OpenGL 3.2+ core context that repaints
        continuously and paints no JUCE components. Message thread, JUCE's GUI up. */
    JuceGLWindow (int width, int height, Callbacks callbacks);

    /** Detaches the context (running `contextClosing` on the render thread) and closes the
        window. Message thread. */
    ~JuceGLWindow();

    /** Runs the message loop until n more frames have been rendered (or the deadline passes);
        true when they were. Message thread. */
    bool waitForFrames (int n, double deadlineSeconds = 20.0);

    /** The framebuffer after the next frame's render, top row first; empty pixels when no frame
        came before the deadline. Message thread. */
    Pixels readNextFrame (double deadlineSeconds = 20.0);

    /** Frames rendered so far. Any thread. */
    int framesRendered() const noexcept;

    /** The context's rendering scale (framebuffer pixels per unit). */
    double renderingScale() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace qvr_test
