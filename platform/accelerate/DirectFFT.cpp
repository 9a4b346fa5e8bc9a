#include "platform/accelerate/DirectFFT.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <cstring>
#include <fftw3.h>
#include <mutex>
#include <numbers>
#include <utility>
#include <cmath>
#include <new>

#include "platform/accelerate/DirectFFTWide.h"
#include "platform/accelerate/FFTWPlanner.h"

namespace qvr::accelerate
{
namespace
{
template <typename T>
struct Api;

template <>
struct Api<double>
{
    using Plan = fftw_plan;
    using Complex = fftw_complex;
    static double* allocateReal (size_t n) { return fftw_alloc_real (n); }
    static Complex* allocateComplex (size_t n) { return fftw_alloc_complex (n); }
    static void release (void* p) { fftw_free (p); }
    static Plan split (int n, double* ri, double* ii, double* ro, double* io)
    {
        fftw_iodim dim { n, 1, 1 };
        return fftw_plan_guru_split_dft (1, &dim, 0, nullptr, ri, ii, ro, io, FFTW_ESTIMATE);
    }
    static void executeSplit (Plan p, double* ri, double* ii, double* ro, double* io) { fftw_execute_split_dft (p, ri, ii, ro, io); }
    static Plan interleaved (int n, Complex* in, Complex* out) { return fftw_plan_dft_1d (n, in, out, FFTW_FORWARD, FFTW_ESTIMATE); }
    static Plan complexPlan (int n, Complex* in, Complex* out, int sign) { return fftw_plan_dft_1d (n, in, out, sign, FFTW_ESTIMATE); }
    static void executeComplex (Plan p, Complex* in, Complex* out) { fftw_execute_dft (p, in, out); }
    static void execute (Plan p) { fftw_execute (p); }
    static void destroy (Plan p) { fftw_destroy_plan (p); }
    static double cost (Plan p) { return fftw_estimate_cost (p); }
    static int alignmentOf (const double* p) { return fftw_alignment_of (const_cast<double*> (p)); }
};

template <>
struct Api<float>
{
    using Plan = fftwf_plan;
    using Complex = fftwf_complex;
    static float* allocateReal (size_t n) { return fftwf_alloc_real (n); }
    static Complex* allocateComplex (size_t n) { return fftwf_alloc_complex (n); }
    static void release (void* p) { fftwf_free (p); }
    static Plan split (int n, float* ri, float* ii, float* ro, float* io)
    {
        fftwf_iodim dim { n, 1, 1 };
        return fftwf_plan_guru_split_dft (1, &dim, 0, nullptr, ri, ii, ro, io, FFTW_ESTIMATE);
    }
    static void executeSplit (Plan p, float* ri, float* ii, float* ro, float* io) { fftwf_execute_split_dft (p, ri, ii, ro, io); }
    static Plan interleaved (int n, Complex* in, Complex* out) { return fftwf_plan_dft_1d (n, in, out, FFTW_FORWARD, FFTW_ESTIMATE); }
    static Plan complexPlan (int n, Complex* in, Complex* out, int sign) { return fftwf_plan_dft_1d (n, in, out, sign, FFTW_ESTIMATE); }
    static void executeComplex (Plan p, Complex* in, Complex* out) { fftwf_execute_dft (p, in, out); }
    static void execute (Plan p) { fftwf_execute (p); }
    static void destroy (Plan p) { fftwf_destroy_plan (p); }
    static double cost (Plan p) { return fftwf_estimate_cost (p); }
    static int alignmentOf (const float* p) { return fftwf_alignment_of (const_cast<float*> (p)); }
};
} // namespace

//==============================================================================
// The real transforms as complex transforms of half the length: the N real samples are N / 2
// complex points z[n] = x[2n] + i x[2n + 1], and one pass over Z = DFT(z) gives the packed half
// spectrum (the textbook split of a real DFT into its even and odd samples): with
// E[k] = (Z[k] + conj Z[N/2 - k]) / 2, O[k] = -i (Z[k] - conj Z[N/2 - k]) / 2 and W = e^(-2 pi i / N),
//     X[k] = E[k] + W^k O[k],    X[N/2 - k] = conj(E[k] - W^k O[k]).
// FFTW's own real-to-complex plans make the same pass inside, but into its interleaved half
// spectrum, which the packed split layout would then cost a second pass to rearrange; here the
// pass writes the packed arrays directly, the scale folded in. The inverse runs it backwards.

namespace
{
#include "platform/accelerate/DirectFFTPasses.inl"

using qvr::accelerate::widePackedToHalfSpectrum;
using qvr::accelerate::wideHalfSpectrumToPacked;

const bool hasWideLanes = __builtin_cpu_supports ("avx2");

/** Z = DFT(z) to the packed half spectrum times scale, four lanes of double or eight of float on
    processors with AVX2 (DirectFFTWide.cpp), else two or four; the same bits either way. */
template <typename T>
void toPacked (const T* z, const T* wr, const T* wi, T* outReal, T* outImag, uint32_t n, T scale)
{
    if (hasWideLanes)
        wideHalfSpectrumToPacked (z, wr, wi, outReal, outImag, n, scale);
    else
        halfSpectrumToPacked<16> (z, wr, wi, outReal, outImag, n, scale);
}

/** The packed half spectrum times scale to 2 Z, as wide as toPacked. */
template <typename T>
void fromPacked (const T* inReal, const T* inImag, const T* wr, const T* wi, T* z, uint32_t n, T scale)
{
    if (hasWideLanes)
        widePackedToHalfSpectrum (inReal, inImag, wr, wi, z, n, scale);
    else
        packedToHalfSpectrum<16> (inReal, inImag, wr, wi, z, n, scale);
}
} // namespace

template <typename T>
struct DirectRealFFT<T>::Plans
{
    using A = Api<T>;
    T* samples = nullptr;                    ///< aligned N samples: the planning arrays and the fallback
    typename A::Complex* spectrum = nullptr; ///< N / 2 points: Z
    T* twiddles = nullptr;                   ///< W^k for k <= N / 4: real parts, then imaginary parts
    typename A::Plan forward = nullptr;      ///< N / 2 points, samples to spectrum
    typename A::Plan backward = nullptr;     ///< N / 2 points, spectrum to samples, positive exponent

