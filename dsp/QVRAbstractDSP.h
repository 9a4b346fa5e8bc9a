#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/MeterMessaging.h"
#include "dsp/QVRBlockConfig.h"
#include "dsp/QVRChannelBuffer.h"
#include "dsp/QVRResettable.h"
#include "product/QVRParameterSpec.h"

template <typename T> class QVRLatencySanitizer;

/** The base of every effect engine.

    It fixes what an engine is built from (the host configuration and an oversampling factor) and
    derives the block sizes, rates and channel counts its building blocks are constructed with
    (five block configurations sharing one resetter, so that `reset` reaches every block). It
    keeps one state record per parameter whose change and edge flags collect every change pushed
    since the last block until `endBlock` clears them, the host transport state, the engine's
    latency and its meter registry, and it declares the operations through which the engine
    holder drives a block: setters as values change, then beginBlock, process,
    processAtHostRate, endBlock.

    No locks: built on the message or the holder's worker thread, reset right after
    construction, then driven block by block from one thread at a time (the audio thread while
    it is active). Setters and block hooks allocate nothing.
*/
class QVRAbstractDSP
{
public:
    /** The host configuration an engine is built for; the processor fills it in prepare. */
    struct HostConfig
    {
        uint32_t maxBlockSize = 0;        ///< largest block the holder is run on, in host-rate samples
        double sampleRate = 0.0;          ///< host rate in Hz
        uint32_t numInputs = 0;           ///< main input channels
        uint32_t numOutputs = 0;          ///< main output channels
        uint32_t numSidechainInputs = 0;  ///< sidechain channels (the processor sets 0)
        int32_t inputLayout = -1;         ///< input layout number, -1 when not listed
        int32_t outputLayout = -1;        ///< output layout number, -1 when not listed
        int32_t layoutReserved = -1;      ///< only compared when deciding whether a configuration changed
        std::vector<int32_t> inputChannelCodes; ///< one channel code per input channel
        uint32_t wrapperType = 0;         ///< the plug-in wrapper type when in 1..8, else 0

        bool operator== (const HostConfig&) const = default;
    };

    using BlockConfig = QVRBlockConfig;

    /** One parameter's value and what happened to it since the end of the last block. */
    struct ParameterState
    {
        float value = 0.0f;     ///< current plain value
        float previous = 0.0f;  ///< the value before the last change
        bool changed = false;
        bool rose = false;      ///< went up since the end of the last block
        bool fell = false;      ///< went down since the end of the last block
    };

    /** The same for a boolean. */
    struct TrackedFlag
    {
        bool value = false;
        bool previous = false;
        bool changed = false;
        bool rose = false;      ///< false to true
        bool fell = false;      ///< true to false

        /** Records a new value; edges accumulate until clearEdges. */
        void update (bool newValue) noexcept;
        /** Forgets the edges: previous = value. */
        void clearEdges() noexcept;
    };

    //==============================================================================
    /** factor 0 runs at the host rate; factor f > 0 runs at f times the host rate and block
        size (a factor of 1 counts as oversampled). Each parameter starts at its spec default,
        marked changed. Throws std::bad_alloc. Message or worker thread. */
    QVRAbstractDSP (const HostConfig& hostConfig, uint32_t oversamplingFactor,
                    const QVRParameterSpec* parameterSpecs, uint32_t numParameters,
                    uint32_t numMeterValues, uint32_t numMeterTypes);
    virtual ~QVRAbstractDSP();

    QVRAbstractDSP (const QVRAbstractDSP&) = delete;
    QVRAbstractDSP& operator= (const QVRAbstractDSP&) = delete;

    //==============================================================================
    /** A double-precision block; engines that do not provide one throw std::runtime_error
        "Unimplemented 64-bit process function!". */
    virtual void process64 (const QVRChannelBuffer<double>& input, QVRChannelBuffer<double>& output,
                            const QVRChannelBuffer<double>* sidechain, uint32_t numSamples, bool flag);

    /** The engine's work at its internal rate: numSamples <= internal block size. Per block,
        audio thread. */
    virtual void process (const QVRChannelBuffer<float>& input, QVRChannelBuffer<float>& output,
                          const QVRChannelBuffer<float>* sidechain, uint32_t numSamples, bool flag) = 0;

    /** The stage that runs on the host-rate output after down-conversion (numSamples <= host
        block size); nothing by default. Per block, audio thread. */
    virtual void processAtHostRate (QVRChannelBuffer<float>& output, uint32_t numSamples);

    /** Resets every block registered in the engine's resetter, in construction order, then
        onReset, then the children. Audio thread or the thread that owns the engine. */
    virtual void reset();

    /** Called when "Reset Meters" rises; nothing by default. Audio thread. */
    virtual void resetMeters();

