#include "plugin/lv2/LV2Plugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// The header's own iteration macros draw GCC's warning about parentheses in declarations.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/util.h>
#pragma GCC diagnostic pop
#include <lv2/log/log.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include "plugin/lv2/LV2Features.h"
#include "plugin/lv2/LV2HostOptions.h"
#include "presets/LMXPresetController.h"
#include "presets/LMXPresetLocations.h"
#include "product/QVRParameterValues.h"


namespace
{
std::string keyOf (const char* name)
{
    return std::string (LV2PortLayout::kPluginURI) + ":" + name;
}

/** The factory presets file in the bundle, where the processor finds it. */
std::string factoryPresetsText()
{
    const auto file = LMXPresetLocations::getFactoryPresetsFile();
    return file.existsAsFile() ? file.loadFileAsString().toStdString() : std::string();
}
} // namespace

const char* LV2Plugin::stateStringKey() { static const auto key = keyOf ("StateString"); return key.c_str(); }
const char* LV2Plugin::presetKey() { static const auto key = keyOf ("Preset"); return key.c_str(); }
const char* LV2Plugin::programKey() { static const auto key = keyOf ("Program"); return key.c_str(); }

LV2Plugin::Uris::Uris (const LV2_URID_Map& m)
    : atomSequence (m.map (m.handle, LV2_ATOM__Sequence)), atomString (m.map (m.handle, LV2_ATOM__String)),
      atomInt (m.map (m.handle, LV2_ATOM__Int)), atomLong (m.map (m.handle, LV2_ATOM__Long)),
      atomObject (m.map (m.handle, LV2_ATOM__Object)), atomBlank (m.map (m.handle, LV2_ATOM__Blank)),
      atomChunk (m.map (m.handle, LV2_ATOM__Chunk)), midiEvent (m.map (m.handle, LV2_MIDI__MidiEvent)),
      stateChanged (m.map (m.handle, LV2_STATE__StateChanged)), stateString (m.map (m.handle, stateStringKey())),
      preset (m.map (m.handle, presetKey())), program (m.map (m.handle, programKey())),
      unitsBeat (m.map (m.handle, LV2_UNITS__beat)), atomBeatTime (m.map (m.handle, LV2_ATOM__beatTime)),
      logWarning (m.map (m.handle, LV2_LOG__Warning))
{
}

//==============================================================================
std::unique_ptr<LV2Plugin> LV2Plugin::instantiate (double sampleRate, const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*> (findFeatureData (features, LV2_URID__map));
    if (map != nullptr && map->map == nullptr)
        map = nullptr;

    // The host's announced lengths, in whatever form it writes them; without any, a sound
    // default. The processor takes the maximum as the host's (JUCE counts it in an int) and
    // builds its engines for no more than its own block.
    const auto options = map != nullptr ? LV2HostOptions::read (static_cast<const LV2_Options_Option*> (findFeatureData (features, LV2_OPTIONS__options)), *map)
                                        : LV2HostOptions {};
    const auto announced = options.maxBlockLength.has_value() ? options.maxBlockLength : options.nominalBlockLength;
    const auto prepared = static_cast<uint32_t> (std::clamp<int64_t> (announced.value_or (kBlockWithoutAnnouncedLength), 1,
                                                                      std::numeric_limits<int>::max()));

    std::unique_ptr<LV2Plugin> plugin (new LV2Plugin (sampleRate, map, prepared));
    // The log's URIDs are the host's: without its map there is no log to write to.
    if (const auto* log = static_cast<const LV2_Log_Log*> (findFeatureData (features, LV2_LOG__log)); map != nullptr && log != nullptr)
        plugin->log = log;
    return plugin;
}