    ~Plans()
    {
        {
            const std::lock_guard lock (fftwPlannerMutex());
            if (forward != nullptr)
                A::destroy (forward);
            if (backward != nullptr)
                A::destroy (backward);
        }
        A::release (samples);
        A::release (spectrum);
        A::release (twiddles);
    }
};

template <typename T>
DirectRealFFT<T>::DirectRealFFT (uint32_t length) : n (length), plans (new Plans)
{
    using A = Api<T>;
    const uint32_t quarter = n / 4;
    plans->samples = A::allocateReal (n);
    plans->spectrum = A::allocateComplex (n / 2);
    plans->twiddles = A::allocateReal (2 * (size_t (quarter) + 1));
    if (plans->samples != nullptr && plans->spectrum != nullptr && plans->twiddles != nullptr)
    {
        for (uint32_t k = 0; k <= quarter; ++k)
        {
            const double angle = 2.0 * std::numbers::pi * double (k) / double (n);
            plans->twiddles[k] = static_cast<T> (std::cos (angle));
            plans->twiddles[quarter + 1 + k] = static_cast<T> (-std::sin (angle));
        }
        auto* points = reinterpret_cast<typename A::Complex*> (plans->samples);
        const std::lock_guard lock (fftwPlannerMutex());
        plans->forward = A::complexPlan ((int) n / 2, points, plans->spectrum, FFTW_FORWARD);
        plans->backward = A::complexPlan ((int) n / 2, plans->spectrum, points, FFTW_BACKWARD);
    }
    if (plans->forward == nullptr || plans->backward == nullptr)
    {
        delete plans;
        throw std::bad_alloc();
    }
}

template <typename T>
DirectRealFFT<T>::~DirectRealFFT()
{
    delete plans;
}

template <typename T>
void DirectRealFFT<T>::forward (const T* input, T* outReal, T* outImag, T scale) noexcept
{
    using A = Api<T>;
    // An out-of-place complex plan leaves its input alone: the caller's samples serve as they
    // are when their alignment is the planned one.
    const T* samples = input;
    if (A::alignmentOf (input) != A::alignmentOf (plans->samples))
    {
        std::copy_n (input, n, plans->samples);
        samples = plans->samples;
    }
    A::executeComplex (plans->forward, reinterpret_cast<typename A::Complex*> (const_cast<T*> (samples)), plans->spectrum);

    const uint32_t quarter = n / 4;
    const T* w = plans->twiddles;
    toPacked (&plans->spectrum[0][0], w, w + quarter + 1, outReal, outImag, n, scale);
}

template <typename T>
void DirectRealFFT<T>::inverse (const T* inReal, const T* inImag, T* output, T scale) noexcept
{
    using A = Api<T>;
    const uint32_t quarter = n / 4;
    const T* w = plans->twiddles;
    fromPacked (inReal, inImag, w, w + quarter + 1, &plans->spectrum[0][0], n, scale);

    if (A::alignmentOf (output) == A::alignmentOf (plans->samples))
    {
        A::executeComplex (plans->backward, plans->spectrum, reinterpret_cast<typename A::Complex*> (output));
        return;
    }
    A::executeComplex (plans->backward, plans->spectrum, reinterpret_cast<typename A::Complex*> (plans->samples));
    std::copy_n (plans->samples, n, output);
}

//==============================================================================
namespace
{
/** Values between the end of one of DirectComplexFFT's own arrays and the start of the next. */
constexpr size_t blockPadding = 16;

/** What a split plan's new-array execution needs to match: the distance from each real half to
    its imaginary half, the four alignments and whether it runs in place (FFTW's conditions). */
template <typename T>
struct SplitLayout
{
    std::ptrdiff_t inDistance = 0;
    std::ptrdiff_t outDistance = 0;
    int alignments[4] = {};
    bool inPlace = false;

