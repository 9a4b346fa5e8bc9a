// The editor's frame tick on a clock the test steps: repaint requests throttled by the start of
// the last frame, the audio configuration and hidden parameters, changed values reaching their
// controls, the dim maps, and the advanced pane.

#include "EditorTestSupport.h"

#include "presets/LMXPresetController.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRParameterValues.h"

namespace
{
using namespace juce;
using editor_test::EditorTest;

/** Sets a parameter as host automation does, by its plain value. */
void automate (LMXAudioProcessor& processor, uint32_t index, float plain)
{
    // setValue takes the normalised value and does not notify by itself, so the listeners are told
    // in a second step. They get the value read back from the parameter, which is what it really
    // holds.
    auto* parameter = processor.parameters[index];
    parameter->setValue (normaliseParameterValue (index, plain));
    parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

LMXAudioProcessor::AudioParamsForUI configuration (double rate, uint32_t block)
{
    // The internal and the host figures are kept equal, so a test only has to name one rate and
    // one block size.
    LMXAudioProcessor::AudioParamsForUI p;
    p.internalBlockSize = block;
    p.hostBlockSize = block;
    p.internalSampleRate = rate;
    p.hostSampleRate = rate;
    p.numInputs = 2;
    p.numOutputs = 2;
    p.latencySamples = 0;
    p.inputLayout = 1;
    p.outputLayout = 1;
    return p;
}

//==============================================================================
TEST_F (EditorTest, AnEditorThatIsNotShownAsksForNoRepaint)
{
    // Off screen the context has nothing to draw into yet: the ticks run, but ask for nothing.
    auto& e = makeEditor();
    for (int i = 0; i < 5; ++i)
        tick();
    // Five ticks make sure that it is not merely the first one that holds back.
    EXPECT_EQ (e.getRepaintRequestCount(), 0);
    EXPECT_EQ (e.getGLState(), 0);
}

//==============================================================================
TEST_F (EditorTest, AutomatedValuesReachTheirControlsAtTheNextTick)
{
    auto& e = makeEditor();
    auto& freq = *e.getControls()[2];
    // Taken before the automation, to show that writing the parameter alone leaves the control
    // where it was. Only the tick carries the value over.
    const float before = freq.getDisplayedValue();

    automate (*processor, 2, 5000.0f);
    EXPECT_EQ (freq.getDisplayedValue(), before) << "nothing moves between ticks";
    tick();
    // Controls display normalised values, so the plain 5000 goes through the same conversion
    // before the comparison.
    EXPECT_NEAR (freq.getDisplayedValue(), normaliseParameterValue (2, 5000.0f), 1e-5f);

    // The preset now differs from the values: the controller says so.
    EXPECT_TRUE (processor->presetController->isPresetModified());
}

TEST_F (EditorTest, FilterTypeOffDimsExactlyTheFilterControlsAndSwitchingBackUndimsThem)
{
    auto& e = makeEditor();
    const auto& controls = e.getControls();
    // count (i) == 1 turns this set into the expected flag of each control, so the loops also
    // catch a control dimmed by mistake.
    const std::set<uint32_t> filterControls { 2, 3, 4, 5 };

    automate (*processor, 1, 3.0f); // Off
    tick();
    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        // blockedBy has one flag for each source, indexed by the parameter that causes the
        // dimming: slot 1 belongs to "Filter Type". isInactive is the result the user sees.
        EXPECT_EQ (controls[i]->blockedBy[1].load(), filterControls.count (i) == 1) << "control " << i;
        EXPECT_EQ (controls[i]->isInactive(), filterControls.count (i) == 1) << "control " << i;
    }

    automate (*processor, 1, 1.0f); // HI: no entry in the dim map
    tick();
    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        EXPECT_FALSE (controls[i]->blockedBy[1].load()) << "control " << i;
        EXPECT_FALSE (controls[i]->isInactive()) << "control " << i;
    }
}

TEST_F (EditorTest, DimFlagsOfTwoSourcesAreIndependent)
{
    auto& e = makeEditor();
    const auto& controls = e.getControls();

    automate (*processor, 6, 0.0f); // Lim/Sat off: Threshold and Color
    automate (*processor, 0, 0.0f); // Master off: everything
    tick();
    // Control 7 is now blocked by two sources, 6 and 0, while control 2 is blocked by 0 alone.
    // That difference is what the second half of the test relies on.
    EXPECT_TRUE (controls[7]->isInactive());
    EXPECT_TRUE (controls[2]->isInactive());
    EXPECT_FALSE (controls[0]->isInactive()) << "the master switch stays usable";

    automate (*processor, 0, 1.0f);
    tick();
    EXPECT_FALSE (controls[2]->isInactive());
    EXPECT_TRUE (controls[7]->isInactive()) << "still dimmed by Lim/Sat being off";
    EXPECT_TRUE (controls[8]->isInactive());
    // The master's flag is gone from control 7 although the control is still inactive, so
    // switching one source back clears that source's flags and no others.
    EXPECT_FALSE (controls[7]->blockedBy[0].load());
}

