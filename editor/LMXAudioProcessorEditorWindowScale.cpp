// The editor's size: the unscaled 622 (or 502) x 346 units at the window scale, within the
// width limits of the host wrapper, and the root layer's transform that carries the scale.

#include "editor/LMXAudioProcessorEditor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>

#include "editor/LMXEditorMenus.h"
#include "editor/LMXGLWindow.h"
#include "editor/LMXHostWindow.h"
#include "editor/LMXStoredWindowPlace.h"
#include "gui/toolkit/LMXLookAndFeel.h"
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
        if (! sizeChanges || e.glState.load() != 2 || ! e.openGLContext.isAttached() || e.windowLost.load())
            return;
        gate = std::make_shared<Gate>();
        display = e.xDisplay.load();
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
        // The held frame goes on without making its context current again: the server has the
        // window at its new size first, whatever connection the frame's requests go on.
        LMXGLWindow::waitForServer (display);
        const std::lock_guard<std::mutex> lock (gate->lock);
        gate->resized = true;
        gate->changed.notify_all();
    }

    std::shared_ptr<Gate> gate;
    void* display = nullptr;
};

bool LMXAudioProcessorEditor::applyWindowScale (bool paneOpen, float scale)
{
    // A negative scale (or a NaN) is the smallest window.
    if (! (scale >= 0.0f))
        scale = 0.0f;

    // A host that keeps its window's size is not asked again: the pane opened or closed
    // takes the picture's shape in the size it keeps.
    if (sizeKeptByHost.has_value() && paneOpen != advancedPaneOpen)
    {
        fitPictureToKeptSize (paneOpen);
        return true;
    }

    const int base = paneOpen ? kBaseWidthPaneOpen : kBaseWidthPaneClosed;
    const auto size = sizeForScale (paneOpen, scale);
    const int width = size.x;
    const int height = size.y;
    const float s = static_cast<float> (width) / static_cast<float> (base);

    // The render thread takes the new scale into its compositor at its next frame; the
    // compositor belongs to that thread alone.
    windowScale.store (s);

    // A host that scales every size it is asked for holds the editor at that many times the
    // size asked: a zoom whose size is the editor's present one (200 % after 100 % at a factor
    // of 2) changes nothing its wrapper sees, and the wrapper asks its host only for a size that
    // changed. The editor passes through a unit narrower on its way, so that the host is asked.
    const bool askAgain = std::exchange (askHostAgain, false)
                          || (hostWindowFactor != 1.0f && width == getWidth() && height == getHeight()
                              && (width != requestedWidth || height != requestedHeight));

    // What the host's window has before it is asked: a size it still has afterwards is no answer.
    // The Standalone's own window reported at the size before is a report come late.
    const auto hostWindowBefore = getHostWindowSize();
    if (width != getWidth() || height != getHeight())
    {
        sizeBeforeRequest = Point<int> (getWidth(), getHeight());
        staleSizesRestored = 0;
    }

    requestedWidth = width;
    requestedHeight = height;
    // The size asked for holds the whole picture: nothing to centre it in.
    pictureOrigin = {};
    {
        const RenderThreadHeldForResize held (*this, askAgain || width != getWidth() || height != getHeight());
        if (askAgain)
        {
            const ScopedValueSetter<bool> passing (passingThroughSize, true);
            setBounds (getX(), getY(), width - 1, height);
        }
        setBounds (getX(), getY(), width, height);
    }
    // The Standalone's window grown past the work area's edge (the advanced pane opened, a
    // larger zoom) is moved back onto it.
    if (keepsWindowOnWorkArea)
        keepWindowOnWorkArea();

    // The size asked for, not the member: a host that sets another size at once has been
    // followed by resized() meanwhile, which took that size as the one asked for.
    if (holdsSizeAskedFor (width, height))
    {
        // Also when the size did not change, and so resized() was not called: a host that
        // keeps its window's size had the picture at another scale to fit the pane, and closing
        // it again asks for the size the window already has.
        applyScaleToRootLayer (s);
        const auto offered = getZoomWidthClamp (base);
        updateZoomButtons (s, static_cast<int> (offered.minWidth), static_cast<int> (offered.maxWidth), base);
        watchHostWindow (hostWindowBefore);
        return true;
    }

    // The host kept another size: follow it. The pane flag, not the argument: when the pane is
    // being opened or closed the flag still says how the window stands.
    followSize();
    watchHostWindow (hostWindowBefore);
    return false;
}

Point<int> LMXAudioProcessorEditor::sizeForScale (bool paneOpen, float scale) const noexcept
{
    if (! (scale >= 0.0f))
        scale = 0.0f;
    const auto clamp = getWindowWidthClamp();
    const int base = paneOpen ? kBaseWidthPaneOpen : kBaseWidthPaneClosed;

    // Clamped before the conversion, so an absurd scale cannot overflow it.
    const int width = static_cast<int> (std::clamp (std::floor (scale * static_cast<float> (base)),
                                                    static_cast<float> (clamp.minWidth), static_cast<float> (clamp.maxWidth)));
    const float s = static_cast<float> (width) / static_cast<float> (base);
    return { width, static_cast<int> (std::floor (static_cast<float> (kBaseHeight) * s)) };
}

float LMXAudioProcessorEditor::scaleToFit (int width, int height, bool paneOpen) noexcept
{
    // The width's scale, as for every size the editor asks for itself, whose height is the
    // whole pixels of the width's scale; the height's where that would cut off the bottom (a
    // host's window of another shape), with the toolbar, the zoom buttons and the menus.
    const float base = static_cast<float> (paneOpen ? kBaseWidthPaneOpen : kBaseWidthPaneClosed);
    const float byWidth = static_cast<float> (width) / base;
    if (std::floor (static_cast<float> (kBaseHeight) * byWidth) <= static_cast<float> (height))
        return std::max (0.0f, byWidth);
    return std::max (0.0f, static_cast<float> (height) / static_cast<float> (kBaseHeight));
}

