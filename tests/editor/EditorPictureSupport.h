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
/** Waits until every frame the render thread has finished so far has reached the X server:
    the software rasteriser copies a frame into the window through the render thread's own
    connection after the frame itself has ended. The context draws one more frame after this,
    which shows the same picture when the editor is still. False when the render thread did not
    answer within 20 s. Message thread. */
inline bool waitUntilFramesReachedTheServer (juce::LMXAudioProcessorEditor& editor)
{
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
