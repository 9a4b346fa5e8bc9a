// qvr_plugin_host: loads the built plug-in through JUCE's own hosting of VST3 or LV2, the way a
// host application does, and plays the session of HostScenario.h with it. It writes what it
// saw into a folder: report.json (the parameters with their names and texts, the latency, the
// state's size, the values after a restore, the names of the plug-in's programs) and the audio of two runs, main.f32 (the session)
// and restored.f32 (a second instance restored from the first one's state, run without
// settings of its own).
//
// Usage: qvr_plugin_host vst3 <path of Fenwa.vst3> <output folder>
//        qvr_plugin_host lv2 <folder holding Fenwa.lv2> <plug-in URI> <output folder>
// With QVR_HOST_STATE_SEEDS=<first>,<count> in the environment it plays, instead of the session,
// a validator's state round trip once per seed on one instance: every product parameter set to a
// random normalised value as setValueNotifyingHost does, the values read back, the state taken,
// other random values set, the state restored and the values read again. report.json then holds
// "roundTrips": per seed, per parameter, the first value read and the one read after the restore.
// With QVR_HOST_PROGRAMS=<program>,<another> (VST3) it plays, instead of the session, what a user
// does with the host's preset menu: the program chosen as the host chooses it (through JUCE's
// program-change parameter), an index that names no program, a user preset of the host's (a state
// saved with one value changed by the host) loaded after another program, and the first state
// restored into a new instance. report.json then holds the host's parameters and current program
// after each step; chosen.state and reopened.state are the host's states after the choice and in
// the new instance.
// Exit status 0 on success; a message on standard error otherwise.

#include <atomic>
#include <iostream>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

// The VST3 interfaces, to ask the plug-in for its program lists as a VST3 validator does; their
// identifiers are defined in JUCE's VST3 hosting.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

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

/** The names of the programs as JUCE's hosting lists them (for LV2, the bundle's presets). */
juce::var describePrograms (juce::AudioProcessor& processor)
{
    juce::Array<juce::var> names;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        names.add (processor.getProgramName (i));
    return names;
}

/** The names of the programs of every program list a VST3 plug-in offers through its
    component's unit information, as a VST3 validator scans them (a program whose name cannot
    be read is a void entry). JUCE's own VST3 hosting lists programs only where the plug-in has
    a program-change parameter, which JUCE's wrapper makes only for more than one program. */
juce::var describeVST3Programs (juce::AudioPluginInstance& instance)
{
    using namespace Steinberg;
    const auto toJuce = [] (const Vst::String128& text)
    { return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text))); };

    struct ComponentOf : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } visitor;
    instance.getExtensions (visitor);
    auto* component = visitor.component;

    juce::Array<juce::var> names;
    Vst::IUnitInfo* units = nullptr;
    if (component == nullptr || component->queryInterface (Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)) != kResultOk
        || units == nullptr)
        return names;

    for (int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Vst::ProgramListInfo info {};
        if (units->getProgramListInfo (list, info) != kResultOk)
            continue;
        for (int32 program = 0; program < info.programCount; ++program)
        {
            Vst::String128 name {};
            names.add (units->getProgramName (info.id, program, name) == kResultOk ? juce::var (toJuce (name)) : juce::var());
        }
    }
    units->release();
    return names;
}

/** The plug-in's own parameters: not the wrappers' host bypass, program-change or VST3's MIDI
    controller parameters, which a validator leaves alone or which carry no value of the plug-in. */
juce::Array<juce::AudioProcessorParameter*> productParameters (juce::AudioProcessor& processor)
{
    juce::Array<juce::AudioProcessorParameter*> found;
    for (auto* parameter : processor.getParameters())
    {
        const auto name = parameter->getName (1024);
        if (name != "Bypass" && name != "Program" && ! name.startsWith ("MIDI CC "))
            found.add (parameter);
    }
    return found;
}

