#pragma once
// Radix-2 FFTs for power-of-two lengths in float and double, on the platform's split-complex FFT.
//
// A data object (FFTData) holds everything one length needs: the length and its base-2
// logarithm, the platform setup, and preallocated work and scratch buffers, so a transform
// allocates nothing. Four wrappers own one data object each and run one kind of transform, each
// through an FFTW plan made once for its own layout (platform/accelerate/DirectFFT.h), so FFTW
// reads the callers' real arrays in place; the complex wrappers copy the split halves unless
// prepared for the callers' layout:
//   Fwd_RtoC  N real samples  -> packed half spectrum (N/2 real and N/2 imaginary values)
//   Inv_CtoR  packed half spectrum -> N real samples
//   Fwd_CtoC, Inv_CtoC  N complex points on split arrays, forward and inverse.
// With X[k] = sum of x[n] e^(-2 pi i k n / N), the packed half spectrum holds X[0] (DC) in real
// element 0, the real Nyquist term X[N/2] in imaginary element 0, and X[k] in element k of both
// arrays for 0 < k < N/2.
//
// Scaling conventions: execute gives the plain DFT forward and the inverse DFT with 1/N, so a
// forward then inverse execute returns the input; executeRaw normalises neither way (the pair
// returns N times the input); executeTrue gives the DFT divided by N forward and no 1/N inverse.
// getScale reports the factor 1/N or 1 that a direction carries.
//
// The DSP engine builds FFTData objects itself and runs the platform transforms on their fields,
// so the field order of FFTDataBase and FFTData is part of the interface.
//
// Threads: construction allocates and plans (message thread or worker); transforms allocate
// nothing and take no lock (audio thread). One thread at a time per data object or wrapper.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/accelerate/vDSPTypes.h"
#include "vector/QVRArray.h"
#include "vector/QVRVectorTypes.h"

namespace qvr::accelerate
{
template <typename T>
class DirectRealFFT;
template <typename T>
class DirectComplexFFT;
} // namespace qvr::accelerate

namespace vQVR_FFT
{
/** The data layout of an FFTData: real-data or complex transforms. */
enum DataType
{
    Real = 0,
    Complex = 1
};

/** Which direction getScale attributes the 1/N to; any value but ScaleInverse is ScaleForward. */
enum Scaling
{
    ScaleForward = 0,
    ScaleInverse = 1
};

/** The platform's setup handle for the sample type. */
template <typename T>
using PlatformSetup = std::conditional_t<std::is_same_v<T, float>, FFTSetup, FFTSetupD>;

/** Length and buffers shared by both data layouts. Releases nothing itself. */
template <typename T>
class FFTDataBase
{
public:
    virtual ~FFTDataBase() = default;

    uint32_t log2n = 0;             ///< base-2 logarithm of the length
    uint32_t N = 0;                 ///< the length: real samples (Real) or complex points (Complex)
    QVRSplitComplex<T> work {};     ///< the real transforms' data buffer: (N rounded down to even) + 2 values per array
    QVRSplitComplex<T> temp {};     ///< the platform's scratch: 4N values per array up to N = 16384, else 65536

protected:
    FFTDataBase() = default;
};

/** Everything one transform length needs. Created with new (or owned by a wrapper) and never
    copied. */
template <DataType D, typename T>
class FFTData : public FFTDataBase<T>
{
public:
    /** Throws std::runtime_error "vQVR_FFT: FFT length is not a power of two" for a length that is
        not a power of two (0 included), std::bad_alloc when a buffer or the platform setup cannot
        be made; nothing is left allocated then. Message thread or worker. */
    explicit FFTData(uint32_t length);
    ~FFTData() override;

    FFTData(const FFTData&) = delete;
    FFTData& operator=(const FFTData&) = delete;

    /** Replaces the setup with one for 2^k points, releasing the old one; the length and buffers
        are unchanged. Throws std::bad_alloc, keeping the old setup, when the new one cannot be
        made. Message thread or worker. */
    void init(uint32_t k);

    struct NoScratch
    {
    };

    PlatformSetup<T> fftSetup = nullptr; ///< radix-2 setup for log2n
    /** Real data only: N zeroed values, owned, unused by the transforms here. */
    [[no_unique_address]] std::conditional_t<D == Real, QVRArray<T>, NoScratch> scratch;
    /** The FFTW plans of the wrappers' layouts (null for real lengths below 4, which keep the
        platform path). */
    std::unique_ptr<std::conditional_t<D == Real, qvr::accelerate::DirectRealFFT<T>, qvr::accelerate::DirectComplexFFT<T>>> direct;

private:
    void releaseBuffersAndSetup() noexcept;
};

//==============================================================================
// The wrappers. Their transforms leave the inputs unchanged and run on the audio thread.

/** Forward real transform: N real samples to the packed half spectrum. */
template <typename T>
class Fwd_RtoC
{
public:
    explicit Fwd_RtoC(uint32_t length);

