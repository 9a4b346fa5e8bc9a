// The built LV2 bundle in hosts no one here wrote, and in a small lilv host of ours: lilv reads
// 18 input control ports in plain units with their symbols, units, ranges and value names, no
// required feature, the host's own ports not on the GUI, "Reset Meters" as a trigger and a
// release version; lv2_validate finds no error; a 440 Hz tone comes through at the defaults and is cut by a
// high-pass at 5 kHz in our lilv host (also as Audacity configures a plug-in: block lengths as
// 8-byte Ints, no bounded block length, a maximum of 1,048,576 in runs of 1024), in lv2apply
// and in lv2file. Of the two UIs, lilv lists the GTK 3 UI first, in a binary of its own that
// needs GTK 3 and holds nothing of the plug-in, while the plug-in's binary needs no GTK; a GTK 3
// host choosing as Audacity does takes it and shows the editor in every order of closing.

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/port-props/port-props.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace
{
/** The search path lilv's tools get: the built bundle's folder and /usr/lib/lv2, where lv2-dev
    installs LV2's own bundles (lv2core and its extensions, which describe the vocabulary
    lv2_validate checks against), and nothing of the user's (an installed copy of the plug-in
    in ~/.lv2 would answer too). */
juce::String searchPath()
{
    return juce::File (QVR_LV2_BUNDLE).getParentDirectory().getFullPathName() + ":/usr/lib/lv2";
}

lv2_test::ProgramRun runProgram (const juce::StringArray& command)
{
    ::setenv ("LV2_PATH", searchPath().toRawUTF8(), 1);
    return lv2_test::runProgram (command);
}

bool installed (const char* program)
{
    return juce::File ("/usr/bin").getChildFile (program).existsAsFile();
}

/** "rms_in_db=.. rms_out_db=.." of our lilv host: the output's level against the input's, dB. */
double gainOfLilvHost (const juce::StringArray& options)
{
    juce::StringArray command { QVR_LV2_LILV_HOST };
    command.addArray (options);
    command.add (juce::File (QVR_LV2_BUNDLE).getParentDirectory().getFullPathName());
    command.add (QVR_LV2_URI);
    const auto run = runProgram (command);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    const auto line = run.output.upToFirstOccurrenceOf ("\n", false, false);
    const auto in = line.fromFirstOccurrenceOf ("rms_in_db=", false, false).getDoubleValue();
    const auto out = line.fromFirstOccurrenceOf ("rms_out_db=", false, false).getDoubleValue();
    EXPECT_TRUE (line.contains ("rms_out_db=")) << run.output;
    return out - in;
}

constexpr double kCutAtLeastDb = 30.0;
constexpr double kDefaultsWithinDb = 1.5;

/** A stereo 440 Hz tone of amplitude 0.25, two seconds at 48 kHz, as a 32-bit float WAV file. */
juce::File writeTone (const juce::File& folder)
{
    const auto file = folder.getChildFile ("tone.wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 32, {}, 0));
    juce::AudioBuffer<float> tone (2, 96000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, static_cast<float> (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 48000.0)));
    tone.copyFrom (1, 0, tone, 0, 0, tone.getNumSamples());
    writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    return file;
}

/** The level of the file's last second against the tone's (-15.05 dB RMS), in dB. */
double gainOfFile (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr || reader->lengthInSamples < 96000)
        return 1000.0;
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), 48000);
    reader->read (&buffer, 0, 48000, 48000, true, true);
    double most = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        most = std::max (most, static_cast<double> (buffer.getRMSLevel (ch, 0, 48000)));
    return 20.0 * std::log10 (std::max (most, 1.0e-12)) - 20.0 * std::log10 (0.25 / std::sqrt (2.0));
}