juce::var playStateRoundTrips (juce::AudioPluginInstance& instance, bool isLV2, juce::int64 firstSeed, int count)
{
    instance.enableAllBuses();
    instance.prepareToPlay (host_scenario::kSampleRate, host_scenario::kBlockSize);
    const auto parameters = productParameters (instance);

    // JUCE's LV2 hosting queues the values a host sets and hands them to the plug-in in its next
    // block, and hears of the plug-in's values only from a block: there, one block of silence
    // follows each step that moves values. The VST3 hosting passes them on at once.
    juce::AudioBuffer<float> block (juce::jmax (2, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), host_scenario::kBlockSize);
    juce::MidiBuffer midi;
    const auto deliver = [&]
    {
        if (! isLV2)
            return;
        block.clear();
        midi.clear();
        instance.processBlock (block, midi);
        pump();
    };

    juce::Array<juce::var> trips;
    for (int n = 0; n < count; ++n)
    {
        const auto seed = firstSeed + n;
        juce::Random random (seed);
        // Neighbouring seeds start JUCE's generator on nearly the same first numbers.
        for (int skip = 0; skip < 3; ++skip)
            random.nextInt();

        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (random.nextFloat());
        deliver();

        std::vector<float> first;
        for (auto* parameter : parameters)
            first.push_back (parameter->getValue());

        juce::MemoryBlock state;
        instance.getStateInformation (state);

        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (random.nextFloat());
        deliver();

        instance.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        deliver();

        juce::Array<juce::var> values;
        for (int i = 0; i < parameters.size(); ++i)
        {
            auto* entry = new juce::DynamicObject();
            entry->setProperty ("name", parameters[i]->getName (1024));
            entry->setProperty ("first", first[static_cast<std::size_t> (i)]);
            entry->setProperty ("restored", parameters[i]->getValue());
            values.add (juce::var (entry));
        }

        auto* trip = new juce::DynamicObject();
        trip->setProperty ("seed", seed);
        trip->setProperty ("parameters", values);
        trips.add (juce::var (trip));

        // Whatever the plug-in posted meanwhile is delivered before the next seed, as between
        // two tests of a validator.
        pump();
    }

    instance.releaseResources();
    return trips;
}

/** Counts the plug-in's reports of a change of the user's state (a VST3 plug-in's dirty flag). A
    preset applied ends with one, after its values and what it records. The plug-in reports on its
    own message thread, which is not the host's. */
struct UserChangeCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++reports;
    }
    std::atomic<int> reports { 0 };
};

/** Runs blocks of silence and the message loop until the condition holds, for up to 30 s. */
template <typename Condition>
bool playUntil (juce::AudioPluginInstance& instance, Condition condition)
{
    juce::AudioBuffer<float> block (juce::jmax (2, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), host_scenario::kBlockSize);
    juce::MidiBuffer midi;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 30000.0;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        block.clear();
        midi.clear();
        instance.processBlock (block, midi);
        pump();
    }
    return true;
}

juce::var describeProgramStep (juce::AudioPluginInstance& instance, bool reached)
{
    auto* step = new juce::DynamicObject();
    step->setProperty ("reached", reached);
    step->setProperty ("program", instance.getCurrentProgram());
    step->setProperty ("parameters", describeParameters (instance));
    return juce::var (step);
}

bool saveState (juce::AudioPluginInstance& instance, const juce::File& file, juce::MemoryBlock& state)
{
    instance.getStateInformation (state);
    return file.replaceWithData (state.getData(), state.getSize());
}

int fail (const juce::String& message);