bool LMXAudioProcessorEditor::holdsSizeAskedFor (int width, int height) const
{
    if (getWidth() == width && getHeight() == height)
        return true;

    // The wrapper around a plug-in's editor reckons the editor's size in its own pixels, where a
    // host's scale factor is the editor's transform, and gives the editor back the size those
    // pixels hold, each way the smallest whole size that holds the other: at a factor of 1.5,
    // 401 units are 601.5 pixels, a window of 602, which holds 402 units. That is the size the
    // editor asked for, not one its host chose.
    const auto* wrapper = getParentComponent();
    if (wrapper == nullptr || width <= 0 || height <= 0)
        return false;
    const auto inWrapper = wrapper->getLocalArea (this, Rectangle<int> (width, height));
    const auto back = getLocalArea (wrapper, inWrapper.withZeroOrigin());
    if (back.getWidth() == getWidth() && back.getHeight() == getHeight())
        return true;

    return isScaledByHost (width, height);
}

bool LMXAudioProcessorEditor::isScaledByHost (int width, int height) const noexcept
{
    // A host that scales every size it is asked for gives the editor that many times the size
    // asked for, to its nearest pixel, or the nearest a size taken from it in its units gives.
    if (hostWindowFactor == 1.0f)
        return false;
    const float tolerance = std::max (1.0f, 0.5f * hostWindowFactor);
    return std::abs (static_cast<float> (getWidth()) - hostWindowFactor * static_cast<float> (width)) <= tolerance
           && std::abs (static_cast<float> (getHeight()) - hostWindowFactor * static_cast<float> (height)) <= tolerance;
}

void LMXAudioProcessorEditor::followSize (bool centred)
{
    const float followed = scaleToFit (getWidth(), getHeight(), advancedPaneOpen);
    windowScale.store (followed);
    // The size the editor would ask its host for to have this one: a host that scales what it
    // is asked for holds the editor at that many times the size asked.
    requestedWidth = roundToInt (static_cast<float> (getWidth()) / hostWindowFactor);
    requestedHeight = roundToInt (static_cast<float> (getHeight()) / hostWindowFactor);
    applyScaleToRootLayer (followed, centred ? centredPictureOrigin (followed, advancedPaneOpen) : Point<float>());
    // A size the host chose is no zoom of the user's: the zoom buttons go on from the user's
    // zoom, as the Window Size menu ticks it, and name the steps they lead to.
    showZoomInButtons();
}

void LMXAudioProcessorEditor::fitPictureToKeptSize (bool paneOpen)
{
    const float fitted = scaleToFit (getWidth(), getHeight(), paneOpen);
    windowScale.store (fitted);
    requestedWidth = roundToInt (static_cast<float> (getWidth()) / hostWindowFactor);
    requestedHeight = roundToInt (static_cast<float> (getHeight()) / hostWindowFactor);
    applyScaleToRootLayer (fitted, centredPictureOrigin (fitted, paneOpen));
    showZoomInButtons();
    // No list is handed over here: the pane's layers and flag change after this returns, and
    // the next tick takes them with the new transform.
}

Point<float> LMXAudioProcessorEditor::centredPictureOrigin (float scale, bool paneOpen) const noexcept
{
    // Whole units: the picture's edges stay on the pixels they have at the origin, and a
    // window a unit wider than the picture (a host's rounding) keeps it in the corner.
    const float base = static_cast<float> (paneOpen ? kBaseWidthPaneOpen : kBaseWidthPaneClosed);
    const auto spare = [] (int extent, float picture) { return std::max (0.0f, std::floor ((static_cast<float> (extent) - picture) * 0.5f)); };
    return { spare (getWidth(), base * scale), spare (getHeight(), static_cast<float> (kBaseHeight) * scale) };
}

void LMXAudioProcessorEditor::applyScaleToRootLayer (float scale, Point<float> origin)
{
    pictureOrigin = origin;
    rootLayer.setTransform (AffineTransform::scale (scale).translated (origin));
    midiLearn.fitOverlay (rootLayer);
}

void LMXAudioProcessorEditor::updateZoomButtons (float scale, int minWidth, int maxWidth, int base)
{
    if (bannerToolbar != nullptr)
        bannerToolbar->updateZoomButtons (static_cast<int32_t> (std::round (scale * 100.0f)), minWidth, maxWidth, base,
                                          sizeKeptByHost.has_value());
}

void LMXAudioProcessorEditor::resized()
{
    // A size passed through on the way to another is nobody's.
    if (passingThroughSize)
        return;

    // A size the editor did not ask for comes from its host (a window the host stretched, or
    // one it keeps at its own size): the picture fits it, and the rest shows the background.
    // The Standalone's window has no host: the editor sizes it. The size it had before the
    // editor's last resize, reported after it, is one the window system reported late (JUCE
    // takes the window's size from the server whenever it handles a configure event, of this
    // window or of the OpenGL window in it, and the server, or a window manager that has yet to
    // act on the editor's last resize, may still have the one before). The picture stays at its
    // scale, and the next frame tick asks for the editor's size again, a few times at most: a
    // window manager that keeps the old size, or imposes one of its own (a tiling one), is
    // followed as a host is.
    if (requestedWidth != 0 && ! holdsSizeAskedFor (requestedWidth, requestedHeight))
    {
        if (processor->wrapperType == AudioProcessor::wrapperType_Standalone && sizeBeforeRequest.has_value()
            && *sizeBeforeRequest == Point<int> (getWidth(), getHeight()) && staleSizesRestored < kStaleSizeRestores)
        {
            ++staleSizesRestored;
            askedSizeToRestore = true;
            applyScaleToRootLayer (windowScale.load());
        }
        else
        {
            followSize();
        }
    }
    else if (requestedWidth != 0 && isScaledByHost (requestedWidth, requestedHeight))
    {
        // The size asked for at the factor of a host that scales it: the picture fills the
        // window at the zoom times that factor, and the zoom stays the one asked for.
        const float base = static_cast<float> (advancedPaneOpen ? kBaseWidthPaneOpen : kBaseWidthPaneClosed);
        const float scale = hostWindowFactor * static_cast<float> (requestedWidth) / base;
        windowScale.store (scale);
        applyScaleToRootLayer (scale);
    }
    else
    {
        applyScaleToRootLayer (windowScale.load());
    }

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

    auto frame = makeFrameRecord();
    frame.focus = focusRingParent->followFocus (*this);
    frames.write (frame);
    lastFrame = std::move (frame);
}