//==============================================================================
TEST_F (EditorTest, AudioConfigurationIsTakenOnceAndHiddenParametersLeaveTheLayouts)
{
    auto& e = makeEditor();
    EXPECT_FALSE (e.getAudioParams().isValid()) << "nothing was prepared";

    // The test plays the audio side: it writes a record, and the next tick picks it up.
    processor->timerAudioParams.write (configuration (48000.0, 256));
    tick();
    ASSERT_TRUE (e.getAudioParams().isValid());
    EXPECT_EQ (e.getAudioParams().get().hostSampleRate, 48000.0);
    EXPECT_TRUE (e.getHiddenParameters().empty());
    // A first configuration that hides nothing leaves the layouts as they are, so the dirty flag
    // seen further down comes from the hidden parameter.
    EXPECT_FALSE (e.isLayoutDirty());

    // A configuration that hides a parameter: its control goes, both layouts drop its artwork.
    processor->parameters[12]->setHidden (true);
    processor->timerAudioParams.write (configuration (48000.0, 512));
    tick();
    EXPECT_EQ (e.getHiddenParameters(), (std::set<uint32_t> { 12 }));
    EXPECT_TRUE (e.isLayoutDirty());
    EXPECT_FALSE (e.getControls()[12]->isVisible());
    // Being hidden by the parameter is kept apart from the visibility asked for. That request
    // survives, which lets the control come back below without anyone showing it again.
    EXPECT_TRUE (e.getControls()[12]->isVisibilityRequested());

    // And back.
    processor->parameters[12]->setHidden (false);
    processor->timerAudioParams.write (configuration (44100.0, 512));
    tick();
    EXPECT_TRUE (e.getHiddenParameters().empty());
    EXPECT_TRUE (e.getControls()[12]->isVisible());
}

TEST_F (EditorTest, AnEditorOpenedAfterPrepareStartsFromTheLastConfiguration)
{
    processor->timerAudioParams.write (configuration (96000.0, 128));
    makeEditor();
    // The first editor is gone before the second is made. tick() is not called in this test, so
    // the configuration has to be in place as soon as an editor is built.
    editor.reset();

    // The record was taken by the first editor; the second finds nothing new but starts
    // from the last one.
    auto& e = makeEditor();
    ASSERT_TRUE (e.getAudioParams().isValid());
    EXPECT_EQ (e.getAudioParams().get().hostSampleRate, 96000.0);
}

TEST_F (EditorTest, DisabledParametersDisableTheirControlsWhenTheConfigurationChanges)
{
    auto& e = makeEditor();
    processor->parameters[12]->setEnabled (false);
    processor->timerAudioParams.write (configuration (48000.0, 256));
    tick();
    EXPECT_FALSE (e.getControls()[12]->isEnabled());
    // The flag sits in the control's own slot, 12 on control 12, so a disabled parameter acts as
    // one more dimming source beside those of the dim maps.
    EXPECT_TRUE (e.getControls()[12]->blockedBy[12].load());

    processor->parameters[12]->setEnabled (true);
    processor->timerAudioParams.write (configuration (48000.0, 512));
    tick();
    EXPECT_TRUE (e.getControls()[12]->isEnabled());
    EXPECT_FALSE (e.getControls()[12]->blockedBy[12].load());
}

//==============================================================================
TEST_F (EditorTest, OpeningAndClosingThePaneResizesAndRecordsIt)
{
    auto& e = makeEditor();
    ASSERT_FALSE (e.isAdvancedPaneOpen());

    e.setAdvancedPaneOpen (true, false);
    EXPECT_TRUE (e.isAdvancedPaneOpen());
    // Open, the editor is 622 wide, closed 502: the pane adds 120, and the root layer has to
    // follow the editor both ways.
    EXPECT_EQ (e.getWidth(), 622);
    EXPECT_EQ (e.getRootLayer().getWidth(), 622);
    EXPECT_TRUE (e.getAdvancedLayer().isVisible());
    // The state is recorded under two attribute names, and both have to change together.
    EXPECT_EQ (processor->pluginState.getXml().getStringAttribute ("AdvancedPaneOpen"), "1");
    EXPECT_EQ (processor->pluginState.getXml().getStringAttribute ("AdvancedPaneIsOpen"), "1");

    // The same state again without force changes nothing.
    processor->pluginState.getXml().setAttribute ("AdvancedPaneOpen", "untouched");
    e.setAdvancedPaneOpen (true, false);
    EXPECT_EQ (processor->pluginState.getXml().getStringAttribute ("AdvancedPaneOpen"), "untouched");

    e.setAdvancedPaneOpen (false, false);
    EXPECT_FALSE (e.isAdvancedPaneOpen());
    EXPECT_EQ (e.getWidth(), 502);
    EXPECT_EQ (e.getRootLayer().getWidth(), 502);
    EXPECT_FALSE (e.getAdvancedLayer().isVisible());
    EXPECT_EQ (processor->pluginState.getXml().getStringAttribute ("AdvancedPaneOpen"), "0");
    EXPECT_EQ (processor->pluginState.getXml().getStringAttribute ("AdvancedPaneIsOpen"), "0");
}

TEST_F (EditorTest, OpeningThePaneShowsItsControlsAtTheirValuesWithoutAnimation)
{
    auto& e = makeEditor();
    auto& glide = *e.getControls()[14];
    // Cleared by hand first, so that the value 1 checked below can only have been set by opening
    // the pane.
    for (auto& animation : glide.getPainter()->animations)
        animation.skipNextStart = 0;

    e.setAdvancedPaneOpen (true, false);
    for (auto& animation : glide.getPainter()->animations)
        EXPECT_EQ (animation.skipNextStart, 1);
    EXPECT_TRUE (glide.scaffold->dirty.load());
}
} // namespace