    SplitLayout() = default;
    SplitLayout (const T* ri, const T* ii, const T* ro, const T* io)
        : inDistance (reinterpret_cast<std::intptr_t> (ii) - reinterpret_cast<std::intptr_t> (ri)),
          outDistance (reinterpret_cast<std::intptr_t> (io) - reinterpret_cast<std::intptr_t> (ro)),
          alignments { Api<T>::alignmentOf (ri), Api<T>::alignmentOf (ii), Api<T>::alignmentOf (ro), Api<T>::alignmentOf (io) },
          inPlace (ri == ro && ii == io)
    {
    }

    bool operator== (const SplitLayout& other) const
    {
        return inDistance == other.inDistance && outDistance == other.outDistance && inPlace == other.inPlace
               && std::equal (std::begin (alignments), std::end (alignments), std::begin (other.alignments));
    }
};
} // namespace

template <typename T>
struct DirectComplexFFT<T>::Plans
{
    using A = Api<T>;
    /** Split: input real, input imaginary, output real, output imaginary, n values each,
        `stride` apart. Interleaved: n input points, then n output points from 2 stride on. */
    T* block = nullptr;
    size_t stride = 0;
    typename A::Plan plan = nullptr;
    bool split = true;
    /** The plan prepared for the callers' layout (forward DFT of the halves as FFTW sees them,
        already swapped for an inverse), or null. */
    typename A::Plan prepared = nullptr;
    SplitLayout<T> preparedLayout;

