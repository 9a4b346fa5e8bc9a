#include "platform/accelerate/DirectFFT.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <cstring>
#include <fftw3.h>
#include <mutex>
#include <new>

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
    static Plan forward (int n, double* in, Complex* out) { return fftw_plan_dft_r2c_1d (n, in, out, FFTW_ESTIMATE); }
    static Plan backward (int n, Complex* in, double* out) { return fftw_plan_dft_c2r_1d (n, in, out, FFTW_ESTIMATE); }
    static Plan split (int n, double* ri, double* ii, double* ro, double* io)
    {
        fftw_iodim dim { n, 1, 1 };
        return fftw_plan_guru_split_dft (1, &dim, 0, nullptr, ri, ii, ro, io, FFTW_ESTIMATE);
    }
    static void executeForward (Plan p, double* in, Complex* out) { fftw_execute_dft_r2c (p, in, out); }
    static void executeBackward (Plan p, Complex* in, double* out) { fftw_execute_dft_c2r (p, in, out); }
    static void executeSplit (Plan p, double* ri, double* ii, double* ro, double* io) { fftw_execute_split_dft (p, ri, ii, ro, io); }
    static Plan interleaved (int n, Complex* in, Complex* out) { return fftw_plan_dft_1d (n, in, out, FFTW_FORWARD, FFTW_ESTIMATE); }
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
    static Plan forward (int n, float* in, Complex* out) { return fftwf_plan_dft_r2c_1d (n, in, out, FFTW_ESTIMATE); }
    static Plan backward (int n, Complex* in, float* out) { return fftwf_plan_dft_c2r_1d (n, in, out, FFTW_ESTIMATE); }
    static Plan split (int n, float* ri, float* ii, float* ro, float* io)
    {
        fftwf_iodim dim { n, 1, 1 };
        return fftwf_plan_guru_split_dft (1, &dim, 0, nullptr, ri, ii, ro, io, FFTW_ESTIMATE);
    }
    static void executeForward (Plan p, float* in, Complex* out) { fftwf_execute_dft_r2c (p, in, out); }
    static void executeBackward (Plan p, Complex* in, float* out) { fftwf_execute_dft_c2r (p, in, out); }
    static void executeSplit (Plan p, float* ri, float* ii, float* ro, float* io) { fftwf_execute_split_dft (p, ri, ii, ro, io); }
    static Plan interleaved (int n, Complex* in, Complex* out) { return fftwf_plan_dft_1d (n, in, out, FFTW_FORWARD, FFTW_ESTIMATE); }
    static void execute (Plan p) { fftwf_execute (p); }
    static void destroy (Plan p) { fftwf_destroy_plan (p); }
    static double cost (Plan p) { return fftwf_estimate_cost (p); }
    static int alignmentOf (const float* p) { return fftwf_alignment_of (const_cast<float*> (p)); }
};
} // namespace

//==============================================================================
template <typename T>
struct DirectRealFFT<T>::Plans
{
    using A = Api<T>;
    T* samples = nullptr;                 ///< aligned N samples: the planning arrays and the fallback
    typename A::Complex* spectrum = nullptr; ///< N / 2 + 1 points
    typename A::Plan forward = nullptr;
    typename A::Plan backward = nullptr;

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
    }
};

template <typename T>
DirectRealFFT<T>::DirectRealFFT (uint32_t length) : n (length), plans (new Plans)
{
    using A = Api<T>;
    plans->samples = A::allocateReal (n);
    plans->spectrum = A::allocateComplex (n / 2 + 1);
    if (plans->samples != nullptr && plans->spectrum != nullptr)
    {
        const std::lock_guard lock (fftwPlannerMutex());
        plans->forward = A::forward ((int) n, plans->samples, plans->spectrum);
        plans->backward = A::backward ((int) n, plans->spectrum, plans->samples);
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
    // The real-to-complex plan leaves its input alone: the caller's samples serve as they are
    // when their alignment is the planned one.
    const T* samples = input;
    if (A::alignmentOf (input) != A::alignmentOf (plans->samples))
    {
        std::copy_n (input, n, plans->samples);
        samples = plans->samples;
    }
    A::executeForward (plans->forward, const_cast<T*> (samples), plans->spectrum);

    const auto* s = plans->spectrum;
    const uint32_t half = n / 2;
    outReal[0] = s[0][0] * scale;
    outImag[0] = s[half][0] * scale;
    for (uint32_t k = 1; k < half; ++k)
    {
        outReal[k] = s[k][0] * scale;
        outImag[k] = s[k][1] * scale;
    }
}

template <typename T>
void DirectRealFFT<T>::inverse (const T* inReal, const T* inImag, T* output, T scale) noexcept
{
    using A = Api<T>;
    auto* s = plans->spectrum;
    const uint32_t half = n / 2;
    s[0][0] = inReal[0] * scale;
    s[0][1] = T (0);
    s[half][0] = inImag[0] * scale;
    s[half][1] = T (0);
    for (uint32_t k = 1; k < half; ++k)
    {
        s[k][0] = inReal[k] * scale;
        s[k][1] = inImag[k] * scale;
    }
    // The complex-to-real plan overwrites its input, which is our own spectrum.
    if (A::alignmentOf (output) == A::alignmentOf (plans->samples))
    {
        A::executeBackward (plans->backward, s, output);
        return;
    }
    A::executeBackward (plans->backward, s, plans->samples);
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
