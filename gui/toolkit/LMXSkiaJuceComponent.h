#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/skia/core/SkRefCnt.h"
#include "platform/skia/core/SkSurface.h"
#include "util/LMXSignals.h"

class SkCanvas;

namespace juce
{
/** A component painted by JUCE's ordinary paint call that draws with Skia: it renders into a
    native ARGB image at the context's physical pixel scale and draws that image into the JUCE
    graphics context. The background layers use it.

    The image is kept until the component's size or the pixel scale changes; a zero size
    releases it.

    Threads: wherever JUCE paints (the message thread, or the OpenGL thread when JUCE paints a
    component into a GL framebuffer).
*/
class LMXSkiaJuceComponent : public Component
{
public:
    LMXSkiaJuceComponent() = default;
    ~LMXSkiaJuceComponent() override;

    /** Draws the component with Skia; the canvas is cleared and scaled to component units.
        Default: nothing. */
    virtual void paintSkia (SkCanvas* canvas);

    void paint (Graphics& g) override;

    /** The image the component last painted into (invalid when none). For tests. */
    const Image& getImage() const noexcept { return image; }

private:
    sk_sp<SkSurface> surface;
    float pixelScale = 1.0f;
    Image image;
    int imageWidth = 0, imageHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LMXSkiaJuceComponent)
};

//==============================================================================
/** An image-path component that also behaves like `LMXComponent`: unhandled mouse-downs go to
    its parent, and it takes clicks only while it and its ancestors are enabled. */
class LMXTempJuceSkiaComponent : public LMXSkiaJuceComponent
{
public:
    LMXTempJuceSkiaComponent() = default;

    /** Does nothing. */
    virtual void resetInteractionState() {}
    /** Returns false. */
    virtual bool update (bool force);

    void mouseDown (const MouseEvent& event) override;
    void enablementChanged() override;

    LMXSignals::Signal<void()> enablementChangedSignal;
};
} // namespace juce