    /** The engine's latency in samples at its internal rate, children included. Any thread that
        owns the engine. */
    virtual uint32_t getLatencySamples() const;

    /** Before process: updates metersActive and calls onReset when playback started in real
        time. Per block, audio thread. */
    virtual void beginBlock();

    /** After the block: clears every change and edge flag. Per block, audio thread. */
    virtual void endBlock();

    /** Playback started in real time, or the engine was reset; nothing by default. */
    virtual void onReset();

    /** True when a block of exact zeros, with nothing changed since the last block, would come
        out as zeros and change nothing but what advanceSilentBlock changes (every other value
        that can reach later output the same), so that the holder may leave the block's work
        out. False by default: an engine says so only where it can check it. Audio thread,
        between blocks. */
    virtual bool isSilentAtRest() const;

    /** The largest magnitude a state value may have at rest. With denormals flushed, a filter
        section whose input has stopped does not always reach 0: it can circle just above the
        smallest normal double (near 1e-307) for good. A value this small, held where processing
        would have gone on to other such values, only ever changes a double that stays tiny:
        adding it to a double above 2^53 times its size gives that double back exactly, so a
        double can differ only below 2^-300 x 2^40 (more than all the gains on the way out) x
        2^54. That is far below 2^-126, under which a float output is 0, below the harmonic
        curve's resolution (it maps anything under 8.9e-16 to exactly 0) and below the limiter's
        ceiling, the only decisions the signal takes. */
    static constexpr double kRestRemnant = 0x1p-300;

    /** In place of process and processAtHostRate for a block of zeros while isSilentAtRest:
        whatever such a block still moves or writes (its meter data), exactly as processing
        would. numSamples is what process would have run at the internal rate (the holder's
        up-converter gives an oversampled engine twice the host's block), numHostSamples what
        processAtHostRate would have. Nothing by default. Audio thread, between beginBlock and
        endBlock. */
    virtual void advanceSilentBlock (uint32_t numSamples, uint32_t numHostSamples);

    //==============================================================================
    /** Stores a plain value (index < numParameters); a value equal to the current one changes
        nothing. Per block segment, audio thread. */
    void setParameter (uint32_t index, float value);

    /** Host transport; each is passed on to the children. Per block, audio thread. */
    void setPpqAndBpm (double ppq, double bpm);
    void setIsPlaying (bool isPlaying);
    void setTimeInSeconds (double seconds);
    void setNonRealtime (bool isNonRealtime);
    void setFrameRate (uint32_t frameRateCode);

    /** For a derived engine's constructor: the first call wins, later ones are ignored. */
    void setLatencySamples (uint32_t samples);

    //==============================================================================
    // The engine's state, public because the derived engine and the holder work on it directly
    // (the holder copies parameters and transport into an engine it swaps in).

    HostConfig hostConfig;
    uint32_t internalBlockSize;
    double internalSampleRate;
    uint32_t numInputs;
    uint32_t numOutputs;
    uint32_t numSidechainInputs;
    uint32_t oversamplingFactor;
    uint32_t hostBlockSize;
    double hostSampleRate;
    uint32_t numParameters;
    /** Indexed by parameter; the holder copies them into an engine it swaps in. */
    std::vector<ParameterState> parameters;
    std::shared_ptr<QVRResetter> resetter;
    BlockConfig mainConfig;      ///< internal size and rate, max(inputs, outputs) channels
    BlockConfig inputConfig;     ///< internal size and rate, input channels
    BlockConfig monoConfig;      ///< internal size and rate, 1 channel
    BlockConfig stereoConfig;    ///< internal size and rate, 2 channels
    BlockConfig hostRateConfig;  ///< host size and rate, max(inputs, outputs) channels
    /** Scalar meter readings the derived engine publishes. */
    std::vector<float> meterValues;
    std::shared_ptr<MeterMessaging> meterMessaging;
    bool isOversampled;
    uint32_t latencySamples = 0;
    bool latencySet = false;

    // Host transport.
    double ppq = 0.0;
    double bpm = 0.0;
    bool tempoChanged = true;
    TrackedFlag playing;
    double timeInSeconds = 0.0;
    uint32_t frameRate = 0;
    TrackedFlag metersActive;
    bool nonRealtime = false;
    /** Work whose result is known without doing it is left out (logarithms and exponentials of
        a limiter stage with nothing to do, blocks of silence at rest); the same output either
        way. Tests turn it off to compare. */
    bool quietShortcuts = true;

    /** Engines that receive the transport setters and block hooks after their parent. */
    std::vector<std::shared_ptr<QVRAbstractDSP>> children;
    /** Aligns an oversampled engine's latency to whole host samples; null unless the derived
        engine makes one. */
    std::unique_ptr<QVRLatencySanitizer<float>> latencySanitizer;
};
