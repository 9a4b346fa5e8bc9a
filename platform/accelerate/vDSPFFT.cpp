// The radix-2 FFTs of the vDSP stand-in, backed by FFTW3.
//
// Complex transforms run as FFTW split-array DFTs in place (an out-of-place call first copies its
// input to the output). FFTW only computes the forward direction on split arrays; the inverse is
// the forward transform with the real and imaginary arrays swapped on both sides.
//
// Real transforms of N points use the standard half-length method: the N real samples, seen as
// N/2 complex values z[m] = x[2m] + i x[2m+1], go through one complex FFT of N/2 points, Z. With
// M = N/2 and W = e^(-2 pi i / N), the even and odd sample spectra are
//     E[k] = (Z[k] + conj Z[M-k]) / 2,  O[k] = (Z[k] - conj Z[M-k]) / 2i,
// and X[k] = E[k] + W^k O[k]. The platform's packing keeps twice that: X[0] in realp[0], the real
// Nyquist term X[M] in imagp[0], and X[k] for 0 < k < M. The inverse runs the same relations
// backwards (Z'[k] = (X[k] + conj X[M-k]) + i (X[k] - conj X[M-k]) conj(W^k), which is 2 Z[k]) and
// an unscaled inverse complex FFT of M points then yields 2M = N times the signal.
//
// Plans: a setup for 2^L points holds, for every complex length 2^0 .. 2^L, one plan for arrays
// with FFTW's SIMD alignment and one for any alignment, all made when the setup is created, so a
// transform never plans. The FFTW planner is not thread-safe, so every plan is made and destroyed
// under one process-wide mutex; executing plans on new arrays is thread-safe.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fftw3.h>
#include <mutex>
#include <new>
#include <numbers>
#include <vector>

#include "platform/accelerate/vDSP.h"

namespace
{
/** Guards every call into the FFTW planners (float and double). Constant-initialised, so it is
    usable from any static initialiser or destructor. */
constinit std::mutex plannerMutex;

constexpr vDSP_Length maxLog2n = 30;

template <typename T>
struct FFTWApi;

template <>
struct FFTWApi<double>
{
    using Plan = fftw_plan;
    static Plan planSplitInPlace(int n, double* re, double* im, unsigned flags)
    {
        fftw_iodim dim { n, 1, 1 };
        return fftw_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, flags);
    }
    static void execute(Plan plan, double* re, double* im) { fftw_execute_split_dft(plan, re, im, re, im); }
    static void destroy(Plan plan) { fftw_destroy_plan(plan); }
    static double* allocate(size_t n) { return fftw_alloc_real(n); }
    static void release(double* p) { fftw_free(p); }
    static bool simdAligned(double* p) { return fftw_alignment_of(p) == 0; }
};

template <>
struct FFTWApi<float>
{
    using Plan = fftwf_plan;
    static Plan planSplitInPlace(int n, float* re, float* im, unsigned flags)
    {
        fftwf_iodim dim { n, 1, 1 };
        return fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, flags);
    }
    static void execute(Plan plan, float* re, float* im) { fftwf_execute_split_dft(plan, re, im, re, im); }
    static void destroy(Plan plan) { fftwf_destroy_plan(plan); }
    static float* allocate(size_t n) { return fftwf_alloc_real(n); }
    static void release(float* p) { fftwf_free(p); }
    static bool simdAligned(float* p) { return fftwf_alignment_of(p) == 0; }
};

/** Plans and twiddle factors for every radix-2 length up to 2^maxLog2n, in one precision. */
template <typename T>
class SplitFFT
{
public:
    using Api = FFTWApi<T>;
    using Split = std::conditional_t<std::is_same_v<T, float>, DSPSplitComplex, DSPDoubleSplitComplex>;

    /** Storage for transforms of up to 2^log2n points; nothing is planned until initialise(). */
    explicit SplitFFT(unsigned log2n) noexcept : maxLog2nPlanned(log2n) {}

    /** Computes the twiddle factors and plans every length; false when memory or planning fails.
        Message thread or worker. */
    bool initialise() noexcept { return makeTwiddles() && makePlans(); }