/** The built bundle as lilv reads it, alone in a world of its own. */
class BundleInLilv
{
public:
    BundleInLilv()
    {
        const auto bundlePath = juce::File (QVR_LV2_BUNDLE).getFullPathName() + "/";
        LilvNode* bundle = lilv_new_file_uri (world, nullptr, bundlePath.toRawUTF8());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
        LilvNode* uri = lilv_new_uri (world, QVR_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
    }
    ~BundleInLilv()
    {
        for (auto* node : nodes)
            lilv_node_free (node);
        lilv_world_free (world);
    }
    BundleInLilv (const BundleInLilv&) = delete;
    BundleInLilv& operator= (const BundleInLilv&) = delete;

    /** A node for the URI, freed with the world. */
    const LilvNode* node (const char* uri) { return nodes.emplace_back (lilv_new_uri (world, uri)); }

    /** The URIs in a list of nodes lilv returns (and frees it). */
    static std::set<std::string> urisOf (LilvNodes* list)
    {
        std::set<std::string> uris;
        LILV_FOREACH (nodes, it, list)
            uris.insert (lilv_node_as_uri (lilv_nodes_get (list, it)));
        lilv_nodes_free (list);
        return uris;
    }

    /** The symbols of the ports that have the property. */
    std::set<std::string> portsWith (const char* property)
    {
        std::set<std::string> symbols;
        for (uint32_t p = 0; p < lilv_plugin_get_num_ports (plugin); ++p)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
            if (lilv_port_has_property (plugin, port, node (property)))
                symbols.insert (lilv_node_as_string (lilv_port_get_symbol (plugin, port)));
        }
        return symbols;
    }

    /** A whole-number property of the plug-in (its version numbers), or -1 without one. */
    int numberOf (const char* property)
    {
        LilvNodes* values = lilv_plugin_get_value (plugin, node (property));
        const int number = values != nullptr && lilv_nodes_size (values) == 1 && lilv_node_is_int (lilv_nodes_get_first (values))
                               ? lilv_node_as_int (lilv_nodes_get_first (values))
                               : -1;
        lilv_nodes_free (values);
        return number;
    }

    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;

private:
    std::vector<LilvNode*> nodes;
};

class TemporaryFolder
{
public:
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("qvr-lv2-bundle", "");
};
} // namespace

