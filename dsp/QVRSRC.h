#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/QVRChannelBuffer.h"
#include "dsp/QVRRingFIFO.h"
#include "vector/QVRArray.h"

/** Multichannel sample-rate converter of the high-quality mode.

    Input and output are float channel buffers; T (float or double) is the precision of the
    staging buffers, the input ring and the filter. setup designs the low-pass filter
    (QVRConverterDesign.h) and allocates everything; processSrc then converts one block per call
    without allocating: it stages the input in T, appends it to the input ring, computes as many
    output frames as the buffered input allows, and hands them back as float.

    Three paths, all the textbook multirate structures around one FIR low-pass h running at the
    rate where both sides meet (Crochiere and Rabiner, "Multirate Digital Signal Processing",
    1983):
    - integer up by R: the zero-stuffed y[i] = sum_p s[i + p] h'[p] with s[kR] = x[k], computed
      as R polyphase branches (correlations of x with every R-th tap) that never form the
      products with the stuffed zeros;
    - integer down by D: y[i] = sum_t x[iD + t] h'[t], as D correlations of the input's phases
      with every D-th tap, summed;
      both integer paths lay a pair of channels out as rows of the vector unit's lanes (each
      channel's outputs cut into segments side by side) and run every branch as one lane-wise
      correlation (vQVR_vCorrelateRows), folding the taps of a linear-phase design, whose
      branches are symmetric, so that each pair of mirrored inputs costs one multiply;
    - fractional L/M: polyphase dot products, output m = sum_q x[v + q] h'[u + qL] with
      v = ceil(mM / L) and u = vL - mM.
    h' is h reversed in time (mFilter). The input ring is primed with zeros (the history) so that
    the first window has something to slide over; getLatency reports half the filter in output
    frames. An integer up-conversion holds its newest input frame back until the next call: its
    peak comes R output frames after the reported latency. The integer down-conversion's windows
    start D frames further on, so its peak comes one output frame before the reported latency;
    up by 2 then down by 2 therefore lines up exactly with the sum of the two reported latencies,
    which is what the engine holder reports and delays its dry signal by.

    The float variant also skips the filter altogether while every buffered input frame is an
    exact zero, and writes exact zeros.

    Threads: setup on the message thread that builds the engine holder; processSrc on the audio
    thread; reset and getLatency wherever the holder calls them (message thread on its reset,
    worker thread when it rebuilds an engine, audio thread). No locks: the owner never runs two
    operations at once.
*/
template <typename T>
class QVRSRC
{
public:
    /** mConversion values. */
    enum Conversion : uint32_t
    {
        conversionNone = 0, ///< equal rates: blocks are copied
        conversionUp = 1,
        conversionDown = 2
    };

    /** mPhaseMode values. */
    enum PhaseMode : uint32_t
    {
        linearPhase = 0,
        minimumPhase = 1
    };

    /** Zero-filled and not configured: processSrc throws until setup has succeeded. */
    QVRSRC();
    ~QVRSRC();

    QVRSRC (const QVRSRC&) = delete;
    QVRSRC& operator= (const QVRSRC&) = delete;

    //==============================================================================
    /** Designs the filter and allocates everything for converting numChannels channels from
        sourceRateHz to destRateHz (both rounded down to whole Hz). Exactly one of the two
        maximum lengths is given (the other follows from the ratio). quality selects a row of the
        quality table (QVRConverterDesign.h); phaseMode is linearPhase or minimumPhase.

        Returns 0 on success and 1 when not exactly one maximum length is given or the quality
        row leaves no usable filter; the converter then stays unconfigured. Throws
        std::runtime_error "QVRSRC: can't call setup twice" on a configured converter (which it
        leaves untouched), "QVRSRC: source Sr is out of bounds" or "QVRSRC: dest Sr is out of
        bounds" for a rate below 8000 Hz, not a number or beyond 32 bits, and std::bad_alloc.
        Message or worker thread. */
    uint16_t setup (const uint32_t* maxSourceLength, const uint32_t* maxDestLength, uint32_t numChannels,
                    uint32_t quality, uint32_t phaseMode, double sourceRateHz, double destRateHz);

    /** Converts sourceLength frames of in and writes the frames it can compute to out, their
        count to *destLength (0 while the buffered input does not cover one output frame). out
        must have room for getMaxDestLength() frames per channel (getDestBufferLength() for a
        fractional ratio, whose counts vary by a frame or two around the ratio). Throws std::runtime_error
        "QVRSRC: mSetupSuccess != true", "QVRSRC: sourceLength is too big", "QVRSRC: processSrc(),
        destLength too big" or "QVRSRC: processSrc(), mSourceCirc not enough free space". Audio
        thread; allocates nothing. */
    void processSrc (const QVRChannelBuffer<float>& in, uint32_t sourceLength, QVRChannelBuffer<float>& out,
                     uint32_t* destLength);

