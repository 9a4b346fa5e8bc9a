// A new instance: its parameters as the host sees them, its starting values from the default
// preset, its plug-in state, the host-facing properties, and the refusal to run an engine on a
// processor without the vector back-end.

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "ProcessorTestSupport.h"
#include "presets/LMXPresetController.h"
#include "vector/QVRDispatch.h"

using namespace plugin_test;
using Json = nlohmann::json;

namespace
{
/** The favourite preset of the authored factory file, read straight from the source tree. */
Json authoredFavourite()
{
    // The path comes in as a macro at build time. Reading the authored file directly gives the
    // tests an expectation that does not pass through the plug-in's own preset loading.
    std::ifstream stream (QVR_FACTORY_PRESETS_SOURCE);
    const auto document = Json::parse (stream);
    const auto& entry = document.at ("FW3X");
    const auto uuid = entry.at ("favorite").get<std::string>();
    // Looks through every section for the preset whose uuid matches the favourite. A preset
    // without a uuid compares as an empty string and is passed over instead of throwing.
    for (const auto& section : entry.at ("sections"))
        for (const auto& preset : section.at ("presets"))
            if (preset.value ("uuid", "") == uuid)
                return preset;
    // Records the failure without ending the test. The null value returned next then makes the
    // caller's at ("values") throw, so the test stops there.
    ADD_FAILURE() << "the factory file names a favourite it does not hold";
    return {};
}

class ProcessorConstructionTest : public ::testing::Test
{
protected:
    // Each test gets its own home before its body constructs a processor, so presets written by
    // one test are not found by another.
    ScopedTemporaryHome home;
};
} // namespace

TEST_F (ProcessorConstructionTest, ParametersAreTheProductsEighteenInIndexOrder)
{
    juce::LMXAudioProcessor processor;
    const auto& hostParameters = processor.getParameters();
    ASSERT_EQ (hostParameters.size(), 18);

    for (int i = 0; i < 18; ++i)
    {
        const auto* parameter = dynamic_cast<const juce::AudioProcessorParameterWithID*> (hostParameters[i]);
        // Stops the test here if the parameter carries no ID; the lines below dereference the
        // pointer.
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->paramID, juce::String (i));
        EXPECT_EQ (parameter->getName (100), juce::String (kParameterInfoTable[static_cast<std::size_t> (i)].name));
        // Compares addresses: the processor's own array and the host's list must refer to the same
        // objects in the same order.
        EXPECT_EQ (static_cast<const juce::AudioProcessorParameterWithID*> (processor.parameters[static_cast<std::size_t> (i)]), parameter);

        // major in bits 16-23, minor in 8-15: 1.0.0 for the first fifteen, 3.10.0 for
        // "Reset Meters", 3.12.0 for the two trims.
        const int expectedHint = i <= 14 ? (1 << 16) : i == 15 ? (3 << 16) | (10 << 8) : (3 << 16) | (12 << 8);
        // Worked out, the hints are 65536 for indices 0 to 14, 3 * 65536 + 10 * 256 = 199168 for
        // 15, and 199680 for 16 and 17.
        EXPECT_EQ (parameter->getVersionHint(), expectedHint) << i;
    }

    // The loop compares names with the table, so an edit to the table would change both sides.
    // These literal names pin the first, the last and one in between.
    EXPECT_EQ (hostParameters[0]->getName (100), "Master On/Off");
    EXPECT_EQ (hostParameters[13]->getName (100), "HQ Mode");
    EXPECT_EQ (hostParameters[17]->getName (100), "Postprocess Output Gain");
}

TEST_F (ProcessorConstructionTest, StartsAtTheDefaultPresetsValuesWhichAreAlsoTheDefaults)
{
    const auto favourite = authoredFavourite();
    const auto& values = favourite.at ("values");

    juce::LMXAudioProcessor processor;

    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        const auto key = std::to_string (i);
        // A preset may leave parameters out; those are expected at the table's default.
        const float expected = values.contains (key) ? values.at (key).get<float>() : kParameterInfoTable[i].defaultValue;
        auto& parameter = *processor.parameters[i];

        // Both sides are legalised, so a stored value that the parameter rounds or clamps still
        // compares equal.
        EXPECT_FLOAT_EQ (legaliseParameterValue (i, parameter.getPlainValue()), legaliseParameterValue (i, expected)) << i;
        EXPECT_FLOAT_EQ (legaliseParameterValue (i, parameter.getDefaultPlainValue()), legaliseParameterValue (i, expected)) << i;
        // Value and default are compared in normalised form here, with a small tolerance for
        // rounding in the conversion.
        EXPECT_NEAR (parameter.getDefaultValue(), parameter.getValue(), 1e-6f) << i;
    }

    // Loading the default preset at construction also records its uuid as the last preset used.
    EXPECT_EQ (processor.pluginState.getXml().getStringAttribute ("LastPresetRecorded"),
               juce::String (favourite.at ("uuid").get<std::string>()));
}

