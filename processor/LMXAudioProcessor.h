#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/QVRChannelBuffer.h"
#include "dsp/QVRPublicDSP.h"
#include "processor/ChangesBySample.h"
#include "processor/LMXAudioParameter.h"
#include "processor/LMXCPUUsage.h"
#include "processor/LMXFunctionFIFO.h"
#include "processor/LMXMidiEvent.h"
#include "processor/LMXMidiMapHandOver.h"
#include "processor/LMXParameterManager.h"
#include "processor/LMXPluginState.h"
#include "processor/LMXTripleBuffer.h"
#include "processor/LMXUndoManager.h"
#include "processor/LockFreeAsyncUpdateQueue.h"
#include "product/QVRParameterSpec.h"
#include "util/LMXSignals.h"
#include "util/QVRChecked.h"

class LMXPresetController;
class MeterMessaging;

namespace juce
{
class LMDrawingJSON;
class LMXAudioProcessorEditor;

/** The plug-in as the host wrapper drives it: one per plug-in instance.

    It owns everything of an instance but the editor: the 18 parameters (registered with the
    host, ids "0" to "17"), the engine holder that runs the effect, the host state, the undo
    and parameter managers, the preset library, the rings and buffers that carry work and data
    between the threads, and the MIDI map. Every parameter starts at the default preset's
    value, which is also its default. The factory presets are the host's programs.

    Prepare keeps the engine holder when the host configuration is unchanged and only resets
    it; otherwise it builds a new one and adapts the parameters to the channel layout. Each
    audio block runs through the holder in segments cut at the sample positions of
    MIDI-mapped controller messages, and in pieces of at most the prepared block size when a
    host sends a larger block. The host's render mode (isNonRealtime: LV2's free-wheeling port,
    VST3's process mode) reaches the engines at prepare and at the start of every block, so a
    host may switch offline rendering on and off without preparing again. MIDI learn assigns the next unmapped message to the parameter
    whose control has the focus. The host state is a binary-wrapped XML document
    "MYPLUGINSETTINGS" with one attribute per parameter and a copy of the plug-in state.

    Every change the user makes in the editor and its menus is reported to the host as a
    change of state that is not a parameter (`updateHostDisplay` with
    nonParameterStateChanged), once per change and on the message thread: an edit of a
    control when its gesture ends with a value changed, a preset applied, undo and redo (all
    three through the undo history), an A/B switch or copy, a lock or a MIDI assignment
    changed. LV2 hosts then hear state:StateChanged and VST3 hosts have their dirty flag set,
    so that the project counts as unsaved. Values and states that the host sets itself (its
    automation and controls, setStateInformation) and MIDI-mapped controllers report nothing;
    a program the host chose is the preset applied, as from the editor's list.

    No exception leaves a host callback: a block that fails passes its input through, a
    prepare that fails leaves no engine (audio then passes through untouched), a state that
    cannot be read leaves the processor as it was. On a processor without the instruction sets
    the vector library needs, the instance still loads with its parameters and state but never
    builds an engine: it passes audio through and reports why (`getUnsupportedMessage`).

    Threads, as the host wrapper calls them: construction, destruction, state, presets and the
    MIDI map's publication on the message thread; a host's choice of program on any thread,
    applied on the message thread; prepare, release and reset on the thread the wrapper
    chooses, never while a block runs; processBlock and processBlockBypassed on the host's
    audio thread, which allocates nothing, takes no lock and waits only where the engine
    holder or the asynchronous queue hands a job to its worker thread.
*/
class LMXAudioProcessor : public AudioProcessor,
                          public LMXSignals::Trackable
{
public:
    using LMXPluginState = ::LMXPluginState;
    using LockFreeAsyncUpdateQueue = ::LockFreeAsyncUpdateQueue;
    using MidiMessageType = ::MidiMessageType;
    using CPUUsage = LMXCPUUsage;
    using HostConfig = QVRAbstractDSP::HostConfig;

    /** Which override a block came through. */
    enum BypassState : int32_t
    {
        kBypassed = 0,   ///< processBlockBypassed: "Master On/Off" is forced off for the engine
        kActive = 1      ///< processBlock
    };

    /** The host transport of one block; each field is valid when the host reported it. */
    struct HostTransport
    {
        QVRChecked<bool> isPlaying;
        QVRChecked<double> bpm;
        /** The frame-rate code: 2 for 24 fps, 3 for 25, 6 for 30, ... 0 for other rates. */
        QVRChecked<int32_t> frameRate;
        QVRChecked<double> timeInSeconds;
        QVRChecked<double> ppqPosition;
    };

    /** The engine configuration as the editor sees it. */
    struct AudioParamsForUI
    {
        uint32_t internalBlockSize = 0;   ///< the active engine's (twice the processor's block in HQ)
        uint32_t hostBlockSize = 0;       ///< the host's maximum block, as it announced it
        double internalSampleRate = 0.0;
        double hostSampleRate = 0.0;
        uint32_t numInputs = 0;
        uint32_t numOutputs = 0;
        int32_t latencySamples = 0;       ///< what the host is told
        int32_t inputLayout = -1;
        int32_t outputLayout = -1;
        std::weak_ptr<MeterMessaging> meterMessaging;
    };

    /** What the callables that the processor queues for the editor do on the editor's side.
        The editor installs them once, when its code is loaded; until then (and in every build
        without an editor) the callables do nothing. Read on the thread that drains a ring. */
    struct EditorCallbacks
    {
        /** Timer ring: the host reported this tempo (and position) in a block. */
        void (*hostTempo) (LMXAudioProcessorEditor*, double ppqPosition, double bpm) = nullptr;
        /** Render ring: the sketch host's transport position. */
        void (*transportPosition) (LMXAudioProcessorEditor*, double ppqPosition, double bpm) = nullptr;
        /** Render ring: the transport started; the sketch redraws everything. */
        void (*redrawSketch) (LMXAudioProcessorEditor*) = nullptr;
        /** Render ring: the processor was reset; the sketch clears its meters and graphs. */
        void (*resetSketch) (LMXAudioProcessorEditor*) = nullptr;
    };

    static EditorCallbacks editorCallbacks;

    //==============================================================================
    /** Builds the buses (stereo in, stereo out), rings, plug-in state, managers and preset
        library, then the 18 parameters at the default preset's values. Message thread. */
    LMXAudioProcessor();

    /** Releases the engine holder first (its worker stops), then everything else. Message thread. */
    ~LMXAudioProcessor() override;

    //==============================================================================
    // Host-facing properties (any thread the wrapper calls them on; they change nothing)

    /** "Fenwa". */
    const String getName() const override;
    /** Seven names for narrow displays, "Qvr Fenwa 3" down to "F". */
    StringArray getAlternateDisplayNames() const override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }

