/*
 * Runs real and complex FFTs of one power-of-two length per data object, in float and double.
 * Construction checks the length, then makes the platform setup, the raw buffers and, except for
 * real lengths below 4, a direct plan. A real transform goes through that plan when there is one;
 * otherwise samples are split into the work arrays, transformed there and scaled with the vector
 * kernels. Complex transforms go through the direct object, which exists for every complex length.
 * The free functions follow the same real paths on a data object the caller owns. Work and temp
 * are shared by successive calls, so calls on one object must not overlap.
 */
#include "vector/QVRFFT.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "platform/accelerate/DirectFFT.h"
#include "platform/accelerate/vDSP.h"
#include "vector/QVRVectorFunctions.h"

namespace vQVR_FFT
{
namespace
{
//==============================================================================
// Precision-generic access to the platform. Split records are built from QVRSplitComplex pairs
// on the stack; the platform never writes the records themselves, only their arrays.

DSPSplitComplex record(QVRSplitComplex<float> pair) { return { pair.realp, pair.imagp }; }
DSPDoubleSplitComplex record(QVRSplitComplex<double> pair) { return { pair.realp, pair.imagp }; }

// Read-only inputs travel in the platform's records, whose pointers are not const.
DSPSplitComplex constRecord(const float* re, const float* im) { return { const_cast<float*>(re), const_cast<float*>(im) }; }
DSPDoubleSplitComplex constRecord(const double* re, const double* im) { return { const_cast<double*>(re), const_cast<double*>(im) }; }

// The unnamed pointer is not read; its type picks the float or double overload, so generic code
// can pass a null T pointer.
FFTSetup createSetup(uint32_t log2n, float*) { return vDSP_create_fftsetup(log2n, kFFTRadix2); }
FFTSetupD createSetup(uint32_t log2n, double*) { return vDSP_create_fftsetupD(log2n, kFFTRadix2); }
void destroySetup(FFTSetup setup) { vDSP_destroy_fftsetup(setup); }
void destroySetup(FFTSetupD setup) { vDSP_destroy_fftsetupD(setup); }

/** n interleaved pairs of samples into a split pair: even samples to the real array. */
void deinterleave(const float* in, QVRSplitComplex<float> out, uint32_t pairs)
{
    // The record is const, but the arrays it points to are still written.
    const DSPSplitComplex split = record(out);
    // The interleaved stride counts single values, so 2 steps from one pair to the next, while the
    // split stride is 1. With two pairs, x0 x1 x2 x3 becomes real x0 x2 and imaginary x1 x3.
    vDSP_ctoz(reinterpret_cast<const DSPComplex*>(in), 2, &split, 1, pairs);
}
void deinterleave(const double* in, QVRSplitComplex<double> out, uint32_t pairs)
{
    const DSPDoubleSplitComplex split = record(out);
    vDSP_ctozD(reinterpret_cast<const DSPDoubleComplex*>(in), 2, &split, 1, pairs);
}

void interleave(QVRSplitComplex<float> in, float* out, uint32_t pairs)
{
    const DSPSplitComplex split = record(in);
    // Undoes deinterleave with the same strides: real r0 r1 and imaginary i0 i1 come out as r0 i0
    // r1 i1.
    vDSP_ztoc(&split, 1, reinterpret_cast<DSPComplex*>(out), 2, pairs);
}
void interleave(QVRSplitComplex<double> in, double* out, uint32_t pairs)
{
    const DSPDoubleSplitComplex split = record(in);
    vDSP_ztocD(&split, 1, reinterpret_cast<DSPDoubleComplex*>(out), 2, pairs);
}

// Overwrites work with its own transform, so the caller must have filled the first N/2 values of
// both arrays, and whatever was in temp is lost.
void realInPlace(FFTData<Real, float>& d, FFTDirection direction)
{
    const DSPSplitComplex work = record(d.work);
    const DSPSplitComplex temp = record(d.temp);
    vDSP_fft_zript(d.fftSetup, &work, 1, &temp, d.log2n, direction);
}
void realInPlace(FFTData<Real, double>& d, FFTDirection direction)
{
    const DSPDoubleSplitComplex work = record(d.work);
    const DSPDoubleSplitComplex temp = record(d.temp);
    vDSP_fft_zriptD(d.fftSetup, &work, 1, &temp, d.log2n, direction);
}

// Out of place, so the spectrum is read straight from the caller's arrays without a first copy.
// The const_cast in constRecord depends on this: the in-place form would write to the caller's
// const input.
void realInverseIntoWork(FFTData<Real, float>& d, const float* inReal, const float* inImag)
{
    const DSPSplitComplex in = constRecord(inReal, inImag);
    const DSPSplitComplex work = record(d.work);
    const DSPSplitComplex temp = record(d.temp);
    vDSP_fft_zropt(d.fftSetup, &in, 1, &work, 1, &temp, d.log2n, FFT_INVERSE);
}
void realInverseIntoWork(FFTData<Real, double>& d, const double* inReal, const double* inImag)
{
    const DSPDoubleSplitComplex in = constRecord(inReal, inImag);
    const DSPDoubleSplitComplex work = record(d.work);
    const DSPDoubleSplitComplex temp = record(d.temp);
    vDSP_fft_zroptD(d.fftSetup, &in, 1, &work, 1, &temp, d.log2n, FFT_INVERSE);
}

/** 1/N in the sample type: 1 divided by N converted to T. */
template <typename T>
T reciprocalLength(uint32_t n)
{
    // N is a power of two, so the quotient is exact in both types (N = 8 gives 0.125) and scaling
    // by it adds no rounding of its own, short of underflow.
    return T(1) / static_cast<T>(n);
}

/** Values per temp array: the platform's scratch for every transform of this length. */
uint32_t tempLength(uint32_t n)
{
    // The branches meet at n = 16384, where 4n is 65536. Capping by a test on n also keeps the
    // product in range: 4n would wrap to 0 in 32 bits at n = 2^30.
    return n <= 16384 ? 4 * n : 65536;
}

// The values are left uninitialised. The block comes from malloc, so it must be released with
// std::free, as releaseBuffersAndSetup does.
template <typename T>
T* allocateValues(uint32_t count)
{
    auto* p = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(count)));
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

//==============================================================================
// The transforms, shared by the wrappers and the free functions.

template <typename T>
void forwardReal(FFTData<Real, T>& d, const T* input)
{
    // Treats the N real samples as N/2 complex points, which is the input form of the platform's
    // packed real transform.
    deinterleave(input, d.work, d.N / 2);
    realInPlace(d, FFT_FORWARD);
}

/** The unit-scaled packing: the platform's forward real transform gives twice the DFT. */
template <typename T>
void forwardRealHalved(FFTData<Real, T>& d, const T* input, T* outReal, T* outImag)
{
    // For N = 2 and input 1, 3 the DFT is 4 and -2. Work then holds 8 in real element 0 and -4 in
    // imaginary element 0, and the halving below gives 4 and -2.
    forwardReal(d, input);
    const uint32_t half = d.N / 2;
    vQVR_vsMul(d.work.realp, T(0.5), outReal, half);
    vQVR_vsMul(d.work.imagp, T(0.5), outImag, half);
}

/** A complex transform of the wrappers: through the plan prepared for the callers' layout when
    the arrays match it (scaled here, with the vector kernels), through the copying path
    otherwise. */
template <typename T>
void complexTransform(FFTData<Complex, T>& d, const T* inReal, const T* inImag, T* outReal, T* outImag, bool inverse, T scale)
{
    // A false result means no prepared plan was run for these arrays, so the copying path does the
    // whole job, scale included.
    if (! d.direct->transformPrepared(inReal, inImag, outReal, outImag, inverse))
    {
        d.direct->transform(inReal, inImag, outReal, outImag, inverse, scale);
        return;
    }
    // The prepared plan leaves an unscaled result, so the factor is applied here, in place over
    // all N points; a factor of 1 skips both passes.
    if (scale != T(1))
    {
        vQVR_vsMul(outReal, scale, outReal, d.N);
        vQVR_vsMul(outImag, scale, outImag, d.N);
    }
}

/** N times the signal of a unit-scaled packed spectrum. */
template <typename T>
void inverseRealRaw(FFTData<Real, T>& d, const T* inReal, const T* inImag, T* output)
{
    // For N = 2, a DC of 4 and a Nyquist term of -2 give 4 - 2 = 2 and 4 + 2 = 6, twice the signal
    // 1, 3.
    realInverseIntoWork(d, inReal, inImag);
    interleave(d.work, output, d.N / 2);
}
} // namespace

