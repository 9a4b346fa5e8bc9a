#include "dsp/QVRSRC.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <type_traits>

#include "dsp/QVRConverterDesign.h"
#include "platform/accelerate/Accelerate.h"
#include "vector/QVRVectorFunctions.h"

namespace
{
constexpr double lowestRate = 8000.0;

/** At least 8000 Hz (so not a number fails) and whole hertz that fit 32 bits. */
bool isRateInBounds (double rateHz)
{
    return rateHz >= lowestRate && rateHz < 4294967296.0;
}

/** ceil(a / b) for b > 0, any sign of a. */
int64_t ceilDivide (int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return q + ((a % b != 0 && a > 0) ? 1 : 0);
}

void stridedCopy (uint32_t n, const float* x, int incX, float* y, int incY)
{
    cblas_scopy (static_cast<int> (n), x, incX, y, incY);
}

void stridedCopy (uint32_t n, const double* x, int incX, double* y, int incY)
{
    cblas_dcopy (static_cast<int> (n), x, incX, y, incY);
}

//==============================================================================
// Laying out and reading back the rows of a channel pair four floats at a time, with the
// compiler's generic vectors (plain SSE2 here): both channels of a frame move together.

using DoublePair = double __attribute__ ((vector_size (16)));
using DoubleQuad = double __attribute__ ((vector_size (32)));
using FloatQuad = float __attribute__ ((vector_size (16)));

template <typename Vector, typename Element>
Vector loadVector (const Element* p)
{
    Vector v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

template <typename Vector, typename Element>
void storeVector (Element* p, const Vector& v)
{
    std::memcpy (p, &v, sizeof v);
}

/** n rows of a channel pair from the frames a[q step] and b[q step] of the caller's floats,
    four rows at a time for steps 1 and 2. Returns the row after the last. */
double* packFloatPair (double* lane, uint32_t lanes, const float* a, const float* b, uint32_t step, uint32_t n)
{
    uint32_t q = 0;
    // Step 2 reads one float past the fourth row's frame, so a row must follow the block.
    const auto blockFits = [step, n] (uint32_t first) { return step == 1 ? first + 4 <= n : first + 4 < n; };
    if (step <= 2)
        for (; blockFits (q); q += 4, lane += 4 * lanes)
        {
            const size_t at = size_t (q) * step;
            FloatQuad x = loadVector<FloatQuad> (a + at), y = loadVector<FloatQuad> (b + at);
            if (step == 2)
            {
                x = __builtin_shufflevector (x, loadVector<FloatQuad> (a + at + 4), 0, 2, 4, 6);
                y = __builtin_shufflevector (y, loadVector<FloatQuad> (b + at + 4), 0, 2, 4, 6);
            }
            const auto low = __builtin_convertvector (__builtin_shufflevector (x, y, 0, 4, 1, 5), DoubleQuad);
            const auto high = __builtin_convertvector (__builtin_shufflevector (x, y, 2, 6, 3, 7), DoubleQuad);
            storeVector (lane, __builtin_shufflevector (low, low, 0, 1));
            storeVector (lane + lanes, __builtin_shufflevector (low, low, 2, 3));
            storeVector (lane + 2 * lanes, __builtin_shufflevector (high, high, 0, 1));
            storeVector (lane + 3 * lanes, __builtin_shufflevector (high, high, 2, 3));
        }
    for (; q < n; ++q, lane += lanes)
    {
        lane[0] = a[size_t (q) * step];
        lane[1] = b[size_t (q) * step];
    }
    return lane;
}

/** n rows of a channel pair from the frames a[q step] and b[q step] of two double windows, for
    steps 1 and 2 two rows at a time. Returns the row after the last. */
double* packDoublePair (double* lane, uint32_t lanes, const double* a, const double* b, uint32_t step, uint32_t n)
{
    uint32_t q = 0;
    // Step 2 reads one value past the second row's frame, so a row must follow the block.
    const auto blockFits = [step, n] (uint32_t first) { return step == 1 ? first + 2 <= n : first + 2 < n; };
    if (step <= 2)
        for (; blockFits (q); q += 2, lane += 2 * lanes)
        {
            const size_t at = size_t (q) * step;
            DoublePair x = loadVector<DoublePair> (a + at), y = loadVector<DoublePair> (b + at);
            if (step == 2)
            {
                x = __builtin_shufflevector (x, loadVector<DoublePair> (a + at + 2), 0, 2);
                y = __builtin_shufflevector (y, loadVector<DoublePair> (b + at + 2), 0, 2);
            }
            storeVector (lane, __builtin_shufflevector (x, y, 0, 2));
            storeVector (lane + lanes, __builtin_shufflevector (x, y, 1, 3));
        }
    for (; q < n; ++q, lane += lanes)
    {
        lane[0] = a[size_t (q) * step];
        lane[1] = b[size_t (q) * step];
    }
    return lane;
}

/** Lanes 0 and 1 of four rows (of `lanes` doubles) as four floats each. */
void narrowFourRows (const double* rows, uint32_t lanes, float* a, float* b)
{
    const auto r0 = loadVector<DoublePair> (rows), r1 = loadVector<DoublePair> (rows + lanes);
    const auto r2 = loadVector<DoublePair> (rows + 2 * lanes), r3 = loadVector<DoublePair> (rows + 3 * lanes);
    const DoubleQuad first = __builtin_shufflevector (__builtin_shufflevector (r0, r1, 0, 2), __builtin_shufflevector (r2, r3, 0, 2), 0, 1, 2, 3);
    const DoubleQuad second = __builtin_shufflevector (__builtin_shufflevector (r0, r1, 1, 3), __builtin_shufflevector (r2, r3, 1, 3), 0, 1, 2, 3);
    storeVector (a, __builtin_convertvector (first, FloatQuad));
    storeVector (b, __builtin_convertvector (second, FloatQuad));
}

/** Fits a length computed in double into 32 bits, or reports that it does not. */
bool toLength (double value, uint32_t& length)
{
    if (! (value >= 0.0 && value <= std::numeric_limits<uint32_t>::max()))
        return false;
    length = static_cast<uint32_t> (value);
    return true;
}
}

template <typename T>
QVRSRC<T>::QVRSRC() = default;

template <typename T>
QVRSRC<T>::~QVRSRC() = default;

//==============================================================================
template <typename T>
uint16_t QVRSRC<T>::setup (const uint32_t* maxSourceLength, const uint32_t* maxDestLength, uint32_t numChannels,
                           uint32_t quality, uint32_t phaseMode, double sourceRateHz, double destRateHz)
{
    // Checked before anything is stored: a refused second call must not change the channel count
    // or the frame counters of a converter that is running.
    if (mSetupSuccess)
        throw std::runtime_error ("QVRSRC: can't call setup twice");

    mNumChannels = numChannels;
    mSourcePos = 0;
    mDestPos = 0;

    if (! isRateInBounds (sourceRateHz))
        throw std::runtime_error ("QVRSRC: source Sr is out of bounds");
    mSourceSr = std::floor (sourceRateHz);

    if (! isRateInBounds (destRateHz))
        throw std::runtime_error ("QVRSRC: dest Sr is out of bounds");
    mDestSr = std::floor (destRateHz);

    const bool oneLengthGiven = (maxSourceLength != nullptr) != (maxDestLength != nullptr);
    const double ratio = mDestSr / mSourceSr;

    if (ratio == 1.0)
    {
        mConversion = conversionNone;
        if (! oneLengthGiven)
            return 1;

        mMaxSourceLength = mMaxDestLength = (maxSourceLength != nullptr ? *maxSourceLength : *maxDestLength);
        mSetupSuccess = true;
        return 0;
    }

    mConversion = ratio > 1.0 ? conversionUp : conversionDown;
    mRatio = ratio > 1.0 ? ratio : 1.0 / ratio;
    mIsFractional = mRatio != std::floor (mRatio);

    if (mIsFractional)
    {
        const auto source = static_cast<uint32_t> (mSourceSr);
        const auto dest = static_cast<uint32_t> (mDestSr);
        const uint32_t divisor = std::gcd (source, dest);
        mUpFactor = dest / divisor;
        mDownFactor = source / divisor;
    }

    mPhaseMode = phaseMode;
    if (const auto status = designFilter (quality); status != 0)
        return status;
    if (const auto status = computeSizes (maxSourceLength, maxDestLength); status != 0)
        return status;

    allocate();
    mSetupSuccess = true;
    return 0;
}

template <typename T>
uint16_t QVRSRC<T>::designFilter (uint32_t quality)
{
    const bool minimum = mPhaseMode == minimumPhase;
    const auto row = getConverterQuality (quality, std::min (mSourceSr, mDestSr));
    const double rateFactor = mIsFractional ? std::max (mUpFactor, mDownFactor) : mRatio;
    const uint32_t decimation = mIsFractional ? mDownFactor : static_cast<uint32_t> (mRatio);

    const auto design = estimateConverterDesign (row, rateFactor, decimation, minimum);
    if (! design.has_value())
        return 1;

    mStopbandAttenuation = design->stopbandAttenuation;
    mCutoff = design->cutoff;
    mNumTaps = design->numTaps;
    mKaiserBeta = design->kaiserBeta;

    const double gain = mIsFractional ? double (mUpFactor) : (mConversion == conversionUp ? mRatio : 1.0);
    const auto taps = designConverterFilter (*design, gain, minimum);

    mFilter = QVRArray<T> (mNumTaps);
    std::transform (taps.begin(), taps.end(), mFilter.data(), [] (double tap) { return static_cast<T> (tap); });
    return 0;
}

template <typename T>
uint16_t QVRSRC<T>::computeSizes (const uint32_t* maxSourceLength, const uint32_t* maxDestLength)
{
    if ((maxSourceLength != nullptr) == (maxDestLength != nullptr))
        return 1;

    // A fractional conversion can yield one frame more or less per call than the ratio says.
    const double extra = mIsFractional ? std::ceil (mRatio) : 0.0;
    double source = 0.0;
    double dest = 0.0;

    if (mConversion == conversionUp)
    {
        if (maxSourceLength != nullptr)
        {
            source = *maxSourceLength;
            dest = std::trunc (source * mRatio) + extra;
        }
        else
        {
            dest = *maxDestLength;
            source = std::ceil ((dest + extra) / mRatio);
        }
        mHistoryLength = mIsFractional ? mNumTaps / mUpFactor
                                       : static_cast<uint32_t> (std::ceil (mNumTaps / mRatio));
    }
    else
    {
        if (maxSourceLength != nullptr)
        {
            source = *maxSourceLength;
            dest = std::ceil ((source + extra) / mRatio);
        }
        else
        {
            dest = *maxDestLength;
            source = std::trunc (dest * mRatio) + extra;
        }
        mHistoryLength = mIsFractional ? mNumTaps / mUpFactor : mNumTaps;
    }

    if (! toLength (source, mMaxSourceLength) || ! toLength (dest, mMaxDestLength))
        return 1;
    return 0;
}

template <typename T>
void QVRSRC<T>::allocate()
{
    const auto ratioCeiling = static_cast<uint32_t> (std::ceil (mRatio));

    mSourceBuffer = std::make_unique<QVRChannelBuffer<T>> (mNumChannels, mMaxSourceLength);
    mSourceCirc = std::make_unique<QVRRingFIFO<T>> (mNumChannels, mHistoryLength + mMaxSourceLength + ratioCeiling, false);
    mDestBufferLength = ratioCeiling + mMaxDestLength;
    mDestBuffer = std::make_unique<QVRChannelBuffer<T>> (mNumChannels, mDestBufferLength);
    mPolyphaseTaps = QVRArray<T> (mNumTaps, true);
    primeRing();

    if (! mIsFractional)
    {
        // The polyphase branches: up by R, branch r computes the outputs mR + r and takes the taps
        // h'[jR + (R - r) mod R], the only ones that meet non-zero frames of the zero-stuffed
        // input; down by D, phase r of the window (every D-th frame from r) meets the taps
        // h'[qD + r], all taps but the outermost (see processDown).
        const auto R = static_cast<uint32_t> (mRatio);
        const bool up = mConversion == conversionUp;
        const uint32_t taps = up ? mNumTaps : mNumTaps - 1;
        mBranchLength = (taps + R - 1) / R;
        mBranchTaps = QVRArray<T> (R * mBranchLength, true);
        mBranchTapCounts.assign (R, 0);
        for (uint32_t r = 0; r < R; ++r)
        {
            const uint32_t first = up ? (R - r) % R : r;
            const uint32_t count = first < taps ? (taps - first + R - 1) / R : 0;
            stridedCopy (count, mFilter.data() + first, static_cast<int> (R), mBranchTaps.data() + r * mBranchLength, 1);
            mBranchTapCounts[r] = count;
        }
        planRowCalls (R, up ? 1 : 0);

        // Rows of up to a cache line of lanes: a pair of channels (or one) split into as many
        // segments as the lanes hold, each segment needing mRowsExtra rows past its outputs.
        const uint32_t maxLanes = 64 / sizeof (T);
        const uint32_t outputs = up ? mDestBufferLength / R + 1 : mDestBufferLength;
        mPackedStride = 2 * outputs + (mRowsExtra + 1) * maxLanes;
        mRowsOutStride = 2 * outputs + maxLanes;
        mPacked = QVRArray<T> ((up ? 1 : R) * mPackedStride, true);
        mRowsOut = QVRArray<T> ((up ? R : 1) * mRowsOutStride, true);
    }
}

template <typename T>
void QVRSRC<T>::planRowCalls (uint32_t branches, uint32_t branchOffset)
{
    // Each branch's taps as one correlation, folded where they are symmetric (a linear-phase
    // design's are, bit for bit). The down-conversion's phases that start at the window's
    // outermost tap lost its mirror image with the dropped last tap: the rest is symmetric again,
    // so that tap gets a correlation of its own.
    const auto symmetric = [] (const T* taps, uint32_t count)
    {
        for (uint32_t j = 0; j < count / 2; ++j)
            if (taps[j] != taps[count - 1 - j])
                return false;
        return true;
    };

    mRowCalls.clear();
    mRowsExtra = 0;
    for (uint32_t r = 0; r < branches; ++r)
    {
        const uint32_t count = mBranchTapCounts[r];
        const uint32_t tapOffset = r * mBranchLength;
        const T* taps = mBranchTaps.data() + tapOffset;
        const bool up = branchOffset > 0;
        const uint32_t phase = up ? 0 : r;
        const uint32_t branch = up ? r : 0;
        const uint32_t rowOffset = (up && r > 0) ? branchOffset : 0;
        const uint32_t accumulate = (! up && r > 0) ? uint32_t (QVRSIMD::correlateRowsAccumulate) : 0u;

        if (count == 0)
        {
            // Nothing to add, but the first correlation of an output must still write it.
            if (accumulate == 0)
                mRowCalls.push_back ({ phase, branch, rowOffset, tapOffset, 0, 0 });
            continue;
        }
        if (symmetric (taps, count) || count < 3 || ! symmetric (taps + 1, count - 1))
        {
            const uint32_t flags = symmetric (taps, count) ? uint32_t (QVRSIMD::correlateRowsSymmetric) : 0u;
            mRowCalls.push_back ({ phase, branch, rowOffset, tapOffset, count, flags | accumulate });
        }
        else
        {
            mRowCalls.push_back ({ phase, branch, rowOffset + 1, tapOffset + 1, count - 1,
                                   QVRSIMD::correlateRowsSymmetric | accumulate });
            mRowCalls.push_back ({ phase, branch, rowOffset, tapOffset, 1, QVRSIMD::correlateRowsAccumulate });
        }
        mRowsExtra = std::max (mRowsExtra, rowOffset + count - 1);
    }
}

template <typename T>
void QVRSRC<T>::primeRing()
{
    mSourceCirc->writeConstant (mHistoryLength, T (0));

    if constexpr (std::is_same_v<T, float>)
    {
        // The priming zeros count towards the run of silence.
        mZeroRun = mHistoryLength;
        mSilent = false;
        mDetectSilence = true;
    }
}

//==============================================================================
template <typename T>
void QVRSRC<T>::processSrc (const QVRChannelBuffer<float>& in, uint32_t sourceLength, QVRChannelBuffer<float>& out,
                            uint32_t* destLength)
{
    if (! mSetupSuccess)
        throw std::runtime_error ("QVRSRC: mSetupSuccess != true");
    if (sourceLength > mMaxSourceLength)
        throw std::runtime_error ("QVRSRC: sourceLength is too big");
    if (mIsFractional && mConversion != conversionUp && mConversion != conversionDown)
        throw std::runtime_error ("QVRSRC: Fractional conversion but not up/down.");

    if (mConversion == conversionNone)
    {
        *destLength = sourceLength;
        if (&in != &out)
            out.copyFrom (in, sourceLength);
        return;
    }

    // The double integer paths lay their rows out straight from the caller's float block when
    // it maps onto the converter's channels and is not also the output; everything else goes
    // through the staging buffer.
    mInput = nullptr;
    if (std::is_same_v<T, double> && ! mIsFractional && canReadInPlace (in, sourceLength, out))
        mInput = &in;
    else
        mSourceBuffer->copyFrom (in, sourceLength);

    if (mIsFractional)
        processFractional (sourceLength, out, destLength);
    else if (mConversion == conversionUp)
        processUp (sourceLength, out, destLength);
    else
        processDown (sourceLength, out, destLength);
}

template <typename T>
bool QVRSRC<T>::detectSilence (uint32_t sourceLength, uint32_t fill)
{
    if (! mDetectSilence)
        return false;

    for (uint32_t channel = 0; channel < mNumChannels; ++channel)
    {
        const T* samples = mSourceBuffer->getChannel (channel);
        if (std::any_of (samples, samples + sourceLength, [] (T x) { return x != T (0); }))
        {
            mZeroRun = 0;
            return false;
        }
    }

    // Silent once the zeros reach back over everything the filter can still see.
    mZeroRun += sourceLength;
    if (mZeroRun < fill)
        return false;

    mZeroRun = std::min (mZeroRun, mSourceCirc->getCapacity());
    return true;
}

template <typename T>
void QVRSRC<T>::writeSilence (QVRChannelBuffer<float>& out, uint32_t numFrames, bool spreadMono)
{
    const uint32_t outChannels = out.getNumChannels();
    const uint32_t channels = (spreadMono && mNumChannels == 1) ? outChannels : std::min (mNumChannels, outChannels);
    for (uint32_t channel = 0; channel < channels; ++channel)
        std::fill (out.getChannel (channel), out.getChannel (channel) + numFrames, 0.0f);
}

template <typename T>
void QVRSRC<T>::processUp (uint32_t sourceLength, QVRChannelBuffer<float>& out, uint32_t* destLength)
{
    const auto R = static_cast<uint32_t> (mRatio);
    const uint32_t buffered = mSourceCirc->getFill();
    const uint32_t fill = buffered + sourceLength;

    if constexpr (std::is_same_v<T, float>)
        mSilent = detectSilence (sourceLength, fill);
    else
        mSilent = false;

    const int64_t count = outputCountFor (fill);
    if (count < 1)
    {
        *destLength = 0;
        keepInRing (buffered, sourceLength, 0);
        return;
    }
    if (count > mDestBufferLength)
        throw std::runtime_error ("QVRSRC: processSrc(), destLength too big");

    const auto c = static_cast<uint32_t> (count);
    *destLength = c;

    // Only the converter's own channels: a mono up-converter leaves a stereo out's second
    // channel alone.
    const uint32_t channels = std::min (mNumChannels, out.getNumChannels());

    if (mSilent)
    {
        writeSilence (out, c, false);
    }
    else
    {
        // Polyphase: with s[kR] = x[k] and zeros between, output mR + r of the zero-stuffed
        // filter is sum_j x[m + j + (r > 0)] h'[jR + (R - r) mod R], a plain correlation of the
        // buffered frames, then the block, with branch r's taps; the products with the stuffed
        // zeros are never formed. A pair of channels is laid out as rows of lanes (each channel's
        // outputs split into segments side by side), so that every branch is one lane-wise
        // correlation over the same rows. The newest frame waits for the next call (its window
        // is not complete yet), which is why the ring keeps ceil(P / R) frames of history.
        const uint32_t perBranch = c / R;
        const uint32_t lanes = rowLanes();
        for (uint32_t channel = 0; channel < channels;)
        {
            const uint32_t group = (channels - channel >= 2 && lanes >= 2) ? 2 : 1;
            const uint32_t segments = lanes / group;
            const uint32_t segment = (perBranch + segments - 1) / segments;
            const Window windows[2] = { windowOf (channel, 0, sourceLength), windowOf (channel + group - 1, 0, sourceLength) };
            packRows (windows, group, lanes, segment, segment + mRowsExtra, 1, 0, mPacked.data());
            correlateRows (lanes, segment);
            unpackUp (out, channel, group, lanes, segment, perBranch);
            channel += group;
        }
    }

    keepInRing (buffered, sourceLength, c / R);
}

template <typename T>
void QVRSRC<T>::processDown (uint32_t sourceLength, QVRChannelBuffer<float>& out, uint32_t* destLength)
{
    const auto D = static_cast<uint32_t> (mRatio);
    if (mSourceCirc->getFreeSpace() < sourceLength)
        throw std::runtime_error ("QVRSRC: processSrc(), mSourceCirc not enough free space");
    const uint32_t buffered = mSourceCirc->getFill();
    const uint32_t fill = buffered + sourceLength;

    if constexpr (std::is_same_v<T, float>)
        mSilent = detectSilence (sourceLength, fill);
    else
        mSilent = false;

    const int64_t count = outputCountFor (fill);
    if (count < 1)
    {
        *destLength = 0;
        keepInRing (buffered, sourceLength, 0);
        return;
    }

    const auto c = static_cast<uint32_t> (count);
    *destLength = c;

    if (c > mDestBufferLength)
        throw std::runtime_error ("QVRSRC: processSrc(), destLength too big");

    if (mSilent)
    {
        writeSilence (out, c, true);
    }
    else
    {
        // Output i's window starts D + 1 frames after the read position. With all P taps the last
        // window of a call would end one frame past the newest buffered one whenever the buffered
        // frames beyond the history are a multiple of D (every even block when halving), and read
        // whatever a previous lap left in the ring's mirror. The last tap (the window's outermost,
        // far below the stop band) is therefore left out, so every output depends only on input.
        //
        // y[i] = sum_t x[iD + t] h'[t] = sum_r sum_q x_r[i + q] h'[qD + r], with the phases
        // x_r[k] = x[kD + r]: each phase of a pair of channels is laid out as rows of lanes once,
        // then correlated with its taps, the phases' sums accumulating in one set of output rows.
        const uint32_t offset = D + 1;
        const uint32_t lanes = rowLanes();
        for (uint32_t channel = 0; channel < mNumChannels;)
        {
            const uint32_t group = (mNumChannels - channel >= 2 && lanes >= 2) ? 2 : 1;
            const uint32_t segments = lanes / group;
            const uint32_t segment = (c + segments - 1) / segments;
            const Window windows[2] = { windowOf (channel, offset, sourceLength),
                                        windowOf (channel + group - 1, offset, sourceLength) };
            for (uint32_t r = 0; r < D; ++r)
                packRows (windows, group, lanes, segment, segment + mRowsExtra, D, r, mPacked.data() + r * mPackedStride);
            correlateRows (lanes, segment);
            unpackDown (out, channel, group, lanes, segment, c);
            channel += group;
        }

        // A mono converter fills every channel of out, as a copy of its one channel would.
        if (mNumChannels == 1)
            for (uint32_t channel = 1; channel < out.getNumChannels(); ++channel)
                std::copy_n (out.getChannel (0), c, out.getChannel (channel));
    }

    keepInRing (buffered, sourceLength, D * c);
}

template <typename T>
bool QVRSRC<T>::canReadInPlace (const QVRChannelBuffer<float>& in, uint32_t sourceLength,
                                const QVRChannelBuffer<float>& out) const
{
    const uint32_t inChannels = in.getNumChannels();
    if (inChannels == 0 || (inChannels != 1 && inChannels < mNumChannels))
        return false;

    // Nothing written to out may land on a frame still to be read.
    const auto disjoint = [] (const float* a, size_t lengthA, const float* b, size_t lengthB)
    {
        return std::less_equal<const float*>() (a + lengthA, b) || std::less_equal<const float*>() (b + lengthB, a);
    };
    for (uint32_t i = 0; i < inChannels; ++i)
        for (uint32_t o = 0; o < out.getNumChannels(); ++o)
            if (! disjoint (in.getChannel (i), sourceLength, out.getChannel (o), mDestBufferLength))
                return false;
    return true;
}

template <typename T>
typename QVRSRC<T>::Window QVRSRC<T>::windowOf (uint32_t channel, uint32_t offset, uint32_t sourceLength)
{
    // The integer paths read the ring's frames and the block where they lie, and write to the
    // ring only what the next call needs (keepInRing).
    const uint32_t buffered = mSourceCirc->getFill();
    return { mSourceCirc->readWindow (channel) + offset, buffered - offset, mSourceBuffer->getChannel (channel),
             inputChannel (channel), buffered + sourceLength - offset };
}

template <typename T>
const float* QVRSRC<T>::inputChannel (uint32_t channel) const
{
    if (mInput == nullptr)
        return nullptr;
    return mInput->getChannel (mInput->getNumChannels() == 1 ? 0 : channel);
}

template <typename T>
void QVRSRC<T>::keepInRing (uint32_t buffered, uint32_t sourceLength, uint32_t consumed)
{
    // The ring ends up as if the whole block had been appended and `consumed` frames dropped, but
    // frames dropped in the same call are never copied in (nor into the ring's mirror half).
    const bool dropsAllBuffered = consumed >= buffered;
    const uint32_t from = dropsAllBuffered ? consumed - buffered : 0;

    if (mInput != nullptr)
        for (uint32_t channel = 0; channel < mNumChannels; ++channel)
            std::copy (inputChannel (channel) + from, inputChannel (channel) + sourceLength,
                       mSourceBuffer->getChannel (channel) + from);

    mSourceCirc->consume (dropsAllBuffered ? buffered : consumed);
    mSourceCirc->write (mSourceBuffer->getChannels(), from, sourceLength - from);
}

template <typename T>
uint32_t QVRSRC<T>::rowLanes()
{
    const uint32_t lanes = vQVR_activeSIMD->getNumParallel (static_cast<const T*> (nullptr));
    return std::clamp<uint32_t> (lanes, 1, 64 / sizeof (T));
}

template <typename T>
void QVRSRC<T>::packRows (const Window* windows, uint32_t channels, uint32_t lanes, uint32_t segment, uint32_t rows,
                          uint32_t step, uint32_t phase, T* packed) const
{
    const uint64_t buffered = windows[0].bufferedLength;
    const uint64_t length = windows[0].length;
    const auto rowsBelow = [step, rows] (uint64_t start, uint64_t end) -> uint32_t
    {
        return start < end ? static_cast<uint32_t> (std::min<uint64_t> (rows, (end - start + step - 1) / step)) : 0;
    };

    const uint32_t segments = lanes / channels;
    for (uint32_t l = 0; l < segments; ++l)
    {
        // Rows whose frame is buffered in the ring, rows whose frame is in the block, then
        // zeros: the outputs of a last, partly used segment are computed but never read.
        const uint64_t start = uint64_t (l) * segment * step + phase;
        const uint32_t fromRing = rowsBelow (start, buffered);
        const uint32_t fromBlock = std::max (fromRing, rowsBelow (start, length));
        const uint64_t firstInBlock = start + uint64_t (fromRing) * step - buffered;
        T* lane = packed + l * channels;
        if (channels == 2)
        {
            const auto copy = [&lane, lanes, step] (const auto* a, const auto* b, uint32_t n)
            {
                for (uint32_t q = 0; q < n; ++q, lane += lanes)
                {
                    lane[0] = static_cast<T> (a[size_t (q) * step]);
                    lane[1] = static_cast<T> (b[size_t (q) * step]);
                }
            };
            if constexpr (std::is_same_v<T, double>)
                lane = packDoublePair (lane, lanes, windows[0].buffered + start, windows[1].buffered + start, step, fromRing);
            else
                copy (windows[0].buffered + start, windows[1].buffered + start, fromRing);
            if constexpr (std::is_same_v<T, double>)
                if (windows[0].input != nullptr)
                    lane = packFloatPair (lane, lanes, windows[0].input + firstInBlock, windows[1].input + firstInBlock, step,
                                          fromBlock - fromRing);
            if (windows[0].input != nullptr)
            {
                if constexpr (! std::is_same_v<T, double>)
                    copy (windows[0].input + firstInBlock, windows[1].input + firstInBlock, fromBlock - fromRing);
            }
            else
                copy (windows[0].block + firstInBlock, windows[1].block + firstInBlock, fromBlock - fromRing);
            for (uint32_t q = fromBlock; q < rows; ++q, lane += lanes)
                lane[0] = lane[1] = T (0);
        }
        else
        {
            const auto copy = [&lane, lanes, step] (const auto* a, uint32_t n)
            {
                for (uint32_t q = 0; q < n; ++q, lane += lanes)
                    lane[0] = static_cast<T> (a[size_t (q) * step]);
            };
            copy (windows[0].buffered + start, fromRing);
            if (windows[0].input != nullptr)
                copy (windows[0].input + firstInBlock, fromBlock - fromRing);
            else
                copy (windows[0].block + firstInBlock, fromBlock - fromRing);
            for (uint32_t q = fromBlock; q < rows; ++q, lane += lanes)
                lane[0] = T (0);
        }
    }
}

template <typename T>
void QVRSRC<T>::unpackUp (QVRChannelBuffer<float>& out, uint32_t channel, uint32_t group, uint32_t lanes,
                          uint32_t segment, uint32_t perBranch) const
{
    // Lane l g + i of branch r's output row q is frame (l segment + q) R + r of channel i.
    const auto R = static_cast<uint32_t> (mRatio);
    const uint32_t segments = lanes / group;
    for (uint32_t l = 0; l < segments; ++l)
    {
        const uint32_t first = l * segment;
        const uint32_t frames = first < perBranch ? std::min (segment, perBranch - first) : 0;
        if (R == 2 && group == 2)
        {
            // Doubling a pair: a row of both branches holds two consecutive frames of each channel.
            const T* even = mRowsOut.data() + 2 * l;
            const T* odd = even + mRowsOutStride;
            float* a = out.getChannel (channel) + 2 * size_t (first);
            float* b = out.getChannel (channel + 1) + 2 * size_t (first);
            uint32_t q = 0;
            if constexpr (std::is_same_v<T, double>)
                for (; q + 2 <= frames; q += 2, even += 2 * lanes, odd += 2 * lanes, a += 4, b += 4)
                {
                    // Rows q and q + 1 of both branches: frames 2q .. 2q + 3 of each channel.
                    const auto e0 = loadVector<DoublePair> (even), o0 = loadVector<DoublePair> (odd);
                    const auto e1 = loadVector<DoublePair> (even + lanes), o1 = loadVector<DoublePair> (odd + lanes);
                    const DoubleQuad first = __builtin_shufflevector (__builtin_shufflevector (e0, o0, 0, 2),
                                                                      __builtin_shufflevector (e1, o1, 0, 2), 0, 1, 2, 3);
                    const DoubleQuad second = __builtin_shufflevector (__builtin_shufflevector (e0, o0, 1, 3),
                                                                       __builtin_shufflevector (e1, o1, 1, 3), 0, 1, 2, 3);
                    storeVector (a, __builtin_convertvector (first, FloatQuad));
                    storeVector (b, __builtin_convertvector (second, FloatQuad));
                }
            for (; q < frames; ++q, even += lanes, odd += lanes, a += 2, b += 2)
            {
                a[0] = static_cast<float> (even[0]);
                a[1] = static_cast<float> (odd[0]);
                b[0] = static_cast<float> (even[1]);
                b[1] = static_cast<float> (odd[1]);
            }
            continue;
        }
        for (uint32_t i = 0; i < group; ++i)
            for (uint32_t r = 0; r < R; ++r)
            {
                const T* rows = mRowsOut.data() + r * mRowsOutStride + l * group + i;
                float* frame = out.getChannel (channel + i) + size_t (first) * R + r;
                for (uint32_t q = 0; q < frames; ++q)
                    frame[size_t (q) * R] = static_cast<float> (rows[size_t (q) * lanes]);
            }
    }
}

template <typename T>
void QVRSRC<T>::unpackDown (QVRChannelBuffer<float>& out, uint32_t channel, uint32_t group, uint32_t lanes,
                            uint32_t segment, uint32_t frames) const
{
    // Straight into out, as a copy of the converter's channels would land: those out has.
    const uint32_t segments = lanes / group;
    if (std::is_same_v<T, double> && group == 2 && channel + 1 < out.getNumChannels())
    {
        // Two rows of a pair give two consecutive frames of each channel.
        for (uint32_t l = 0; l < segments; ++l)
        {
            const uint32_t first = l * segment;
            const uint32_t count = first < frames ? std::min (segment, frames - first) : 0;
            const T* rows = mRowsOut.data() + 2 * l;
            float* a = out.getChannel (channel) + first;
            float* b = out.getChannel (channel + 1) + first;
            uint32_t q = 0;
            if constexpr (std::is_same_v<T, double>)
                for (; q + 4 <= count; q += 4, rows += 4 * lanes)
                    narrowFourRows (rows, lanes, a + q, b + q);
            for (; q < count; ++q, rows += lanes)
            {
                a[q] = static_cast<float> (rows[0]);
                b[q] = static_cast<float> (rows[1]);
            }
        }
        return;
    }
    for (uint32_t i = 0; i < group && channel + i < out.getNumChannels(); ++i)
    {
        float* dest = out.getChannel (channel + i);
        for (uint32_t l = 0; l < segments; ++l)
        {
            const uint32_t first = l * segment;
            const uint32_t count = first < frames ? std::min (segment, frames - first) : 0;
            const T* rows = mRowsOut.data() + l * group + i;
            for (uint32_t q = 0; q < count; ++q)
                dest[first + q] = static_cast<float> (rows[size_t (q) * lanes]);
        }
    }
}

template <typename T>
void QVRSRC<T>::correlateRows (uint32_t lanes, uint32_t outputs)
{
    for (const RowCall& call : mRowCalls)
        vQVR_vCorrelateRows (mPacked.data() + call.phase * mPackedStride + size_t (call.rowOffset) * lanes, lanes,
                             mBranchTaps.data() + call.tapOffset, call.count, call.flags,
                             mRowsOut.data() + call.branch * mRowsOutStride, outputs * lanes);
}

template <typename T>
int64_t QVRSRC<T>::outputCountFor (int64_t fill) const noexcept
{
    if (mIsFractional)
    {
        // Output m's window covers the L-fold up-sampled input from index mM for P samples; it
        // is complete once mM + P <= L x (frames buffered so far).
        const int64_t L = mUpFactor;
        const int64_t M = mDownFactor;
        return ceilDivide (L * (fill + int64_t (mSourcePos)) - int64_t (mNumTaps) - M * int64_t (mDestPos), M);
    }
    // The integer paths: R outputs for every frame past the history; one output for every D
    // frames once the window of P taps fits.
    const auto factor = int64_t (static_cast<uint32_t> (mRatio));
    if (mConversion == conversionUp)
        return (fill - int64_t (mHistoryLength)) * factor;
    return (fill - int64_t (mNumTaps)) / factor;
}

template <typename T>
uint32_t QVRSRC<T>::getDestLengthFor (uint32_t sourceLength) const noexcept
{
    if (! mSetupSuccess)
        return 0;
    if (mConversion == conversionNone)
        return sourceLength;
    return (uint32_t) std::max<int64_t> (outputCountFor (int64_t (mSourceCirc->getFill()) + sourceLength), 0);
}

template <typename T>
void QVRSRC<T>::processFractional (uint32_t sourceLength, QVRChannelBuffer<float>& out, uint32_t* destLength)
{
    const int64_t L = mUpFactor;
    const int64_t M = mDownFactor;
    const int64_t base = mSourcePos;
    const int64_t phase = mDestPos;

    // Neither check can fire for blocks within mMaxSourceLength: after every call the ring holds
    // at most P / L frames and the next output count is bounded by the sizing of setup.
    if (mSourceCirc->getFreeSpace() < sourceLength)
        throw std::runtime_error ("QVRSRC: processSrc(), mSourceCirc not enough free space");
    mSourceCirc->write (mSourceBuffer->getChannels(), 0, sourceLength);

    const int64_t count = outputCountFor (mSourceCirc->getFill());
    if (count < 1)
    {
        *destLength = 0;
        return;
    }
    if (count > mDestBufferLength)
        throw std::runtime_error ("QVRSRC: processSrc(), destLength too big");

    const auto d = static_cast<uint32_t> (count);
    *destLength = d;

    const int64_t branches = std::min<int64_t> (L, count);
    for (int64_t branch = 0; branch < branches; ++branch)
    {
        uint32_t branchTaps = 0;
        bool extracted = false;

        for (uint32_t channel = 0; channel < mNumChannels; ++channel)
        {
            const T* window = mSourceCirc->readWindow (channel);
            T* dest = mDestBuffer->getChannel (channel);

            for (int64_t m = phase + branch; m < phase + count; m += L)
            {
                const int64_t v = ceilDivide (m * M, L);
                if (! extracted)
                {
                    // Every output of a branch has the same phase u, hence the same taps: those
                    // at u, u + L, ... below P, ceil((P - u) / L) of them. (Rounding down would
                    // drop the branch's outermost tap whenever L does not divide P - u.)
                    const int64_t u = L * v - m * M;
                    branchTaps = static_cast<uint32_t> (ceilDivide (int64_t (mNumTaps) - u, L));
                    stridedCopy (branchTaps, mFilter.data() + u, static_cast<int> (L), mPolyphaseTaps.data(), 1);
                    extracted = true;
                }
                vQVR_dotProduct (window + (v - base), mPolyphaseTaps.data(), dest + (m - phase), branchTaps);
            }
        }
    }

    const int64_t consumed = ceilDivide ((phase + count) * M, L) - base;
    mSourceCirc->consume (static_cast<uint32_t> (consumed));
    out.copyFrom (*mDestBuffer, d);

    mSourcePos = static_cast<uint32_t> (base + consumed);
    mDestPos = static_cast<uint32_t> (phase + count);

    // One second of either side spans the same time: fold both counters back together before
    // their products with L and M grow without bound.
    if (mDestPos > mDestSr)
    {
        mSourcePos %= static_cast<uint32_t> (mSourceSr);
        mDestPos %= static_cast<uint32_t> (mDestSr);
    }
}

//==============================================================================
template <typename T>
void QVRSRC<T>::reset()
{
    if (! mSetupSuccess || mConversion == conversionNone)
        return;

    mSourceCirc->reset();
    primeRing();
    mSourcePos = 0;
    mDestPos = 0;
}

template <typename T>
double QVRSRC<T>::getLatency() const
{
    if (! mSetupSuccess || mPhaseMode == minimumPhase || mConversion == conversionNone)
        return 0.0;

    const double halfFilter = (mNumTaps - 1) * 0.5;
    if (mIsFractional)
        return halfFilter / mDownFactor;
    if (mConversion == conversionDown)
        return halfFilter / mRatio;
    return halfFilter;
}

template class QVRSRC<float>;
template class QVRSRC<double>;