    /** How many frames the next processSrc of sourceLength frames writes, from what the input
        ring holds now (0 for an unconfigured converter). Any thread that owns the converter. */
    uint32_t getDestLengthFor (uint32_t sourceLength) const noexcept;

    /** Back to the just-configured state: primed ring, zero frame counters, silence detection
        re-armed. Nothing for an unconfigured converter. Allocates nothing; any thread that owns
        the converter at the time. */
    void reset();

    /** The filter's delay in destination frames: half the filter, divided by M (fractional) or
        the ratio (integer down); 0 for minimum phase, equal rates or an unconfigured converter.
        Any thread that owns the converter. */
    double getLatency() const;

    //==============================================================================
    bool getSetupSuccess() const noexcept { return mSetupSuccess; }
    uint32_t getNumChannels() const noexcept { return mNumChannels; }
    uint32_t getMaxSourceLength() const noexcept { return mMaxSourceLength; }
    uint32_t getMaxDestLength() const noexcept { return mMaxDestLength; }
    uint32_t getDestBufferLength() const noexcept { return mDestBufferLength; }
    double getSourceRate() const noexcept { return mSourceSr; }
    double getDestRate() const noexcept { return mDestSr; }
    uint32_t getConversion() const noexcept { return mConversion; }
    double getRatio() const noexcept { return mRatio; }
    bool isFractional() const noexcept { return mIsFractional; }
    uint32_t getUpFactor() const noexcept { return mUpFactor; }
    uint32_t getDownFactor() const noexcept { return mDownFactor; }
    double getStopbandAttenuation() const noexcept { return mStopbandAttenuation; }
    double getCutoff() const noexcept { return mCutoff; }
    double getKaiserBeta() const noexcept { return mKaiserBeta; }
    uint32_t getNumTaps() const noexcept { return mNumTaps; }
    uint32_t getPhaseMode() const noexcept { return mPhaseMode; }
    /** The designed filter, mNumTaps taps reversed in time; empty before setup. */
    const QVRArray<T>& getFilter() const noexcept { return mFilter; }
    uint32_t getHistoryLength() const noexcept { return mHistoryLength; }
    /** Float variant: whether the last integer conversion skipped the filter (its input and the
        buffered frames were all exact zeros). Always false for double. */
    bool isSilent() const noexcept { return mSilent; }
    uint32_t getSourcePos() const noexcept { return mSourcePos; }
    uint32_t getDestPos() const noexcept { return mDestPos; }
    /** The input ring, or null for equal rates and before setup. */
    const QVRRingFIFO<T>* getSourceRing() const noexcept { return mSourceCirc.get(); }
    /** True when no input frame it still holds is larger than bound in magnitude (or a NaN), or
        it holds none. */
    bool holdsNothingAbove (T bound) const noexcept { return mSourceCirc == nullptr || mSourceCirc->holdsNothingAbove (bound); }

private:
    /** The output frames of a call that leaves `fill` frames in the input ring before it
        consumes any: the count every path writes (below 1: none). */
    int64_t outputCountFor (int64_t fill) const noexcept;
    uint16_t designFilter (uint32_t quality);
    uint16_t computeSizes (const uint32_t* maxSourceLength, const uint32_t* maxDestLength);
    void allocate();
    void primeRing();
    /** Float variant: whether the staged block leaves the ring, `fill` frames with it, all
        zeros. */
    bool detectSilence (uint32_t sourceLength, uint32_t fill);
    /** Writes numFrames zeros to the channels of out that a non-silent block would write. */
    void writeSilence (QVRChannelBuffer<float>& out, uint32_t numFrames, bool spreadMono);
    void processFractional (uint32_t sourceLength, QVRChannelBuffer<float>& out, uint32_t* destLength);
    void processUp (uint32_t sourceLength, QVRChannelBuffer<float>& out, uint32_t* destLength);
    void processDown (uint32_t sourceLength, QVRChannelBuffer<float>& out, uint32_t* destLength);
    /** Integer paths: splits the branch or phase taps into the correlations of mRowCalls. */
    void planRowCalls (uint32_t branches, uint32_t branchOffset);
    /** One channel's window of the integer paths: `bufferedLength` frames in the ring, then
        the block (the caller's `input` when it is read in place, the staged `block` otherwise),
        `length` frames in all. */
    struct Window
    {
        const T* buffered;
        uint32_t bufferedLength;
        const T* block;
        const float* input;
        uint32_t length;
    };
    /** Whether the integer paths may read `in` without staging it: its channels map onto the
        converter's (one, or at least as many) and none of them overlaps out. */
    bool canReadInPlace (const QVRChannelBuffer<float>& in, uint32_t sourceLength, const QVRChannelBuffer<float>& out) const;
    /** The channel of the block read in place that feeds the converter's `channel`; null when staged. */
    const float* inputChannel (uint32_t channel) const;
    /** The window of a channel from `offset` frames past the ring's read position on. */
    Window windowOf (uint32_t channel, uint32_t offset, uint32_t sourceLength);
    /** Leaves the ring holding what it would after appending the block and dropping `consumed`
        frames. */
    void keepInRing (uint32_t buffered, uint32_t sourceLength, uint32_t consumed);
    /** Lays `channels` (1 or 2) windows out as rows of `lanes` for the polyphase correlations:
        lane l channels + i of row q holds window i's frame (l segment + q) step + phase, or zero
        past the window. */
    void packRows (const Window* windows, uint32_t channels, uint32_t lanes, uint32_t segment, uint32_t rows,
                   uint32_t step, uint32_t phase, T* packed) const;
    /** Writes the up-conversion's output rows of `group` channels from `channel` on to out. */
    void unpackUp (QVRChannelBuffer<float>& out, uint32_t channel, uint32_t group, uint32_t lanes, uint32_t segment,
                   uint32_t perBranch) const;
    /** Writes the down-conversion's output rows to the channels out has. */
    void unpackDown (QVRChannelBuffer<float>& out, uint32_t channel, uint32_t group, uint32_t lanes, uint32_t segment,
                     uint32_t frames) const;
    /** Runs the correlations of mRowCalls over packed rows into mRowsOut, `outputs` rows each. */
    void correlateRows (uint32_t lanes, uint32_t outputs);
    /** The lanes the integer paths lay their rows out in: the active back-end's, within the
        width the buffers were sized for. */
    static uint32_t rowLanes();

