#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "plugin/lv2/LV2MessageThread.h"
#include "plugin/lv2/LV2ParameterPorts.h"
#include "plugin/lv2/LV2PlayHead.h"
#include "plugin/lv2/LV2PortLayout.h"
#include "plugin/lv2/LV2UridMap.h"
#include "processor/LMXAudioProcessor.h"

/** One instance of the LV2 plug-in: the product's processor driven through LV2's plug-in
    interface, written from the LV2 headers.

    - Ports (LV2PortLayout): stereo audio, one control port per parameter in plain units, the
      latency out, the host's enabled (its bypass: processBlockBypassed) and free-wheeling
      (offline rendering) inputs, MIDI and the transport in on an atom sequence, and
      state:StateChanged out when the user changed the state (the processor's own report).
      Every port but the audio ports may stay unconnected.
    - Blocks: any length the host sends, with or without a bound announced. The processor is
      prepared for pieces of at most kLargestPiece frames (fewer where the host announces a
      smaller maximum) and a run is handed to it in such pieces, through buffers of its own, so
      that a host may put inputs and outputs in one buffer.
    - Host values (LV2ParameterPorts): a port the host changed since the last run sets its
      parameter as a host change does (no undo step, no report of a user's change).
    - State: `<URI>:StateString`, an atom:String holding the processor's state
      (getStateInformation) in JUCE's base64, as the JUCE-wrapped builds saved it, so that
      sessions and presets of either build restore in the other. A preset of the bundle holds
      `<URI>:Preset` (the factory preset's uuid) instead, and is applied as the editor's preset
      list applies it (locks kept, one undo step, the MIDI map untouched); the old bundle's
      `<URI>:Program` selects the default preset. A restore that restores nothing (a damaged
      or foreign state, a preset this library lacks) answers an error and changes nothing; one
      that restores in part (a state naming a preset this library lacks) says so in the host's
      log. What a restore changes is the host's own: no state:StateChanged follows it.

    Threads: construction, activate, deactivate, save, restore and destruction on whichever
    thread the host calls them, each as JUCE's message thread (LV2MessageThread::Scope); run on
    the host's audio thread, which allocates nothing and takes no lock.
*/
class LV2Plugin final : private juce::AudioProcessorListener
{
public:
    /** The longest piece of a run handed to the processor at once. */
    static constexpr uint32_t kLargestPiece = 4096;
    /** What the processor is prepared for when a host announces no block length. */
    static constexpr uint32_t kPieceWithoutAnnouncedLength = kLargestPiece;
    /** MIDI events taken from one run; more are dropped. */
    static constexpr size_t kMaxMidiEvents = 1024;

    /** Null where the processor cannot be made. A host that offers no URID map (lv2apply)
        gets an instance all the same, with a map of its own. */
    static std::unique_ptr<LV2Plugin> instantiate (double sampleRate, const LV2_Feature* const* features);

    ~LV2Plugin() override;

    void connect (uint32_t port, void* data) noexcept;
    void activate();
    void deactivate();
    void run (uint32_t frames) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    juce::LMXAudioProcessor& getProcessor() noexcept { return *processor; }
    LV2ParameterPorts& getParameterPorts() noexcept { return parameterPorts; }
    const std::shared_ptr<LV2MessageThread>& getMessageThread() const noexcept { return messageThread; }

    /** The frames the processor is prepared for at once. */
    uint32_t getPieceLength() const noexcept { return pieceLength; }

    /** The URIs of the state's properties: `<plug-in URI>:StateString`, `:Preset`, `:Program`. */
    static const char* stateStringKey();
    static const char* presetKey();
    static const char* programKey();

    LV2Plugin (const LV2Plugin&) = delete;
    LV2Plugin& operator= (const LV2Plugin&) = delete;

private:
    LV2Plugin (double sampleRate, const LV2_URID_Map* hostMap, uint32_t pieceLength);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    class HostLoad;

    void applyPreset (uint32_t index);
    /** The legal values the parameters hold. */
    std::array<float, kNumParameters> heldValues() const noexcept;
    /** A warning in the host's log (log:log), where the host offers one. */
    void warn (const char* text) const noexcept;
    void readEvents (uint32_t frames) noexcept;
    void processPiece (uint32_t start, uint32_t length, bool bypassed) noexcept;
    void writeNotifications() noexcept;
    void reportLatency() noexcept;

    struct Uris
    {
        explicit Uris (const LV2_URID_Map& map);
        LV2_URID atomSequence, atomString, atomInt, atomLong, atomObject, atomBlank, atomChunk;
        LV2_URID midiEvent, stateChanged, stateString, preset, program, logWarning;
    };

    // The message thread outlives everything of the instance that needs it.
    std::shared_ptr<LV2MessageThread> messageThread;
    LV2UridMap ownMap;
    const LV2_URID_Map map;
    const Uris uris;
    const double sampleRate;
    const uint32_t pieceLength;

    std::unique_ptr<juce::LMXAudioProcessor> processor;
    LV2ParameterPorts parameterPorts;
    LV2PlayHead playHead;

    std::array<const float*, 2> audioIn {};
    std::array<float*, 2> audioOut {};
    const float* freeWheeling = nullptr;
    const float* enabled = nullptr;
    float* latency = nullptr;
    const LV2_Atom_Sequence* eventsIn = nullptr;
    LV2_Atom_Sequence* notifyOut = nullptr;

    /** A run's input for the processor, and what it gives back. */
    juce::AudioBuffer<float> pieceBuffer;
    juce::MidiBuffer pieceMidi;

    struct MidiEventCopy
    {
        uint32_t frame = 0;
        uint8_t size = 0;
        uint8_t bytes[3] {};
    };
    std::array<MidiEventCopy, kMaxMidiEvents> midiEvents {};
    size_t numMidiEvents = 0;

    struct PositionAt
    {
        uint32_t frame = 0;
        const LV2_Atom_Object* object = nullptr;
    };
    static constexpr size_t kMaxPositions = 64;
    std::array<PositionAt, kMaxPositions> positions {};
    size_t numPositions = 0;

    bool lastFreeWheeling = false;
    std::atomic<bool> stateChangedToReport { false };
    /** Within a restore of the host's (message thread): the processor's reports are no
        changes of the user's. */
    std::atomic<bool> hostLoading { false };
    const LV2_Log_Log* log = nullptr;
};