LV2Plugin::LV2Plugin (double rate, const LV2_URID_Map* hostMap, uint32_t prepared)
    : messageThread (LV2MessageThread::acquire()), views (std::make_shared<LV2InstanceViews> (*this)), map (hostMap != nullptr ? *hostMap : ownMap.getFeature()), uris (map),
      sampleRate (rate), preparedBlockLength (prepared), pieceLength (std::min (prepared, kLongestPiece)), parameterPorts (LV2PortLayout::startValues (factoryPresetsText())), playHead (map)
{
    const LV2MessageThread::Scope scope (*messageThread);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    processor.reset (dynamic_cast<juce::LMXAudioProcessor*> (createPluginFilter()));
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    if (processor == nullptr)
        throw std::runtime_error ("LV2Plugin: no processor");

    processor->setPlayHead (&playHead);
    processor->addListener (this);
    playHead.setSampleRate (rate);
    parameterPorts.setSampleRate (rate);

    pieceBuffer.setSize (2, static_cast<int> (pieceLength));
    // Room for every event a run takes: each costs its bytes and the buffer's own six.
    pieceMidi.ensureSize (kMaxMidiEvents * 16);
}

LV2Plugin::~LV2Plugin()
{
    const LV2MessageThread::Scope scope (*messageThread);
    // A view the host has not cleaned up yet gives its editor up while the processor exists.
    views->instanceGoing();
    processor->removeListener (this);
    processor->setPlayHead (nullptr);
    processor.reset();
}

//==============================================================================
void LV2Plugin::connect (uint32_t port, void* data) noexcept
{
    using namespace LV2PortLayout;
    if (const auto parameter = parameterOfPort (port))
    {
        parameterPorts.connect (*parameter, static_cast<const float*> (data));
        return;
    }

    switch (port)
    {
        case kAudioIn1: audioIn[0] = static_cast<const float*> (data); break;
        case kAudioIn2: audioIn[1] = static_cast<const float*> (data); break;
        case kAudioOut1: audioOut[0] = static_cast<float*> (data); break;
        case kAudioOut2: audioOut[1] = static_cast<float*> (data); break;
        case kLatency: latency = static_cast<float*> (data); break;
        case kFreeWheeling: freeWheeling = static_cast<const float*> (data); break;
        case kEnabled: enabled = static_cast<const float*> (data); break;
        case kEventsIn: eventsIn = static_cast<const LV2_Atom_Sequence*> (data); break;
        case kNotifyOut: notifyOut = static_cast<LV2_Atom_Sequence*> (data); break;
        default: break;
    }
}

void LV2Plugin::activate()
{
    const LV2MessageThread::Scope scope (*messageThread);
    processor->setRateAndBufferSizeDetails (sampleRate, static_cast<int> (preparedBlockLength));
    processor->prepareToPlay (sampleRate, static_cast<int> (preparedBlockLength));
    reportLatency();
}

void LV2Plugin::reportLatency() noexcept
{
    // Written only when it changes: hosts read their output ports on other threads than run's
    // (JUCE's LV2 hosting does so whenever a UI opens), and an unchanged value needs no write.
    const auto samples = static_cast<float> (processor->getLatencySamples());
    if (latency != nullptr && *latency != samples)
        *latency = samples;
}

void LV2Plugin::deactivate()
{
    const LV2MessageThread::Scope scope (*messageThread);
    processor->releaseResources();
}

//==============================================================================
void LV2Plugin::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // The processor's report of a change the user made (message thread); the host hears of it
    // on the event output in the next run.
    if (details.nonParameterStateChanged && ! hostLoading)
        stateChangedToReport.store (true, std::memory_order_release);
}