    ~SplitFFT()
    {
        const std::lock_guard lock(plannerMutex);
        for (auto plan : alignedPlans)
            Api::destroy(plan);
        for (auto plan : unalignedPlans)
            Api::destroy(plan);
    }

    SplitFFT(const SplitFFT&) = delete;
    SplitFFT& operator=(const SplitFFT&) = delete;

    /** Unscaled complex FFT of 2^log2n points in place. Audio thread safe. */
    bool complexInPlace(T* re, T* im, vDSP_Length log2n, FFTDirection direction) const noexcept
    {
        if (log2n > maxLog2nPlanned)
            return false;
        const bool aligned = Api::simdAligned(re) && Api::simdAligned(im);
        const auto plan = aligned ? alignedPlans[log2n] : unalignedPlans[log2n];
        if (direction == FFT_INVERSE)
            Api::execute(plan, im, re); // swapping the parts turns FFTW's forward DFT into the inverse
        else
            Api::execute(plan, re, im);
        return true;
    }

    /** Real FFT of 2^log2n points from `in` to `out` (may be the same arrays), packed as described
        at the top of this file. Audio thread safe. */
    void real(const Split& in, const Split& out, vDSP_Length log2n, FFTDirection direction) const noexcept
    {
        if (log2n == 0 || log2n > maxLog2nPlanned)
            return;
        const vDSP_Length half = vDSP_Length(1) << (log2n - 1);
        if (direction == FFT_INVERSE)
        {
            unpackForInverse(in, out, log2n);
            complexInPlace(out.realp, out.imagp, log2n - 1, FFT_INVERSE);
            return;
        }
        copyIfApart(in, out, half);
        complexInPlace(out.realp, out.imagp, log2n - 1, FFT_FORWARD);
        packAfterForward(out, log2n);
    }

    static void copyIfApart(const Split& in, const Split& out, vDSP_Length count) noexcept
    {
        if (in.realp != out.realp)
            std::memmove(out.realp, in.realp, count * sizeof(T));
        if (in.imagp != out.imagp)
            std::memmove(out.imagp, in.imagp, count * sizeof(T));
    }