TEST (LV2Bundle, LilvReadsEighteenControlPortsInPlainUnits)
{
    struct Expected
    {
        const char* symbol;
        float minimum, maximum, defaultValue;
        const char* unit;
        std::vector<const char*> labels;
    };
    // The product's ranges and units, and the default preset's values.
    const std::vector<Expected> expected = {
        { "master_on_off", 0, 1, 1, nullptr, { "Off", "On" } },
        { "filter_type", 0, 3, 0, nullptr, { "LO", "HI", "BP", "Off" } },
        { "filter_freq", 20, 20000, 2000, LV2_UNITS__hz, {} },
        { "filter_slope", 6, 96, 18, nullptr, {} },
        { "filter_resonance", 0, 18, 6, LV2_UNITS__db, {} },
        { "filter_mix", 0, 100, 100, LV2_UNITS__pc, {} },
        { "lim_sat_on_off", 0, 1, 1, nullptr, { "Off", "On" } },
        { "lim_sat_threshold", -36, 0, 0, LV2_UNITS__db, {} },
        { "lim_sat_color", 0, 200, 100, LV2_UNITS__pc, {} },
        { "output_gain", -24, 12, 0, LV2_UNITS__db, {} },
        { "master_mix", 0, 100, 100, LV2_UNITS__pc, {} },
        { "lim_sat_auto_gain", -20, 0, 0, LV2_UNITS__db, { "Off" } },
        { "lim_sat_stereo_link", 0, 1, 0, nullptr, { "Off", "On" } },
        { "hq_mode", 0, 1, 0, nullptr, { "Off", "On" } },
        { "filter_glide_time", 10, 2500, 250, LV2_UNITS__ms, { "Min" } },
        { "reset_meters", 0, 1, 0, nullptr, { "Off", "On" } },
        { "preprocess_input_gain", -30, 30, 0, LV2_UNITS__db, {} },
        { "postprocess_output_gain", -30, 30, 0, LV2_UNITS__db, {} },
    };

    LilvWorld* world = lilv_world_new();
    const auto bundlePath = juce::File (QVR_LV2_BUNDLE).getFullPathName() + "/";
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, bundlePath.toRawUTF8());
    lilv_world_load_bundle (world, bundle);
    LilvNode* uri = lilv_new_uri (world, QVR_LV2_URI);
    LilvNode* input = lilv_new_uri (world, LV2_CORE__InputPort);
    LilvNode* control = lilv_new_uri (world, LV2_CORE__ControlPort);
    LilvNode* unitKey = lilv_new_uri (world, LV2_UNITS__unit);
    LilvNode* logarithmic = lilv_new_uri (world, LV2_PORT_PROPS__logarithmic);
    LilvNode* designation = lilv_new_uri (world, LV2_CORE__designation);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    ASSERT_NE (plugin, nullptr);

    std::vector<uint32_t> parameterPorts;
    for (uint32_t p = 0; p < lilv_plugin_get_num_ports (plugin); ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
        LilvNodes* designations = lilv_port_get_value (plugin, port, designation);
        const bool designated = lilv_nodes_size (designations) > 0;
        lilv_nodes_free (designations);
        if (lilv_port_is_a (plugin, port, input) && lilv_port_is_a (plugin, port, control) && ! designated)
            parameterPorts.push_back (p);
    }
    ASSERT_EQ (parameterPorts.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = expected[i];
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, parameterPorts[i]);
        EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (plugin, port)), e.symbol);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range (plugin, port, &def, &min, &max);
        EXPECT_EQ (lilv_node_as_float (min), e.minimum) << e.symbol;
        EXPECT_EQ (lilv_node_as_float (max), e.maximum) << e.symbol;
        EXPECT_EQ (lilv_node_as_float (def), e.defaultValue) << e.symbol;
        for (auto* n : { def, min, max })
            lilv_node_free (n);

        LilvNodes* units = lilv_port_get_value (plugin, port, unitKey);
        if (e.unit != nullptr)
        {
            EXPECT_TRUE (lilv_nodes_size (units) == 1 && juce::String (lilv_node_as_string (lilv_nodes_get_first (units))) == e.unit) << e.symbol;
        }
        lilv_nodes_free (units);

        std::vector<juce::String> labels;
        if (LilvScalePoints* points = lilv_port_get_scale_points (plugin, port))
        {
            std::map<float, juce::String> byValue;
            LILV_FOREACH (scale_points, it, points)
            {
                const auto* point = lilv_scale_points_get (points, it);
                byValue[lilv_node_as_float (lilv_scale_point_get_value (point))] = lilv_node_as_string (lilv_scale_point_get_label (point));
            }
            for (const auto& [value, label] : byValue)
                labels.push_back (label);
            lilv_scale_points_free (points);
        }
        EXPECT_EQ (labels, std::vector<juce::String> (e.labels.begin(), e.labels.end())) << e.symbol;
        EXPECT_EQ (lilv_port_has_property (plugin, port, logarithmic), std::string (e.symbol) == "filter_freq") << e.symbol;
    }

    for (auto* node : { bundle, uri, input, control, unitKey, logarithmic, designation })
        lilv_node_free (node);
    lilv_world_free (world);
}

