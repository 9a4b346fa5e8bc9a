// The LV2 binding driven as hosts drive it, in this process: the ports and their values in
// plain units, what a host's change does and what it must not undo, the options and block
// lengths hosts send, bypass, MIDI and the transport, the state as the JUCE-wrapped build saved
// it and as this one saves it, presets with locks, the user's changes reported to the host, and
// instances and state calls on threads that are not the message thread.

#include "LV2TestHost.h"

#include <gtest/gtest.h>

#include <lilv/lilv.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "dsp/QVRPublicDSP.h"
#include "plugin/lv2/LV2HostOptions.h"
#include "plugin/lv2/LV2PlayHead.h"
#include "presets/LMXParameterLockStates.h"
#include "presets/LMXPresetController.h"
#include "processor/LMXHostStateReader.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRParameterValues.h"

using namespace lv2_test;

namespace
{
::testing::Environment* const home = ::testing::AddGlobalTestEnvironment (new TemporaryHomeEnvironment);

float plainOf (Host& host, uint32_t p)
{
    return LV2ParameterPorts::legalOf (p, host.processor().parameters[p]->getPlainValue());
}

double rmsDb (const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double> (samples[i]) * samples[i];
    return 10.0 * std::log10 (std::max (sum / static_cast<double> (to - from), 1.0e-24));
}
} // namespace

//==============================================================================
TEST (LV2Ports, SymbolsFollowTheParameterNames)
{
    // Lower case, every run of other characters one '_'.
    EXPECT_EQ (LV2PortLayout::symbolOf (kParamMasterOnOff), "master_on_off");
    EXPECT_EQ (LV2PortLayout::symbolOf (kParamFilterType), "filter_type");
    EXPECT_EQ (LV2PortLayout::symbolOf (kParamFilterFreq), "filter_freq");
    EXPECT_EQ (LV2PortLayout::symbolOf (kParamLimSatThreshold), "lim_sat_threshold");
    EXPECT_EQ (LV2PortLayout::symbolOf (kParamHQMode), "hq_mode");
    EXPECT_EQ (LV2PortLayout::symbolOf (kParamPostprocessOutputGain), "postprocess_output_gain");
}

TEST (LV2Ports, ANewInstanceStartsAtTheDefaultsTheDescriptionGivesItsPorts)
{
    // The ports' defaults are the values a new processor starts at (the default preset's):
    // a host that sets its ports to them leaves every parameter where it starts.
    Host host;
    ASSERT_TRUE (host.isValid());
    const auto starts = LV2PortLayout::startValues (LMXPresetLocations::getFactoryPresetsFile().loadFileAsString().toStdString());
    onMessageThread (host, [&]
    {
        for (uint32_t p = 0; p < kNumParameters; ++p)
            EXPECT_EQ (plainOf (host, p), starts[p]) << p;
        return 0;
    });
    // Worked values of the default preset: Filter Freq 2000 Hz, Output Gain 0 dB, Master On.
    EXPECT_EQ (starts[kParamFilterFreq], 2000.0f);
    EXPECT_EQ (starts[kParamOutputGain], 0.0f);
    EXPECT_EQ (starts[kParamMasterOnOff], 1.0f);

    host.run (512);
    for (uint32_t p = 0; p < kNumParameters; ++p)
        EXPECT_EQ (plainOf (host, p), starts[p]) << p;
}

//==============================================================================
struct OptionsCase
{
    const char* name;
    HostConfig config;
    uint32_t expectedPrepared;   ///< the maximum the processor is prepared for, and the diagnostics show
    uint32_t expectedPiece;
    uint32_t runLength;
};

class LV2HostOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P (LV2HostOptionsTest, EveryFormOfBlockLengthIsTakenAndAnyRunIsProcessed)
{
    const auto& c = GetParam();
    Host host (c.config);
    ASSERT_TRUE (host.isValid()) << c.name;
    EXPECT_EQ (host.plugin().getPreparedBlockLength(), c.expectedPrepared);
    EXPECT_EQ (host.plugin().getPieceLength(), c.expectedPiece);
    // The diagnostics' "host block size" is what the host announced; the engines are built for
    // no more than the processor's own block.
    const auto* shown = host.processor().timerAudioParams.read();
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->hostBlockSize, c.expectedPrepared);
    EXPECT_EQ (host.processor().getEngineHolder()->getHostConfig().maxBlockSize, c.expectedPiece);

    // HI at 5 kHz: a 440 Hz tone comes out far below where it went in.
    host.parameters[kParamFilterType] = 1.0f;
    host.parameters[kParamFilterFreq] = 5000.0f;
    std::vector<float> output;
    for (int i = 0; i < 48000 / static_cast<int> (c.runLength) + 1; ++i)
    {
        host.run (c.runLength, true);
        output.insert (output.end(), host.out[0].begin(), host.out[0].begin() + c.runLength);
    }
    const auto in = 10.0 * std::log10 (0.25 * 0.25 / 2.0);
    EXPECT_LT (rmsDb (output, output.size() / 2, output.size()) - in, -30.0) << c.name;
    EXPECT_EQ (host.latency, static_cast<float> (host.processor().getLatencySamples()));
}