    /** The largest transform this setup serves, as a base-2 logarithm. */
    vDSP_Length maxLog2n() const noexcept { return maxLog2nPlanned; }

private:
    bool makeTwiddles() noexcept
    {
        // W_Nmax^k for k < Nmax / 2, computed in double and rounded once; a transform of N points
        // reads every (Nmax / N)-th entry.
        const size_t count = maxLog2nPlanned == 0 ? 1 : size_t(1) << (maxLog2nPlanned - 1);
        try
        {
            twiddleRe.resize(count);
            twiddleIm.resize(count);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        const double radiansPerStep = 2.0 * std::numbers::pi / std::ldexp(1.0, static_cast<int>(maxLog2nPlanned));
        for (size_t k = 0; k < count; ++k)
        {
            twiddleRe[k] = static_cast<T>(std::cos(radiansPerStep * static_cast<double>(k)));
            twiddleIm[k] = static_cast<T>(-std::sin(radiansPerStep * static_cast<double>(k)));
        }
        return true;
    }

    bool makePlans() noexcept
    {
        const size_t largest = size_t(1) << maxLog2nPlanned;
        T* re = Api::allocate(largest);
        T* im = Api::allocate(largest);
        bool ok = re != nullptr && im != nullptr;
        try
        {
            alignedPlans.reserve(maxLog2nPlanned + 1);
            unalignedPlans.reserve(maxLog2nPlanned + 1);
        }
        catch (const std::bad_alloc&)
        {
            ok = false;
        }
        {
            const std::lock_guard lock(plannerMutex);
            for (unsigned k = 0; ok && k <= maxLog2nPlanned; ++k)
            {
                const int n = 1 << k;
                const auto aligned = Api::planSplitInPlace(n, re, im, FFTW_ESTIMATE);
                if (aligned != nullptr)
                    alignedPlans.push_back(aligned);
                const auto unaligned = Api::planSplitInPlace(n, re, im, FFTW_ESTIMATE | FFTW_UNALIGNED);
                if (unaligned != nullptr)
                    unalignedPlans.push_back(unaligned);
                ok = aligned != nullptr && unaligned != nullptr;
            }
        }
        if (re != nullptr)
            Api::release(re);
        if (im != nullptr)
            Api::release(im);
        return ok;
    }

    /** Turns the complex FFT Z of the deinterleaved signal, in place in `data`, into twice the
        packed half spectrum of the real signal. */
    void packAfterForward(const Split& data, vDSP_Length log2n) const noexcept
    {
        T* re = data.realp;
        T* im = data.imagp;
        const vDSP_Length half = vDSP_Length(1) << (log2n - 1);
        const vDSP_Length twiddleStride = vDSP_Length(1) << (maxLog2nPlanned - log2n);

        // DC and Nyquist are the sum and difference of the even and odd sample sums.
        const T z0r = re[0];
        const T z0i = im[0];
        re[0] = T(2) * (z0r + z0i);
        im[0] = T(2) * (z0r - z0i);
        if (half >= 2)
        {
            // At k = M/2, W^k = -i and the pair collapses to 2 conj Z[k].
            re[half / 2] = T(2) * re[half / 2];
            im[half / 2] = T(-2) * im[half / 2];
        }
        for (vDSP_Length k = 1, j = half - 1; k < j; ++k, --j)
        {
            // A = Z[k], B = conj Z[j]; 2X[k] = (A + B) - i W^k (A - B), 2X[j] = conj((A + B) + i W^k (A - B)).
            const T sumRe = re[k] + re[j];
            const T sumIm = im[k] - im[j];
            const T diffRe = re[k] - re[j];
            const T diffIm = im[k] + im[j];
            const T wRe = twiddleRe[k * twiddleStride];
            const T wIm = twiddleIm[k * twiddleStride];
            const T vRe = wRe * diffRe - wIm * diffIm;
            const T vIm = wRe * diffIm + wIm * diffRe;
            re[k] = sumRe + vIm;
            im[k] = sumIm - vRe;
            re[j] = sumRe - vIm;
            im[j] = -(sumIm + vRe);
        }
    }

    /** Turns a packed half spectrum in `in` into 2 Z, the spectrum of the deinterleaved signal, in
        `out`; `in` and `out` may be the same arrays. */
    void unpackForInverse(const Split& in, const Split& out, vDSP_Length log2n) const noexcept
    {
        const vDSP_Length half = vDSP_Length(1) << (log2n - 1);
        const vDSP_Length twiddleStride = vDSP_Length(1) << (maxLog2nPlanned - log2n);

        const T dc = in.realp[0];
        const T nyquist = in.imagp[0];
        out.realp[0] = dc + nyquist;
        out.imagp[0] = dc - nyquist;
        if (half >= 2)
        {
            out.realp[half / 2] = T(2) * in.realp[half / 2];
            out.imagp[half / 2] = T(-2) * in.imagp[half / 2];
        }
        for (vDSP_Length k = 1, j = half - 1; k < j; ++k, --j)
        {
            // A = X[k], B = conj X[j]; 2Z[k] = (A + B) + i conj(W^k) (A - B), 2Z[j] = conj((A + B) - i conj(W^k) (A - B)).
            const T sumRe = in.realp[k] + in.realp[j];
            const T sumIm = in.imagp[k] - in.imagp[j];
            const T diffRe = in.realp[k] - in.realp[j];
            const T diffIm = in.imagp[k] + in.imagp[j];
            const T wRe = twiddleRe[k * twiddleStride];
            const T wIm = twiddleIm[k * twiddleStride];
            const T vRe = wRe * diffRe + wIm * diffIm;
            const T vIm = wRe * diffIm - wIm * diffRe;
            out.realp[k] = sumRe - vIm;
            out.imagp[k] = sumIm + vRe;
            out.realp[j] = sumRe + vIm;
            out.imagp[j] = vRe - sumIm;
        }
    }

    const unsigned maxLog2nPlanned;
    std::vector<T> twiddleRe;
    std::vector<T> twiddleIm;
    std::vector<typename Api::Plan> alignedPlans;
    std::vector<typename Api::Plan> unalignedPlans;
};
} // namespace