void LV2Plugin::readEvents (uint32_t frames) noexcept
{
    numMidiEvents = 0;
    numPositions = 0;
    if (eventsIn == nullptr || eventsIn->atom.type != uris.atomSequence)
        return;

    const auto lastFrame = static_cast<double> (frames > 0 ? frames - 1 : 0);

    // A run's stamps are frames; a sequence that says it counts beats (from the run's start) is
    // read in beats: at the tempo and speed of the transport, which positions earlier in the
    // same sequence may change. Without a moving transport, beats name no frame: the frame of
    // the latest position (the run's start before any).
    const bool inBeats = eventsIn->body.unit != 0 && (eventsIn->body.unit == uris.unitsBeat || eventsIn->body.unit == uris.atomBeatTime);
    LV2PlayHead clock = playHead;
    double anchorBeat = 0.0;
    double anchorFrame = 0.0;
    const auto frameOfBeat = [&] (double beat)
    {
        const auto framesPerBeat = clock.getFramesPerBeat();
        if (! std::isfinite (beat) || ! framesPerBeat.has_value())
            return anchorFrame;
        return std::clamp (anchorFrame + (beat - anchorBeat) * *framesPerBeat, 0.0, lastFrame);
    };

    for (const auto* event = lv2_atom_sequence_begin (&eventsIn->body);
         ! lv2_atom_sequence_is_end (&eventsIn->body, eventsIn->atom.size, event); event = lv2_atom_sequence_next (event))
    {
        const auto frame = inBeats ? static_cast<uint32_t> (std::lround (frameOfBeat (event->time.beats)))
                                   : static_cast<uint32_t> (std::clamp<int64_t> (event->time.frames, 0, static_cast<int64_t> (lastFrame)));
        if (event->body.type == uris.midiEvent)
        {
            // Only the channel messages the MIDI map reads; system exclusive and the like pass.
            if (event->body.size == 0 || event->body.size > 3 || numMidiEvents == midiEvents.size())
                continue;
            auto& copy = midiEvents[numMidiEvents++];
            copy.frame = frame;
            copy.size = static_cast<uint8_t> (event->body.size);
            std::memcpy (copy.bytes, LV2_ATOM_BODY_CONST (&event->body), event->body.size);
        }
        else if (playHead.isPositionObject (event->body) && numPositions < positions.size())
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            positions[numPositions++] = { frame, object };
            if (inBeats)
            {
                if (std::isfinite (event->time.beats))
                    anchorBeat = event->time.beats;
                anchorFrame = frame;
                clock.read (*object);
            }
        }
    }
}

void LV2Plugin::run (uint32_t frames) noexcept
{
    try
    {
        parameterPorts.readHostChanges (frames, [this] (uint32_t p, float legal)
        {
            auto* parameter = processor->parameters[p];
            if (parameter->getLegalised (parameter->getPlainValue()) != legal)
                parameter->setValue (normaliseParameterValue (p, legal));
        });

        // An atomic flag: the processor's next block hands it to the engines.
        processor->setNonRealtime (freeWheeling != nullptr && *freeWheeling > 0.5f);
        const bool bypassed = enabled != nullptr && *enabled < 0.5f;

        readEvents (frames);

        // Pieces end on the grid of the processor's block counted from the run's start, and
        // where the host gave a new transport position: each piece lies inside one step of the
        // grid, which the processor then does not cut again. A run of 0 frames is one piece of
        // 0 (the processor still takes its queued work, MIDI and transport). Counted in 64 bits:
        // a run may end within a piece of 2^32.
        const uint64_t total = frames;
        size_t nextPosition = 0;
        nextMidiEvent = 0;
        uint64_t start = 0;
        do
        {
            while (nextPosition < numPositions && positions[nextPosition].frame <= start)
                playHead.read (*positions[nextPosition++].object);
            auto end = std::min (total, (start / pieceLength + 1) * pieceLength);
            if (nextPosition < numPositions)
                end = std::min<uint64_t> (end, positions[nextPosition].frame);
            processPiece (static_cast<uint32_t> (start), static_cast<uint32_t> (end - start), end == total, bypassed);
            playHead.advance (static_cast<uint32_t> (end - start));
            start = end;
        }
        while (start < total);

        reportLatency();
        writeNotifications();
    }
    catch (...)
    {
        // Nothing leaves a host's callback; the outputs keep what they held.
    }
}

