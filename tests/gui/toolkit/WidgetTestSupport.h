#pragma once

// Helpers of the widget tests: painting a widget's painter as a frame would (into a raster, or
// through a recorder), mouse events aimed at a component, a window on the desktop for keyboard
// focus, and screenshots of painted widgets.

#include "gui/toolkit/LMXSkiaComponent.h"

#include "support/GuiTestSupport.h"
#include "support/Screenshot.h"

#include "platform/skia/SkiaTestSupport.h"
#include "platform/skia/core/SkCanvasRecorder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace widget_test
{
/** What the render thread copies into the Scaffold before a paint: the component's bounds and
    whether it holds the keyboard focus. */
inline void applyNode (juce::LMXSkiaComponent& component, int focusRelation)
{
    component.scaffold->node.bounds = component.getBounds();
    component.scaffold->node.focusRelation = focusRelation;
}

inline int focusRelationOf (juce::Component& component)
{
    if (component.hasKeyboardFocus (false))
        return 1;
    return component.hasKeyboardFocus (true) ? 2 : 0;
}

/** One frame of the component's painter on the canvas: paint, then advance its animations. */
inline void paintFrame (juce::LMXSkiaComponent& component, SkCanvas* canvas)
{
    const auto painter = component.scaffold->painter.load();
    if (painter == nullptr)
        return;
    painter->paint (canvas);
    painter->advanceAnimations();
}

/** The draw calls of one frame, nothing rasterised. */
inline std::vector<SkDrawCall> recordFrame (juce::LMXSkiaComponent& component, int focusRelation = -1)
{
    applyNode (component, focusRelation < 0 ? focusRelationOf (component) : focusRelation);
    SkCanvasRecorder recorder (std::max (1, component.getWidth()), std::max (1, component.getHeight()));
    paintFrame (component, recorder.canvas());
    return recorder.calls();
}

inline std::vector<SkDrawCall> drawsOf (const std::vector<SkDrawCall>& calls, SkDrawCall::Kind kind)
{
    std::vector<SkDrawCall> result;
    for (const auto& call : calls)
        if (call.kind == kind)
            result.push_back (call);
    return result;
}

/** A frame painted into pixels at the scale, over a background colour. */
struct Frame
{
    std::unique_ptr<skia_test::Raster> raster;
    float scale = 1.0f;

    qvr_test::Pixels pixels() const
    {
        qvr_test::Pixels p;
        p.width = raster->width();
        p.height = raster->height();
        p.rgba.resize (size_t (p.width) * size_t (p.height) * 4);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
            {
                const auto px = raster->at (x, y);
                auto* out = &p.rgba[(size_t (y) * size_t (p.width) + size_t (x)) * 4];
                out[0] = uint8_t (px.r);
                out[1] = uint8_t (px.g);
                out[2] = uint8_t (px.b);
                out[3] = uint8_t (px.a);
            }
        return p;
    }
};

inline Frame paintToRaster (juce::LMXSkiaComponent& component, float scale, uint32_t background, int focusRelation = -1)
{
    applyNode (component, focusRelation < 0 ? focusRelationOf (component) : focusRelation);
    Frame frame;
    frame.scale = scale;
    frame.raster = std::make_unique<skia_test::Raster> ((int) std::ceil (component.getWidth() * scale),
                                                        (int) std::ceil (component.getHeight() * scale));
    auto* canvas = frame.raster->canvas();
    canvas->clear (background);
    canvas->save();
    canvas->scale (scale, scale);
    paintFrame (component, canvas);
    canvas->restore();
    return frame;
}

/** Paints every painter-drawn component below `component` into a surface of its own at the scale
    and composites them in child order (parents before their children) with source-over onto
    the canvas, which is in the component's units: the editor's frame without OpenGL. */
inline void compositeChildren (juce::Component& component, SkCanvas* canvas, float scale)
{
    for (auto* child : component.getChildren())
    {
        if (! child->isVisible() || child->getWidth() <= 0 || child->getHeight() <= 0)
            continue;
        canvas->save();
        canvas->translate ((float) child->getX(), (float) child->getY());
        if (auto* skia = dynamic_cast<juce::LMXSkiaComponent*> (child))
        {
            const auto layer = paintToRaster (*skia, scale, 0x00000000);
            canvas->save();
            canvas->scale (1.0f / scale, 1.0f / scale);
            layer.raster->surface()->draw (canvas, 0, 0);
            canvas->restore();
        }
        compositeChildren (*child, canvas, scale);
        canvas->restore();
    }
}

/** Several painted widgets side by side with their captions, for one screenshot. */
class Sheet
{
public:
    Sheet (int width, int height, juce::Colour background) : image (juce::Image::ARGB, width, height, true)
    {
        juce::Graphics g (image);
        g.fillAll (background);
    }

    void place (const Frame& frame, int x, int y)
    {
        const auto picture = frame.pixels().toImage();
        juce::Graphics g (image);
        g.drawImageAt (picture, x, y);
    }

    void caption (const juce::String& text, int x, int y, juce::Colour colour)
    {
        juce::Graphics g (image);
        g.setColour (colour);
        g.setFont (12.0f);
        g.drawText (text, x, y, 400, 14, juce::Justification::centredLeft);
    }

    std::string write (const std::string& name) const { return qvr_test::writeScreenshot (name, image); }

    juce::Image image;
};

//==============================================================================
/** A mouse event on the component at a position in its own coordinates. */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 int numberOfClicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now,
                             numberOfClicks, dragged);
}

//==============================================================================
/** A plain window on the desktop that holds the components under test, so that they are
    showing and can take the keyboard focus. */
class DesktopWindow : public juce::Component
{
public:
    explicit DesktopWindow (int width = 400, int height = 200)
    {
        setOpaque (true);
        setBounds (40, 40, width, height);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
    }

    ~DesktopWindow() override
    {
        removeAllChildren();
        removeFromDesktop();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    /** Gives the component the keyboard focus, waiting (with a deadline) for the window to be
        mapped and focused. */
    static bool focus (juce::Component& component)
    {
        return qvr_test::waitUntil ([&] {
            if (! component.hasKeyboardFocus (false))
                component.grabKeyboardFocus();
            return component.hasKeyboardFocus (false);
        }, 5.0);
    }
};
} // namespace widget_test