//==============================================================================
// FFTData

template <DataType D, typename T>
FFTData<D, T>::FFTData(uint32_t length)
{
    // A length of 0 is no power of two: its logarithm has no integer value to plan for.
    uint32_t v = length - 1;
    // Copies the highest set bit of length - 1 into every lower bit, so adding 1 gives the
    // smallest power of two not below length. Length 6: 5 (101) becomes 7, giving 8, which differs
    // from 6 and is refused. Length 8: 7 stays 7 and gives 8, accepted. Length 0 wraps to all ones
    // and back to 0, which would match, hence its separate test. Length 1 passes with a logarithm
    // of 0.
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    const uint32_t nextPowerOfTwo = v + 1;
    if (length == 0 || nextPowerOfTwo != length)
        throw std::runtime_error("vQVR_FFT: FFT length is not a power of two");
    // The cast truncates, so this relies on std::log2 giving the whole number for a power of two.
    this->log2n = static_cast<uint32_t>(std::log2(static_cast<double>(length)));
    this->N = nextPowerOfTwo;

    // A constructor that throws does not get its destructor run, so the raw buffers and the setup
    // must be released by the handler below. Members with destructors of their own, such as
    // scratch, clean up after themselves.
    try
    {
        if constexpr (D == Real)
            scratch = QVRArray<T>(length, true);
        fftSetup = createSetup(this->log2n, static_cast<T*>(nullptr));
        if (fftSetup == nullptr)
            throw std::bad_alloc();
        const uint32_t tempValues = tempLength(this->N);
        this->temp.realp = allocateValues<T>(tempValues);
        this->temp.imagp = allocateValues<T>(tempValues);
        // N = 8 gives 10 values and N = 1 gives 2, so the arrays are non-empty even where N/2 is
        // 0. The real transforms here fill N/2 values of each.
        const uint32_t workValues = (this->N & ~uint32_t(1)) + 2;
        this->work.realp = allocateValues<T>(workValues);
        this->work.imagp = allocateValues<T>(workValues);
        if constexpr (D == Real)
        {
            // Shorter real lengths leave direct null, which is what every real transform tests
            // before choosing its path.
            if (length >= 4)
                direct = std::make_unique<qvr::accelerate::DirectRealFFT<T>>(length);
        }
        else
        {
            // Made for every complex length, so complexTransform and prepare can use direct
            // without a null test.
            direct = std::make_unique<qvr::accelerate::DirectComplexFFT<T>>(length);
        }
    }
    catch (...)
    {
        releaseBuffersAndSetup();
        throw;
    }
}

