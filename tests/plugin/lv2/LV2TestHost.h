#pragma once

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <lv2/atom/atom.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/util.h>
#pragma GCC diagnostic pop
#include <lv2/buf-size/buf-size.h>
#include <lv2/log/log.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include "plugin/lv2/LV2Descriptors.h"
#include "plugin/lv2/LV2Plugin.h"
#include "plugin/lv2/LV2PortLayout.h"
#include "presets/LMXPresetLocations.h"
#include "../ProcessorTestSupport.h"

/** A host in the test's process, built on the LV2 headers as any host is: it instantiates the
    plug-in through its descriptor with the features and options a case asks for, connects
    every port to buffers of its own, runs blocks, and saves and restores the state through the
    plug-in's state interface. The test's thread is the host's main and audio thread; anything
    it does to the processor directly goes through a message-thread scope, as the UI does. */
namespace lv2_test
{
/** A private, empty home folder for the whole test program, there before the first instance:
    no instance reads the user's presets file. Register it once per program. */
class TemporaryHomeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { home.emplace(); }
    void TearDown() override { home.reset(); }

private:
    std::optional<plugin_test::ScopedTemporaryHome> home;
};

class UridMap
{
public:
    UridMap() : map { this, &UridMap::mapUri }, unmap { this, &UridMap::unmapUrid } {}

    LV2_URID operator() (const char* uri) { return mapUri (this, uri); }
    const char* uriOf (LV2_URID urid) const { return unmapUrid (const_cast<UridMap*> (this), urid); }

    LV2_URID_Map map;
    LV2_URID_Unmap unmap;

private:
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& self = *static_cast<UridMap*> (handle);
        for (size_t i = 0; i < self.uris.size(); ++i)
            if (self.uris[i] == uri)
                return static_cast<LV2_URID> (i + 1);
        self.uris.emplace_back (uri);
        return static_cast<LV2_URID> (self.uris.size());
    }

    static const char* unmapUrid (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        const auto& self = *static_cast<UridMap*> (handle);
        return urid >= 1 && urid <= self.uris.size() ? self.uris[urid - 1].c_str() : nullptr;
    }

    std::vector<std::string> uris;
};

/** How the host announces block lengths: a maximum in one of the forms hosts write, only a
    nominal length (an atom:Int of 4 bytes), or nothing. */
enum class LengthForm { int4, int8, atomLong, nominalOnly, none };

struct HostConfig
{
    LengthForm form = LengthForm::int4;
    int64_t maxBlock = 512;   ///< the maximum announced, or the nominal length for nominalOnly
    bool boundedBlockLength = true;
    bool urids = true;
    uint32_t bufferFrames = 4096;
    double sampleRate = 48000.0;
};

/** What a time:Position says (LV2 counts its beats and its tempo in the bar's unit). */
struct PositionSpec
{
    float speed = 1.0f;
    int64_t bar = 0;
    float barBeat = 0.0f;
    float beatsPerMinute = 120.0f;
    int64_t hostFrame = 0;
    float beatsPerBar = 4.0f;
    int32_t beatUnit = 4;
};

/** A saved state: key -> {type, bytes}. */
struct SavedState
{
    struct Value
    {
        uint32_t type = 0;
        std::vector<char> bytes;
    };
    std::map<uint32_t, Value> properties;
};