    //==============================================================================
    // Host programs: the factory presets, which a VST3 host lists in its own preset menu (JUCE's
    // wrapper turns more than one program into a program list and a program-change parameter).
    // The list is made at construction from the factory file alone and never changes, so any
    // thread may read it.

    /** The factory presets in the factory file's order; 1 when the file gave none. */
    int getNumPrograms() override;
    /** The factory preset's name as the editor shows it; "None" for the one program of a
        library without factory presets, empty for an index that names no program (hosts report
        a program without a name as a fault). */
    const String getProgramName (int index) override;
    /** The program of the current preset. While a user preset (no program) is current, the
        program of the factory preset current before it, or 0. Any thread. */
    int getCurrentProgram() override;
    /** Applies the program's factory preset as the editor's preset list applies it: locked
        parameters keep their values, one undo step (reported as the user's change), the preset
        recorded in the host state as the current one. On the message thread at once; from any
        other thread (a host's program change on its audio thread) nothing is touched there: the
        next block hands the newest choice to the message thread, unless a state restored before
        then replaces it. An index that names no program does nothing. */
    void setCurrentProgram (int index) override;
    /** Factory presets keep their names. */
    void changeProgramName (int, const String&) override {}

    /** Builds the editor of a processor. The plug-in installs the editor's factory before it
        makes its first processor; a build without the editor (the processor's own tests)
        installs none and has no editor. */
    using EditorFactory = AudioProcessorEditor* (*) (LMXAudioProcessor&);
    static std::atomic<EditorFactory> editorFactory;