LMXAudioProcessorEditor::FrameRecord LMXAudioProcessorEditor::makeFrameRecord()
{
    FrameRecord frame;
    frame.renderList.reserve (lastFrame.renderList.size());
    QVRChecked<Rectangle<float>> noClip;
    collectRenderNodes (frame.renderList, *this, noClip);
    frame.windowScale = windowScale.load();
    frame.width = getWidth();
    frame.height = getHeight();
    frame.pictureWidth = advancedPaneOpen ? kBaseWidthPaneOpen : kBaseWidthPaneClosed;
    frame.pixelScale = getDevicePixelScale();
    frame.pictureOrigin = pictureOrigin;
    return frame;
}

float LMXAudioProcessorEditor::getDevicePixelScale() const
{
    auto* peer = getPeer();
    auto* top = getTopLevelComponent();
    if (peer == nullptr || top == nullptr || getWidth() <= 0)
        return 1.0f;

    const auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (top->getScreenBounds());
    const double displayScale = display != nullptr ? display->scale : 1.0;
    const auto area = peer->getComponent().getLocalArea (this, getLocalBounds().toFloat());
    const auto scale = static_cast<double> (area.getWidth()) / getWidth() * displayScale;
    return std::isfinite (scale) && scale > 0.0 ? static_cast<float> (scale) : 1.0f;
}

//==============================================================================
// The screen's work area

std::optional<int> LMXAudioProcessorEditor::getWidestOnScreen (int base) const
{
    auto* peer = getPeer();
    auto* top = getTopLevelComponent();
    if (peer == nullptr || top == nullptr || getWidth() <= 0 || getHeight() <= 0 || base <= 0)
        return std::nullopt;
    const auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (top->getScreenBounds());
    if (display == nullptr || display->userArea.isEmpty())
        return std::nullopt;
    const auto area = getWorkArea (*display);

    // The window around the editor in the desktop's units: the editor's units times the
    // transforms above it (a host's scale factor) and the factor of a host that scales what it
    // is asked for, and what the window adds, which does not grow with the editor: the title
    // bar of the Standalone's window and what its content holds beside the editor (a notice),
    // and the frame a window manager draws. A host's window is the host's to fit to the
    // screen; the editor's own part of it must fit.
    const auto onScreen = getScreenBounds();
    const double unit = static_cast<double> (onScreen.getWidth()) / getWidth() * hostWindowFactor;
    int chromeWidth = 0, chromeHeight = 0;
    if (auto* window = dynamic_cast<ResizableWindow*> (top))
    {
        const auto border = window->getContentComponentBorder();
        chromeWidth = border.getLeftAndRight();
        chromeHeight = border.getTopAndBottom();
        if (auto* content = window->getContentComponent(); content != nullptr && content != this && content->isParentOf (this))
        {
            const auto inContent = content->getLocalArea (this, getLocalBounds());
            chromeWidth += std::max (0, content->getWidth() - inContent.getWidth());
            chromeHeight += std::max (0, content->getHeight() - inContent.getHeight());
        }
    }
    if (const auto frame = peer->getFrameSizeIfPresent())
    {
        chromeWidth += frame->getLeftAndRight();
        chromeHeight += frame->getTopAndBottom();
    }
    if (! (unit > 0.0))
        return std::nullopt;

    // The widest editor whose window fits across, and whose height, the whole units of the
    // width's scale, fits down: floor (346 w / base) <= h holds for w up to ((h + 1) base - 1) / 346.
    const auto across = static_cast<int64_t> (std::floor ((area.getWidth() - chromeWidth) / unit));
    const auto down = static_cast<int64_t> (std::floor ((area.getHeight() - chromeHeight) / unit));
    const auto byHeight = ((down + 1) * base - 1) / kBaseHeight;
    return static_cast<int> (std::clamp<int64_t> (std::min (across, byHeight), 0, std::numeric_limits<int>::max()));
}

Rectangle<int> LMXAudioProcessorEditor::getWorkArea (const Displays::Display& display) const
{
    // JUCE takes a display's whole area for its user area here: the work area the window
    // manager declares (the screen less its panels), in the desktop's units, is its part. On a
    // screen other than the server's first, JUCE's displays are the first screen's monitors,
    // whatever the window is on: the screen's own size stands for its display.
    auto area = display.userArea;
    if (const auto screen = LMXHostWindow::otherScreenSizeOf (xDisplay.load()); screen.has_value() && display.scale > 0.0)
        area = (Rectangle<double> (0.0, 0.0, screen->width, screen->height) / display.scale).getSmallestIntegerContainer();
    if (const auto declared = LMXHostWindow::workAreaOf (xDisplay.load()); declared.has_value() && display.scale > 0.0)
    {
        const auto inUnits = Rectangle<double> (declared->x, declared->y, declared->width, declared->height) / display.scale;
        const auto common = area.getIntersection (inUnits.getSmallestIntegerContainer());
        if (! common.isEmpty())
            area = common;
    }
    return area;
}