TEST_F (ProcessorConstructionTest, AFavouriteThatSetsSomeParametersGivesTheOthersTheTableDefaults)
{
    // Stored plain values: "Filter Freq" above its range (normalised 1.2, 20 x 1000^1.2 Hz) and
    // "Output Gain" at -6 dB; nothing else.
    const double freqAboveRange = 20.0 * std::pow (1000.0, 1.2);
    const Json user { { "FW3X", { { "favorite", "11111111-2222-3333-4444-555555555555" },
                                  { "sections", Json::array ({ { { "section", "Mine" },
                                                                 { "presets", Json::array ({ { { "name", "Partial" },
                                                                                               { "uuid", "11111111-2222-3333-4444-555555555555" },
                                                                                               { "values", { { "2", freqAboveRange }, { "9", -6.0 } } } } }) } } }) } } } };
    const auto file = home.userPresetsFile();
    // The folder and file must exist before the processor is constructed below, because the
    // constructor is what picks up the favourite.
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText (user.dump()));

    juce::LMXAudioProcessor processor;

    // 20 * 1000^1.2 is about 79621 Hz, far above the upper limit of 20000.
    EXPECT_FLOAT_EQ (processor.parameters[2]->getPlainValue(), 20000.0f) << "clamped to the range at construction";
    EXPECT_FLOAT_EQ (processor.parameters[2]->getDefaultPlainValue(), 20000.0f);
    EXPECT_NEAR (processor.parameters[9]->getPlainValue(), -6.0f, 1e-4f);
    // A selection of the parameters the preset does not mention.
    for (uint32_t i : { 1u, 3u, 4u, 5u, 7u, 8u, 10u, 14u, 16u, 17u })
        EXPECT_FLOAT_EQ (processor.parameters[i]->getPlainValue(), kParameterInfoTable[i].defaultValue) << i;
    EXPECT_EQ (processor.pluginState.getXml().getStringAttribute ("LastPresetRecorded"), "11111111-2222-3333-4444-555555555555");

    // Later, the defaults follow the favourite without clamping and the values stay.
    processor.parameters[9]->setValue (0.9f);
    // Read after the value was set to 0.9 normalised, so it differs from the favourite's -6 dB. If
    // the update below also reset values, the comparison would notice.
    const auto valueBefore = processor.parameters[9]->getPlainValue();
    processor.updateParameterDefaults();
    // The default is now the stored 79621 Hz itself, where construction had given 20000. The
    // tolerance is relative, about 0.8 Hz at this size, to allow for float precision.
    EXPECT_NEAR (processor.parameters[2]->getDefaultPlainValue(), freqAboveRange, freqAboveRange * 1e-5);
    EXPECT_FLOAT_EQ (processor.parameters[2]->getPlainValue(), 20000.0f);
    EXPECT_FLOAT_EQ (processor.parameters[9]->getPlainValue(), valueBefore);
    // A parameter the favourite does not set keeps the table's default after the update as well.
    EXPECT_FLOAT_EQ (processor.parameters[1]->getDefaultPlainValue(), kParameterInfoTable[1].defaultValue);
}

TEST_F (ProcessorConstructionTest, ANewInstancesPluginStateRecordsVersionAndNoLocks)
{
    juce::LMXAudioProcessor processor;
    const auto& xml = processor.pluginState.getXml();

    EXPECT_EQ (xml.getTagName(), "PluginState");
    EXPECT_EQ (xml.getStringAttribute ("InstantiationVersion"), "3.15.0");
    // The text is compared exactly, including key order. Keys are sorted as strings, which puts
    // "10" to "17" between "1" and "2".
    EXPECT_EQ (xml.getStringAttribute ("ParameterLockStates"),
               R"({"0":false,"1":false,"10":false,"11":false,"12":false,"13":false,"14":false,"15":false,"16":false,"17":false,"2":false,"3":false,"4":false,"5":false,"6":false,"7":false,"8":false,"9":false})");
    // These attributes must be absent, not merely empty, in a new instance. The map still reads as
    // empty when its attribute is missing.
    EXPECT_FALSE (xml.hasAttribute ("MidiMap"));
    EXPECT_FALSE (xml.hasAttribute ("AdvancedPaneOpen"));
    EXPECT_FALSE (xml.hasAttribute ("AdvancedPaneIsOpen"));
    EXPECT_TRUE (processor.pluginState.getMidiMap().empty());
}