TEST (LV2Bundle, NoFeatureIsRequiredThatTheBindingDoesWithout)
{
    // The binding makes a URID map of its own for a host that offers none (lv2apply offers no
    // feature at all: the lilv host's "WithNoFeatures" case below runs so), and works without
    // options or bounded blocks. A host that lacks a feature the plug-in requires refuses it
    // (jalv and Ardour check), so every one of them is optional.
    BundleInLilv lilv;
    ASSERT_NE (lilv.plugin, nullptr);
    EXPECT_EQ (BundleInLilv::urisOf (lilv_plugin_get_required_features (lilv.plugin)), std::set<std::string> {});
    EXPECT_EQ (BundleInLilv::urisOf (lilv_plugin_get_optional_features (lilv.plugin)),
               (std::set<std::string> { LV2_URID__map, LV2_CORE__hardRTCapable, LV2_OPTIONS__options, LV2_BUF_SIZE__boundedBlockLength }));
}

TEST (LV2Bundle, TheHostsOwnPortsAreNotOnTheGuiAndResetMetersIsATrigger)
{
    // The host's latency, free-wheeling and bypass ports are the host's to set: generic controls
    // that read port-props' notOnGUI (jalv's, Ardour's) leave them out. "Reset Meters" is a
    // press, as its button in the editor is: a trigger port, which a host sets back to its
    // default (0) itself and Audacity shows as a button; no other port is one.
    BundleInLilv lilv;
    ASSERT_NE (lilv.plugin, nullptr);
    EXPECT_EQ (lilv.portsWith (LV2_PORT_PROPS__notOnGUI), (std::set<std::string> { "latency", "freeWheeling", "enabled" }));
    EXPECT_EQ (lilv.portsWith (LV2_PORT_PROPS__trigger), std::set<std::string> { "reset_meters" });
}

TEST (LV2Bundle, TheVersionIsAReleaseNewerThanTheJuceWrappedBuilds)
{
    // LV2 reads an odd minor or micro version, or a minor version of 0, as a development
    // version, and lilv loads the higher version of two bundles of one plug-in. Product version
    // 3.15.0: minor 1000 x 3 + 2 x 15, micro 2 x 0. The JUCE-wrapped build of 3.15.0 declared
    // 15.0, read as a development version.
    BundleInLilv lilv;
    ASSERT_NE (lilv.plugin, nullptr);
    EXPECT_EQ (lilv.numberOf (LV2_CORE__minorVersion), 3030);
    EXPECT_EQ (lilv.numberOf (LV2_CORE__microVersion), 0);
}

TEST (LV2Bundle, Lv2InfoListsThePortsAndLv2ValidateFindsNoError)
{
    ASSERT_TRUE (installed ("lv2info") && installed ("lv2_validate") && installed ("sordi")) << "scripts/setup.sh installs lilv-utils, lv2-dev and sordi";
    const auto info = runProgram ({ "lv2info", QVR_LV2_URI });
    ASSERT_EQ (info.exitCode, 0) << info.output;
    for (const auto* symbol : { "master_on_off", "filter_type", "filter_freq", "lim_sat_threshold", "hq_mode", "postprocess_output_gain" })
        EXPECT_TRUE (info.output.contains (juce::String ("Symbol:      ") + symbol)) << symbol;

    juce::StringArray validate { "lv2_validate" };
    for (const auto& file : juce::File (QVR_LV2_BUNDLE).findChildFiles (juce::File::findFiles, false, "*.ttl"))
        validate.add (file.getFullPathName());
    const auto validated = runProgram (validate);
    EXPECT_TRUE (validated.output.contains ("Found 0 errors")) << validated.output;
}

struct LilvCase
{
    const char* name;
    juce::StringArray options;
};

class LV2BundleInLilvHost : public ::testing::TestWithParam<LilvCase> {};