LMXAudioProcessorEditor::WidthClamp LMXAudioProcessorEditor::getZoomWidthClamp (int base) const
{
    auto clamp = getWindowWidthClamp();
    if (const auto widest = getWidestOnScreen (base))
        clamp.maxWidth = std::clamp (static_cast<uint32_t> (std::max (0, *widest)), clamp.minWidth, clamp.maxWidth);
    return clamp;
}

int32_t LMXAudioProcessorEditor::zoomOnScreen (int32_t percent, int base) const
{
    const auto widest = getWidestOnScreen (base);
    if (! widest.has_value() || std::floor (static_cast<float> (percent) * 0.01f * static_cast<float> (base)) <= static_cast<float> (*widest))
        return percent;

    // As the zoom buttons reckon the steps: the step's width in single precision, within the
    // limits. The smallest step when none fits.
    const auto clamp = getZoomWidthClamp (base);
    int32_t step = LMXEditorMenus::kWindowScaleSteps.front();
    for (const auto candidate : LMXEditorMenus::kWindowScaleSteps)
        if (candidate <= percent && static_cast<float> (candidate) * 0.01f * static_cast<float> (base) <= static_cast<float> (clamp.maxWidth))
            step = candidate;
    return step;
}

void LMXAudioProcessorEditor::fitWindowToScreen()
{
    const int base = advancedPaneOpen ? kBaseWidthPaneOpen : kBaseWidthPaneClosed;
    if (const auto widest = getWidestOnScreen (base))
    {
        // A zoom stored on a larger screen opens at the largest step that fits this one, with the
        // pane open or closed. The stored zoom stays the user's, for a larger screen, until the
        // user picks another.
        if (requestedWidth > *widest)
        {
            const auto step = zoomOnScreen (userPrefs.uiScale.value, base);
            if (applyWindowScale (advancedPaneOpen, static_cast<float> (step) * 0.01f))
                showZoom (step);
        }

        // The steps the zoom buttons offer are those that fit this screen.
        showZoomInButtons();
    }

    keepWindowOnWorkArea();
    keepsWindowOnWorkArea = true;
}

void LMXAudioProcessorEditor::keepWindowOnWorkArea()
{
    // The Standalone's window is the editor's own to place: it lies on the work area, so that
    // its title bar and the bottom toolbar can be reached. A host places its own windows.
    if (processor->wrapperType != AudioProcessor::wrapperType_Standalone)
        return;
    auto* top = getTopLevelComponent();
    auto* peer = getPeer();
    if (top == nullptr || top == this || peer == nullptr)
        return;

    // Where the window would be: at the first frame, the place it was stored at, which JUCE
    // moved it away from where the window at the stored zoom would not have fitted the screen;
    // later, where it is.
    auto& properties = top->getProperties();
    auto place = top->getScreenBounds();
    const bool storedPlace = properties.contains (LMXStoredWindowPlace::xProperty) && properties.contains (LMXStoredWindowPlace::yProperty);
    if (storedPlace)
        place.setPosition (static_cast<int> (properties[LMXStoredWindowPlace::xProperty]), static_cast<int> (properties[LMXStoredWindowPlace::yProperty]));
    // Once: a later editor in the same window (the plug-in reset) finds the window where the
    // user may have moved it since.
    properties.remove (LMXStoredWindowPlace::xProperty);
    properties.remove (LMXStoredWindowPlace::yProperty);

    const auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (place);
    if (display == nullptr)
        return;
    const auto frame = peer->getFrameSizeIfPresent();
    const auto bounds = frame ? frame->addedTo (place) : place;
    const auto area = getWorkArea (*display);
    const int x = std::max (area.getX(), std::min (bounds.getX(), area.getRight() - bounds.getWidth()));
    const int y = std::max (area.getY(), std::min (bounds.getY(), area.getBottom() - bounds.getHeight()));
    const auto topLeft = place.getPosition() + Point<int> (x - bounds.getX(), y - bounds.getY());
    const auto now = top->getScreenPosition();
    if (! storedPlace && topLeft == now)
        return;

    // The place the window stands for while it stays where the editor puts it: the stored one,
    // or the one the editor moved it from last while the user has not moved it since, or else
    // where the window is, where the user put it. The application stores that place in place
    // of the one JUCE stores (where the window is) when the window is still there as it closes.
    const bool stillWherePlaced = properties.contains (LMXStoredWindowPlace::placedXProperty)
                                  && properties.contains (LMXStoredWindowPlace::placedYProperty)
                                  && properties.contains (LMXStoredWindowPlace::usersXProperty)
                                  && properties.contains (LMXStoredWindowPlace::usersYProperty)
                                  && now.x == static_cast<int> (properties[LMXStoredWindowPlace::placedXProperty])
                                  && now.y == static_cast<int> (properties[LMXStoredWindowPlace::placedYProperty]);
    const auto usersPlace = storedPlace ? place.getPosition()
                            : stillWherePlaced ? Point<int> (static_cast<int> (properties[LMXStoredWindowPlace::usersXProperty]),
                                                             static_cast<int> (properties[LMXStoredWindowPlace::usersYProperty]))
                                               : now;
    properties.set (LMXStoredWindowPlace::placedXProperty, topLeft.x);
    properties.set (LMXStoredWindowPlace::placedYProperty, topLeft.y);
    properties.set (LMXStoredWindowPlace::usersXProperty, usersPlace.x);
    properties.set (LMXStoredWindowPlace::usersYProperty, usersPlace.y);
    if (topLeft != now)
        top->setTopLeftPosition (topLeft);
}

//==============================================================================
// The host's window around a plug-in's editor