    ~Plans()
    {
        if (plan != nullptr || prepared != nullptr)
        {
            const std::lock_guard lock (fftwPlannerMutex());
            if (plan != nullptr)
                A::destroy (plan);
            if (prepared != nullptr)
                A::destroy (prepared);
        }
        A::release (block);
    }
};

template <typename T>
DirectComplexFFT<T>::DirectComplexFFT (uint32_t length) : n (length), plans (new Plans)
{
    using A = Api<T>;
    plans->stride = n + blockPadding;
    plans->block = A::allocateReal (4 * size_t (plans->stride));
    if (plans->block != nullptr)
    {
        // Both layouts cost the same copies; FFTW's own estimate picks the faster transform. The
        // four arrays sit a little more than n apart: at a power-of-two distance the halves'
        // elements share cache sets, which costs a long split transform half its speed again.
        T* b = plans->block;
        const size_t d = plans->stride;
        auto* c = reinterpret_cast<typename A::Complex*> (b);
        const std::lock_guard lock (fftwPlannerMutex());
        const auto split = A::split ((int) n, b, b + d, b + 2 * d, b + 3 * d);
        const auto interleaved = A::interleaved ((int) n, c, c + d);
        if (split != nullptr && (interleaved == nullptr || A::cost (split) <= A::cost (interleaved)))
        {
            plans->plan = split;
            if (interleaved != nullptr)
                A::destroy (interleaved);
        }
        else if (interleaved != nullptr)
        {
            plans->plan = interleaved;
            plans->split = false;
            if (split != nullptr)
                A::destroy (split);
        }
    }
    if (plans->plan == nullptr)
    {
        delete plans;
        throw std::bad_alloc();
    }
}

template <typename T>
DirectComplexFFT<T>::~DirectComplexFFT()
{
    delete plans;
}

template <typename T>
void DirectComplexFFT<T>::transform (const T* inReal, const T* inImag, T* outReal, T* outImag, bool inverse,
                                     T scale) noexcept
{
    // The plans compute the forward DFT; the inverse is the forward DFT of the input with its
    // halves swapped, its output's halves swapped back.
    const T* re = inverse ? inImag : inReal;
    const T* im = inverse ? inReal : inImag;
    T* toRe = inverse ? outImag : outReal;
    T* toIm = inverse ? outReal : outImag;
    T* b = plans->block;

    if (transformPrepared (inReal, inImag, outReal, outImag, inverse))
    {
        if (scale != T (1))
            for (uint32_t k = 0; k < n; ++k)
            {
                toRe[k] *= scale;
                toIm[k] *= scale;
            }
        return;
    }

    const size_t d = plans->stride;
    if (! plans->split)
    {
        auto* c = reinterpret_cast<typename Api<T>::Complex*> (b);
        for (uint32_t k = 0; k < n; ++k)
        {
            c[k][0] = re[k];
            c[k][1] = im[k];
        }
        Api<T>::execute (plans->plan);
        const auto* out = c + d;
        for (uint32_t k = 0; k < n; ++k)
        {
            toRe[k] = out[k][0] * scale;
            toIm[k] = out[k][1] * scale;
        }
        return;
    }

    std::memcpy (b, re, sizeof (T) * n);
    std::memcpy (b + d, im, sizeof (T) * n);
    Api<T>::execute (plans->plan);
    if (scale == T (1))
    {
        std::memcpy (toRe, b + 2 * d, sizeof (T) * n);
        std::memcpy (toIm, b + 3 * d, sizeof (T) * n);
        return;
    }
    for (uint32_t k = 0; k < n; ++k)
    {
        toRe[k] = b[2 * d + k] * scale;
        toIm[k] = b[3 * d + k] * scale;
    }
}

template <typename T>
bool DirectComplexFFT<T>::transformPrepared (const T* inReal, const T* inImag, T* outReal, T* outImag, bool inverse) noexcept
{
    const T* re = inverse ? inImag : inReal;
    const T* im = inverse ? inReal : inImag;
    T* toRe = inverse ? outImag : outReal;
    T* toIm = inverse ? outReal : outImag;
    if (plans->prepared == nullptr || ! (SplitLayout<T> (re, im, toRe, toIm) == plans->preparedLayout))
        return false;

    // FFTW reads and writes the callers' arrays; an out-of-place complex plan leaves its input
    // alone.
    Api<T>::executeSplit (plans->prepared, const_cast<T*> (re), const_cast<T*> (im), toRe, toIm);
    return true;
}

template <typename T>
bool DirectComplexFFT<T>::prepare (const T* inReal, const T* inImag, T* outReal, T* outImag, bool inverse)
{
    using A = Api<T>;
    T* re = const_cast<T*> (inverse ? inImag : inReal);
    T* im = const_cast<T*> (inverse ? inReal : inImag);
    T* toRe = inverse ? outImag : outReal;
    T* toIm = inverse ? outReal : outImag;

    const std::lock_guard lock (fftwPlannerMutex());
    if (plans->prepared != nullptr)
    {
        A::destroy (plans->prepared);
        plans->prepared = nullptr;
    }
    const auto candidate = A::split ((int) n, re, im, toRe, toIm);
    if (candidate == nullptr)
        throw std::bad_alloc();
    // FFTW's estimates undervalue split transforms: 4096 double points run split about as fast
    // as interleaved (14.5 against 16 us) at half again the estimated cost. Only where the own
    // buffer's plan is estimated at less than half the cost is it really faster, copies
    // included (4096 float points: 6 against 10.3 us, estimated 24160 against 50691).
    if (A::cost (plans->plan) < 0.5 * A::cost (candidate))
    {
        A::destroy (candidate);
        return false;
    }
    plans->prepared = candidate;
    plans->preparedLayout = SplitLayout<T> (re, im, toRe, toIm);
    return true;
}

template class DirectRealFFT<float>;
template class DirectRealFFT<double>;
template class DirectComplexFFT<float>;
template class DirectComplexFFT<double>;
} // namespace qvr::accelerate