TEST_P (LV2BundleInLilvHost, AHighPassAt5kHzCutsA440HzToneAndTheDefaultsPassIt)
{
    auto options = GetParam().options;
    const auto atDefaults = gainOfLilvHost (options);
    EXPECT_LT (std::abs (atDefaults), kDefaultsWithinDb) << GetParam().name;
    options.addArray ({ "--set", "filter_type=1", "--set", "filter_freq=5000" });
    const auto cut = gainOfLilvHost (options);
    EXPECT_LT (cut, -kCutAtLeastDb) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P (
    Hosts, LV2BundleInLilvHost,
    ::testing::Values (LilvCase { "AsJalvAndArdour", { "--block", "512" } },
                       LilvCase { "AsAudacity", { "--block", "1024", "--max-block", "1048576", "--length-type", "int8", "--no-bounded" } },
                       LilvCase { "WithNoFeaturesInSingleFrames", { "--block", "1", "--no-features", "--seconds", "1.5" } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (LV2Bundle, Lv2applyAndLv2fileProcessAFileAtTheSettingsGiven)
{
#if QVR_SANITIZED
    GTEST_SKIP() << "a sanitized plug-in loads only into a program built with the same sanitizer";
#endif
    ASSERT_TRUE (installed ("lv2apply") && installed ("lv2file")) << "scripts/setup.sh installs lilv-utils and lv2file";
    TemporaryFolder temporary;
    const auto tone = writeTone (temporary.folder);

    const auto applied = temporary.folder.getChildFile ("lv2apply.wav");
    const auto apply = runProgram ({ "lv2apply", "-i", tone.getFullPathName(), "-o", applied.getFullPathName(), "-c", "filter_type", "1", "-c",
                                     "filter_freq", "5000", QVR_LV2_URI });
    ASSERT_EQ (apply.exitCode, 0) << apply.output;
    EXPECT_LT (gainOfFile (applied), -kCutAtLeastDb);

    const auto plain = temporary.folder.getChildFile ("lv2apply-defaults.wav");
    ASSERT_EQ (runProgram ({ "lv2apply", "-i", tone.getFullPathName(), "-o", plain.getFullPathName(), QVR_LV2_URI }).exitCode, 0);
    EXPECT_LT (std::abs (gainOfFile (plain)), kDefaultsWithinDb);

    const auto filed = temporary.folder.getChildFile ("lv2file.wav");
    const auto file = runProgram ({ "lv2file", "-i", tone.getFullPathName(), "-o", filed.getFullPathName(), "-p", "filter_type:1", "-p",
                                    "filter_freq:5000", QVR_LV2_URI });
    ASSERT_EQ (file.exitCode, 0) << file.output;
    EXPECT_LT (gainOfFile (filed), -kCutAtLeastDb);
}

TEST (LV2Bundle, LilvListsTheGtk3UIFirstEachInABinaryOfItsOwn)
{
    LilvWorld* world = lilv_world_new();
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, (juce::String (QVR_LV2_BUNDLE) + "/").toRawUTF8());
    lilv_world_load_bundle (world, bundle);
    LilvNode* uri = lilv_new_uri (world, QVR_LV2_URI);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    ASSERT_NE (plugin, nullptr);

    // GTK 3 hosts take the first UI they can embed, and would embed the X11 UI too (through
    // suil, which Debian's Audacity cannot find): the GTK 3 UI has to come first.
    struct Listed
    {
        std::string uri, type, binary;
    };
    std::vector<Listed> listed;
    LilvUIs* uis = lilv_plugin_get_uis (plugin);
    LILV_FOREACH (uis, i, uis)
    {
        const LilvUI* ui = lilv_uis_get (uis, i);
        const auto* type = lilv_nodes_get_first (lilv_ui_get_classes (ui));
        const juce::String binary = lilv_node_as_uri (lilv_ui_get_binary_uri (ui));
        listed.push_back ({ lilv_node_as_uri (lilv_ui_get_uri (ui)), lilv_node_as_uri (type),
                            binary.fromLastOccurrenceOf ("/", false, false).toStdString() });
    }
    lilv_uis_free (uis);
    lilv_node_free (uri);
    lilv_node_free (bundle);
    lilv_world_free (world);
    ASSERT_EQ (listed.size(), 2u);
    EXPECT_EQ (listed[0].uri, QVR_LV2_URI ":Gtk3UI");
    EXPECT_EQ (listed[0].type, LV2_UI__Gtk3UI);
    EXPECT_EQ (listed[0].binary, QVR_LV2_GTK3_BINARY);
    EXPECT_EQ (listed[1].uri, QVR_LV2_URI ":UI");
    EXPECT_EQ (listed[1].type, LV2_UI__X11UI);
    EXPECT_EQ (listed[1].binary, QVR_LV2_BINARY);

    // What each binary needs: GTK 3 for the GTK 3 UI only, so that GTK 2 and Qt hosts, which
    // load the plug-in's binary alone, never load GTK 3; and the GTK 3 UI needs nothing of ours.
    const auto gtk3 = juce::File (QVR_LV2_BUNDLE).getChildFile (QVR_LV2_GTK3_BINARY).getFullPathName();
    const auto plug = juce::File (QVR_LV2_BUNDLE).getChildFile (QVR_LV2_BINARY).getFullPathName();
    const auto gtk3Needs = runProgram ({ "readelf", "-d", gtk3 }).output;
    const auto plugNeeds = runProgram ({ "readelf", "-d", plug }).output;
    EXPECT_TRUE (gtk3Needs.contains ("[libgtk-3.so.0]")) << gtk3Needs;
    EXPECT_FALSE (gtk3Needs.contains (QVR_LV2_BINARY)) << gtk3Needs;
    EXPECT_TRUE (plugNeeds.contains ("[libX11.so.6]")) << plugNeeds;
    EXPECT_FALSE (plugNeeds.contains ("gtk")) << plugNeeds;
    EXPECT_FALSE (plugNeeds.contains ("gdk")) << plugNeeds;
    // The product is in the plug-in's binary alone: its parameter names and JUCE are not in the UI's.
    juce::MemoryBlock gtk3Bytes, plugBytes;
    ASSERT_TRUE (juce::File (gtk3).loadFileAsData (gtk3Bytes));
    ASSERT_TRUE (juce::File (plug).loadFileAsData (plugBytes));
    const auto holds = [] (const juce::MemoryBlock& bytes, const std::string& text)
    {
        const auto* begin = static_cast<const char*> (bytes.getData());
        return std::search (begin, begin + bytes.getSize(), text.begin(), text.end()) != begin + bytes.getSize();
    };
    for (const std::string text : { "Lim/Sat Threshold", "JUCE" })
    {
        EXPECT_TRUE (holds (plugBytes, text)) << text;
        EXPECT_FALSE (holds (gtk3Bytes, text)) << text;
    }
    // Only the UI's entry point leaves the GTK 3 UI's binary.
    const auto exported = runProgram ({ "nm", "-D", "--defined-only", gtk3 }).output;
    juce::StringArray functions;
    for (const auto& line : juce::StringArray::fromLines (exported))
        if (line.contains (" T "))
            functions.add (line.fromLastOccurrenceOf (" ", false, false));
    EXPECT_EQ (functions.joinIntoString (","), "lv2ui_descriptor") << exported;
}

TEST (LV2Bundle, TheGtk3UIIsNoUIWhereThePluginsBinaryIsNotLoaded)
{
#if QVR_SANITIZED
    GTEST_SKIP() << "a sanitized binary loads only into a program built with the same sanitizer";
#endif
    // A host that gives the GTK 3 UI an instance without having loaded the plug-in's binary from
    // the same bundle gets no UI, and the binary is not loaded for it.
    const auto bundle = juce::File (QVR_LV2_BUNDLE);
    const auto plug = bundle.getChildFile (QVR_LV2_BINARY).getFullPathName();
    ASSERT_EQ (dlopen (plug.toRawUTF8(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    void* library = dlopen (bundle.getChildFile (QVR_LV2_GTK3_BINARY).getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();
    const auto descriptorOf = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor"));
    ASSERT_NE (descriptorOf, nullptr);
    const auto* descriptor = descriptorOf (0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_STREQ (descriptor->URI, QVR_LV2_URI ":Gtk3UI");
    EXPECT_EQ (descriptorOf (1), nullptr);

    int notAnInstance = 0;
    const LV2_Feature instance { LV2_INSTANCE_ACCESS_URI, &notAnInstance };
    const LV2_Feature* features[] = { &instance, nullptr };
    LV2UI_Widget widget = nullptr;
    EXPECT_EQ (descriptor->instantiate (descriptor, QVR_LV2_URI, (bundle.getFullPathName() + "/").toRawUTF8(), nullptr, nullptr, &widget, features),
               nullptr);
    EXPECT_EQ (widget, nullptr);
    EXPECT_EQ (dlopen (plug.toRawUTF8(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    dlclose (library);
}

class LV2BundleInGtk3Host : public ::testing::TestWithParam<const char*> {};

TEST_P (LV2BundleInGtk3Host, AudacitysChoiceIsTheGtk3UIWhichShowsTheEditorEveryTime)
{
    // GTK without the accessibility bus and the desktop's settings, which a test machine has not;
    // under the sanitizers, what fontconfig keeps for the process is no leak of ours.
    const auto run = runProgram ({ "env", "NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=memory", "LSAN_OPTIONS=suppressions=" QVR_GUI_LSAN_SUPPRESSIONS,
                                   QVR_RUN_ON_OWN_DISPLAY, QVR_LV2_GTK3_HOST, "--close", GetParam(), "--opens", "3",
                                   juce::File (QVR_LV2_BUNDLE).getParentDirectory().getFullPathName(), QVR_LV2_URI });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("ui=" QVR_LV2_URI ":Gtk3UI type=" LV2_UI__Gtk3UI " binary=" QVR_LV2_GTK3_BINARY)) << run.output;
    EXPECT_TRUE (run.output.contains ("refused=1")) << run.output;
    // Three openings, each showing the editor whole and asking for its size at 100 %.
    int shown = 0;
    for (const auto& line : juce::StringArray::fromLines (run.output))
        if (line.startsWith ("opened=1 ") && line.endsWith (" asked=502x346"))
            ++shown;
    EXPECT_EQ (shown, 3) << run.output;
    EXPECT_TRUE (run.output.contains ("x_errors=0 gtk_warnings=0")) << run.output;
}

INSTANTIATE_TEST_SUITE_P (Closing, LV2BundleInGtk3Host, ::testing::Values ("window-first", "ui-first"));

/** The GTK 3 host given GTK's scale factor (a desktop at 200 % gives hosts 2) and a feature
    without a URI, its window then made larger twice. */
struct Gtk3HostRun
{
    const char* name;
    const char* gdkScale;
    /** What the editor asks of the host, in GTK's units: the editor's pixels at GTK's scale. */
    const char* asked;
};

class LV2BundleInResizedGtk3Host : public ::testing::TestWithParam<Gtk3HostRun> {};

TEST_P (LV2BundleInResizedGtk3Host, TheEditorFillsTheWindowWholeAndAFeatureWithoutAURIIsSkipped)
{
    const auto& run = GetParam();
    const auto result = runProgram ({ "env", "NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=memory", "LSAN_OPTIONS=suppressions=" QVR_GUI_LSAN_SUPPRESSIONS,
                                      juce::String ("GDK_SCALE=") + run.gdkScale, "QVR_TEST_SCREEN=2048x1536", QVR_RUN_ON_OWN_DISPLAY,
                                      QVR_LV2_GTK3_HOST, "--opens", "1", "--feature-without-uri", "--resize", "800x600,620x420",
                                      juce::File (QVR_LV2_BUNDLE).getParentDirectory().getFullPathName(), QVR_LV2_URI });
    // The plug-in and the UI instantiated (a host's feature without a URI crashed the GTK 3 UI),
    // and the editor filled the window, whole, at each size.
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains (juce::String ("opened=1 ")) && result.output.contains (juce::String ("asked=") + run.asked)) << result.output;
    int settled = 0;
    for (const auto& line : juce::StringArray::fromLines (result.output))
        if (line.startsWith ("resized=") && line.contains (juce::String (" scale=") + run.gdkScale + " ") && line.endsWith (" settled=1"))
            ++settled;
    EXPECT_EQ (settled, 2) << result.output;
    EXPECT_TRUE (result.output.contains ("x_errors=0 gtk_warnings=0")) << result.output;
}

INSTANTIATE_TEST_SUITE_P (GtkScales, LV2BundleInResizedGtk3Host,
                          ::testing::Values (Gtk3HostRun { "GtkScale1", "1", "502x346" }, Gtk3HostRun { "GtkScale2", "2", "502x346" }),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
/** The host's own focus order: GTK's, or a chain of the host's box without the UI's widget, as
    wxWidgets makes Audacity's effect dialog's. */
struct Gtk3HostOrder
{
    const char* name;
    /** The host's option that makes the order; null for none. */
    const char* option;
};

class LV2BundleInGtk3HostKeys : public ::testing::TestWithParam<Gtk3HostOrder>
{
};
} // namespace

TEST_P (LV2BundleInGtk3HostKeys, KeysTheEditorDoesNotTakeReachTheHostAndTabGoesRoundItBothWays)
{
    // The host types as a user would, on the X server's test extension: a key from its widget,
    // Escape with the editor's menu open and without it, Tab from the button before the editor
    // to the one after it and Shift-Tab back, then round the window's order from each button.
    juce::StringArray command { "env", "NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=memory", "LSAN_OPTIONS=suppressions=" QVR_GUI_LSAN_SUPPRESSIONS,
                                QVR_RUN_ON_OWN_DISPLAY, QVR_LV2_GTK3_HOST, "--keys" };
    if (GetParam().option != nullptr)
        command.add (GetParam().option);
    command.addArray ({ "--opens", "2", juce::File (QVR_LV2_BUNDLE).getParentDirectory().getFullPathName(), QVR_LV2_URI });
    const auto run = runProgram (command);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    juce::String keys, round;
    for (const auto& line : juce::StringArray::fromLines (run.output))
    {
        if (line.startsWith ("keys: "))
            keys = line;
        if (line.startsWith ("round: "))
            round = line;
    }
    EXPECT_TRUE (keys.startsWith ("keys: unhandled=1 menu_escape=1 escape=1 ")) << run.output;
    // Through every control of the editor's order and out: the same number of presses each way,
    // one more than the controls, of which there are more than one.
    const auto tab = keys.fromFirstOccurrenceOf ("tab=", false, false).getIntValue();
    const auto shiftTab = keys.fromFirstOccurrenceOf ("shift_tab=", false, false).getIntValue();
    EXPECT_GE (tab, 3) << run.output;
    EXPECT_EQ (tab, shiftTab) << run.output;
    // Round the window from a button back to it: the other button and every control again,
    // both ways, so the host's order comes back into the editor from either side.
    EXPECT_EQ (round.fromFirstOccurrenceOf ("tab=", false, false).getIntValue(), tab + 1) << run.output;
    EXPECT_EQ (round.fromFirstOccurrenceOf ("shift_tab=", false, false).getIntValue(), shiftTab + 1) << run.output;
    EXPECT_TRUE (run.output.contains ("x_errors=0 gtk_warnings=0")) << run.output;
}

INSTANTIATE_TEST_SUITE_P (Orders, LV2BundleInGtk3HostKeys,
                          ::testing::Values (Gtk3HostOrder { "GtksOwn", nullptr }, Gtk3HostOrder { "AChainWithoutTheUI", "--chain-without-ui" }),
                          [] (const auto& info) { return std::string (info.param.name); });
