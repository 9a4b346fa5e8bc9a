// The built bundles in a host no one here wrote: JUCE's own VST3 and LV2 hosting, run as a
// separate program (qvr_plugin_host), loads the plug-in, lists its parameters, processes audio
// with automation, reads the latency, saves the state and restores it into a second instance.
// What it heard must be what the processor gives in this process, sample for sample.
//
// JUCE's LV2 hosting, which runs on lilv, plays the LV2 part here; lilv's own tools and a lilv
// host of ours drive the LV2 bundle in tests/plugin/lv2.

#include "HostScenario.h"
#include "plugin/FactoryPresetsFile.h"
#include "plugin/ProcessorTestSupport.h"
#include "presets/LMXPresetController.h"

#include <optional>

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/ui/ui.h>

using namespace plugin_test;

namespace
{
struct Format
{
    const char* name;
    juce::StringArray arguments;
};

struct HostRun
{
    int exitCode = -1;
    juce::String output;
    juce::var report;
    juce::AudioBuffer<float> main;
    juce::AudioBuffer<float> restored;
};

HostRun runHost (const juce::StringArray& arguments, const juce::File& outFolder)
{
    juce::StringArray command { QVR_PLUGIN_HOST };
    command.addArray (arguments);
    command.add (outFolder.getFullPathName());

    HostRun run;
    juce::ChildProcess child;
    if (! child.start (command))
    {
        run.output = "cannot start " + command.joinIntoString (" ");
        return run;
    }

    run.output = child.readAllProcessOutput();
    if (! child.waitForProcessToFinish (120000))
    {
        child.kill();
        run.output << "\n(timed out)";
        return run;
    }

    run.exitCode = static_cast<int> (child.getExitCode());
    run.report = juce::JSON::parse (outFolder.getChildFile ("report.json"));

    // loadFileAsData appends: one block per file.
    juce::MemoryBlock mainBytes, restoredBytes;
    outFolder.getChildFile ("main.f32").loadFileAsData (mainBytes);
    outFolder.getChildFile ("restored.f32").loadFileAsData (restoredBytes);
    run.main = host_scenario::fromBytes (mainBytes, 2);
    run.restored = host_scenario::fromBytes (restoredBytes, 2);
    return run;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumSamples() != b.getNumSamples() || a.getNumChannels() != b.getNumChannels())
        return std::numeric_limits<float>::infinity();

    float largest = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return largest;
}

/** Whether a host's normalised value stands for the parameter's current legal value. A VST3
    host's value is the product's normalisation; an LV2 host normalises linearly over the control
    port's range, which is the parameter's, and keeps the value it sent where the plug-in holds
    the value on its step grid. */
bool sameLegalValue (const juce::LMXAudioParameter& parameter, float hostValue, bool isLV2)
{
    const auto index = parameter.getIndex();
    const auto& spec = kDSPParameterSpecTable[index];
    const auto plain = isLV2 ? spec.minValue + hostValue * (spec.maxValue - spec.minValue) : denormaliseParameterValue (index, hostValue);
    return legaliseParameterValue (index, plain) == legaliseParameterValue (index, parameter.getPlainValue());
}

int occurrences (const juce::var& list, const juce::String& name)
{
    int count = 0;
    if (const auto* array = list.getArray())
        for (const auto& entry : *array)
            count += entry["name"].toString() == name ? 1 : 0;
    return count;
}

/** The product parameters of a reported list, by name. */
std::map<juce::String, juce::var> byName (const juce::var& list)
{
    std::map<juce::String, juce::var> result;
    if (const auto* array = list.getArray())
        for (const auto& entry : *array)
            result[entry["name"].toString()] = entry;
    return result;
}

std::vector<juce::String> sorted (std::vector<juce::String> names)
{
    std::sort (names.begin(), names.end());
    return names;
}

/** The names of the factory presets the processor loaded, in alphabetical order. */
std::vector<juce::String> factoryPresetNames (const juce::LMXAudioProcessor& processor)
{
    std::vector<juce::String> names;
    for (const auto& preset : processor.presetController->getPresets())
        if (preset.source == kFactoryPresetSource)
            names.push_back (preset.name);
    return sorted (names);
}

std::vector<juce::String> namesOf (const juce::var& list)
{
    std::vector<juce::String> names;
    if (const auto* array = list.getArray())
        for (const auto& entry : *array)
            names.push_back (entry.toString());
    return names;
}

