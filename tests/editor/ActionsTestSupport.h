#pragma once

// What the tests of the editor's actions share: a private home folder (the user presets file
// lives there), a real processor, and plain-value helpers.

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/LMXEditorFocusTraverser.h"
#include "gui/controls/LMXControl.h"
#include "gui/toolkit/LMXComponent.h"
#include "processor/LMXAudioProcessor.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRParameterValues.h"

#include "support/GuiTestSupport.h"

namespace actions_test
{
/** Points HOME at an empty temporary folder for its lifetime, so no test reads or writes the
    user's own presets. */
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome()
    {
        if (const char* old = std::getenv ("HOME"))
            savedHome = old;
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("qvr-editor-actions-" + juce::String (static_cast<int> (::getpid())), "");
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTemporaryHome()
    {
        if (savedHome.has_value())
            ::setenv ("HOME", savedHome->c_str(), 1);
        else
            ::unsetenv ("HOME");
        folder.deleteRecursively();
    }

    ScopedTemporaryHome (const ScopedTemporaryHome&) = delete;
    ScopedTemporaryHome& operator= (const ScopedTemporaryHome&) = delete;

private:
    juce::File folder;
    std::optional<std::string> savedHome;
};

/** JUCE's message thread and a processor in a private home. */
class ProcessorTest : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        home = std::make_unique<ScopedTemporaryHome>();
        processor = std::make_unique<juce::LMXAudioProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        qvr_test::dispatchPendingMessages();
        home.reset();
    }

    float plain (uint32_t index) const { return processor->parameters[index]->getPlainValue(); }

    /** Sets a plain value as the host would (no gesture, so no undo step). */
    void setPlain (uint32_t index, float value)
    {
        const auto normalised = normaliseParameterValue (index, value);
        processor->parameters[index]->setValueNotifyingHost (normalised);
    }

    std::unique_ptr<ScopedTemporaryHome> home;
    std::unique_ptr<juce::LMXAudioProcessor> processor;
};
//==============================================================================
/** A parameter control with the base control's behaviour, finished as concrete controls
    finish theirs. */
class PlainControl : public juce::LMXControl
{
public:
    PlainControl (juce::LMXAudioParameter* parameter, uint32_t index) : LMXControl (parameter, index, {})
    {
        updateMouseCursor();
        updateEnabledState();
        valueChanged();
        update (true);
    }
};

/** The editor's control area without the rest of the editor: a window of 622 x 346 on the
    desktop with the main layer and the advanced pane, one control per parameter at its record's
    place, and the editor's focus order. */
class ControlsWindow : public juce::Component
{
public:
    explicit ControlsWindow (juce::LMXAudioProcessor& processor)
    {
        setWantsKeyboardFocus (true);
        setFocusContainerType (FocusContainerType::keyboardFocusContainer);
        setBounds (0, 0, 622, 346);

        mainLayer.setBounds (0, 0, 502, 346);
        advancedLayer.setBounds (502, 0, 120, 346);
        addAndMakeVisible (mainLayer);
        addAndMakeVisible (advancedLayer);

        for (uint32_t i = 0; i < kNumParameters; ++i)
        {
            auto control = std::make_shared<PlainControl> (processor.parameters[i], i);
            const auto& record = kParameterInfoTable[i];
            auto& layer = record.group == kGroupAdvanced ? advancedLayer : mainLayer;
            control->setBounds (juce::roundToInt (record.bounds.x) - layer.getX(), juce::roundToInt (record.bounds.y) - layer.getY(),
                                juce::roundToInt (record.bounds.width), juce::roundToInt (record.bounds.height));
            layer.addChild (control);
            controls.push_back (control);
        }

        addToDesktop (0);
        setVisible (true);
    }

    ~ControlsWindow() override { removeFromDesktop(); }

    /** Opens or closes the advanced pane as the editor does: the pane's layer shown or hidden. */
    void setAdvancedPaneOpen (bool open)
    {
        advancedPaneOpen = open;
        advancedLayer.setVisible (open);
    }

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override
    {
        return std::make_unique<juce::LMXEditorFocusTraverser> (this, &controls, advancedPaneOpen, wraps);
    }

    juce::LMXControl& control (uint32_t index) { return *controls[index]; }

    juce::LMXMetaComponent mainLayer, advancedLayer;
    std::vector<std::shared_ptr<juce::LMXControl>> controls;
    bool advancedPaneOpen = true;
    /** False: the order ends at its ends, as the editor's in a host's window. */
    bool wraps = true;
};

} // namespace actions_test