template <DataType D, typename T>
FFTData<D, T>::~FFTData()
{
    releaseBuffersAndSetup();
}

// Serves both the destructor and a constructor that failed part-way, so any member may still be
// null: std::free accepts null and the setup is tested. Clearing the fields afterwards leaves no
// dangling pointers behind.
template <DataType D, typename T>
void FFTData<D, T>::releaseBuffersAndSetup() noexcept
{
    std::free(this->work.realp);
    std::free(this->work.imagp);
    std::free(this->temp.realp);
    std::free(this->temp.imagp);
    direct.reset();
    this->work = {};
    this->temp = {};
    if (fftSetup != nullptr)
        destroySetup(fftSetup);
    fftSetup = nullptr;
}

template <DataType D, typename T>
void FFTData<D, T>::init(uint32_t k)
{
    // The new setup is made before the old one is destroyed, so a failure leaves the object
    // usable. The platform transforms here still run with log2n, and a setup serves lengths up to
    // the one it was made for, so k must not be below log2n. The direct plans are not rebuilt.
    const auto replacement = createSetup(k, static_cast<T*>(nullptr));
    if (replacement == nullptr)
        throw std::bad_alloc();
    if (fftSetup != nullptr)
        destroySetup(fftSetup);
    fftSetup = replacement;
}

//==============================================================================
// Fwd_RtoC


template <typename T>
Fwd_RtoC<T>::Fwd_RtoC(uint32_t length) : fftData(std::make_unique<FFTData<Real, T>>(length))
{
}

template <typename T>
void Fwd_RtoC<T>::execute(const T* input, T* outReal, T* outImag)
{
    if (fftData->direct != nullptr)
        fftData->direct->forward(input, outReal, outImag, T(1));
    else
        forwardRealHalved(*fftData, input, outReal, outImag);
}

template <typename T>
void Fwd_RtoC<T>::executeRaw(const T* input, T* outReal, T* outImag)
{
    execute(input, outReal, outImag);
}

