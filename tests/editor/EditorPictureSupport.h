#pragma once

// What the screen shows of an editor that draws with its own OpenGL frames in a window of the
// test's X server, taken once the picture is complete rather than once it looks unchanged: on
// a busy machine a sketch element over its drawing budget sits frames out, and a few frames in
// a row can then show the same unfinished picture.

#include <atomic>
#include <memory>

#include "EditorTestSupport.h"
#include "e2e/XDriver.h"

// From Xlib and GLX, declared as they are there, so that Xlib's macros and types (its `Time`
// among them) stay out of the tests that include this.
extern "C"
{
    struct _XDisplay;
    int XSync (struct _XDisplay* display, int discard);
    /** The display the calling thread's current context draws through: for JUCE's render
        thread, the editor's own connection. */
    struct _XDisplay* glXGetCurrentDisplay();
}

namespace editor_test
{
/** Waits until everything asked of the render thread so far has been drawn and has reached the
    X server. A frame counts as finished when the editor's part of it ends, and JUCE swaps it
    after that: the software rasteriser then copies it into the window through the render
    thread's own connection. A frame asked for that the render thread has not begun yet (one a
    tick asked for without waiting for it, or one JUCE asks for itself after a resize) is
    drawn after a task queued now has run, so a frame begun after now is waited for first; it
    draws the editor's latest list. The context draws one more frame after this, which shows the
    same picture when the editor is still. False when the render thread did not answer within
    20 s. Message thread. */
inline bool waitUntilFramesReachedTheServer (juce::LMXAudioProcessorEditor& editor)
{
    const auto begun = editor.getBegunFrameCount();
    editor.getOpenGLContext().triggerRepaint();
    if (! qvr_test::waitUntil ([&] { return editor.getLastFinishedFrame() > begun; }, 20.0))
        return false;

    // That frame's picture, and every one before it, has reached the server once a task of the
    // context's runs: the render thread takes tasks at the start of a frame, after the last
    // one's swap.
    auto reached = std::make_shared<std::atomic<bool>> (false);
    editor.getOpenGLContext().executeOnGLThread (
        [reached] (juce::OpenGLContext&) {
            if (auto* display = glXGetCurrentDisplay())
                XSync (display, 0);
            reached->store (true);
        },
        false);
    return qvr_test::waitUntil ([&] { return reached->load(); }, 20.0);
}

/** The editor's picture on the screen once it is complete: frame ticks until the editor asks
    for no more frames, then its last frame as the server shows it. An empty picture (and a
    failure) when the editor never came to rest. Message thread. */
template <typename StepClock>
qvr_test::Pixels stillPicture (juce::LMXAudioProcessorEditor& editor, StepClock& clock, editor_e2e::XDriver& x)
{
    if (framesUntilStill (editor, clock) < 0)
    {
        ADD_FAILURE() << "the editor never came to rest";
        return {};
    }
    if (! waitUntilFramesReachedTheServer (editor))
    {
        ADD_FAILURE() << "the render thread did not answer";
        return {};
    }
    x.sync();
    const auto area = editor.getScreenBounds();
    return x.grab ({ area.getX(), area.getY(), area.getWidth(), area.getHeight() });
}
} // namespace editor_test