    /** The plain DFT, packed. */
    void execute(const T* input, T* outReal, T* outImag);
    /** The same as execute (the real forward transform normalises only the platform's factor 2). */
    void executeRaw(const T* input, T* outReal, T* outImag);
    /** The DFT divided by N, packed. */
    void executeTrue(const T* input, T* outReal, T* outImag);
    /** Leaves twice the packed spectrum (the platform's scale) in fftData->work. */
    void execute(const T* input);
    /** 1/N for ScaleForward (and any value but ScaleInverse), 1 for ScaleInverse. */
    T getScale(Scaling scaling) const;

    std::unique_ptr<FFTData<Real, T>> fftData;
};

/** Inverse real transform: the packed half spectrum to N real samples. */
template <typename T>
class Inv_CtoR
{
public:
    explicit Inv_CtoR(uint32_t length);

    /** The inverse DFT with 1/N: a unit-scaled spectrum gives back its signal. */
    void execute(const T* inReal, const T* inImag, T* output);
    /** N times the signal. */
    void executeRaw(const T* inReal, const T* inImag, T* output);
    /** The inverse DFT without 1/N, for spectra that executeTrue scaled by 1/N. */
    void executeTrue(const T* inReal, const T* inImag, T* output);
    /** As execute, with the packed half spectrum interleaved in N values (real then imaginary
        part of each element; element 0 holds DC and Nyquist). */
    void execute(const T* packedInterleaved, T* output);
    /** 1 for ScaleForward (and any value but ScaleInverse), 1/N for ScaleInverse. */
    T getScale(Scaling scaling) const;

    std::unique_ptr<FFTData<Real, T>> fftData;
};

/** Forward complex transform of N points on split arrays. */
template <typename T>
class Fwd_CtoC
{
public:
    explicit Fwd_CtoC(uint32_t length);

    /** The plain DFT. */
    void execute(const T* inReal, const T* inImag, T* outReal, T* outImag);
    /** The plain DFT. */
    void executeRaw(const T* inReal, const T* inImag, T* outReal, T* outImag);
    /** The DFT divided by N. */
    void executeTrue(const T* inReal, const T* inImag, T* outReal, T* outImag);
    /** 1/N for ScaleForward (and any value but ScaleInverse), 1 for ScaleInverse. */
    T getScale(Scaling scaling) const;
    /** Plans for arrays laid out as these (each imaginary half as far from its real half, the
        same alignments, in place or not): later transforms of such arrays run FFTW on them with
        no copy, others as before. False where the copying path stays faster (long float
        transforms), which then serves every layout. Neither reads nor writes the arrays. Message
        thread or worker; throws std::bad_alloc. */
    bool prepare(const T* inReal, const T* inImag, T* outReal, T* outImag);

    std::unique_ptr<FFTData<Complex, T>> fftData;
};

/** Inverse complex transform of N points on split arrays. */
template <typename T>
class Inv_CtoC
{
public:
    explicit Inv_CtoC(uint32_t length);

    /** The inverse DFT with 1/N. */
    void execute(const T* inReal, const T* inImag, T* outReal, T* outImag);
    /** The inverse DFT without 1/N. */
    void executeRaw(const T* inReal, const T* inImag, T* outReal, T* outImag);
    /** The inverse DFT without 1/N. */
    void executeTrue(const T* inReal, const T* inImag, T* outReal, T* outImag);
    /** 1 for ScaleForward (and any value but ScaleInverse), 1/N for ScaleInverse. */
    T getScale(Scaling scaling) const;
    /** As Fwd_CtoC::prepare, for the inverse transform. */
    bool prepare(const T* inReal, const T* inImag, T* outReal, T* outImag);

    std::unique_ptr<FFTData<Complex, T>> fftData;
};

/** Fwd_RtoC's execute on a data object of its own. Audio thread. */
void Fwd_RtoC_execute(FFTData<Real, float>* data, const float* input, float* outReal, float* outImag);
void Fwd_RtoC_execute(FFTData<Real, double>* data, const double* input, double* outReal, double* outImag);
/** Inv_CtoR's executeRaw (no scaling: N times the signal) on a data object of its own. Audio thread. */
void Inv_CtoR_execute(FFTData<Real, float>* data, const float* inReal, const float* inImag, float* output);
void Inv_CtoR_execute(FFTData<Real, double>* data, const double* inReal, const double* inImag, double* output);

extern template class FFTData<Real, float>;
extern template class FFTData<Real, double>;
extern template class FFTData<Complex, float>;
extern template class FFTData<Complex, double>;
extern template class Fwd_RtoC<float>;
extern template class Fwd_RtoC<double>;
extern template class Inv_CtoR<float>;
extern template class Inv_CtoR<double>;
extern template class Fwd_CtoC<float>;
extern template class Fwd_CtoC<double>;
extern template class Inv_CtoC<float>;
extern template class Inv_CtoC<double>;
} // namespace vQVR_FFT