template <typename T>
void Fwd_RtoC<T>::executeTrue(const T* input, T* outReal, T* outImag)
{
    // The direct plan takes the factor with the transform; the fallback applies it in a second
    // pass over its finished output. For N = 2 and input 1, 3 the fallback's 4 and -2 become 2 and
    // -1.
    const T scale = reciprocalLength<T>(fftData->N);
    if (fftData->direct != nullptr)
    {
        fftData->direct->forward(input, outReal, outImag, scale);
        return;
    }
    forwardRealHalved(*fftData, input, outReal, outImag);
    const uint32_t half = fftData->N / 2;
    vQVR_vsMul(outReal, scale, outReal, half);
    vQVR_vsMul(outImag, scale, outImag, half);
}

template <typename T>
void Fwd_RtoC<T>::execute(const T* input)
{
    // Takes the platform path even when a direct plan exists, because the caller reads the result
    // from work. Its N/2 values per array must be used before another transform on this object
    // overwrites them.
    forwardReal(*fftData, input);
}

template <typename T>
T Fwd_RtoC<T>::getScale(Scaling scaling) const
{
    return scaling == ScaleInverse ? T(1) : reciprocalLength<T>(fftData->N);
}

//==============================================================================
// Inv_CtoR

template <typename T>
Inv_CtoR<T>::Inv_CtoR(uint32_t length) : fftData(std::make_unique<FFTData<Real, T>>(length))
{
}

template <typename T>
void Inv_CtoR<T>::execute(const T* inReal, const T* inImag, T* output)
{
    if (fftData->direct != nullptr)
    {
        // The direct plan applies 1/N itself, whereas the fallback below scales all N output
        // samples after the transform.
        fftData->direct->inverse(inReal, inImag, output, reciprocalLength<T>(fftData->N));
        return;
    }
    inverseRealRaw(*fftData, inReal, inImag, output);
    vQVR_vsMul(output, reciprocalLength<T>(fftData->N), output, fftData->N);
}

template <typename T>
void Inv_CtoR<T>::executeRaw(const T* inReal, const T* inImag, T* output)
{
    if (fftData->direct != nullptr)
        fftData->direct->inverse(inReal, inImag, output, T(1));
    else
        inverseRealRaw(*fftData, inReal, inImag, output);
}

template <typename T>
void Inv_CtoR<T>::executeTrue(const T* inReal, const T* inImag, T* output)
{
    // The 1/N was already applied by the forward executeTrue. For N = 2, its 2 and -1 come back as
    // 2 - 1 = 1 and 2 + 1 = 3, the original samples.
    executeRaw(inReal, inImag, output);
}

template <typename T>
void Inv_CtoR<T>::execute(const T* packedInterleaved, T* output)
{
    FFTData<Real, T>& d = *fftData;
    // For N = 4 the values DC, Nyquist, re1, im1 become real DC, re1 and imaginary Nyquist, im1,
    // the packing the platform expects. The input is read in full before output is written, so
    // both may be the same array.
    deinterleave(packedInterleaved, d.work, d.N / 2);
    // Work already holds a private copy of the spectrum, so the in-place transform can overwrite
    // it.
    realInPlace(d, FFT_INVERSE);
    interleave(d.work, output, d.N / 2);
    vQVR_vsMul(output, reciprocalLength<T>(d.N), output, d.N);
}

template <typename T>
T Inv_CtoR<T>::getScale(Scaling scaling) const
{
    return scaling == ScaleInverse ? reciprocalLength<T>(fftData->N) : T(1);
}

//==============================================================================
// Fwd_CtoC and Inv_CtoC

template <typename T>
Fwd_CtoC<T>::Fwd_CtoC(uint32_t length)
    : fftData(std::make_unique<FFTData<Complex, T>>(length))
{
}

template <typename T>
void Fwd_CtoC<T>::execute(const T* inReal, const T* inImag, T* outReal, T* outImag)
{
    // The plain forward DFT carries no factor, so execute and executeRaw make the same call.
    complexTransform(*fftData, inReal, inImag, outReal, outImag, false, T(1));
}

template <typename T>
void Fwd_CtoC<T>::executeRaw(const T* inReal, const T* inImag, T* outReal, T* outImag)
{
    complexTransform(*fftData, inReal, inImag, outReal, outImag, false, T(1));
}