/** The names of the authored factory file's presets, in its order. */
std::vector<juce::String> factoryFileNames()
{
    std::vector<juce::String> names;
    for (const auto& preset : factory_presets_file::presets())
        names.push_back (preset.name);
    return names;
}

class PluginHostsTest : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        outFolder = home.getFolder().getChildFile ("host-output");
        ASSERT_TRUE (outFolder.createDirectory().wasOk());
    }

    ScopedTemporaryHome home;
    juce::File outFolder;
};
} // namespace

TEST_P (PluginHostsTest, TheHostedPlugInSoundsAndRestoresLikeTheProcessor)
{
    const auto hosted = runHost (GetParam().arguments, outFolder);
    ASSERT_EQ (hosted.exitCode, 0) << hosted.output;

    // The processor in this process, playing the same session.
    juce::LMXAudioProcessor reference;
    const auto expected = host_scenario::run (reference, host_scenario::kSettings, host_scenario::kAutomation, {});

    const auto& report = hosted.report;
    const bool isLV2 = juce::String (GetParam().name) == "lv2";
    EXPECT_EQ (report["name"].toString(), "Fenwa");
    EXPECT_TRUE (static_cast<bool> (report["acceptsMidi"]));
    EXPECT_FALSE (static_cast<bool> (report["producesMidi"]));
    EXPECT_EQ (static_cast<int> (report["inputs"]), 2);
    EXPECT_EQ (static_cast<int> (report["outputs"]), 2);

    // VST3: the factory presets as programs, in the factory file's order, read as a validator
    // reads them. LV2: the bundle's presets as JUCE's LV2 hosting lists them, which are the
    // factory presets, each named as the editor's preset list names it.
    const auto* programs = report["programs"].getArray();
    ASSERT_NE (programs, nullptr) << hosted.output;
    if (juce::String (GetParam().name) == "vst3")
    {
        EXPECT_EQ (namesOf (report["programs"]), factoryFileNames());
    }
    else
    {
        std::vector<juce::String> listed;
        for (const auto& program : *programs)
            listed.push_back (program.toString());
        EXPECT_EQ (sorted (listed), factoryPresetNames (reference));
    }

    // The 18 parameters, each once, with the processor's values and (VST3) texts. Besides them
    // only what the wrappers add: the host's bypass, and under VST3, which carries controllers
    // as parameters, one "MIDI CC channel|number" parameter per channel and controller.
    const auto parameters = byName (report["parameters"]);
    ASSERT_TRUE (report["parameters"].isArray());
    for (const auto& [name, entry] : parameters)
    {
        const bool product = std::any_of (reference.parameters.begin(), reference.parameters.end(),
                                          [&name] (const auto* p) { return p->getName (1024) == name; });
        EXPECT_TRUE (product || name == "Bypass" || (name == "Program" && ! isLV2) || name.startsWith ("MIDI CC ")) << name;
    }
    for (auto* parameter : reference.parameters)
    {
        const auto name = parameter->getName (1024);
        ASSERT_EQ (occurrences (report["parameters"], name), 1) << name;
        const auto& entry = parameters.at (name);
        EXPECT_TRUE (sameLegalValue (*parameter, static_cast<float> (entry["value"]), isLV2)) << name << ": " << entry["value"].toString();
        if (juce::String (GetParam().name) == "vst3")
        {
            EXPECT_EQ (entry["text"].toString(), parameter->getText (parameter->getValue(), 1024)) << name;
        }
    }
    if (juce::String (GetParam().name) == "vst3")
    {
        for (int i = 0; i < 18; ++i)
            EXPECT_EQ (report["parameters"][i]["name"].toString(), reference.parameters[static_cast<std::size_t> (i)]->getName (1024));
        // What the wrapper adds comes after them, the program-change parameter last, so that the
        // places of a session's parameters and automation from earlier builds stay.
        EXPECT_EQ (report["parameters"][18]["name"].toString(), "Bypass");
        EXPECT_EQ (report["parameters"][19]["name"].toString(), "Program");
    }

    EXPECT_EQ (static_cast<int> (report["latency"]), reference.getLatencySamples());
    EXPECT_GT (reference.getLatencySamples(), 0);

    // The same audio; and audio the plug-in really changed.
    EXPECT_LE (largestDifference (hosted.main, expected), 1e-6f);
    EXPECT_GT (largestDifference (expected, host_scenario::makeInput()), 0.1f);

    // The restored instance holds the saved values and plays as the processor does with them.
    EXPECT_GT (static_cast<int> (report["stateSize"]), 0);
    const auto restoredParameters = byName (report["restoredParameters"]);
    for (auto* parameter : reference.parameters)
    {
        const auto name = parameter->getName (1024);
        ASSERT_EQ (restoredParameters.count (name), 1u) << name;
        EXPECT_TRUE (sameLegalValue (*parameter, static_cast<float> (restoredParameters.at (name)["value"]), isLV2)) << name;
    }
    EXPECT_EQ (static_cast<int> (report["restoredLatency"]), reference.getLatencySamples());

    juce::LMXAudioProcessor restoredReference;
    const auto expectedRestored = host_scenario::run (restoredReference, host_scenario::finalSettings(), std::nullopt, {});
    EXPECT_LE (largestDifference (hosted.restored, expectedRestored), 1e-6f);
}