    /** True once the editor's factory is installed. */
    bool hasEditor() const override { return editorFactory.load() != nullptr; }
    /** A new editor, owned by the caller (the host wrapper); null without a factory. Message
        thread. */
    AudioProcessorEditor* createEditor() override;

    /** The filter's magnitude response for hosts that draw a track's equaliser curve: for the
        equaliser type, a function of a frequency in Hz that gives the response in dB for the
        parameter values of this moment (limited to -144 .. 144), over 20 Hz .. 20 kHz and
        -18 .. 18 dB; an empty record for any other type. The function owns its copies, so the
        host may call it later on any thread. */
    CurveData getResponseCurve (CurveData::Type type) const override;

    /** The control-surface page table file. */
    String getPageFileName() const { return "DigiPageTable.xml"; }

    /** Mono to mono, mono to stereo or stereo to stereo on the main buses. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** False on a processor without the vector back-end the engine needs; the instance then
        passes audio through. Any thread. */
    bool isEngineSupported() const noexcept { return engineSupported; }
    /** Why audio passes through without an engine: the processor lacks the instruction sets,
        the host asked for a sample rate outside the engine's range, or the latest prepare
        failed. Empty while an engine runs or none was asked for yet. Any thread. */
    String getUnsupportedMessage() const;

    /** The sample rates an engine is built for (Hz): well below and above every audio device's
        rate (8 kHz to 768 kHz), and clear of the rates at which the engine's look-ahead or its
        memory break down. A NaN lies outside. */
    static constexpr double kLowestSampleRate = 1000.0;
    static constexpr double kHighestSampleRate = 1.0e6;

    /** The largest block the engines run on (at the host rate; twice that inside the
        high-quality engine). Everything of the engine side (engines, the standby, converters,
        rings, smoothers, the editor's meter queues and the processor's own buffers) is sized
        for the host's maximum block or this, whichever is smaller, and longer host blocks run
        in pieces of it: sized for the host's maximum, a host announcing 1,048,576 samples (an
        offline render, a batch tool) cost 2.8 GB and a second of prepare. 2048 by measurement
        (bench_processor_blocks, stereo at 48 kHz): CPU per sample is flat within the machine's
        noise (a few per cent) from 256 to 16,384 samples at either quality, and an instance
        holds about 2.6 kB per sample of this block (5.7 MB at 2048), so the meters decide: the
        32 pieces of a host block of 65,536 fit the editor's meter queues (46 entries each),
        where pieces of 1024 would overflow them and the meters would skip audio. */
    static constexpr uint32_t kMaxInternalBlockSize = 2048;

    //==============================================================================
    // Prepare and reset

    /** Keeps the engine holder and resets it when the engine's configuration is unchanged
        (a new host maximum above kMaxInternalBlockSize changes only what the diagnostics
        show); otherwise builds a new one (in the high-quality mode when "HQ Mode" is on), reports its
        latency, sizes the buffers, applies the parameters' channel rules and runs the work
        queued for the audio thread. A sample rate outside kLowestSampleRate ..
        kHighestSampleRate (a NaN, an infinity, 0, a negative rate included), or a failure,
        leaves no engine: audio passes through, the host hears a latency of 0 and
        getUnsupportedMessage says why. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;

    /** Keeps everything until the next prepare or destruction. */
    void releaseResources() override {}

    /** Pushes the current values (and a pressed momentary parameter's previous value) to the
        engine, resets it and asks an open editor to clear its meters. */
    void reset() override;