void LV2Plugin::processPiece (uint32_t start, uint32_t length, bool last, bool bypassed) noexcept
{
    pieceBuffer.setSize (2, static_cast<int> (length), false, false, true);
    for (int ch = 0; ch < 2; ++ch)
    {
        if (audioIn[static_cast<size_t> (ch)] != nullptr)
            std::memcpy (pieceBuffer.getWritePointer (ch), audioIn[static_cast<size_t> (ch)] + start, length * sizeof (float));
        else
            pieceBuffer.clear (ch, 0, static_cast<int> (length));
    }

    // The events in time order, each in the piece it falls in; the last piece takes whatever is
    // left (a host's sequence out of order puts an event at its piece's start).
    pieceMidi.clear();
    const auto end = static_cast<uint64_t> (start) + length;
    for (; nextMidiEvent < numMidiEvents && (last || midiEvents[nextMidiEvent].frame < end); ++nextMidiEvent)
    {
        const auto& e = midiEvents[nextMidiEvent];
        pieceMidi.addEvent (e.bytes, e.size, static_cast<int> (std::max (e.frame, start) - start));
    }

    if (bypassed)
        processor->processBlockBypassed (pieceBuffer, pieceMidi);
    else
        processor->processBlock (pieceBuffer, pieceMidi);

    for (int ch = 0; ch < 2; ++ch)
        if (audioOut[static_cast<size_t> (ch)] != nullptr)
            std::memcpy (audioOut[static_cast<size_t> (ch)] + start, pieceBuffer.getReadPointer (ch), length * sizeof (float));
}

void LV2Plugin::writeNotifications() noexcept
{
    if (notifyOut == nullptr)
        return;

    // The host gave the capacity in the atom's size; an empty sequence goes back whatever comes.
    const auto capacity = notifyOut->atom.size;
    notifyOut->atom.type = uris.atomSequence;
    notifyOut->atom.size = sizeof (LV2_Atom_Sequence_Body);
    notifyOut->body.unit = 0;
    notifyOut->body.pad = 0;

    constexpr uint32_t eventBytes = sizeof (LV2_Atom_Event) + sizeof (LV2_Atom_Object_Body);
    if (capacity < sizeof (LV2_Atom_Sequence_Body) + eventBytes || ! stateChangedToReport.exchange (false, std::memory_order_acq_rel))
        return;

    auto* event = reinterpret_cast<LV2_Atom_Event*> (notifyOut + 1);
    event->time.frames = 0;
    event->body.type = uris.atomObject;
    event->body.size = sizeof (LV2_Atom_Object_Body);
    auto* body = reinterpret_cast<LV2_Atom_Object_Body*> (event + 1);
    body->id = 0;
    body->otype = uris.stateChanged;
    notifyOut->atom.size += lv2_atom_pad_size (eventBytes);
}

