// qvr_plugin_host: loads the built plug-in through JUCE's own hosting of VST3 or LV2, the way a
// host application does, and plays the session of HostScenario.h with it. It writes what it
// saw into a folder: report.json (the parameters with their names and texts, the latency, the
// state's size, the values after a restore) and the audio of two runs, main.f32 (the session)
// and restored.f32 (a second instance restored from the first one's state, run without
// settings of its own).
//
// Usage: qvr_plugin_host vst3 <path of Fenwa.vst3> <output folder>
//        qvr_plugin_host lv2 <folder holding Fenwa.lv2> <plug-in URI> <output folder>
// Exit status 0 on success; a message on standard error otherwise.

#include <iostream>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "HostScenario.h"

namespace
{
void pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& identifier, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, identifier);
    if (types.isEmpty())
    {
        error = "no plug-in found in " + identifier;
        return {};
    }
    return format.createInstanceFromDescription (*types[0], host_scenario::kSampleRate, host_scenario::kBlockSize, error);
}

juce::var describeParameters (juce::AudioProcessor& processor)
{
    juce::Array<juce::var> list;
    for (auto* parameter : processor.getParameters())
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("name", parameter->getName (1024));
        entry->setProperty ("value", parameter->getValue());
        entry->setProperty ("text", parameter->getText (parameter->getValue(), 1024));
        entry->setProperty ("default", parameter->getDefaultValue());
        list.add (juce::var (entry));
    }
    return list;
}

int fail (const juce::String& message)
{
    std::cerr << message << std::endl;
    return 1;
}

int runHost (const juce::StringArray& args)
{
    if (args.size() < 3)
        return fail ("usage: qvr_plugin_host vst3 <bundle> <out> | lv2 <folder> <uri> <out>");

    const bool isLV2 = args[0] == "lv2";
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
    juce::File outFolder;

    if (isLV2)
    {
        if (args.size() < 4)
            return fail ("lv2 needs a folder, a URI and an output folder");
        format = std::make_unique<juce::LV2PluginFormat>();
        // Lets JUCE's LV2 hosting discover the bundles in the folder.
        const auto found = format->searchPathsForPlugins (juce::FileSearchPath (args[1]), true, false);
        if (! found.contains (args[2]))
            return fail ("the LV2 folder does not offer " + args[2] + " (found: " + found.joinIntoString (", ") + ")");
        identifier = args[2];
        outFolder = juce::File (args[3]);
    }
    else
    {
        format = std::make_unique<juce::VST3PluginFormat>();
        identifier = args[1];
        outFolder = juce::File (args[2]);
    }

    outFolder.createDirectory();
    juce::String error;
    auto instance = load (*format, identifier, error);
    if (instance == nullptr)
        return fail ("cannot load the plug-in: " + error);

    auto report = std::make_unique<juce::DynamicObject>();
    report->setProperty ("format", args[0]);
    report->setProperty ("name", instance->getName());
    report->setProperty ("acceptsMidi", instance->acceptsMidi());
    report->setProperty ("producesMidi", instance->producesMidi());
    report->setProperty ("inputs", instance->getTotalNumInputChannels());
    report->setProperty ("outputs", instance->getTotalNumOutputChannels());

    const auto main = host_scenario::run (*instance, host_scenario::kSettings, host_scenario::kAutomation, pump);
    pump();
    report->setProperty ("latency", instance->getLatencySamples());
    report->setProperty ("parameters", describeParameters (*instance));

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    report->setProperty ("stateSize", static_cast<int> (state.getSize()));
    instance->releaseResources();

    auto restored = load (*format, identifier, error);
    if (restored == nullptr)
        return fail ("cannot load a second instance: " + error);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    pump();

    const auto again = host_scenario::run (*restored, {}, std::nullopt, pump);
    pump();
    report->setProperty ("restoredParameters", describeParameters (*restored));
    report->setProperty ("restoredLatency", restored->getLatencySamples());
    restored->releaseResources();

    if (! outFolder.getChildFile ("main.f32").replaceWithData (host_scenario::toBytes (main).getData(), host_scenario::toBytes (main).getSize())
        || ! outFolder.getChildFile ("restored.f32").replaceWithData (host_scenario::toBytes (again).getData(), host_scenario::toBytes (again).getSize())
        || ! outFolder.getChildFile ("report.json").replaceWithText (juce::JSON::toString (juce::var (report.release()))))
        return fail ("cannot write into " + outFolder.getFullPathName());

    restored.reset();
    instance.reset();
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return runHost (args);
    }
    catch (const std::exception& e)
    {
        return fail (juce::String ("failed: ") + e.what());
    }
}
