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

#include "plugin/lv2/LV2InstanceViews.h"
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
    - Blocks: any length the host sends, with or without a bound announced, up to 2^32 - 1
      frames. The processor is prepared for the maximum the host announced (its diagnostics
      show it), which builds its engines for its own block (kMaxInternalBlockSize, or the
      host's maximum where that is smaller). A run is handed to it in pieces through buffers of
      its own (so that a host may put inputs and outputs in one buffer): pieces end on the grid
      of that block counted from the run's start, and where the host gave a new transport
      position. So a long run is cut where runs of that block would be and sounds exactly like
      them, whatever maximum the host announced.
    - Free-wheeling: the port's value goes to the processor's non-real-time flag at every run;
      the processor hands it to its engines at the start of its next block (offline, a switch
      of "HQ Mode" waits for its engine and takes exactly its fades on every render).
    - Events: MIDI and time:Position objects, stamped in frames, or in beats (units:beat), which
      are converted to frames at the tempo and speed in effect where they lie.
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

    - Views: the instance's UIs (LV2EditorUI) reach it through LV2InstanceViews, which the
      instance tells first when it is freed, so that a view the host cleans up later gives its
      editor up while the processor still exists and never reaches the instance afterwards.

    Threads: construction, activate, deactivate, save, restore and destruction on whichever
    thread the host calls them, each as JUCE's message thread (LV2MessageThread::Scope); run on
    the host's audio thread, which allocates nothing and takes no lock.
*/
class LV2Plugin final : private juce::AudioProcessorListener
{
public:
    /** The longest piece of a run handed to the processor at once: the processor's own block. */
    static constexpr uint32_t kLongestPiece = juce::LMXAudioProcessor::kMaxInternalBlockSize;
    /** What the processor is prepared for when a host announces no block length. */
    static constexpr uint32_t kBlockWithoutAnnouncedLength = 4096;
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
    /** Held by each view for as long as it lives, which may be longer than the instance. */
    const std::shared_ptr<LV2InstanceViews>& getViews() const noexcept { return views; }

    /** The maximum block the processor is prepared for: the host's announced maximum (its
        nominal length where it gives no maximum, kBlockWithoutAnnouncedLength where neither). */
    uint32_t getPreparedBlockLength() const noexcept { return preparedBlockLength; }
    /** The longest piece of a run handed to the processor, and the grid the pieces end on: the
        processor's own block, or the prepared maximum where that is smaller. */
    uint32_t getPieceLength() const noexcept { return pieceLength; }

    /** The URIs of the state's properties: `<plug-in URI>:StateString`, `:Preset`, `:Program`. */
    static const char* stateStringKey();
    static const char* presetKey();
    static const char* programKey();

    LV2Plugin (const LV2Plugin&) = delete;
    LV2Plugin& operator= (const LV2Plugin&) = delete;

private:
    LV2Plugin (double sampleRate, const LV2_URID_Map* hostMap, uint32_t preparedBlockLength);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    class HostLoad;

    void applyPreset (uint32_t index);
    /** The legal values the parameters hold. */
    std::array<float, kNumParameters> heldValues() const noexcept;
    /** A warning in the host's log (log:log), where the host offers one. */
    void warn (const char* text) const noexcept;
    void readEvents (uint32_t frames) noexcept;
    /** Runs frames [start, start + length) of the run through the processor; the last piece
        of a run also takes the MIDI events not yet taken. */
    void processPiece (uint32_t start, uint32_t length, bool last, bool bypassed) noexcept;
    void writeNotifications() noexcept;
    void reportLatency() noexcept;

    struct Uris
    {
        explicit Uris (const LV2_URID_Map& map);
        LV2_URID atomSequence, atomString, atomInt, atomLong, atomObject, atomBlank, atomChunk;
        LV2_URID midiEvent, stateChanged, stateString, preset, program, unitsBeat, atomBeatTime, logWarning;
    };

    // The message thread outlives everything of the instance that needs it.
    std::shared_ptr<LV2MessageThread> messageThread;
    const std::shared_ptr<LV2InstanceViews> views;
    LV2UridMap ownMap;
    const LV2_URID_Map map;
    const Uris uris;
    const double sampleRate;
    const uint32_t preparedBlockLength;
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
    size_t nextMidiEvent = 0;

    struct PositionAt
    {
        uint32_t frame = 0;
        const LV2_Atom_Object* object = nullptr;
    };
    static constexpr size_t kMaxPositions = 64;
    std::array<PositionAt, kMaxPositions> positions {};
    size_t numPositions = 0;

    std::atomic<bool> stateChangedToReport { false };
    /** Within a restore of the host's (message thread): the processor's reports are no
        changes of the user's. */
    std::atomic<bool> hostLoading { false };
    const LV2_Log_Log* log = nullptr;
};