template <typename T>
void Fwd_CtoC<T>::executeTrue(const T* inReal, const T* inImag, T* outReal, T* outImag)
{
    complexTransform(*fftData, inReal, inImag, outReal, outImag, false, reciprocalLength<T>(fftData->N));
}

template <typename T>
T Fwd_CtoC<T>::getScale(Scaling scaling) const
{
    return scaling == ScaleInverse ? T(1) : reciprocalLength<T>(fftData->N);
}

template <typename T>
bool Fwd_CtoC<T>::prepare(const T* inReal, const T* inImag, T* outReal, T* outImag)
{
    // The last argument selects the forward direction. The plan belongs to this wrapper's data
    // object, so an Inv_CtoC needs its own prepare.
    return fftData->direct->prepare(inReal, inImag, outReal, outImag, false);
}

template <typename T>
Inv_CtoC<T>::Inv_CtoC(uint32_t length)
    : fftData(std::make_unique<FFTData<Complex, T>>(length))
{
}

template <typename T>
void Inv_CtoC<T>::execute(const T* inReal, const T* inImag, T* outReal, T* outImag)
{
    // Only this inverse form passes 1/N; executeRaw and executeTrue pass 1, so executeTrue suits
    // spectra already divided by N.
    complexTransform(*fftData, inReal, inImag, outReal, outImag, true, reciprocalLength<T>(fftData->N));
}

template <typename T>
void Inv_CtoC<T>::executeRaw(const T* inReal, const T* inImag, T* outReal, T* outImag)
{
    complexTransform(*fftData, inReal, inImag, outReal, outImag, true, T(1));
}

template <typename T>
void Inv_CtoC<T>::executeTrue(const T* inReal, const T* inImag, T* outReal, T* outImag)
{
    complexTransform(*fftData, inReal, inImag, outReal, outImag, true, T(1));
}

template <typename T>
T Inv_CtoC<T>::getScale(Scaling scaling) const
{
    return scaling == ScaleInverse ? reciprocalLength<T>(fftData->N) : T(1);
}

template <typename T>
bool Inv_CtoC<T>::prepare(const T* inReal, const T* inImag, T* outReal, T* outImag)
{
    return fftData->direct->prepare(inReal, inImag, outReal, outImag, true);
}

//==============================================================================

namespace
{
// The data object is borrowed and must not be null. Real lengths below 4 have no direct plan and
// take the platform path here too.
template <typename T>
void forwardFree(FFTData<Real, T>* data, const T* input, T* outReal, T* outImag)
{
    if (data->direct != nullptr)
        data->direct->forward(input, outReal, outImag, T(1));
    else
        forwardRealHalved(*data, input, outReal, outImag);
}

template <typename T>
void inverseFree(FFTData<Real, T>* data, const T* inReal, const T* inImag, T* output)
{
    // The factor 1 matches the fallback, which does not scale either, so both paths return N times
    // the signal.
    if (data->direct != nullptr)
        data->direct->inverse(inReal, inImag, output, T(1));
    else
        inverseRealRaw(*data, inReal, inImag, output);
}
} // namespace

void Fwd_RtoC_execute(FFTData<Real, float>* data, const float* input, float* outReal, float* outImag)
{
    forwardFree(data, input, outReal, outImag);
}
void Fwd_RtoC_execute(FFTData<Real, double>* data, const double* input, double* outReal, double* outImag)
{
    forwardFree(data, input, outReal, outImag);
}
void Inv_CtoR_execute(FFTData<Real, float>* data, const float* inReal, const float* inImag, float* output)
{
    inverseFree(data, inReal, inImag, output);
}
void Inv_CtoR_execute(FFTData<Real, double>* data, const double* inReal, const double* inImag, double* output)
{
    inverseFree(data, inReal, inImag, output);
}

// The member templates are defined in this source file and the header declares these
// instantiations extern, so other sources link against the ones listed here. Another sample type
// would need its own line here as well as platform overloads.
template class FFTData<Real, float>;
template class FFTData<Real, double>;
template class FFTData<Complex, float>;
template class FFTData<Complex, double>;
template class Fwd_RtoC<float>;
template class Fwd_RtoC<double>;
template class Inv_CtoR<float>;
template class Inv_CtoR<double>;
template class Fwd_CtoC<float>;
template class Fwd_CtoC<double>;
template class Inv_CtoC<float>;
template class Inv_CtoC<double>;
} // namespace vQVR_FFT
