#pragma once

// Shared ground of the control tests: a processor with the 18 parameters and a log of what the
// host hears, controls with chosen options, made-up mouse events, and an editor window for
// tests that need the keyboard focus.

#include <initializer_list>
#include <memory>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/GuiTestSupport.h"
#include "support/ManualClock.h"
#include "gui/controls/LMXControl.h"
#include "processor/TestProcessor.h"

namespace qvr_test
{

/** A control with the options a test chooses, finished as concrete controls finish theirs, and
    with the protected state opened up for inspection. */
class TestControl : public juce::LMXControl
{
public:
    TestControl (juce::LMXAudioParameter* p, uint32_t index, Options o) : LMXControl (p, index, o) { finish(); }

    TestControl (juce::LMXAudioParameter* p, const LMXParameterInfo& record, Options o) : LMXControl (p, record, o) { finish(); }

    using LMXControl::caretPhase;
    using LMXControl::clickFocusTime;
    using LMXControl::dragStart;
    using LMXControl::dragStartValue;
    using LMXControl::needsUpdate;
    using LMXControl::pressModifiers;
    using LMXControl::pressTime;
    using LMXControl::textDirty;
    using LMXControl::wheel;

    juce::LMXControlPainter::Data& staged() { return getPainter()->dataMover.staging; }
    juce::LMXPainterBase::Animation& animation (std::size_t i) { return getPainter()->animations.at (i); }

private:
    void finish()
    {
        setBounds (juce::Rectangle<float> (info.bounds.x, info.bounds.y, info.bounds.width, info.bounds.height).toNearestInt());
        updateMouseCursor();
        updateEnabledState();
        valueChanged();
        update (true);
    }
};

/** The processor, the host's view of it, and controls over its parameters. */
class ControlTest : public JuceGuiTest
{
protected:
    void SetUp() override
    {
        JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        processor = std::make_unique<qvrtest::TestProcessor>();
        processor->addListener (&host);
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->removeListener (&host);
    }

    juce::LMXAudioParameter& parameter (uint32_t index) { return processor->parameter (index); }

    std::unique_ptr<TestControl> makeControl (uint32_t index, juce::LMXControl::Options options = {})
    {
        return std::make_unique<TestControl> (&parameter (index), index, options);
    }

    /** Gesture begins and ends the host heard for one parameter. */
    int gestureBegins (int index) const { return countOf ('b', index); }
    int gestureEnds (int index) const { return countOf ('e', index); }
    int valueChanges (int index) const { return countOf ('v', index); }

    int countOf (char kind, int index) const
    {
        int n = 0;
        for (const auto& e : host.events)
            n += (e.kind == kind && e.index == index) ? 1 : 0;
        return n;
    }

    float plainValue (uint32_t index) { return parameter (index).getPlainValue(); }

    /** Shows the parameter's current value on its control, as the editor's frame does. */
    void sync (juce::LMXControl& control)
    {
        const auto index = control.getParameterIndex();
        control.setDisplayedValue (index, parameter (index).getValue());
    }

    std::unique_ptr<qvrtest::TestProcessor> processor;
    qvrtest::ListenerLog host;
};

//==============================================================================
/** The keyboard as the key handlers of the tests see it: which keys are held down and the wall
    clock, both set by the test. */
struct Keyboard
{
    /** Wall-clock ms that attached handlers read. */
    int64_t clockMs = 100000;
    std::set<int> down;

    /** The handler reads this keyboard's clock and key states from now on. */
    void attach (juce::LMXKeyHandler& handler)
    {
        handler.setClock ([this] { return clockMs; });
        handler.setKeyStateQuery ([this] (int code) { return down.count (code) != 0; });
    }

    /** JUCE: a key press on a control, and the key held. */
    template <typename Control>
    bool press (Control& control, const juce::KeyPress& key)
    {
        down.insert (key.getKeyCode());
        return control.keyPressed (key, &control);
    }

    /** JUCE: keys let go, then one state change. */
    template <typename Control>
    bool release (Control& control, std::initializer_list<int> codes)
    {
        for (const auto code : codes)
            down.erase (code);
        return control.keyStateChanged (false, &control);
    }
};

//==============================================================================
/** A mouse event on a component at a time in ms. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                                    int64_t timeMs, int clicks = 1, bool dragged = false,
                                    std::optional<juce::Point<float>> downPosition = std::nullopt,
                                    juce::Component* originator = nullptr)
{
    using juce::MouseInputSource;
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation,
                             MouseInputSource::defaultRotation, MouseInputSource::defaultTiltX,
                             MouseInputSource::defaultTiltY, &component, originator != nullptr ? originator : &component,
                             juce::Time (timeMs), downPosition.value_or (position), juce::Time (timeMs), clicks, dragged);
}

inline juce::ModifierKeys buttons (int flags) { return juce::ModifierKeys (flags | juce::ModifierKeys::leftButtonModifier); }

inline juce::MouseWheelDetails wheelDetails (float dx, float dy, bool smooth, bool reversed = false, bool inertial = false)
{
    juce::MouseWheelDetails details;
    details.deltaX = dx;
    details.deltaY = dy;
    details.isSmooth = smooth;
    details.isReversed = reversed;
    details.isInertial = inertial;
    return details;
}

//==============================================================================
/** An editor window on the desktop holding controls, so keyboard focus works as in the plug-in. */
class TestEditor : public juce::AudioProcessorEditor
{
public:
    explicit TestEditor (juce::AudioProcessor& p) : AudioProcessorEditor (p)
    {
        setWantsKeyboardFocus (true);
        setSize (622, 346);
        setOpaque (true);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
    }

    /** Gives the component the keyboard focus, waiting (with a deadline) for the window to be
        mapped and focused. */
    static bool focus (juce::Component& component)
    {
        return waitUntil ([&] {
            if (! component.hasKeyboardFocus (false))
                component.grabKeyboardFocus();
            return component.hasKeyboardFocus (false);
        }, 5.0);
    }

    ~TestEditor() override
    {
        removeAllChildren();
        removeFromDesktop();
        processor.editorBeingDeleted (this);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void mouseDown (const juce::MouseEvent& event) override
    {
        ++forwardedPresses;
        lastForwarded = event.getPosition();
    }

    int forwardedPresses = 0;
    juce::Point<int> lastForwarded;
};

} // namespace qvr_test