namespace
{
/** The editor's window has a host's window around it only in a plug-in. */
bool embedsInHostWindow (AudioProcessor::WrapperType type) noexcept
{
    return type != AudioProcessor::wrapperType_Standalone && type != AudioProcessor::wrapperType_Undefined;
}
} // namespace

std::optional<LMXAudioProcessorEditor::WindowPixels> LMXAudioProcessorEditor::getWindowPixels() const
{
    auto* display = xDisplay.load();
    auto* peer = getPeer();
    auto* top = getTopLevelComponent();
    if (display == nullptr || peer == nullptr || top == nullptr || top->getWidth() <= 0)
        return std::nullopt;

    WindowPixels pixels;
    pixels.display = display;
    pixels.window = reinterpret_cast<unsigned long> (peer->getNativeHandle());
    const auto own = LMXHostWindow::sizeOf (display, pixels.window);
    if (! own.has_value())
        return std::nullopt;

    // The editor's size in the window's pixels. The wrapper around the editor may not have
    // taken it: without LV2's resize feature JUCE's wrapper keeps its first size. The size the
    // editor asked for, as the wrapper reckons it when it asks its host for it: the editor may
    // hold a unit more, the wrapper's rounding at a host's fractional scale factor.
    pixels.unitsPerPixel = static_cast<double> (top->getWidth()) / own->width;
    const auto asked = requestedWidth > 0 && requestedHeight > 0 ? Rectangle<int> (requestedWidth, requestedHeight) : getLocalBounds();
    const auto area = top->getLocalArea (this, asked);
    pixels.editor = { roundToInt (area.getWidth() / pixels.unitsPerPixel), roundToInt (area.getHeight() / pixels.unitsPerPixel) };
    return pixels;
}

std::optional<Point<int>> LMXAudioProcessorEditor::editorSizeFor (LMXHostWindow::Size container, const WindowPixels& pixels) const
{
    auto* top = getTopLevelComponent();
    if (top == nullptr)
        return std::nullopt;
    const auto area = getLocalArea (top, Rectangle<double> (0.0, 0.0, container.width * pixels.unitsPerPixel,
                                                            container.height * pixels.unitsPerPixel)
                                             .toFloat())
                          .toNearestInt();
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return std::nullopt;
    return Point<int> (area.getWidth(), area.getHeight());
}

void LMXAudioProcessorEditor::showZoom (int32_t percent)
{
    // A host may still refuse the size: the zoom shown before it is noted, to be shown again.
    if (embedsInHostWindow (processor->wrapperType) && ! hostWindowWatch.scaleBeforeZoom.has_value())
        hostWindowWatch.scaleBeforeZoom = userPrefs.uiScale.value;
    userPrefs.uiScale.setUnstored (percent);
    lookAndFeel->lookAndFeel.setUIScalePercent (percent);
}

void LMXAudioProcessorEditor::takeUsersZoom (int32_t percent)
{
    showZoom (percent);
    // Stored once the host's window shows it (the watch of the window, which the resize just
    // started, says so), or at once where the window is the editor's own.
    if (embedsInHostWindow (processor->wrapperType))
        hostWindowWatch.zoomToStore = percent;
    else
        userPrefs.uiScale.writeCurrent();
}

void LMXAudioProcessorEditor::showZoomInButtons()
{
    const int base = advancedPaneOpen ? kBaseWidthPaneOpen : kBaseWidthPaneClosed;
    const auto offered = getZoomWidthClamp (base);
    updateZoomButtons (static_cast<float> (userPrefs.uiScale.value) * 0.01f, static_cast<int> (offered.minWidth),
                       static_cast<int> (offered.maxWidth), base);
}

std::optional<LMXHostWindow::Size> LMXAudioProcessorEditor::getHostWindowSize() const
{
    if (! embedsInHostWindow (processor->wrapperType) || windowLost.load())
        return std::nullopt;
    const auto pixels = getWindowPixels();
    if (! pixels.has_value())
        return std::nullopt;
    return LMXHostWindow::containerSizeOf (pixels->display, pixels->window);
}

void LMXAudioProcessorEditor::watchHostWindow (std::optional<LMXHostWindow::Size> sizeBeforeAsking)
{
    if (! embedsInHostWindow (processor->wrapperType))
        return;

    const auto now = getClock().nowNs();
    hostWindowWatch.watching = true;
    hostWindowWatch.startedNs = now;
    hostWindowWatch.deadlineNs = now + kHostResizeWaitNs;
    hostWindowWatch.wanted.reset();
    hostWindowWatch.lastContainer.reset();
    hostWindowWatch.sizeBeforeAsking = sizeBeforeAsking;

    // Before the first frame there is no display to ask; the first frame's tick starts the
    // watch again.
    const auto pixels = getWindowPixels();
    if (! pixels.has_value())
        return;
    hostWindowWatch.wanted = pixels->editor;

    // JUCE writes its size hints anew, without the natural size, when it paints its wrapper
    // for the first time in a while (its wrapper repaints after every resize it asks of the
    // host). That paint is done now, before the natural size joins the hints.
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();

    // Hosts that embed the window through GTK size their own window after the window's
    // natural size, when the editor's resize request reaches them, which is after this
    // returns. The wrapper has taken the new size by now, and JUCE has written its size hints,
    // which the natural size joins. It is the size the editor asked for, never one a host
    // imposed on the way: a host's window shrinking to it first passes on its old size.
    LMXHostWindow::publishNaturalSize (pixels->display, pixels->window, pixels->editor);
}