    /** Tells the host the latency of the engine in effect (the standby's while a switch
        waits for it). Called by prepare and, during a quality switch, on the audio thread. */
    void updateLatency();

    /** Publishes the engine configuration to the editor's two readers; the argument is not
        used. Called by prepare and, during a quality switch, on the audio thread. */
    void updateAudioParamsForUI (bool);

    /** The latency updateLatency reports, in samples; 0 without an engine. Any thread. */
    int32_t getLatencyToReport() const;

    //==============================================================================
    // Audio road (audio thread)

    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;

    void processBlock (AudioBuffer<float>& buffer, MidiBuffer& midiMessages) override;
    /** The same road with "Master On/Off" forced off for the engine while the host bypasses. */
    void processBlockBypassed (AudioBuffer<float>& buffer, MidiBuffer& midiMessages) override;

    //==============================================================================
    // MIDI map

    /** Queues the change that the map makes of an event: the mapped parameter's value for the
        message (a note on or off switches a two-step parameter; a note-off sets 0 where 0 is
        allowed), at the event's offset. Returns false when the map has no valid entry for the
        event or the parameter does not take the value. Audio thread. */
    bool applyMidiMapping (const MidiEvent& event, ChangesBySample& changes, const LMXMidiMap& map);

    /** Publishes the plug-in state's map to the audio thread and tells the editor
        (`midiMapChanged`); runs when the host state was replaced. Message thread. */
    void midiMapUpdated();

    /** Hands a map to the audio thread; it takes it at the start of its next block (or in
        prepare). A newer map replaces one not taken yet. Does not touch the plug-in state and
        does not emit midiMapChanged. Message thread. */
    void publishMidiMapToAudio (const LMXMidiMap& map);

    //==============================================================================
    // Presets

    /** Makes every parameter's default the default preset's value (the table default where
        the preset sets none); current values stay. Message thread. */
    void updateParameterDefaults();

    //==============================================================================
    // The user's changes (message thread)

    /** Tells the host that the user changed the state (see the class comment), or notes it
        for the end of the open UserChangeScope. Connected to the undo history, the A/B
        switch and the plug-in state's edits; called for the user's changes that pass none
        of them. Message thread: JUCE's VST3 wrapper calls the host from here. */
    void reportUserChange();

    /** While one lives, the reports of the user's changes wait; when the outermost one ends,
        one report is made if anything changed meanwhile. For an action that changes several
        things at once (reset all: the values, then the locks), which the host hears of once. */
    class UserChangeScope
    {
    public:
        explicit UserChangeScope (LMXAudioProcessor& p) noexcept : processor (p) { ++processor.userChangeScopes; }
        ~UserChangeScope();

        UserChangeScope (const UserChangeScope&) = delete;
        UserChangeScope& operator= (const UserChangeScope&) = delete;

    private:
        LMXAudioProcessor& processor;
    };

    //==============================================================================
    // Host state (message thread)