class Host
{
public:
    explicit Host (HostConfig c = {}) : config (c)
    {
        maxBlock32 = static_cast<int32_t> (std::min<int64_t> (config.maxBlock, INT32_MAX));
        maxBlock64 = config.maxBlock;
        const auto key = uris (LV2_BUF_SIZE__maxBlockLength);
        switch (config.form)
        {
            case LengthForm::int4: options.push_back ({ LV2_OPTIONS_INSTANCE, 0, key, sizeof (int32_t), uris (LV2_ATOM__Int), &maxBlock32 }); break;
            case LengthForm::int8: options.push_back ({ LV2_OPTIONS_INSTANCE, 0, key, sizeof (int64_t), uris (LV2_ATOM__Int), &maxBlock64 }); break;
            case LengthForm::atomLong: options.push_back ({ LV2_OPTIONS_INSTANCE, 0, key, sizeof (int64_t), uris (LV2_ATOM__Long), &maxBlock64 }); break;
            case LengthForm::nominalOnly:
                options.push_back ({ LV2_OPTIONS_INSTANCE, 0, uris (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), uris (LV2_ATOM__Int), &maxBlock32 });
                break;
            case LengthForm::none: break;
        }
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
        featureStore[0] = { LV2_URID__map, &uris.map };
        featureStore[1] = { LV2_URID__unmap, &uris.unmap };
        featureStore[2] = { LV2_OPTIONS__options, options.data() };
        featureStore[3] = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        logFeature = { this, &Host::logPrintf, &Host::logVprintf };
        featureStore[4] = { LV2_LOG__log, &logFeature };
        if (config.urids)
        {
            for (size_t i = 0; i < (config.boundedBlockLength ? 4u : 3u); ++i)
                features.push_back (&featureStore[i]);
            features.push_back (&featureStore[4]);
        }
        features.push_back (nullptr);

        handle = descriptor.instantiate (&descriptor, config.sampleRate, "", features.data());
        if (handle == nullptr)
            return;

        parameters = LV2PortLayout::startValues (factoryText());
        for (auto& channel : in)
            channel.assign (config.bufferFrames, 0.0f);
        for (auto& channel : out)
            channel.assign (config.bufferFrames, 0.0f);
        connectAll();
        descriptor.activate (handle);
    }

    ~Host() { freeInstance(); }

    /** Deactivates and frees the instance, as the host's cleanup does; the host's buffers and
        map stay. */
    void freeInstance()
    {
        if (handle != nullptr)
        {
            descriptor.deactivate (handle);
            descriptor.cleanup (std::exchange (handle, nullptr));
        }
    }

    bool isValid() const { return handle != nullptr; }
    LV2Plugin& plugin() { return *static_cast<LV2Plugin*> (handle); }
    LV2_Handle getHandle() const { return handle; }
    juce::LMXAudioProcessor& processor() { return plugin().getProcessor(); }

    /** Connects every port; audio to the host's own buffers. */
    void connectAll()
    {
        using namespace LV2PortLayout;
        descriptor.connect_port (handle, kAudioIn1, in[0].data());
        descriptor.connect_port (handle, kAudioIn2, in[1].data());
        descriptor.connect_port (handle, kAudioOut1, out[0].data());
        descriptor.connect_port (handle, kAudioOut2, out[1].data());
        for (uint32_t p = 0; p < kNumParameters; ++p)
            descriptor.connect_port (handle, portOfParameter (p), &parameters[p]);
        descriptor.connect_port (handle, kLatency, &latency);
        descriptor.connect_port (handle, kFreeWheeling, &freeWheeling);
        descriptor.connect_port (handle, kEnabled, &enabled);
        descriptor.connect_port (handle, kEventsIn, eventsIn.data());
        descriptor.connect_port (handle, kNotifyOut, notifyOut.data());
    }

    void connect (uint32_t port, void* data) { descriptor.connect_port (handle, port, data); }

    /** Deactivates and activates the instance again, as hosts do around an export. */
    void reactivate()
    {
        descriptor.deactivate (handle);
        descriptor.activate (handle);
    }

    /** Whether the next run's events are stamped in beats (units:beat) rather than frames. */
    void stampInBeats (bool beats) { beatStamps = beats; }

    /** A MIDI message for the next run, stamped in beats from the run's start. */
    void addMidiAtBeat (double beat, std::initializer_list<uint8_t> bytes)
    {
        pending.push_back ({ 0, uris (LV2_MIDI__MidiEvent), std::vector<uint8_t> (bytes), beat });
    }

    /** A MIDI message for the next run. */
    void addMidi (uint32_t frame, std::initializer_list<uint8_t> bytes)
    {
        std::vector<uint8_t> data (bytes);
        pending.push_back ({ frame, uris (LV2_MIDI__MidiEvent), data });
    }

    /** A time:Position for the next run: speed, bar, beat in the bar, tempo, frame. */
    void addPosition (uint32_t frame, float speed, int64_t bar, float barBeat, float bpm, int64_t hostFrame)
    {
        addPosition (frame, PositionSpec { speed, bar, barBeat, bpm, hostFrame });
    }

    /** A time:Position for the next run, stamped in beats from the run's start. */
    void addPositionAtBeat (double beat, const PositionSpec& spec)
    {
        addPosition (0, spec);
        pending.back().beat = beat;
    }