struct OpaqueFFTSetup : SplitFFT<float>
{
    using SplitFFT::SplitFFT;
};
struct OpaqueFFTSetupD : SplitFFT<double>
{
    using SplitFFT::SplitFFT;
};

namespace
{
template <typename Setup>
Setup* createSetup(vDSP_Length log2n, FFTRadix radix) noexcept
{
    if (radix != kFFTRadix2 || log2n > maxLog2n)
        return nullptr;
    auto* setup = new (std::nothrow) Setup(static_cast<unsigned>(log2n));
    if (setup != nullptr && !setup->initialise())
    {
        delete setup;
        return nullptr;
    }
    return setup;
}

// Calls the platform convention cannot serve here (no setup, a length beyond the setup, a stride
// other than 1) leave the output untouched.

template <typename Setup, typename Split>
void realTransform(const Setup* setup, const Split* in, vDSP_Stride IA, const Split* out, vDSP_Stride IC,
                   vDSP_Length log2N, FFTDirection direction) noexcept
{
    if (setup == nullptr || IA != 1 || IC != 1 || log2N > setup->maxLog2n())
        return;
    setup->real(*in, *out, log2N, direction);
}

template <typename Setup, typename Split>
void complexTransform(const Setup* setup, const Split* in, vDSP_Stride IA, const Split* out, vDSP_Stride IC,
                      vDSP_Length log2N, FFTDirection direction) noexcept
{
    if (setup == nullptr || IA != 1 || IC != 1 || log2N > setup->maxLog2n())
        return;
    Setup::copyIfApart(*in, *out, vDSP_Length(1) << log2N);
    setup->complexInPlace(out->realp, out->imagp, log2N, direction);
}
} // namespace

FFTSetup vDSP_create_fftsetup(vDSP_Length Log2n, FFTRadix Radix) noexcept
{
    return createSetup<OpaqueFFTSetup>(Log2n, Radix);
}
FFTSetupD vDSP_create_fftsetupD(vDSP_Length Log2n, FFTRadix Radix) noexcept
{
    return createSetup<OpaqueFFTSetupD>(Log2n, Radix);
}

void vDSP_destroy_fftsetup(FFTSetup Setup) noexcept
{
    delete Setup;
}
void vDSP_destroy_fftsetupD(FFTSetupD Setup) noexcept
{
    delete Setup;
}

void vDSP_fft_zript(FFTSetup Setup, const DSPSplitComplex* C, vDSP_Stride IC, const DSPSplitComplex*, vDSP_Length Log2N, FFTDirection Direction) noexcept
{
    realTransform(Setup, C, IC, C, IC, Log2N, Direction);
}
void vDSP_fft_zriptD(FFTSetupD Setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex*, vDSP_Length Log2N, FFTDirection Direction) noexcept
{
    realTransform(Setup, C, IC, C, IC, Log2N, Direction);
}

void vDSP_fft_zropt(FFTSetup Setup, const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* C, vDSP_Stride IC, const DSPSplitComplex*, vDSP_Length Log2N, FFTDirection Direction) noexcept
{
    realTransform(Setup, A, IA, C, IC, Log2N, Direction);
}
void vDSP_fft_zroptD(FFTSetupD Setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA, const DSPDoubleSplitComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex*, vDSP_Length Log2N, FFTDirection Direction) noexcept
{
    realTransform(Setup, A, IA, C, IC, Log2N, Direction);
}

void vDSP_fft_zopt(FFTSetup Setup, const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* C, vDSP_Stride IC, const DSPSplitComplex*, vDSP_Length Log2N, FFTDirection Direction) noexcept
{
    complexTransform(Setup, A, IA, C, IC, Log2N, Direction);
}
void vDSP_fft_zoptD(FFTSetupD Setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA, const DSPDoubleSplitComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex*, vDSP_Length Log2N, FFTDirection Direction) noexcept
{
    complexTransform(Setup, A, IA, C, IC, Log2N, Direction);
}