int playPrograms (juce::AudioPluginFormat& format, const juce::String& identifier, juce::AudioPluginInstance& instance,
                  int program, int another, const juce::File& outFolder)
{
    auto report = std::make_unique<juce::DynamicObject>();
    report->setProperty ("hostPrograms", describePrograms (instance));

    instance.enableAllBuses();
    instance.prepareToPlay (host_scenario::kSampleRate, host_scenario::kBlockSize);
    UserChangeCounter changes;
    instance.addListener (&changes);

    // A choice in the host's menu: the host sets the program-change parameter, on its own thread.
    const auto choose = [&] (int index)
    {
        const auto before = changes.reports.load();
        instance.setCurrentProgram (index);
        return playUntil (instance, [&] { return changes.reports.load() > before; });
    };

    report->setProperty ("chosen", describeProgramStep (instance, choose (program)));
    juce::MemoryBlock chosenState;
    if (! saveState (instance, outFolder.getChildFile ("chosen.state"), chosenState))
        return fail ("cannot write into " + outFolder.getFullPathName());

    // A program index below the list, as a host hands the plug-in a negative normalised value.
    instance.setCurrentProgram (-1);
    playUntil (instance, [n = 0]() mutable { return ++n > 20; });
    report->setProperty ("outOfRange", describeProgramStep (instance, true));

    // A user preset of the host's: the plug-in's state with one value the host changed.
    auto* gain = host_scenario::findParameter (instance, "Output Gain");
    if (gain == nullptr)
        return fail ("no Output Gain parameter");
    gain->setValueNotifyingHost (0.1f);
    playUntil (instance, [n = 0]() mutable { return ++n > 2; });
    juce::MemoryBlock userPreset;
    instance.getStateInformation (userPreset);
    report->setProperty ("userPresetSaved", describeProgramStep (instance, true));

    report->setProperty ("another", describeProgramStep (instance, choose (another)));

    instance.setStateInformation (userPreset.getData(), static_cast<int> (userPreset.getSize()));
    playUntil (instance, [n = 0]() mutable { return ++n > 2; });
    report->setProperty ("userPresetLoaded", describeProgramStep (instance, true));
    instance.removeListener (&changes);
    instance.releaseResources();

    // The session reopened: a new instance restored from the state saved after the choice.
    juce::String error;
    auto reopened = load (format, identifier, error);
    if (reopened == nullptr)
        return fail ("cannot load a second instance: " + error);
    reopened->enableAllBuses();
    reopened->prepareToPlay (host_scenario::kSampleRate, host_scenario::kBlockSize);
    reopened->setStateInformation (chosenState.getData(), static_cast<int> (chosenState.getSize()));
    playUntil (*reopened, [n = 0]() mutable { return ++n > 2; });
    report->setProperty ("reopened", describeProgramStep (*reopened, true));
    juce::MemoryBlock reopenedState;
    if (! saveState (*reopened, outFolder.getChildFile ("reopened.state"), reopenedState)
        || ! outFolder.getChildFile ("report.json").replaceWithText (juce::JSON::toString (juce::var (report.release()))))
        return fail ("cannot write into " + outFolder.getFullPathName());
    reopened->releaseResources();
    return 0;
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

    if (const auto programs = juce::SystemStats::getEnvironmentVariable ("QVR_HOST_PROGRAMS", {}); programs.isNotEmpty())
        return playPrograms (*format, identifier, *instance, programs.upToFirstOccurrenceOf (",", false, false).getIntValue(),
                             programs.fromFirstOccurrenceOf (",", false, false).getIntValue(), outFolder);

    if (const auto seeds = juce::SystemStats::getEnvironmentVariable ("QVR_HOST_STATE_SEEDS", {}); seeds.isNotEmpty())
    {
        const auto first = seeds.upToFirstOccurrenceOf (",", false, false).getLargeIntValue();
        const auto count = seeds.fromFirstOccurrenceOf (",", false, false).getIntValue();
        report->setProperty ("roundTrips", playStateRoundTrips (*instance, isLV2, first, count));
        instance.reset();
        if (! outFolder.getChildFile ("report.json").replaceWithText (juce::JSON::toString (juce::var (report.release()))))
            return fail ("cannot write into " + outFolder.getFullPathName());
        return 0;
    }

    report->setProperty ("name", instance->getName());
    report->setProperty ("acceptsMidi", instance->acceptsMidi());
    report->setProperty ("producesMidi", instance->producesMidi());
    report->setProperty ("inputs", instance->getTotalNumInputChannels());
    report->setProperty ("outputs", instance->getTotalNumOutputChannels());
    report->setProperty ("programs", isLV2 ? describePrograms (*instance) : describeVST3Programs (*instance));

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