void LMXAudioProcessorEditor::checkHostWindowSize()
{
    // A window that is gone has no size to wait for.
    if (windowLost.load())
    {
        if (hostWindowWatch.watching)
            endHostWindowWatch (false);
        return;
    }

    forgetKeptSizeWhenWindowChanged();
    if (std::exchange (keptSizeNoticeDue, false) && sizeKeptByHost.has_value())
        tellSizeKeptByHost();

    // The Standalone's window at a size the window system reported late: the editor's own size
    // again. Not from resized() itself, inside JUCE's handling of that size, and at most once a
    // tick, so that a window system that keeps another size is not answered faster than frames.
    if (std::exchange (askedSizeToRestore, false) && requestedWidth > 0 && requestedHeight > 0
        && (getWidth() != requestedWidth || getHeight() != requestedHeight))
    {
        const RenderThreadHeldForResize held (*this, true);
        setSize (requestedWidth, requestedHeight);
    }

    // The host's window is looked at once the editor's own has drawn its first frame: a host
    // may have opened its window at a size of its own.
    if (! hostWindowSeen && xDisplay.load() != nullptr && getPeer() != nullptr)
    {
        hostWindowSeen = true;
        fitWindowToScreen();
        watchHostWindow();
        hostWindowWatch.firstLook = true;
    }
    if (! hostWindowWatch.watching)
        return;

    // The watch ends within its bound whatever the host's window does, and whether or not it
    // can be seen at all; a zoom the host has not followed by then is not the user's.
    const auto now = getClock().nowNs();
    if (now - hostWindowWatch.startedNs >= kHostWindowWatchLimitNs)
    {
        endHostWindowWatch (false);
        return;
    }

    const auto pixels = getWindowPixels();
    if (! pixels.has_value())
        return;
    if (! hostWindowWatch.wanted.has_value())
    {
        const auto startedNs = hostWindowWatch.startedNs;
        const bool firstLook = hostWindowWatch.firstLook;
        watchHostWindow();
        hostWindowWatch.startedNs = startedNs;
        hostWindowWatch.firstLook = firstLook;
        return;
    }

    const auto container = LMXHostWindow::containerSizeOf (pixels->display, pixels->window);
    if (! container.has_value())
    {
        // A top-level window, the editor's own to size: there is no host's window to compare
        // with, and the window has the size asked for.
        endHostWindowWatch (true);
        return;
    }

    const auto wanted = *hostWindowWatch.wanted;
    const bool answered = hostWindowAnswered (*container, wanted);

    // A factor found at the first look that the host does not apply to the next size asked of
    // it was none: a window that opened at a multiple of the size asked for was one the host
    // remembered, and the host gives what it is asked for.
    if (answered && hostWindowFactor != 1.0f && ! hostWindowFactorConfirmed && ! hostWindowWatch.firstLook && *container == wanted)
        if (dropHostWindowFactor())
            return;

    if (answered && hostWindowHolds (*container, wanted, *pixels))
    {
        // A later size at the factor found at the first look: the host applies it to every
        // size it is asked for.
        if (hostWindowFactor != 1.0f && ! hostWindowWatch.firstLook)
            hostWindowFactorConfirmed = true;
        endHostWindowWatch (true);
        // The editor's window inside the host's may still have another size: the size asked
        // for where the host scales what it is asked for, or a pixel more than the host's
        // window at a fractional scale factor. It takes the host's, which holds the same size.
        if (*container != wanted)
        {
            takeHostWindowSize (*container, *pixels);
            // JUCE wrote its size hints anew for the window's new size.
            if (const auto taken = getWindowPixels())
                LMXHostWindow::publishNaturalSize (taken->display, taken->window, taken->editor);
        }
        return;
    }

    // A host's window on its way to a size passes through others (GTK sets the width of a
    // window no narrower than its toolbar before the height): only a size that has stood a
    // while is the host's answer.
    if (! hostWindowWatch.lastContainer.has_value() || *hostWindowWatch.lastContainer != *container)
    {
        hostWindowWatch.lastContainer = container;
        hostWindowWatch.containerSinceNs = now;
    }
    if (now < hostWindowWatch.deadlineNs || now - hostWindowWatch.containerSinceNs < kHostWindowSettledNs)
    {
        // Until the host has the size, JUCE may still write its hints over the natural size.
        LMXHostWindow::publishNaturalSize (pixels->display, pixels->window, wanted);
        return;
    }

    const bool firstLook = hostWindowWatch.firstLook;

    // A window smaller than any the editor takes is no size the host chose but one it has not
    // given its window yet (JUCE's own LV2 host holds the editor's window in one that starts
    // at 1 x 1 and takes the editor's size later): the editor keeps its size, which the host
    // takes when it next hears of it.
    const auto clamp = getWindowWidthClamp();
    if (container->width < roundToInt (clamp.minWidth / pixels->unitsPerPixel)
        || container->height < roundToInt (std::floor (kBaseHeight * static_cast<float> (clamp.minWidth) / kBaseWidthPaneOpen) / pixels->unitsPerPixel))
    {
        endHostWindowWatch (true);
        return;
    }

    // A host that opens its window at a whole multiple of the size asked for, the same in both
    // directions, may scale every size it is asked for without telling the editor (GTK at a
    // scale of 2 takes the editor's pixels as its own units). That factor is taken as the
    // host's scale until the next size asked of the host shows whether it applies it: the
    // picture takes it, and the zoom stays the user's.
    if (firstLook)
        if (const auto factor = factorOfHostWindow (*container, wanted); factor.has_value())
        {
            hostWindowFactor = *factor;
            // Where the host gave a factor of its own, the window's is that one: the editor
            // asks again for the zoom at the host's factor, and the host's answer shows it.
            if (applyHostScaleTransform())
                return;
        }

    // The host's window at the size it had before it was asked: the host keeps its size.
    const bool kept = hostWindowWatch.sizeBeforeAsking.has_value() && *container == *hostWindowWatch.sizeBeforeAsking;

    takeHostWindowSize (*container, *pixels);
    // The picture of the pane opened or closed, in a window of the other shape, lies in the
    // middle of it, with the editor's background around.
    if (kept)
    {
        followSize (true);
        if (handedOverAny)
            handOverResizedFrame();
    }

    // That size is now the one the editor would ask its host for. The watch ends here: the host
    // had its time, and a window that changes on is not chased.
    if (const auto taken = getWindowPixels())
        LMXHostWindow::publishNaturalSize (taken->display, taken->window, taken->editor);

    // A zoom the host followed but for a few pixels of its own (a window no narrower than its
    // toolbar, say) shows the zoom's scale, rounded as the zoom buttons show it, and stays.
    const auto picked = hostWindowWatch.zoomToStore.value_or (userPrefs.uiScale.value);
    const bool usersZoom = hostWindowWatch.zoomToStore.has_value();
    const bool shown = roundToInt (zoomOf (windowScale.load()) * 100.0f) == picked;
    endHostWindowWatch (shown);

    // A zoom of the user's that the host's window did not follow is not asked of it again
    // until that window changes.
    if (kept && usersZoom && ! shown)
    {
        const auto taken = getWindowPixels();
        noteSizeKeptByHost (taken.has_value() ? LMXHostWindow::containerOf (taken->display, taken->window) : std::nullopt);
    }
}