//==============================================================================
LV2_State_Status LV2Plugin::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    const LV2MessageThread::Scope scope (*messageThread);
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    if (block.isEmpty())
        return LV2_STATE_ERR_UNKNOWN;

    const auto text = block.toBase64Encoding();
    return store (handle, uris.stateString, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, uris.atomString,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

/** A load of the host's (its state, preset or program) from start to end: the editor's writes
    wait for the host's ports (LV2ParameterPorts), and what the load changes is the host's own,
    which it is not told of as the user's change (Ardour would mark the preset it just loaded
    modified). */
class LV2Plugin::HostLoad
{
public:
    explicit HostLoad (LV2Plugin& p) noexcept : plugin (p)
    {
        plugin.hostLoading = true;
        plugin.parameterPorts.beginRestore();
    }
    ~HostLoad()
    {
        plugin.parameterPorts.endRestore();
        plugin.hostLoading = false;
    }

    HostLoad (const HostLoad&) = delete;
    HostLoad& operator= (const HostLoad&) = delete;

private:
    LV2Plugin& plugin;
};

std::array<float, kNumParameters> LV2Plugin::heldValues() const noexcept
{
    std::array<float, kNumParameters> values {};
    for (uint32_t p = 0; p < kNumParameters; ++p)
        values[p] = LV2ParameterPorts::legalOf (p, processor->parameters[p]->getPlainValue());
    return values;
}

void LV2Plugin::applyPreset (uint32_t index)
{
    // As the editor's preset list applies it: locked parameters keep their values, one undo step.
    auto& controller = *processor->presetController;
    // Whether the values still match the current preset: without an editor nothing has compared
    // them since the host last moved a port, and the current preset is applied only when not.
    controller.updateModifiedState ({}, {});
    controller.selectPreset (index, true, true);

    // The ports the host sets from the preset carry the preset's own values.
    std::array<float, kNumParameters> values {};
    values.fill (LV2ParameterPorts::kNone);
    const auto& preset = controller.getPresets()[index];
    for (uint32_t p = 0; p < kNumParameters && p < preset.values.size(); ++p)
        if (preset.values[p].isValid())
            values[p] = LV2ParameterPorts::legalOf (p, denormaliseParameterValue (p, preset.values[p].value));
    parameterPorts.noteRestored (values, heldValues());
}

void LV2Plugin::warn (const char* text) const noexcept
{
    if (log != nullptr && log->printf != nullptr)
        log->printf (log->handle, uris.logWarning, "%s: %s\n", LV2PortLayout::kPluginURI, text);
}

LV2_State_Status LV2Plugin::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    const LV2MessageThread::Scope scope (*messageThread);
    const HostLoad load (*this);
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;

    // Every restore that restores nothing says so: the host must not take a damaged state for
    // a restored one.
    if (const auto* data = retrieve (handle, uris.stateString, &size, &type, &flags))
    {
        if (type != uris.atomString)
        {
            warn ("the state is not a string and was not restored");
            return LV2_STATE_ERR_BAD_TYPE;
        }
        juce::MemoryBlock block;
        const bool decoded = block.fromBase64Encoding (juce::String::fromUTF8 (static_cast<const char*> (data), static_cast<int> (strnlen (static_cast<const char*> (data), size))));
        const auto result = decoded ? processor->restoreHostState (block.getData(), static_cast<int> (block.getSize()))
                                    : juce::LMXAudioProcessor::HostStateRestore {};
        if (! result.restored)
        {
            warn ("the state is damaged and was not restored");
            return LV2_STATE_ERR_UNKNOWN;
        }
        const auto values = heldValues();
        parameterPorts.noteRestored (values, values);
        // LV2 has no status for a state restored in part: the host's log hears of it.
        if (result.presetUnknown)
            warn ("the state names a preset this library does not hold; its values were restored");
        return LV2_STATE_SUCCESS;
    }

    if (const auto* data = retrieve (handle, uris.preset, &size, &type, &flags))
    {
        if (type != uris.atomString)
        {
            warn ("the preset is not a string and was not applied");
            return LV2_STATE_ERR_BAD_TYPE;
        }
        const auto uuid = juce::String::fromUTF8 (static_cast<const char*> (data), static_cast<int> (strnlen (static_cast<const char*> (data), size)));
        const auto index = processor->presetController->findPresetIndex (uuid);
        if (! index.isValid())
        {
            // The preset's port values, which the host sets, are all that is left of it.
            warn ("the preset names a factory preset this library does not hold");
            return LV2_STATE_ERR_UNKNOWN;
        }
        applyPreset (index.value);
        return LV2_STATE_SUCCESS;
    }

    if (retrieve (handle, uris.program, &size, &type, &flags) != nullptr)
    {
        // The JUCE-wrapped bundle's one preset, "Default": the default preset.
        if (processor->presetController->getFavoriteIndex() >= processor->presetController->getPresets().size())
        {
            warn ("the default preset is not in the library and was not applied");
            return LV2_STATE_ERR_UNKNOWN;
        }
        applyPreset (processor->presetController->getFavoriteIndex());
        return LV2_STATE_SUCCESS;
    }

    return LV2_STATE_ERR_NO_PROPERTY;
}