    /** A time:Position for the next run with its meter. */
    void addPosition (uint32_t frame, const PositionSpec& spec)
    {
        // The object's body and its properties, each a key, a type and a value padded to 8 bytes.
        std::array<uint8_t, 256> body {};
        size_t used = sizeof (LV2_Atom_Object_Body);
        const LV2_Atom_Object_Body head { 0, uris (LV2_TIME__Position) };
        std::memcpy (body.data(), &head, sizeof (head));
        const auto property = [&] (const char* key, uint32_t type, const void* value, uint32_t size)
        {
            const LV2_Atom_Property_Body p { uris (key), 0, { size, type } };
            std::memcpy (body.data() + used, &p, sizeof (p));
            std::memcpy (body.data() + used + sizeof (p), value, size);
            used += sizeof (p) + lv2_atom_pad_size (size);
        };
        property (LV2_TIME__speed, uris (LV2_ATOM__Float), &spec.speed, sizeof (float));
        property (LV2_TIME__bar, uris (LV2_ATOM__Long), &spec.bar, sizeof (int64_t));
        property (LV2_TIME__barBeat, uris (LV2_ATOM__Float), &spec.barBeat, sizeof (float));
        property (LV2_TIME__beatsPerMinute, uris (LV2_ATOM__Float), &spec.beatsPerMinute, sizeof (float));
        property (LV2_TIME__frame, uris (LV2_ATOM__Long), &spec.hostFrame, sizeof (int64_t));
        if (spec.beatsPerBar != 4.0f || spec.beatUnit != 4)
        {
            property (LV2_TIME__beatsPerBar, uris (LV2_ATOM__Float), &spec.beatsPerBar, sizeof (float));
            property (LV2_TIME__beatUnit, uris (LV2_ATOM__Int), &spec.beatUnit, sizeof (int32_t));
        }
        pending.push_back ({ frame, uris (LV2_ATOM__Object), std::vector<uint8_t> (body.begin(), body.begin() + static_cast<std::ptrdiff_t> (used)) });
    }

    /** One run: the pending events on the input, a sine wave at 440 Hz of amplitude 0.25 when
        asked, the output's capacity announced in its atom. */
    void run (uint32_t frames, bool sine = false)
    {
        prepareRun (frames, sine);
        runPrepared (frames);
    }

    /** The buffers of a run laid out, without running it (for a count of the run alone). */
    void prepareRun (uint32_t frames, bool sine)
    {
        if (sine)
            for (uint32_t i = 0; i < frames; ++i, ++sineFrame)
                in[0][i] = in[1][i] = static_cast<float> (0.25 * std::sin (2.0 * M_PI * 440.0 * static_cast<double> (sineFrame) / 48000.0));

        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (eventsIn.data());
        sequence->atom.type = sequenceType;
        sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);
        sequence->body = { beatStamps ? uris (LV2_UNITS__beat) : 0, 0 };
        for (const auto& event : pending)
        {
            auto* at = reinterpret_cast<uint8_t*> (sequence) + sizeof (LV2_Atom) + lv2_atom_pad_size (sequence->atom.size);
            auto* e = reinterpret_cast<LV2_Atom_Event*> (at);
            if (beatStamps)
                e->time.beats = event.beat;
            else
                e->time.frames = event.frame;
            e->body.type = event.type;
            e->body.size = static_cast<uint32_t> (event.body.size());
            std::memcpy (e + 1, event.body.data(), event.body.size());
            sequence->atom.size = static_cast<uint32_t> (lv2_atom_pad_size (sequence->atom.size) + sizeof (LV2_Atom_Event) + event.body.size());
        }
        pending.clear();

        auto* notify = reinterpret_cast<LV2_Atom_Sequence*> (notifyOut.data());
        notify->atom.type = chunkType;
        notify->atom.size = static_cast<uint32_t> (notifyOut.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
    }

    void runPrepared (uint32_t frames) { descriptor.run (handle, frames); }