TEST_P (PluginHostsTest, EveryParametersHostValueComesBackFromTheState)
{
    // A validator's state round trip with random normalised values: the value each parameter
    // reads after the restore is within 0.1 of what it read when the state was taken. Host
    // automation puts values between the steps on the switches and choices all the time.
    constexpr int kSeeds = 40;
    ::setenv ("QVR_HOST_STATE_SEEDS", ("1," + std::to_string (kSeeds)).c_str(), 1);
    const auto hosted = runHost (GetParam().arguments, outFolder);
    ::unsetenv ("QVR_HOST_STATE_SEEDS");
    ASSERT_EQ (hosted.exitCode, 0) << hosted.output;

    const auto* trips = hosted.report["roundTrips"].getArray();
    ASSERT_NE (trips, nullptr) << hosted.output;
    ASSERT_EQ (trips->size(), kSeeds);

    juce::LMXAudioProcessor reference;
    for (const auto& trip : *trips)
    {
        const auto values = byName (trip["parameters"]);
        for (auto* parameter : reference.parameters)
        {
            const auto name = parameter->getName (1024);
            ASSERT_EQ (values.count (name), 1u) << name;
            const auto first = static_cast<float> (values.at (name)["first"]);
            const auto restored = static_cast<float> (values.at (name)["restored"]);
            EXPECT_NEAR (restored, first, 0.1f) << name << ", seed " << trip["seed"].toString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHostsTest,
                          ::testing::Values (Format { "vst3", { "vst3", QVR_VST3_BUNDLE } },
                                             Format { "lv2", { "lv2", juce::File (QVR_LV2_BUNDLE).getParentDirectory().getFullPathName(), QVR_LV2_URI } }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (PluginBundles, TheLV2DescriptionNamesTheMakersSiteAndAddress)
{
    // Empty IRIs (<>) here are relative references to the description itself, which LV2 hosts
    // and validators report as broken metadata.
    const auto description = juce::File (QVR_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();
    ASSERT_TRUE (description.isNotEmpty());

    auto iriAfter = [&description] (const juce::String& predicate)
    {
        const auto start = description.indexOf (predicate + " <");
        if (start < 0)
            return juce::String ("(missing)");
        const auto from = start + predicate.length() + 2;
        return description.substring (from, description.indexOfChar (from, '>'));
    };

    EXPECT_EQ (iriAfter ("foaf:homepage"), juce::String (kMakerWebsiteURL));
    EXPECT_EQ (iriAfter ("foaf:mbox"), juce::String (kMakerEmail));
    EXPECT_TRUE (juce::String (kMakerWebsiteURL).startsWith ("https://www.example.com"));
    EXPECT_TRUE (juce::String (kMakerEmail).startsWith ("mailto:"));
}

namespace
{
/** Whether lilv, with the LV2 bundle loaded, finds ui:noUserResize among the optional features
    of every one of the plug-in's editors (the X11 UI and the GTK 3 UI that embeds it); nothing
    when the bundle names no editor. Without the editors' own description the world holds what
    Ardour 7 and jalv have loaded when they ask: the manifest and the plug-in's description
    (dsp.ttl), not ui.ttl. */
std::optional<bool> editorRefusesUserResize (bool loadEditorDescription)
{
    LilvWorld* world = lilv_world_new();
    const auto bundlePath = juce::File (QVR_LV2_BUNDLE).getFullPathName() + "/";
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, bundlePath.toRawUTF8());
    LilvNode* pluginUri = lilv_new_uri (world, QVR_LV2_URI);
    LilvNode* optionalFeature = lilv_new_uri (world, LV2_CORE__optionalFeature);
    LilvNode* noUserResize = lilv_new_uri (world, LV2_UI__noUserResize);
    lilv_world_load_bundle (world, bundle);

    std::optional<bool> refuses;
    if (const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri))
    {
        LilvUIs* uis = lilv_plugin_get_uis (plugin);
        LILV_FOREACH (uis, i, uis)
        {
            const LilvNode* editor = lilv_ui_get_uri (lilv_uis_get (uis, i));
            if (loadEditorDescription)
                lilv_world_load_resource (world, editor);
            refuses = refuses.value_or (true) && lilv_world_ask (world, editor, optionalFeature, noUserResize);
        }
        lilv_uis_free (uis);
    }

    for (auto* node : { bundle, pluginUri, optionalFeature, noUserResize })
        lilv_node_free (node);
    lilv_world_free (world);
    return refuses;
}
} // namespace

TEST (PluginBundles, HostsLearnFromTheManifestThatTheEditorIsNotResizedByTheUser)
{
    // The editor sets its own size (the zoom steps); JUCE says so in ui.ttl, which hosts do not
    // load before they choose their window. Ardour and jalv made it resizable, and a resizable
    // GTK window never shrank back after a zoom out.
    ASSERT_EQ (editorRefusesUserResize (true), std::optional<bool> (true)) << "ui.ttl, as JUCE wrote it";
    EXPECT_EQ (editorRefusesUserResize (false), std::optional<bool> (true)) << "the manifest and dsp.ttl alone";
}

TEST (PluginBundles, TheLV2BundlesPresetsAreTheFactoryPresets)
{
    // The describer writes one LV2 preset per factory preset, labelled as the editor's preset
    // list names it: the entries of an LV2 host's preset menu. The default one keeps the URI of
    // the JUCE-wrapped bundle's one preset, which hosts' sessions name, and its label.
    LilvWorld* world = lilv_world_new();
    const auto bundlePath = juce::File (QVR_LV2_BUNDLE).getFullPathName() + "/";
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, bundlePath.toRawUTF8());
    LilvNode* pluginUri = lilv_new_uri (world, QVR_LV2_URI);
    LilvNode* presetClass = lilv_new_uri (world, LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri (world, LILV_NS_RDFS "label");
    lilv_world_load_bundle (world, bundle);

    std::vector<juce::String> labels;
    juce::String defaultLabel = "(no preset1)";
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);
    const bool pluginFound = plugin != nullptr;
    if (pluginFound)
    {
        LilvNodes* presets = lilv_plugin_get_related (plugin, presetClass);
        LILV_FOREACH (nodes, i, presets)
        {
            const LilvNode* preset = lilv_nodes_get (presets, i);
            LilvNodes* found = lilv_world_find_nodes (world, preset, label, nullptr);
            labels.push_back (lilv_nodes_size (found) == 1 ? juce::String::fromUTF8 (lilv_node_as_string (lilv_nodes_get_first (found)))
                                                           : juce::String ("(" + juce::String (static_cast<int> (lilv_nodes_size (found))) + " labels)"));
            if (juce::String (lilv_node_as_uri (preset)) == juce::String (QVR_LV2_URI) + ":preset1")
                defaultLabel = labels.back();
            lilv_nodes_free (found);
        }
        lilv_nodes_free (presets);
    }

    for (auto* node : { bundle, pluginUri, presetClass, label })
        lilv_node_free (node);
    lilv_world_free (world);

    ASSERT_TRUE (pluginFound) << "lilv found no plug-in in " << bundlePath;
    ScopedTemporaryHome home;
    juce::LMXAudioProcessor reference;
    EXPECT_EQ (sorted (labels), factoryPresetNames (reference));
    EXPECT_EQ (defaultLabel, reference.presetController->getFactoryDefaultName());
}

namespace
{
/** The plug-in's own part of a state that JUCE's VST3 hosting saved: its component's state. */
juce::MemoryBlock componentStateIn (const juce::File& file)
{
    juce::MemoryBlock hostState;
    file.loadFileAsData (hostState);
    juce::MemoryBlock component;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
        if (const auto* child = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());
    return component;
}

/** The preset that the editor names after the plug-in restored a state. */
juce::String presetNamedBy (const juce::MemoryBlock& state)
{
    juce::LMXAudioProcessor processor;
    if (! processor.restoreHostState (state.getData(), static_cast<int> (state.getSize())).restored)
        return "(not restored)";
    const auto& controller = *processor.presetController;
    const auto current = controller.getCurrentPreset();
    return current.isValid() ? controller.getPresets()[current.value].name : juce::String ("(none)");
}

/** The legal plain values of the product parameters in a reported list, by product index; NaN
    where the list lacks one. */
std::array<float, kNumParameters> plainValuesIn (const juce::var& list, const juce::LMXAudioProcessor& reference)
{
    std::array<float, kNumParameters> values {};
    values.fill (std::numeric_limits<float>::quiet_NaN());
    const auto named = byName (list);
    for (uint32_t i = 0; i < kNumParameters; ++i)
        if (const auto found = named.find (reference.parameters[i]->getName (1024)); found != named.end())
            values[i] = legaliseParameterValue (i, denormaliseParameterValue (i, static_cast<float> (found->second["value"])));
    return values;
}

/** The values a factory preset leaves: its own where it sets one, `before` elsewhere. */
std::array<float, kNumParameters> afterPreset (const factory_presets_file::Preset& preset, std::array<float, kNumParameters> before)
{
    for (const auto& [index, stored] : preset.values)
        before[index] = factory_presets_file::legalStoredValue (index, stored);
    return before;
}
} // namespace

TEST (PluginHostsPrograms, TheHostsPresetMenuChoosesAFactoryPresetReopensWithItAndLoadsTheHostsUserPresets)
{
    // JUCE's VST3 hosting as a host's preset menu uses the plug-in: it lists the programs, sets
    // the program-change parameter on its own thread (not the plug-in's message thread), saves
    // and loads states as its user presets, and restores a new instance from a saved state.
    ScopedTemporaryHome home;
    const auto outFolder = home.getFolder().getChildFile ("host-output");
    ASSERT_TRUE (outFolder.createDirectory().wasOk());
    const auto program = factory_presets_file::positionOf ("Telephone");
    const auto another = factory_presets_file::positionOf ("Hot Drive");
    ::setenv ("QVR_HOST_PROGRAMS", (std::to_string (program) + "," + std::to_string (another)).c_str(), 1);
    const auto hosted = runHost ({ "vst3", QVR_VST3_BUNDLE }, outFolder);
    ::unsetenv ("QVR_HOST_PROGRAMS");
    ASSERT_EQ (hosted.exitCode, 0) << hosted.output;
    const auto& report = hosted.report;
    const auto& presets = factory_presets_file::presets();

    // The host's own program list: the factory presets in the file's order.
    EXPECT_EQ (namesOf (report["hostPrograms"]), factoryFileNames());

    juce::LMXAudioProcessor reference;
    std::array<float, kNumParameters> fresh {};
    for (uint32_t i = 0; i < kNumParameters; ++i)
        fresh[i] = legaliseParameterValue (i, reference.parameters[i]->getPlainValue());

    // The choice: every value as the factory file gives it, the new instance's elsewhere, and the
    // preset named in what the host saves.
    ASSERT_TRUE (static_cast<bool> (report["chosen"]["reached"])) << "the plug-in never told the host of the preset";
    const auto chosen = plainValuesIn (report["chosen"]["parameters"], reference);
    EXPECT_EQ (chosen, afterPreset (presets[static_cast<std::size_t> (program)], fresh));
    EXPECT_EQ (static_cast<int> (report["chosen"]["program"]), program);
    EXPECT_EQ (presetNamedBy (componentStateIn (outFolder.getChildFile ("chosen.state"))), "Telephone");

    // An index below the list changes nothing.
    EXPECT_EQ (plainValuesIn (report["outOfRange"]["parameters"], reference), chosen);

    // A user preset of the host's, with Output Gain changed by the host, loads again after
    // another program.
    auto user = chosen;
    user[kParamOutputGain] = legaliseParameterValue (kParamOutputGain, denormaliseParameterValue (kParamOutputGain, 0.1f));
    EXPECT_EQ (plainValuesIn (report["userPresetSaved"]["parameters"], reference), user);
    ASSERT_TRUE (static_cast<bool> (report["another"]["reached"]));
    const auto other = plainValuesIn (report["another"]["parameters"], reference);
    EXPECT_EQ (other, afterPreset (presets[static_cast<std::size_t> (another)], user));
    EXPECT_NE (other, user);
    EXPECT_EQ (plainValuesIn (report["userPresetLoaded"]["parameters"], reference), user);

    // The session reopened: the values, the program and the preset's name.
    EXPECT_EQ (plainValuesIn (report["reopened"]["parameters"], reference), chosen);
    EXPECT_EQ (static_cast<int> (report["reopened"]["program"]), program);
    EXPECT_EQ (presetNamedBy (componentStateIn (outFolder.getChildFile ("reopened.state"))), "Telephone");
}