void LMXAudioProcessorEditor::noteSizeKeptByHost (std::optional<LMXHostWindow::Container> container)
{
    auto* peer = getPeer();
    sizeKeptByHost = KeptSize { container, Point<int> (getWidth(), getHeight()), peer != nullptr ? peer->getNativeHandle() : nullptr };
    keptSizeCheckedNs = getClock().nowNs();
    showZoomInButtons();
    tellSizeKeptByHost();
}

void LMXAudioProcessorEditor::forgetKeptSizeWhenWindowChanged()
{
    if (! sizeKeptByHost.has_value())
        return;

    // The editor's own size and window cost nothing to look at; the host's window a round trip,
    // which a few looks a second are enough for: the user is the one who changes it.
    const auto& kept = *sizeKeptByHost;
    auto* peer = getPeer();
    bool changed = Point<int> (getWidth(), getHeight()) != kept.editor || peer == nullptr || peer->getNativeHandle() != kept.peerWindow;
    const auto now = getClock().nowNs();
    if (! changed && kept.container.has_value() && now - keptSizeCheckedNs >= kKeptSizeLookNs)
    {
        keptSizeCheckedNs = now;
        // A window that cannot be seen now (handed to the root, gone) is another window.
        const auto pixels = getWindowPixels();
        changed = ! pixels.has_value() || LMXHostWindow::containerOf (pixels->display, pixels->window) != kept.container;
    }
    if (! changed)
        return;

    sizeKeptByHost.reset();
    showZoomInButtons();
}

bool LMXAudioProcessorEditor::refuseZoomInKeptWindow (float scale)
{
    zoomAskedAt = Desktop::getMousePosition();
    if (! sizeKeptByHost.has_value())
        return false;

    // The size the window already has needs nothing of the host.
    const auto wanted = sizeForScale (advancedPaneOpen, scale);
    if (holdsSizeAskedFor (wanted.x, wanted.y))
        return false;

    // After the click that asked: JUCE hides a tip at every press, the press of this click
    // too, whose listeners come after the button's own.
    keptSizeNoticeDue = true;
    return true;
}

void LMXAudioProcessorEditor::tellSizeKeptByHost()
{
    if (bannerToolbar == nullptr)
        return;
    if (tooltipWindow != nullptr)
        tooltipWindow->showNotice (zoomAskedAt.value_or (Desktop::getMousePosition()), bannerToolbar->sizeKeptByHostTip());
}

bool LMXAudioProcessorEditor::hostWindowAnswered (LMXHostWindow::Size container, LMXHostWindow::Size wanted) const
{
    // Only the host's answer to the size asked of it says anything: a window that still has the
    // size it had before it was asked, and not the one asked, has not answered yet (a host's
    // window at a factor of 2 had the size of 200 % at 100 %, which is what 200 % asks for).
    const auto& before = hostWindowWatch.sizeBeforeAsking;
    return ! before.has_value() || container != *before || container == scaledByHost (wanted);
}

bool LMXAudioProcessorEditor::hostWindowHolds (LMXHostWindow::Size container, LMXHostWindow::Size wanted, const WindowPixels& pixels) const
{
    // The size asked for (times the factor of a host that scales what it is asked for), or one
    // the editor cannot come closer to: at a host's fractional scale factor, whole units of the
    // editor make sizes a pixel apart, and a window between two of them is the one the host
    // chose.
    const auto expected = scaledByHost (wanted);
    const auto fitted = editorSizeFor (container, pixels);
    const auto pixelsPerUnit = static_cast<int> (std::ceil (static_cast<double> (pixels.editor.width) / std::max (1, requestedWidth)));
    const bool withinAUnit = std::abs (container.width - expected.width) <= pixelsPerUnit
                             && std::abs (container.height - expected.height) <= pixelsPerUnit;
    const bool fitsAsAsked = fitted.has_value()
                             && (*fitted == Point<int> (getWidth(), getHeight()) || *fitted == Point<int> (requestedWidth, requestedHeight));
    return container == expected || (withinAUnit && fitsAsAsked);
}

