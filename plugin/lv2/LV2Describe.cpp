// qvr_lv2_describe: writes the LV2 bundle's description (manifest.ttl, dsp.ttl, ui.ttl and
// presets.ttl) at build time, from the product's parameter tables and its factory presets, so
// that the description can never disagree with the plug-in it describes.
//
// Usage: qvr_lv2_describe <bundle folder> <factory presets file> <maker's name> <binary's file name>
//        <GTK 3 UI binary's file name>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/lv2/LV2PortLayout.h"
#include "presets/LMXPresetDocument.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRParameterValues.h"
#include "product/QVRProductConstants.h"

namespace
{
using namespace LV2PortLayout;

const std::string kPrefixes =
    "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix param: <http://lv2plug.in/ns/ext/parameters#> .\n"
    "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix rsz:   <http://lv2plug.in/ns/ext/resize-port#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time:  <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";

std::string quoted (const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
        {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

/** A number literal that reads back as the same float: a decimal ("2000.0", "-12.4"), or a
    double where the value needs an exponent. */
std::string number (float value)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.9g", static_cast<double> (value));
    std::string s = text;
    if (s.find_first_of (".eE") == std::string::npos)
        s += ".0";
    return s;
}

std::string presetUri (const std::string& uuid, bool isDefault)
{
    // The default preset keeps the URI of the JUCE-wrapped bundle's one preset, which hosts'
    // sessions name; the others are named after their uuid, which no later edit changes.
    return std::string ("<") + kPluginURI + (isDefault ? ":preset1" : ":preset-" + uuid) + ">";
}

/** The unit of a parameter's port, as units: names it, or a unit of our own. */
std::string unitOf (const LMXParameterInfo& info)
{
    switch (info.unitKind)
    {
        case kUnitHertz: return "units:hz";
        case kUnitDecibels: return "units:db";
        case kUnitPercent: return "units:pc";
        case kUnitMilliseconds: return "units:ms";
        case kUnitDecibelsPerOctave:
            return "[\n\t\t\ta units:Unit ;\n\t\t\trdfs:label \"decibels per octave\" ;\n\t\t\tunits:symbol \"dB/Oct\" ;\n"
                   "\t\t\tunits:render \"%.1f dB/Oct\"\n\t\t]";
        default: return {};
    }
}

/** Whether every legal value of the parameter is a whole number. */
bool takesWholeNumbersOnly (const QVRParameterSpec& spec)
{
    return spec.fineStep.denominator == 1 && ! spec.decadeSteps && ! spec.finerBelowTen && ! spec.finerBelowOne
        && ! spec.finerBelowOneAlt && ! spec.powerOfTwoSteps && std::floor (spec.minValue) == spec.minValue;
}

void describeParameterPort (std::ostream& out, uint32_t p, float defaultValue)
{
    const auto& info = kParameterInfoTable[p];
    const auto& spec = kDSPParameterSpecTable[p];
    out << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << portOfParameter (p) << " ;\n"
        << "\t\tlv2:symbol " << quoted (symbolOf (p)) << " ;\n"
        << "\t\tlv2:name " << quoted (info.name) << " ;\n"
        << "\t\tlv2:default " << number (defaultValue) << " ;\n"
        << "\t\tlv2:minimum " << number (spec.minValue) << " ;\n"
        << "\t\tlv2:maximum " << number (spec.maxValue) << " ;\n";

    std::vector<std::string> properties;
    const bool choice = info.valueKind == kValueDiscrete;
    if (choice)
        properties.push_back ("lv2:enumeration");
    if (choice && info.valueLabels.size() == 2)
        properties.push_back ("lv2:toggled");
    if (choice || takesWholeNumbersOnly (spec))
        properties.push_back ("lv2:integer");
    if (info.skew == kSkewLogarithmic)
        properties.push_back ("pprop:logarithmic");
    // A press, not a setting: the processor acts only when the value rises, as the editor's
    // button sets it and lets go. A host that knows triggers shows a button, not a switch that
    // can be left on.
    if (info.momentary != 0)
        properties.push_back ("pprop:trigger");
    if (! properties.empty())
    {
        out << "\t\tlv2:portProperty ";
        for (size_t i = 0; i < properties.size(); ++i)
            out << (i > 0 ? " , " : "") << properties[i];
        out << " ;\n";
    }

    if (const auto unit = unitOf (info); ! unit.empty())
        out << "\t\tunits:unit " << unit << " ;\n";

    // Value names: the choices' labels, and the words some values show instead of a number.
    std::vector<std::pair<std::string, float>> points;
    for (size_t i = 0; i < info.valueLabels.size(); ++i)
        points.emplace_back (info.valueLabels[i], spec.minValue + static_cast<float> (i));
    for (const auto& special : info.specialValues)
        points.emplace_back (special.text, special.value);
    if (! points.empty())
    {
        out << "\t\tlv2:scalePoint ";
        for (size_t i = 0; i < points.size(); ++i)
            out << (i > 0 ? " , " : "") << "[ rdfs:label " << quoted (points[i].first) << " ; rdf:value " << number (points[i].second) << " ]";
        out << " ;\n";
    }
}

struct LV2Version
{
    int minor = 0, micro = 0;
};

/** LV2's version of a product version "major.minor.patch". LV2 has no major number (the URI is
    the major version), takes an odd minor or micro number, or a minor number of 0, for a
    development version, and hosts that find two versions of a plug-in load the higher. So the
    minor number is 1000 x major + 2 x minor and the micro number 2 x patch: every release is
    even, and a later product version is a higher LV2 version, across a major number too. */
LV2Version lv2VersionOf (const std::string& productVersion)
{
    int major = 0, minor = 0, patch = 0;
    std::sscanf (productVersion.c_str(), "%d.%d.%d", &major, &minor, &patch);
    return { 1000 * major + 2 * minor, 2 * patch };
}

struct FactoryPreset
{
    std::string name;
    std::string uuid;
    bool isDefault = false;
    std::vector<std::pair<uint32_t, float>> values;
};

std::vector<FactoryPreset> readFactoryPresets (const std::string& text)
{
    std::vector<FactoryPreset> presets;
    std::string favourite;
    LMXPresetDocument::readProductEntry (
        LMXPresetDocument::parse (text), [&favourite] (const std::string& uuid) { favourite = uuid; },
        [&presets] (LMXPresetDocument::StoredSection&& section)
        {
            for (const auto& stored : section.presets)
            {
                FactoryPreset preset { stored.name, stored.uuid, false, {} };
                const auto* values = stored.object->contains ("values") ? &(*stored.object)["values"] : nullptr;
                for (uint32_t p = 0; values != nullptr && values->is_object() && p < kNumParameters; ++p)
                {
                    const auto key = std::to_string (p);
                    if (! values->contains (key) || ! (*values)[key].is_number())
                        continue;
                    // The value the parameter takes when the editor applies the preset.
                    const auto& spec = kDSPParameterSpecTable[p];
                    const auto plain = denormaliseParameterValue (p, normaliseParameterValue (p, (*values)[key].get<float>()));
                    preset.values.emplace_back (p, legaliseParameterValue (p, std::clamp (plain, spec.minValue, spec.maxValue)));
                }
                presets.push_back (std::move (preset));
            }
        });

    bool found = false;
    for (auto& preset : presets)
        if (! found && ! favourite.empty() && preset.uuid == favourite)
            found = preset.isDefault = true;
    if (! found && ! presets.empty())
        presets.front().isDefault = true;
    return presets;
}

bool writeFile (const std::string& path, const std::string& text)
{
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool> (file);
}

std::string describeManifest (const std::string& binary, const std::string& gtk3Binary, const std::vector<FactoryPreset>& presets)
{
    std::ostringstream out;
    out << kPrefixes
        << "<" << kPluginURI << ">\n\ta lv2:Plugin ;\n\tlv2:binary <" << binary << "> ;\n\trdfs:seeAlso <dsp.ttl> .\n\n"
        // Hosts decide whether the user may resize the editor's window from here and the
        // plug-in's description; they do not load ui.ttl for it (Ardour and jalv).
        << "<" << kEditorURI << ">\n\ta ui:X11UI ;\n\tlv2:binary <" << binary << "> ;\n"
        << "\tlv2:optionalFeature ui:noUserResize ;\n\trdfs:seeAlso <ui.ttl> .\n\n"
        // The same editor for GTK 3 hosts, in a binary of its own that only they load.
        << "<" << kGtk3EditorURI << ">\n\ta ui:Gtk3UI ;\n\tlv2:binary <" << gtk3Binary << "> ;\n"
        << "\tlv2:optionalFeature ui:noUserResize ;\n\trdfs:seeAlso <ui.ttl> .\n";
    for (const auto& preset : presets)
        out << "\n" << presetUri (preset.uuid, preset.isDefault) << "\n\ta pset:Preset ;\n\tlv2:appliesTo <" << kPluginURI << "> ;\n"
            << "\trdfs:label " << quoted (preset.name) << " ;\n\trdfs:seeAlso <presets.ttl> .\n";
    return out.str();
}

std::string describePlugin (const std::array<float, kNumParameters>& starts, const std::string& maker)
{
    std::ostringstream out;
    out << kPrefixes
        << "<" << kPluginURI << ":input>\n\ta pg:StereoGroup , pg:InputGroup ;\n\tlv2:name \"Input\" ;\n\tlv2:symbol \"input\" .\n\n"
        << "<" << kPluginURI << ":output>\n\ta pg:StereoGroup , pg:OutputGroup ;\n\tlv2:name \"Output\" ;\n\tlv2:symbol \"output\" .\n\n"
        << "<" << kPluginURI << ">\n"
        << "\ta lv2:Plugin , lv2:FilterPlugin , doap:Project ;\n"
        << "\tdoap:name " << quoted (kProductName) << " ;\n"
        << "\tdoap:maintainer [\n\t\tfoaf:name " << quoted (maker) << " ;\n\t\tfoaf:homepage <" << kMakerWebsiteURL << "> ;\n"
        << "\t\tfoaf:mbox <" << kMakerEmail << ">\n\t] ;\n";

    const auto version = lv2VersionOf (kProductVersion);
    out << "\tlv2:minorVersion " << version.minor << " ;\n\tlv2:microVersion " << version.micro << " ;\n"
        << "\tui:ui <" << kEditorURI << "> , <" << kGtk3EditorURI << "> ;\n"
        // Without the host's URID map (lv2apply offers none) the plug-in maps URIs itself.
        << "\tlv2:optionalFeature urid:map , lv2:hardRTCapable , opts:options , bufs:boundedBlockLength ;\n"
        << "\topts:supportedOption bufs:maxBlockLength , bufs:nominalBlockLength ;\n"
        << "\tlv2:extensionData state:interface ;\n"
        << "\tpg:mainInput <" << kPluginURI << ":input> ;\n\tpg:mainOutput <" << kPluginURI << ":output> ;\n"
        << "\tlv2:port [\n";

    const char* audio[4][4] = { { "lv2:InputPort", "audio_in_1", "Audio In 1", "left" },
                                { "lv2:InputPort", "audio_in_2", "Audio In 2", "right" },
                                { "lv2:OutputPort", "audio_out_1", "Audio Out 1", "left" },
                                { "lv2:OutputPort", "audio_out_2", "Audio Out 2", "right" } };
    bool first = true;
    const auto next = [&out, &first]
    {
        if (! first)
            out << "\t] , [\n";
        first = false;
    };
    for (uint32_t i = 0; i < 4; ++i)
    {
        next();
        out << "\t\ta " << audio[i][0] << " , lv2:AudioPort ;\n\t\tlv2:index " << i << " ;\n"
            << "\t\tlv2:symbol \"" << audio[i][1] << "\" ;\n\t\tlv2:name \"" << audio[i][2] << "\" ;\n"
            << "\t\tpg:group <" << kPluginURI << (i < 2 ? ":input" : ":output") << "> ;\n"
            << "\t\tlv2:designation pg:" << audio[i][3] << " ;\n";
    }
    for (uint32_t p = 0; p < kNumParameters; ++p)
    {
        next();
        describeParameterPort (out, p, starts[p]);
    }
    // The host's own ports, marked notOnGUI: jalv's and Ardour's generic controls leave them out.
    // Audacity 3.2.4 and MusE 4.1's effect rack read no form of the property and show them.
    next();
    out << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n\t\tlv2:index " << kLatency << " ;\n\t\tlv2:symbol \"latency\" ;\n"
        << "\t\tlv2:name \"Latency\" ;\n\t\tlv2:designation lv2:latency ;\n\t\tlv2:default 0 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 192000 ;\n"
        << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
        << "\t\tunits:unit units:frame ;\n";
    next();
    out << "\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index " << kFreeWheeling << " ;\n\t\tlv2:symbol \"freeWheeling\" ;\n"
        << "\t\tlv2:name \"Free Wheeling\" ;\n\t\tlv2:designation lv2:freeWheeling ;\n"
        << "\t\tlv2:default 0 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n"
        << "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n";
    next();
    out << "\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index " << kEnabled << " ;\n\t\tlv2:symbol \"enabled\" ;\n"
        << "\t\tlv2:name \"Enabled\" ;\n\t\tlv2:designation lv2:enabled ;\n"
        << "\t\tlv2:default 1 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n"
        << "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n";
    next();
    out << "\t\ta lv2:InputPort , atom:AtomPort ;\n\t\tlv2:index " << kEventsIn << " ;\n\t\tlv2:symbol \"in\" ;\n"
        << "\t\tlv2:name \"Events In\" ;\n\t\tatom:bufferType atom:Sequence ;\n\t\tatom:supports midi:MidiEvent , time:Position ;\n"
        << "\t\tlv2:designation lv2:control ;\n\t\trsz:minimumSize " << kEventsInMinimumSize << " ;\n"
        << "\t\tlv2:portProperty lv2:connectionOptional ;\n";
    next();
    out << "\t\ta lv2:OutputPort , atom:AtomPort ;\n\t\tlv2:index " << kNotifyOut << " ;\n\t\tlv2:symbol \"out\" ;\n"
        << "\t\tlv2:name \"Notifications\" ;\n\t\tatom:bufferType atom:Sequence ;\n"
        << "\t\tlv2:designation lv2:control ;\n\t\trsz:minimumSize " << kNotifyOutMinimumSize << " ;\n"
        << "\t\tlv2:portProperty lv2:connectionOptional ;\n";
    out << "\t] .\n";
    return out.str();
}

std::string describeEditor()
{
    std::ostringstream out;
    out << kPrefixes
        << "<" << kEditorURI << ">\n\ta ui:X11UI ;\n"
        << "\tlv2:requiredFeature ui:idleInterface , ui:parent , urid:map , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\tlv2:optionalFeature ui:resize , ui:noUserResize , ui:touch , opts:options ;\n"
        << "\tlv2:extensionData ui:idleInterface , ui:resize , opts:interface ;\n"
        << "\topts:supportedOption ui:scaleFactor .\n\n"
        << "<" << kGtk3EditorURI << ">\n\ta ui:Gtk3UI ;\n"
        << "\tlv2:requiredFeature urid:map , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\tlv2:optionalFeature ui:resize , ui:noUserResize , ui:touch , opts:options , <http://lv2plug.in/ns/ext/data-access> ;\n"
        << "\tlv2:extensionData ui:resize , opts:interface ;\n"
        << "\topts:supportedOption ui:scaleFactor , ui:updateRate .\n";
    return out.str();
}

std::string describePresets (const std::vector<FactoryPreset>& presets)
{
    std::ostringstream out;
    out << kPrefixes
        << "<" << kPluginURI << ":Preset>\n\ta rdf:Property ;\n\trdfs:label \"factory preset\" ;\n"
        << "\trdfs:comment \"The uuid of the factory preset the plug-in applies, as its preset list applies it.\" ;\n"
        << "\trdfs:range atom:String .\n\n";
    for (const auto& preset : presets)
    {
        out << presetUri (preset.uuid, preset.isDefault) << "\n\ta pset:Preset ;\n\tlv2:appliesTo <" << kPluginURI << "> ;\n"
            << "\trdfs:label " << quoted (preset.name) << " ;\n";
        // The ports of the parameters the preset sets, as the editor applies it: the others keep
        // their values. The state names the preset, so that the plug-in applies it as its preset
        // list does (locks kept, one undo step) and leaves the MIDI map alone.
        if (! preset.values.empty())
        {
            out << "\tlv2:port ";
            for (size_t i = 0; i < preset.values.size(); ++i)
                out << (i > 0 ? " , " : "") << "[\n\t\tlv2:symbol " << quoted (symbolOf (preset.values[i].first)) << " ;\n\t\tpset:value "
                    << number (preset.values[i].second) << "\n\t]";
            out << " ;\n";
        }
        out << "\tstate:state [\n\t\t<" << kPluginURI << ":Preset> " << quoted (preset.uuid) << "\n\t] .\n\n";
    }
    return out.str();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 6)
    {
        std::cerr << "usage: qvr_lv2_describe <bundle folder> <factory presets file> <maker's name> <binary's file name> "
                     "<GTK 3 UI binary's file name>\n";
        return 2;
    }

    try
    {
        const std::string bundle = argv[1];
        std::ifstream presetsFile (argv[2], std::ios::binary);
        std::stringstream presetsText;
        presetsText << presetsFile.rdbuf();
        if (! presetsFile)
            throw std::runtime_error (std::string ("cannot read ") + argv[2]);

        const auto presets = readFactoryPresets (presetsText.str());
        const auto starts = startValues (presetsText.str());
        if (! writeFile (bundle + "/manifest.ttl", describeManifest (argv[4], argv[5], presets))
            || ! writeFile (bundle + "/dsp.ttl", describePlugin (starts, argv[3]))
            || ! writeFile (bundle + "/ui.ttl", describeEditor())
            || ! writeFile (bundle + "/presets.ttl", describePresets (presets)))
            throw std::runtime_error ("cannot write into " + bundle);
        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << "qvr_lv2_describe: " << e.what() << "\n";
        return 1;
    }
}