    void getStateInformation (MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** What a restore of the host state did. */
    struct HostStateRestore
    {
        /** Anything was restored: the document was read and held the plug-in state or a
            parameter's value. False leaves the processor exactly as it was. */
        bool restored = false;
        /** The restored plug-in state names a preset this library does not hold (a user preset
            of another machine, or one deleted since); the values were restored all the same. */
        bool presetUnknown = false;
    };

    /** setStateInformation, telling what it did: the plug-in formats that can tell the host
        that a state was damaged (LV2's restore status) call this. Afterwards the preset named
        by the restored state is current, marked modified where the values differ from it; a
        preset this library lacks leaves the current one, marked modified where they differ. */
    HostStateRestore restoreHostState (const void* data, int sizeInBytes);

    //==============================================================================
    // Read-outs for the diagnostics and tests

    /** The engine holder, or null before the first prepare (and after a failed one). Message
        thread while no audio runs. */
    const std::shared_ptr<QVRPublicDSP>& getEngineHolder() const noexcept { return dsp; }

    /** The override of the latest block; invalid before the first block. Audio thread. */
    QVRChecked<BypassState> getBypassState() const noexcept { return bypassState; }

    //==============================================================================
    // The model, as the editor reaches it

    /** The MIDI map changed (a restored state, a learned assignment). Message thread. */
    LMXSignals::Signal<void()> midiMapChanged;

    /** Audio thread to the editor's timer and render callbacks; closed while no editor
        consumes them, so pushes are dropped then. */
    LMXFunctionFIFO<LMXAudioProcessorEditor> timerFIFO { true };
    LMXFunctionFIFO<LMXAudioProcessorEditor> renderFIFO { true };
    /** Message thread to the audio thread, drained at the start of every block and by prepare. */
    LMXFunctionFIFO<LMXAudioProcessor> uiToAudioFIFO { false };
    LMXFunctionFIFO<LMXAudioProcessor> uiToAudioFIFO2 { false };

    /** The engine configuration for the editor's timer and render callbacks. */
    LMXTripleBuffer<AudioParamsForUI> timerAudioParams;
    LMXTripleBuffer<AudioParamsForUI> renderAudioParams;

    /** The parameters by index (owned by the host parameter list), and the same objects as
        the editor reads them. */
    std::array<LMXAudioParameter*, kNumParameters> parameters {};
    std::array<LMXAudioParameterUI*, kNumParameters> parameterUIs {};

    /** The framework's part of the host state. Message thread. */
    LMXPluginState pluginState;
    LMXUndoManager undoManager;
    LMXParameterManager parameterManager { *this, undoManager };
    std::shared_ptr<LMXPresetController> presetController;

    /** The editor's parsed drawing data, filled once per processor by the first editor. */
    std::unique_ptr<std::shared_ptr<LMDrawingJSON>> drawingData;
    std::once_flag drawingDataOnce;

    /** DSP load (measured here) and GPU load (measured by the editor). */
    std::shared_ptr<CPUUsage> dspUsage = std::make_shared<CPUUsage>();
    std::shared_ptr<CPUUsage> gpuUsage = std::make_shared<CPUUsage>();

    /** The host's language code ("en", "fr-FR", "zh-Hans", ...), for an editor whose language
        preference leaves the choice to the host. No host wrapper on this platform reports one,
        so it stays "en". Message thread. */
    String hostLanguage { "en" };

    /** MIDI learn on, and the parameter it assigns (-1 none); written by the editor, read
        once per block by the audio thread. */
    std::atomic<bool> midiLearnArmed { false };
    std::atomic<int32_t> midiLearnTarget { -1 };

protected:
    /** Builds the engine holder for a configuration. Tests give the holder an engine of
        their own. Message thread. */
    virtual std::shared_ptr<QVRPublicDSP> createEngineHolder (const HostConfig& config, bool hq);

private:
    static BusesProperties makeBusesProperties();

    /** Everything of prepare that can fail, with the host configuration built. */
    void prepareEngine (const HostConfig& config);
    /** Releases the engine holder and its buffers (audio then passes through) and records why. */
    void dropEngine (const String& why);
    void setEngineProblem (const String& why);
    HostConfig makeHostConfig (double sampleRate, int maximumBlockSize) const;
    void applyChannelRules (const HostConfig& config);
    void runQueuedWorkForAudioThread();

    void processBlockInternal (AudioBuffer<float>& buffer, MidiBuffer& midiMessages, BypassState state);
    void readHostTransport (QVRPublicDSP& holder);
    /** Runs the block in pieces: cut at the offsets of the MIDI-mapped changes and at every
        multiple of the engines' block counted from the block's start, so that a long host
        block is processed exactly as the same audio in host blocks of the engines' size. */
    void runSegments (AudioBuffer<float>& buffer, QVRPublicDSP& holder, uint32_t numSamples);
    /** Computes the 18 values for a block segment starting at offset and hands them, with the
        transport, to the holder. */
    void pushValuesToEngine (QVRPublicDSP& holder, uint32_t offset);
    /** Fills dspValues with every parameter's legalised value and momentaryDspValues with a
        momentary parameter's value before its latest change (invalid for the others). */
    void collectEngineValues();
    /** Hands the collected values to the holder, a momentary parameter's earlier value first
        where it differs, and forgets them. */
    void sendEngineValues (QVRPublicDSP& holder);
    /** Runs the holder over [start, start + numSamples) of the host buffer (numSamples at most
        the engines' block); on failure that stretch passes through dry. */
    void processPiece (AudioBuffer<float>& buffer, QVRPublicDSP& holder, uint32_t start, uint32_t numSamples);
    void passPieceThrough (uint32_t numSamples);

    /** Queues v for parameter p at the event's offset when the parameter takes it. */
    bool queueMidiChange (const MidiEvent& event, int parameterIndex, ChangesBySample& changes);
    void learnMidiAssignment (const MidiEvent& event, int32_t target, ChangesBySample& changes);
    /** Message thread: stores a learned assignment in the plug-in state and publishes the map. */
    void storeLearnedAssignment (MidiMessageType type, int number, int target);
    /** Message thread: tells the host about values that MIDI changed. */
    void notifyHostOfMidiChanges();


    //==============================================================================
    const bool engineSupported;

    /** A factory preset as a host program. */
    struct HostProgram
    {
        String name;
        String uuid;
    };

    /** Message thread: applies the program's factory preset (setCurrentProgram). */
    void applyProgram (int index);
    /** Message thread: applies the program another thread chose, unless a restore replaced it. */
    void applyRequestedProgram();
    /** The current preset changed (on the thread that changed it): the current program follows
        a factory preset. */
    void followCurrentPreset (const String& uuid);

    /** Set at construction and never changed: any thread may read it. */
    std::vector<HostProgram> hostPrograms;
    /** Written where the current preset changes, read by hosts on any thread. */
    std::atomic<int> currentProgram { 0 };
    /** The newest program chosen off the message thread, -1 for none. */
    std::atomic<int> requestedProgram { -1 };
    /** The audio thread queued the hand-over of requestedProgram and it has not run yet. */
    std::atomic<bool> requestedProgramQueued { false };

    std::shared_ptr<QVRPublicDSP> dsp;
    /** Held while prepare builds a new engine holder and swaps it in. */
    std::mutex dspMutex;

    /** Why the latest prepare left no engine; empty otherwise. Written by prepare, read by
        the diagnostics on another thread. */
    String engineProblem;
    mutable std::mutex engineProblemMutex;

    std::unique_ptr<QVRChannelBuffer<float>> inputBuffer;
    std::unique_ptr<QVRChannelBuffer<float>> outputBuffer;
    /** The maximum block of the latest prepare, for the diagnostics; the engines' block is
        the smaller of it and kMaxInternalBlockSize. Read on the audio thread during a swap. */
    std::atomic<uint32_t> hostMaxBlockSize { 0 };

    HostTransport hostTransport;
    /** The transport the render ring last took for the editor's sketch, and for which
        attachment of the ring's consumer (audio thread only). */
    struct QueuedTransport
    {
        uint32_t attachment = 0;
        double ppqPosition = 0.0, bpm = 0.0;
    };
    QueuedTransport transportForSketch;
    std::array<QVRChecked<float>, kNumParameters> dspValues {};
    std::array<QVRChecked<float>, kNumParameters> momentaryDspValues {};
    QVRChecked<BypassState> bypassState;
    ChangesBySample changesBySample;

    LockFreeAsyncUpdateQueue asyncQueue;

    /** The map the audio thread looks messages up in, handed over from the message thread. */
    LMXMidiMapHandOver audioMidiMap;

    /** Open UserChangeScopes, and whether a change waits for the outermost one to end. */
    int userChangeScopes = 0;
    bool userChangeWaiting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LMXAudioProcessor)
};

} // namespace juce