void LMXAudioProcessorEditor::lookAtHostWindowOnClose()
{
    if (! hostWindowWatch.watching || ! hostWindowWatch.zoomToStore.has_value() || ! hostWindowWatch.wanted.has_value()
        || windowLost.load())
        return;
    const auto pixels = getWindowPixels();
    if (! pixels.has_value())
        return;

    // As the watch would have judged the window had it gone on: the size asked for, or a size of
    // the host's own in which the picture shows the zoom, as the zoom buttons round it (a window
    // no narrower than the host's toolbar, which takes its time to settle). Only the host's
    // window says so: one whose size cannot be read (the editor's window handed back to the
    // root, as a host may do before it closes the editor, or the query failing) gave no answer,
    // and the zoom was never the user's.
    const auto picked = *hostWindowWatch.zoomToStore;
    bool shown = false;
    if (const auto container = LMXHostWindow::containerSizeOf (pixels->display, pixels->window))
    {
        const auto wanted = *hostWindowWatch.wanted;
        shown = hostWindowAnswered (*container, wanted) && hostWindowHolds (*container, wanted, *pixels);
        if (const auto fitted = editorSizeFor (*container, *pixels); ! shown && fitted.has_value() && hostWindowAnswered (*container, wanted))
            shown = roundToInt (zoomOf (scaleToFit (fitted->x, fitted->y, advancedPaneOpen)) * 100.0f) == picked;
    }
    if (shown)
        userPrefs.uiScale.set (picked);
}

void LMXAudioProcessorEditor::takeHostWindowSize (LMXHostWindow::Size container, const WindowPixels& pixels)
{
    const auto fitted = editorSizeFor (container, pixels);
    if (! fitted.has_value() || (fitted->x == getWidth() && fitted->y == getHeight()))
        return;

    // As the host would have sized it: the wrapper around the editor takes the window's size
    // and gives the editor its own. A resize of the editor's would be passed on to the host as
    // a request, and a host that scales the requests it gets would answer with a window larger
    // again, and so on. A wrapper that already has that size (one that kept its first size when
    // the editor grew) gives nothing: the editor takes it itself.
    auto* top = getTopLevelComponent();
    const int topWidth = roundToInt (container.width * pixels.unitsPerPixel);
    const int topHeight = roundToInt (container.height * pixels.unitsPerPixel);
    if (top != nullptr && top != this && (top->getWidth() != topWidth || top->getHeight() != topHeight))
        top->setSize (topWidth, topHeight);
    else
        setSize (fitted->x, fitted->y);
}

void LMXAudioProcessorEditor::endHostWindowWatch (bool zoomShown)
{
    const auto watch = std::exchange (hostWindowWatch, {});

    // The zoom the user picked is the user's window size once a host has shown it. One the host
    // did not follow (or that the editor closed before it could tell) was never stored, and the
    // editor shows the zoom before it again; so does a zoom chosen for the screen.
    if (zoomShown)
    {
        if (watch.zoomToStore.has_value())
            userPrefs.uiScale.set (*watch.zoomToStore);
        return;
    }
    if (watch.scaleBeforeZoom.has_value() && userPrefs.uiScale.value != *watch.scaleBeforeZoom)
    {
        userPrefs.uiScale.setUnstored (*watch.scaleBeforeZoom);
        lookAndFeel->lookAndFeel.setUIScalePercent (*watch.scaleBeforeZoom);
        showZoomInButtons();
    }
}

bool LMXAudioProcessorEditor::dropHostWindowFactor()
{
    hostWindowFactor = 1.0f;
    hostWindowFactorConfirmed = false;
    // The host's factor is the whole transform again: the zoom's size at it is asked anew.
    if (hostScale.load() != 1.0f)
    {
        AudioProcessorEditor::setScaleFactor (hostScale.load());
        askZoomOfHostAgain();
        return true;
    }
    showZoomInButtons();
    return false;
}

bool LMXAudioProcessorEditor::applyHostScaleTransform()
{
    const float host = hostScale.load();
    const float transform = host != 1.0f && hostWindowFactor != 1.0f ? host / hostWindowFactor : host;
    // The transform is a scale alone, the same each way.
    const bool changed = std::abs (getTransform().mat00 - transform) > 1.0e-6f;
    if (changed)
        AudioProcessorEditor::setScaleFactor (transform);
    // The editor holds that window factor's times the size it asked for, which the wrapper
    // would ask of the host at the new transform, and the host scale again.
    if (! changed || hostWindowFactor == 1.0f)
        return false;
    askZoomOfHostAgain();
    return true;
}

void LMXAudioProcessorEditor::askZoomOfHostAgain()
{
    askHostAgain = true;
    applyWindowScale (advancedPaneOpen, static_cast<float> (userPrefs.uiScale.value) * 0.01f);
    // The watch that asking starts is no first look: its answer confirms the factor or drops it.
    hostWindowWatch.firstLook = false;
}

std::optional<float> LMXAudioProcessorEditor::factorOfHostWindow (LMXHostWindow::Size container, LMXHostWindow::Size asked) noexcept
{
    if (asked.width <= 0 || asked.height <= 0)
        return std::nullopt;
    // A toolkit's scale takes whole device pixels for each of its units: a whole factor of 2 or
    // more, in both directions, but for a pixel of the host's rounding. A window of another
    // size (a host's own, or one it kept from another zoom, which has the picture's shape at
    // any factor) is a size the host chose.
    const int factor = static_cast<int> (std::lround (static_cast<double> (container.width) / asked.width));
    if (factor < 2 || std::abs (container.width - factor * asked.width) > 1 || std::abs (container.height - factor * asked.height) > 1)
        return std::nullopt;
    return static_cast<float> (factor);
}

LMXHostWindow::Size LMXAudioProcessorEditor::scaledByHost (LMXHostWindow::Size asked) const noexcept
{
    return { roundToInt (static_cast<float> (asked.width) * hostWindowFactor),
             roundToInt (static_cast<float> (asked.height) * hostWindowFactor) };
}

float LMXAudioProcessorEditor::zoomOf (float pictureScale) const noexcept
{
    return pictureScale / hostWindowFactor;
}

} // namespace juce