INSTANTIATE_TEST_SUITE_P (
    Hosts, LV2HostOptionsTest,
    ::testing::Values (OptionsCase { "Int4", { LengthForm::int4, 512, true, true, 4096 }, 512, 512, 512 },
                       OptionsCase { "Int8AsAudacity", { LengthForm::int8, 1048576, true, true, 4096 }, 1048576, 2048, 1024 },
                       OptionsCase { "Long", { LengthForm::atomLong, 256, true, true, 4096 }, 256, 256, 256 },
                       OptionsCase { "AboveTheProcessorsBlock", { LengthForm::int4, 3000, true, true, 4096 }, 3000, 2048, 3000 },
                       OptionsCase { "NoLengthNoBound", { LengthForm::none, 0, false, true, 4096 }, 4096, 2048, 1024 },
                       OptionsCase { "LargerRunsThanAnnounced", { LengthForm::int4, 64, false, true, 4096 }, 64, 64, 1000 },
                       OptionsCase { "NoFeaturesAsLv2apply", { LengthForm::none, 0, false, false, 4096 }, 4096, 2048, 1 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (LV2HostOptions, NumbersAreReadInEveryWidthAndNonsenseIsNone)
{
    UridMap uris;
    const int32_t i4 = 333;
    const int64_t i8 = 1048576, negative = -5;
    const float scale = 1.5f;
    const double rate = 44100.0;
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, uris (LV2_BUF_SIZE__maxBlockLength), sizeof (int64_t), uris (LV2_ATOM__Int), &i8 },
        { LV2_OPTIONS_INSTANCE, 0, uris (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), uris (LV2_ATOM__Long), &i4 },
        { LV2_OPTIONS_INSTANCE, 0, uris (LV2_BUF_SIZE__minBlockLength), sizeof (int64_t), uris (LV2_ATOM__Long), &negative },
        { LV2_OPTIONS_INSTANCE, 0, uris ("http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof (double), uris (LV2_ATOM__Double), &rate },
        { LV2_OPTIONS_INSTANCE, 0, uris ("http://lv2plug.in/ns/extensions/ui#scaleFactor"), sizeof (float), uris (LV2_ATOM__Float), &scale },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    const auto read = LV2HostOptions::read (options, uris.map);
    EXPECT_EQ (read.maxBlockLength, std::optional<int64_t> (1048576));
    EXPECT_EQ (read.nominalBlockLength, std::optional<int64_t> (333));
    EXPECT_FALSE (read.minBlockLength.has_value());
    EXPECT_EQ (read.sampleRate, std::optional<double> (44100.0));
    EXPECT_EQ (read.scaleFactor, std::optional<float> (1.5f));

    // A width the type does not have reads as nothing.
    const int16_t odd = 7;
    const LV2_Options_Option wrong[] = { { LV2_OPTIONS_INSTANCE, 0, uris (LV2_BUF_SIZE__maxBlockLength), sizeof (int16_t), uris (LV2_ATOM__Int), &odd },
                                         { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    EXPECT_FALSE (LV2HostOptions::read (wrong, uris.map).maxBlockLength.has_value());
    EXPECT_FALSE (LV2HostOptions::read (nullptr, uris.map).maxBlockLength.has_value());
}

TEST (LV2HostOptions, AFeatureWithoutDataIsNoFeature)
{
    // A host that lists the options (or the URID map) without data offers nothing there: the
    // instance starts with its own map or its default length, and reads nothing from the
    // feature record itself. Each feature its own allocation, so that a read past one is caught
    // under AddressSanitizer.
    UridMap uris;
    const auto map = std::make_unique<LV2_Feature> (LV2_Feature { LV2_URID__map, &uris.map });
    const auto noMap = std::make_unique<LV2_Feature> (LV2_Feature { LV2_URID__map, nullptr });
    const auto noOptions = std::make_unique<LV2_Feature> (LV2_Feature { LV2_OPTIONS__options, nullptr });
    const LV2_Feature* withMap[] = { map.get(), noOptions.get(), nullptr };
    const LV2_Feature* withoutMap[] = { noMap.get(), noOptions.get(), nullptr };

    const auto& descriptor = LV2Descriptors::plugin();
    for (const auto* features : { withMap, withoutMap })
    {
        auto* handle = descriptor.instantiate (&descriptor, 48000.0, "", features);
        ASSERT_NE (handle, nullptr);
        EXPECT_EQ (static_cast<LV2Plugin*> (handle)->getPreparedBlockLength(), LV2Plugin::kBlockWithoutAnnouncedLength);
        std::vector<float> in (256, 0.1f), out (256, 0.0f);
        for (auto port : { LV2PortLayout::kAudioIn1, LV2PortLayout::kAudioIn2 })
            descriptor.connect_port (handle, port, in.data());
        for (auto port : { LV2PortLayout::kAudioOut1, LV2PortLayout::kAudioOut2 })
            descriptor.connect_port (handle, port, out.data());
        descriptor.activate (handle);
        descriptor.run (handle, 256);
        EXPECT_TRUE (std::isfinite (out[255]));
        descriptor.deactivate (handle);
        descriptor.cleanup (handle);
    }
}

//==============================================================================
TEST (LV2HostValues, APortSetBeforeTheFirstRunApplies)
{
    // As lv2apply -c and a host's session values do.
    Host host;
    host.parameters[kParamFilterType] = 1.0f;
    host.parameters[kParamFilterFreq] = 5000.3f;   // held on the parameter's grid
    host.run (256);
    EXPECT_EQ (plainOf (host, kParamFilterType), 1.0f);
    EXPECT_EQ (plainOf (host, kParamFilterFreq), 5000.0f);
}

struct MeanwhileCase
{
    const char* name;
    /** Changes Output Gain (or the whole state) some way other than the port; returns the value it set. */
    float (*change) (Host&);
};

class LV2UnchangedPortTest : public ::testing::TestWithParam<MeanwhileCase> {};

TEST_P (LV2UnchangedPortTest, NeverOverridesAValueSetMeanwhile)
{
    Host host;
    host.run (256);
    const auto value = onMessageThread (host, [&] { return GetParam().change (host); });
    host.run (256);
    host.run (256);
    EXPECT_EQ (plainOf (host, kParamOutputGain), value) << GetParam().name;
    EXPECT_EQ (host.parameters[kParamOutputGain], 0.0f) << "the host's port is the host's";

    // The host's own change still applies afterwards.
    host.parameters[kParamOutputGain] = -6.0f;
    host.run (256);
    EXPECT_EQ (plainOf (host, kParamOutputGain), -6.0f);
}

INSTANTIATE_TEST_SUITE_P (
    Changes, LV2UnchangedPortTest,
    ::testing::Values (
        MeanwhileCase { "Editor", [] (Host& h)
                        {
                            auto* p = h.processor().parameters[kParamOutputGain];
                            p->beginChangeGesture();
                            p->setValueNotifyingHost (normaliseParameterValue (kParamOutputGain, 4.5f));
                            p->endChangeGesture();
                            return 4.5f;
                        } },
        MeanwhileCase { "Preset", [] (Host& h)
                        {
                            auto& c = *h.processor().presetController;
                            const auto index = c.findPresetIndex ("dc296672-def8-46e7-863a-09457cd6213c");   // Loudness Maximiser
                            c.selectPreset (index.value, true, true);
                            return plainOf (h, kParamOutputGain);
                        } },
        MeanwhileCase { "UndoRedo", [] (Host& h)
                        {
                            auto* p = h.processor().parameters[kParamOutputGain];
                            p->beginChangeGesture();
                            p->setValueNotifyingHost (normaliseParameterValue (kParamOutputGain, 7.0f));
                            p->endChangeGesture();
                            h.processor().undoManager.undo();
                            h.processor().undoManager.redo();
                            return 7.0f;
                        } },
        MeanwhileCase { "AB", [] (Host& h)
                        {
                            auto& m = h.processor().parameterManager;
                            m.switchAB ({}, false);   // to B, which starts as A
                            h.processor().parameters[kParamOutputGain]->setValueNotifyingHost (normaliseParameterValue (kParamOutputGain, -9.0f));
                            m.switchAB ({}, false);   // back to A
                            m.switchAB ({}, false);   // B again: -9 dB
                            return -9.0f;
                        } },
        MeanwhileCase { "StateRestore", [] (Host& h)
                        {
                            juce::LMXAudioProcessor other;
                            other.parameters[kParamOutputGain]->setValue (normaliseParameterValue (kParamOutputGain, -2.5f));
                            juce::MemoryBlock block;
                            other.getStateInformation (block);
                            h.processor().setStateInformation (block.getData(), static_cast<int> (block.getSize()));
                            return -2.5f;
                        } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (LV2HostValues, AHostsTriggerPressesResetMetersForOneRun)
{
    // A host that knows triggers sets reset_meters to 1 for one run and back to its default (0)
    // after it: the engine takes the press in that run (the rise resets the meters) and the
    // release in the next, and nothing stays pressed.
    Host host;
    host.run (256);
    const auto engineValue = [&host] { return host.processor().getEngineHolder()->getActive()->parameters[kParamResetMeters].value; };
    ASSERT_EQ (engineValue(), 0.0f);
    host.parameters[kParamResetMeters] = 1.0f;
    host.run (256);
    EXPECT_EQ (engineValue(), 1.0f) << "the press never reached the engine";
    host.parameters[kParamResetMeters] = 0.0f;
    host.run (256);
    EXPECT_EQ (engineValue(), 0.0f);
    EXPECT_EQ (plainOf (host, kParamResetMeters), 0.0f);
}

TEST (LV2HostValues, AHostChangeIsNoUndoStepAndNoUserChange)
{
    Host host;
    host.run (256);
    host.parameters[kParamFilterMix] = 40.0f;
    host.run (256);
    EXPECT_EQ (plainOf (host, kParamFilterMix), 40.0f);
    onMessageThread (host, [&] { EXPECT_FALSE (host.processor().undoManager.undo()); return 0; });
    host.run (256);
    EXPECT_FALSE (host.reportedStateChanged());
}

TEST (LV2HostValues, TheUsersChangeMarksTheSessionChangedOnce)
{
    // README: every change made in the editor or its menus marks the host's session as changed.
    Host host;
    host.run (256);
    EXPECT_FALSE (host.reportedStateChanged());
    onMessageThread (host, [&]
    {
        auto& c = *host.processor().presetController;
        return c.selectPreset (c.findPresetIndex ("f3ebe96e-9f5d-407c-b13b-5ac248e16a71").value, true, true);   // Rumble Cut
    });
    host.run (256);
    EXPECT_TRUE (host.reportedStateChanged());
    host.run (256);
    EXPECT_FALSE (host.reportedStateChanged());
}

//==============================================================================
TEST (LV2Audio, BypassAndInPlaceBuffers)
{
    // A host that gives inputs and outputs one buffer hears what a host with two hears.
    Host apart, inPlace;
    for (auto* h : { &apart, &inPlace })
    {
        h->parameters[kParamFilterType] = 1.0f;
        h->parameters[kParamFilterFreq] = 1000.0f;
    }
    inPlace.connect (LV2PortLayout::kAudioOut1, inPlace.in[0].data());
    inPlace.connect (LV2PortLayout::kAudioOut2, inPlace.in[1].data());
    for (int b = 0; b < 20; ++b)
    {
        apart.run (512, true);
        inPlace.run (512, true);
        for (size_t i = 0; i < 512; ++i)
            ASSERT_EQ (inPlace.in[0][i], apart.out[0][i]) << "block " << b << " sample " << i;
    }

    // lv2:enabled 0 is the host's bypass: the processor's bypassed road.
    apart.enabled = 0.0f;
    apart.run (512, true);
    EXPECT_EQ (apart.processor().getBypassState().value, juce::LMXAudioProcessor::kBypassed);
    apart.enabled = 1.0f;
    apart.run (512, true);
    EXPECT_EQ (apart.processor().getBypassState().value, juce::LMXAudioProcessor::kActive);
}

TEST (LV2Audio, UnconnectedAtomPortsAndAudioPortsAreSafe)
{
    Host host;
    host.connect (LV2PortLayout::kEventsIn, nullptr);
    host.connect (LV2PortLayout::kNotifyOut, nullptr);
    host.connect (LV2PortLayout::kAudioIn2, nullptr);
    host.run (512, true);
    host.run (0);
    for (float s : host.out[0])
        ASSERT_TRUE (std::isfinite (s));
}

TEST (LV2Events, AMappedControllerMovesItsParameter)
{
    // CC 74 mapped to Filter Freq: value 64 sets 20 x 1000^(64/127) Hz, on the parameter's grid.
    Host host;
    onMessageThread (host, [&]
    {
        host.processor().pluginState.setMidiMap ({ { { MidiMessageType (1), 74 }, static_cast<int> (kParamFilterFreq) } });
        host.processor().midiMapUpdated();
        return 0;
    });
    host.run (256);
    host.addMidi (10, { 0xB0, 74, 64 });
    host.run (256);
    const auto expected = legaliseParameterValue (kParamFilterFreq, 20.0f * std::pow (1000.0f, 64.0f / 127.0f));
    EXPECT_EQ (plainOf (host, kParamFilterFreq), expected);
}

TEST (LV2Events, ThePositionReachesThePlayHeadAndMovesOn)
{
    UridMap uris;
    LV2PlayHead head (uris.map);
    head.setSampleRate (48000.0);
    EXPECT_FALSE (head.getPosition().hasValue());

    Host host;
    host.addPosition (0, 1.0f, 2, 1.5f, 120.0f, 96000);
    host.run (512);
    // Read back the way the processor reads it.
    const auto position = host.processor().getPlayHead()->getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_TRUE (position->getIsPlaying());
    EXPECT_DOUBLE_EQ (*position->getBpm(), 120.0);
    // After the run: 512 frames at 120 beats a minute are 512 / 24000 beats further on; in 4/4,
    // bar 2 starts at 8 quarter notes.
    EXPECT_NEAR (*position->getPpqPosition(), 8.0 + 1.5 + 512.0 / 24000.0, 1.0e-9);
    EXPECT_EQ (*position->getTimeInSamples(), 96000 + 512);
}

//==============================================================================
namespace
{
/** The fixture's state as a host restores it with lilv: the state file read, restore called. */
LV2_State_Status restoreFixture (Host& host, const char* folder)
{
    LilvWorld* world = lilv_world_new();
    const auto file = juce::File (QVR_LV2_FIXTURES).getChildFile (folder).getChildFile ("state.ttl").getFullPathName();
    LilvState* state = lilv_state_new_from_file (world, &host.uris.map, nullptr, file.toRawUTF8());
    if (state == nullptr)
    {
        lilv_world_free (world);
        return LV2_STATE_ERR_UNKNOWN;
    }
    LilvInstance instance { &LV2Descriptors::plugin(), host.getHandle(), nullptr };
    lilv_state_restore (state, &instance, nullptr, nullptr, 0, nullptr);
    lilv_state_free (state);
    lilv_world_free (world);
    return LV2_STATE_SUCCESS;
}
} // namespace

TEST (LV2State, AStateTheJuceWrappedBuildSavedRestoresEveryParameterExactly)
{
    // The values the fixture's note lists (the state the JUCE-wrapped build saved).
    const std::array<float, kNumParameters> expected { 0.0f, 2.0f, 2500.0f, 24.5f, 7.3f, 64.0f, 0.0f, -12.4f, 137.0f,
                                                       -3.7f, 81.0f, -7.5f, 1.0f, 1.0f, 355.0f, 1.0f, 4.2f, -2.8f };
    Host host;
    host.run (256);
    ASSERT_EQ (restoreFixture (host, "old-build-state"), LV2_STATE_SUCCESS);
    host.run (256);
    host.run (256);
    onMessageThread (host, [&]
    {
        for (uint32_t p = 0; p < kNumParameters; ++p)
            EXPECT_EQ (plainOf (host, p), legaliseParameterValue (p, expected[p])) << kParameterInfoTable[p].name;
        const auto map = host.processor().pluginState.getMidiMap();
        EXPECT_EQ (map, (LMXMidiMap { { { MidiMessageType (0), -1 }, 4 }, { { MidiMessageType (1), 74 }, 2 }, { { MidiMessageType (2), 60 }, 15 } }));
        const auto locks = readParameterLockStates (host.processor().pluginState);
        for (uint32_t p = 0; p < kNumParameters; ++p)
            EXPECT_EQ (locks[p], p == kParamFilterType || p == kParamOutputGain) << p;
        EXPECT_EQ (host.processor().pluginState.getXml().getStringAttribute ("LastPresetRecorded"), "722feba3-5ece-4595-bbaf-db122581b70b");
        return 0;
    });
}

TEST (LV2State, AStateThisBuildSavesRestoresExactlyInAnotherInstance)
{
    Host first;
    first.parameters[kParamFilterFreq] = 812.0f;
    first.parameters[kParamLimSatColor] = 33.0f;
    first.run (256);
    onMessageThread (first, [&]
    {
        first.processor().pluginState.setMidiMap ({ { { MidiMessageType (1), 7 }, static_cast<int> (kParamMasterMix) } });
        return 0;
    });
    const auto saved = first.save();
    ASSERT_EQ (saved.properties.size(), 1u);
    const auto& value = saved.properties.begin()->second;
    EXPECT_STREQ (first.uris.uriOf (saved.properties.begin()->first), LV2Plugin::stateStringKey());
    EXPECT_STREQ (first.uris.uriOf (value.type), LV2_ATOM__String);

    // The same text the JUCE-wrapped build wrote: the processor's state in JUCE's base64.
    juce::MemoryBlock block;
    ASSERT_TRUE (block.fromBase64Encoding (juce::String (value.bytes.data())));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("MYPLUGINSETTINGS"));

    Host second;
    second.run (256);
    ASSERT_EQ (second.restore (saved), LV2_STATE_SUCCESS);
    second.run (256);
    for (uint32_t p = 0; p < kNumParameters; ++p)
        EXPECT_EQ (plainOf (second, p), plainOf (first, p)) << p;
    onMessageThread (second, [&] { EXPECT_EQ (second.processor().pluginState.getMidiMap().size(), 1u); return 0; });
}

TEST (LV2State, AHostsChangeAfterARestoreIsItsOwnAndApplies)
{
    // JUCE's LV2 hosting makes a new instance for a new block size, restores the old one's
    // state into it and then sets its parameters before the first run.
    Host first;
    first.run (256);
    const auto saved = first.save();
    Host second;
    ASSERT_EQ (second.restore (saved), LV2_STATE_SUCCESS);
    second.parameters[kParamFilterFreq] = 448.0f;
    second.run (256);
    EXPECT_EQ (plainOf (second, kParamFilterFreq), 448.0f);
}

TEST (LV2State, AFactoryPresetAppliesAsThePresetListDoesAndKeepsLocksAndTheMidiMap)
{
    Host host;
    host.run (256);
    onMessageThread (host, [&]
    {
        auto locks = readParameterLockStates (host.processor().pluginState);
        locks[kParamOutputGain] = true;
        host.processor().pluginState.setParameterLockStates (locks);
        host.processor().pluginState.setMidiMap ({ { { MidiMessageType (1), 1 }, static_cast<int> (kParamFilterMix) } });
        host.processor().parameters[kParamOutputGain]->setValueNotifyingHost (normaliseParameterValue (kParamOutputGain, -5.0f));
        return 0;
    });

    // What lilv does with the bundle's preset: the plug-in's restore, then the preset's ports.
    const std::string uuid = "1e265f13-aa76-4ac3-ba41-407602861f35";   // Tape Glue
    ASSERT_EQ (host.restore (host.stringState (LV2Plugin::presetKey(), uuid)), LV2_STATE_SUCCESS);
    float presetGain = 0.0f, presetFreq = 0.0f;
    onMessageThread (host, [&]
    {
        const auto& c = *host.processor().presetController;
        const auto& preset = c.getPresets()[c.findPresetIndex (uuid).value];
        presetGain = LV2ParameterPorts::legalOf (kParamOutputGain, denormaliseParameterValue (kParamOutputGain, preset.values[kParamOutputGain].value));
        presetFreq = LV2ParameterPorts::legalOf (kParamFilterFreq, denormaliseParameterValue (kParamFilterFreq, preset.values[kParamFilterFreq].value));
        EXPECT_EQ (c.getLastPresetUuid(), juce::String (uuid));
        return 0;
    });
    ASSERT_NE (presetGain, -5.0f);
    host.parameters[kParamOutputGain] = presetGain;
    host.parameters[kParamFilterFreq] = presetFreq;
    host.run (256);

    EXPECT_EQ (plainOf (host, kParamOutputGain), -5.0f) << "the lock holds";
    EXPECT_EQ (plainOf (host, kParamFilterFreq), presetFreq);
    onMessageThread (host, [&]
    {
        EXPECT_EQ (host.processor().pluginState.getMidiMap().size(), 1u);
        EXPECT_TRUE (host.processor().undoManager.undo()) << "one undo step, as the preset list makes";
        return 0;
    });
}

TEST (LV2State, TheOldBundlesDefaultPresetSelectsTheDefaultPreset)
{
    Host host;
    host.parameters[kParamFilterMix] = 10.0f;
    host.run (256);
    SavedState program;
    const int32_t zero = 0;
    program.properties[host.uris (LV2Plugin::programKey())] = { host.uris (LV2_ATOM__Int),
                                                                std::vector<char> (reinterpret_cast<const char*> (&zero), reinterpret_cast<const char*> (&zero) + 4) };
    ASSERT_EQ (host.restore (program), LV2_STATE_SUCCESS);
    EXPECT_EQ (plainOf (host, kParamFilterMix), 100.0f);
    EXPECT_EQ (host.restore (SavedState {}), LV2_STATE_ERR_NO_PROPERTY);
    EXPECT_NE (host.restore (host.stringState (LV2Plugin::stateStringKey(), "not base64 at all")), LV2_STATE_SUCCESS);
    EXPECT_EQ (plainOf (host, kParamFilterMix), 100.0f) << "a damaged state leaves the processor as it was";
}

//==============================================================================
namespace
{
std::string base64Of (const void* data, size_t size)
{
    return juce::MemoryBlock (data, size).toBase64Encoding().toStdString();
}

/** JUCE's binary wrapper around a text, declaring `declared` bytes of it. */
std::string wrappedBase64 (const std::string& text, uint32_t declared)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        out.writeInt (static_cast<int> (LMXHostStateReader::kMagicXmlNumber));
        out.writeInt (static_cast<int> (declared));
        out.write (text.data(), text.size());
        out.writeByte (0);
    }
    return block.toBase64Encoding().toStdString();
}

/** The bytes of a saved state, to tell whether anything of the instance changed. */
std::vector<char> stateBytes (Host& host)
{
    const auto saved = host.save();
    return saved.properties.empty() ? std::vector<char> {} : saved.properties.begin()->second.bytes;
}

/** A state of this build whose plug-in state records another "LastPresetRecorded". */
SavedState stateRecording (Host& host, const juce::String& uuid, float gain)
{
    juce::MemoryBlock block;
    onMessageThread (host, [&]
    {
        juce::LMXAudioProcessor other;
        other.parameters[kParamOutputGain]->setValue (normaliseParameterValue (kParamOutputGain, gain));
        other.pluginState.setLastPresetRecorded (uuid);
        other.getStateInformation (block);
        return 0;
    });
    return host.stringState (LV2Plugin::stateStringKey(), block.toBase64Encoding().toStdString());
}

struct DamagedState
{
    const char* name;
    /** The state as the host hands it back. */
    SavedState (*make) (Host&);
    LV2_State_Status expected;
};

class LV2DamagedStateTest : public ::testing::TestWithParam<DamagedState> {};
} // namespace

TEST_P (LV2DamagedStateTest, AnswersAnErrorAndLeavesTheInstanceAsItWas)
{
    Host host;
    host.parameters[kParamFilterFreq] = 777.0f;
    host.run (256);
    host.run (256);
    const auto before = stateBytes (host);
    host.logged.clear();

    const auto damaged = onMessageThread (host, [&] { return GetParam().make (host); });
    EXPECT_EQ (host.restore (damaged), GetParam().expected) << GetParam().name;
    host.run (256);
    EXPECT_EQ (stateBytes (host), before) << GetParam().name;
    EXPECT_EQ (plainOf (host, kParamFilterFreq), 777.0f);
    EXPECT_FALSE (host.reportedStateChanged());
    ASSERT_EQ (host.logged.size(), 1u) << "the host's log hears why";
    EXPECT_EQ (host.logged.front().first, LV2_LOG__Warning);
}

INSTANTIATE_TEST_SUITE_P (
    States, LV2DamagedStateTest,
    ::testing::Values (
        DamagedState { "Base64OfZeros", [] (Host& h)
                       {
                           const std::vector<char> zeros (1200, 0);
                           return h.stringState (LV2Plugin::stateStringKey(), base64Of (zeros.data(), zeros.size()));
                       }, LV2_STATE_ERR_UNKNOWN },
        DamagedState { "HalfAGoodState", [] (Host& h)
                       {
                           juce::MemoryBlock block;
                           h.processor().getStateInformation (block);
                           return h.stringState (LV2Plugin::stateStringKey(), base64Of (block.getData(), block.getSize() / 2));
                       }, LV2_STATE_ERR_UNKNOWN },
        DamagedState { "HeaderClaimingTwoBillionBytes", [] (Host& h)
                       {
                           return h.stringState (LV2Plugin::stateStringKey(),
                                                 wrappedBase64 ("<MYPLUGINSETTINGS _2=\"0.1\"/>", 2000000000u));
                       }, LV2_STATE_ERR_UNKNOWN },
        DamagedState { "DocumentHoldingNoState", [] (Host& h)
                       {
                           const std::string text = "<MYPLUGINSETTINGS/>";
                           return h.stringState (LV2Plugin::stateStringKey(), wrappedBase64 (text, static_cast<uint32_t> (text.size())));
                       }, LV2_STATE_ERR_UNKNOWN },
        DamagedState { "AnotherDocument", [] (Host& h)
                       {
                           const std::string text = "<OTHERSETTINGS _2=\"0.1\"><PluginState/></OTHERSETTINGS>";
                           return h.stringState (LV2Plugin::stateStringKey(), wrappedBase64 (text, static_cast<uint32_t> (text.size())));
                       }, LV2_STATE_ERR_UNKNOWN },
        DamagedState { "WrongAtomType", [] (Host& h)
                       {
                           auto s = h.stringState (LV2Plugin::stateStringKey(), stateBytes (h).data());
                           s.properties.begin()->second.type = h.uris (LV2_ATOM__Int);
                           return s;
                       }, LV2_STATE_ERR_BAD_TYPE },
        DamagedState { "EmptyString", [] (Host& h) { return h.stringState (LV2Plugin::stateStringKey(), ""); }, LV2_STATE_ERR_UNKNOWN },
        DamagedState { "NotBase64", [] (Host& h) { return h.stringState (LV2Plugin::stateStringKey(), "not base64 at all"); }, LV2_STATE_ERR_UNKNOWN },
        DamagedState { "UnknownFactoryPreset", [] (Host& h)
                       {
                           return h.stringState (LV2Plugin::presetKey(), "00000000-0000-4000-8000-000000000000");
                       }, LV2_STATE_ERR_UNKNOWN },
        DamagedState { "PresetOfWrongType", [] (Host& h)
                       {
                           auto s = h.stringState (LV2Plugin::presetKey(), "1e265f13-aa76-4ac3-ba41-407602861f35");
                           s.properties.begin()->second.type = h.uris (LV2_ATOM__Path);
                           return s;
                       }, LV2_STATE_ERR_BAD_TYPE }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (LV2State, AStateNamingAPresetThisLibraryLacksRestoresItsValuesAndSaysSo)
{
    Host host;
    host.run (256);
    host.logged.clear();
    const juce::String unknown ("0b7c4f0e-0000-4000-8000-00000000beef");
    EXPECT_EQ (host.restore (stateRecording (host, unknown, 6.5f)), LV2_STATE_SUCCESS);
    host.run (256);
    EXPECT_EQ (plainOf (host, kParamOutputGain), 6.5f);
    ASSERT_EQ (host.logged.size(), 1u);
    EXPECT_EQ (host.logged.front().first, LV2_LOG__Warning);
    onMessageThread (host, [&]
    {
        // The record stays as restored, so that the state saves as it came.
        EXPECT_EQ (host.processor().pluginState.getXml().getStringAttribute ("LastPresetRecorded"), unknown);
        EXPECT_TRUE (host.processor().presetController->isPresetModified()) << "the values differ from the preset still current";
        return 0;
    });

    // A good state says nothing.
    Host other;
    other.run (256);
    host.logged.clear();
    EXPECT_EQ (host.restore (other.save()), LV2_STATE_SUCCESS);
    EXPECT_TRUE (host.logged.empty());
}

TEST (LV2State, AHostsPresetLoadIsNoChangeOfTheUsers)
{
    // Ardour takes state:StateChanged after its preset load for an edit of the preset ("* Name").
    Host host;
    host.run (256);
    host.run (256);
    ASSERT_EQ (host.restore (host.stringState (LV2Plugin::presetKey(), "6da8a2b0-dc1a-42c8-ab44-dedc6d912f0f")), LV2_STATE_SUCCESS);   // Hot Drive
    host.run (256);
    EXPECT_FALSE (host.reportedStateChanged());
    ASSERT_EQ (host.restore (stateRecording (host, "1e265f13-aa76-4ac3-ba41-407602861f35", 2.0f)), LV2_STATE_SUCCESS);
    host.run (256);
    EXPECT_FALSE (host.reportedStateChanged());
    onMessageThread (host, [&] { EXPECT_TRUE (host.processor().undoManager.undo()) << "the preset is still one undo step"; return 0; });
    host.run (256);
    EXPECT_TRUE (host.reportedStateChanged()) << "the user's undo is reported";
}

TEST (LV2State, ARestoredStateMakesThePresetItRecordsCurrent)
{
    juce::String name;
    Host host;
    host.run (256);
    onMessageThread (host, [&]
    {
        host.processor().presetController->currentPresetNameChanged.connect ([&] (const juce::String& n, bool) { name = n; });
        return 0;
    });

    // Saved while Tape Glue was current and untouched: Tape Glue, not modified.
    const juce::String tapeGlue ("1e265f13-aa76-4ac3-ba41-407602861f35");
    SavedState untouched;
    {
        Host other;
        other.run (256);
        onMessageThread (other, [&]
        {
            auto& c = *other.processor().presetController;
            return c.selectPreset (c.findPresetIndex (tapeGlue).value, true, true);
        });
        untouched = other.save();
    }
    ASSERT_EQ (host.restore (untouched), LV2_STATE_SUCCESS);
    onMessageThread (host, [&]
    {
        const auto& c = *host.processor().presetController;
        EXPECT_EQ (name, c.getPresets()[c.findPresetIndex (tapeGlue).value].name);
        EXPECT_FALSE (c.isPresetModified());
        return 0;
    });

    // The same preset with a value changed: Tape Glue, modified.
    ASSERT_EQ (host.restore (stateRecording (host, tapeGlue, 11.0f)), LV2_STATE_SUCCESS);
    onMessageThread (host, [&] { EXPECT_TRUE (host.processor().presetController->isPresetModified()); return 0; });
}

//==============================================================================
TEST (LV2Threads, InstancesAndStateCallsOnManyThreadsAtOnce)
{
    // Hosts make instances and save and restore states on threads of their own, several
    // instances at a time, while the plug-in's thread dispatches JUCE's messages.
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t, &failures]
        {
            for (int round = 0; round < 3; ++round)
            {
                Host a;
                if (! a.isValid())
                {
                    ++failures;
                    continue;
                }
                a.parameters[kParamOutputGain] = static_cast<float> (t + round) * -1.0f;
                a.run (256);
                const auto saved = a.save();
                Host b;
                b.restore (saved);
                b.run (256);
                if (plainOf (b, kParamOutputGain) != static_cast<float> (t + round) * -1.0f)
                    ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (failures.load(), 0);

    // With every instance gone JUCE was shut down; a new one brings it up again.
    Host again;
    ASSERT_TRUE (again.isValid());
    again.run (256);
}
