// The editor's size: the unscaled 622 (or 502) x 346 units at the window scale, within the
// width limits of the host wrapper, and the root layer's transform that carries the scale.

#include "editor/LMXAudioProcessorEditor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "gui/toolkit/LMXRenderNodes.h"
#include "gui/toolkit/LMXToolbar.h"

namespace juce
{
//==============================================================================
/** OpenGL sizes the window's buffer when a frame starts, JUCE the viewport a moment later: a
    frame under way while the window is resized gets the new viewport with the old buffer, and
    however it draws, the window then shows that buffer, whose padding beyond the old size is
    black. For the editor's own resizes the render thread is held between frames meanwhile. It
    shows its last picture once more, which makes OpenGL take the window's size anew at its next
    frame, and waits until the window has its new size. Both sides wait a bounded time: a render
    thread that does not answer (no context drawing) leaves the resize as before. */
struct LMXAudioProcessorEditor::RenderThreadHeldForResize
{
    struct Gate
    {
        std::mutex lock;
        std::condition_variable changed;
        bool held = false;
        bool resized = false;
    };

    RenderThreadHeldForResize (LMXAudioProcessorEditor& e, bool sizeChanges)
    {
        if (! sizeChanges || e.glState.load() != 2 || ! e.openGLContext.isAttached())
            return;
        gate = std::make_shared<Gate>();
        e.openGLContext.executeOnGLThread (
            [g = gate] (OpenGLContext& context) {
                {
                    // Too late: the window has its new size, and the buffer shown again now
                    // would be the old one.
                    const std::lock_guard<std::mutex> lock (g->lock);
                    if (g->resized)
                        return;
                }
                // Not under the gate's lock: the swap takes the display's lock, which the
                // message thread may hold while it opens the gate.
                context.swapBuffers();
                std::unique_lock<std::mutex> lock (g->lock);
                g->held = true;
                g->changed.notify_all();
                g->changed.wait_for (lock, std::chrono::seconds (1), [&] { return g->resized; });
            },
            false);
        waitUntilHeld (e);
    }

    /** The render thread answers between two frames. Its wait is bounded by half a second or
        three of its last frames, whichever is longer, counted anew while it still works on a
        frame or has finished one since (a slow first frame at a new size, say); two seconds at
        most in all. */
    void waitUntilHeld (const LMXAudioProcessorEditor& e)
    {
        using namespace std::chrono;
        const auto bound = [&e] { return std::max (nanoseconds (milliseconds (500)), 3 * nanoseconds (e.getLastFrameDurationNs())); };
        const auto limit = steady_clock::now() + seconds (2);
        auto deadline = steady_clock::now() + bound();
        auto finished = e.getLastFinishedFrame();

        std::unique_lock<std::mutex> lock (gate->lock);
        while (! gate->changed.wait_until (lock, std::min (deadline, limit), [this] { return gate->held; }))
        {
            const auto now = steady_clock::now();
            const bool working = e.getBegunFrameCount() != e.getLastFinishedFrame() || e.getLastFinishedFrame() != finished;
            if (now >= limit || ! working)
                return;
            finished = e.getLastFinishedFrame();
            deadline = now + bound();
        }
    }

    ~RenderThreadHeldForResize()
    {
        if (gate == nullptr)
            return;
        const std::lock_guard<std::mutex> lock (gate->lock);
        gate->resized = true;
        gate->changed.notify_all();
    }

    std::shared_ptr<Gate> gate;
};

bool LMXAudioProcessorEditor::applyWindowScale (bool paneOpen, float scale)
{
    // A negative scale (or a NaN) is the smallest window.
    if (! (scale >= 0.0f))
        scale = 0.0f;

    const bool aax = processor->wrapperType == AudioProcessor::wrapperType_AAX;
    const int minWidth = aax ? 453 : 100;
    const int maxWidth = aax ? 1511 : 2000;
    const int base = paneOpen ? kBaseWidthPaneOpen : kBaseWidthPaneClosed;

    // Clamped before the conversion, so an absurd scale cannot overflow it.
    const int width = static_cast<int> (std::clamp (std::floor (scale * static_cast<float> (base)),
                                                    static_cast<float> (minWidth), static_cast<float> (maxWidth)));
    const float s = static_cast<float> (width) / static_cast<float> (base);
    const int height = static_cast<int> (std::floor (static_cast<float> (kBaseHeight) * s));

    // The render thread takes the new scale into its compositor at its next frame; the
    // compositor belongs to that thread alone.
    windowScale.store (s);

    requestedWidth = width;
    requestedHeight = height;
    {
        const RenderThreadHeldForResize held (*this, width != getWidth() || height != getHeight());
        setBounds (getX(), getY(), width, height);
    }

    if (getWidth() == requestedWidth && getHeight() == requestedHeight)
    {
        updateZoomButtons (s, minWidth, maxWidth, base);
        return true;
    }

    // The host kept another size: follow it, keeping the aspect through the root transform.
    // The pane flag, not the argument: when the pane is being opened or closed the flag still
    // says how the window stands.
    const int keptBase = advancedPaneOpen ? kBaseWidthPaneOpen : kBaseWidthPaneClosed;
    const float followed = static_cast<float> (getWidth()) / static_cast<float> (keptBase);
    windowScale.store (followed);
    requestedWidth = getWidth();
    requestedHeight = getHeight();
    rootLayer.setTransform (AffineTransform::scale (followed));
    updateZoomButtons (followed, minWidth, maxWidth, keptBase);
    return false;
}

void LMXAudioProcessorEditor::updateZoomButtons (float scale, int minWidth, int maxWidth, int base)
{
    if (bannerToolbar != nullptr)
        bannerToolbar->updateZoomButtons (static_cast<int32_t> (std::round (scale * 100.0f)), minWidth, maxWidth, base);
}

void LMXAudioProcessorEditor::resized()
{
    rootLayer.setTransform (AffineTransform::scale (windowScale.load()));

    // JUCE gives the OpenGL context the new size after this returns and asks for a frame at
    // once, before the next tick. That frame must have a list at the new size: the last one,
    // taken at the old scale, showed the old picture cropped in a shrunk window and beside an
    // undrawn margin in a grown one.
    if (handedOverAny)
        handOverResizedFrame();
}

void LMXAudioProcessorEditor::handOverResizedFrame()
{
    if (glState.load() == 1)
        return;

    FrameRecord frame;
    frame.renderList.reserve (lastFrame.renderList.size());
    QVRChecked<Rectangle<float>> noClip;
    collectRenderNodes (frame.renderList, *this, noClip);
    frame.focus = focusRingParent->followFocus (*this);
    frame.windowScale = windowScale.load();
    frame.width = getWidth();
    frame.height = getHeight();
    frames.write (frame);
    lastFrame = std::move (frame);
}

} // namespace juce