    /** Whether the last run put a state:StateChanged on the notification output. */
    bool reportedStateChanged()
    {
        const auto* notify = reinterpret_cast<const LV2_Atom_Sequence*> (notifyOut.data());
        if (notify->atom.type != uris (LV2_ATOM__Sequence))
            return false;
        for (const auto* e = lv2_atom_sequence_begin (&notify->body); ! lv2_atom_sequence_is_end (&notify->body, notify->atom.size, e);
             e = lv2_atom_sequence_next (e))
            if (e->body.type == uris (LV2_ATOM__Object)
                && reinterpret_cast<const LV2_Atom_Object*> (&e->body)->body.otype == uris (LV2_STATE__StateChanged))
                return true;
        return false;
    }

    const LV2_State_Interface& state() const
    {
        return *static_cast<const LV2_State_Interface*> (descriptor.extension_data (LV2_STATE__interface));
    }

    SavedState save()
    {
        SavedState saved;
        state().save (handle, &Host::store, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        return saved;
    }

    LV2_State_Status restore (const SavedState& saved)
    {
        return state().restore (handle, &Host::retrieve, const_cast<SavedState*> (&saved), 0, nullptr);
    }

    /** A state of one string property under a key. */
    SavedState stringState (const char* key, const std::string& text)
    {
        SavedState s;
        s.properties[uris (key)] = { uris (LV2_ATOM__String), std::vector<char> (text.begin(), text.end()) };
        s.properties[uris (key)].bytes.push_back (0);
        return s;
    }

    /** What the plug-in wrote to the host's log, one entry a call: its type's URI and text. */
    std::vector<std::pair<std::string, std::string>> logged;

    UridMap uris;
    const LV2_URID sequenceType = uris (LV2_ATOM__Sequence);
    const LV2_URID chunkType = uris (LV2_ATOM__Chunk);
    std::array<float, kNumParameters> parameters {};
    float latency = -1.0f, freeWheeling = 0.0f, enabled = 1.0f;
    std::array<std::vector<float>, 2> in, out;
    std::vector<uint64_t> eventsIn = std::vector<uint64_t> (2048, 0);
    std::vector<uint64_t> notifyOut = std::vector<uint64_t> (64, 0);

private:
    static std::string factoryText()
    {
        const auto file = LMXPresetLocations::getFactoryPresetsFile();
        return file.loadFileAsString().toStdString();
    }

    static int logVprintf (LV2_Log_Handle h, LV2_URID type, const char* format, va_list args)
    {
        auto& self = *static_cast<Host*> (h);
        std::array<char, 1024> text {};
        const int n = std::vsnprintf (text.data(), text.size(), format, args);
        const char* uri = self.uris.uriOf (type);
        self.logged.emplace_back (uri != nullptr ? uri : "", text.data());
        return n;
    }

    static int logPrintf (LV2_Log_Handle h, LV2_URID type, const char* format, ...)
    {
        va_list args;
        va_start (args, format);
        const int n = logVprintf (h, type, format, args);
        va_end (args);
        return n;
    }

    static LV2_State_Status store (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
    {
        auto& saved = *static_cast<SavedState*> (h);
        const auto* bytes = static_cast<const char*> (value);
        saved.properties[key] = { type, std::vector<char> (bytes, bytes + size) };
        return LV2_STATE_SUCCESS;
    }

    static const void* retrieve (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        const auto& saved = *static_cast<const SavedState*> (h);
        const auto found = saved.properties.find (key);
        if (found == saved.properties.end())
            return nullptr;
        *size = found->second.bytes.size();
        *type = found->second.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return found->second.bytes.data();
    }

    struct PendingEvent
    {
        uint32_t frame;
        uint32_t type;
        std::vector<uint8_t> body;
        double beat = 0.0;
    };

    HostConfig config;
    const LV2_Descriptor& descriptor = LV2Descriptors::plugin();
    int32_t maxBlock32 = 0;
    int64_t maxBlock64 = 0;
    std::vector<LV2_Options_Option> options;
    std::array<LV2_Feature, 5> featureStore {};
    LV2_Log_Log logFeature {};
    std::vector<const LV2_Feature*> features;
    LV2_Handle handle = nullptr;
    std::vector<PendingEvent> pending;
    uint64_t sineFrame = 0;
    bool beatStamps = false;
};

/** Runs `fn` as the message thread, as the plug-in's UI and state functions do. */
template <typename Fn>
auto onMessageThread (Host& host, Fn&& fn)
{
    const LV2MessageThread::Scope scope (*host.plugin().getMessageThread());
    return fn();
}
} // namespace lv2_test
