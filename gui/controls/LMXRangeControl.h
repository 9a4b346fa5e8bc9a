#pragma once

#include <atomic>
#include <memory>

#include "gui/controls/LMXKeyHandler.h"
#include "gui/controls/LMXSlider.h"
#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXFocusRing.h"
#include "gui/toolkit/QVRDataMover.h"
#include "util/LMXSignals.h"

namespace juce
{

/** Two neighbouring parameters shown as one range: a lower and an upper bound, each with its own
    slider handle (range roles 1 and 2) on one track, joined by a bar between the handles.

    It is not a control itself: it owns the two sliders, stacks them (the lower one takes clicks
    above the track's middle, the upper one below), hands arrow keys to both and paints the bar
    and the lines to the handles from the sliders' handle positions. The editor builds one for a
    slider record with a partner; no record of this product has one.

    Threads: message thread; the painter reads its data through a `QVRDataMover`.
*/
class LMXRangeControl : public LMXComponent,
                        public LMXFocusRing,
                        public LMXSignals::Trackable,
                        public LMXKeyHandler
{
public:
    class Painter : public LMXPainterBase
    {
    public:
        struct Data
        {
            Point<float> lowHandle, highHandle;
            /** left, top, right, bottom. */
            float bar[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
            uint32_t colour = 0;
        };

        Painter (LMXScaffold* componentScaffold, std::shared_ptr<LMXControlPainter> lowSliderPainter);
        /** Render thread: the lower slider's backgrounds and labels, the bar, its edges and the
            lines to the handles. */
        void paint (SkCanvas* canvas) override;

        QVRDataMover<Data> dataMover;

    private:
        std::shared_ptr<LMXControlPainter> lowPainter;
    };

    /** Focus moves between the two sliders, the lower first. */
    class LMXKeyboardFocusTraverser : public KeyboardFocusTraverser
    {
    public:
        LMXKeyboardFocusTraverser (LMXSlider* low, LMXSlider* high) : lowSlider (low), highSlider (high) {}
        Component* getDefaultComponent (Component*) override { return offered (lowSlider); }
        Component* getNextComponent (Component*) override { return offered (highSlider); }
        Component* getPreviousComponent (Component*) override { return offered (lowSlider); }

    private:
        static Component* offered (LMXSlider* s) { return s != nullptr && s->getWantsKeyboardFocus() && s->isEnabled() ? s : nullptr; }
        LMXSlider* lowSlider;
        LMXSlider* highSlider;
    };

    LMXRangeControl (LMXAudioParameter* low, uint32_t lowIndex, LMXAudioParameter* high, uint32_t highIndex);
    ~LMXRangeControl() override;

    /** Sets the flag that makes the next update rebuild the painter data. */
    void requestUpdate() noexcept { needsUpdate.store (true); }

    /** Takes clicks only while both sliders (with their ancestors) are enabled. */
    void updateClickInterception();

    LMXSlider& getLowSlider() const noexcept { return *lowSlider; }
    LMXSlider& getHighSlider() const noexcept { return *highSlider; }
    const std::shared_ptr<Painter>& getPainter() const noexcept { return painter; }

    //==============================================================================
    bool update (bool force) override;
    void mouseDown (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    std::unique_ptr<ComponentTraverser> createKeyboardFocusTraverser() override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void resized() override;
    bool keyDown (const KeyEvent& event) override;
    bool keyUp (const KeyEvent& event) override;

    using Component::keyPressed;
    using Component::keyStateChanged;
    using LMXKeyHandler::keyPressed;
    using LMXKeyHandler::keyStateChanged;

private:
    void handFocusToEditor();

    std::shared_ptr<LMXSlider> lowSlider;
    std::shared_ptr<LMXSlider> highSlider;
    std::shared_ptr<Painter> painter;
    std::atomic<bool> pressed { false };
    std::atomic<bool> needsUpdate { false };

    JUCE_DECLARE_NON_COPYABLE (LMXRangeControl)
};

} // namespace juce