    bool mSilent = false;
    bool mDetectSilence = false;
    uint32_t mZeroRun = 0;
    uint32_t mNumChannels = 0;
    bool mSetupSuccess = false;
    std::unique_ptr<QVRRingFIFO<T>> mSourceCirc;
    uint32_t mMaxSourceLength = 0;
    std::unique_ptr<QVRChannelBuffer<T>> mSourceBuffer;
    /** The caller's block during a call that reads it in place (see canReadInPlace), else null. */
    const QVRChannelBuffer<float>* mInput = nullptr;
    std::unique_ptr<QVRChannelBuffer<T>> mDestBuffer;
    QVRArray<T> mPolyphaseTaps;
    uint32_t mMaxDestLength = 0;
    uint32_t mDestBufferLength = 0;
    double mSourceSr = 0;
    double mDestSr = 0;
    uint32_t mConversion = conversionNone;
    double mRatio = 0;
    bool mIsFractional = false;
    uint32_t mUpFactor = 0;
    uint32_t mDownFactor = 0;
    double mStopbandAttenuation = 0;
    double mCutoff = 0;
    double mKaiserBeta = 0;
    uint32_t mNumTaps = 0;
    uint32_t mPhaseMode = linearPhase;
    QVRArray<T> mFilter;
    uint32_t mHistoryLength = 0;
    uint32_t mSourcePos = 0;
    uint32_t mDestPos = 0;
    /** Integer up- and down-conversion: R (or D) polyphase branches of mBranchLength taps each
        (the first mBranchTapCounts[r] used). */
    QVRArray<T> mBranchTaps;
    uint32_t mBranchLength = 0;
    std::vector<uint32_t> mBranchTapCounts;
    /** One correlation of the integer paths: `count` taps from mBranchTaps + tapOffset over the
        packed rows of `phase` from row rowOffset, into the output rows of `branch`
        (QVRSIMD::CorrelateRowsFlags: symmetric taps fold, later calls of a branch accumulate). */
    struct RowCall
    {
        uint32_t phase;
        uint32_t branch;
        uint32_t rowOffset;
        uint32_t tapOffset;
        uint32_t count;
        uint32_t flags;
    };
    std::vector<RowCall> mRowCalls;
    /** Rows beyond the outputs' own that the correlations read. */
    uint32_t mRowsExtra = 0;
    /** Packed input rows (one block per phase) and output rows (one block per branch). */
    QVRArray<T> mPacked;
    QVRArray<T> mRowsOut;
    uint32_t mPackedStride = 0;
    uint32_t mRowsOutStride = 0;
};

extern template class QVRSRC<float>;
extern template class QVRSRC<double>;