TEST_F (ProcessorConstructionTest, HostFacingProperties)
{
    juce::LMXAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Fenwa");
    // The comparison includes the order, which runs from the longest name to the shortest.
    EXPECT_EQ (processor.getAlternateDisplayNames(), juce::StringArray ({ "Qvr Fenwa 3", "Fenwa 3", "Fnw 3", "FW 3", "FW3", "FW", "F" }));
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.hasEditor());
    // Agrees with hasEditor: a host that asks for an editor anyway gets a null pointer.
    EXPECT_EQ (processor.createEditor(), nullptr);
    EXPECT_EQ (processor.getPageFileName(), "DigiPageTable.xml");

    // The host's programs, the factory presets: HostProgramsTest.
}

TEST_F (ProcessorConstructionTest, BusesAreStereoByDefaultAndAcceptMonoToMonoMonoToStereoAndStereoToStereo)
{
    juce::LMXAudioProcessor processor;
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (setLayout (processor, mono, mono));
    EXPECT_TRUE (setLayout (processor, mono, stereo));
    EXPECT_TRUE (setLayout (processor, stereo, stereo));
    // Folding stereo down to mono is refused although each of the two sets is accepted elsewhere,
    // so the check has to look at input and output together.
    EXPECT_FALSE (setLayout (processor, stereo, mono));
    EXPECT_FALSE (setLayout (processor, juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1()));
}

TEST_F (ProcessorConstructionTest, WithoutAVectorBackEndTheInstanceLoadsButPassesAudioThroughAndSaysWhy)
{
    // Leaves the process without a vector back-end. This is global state, so it affects every
    // processor constructed until the reset further down.
    ASSERT_FALSE (vQVR_vSSETestInit (4, false));
    ASSERT_FALSE (vQVR_hasBackend());

    {
        // Lives in its own scope so that the unsupported instance is destroyed before the back-end
        // comes back.
        juce::LMXAudioProcessor processor;
        EXPECT_FALSE (processor.isEngineSupported());
        EXPECT_TRUE (processor.getUnsupportedMessage().contains ("requires SSE4.1"));
        EXPECT_EQ (processor.getParameters().size(), 18);

        processor.prepareToPlay (48000.0, 256);
        // Preparing must succeed without building an engine, and processBlock then has to cope
        // with the missing holder.
        EXPECT_EQ (processor.getEngineHolder(), nullptr);

        auto buffer = makeRampBuffer (2, 256);
        // processBlock works in place, so the input is kept aside for a sample-by-sample
        // comparison that allows no rounding.
        const auto original = buffer;
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i));

        juce::MemoryBlock state;
        // The session must still be saved: an instance that cannot run its engine writes its state
        // all the same.
        processor.getStateInformation (state);
        EXPECT_GT (state.getSize(), 0u);
    }

    // Restores the back-end for the tests that follow in this process, and for the second
    // instance, which must now report support and an empty message.
    EXPECT_TRUE (vQVR_wrapperReset());
    juce::LMXAudioProcessor processor;
    EXPECT_TRUE (processor.isEngineSupported());
    EXPECT_TRUE (processor.getUnsupportedMessage().isEmpty());
}

TEST_F (ProcessorConstructionTest, LV2GivesTheParametersTheDecimalIdentifiersOfEveryFormat)
{
    // The LV2 binding names its ports after the parameters' names and keeps the identifiers out
    // of its description: LV2 gets the identifiers every format has.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    // The type set above applies to the next processor constructed. It is put back right
    // afterwards so that the second instance below is not created as LV2 too.
    juce::LMXAudioProcessor lv2;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    for (int i = 0; i < 18; ++i)
    {
        const auto* parameter = dynamic_cast<const juce::AudioProcessorParameterWithID*> (lv2.getParameters()[i]);
        EXPECT_EQ (parameter->paramID, juce::String (i));
    }

    // The host state still names the parameters by index, so it moves between the formats.
    lv2.parameters[4]->setValue (0.25f);
    juce::MemoryBlock state;
    lv2.getStateInformation (state);

    // Created with the undefined type, so the state crosses from one format to another.
    juce::LMXAudioProcessor other;
    other.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // Compared with the LV2 instance's own value instead of 0.25, so it holds even if the
    // parameter adjusts what it is given.
    EXPECT_FLOAT_EQ (other.parameters[4]->getValue(), lv2.parameters[4]->getValue());
}
