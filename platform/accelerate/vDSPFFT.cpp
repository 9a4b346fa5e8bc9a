// The radix-2 FFTs of the vDSP stand-in, backed by FFTW3.
//
// Every transform runs through one in-place interleaved FFTW plan per length, made on the setup's
// own work array when the setup is created. FFTW's split-array plans cannot serve us: executing
// one on new arrays requires the same distance between the real and imaginary arrays as at
// planning time, and callers' split pairs lie anywhere. So each transform copies its split input
// into the work array, runs the plan there, and writes its split output; the packing steps of the
// real transforms ride on those copies. Plans only compute the forward DFT; the inverse is
// conj(DFT(conj(x))), with both conjugations folded into the copies.
//
// Real transforms of N points use the standard half-length method: the N real samples, seen as
// M = N/2 complex values z[m] = x[2m] + i x[2m+1], go through one complex FFT of M points, Z. With
// W = e^(-2 pi i / N), the spectra of the even and odd samples are
//     E[k] = (Z[k] + conj Z[M-k]) / 2,  O[k] = (Z[k] - conj Z[M-k]) / 2i,
// and X[k] = E[k] + W^k O[k]. The platform's packing keeps twice that: X[0] in realp[0], the real
// Nyquist term X[M] in imagp[0], and X[k] for 0 < k < M. The inverse runs the same relations
// backwards (Z'[k] = (X[k] + conj X[M-k]) + i (X[k] - conj X[M-k]) conj(W^k), which is 2 Z[k]) and
// an unscaled inverse complex FFT of M points then yields 2M = N times the signal.
//
// The FFTW planner is not thread-safe, so every plan is made and destroyed under one process-wide
// mutex; executing different plans at once is safe. The work array makes a setup usable by one
// thread at a time.

#include <cmath>
#include <fftw3.h>
#include <mutex>
#include <new>
#include <numbers>
#include <type_traits>
#include <vector>

#include "platform/accelerate/FFTWPlanner.h"
#include "platform/accelerate/vDSP.h"

namespace
{
/** Guards every call into the FFTW planners (float and double). Constant-initialised, so it is
    usable from any static initialiser or destructor. */
constinit std::mutex plannerMutex;
} // namespace

std::mutex& qvr::accelerate::fftwPlannerMutex() noexcept
{
    return plannerMutex;
}

namespace
{
constexpr vDSP_Length maxLog2n = 30;

template <typename T>
struct FFTWApi;

template <>
struct FFTWApi<double>
{
    using Plan = fftw_plan;
    using Complex = fftw_complex;
    static Plan planInPlace(int n, Complex* data) { return fftw_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_ESTIMATE); }
    static void execute(Plan plan) { fftw_execute(plan); }
    static void destroy(Plan plan) { fftw_destroy_plan(plan); }
    static Complex* allocate(size_t n) { return fftw_alloc_complex(n); }
    static void release(Complex* p) { fftw_free(p); }
};

template <>
struct FFTWApi<float>
{
    using Plan = fftwf_plan;
    using Complex = fftwf_complex;
    static Plan planInPlace(int n, Complex* data) { return fftwf_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_ESTIMATE); }
    static void execute(Plan plan) { fftwf_execute(plan); }
    static void destroy(Plan plan) { fftwf_destroy_plan(plan); }
    static Complex* allocate(size_t n) { return fftwf_alloc_complex(n); }
    static void release(Complex* p) { fftwf_free(p); }
};

/** Plans, work array and twiddle factors for every radix-2 length up to 2^maxLog2n points. */
template <typename T>
class SplitFFT
{
public:
    using Api = FFTWApi<T>;
    using Split = std::conditional_t<std::is_same_v<T, float>, DSPSplitComplex, DSPDoubleSplitComplex>;

    /** Storage for transforms of up to 2^log2n points; nothing is planned until initialise(). */
    explicit SplitFFT(unsigned log2n) noexcept : maxLog2nPlanned(log2n) {}

    ~SplitFFT()
    {
        {
            const std::lock_guard lock(plannerMutex);
            for (auto plan : plans)
                Api::destroy(plan);
        }
        if (work != nullptr)
            Api::release(work);
    }

    SplitFFT(const SplitFFT&) = delete;
    SplitFFT& operator=(const SplitFFT&) = delete;

    /** Computes the twiddle factors and plans every length; false when memory or planning fails.
        Message thread or worker. */
    bool initialise() noexcept { return makeTwiddles() && makePlans(); }

    /** The largest transform this setup serves, as a base-2 logarithm. */
    vDSP_Length maxLog2n() const noexcept { return maxLog2nPlanned; }

    /** Unscaled complex FFT of 2^log2n points from `in` to `out` (may be the same arrays). */
    void complex(const Split& in, const Split& out, vDSP_Length log2n, FFTDirection direction) noexcept
    {
        const size_t n = size_t(1) << log2n;
        const T imagSign = direction == FFT_INVERSE ? T(-1) : T(1);
        for (size_t i = 0; i < n; ++i)
        {
            work[i][0] = in.realp[i];
            work[i][1] = imagSign * in.imagp[i];
        }
        Api::execute(plans[log2n]);
        for (size_t i = 0; i < n; ++i)
        {
            out.realp[i] = work[i][0];
            out.imagp[i] = imagSign * work[i][1];
        }
    }

    /** Real FFT of 2^log2n points from `in` to `out` (may be the same arrays), packed as described
        at the top of this file. One point has no packed form and leaves `out` as it is. */
    void real(const Split& in, const Split& out, vDSP_Length log2n, FFTDirection direction) noexcept
    {
        if (log2n == 0)
            return;
        const size_t half = size_t(1) << (log2n - 1);
        if (direction == FFT_INVERSE)
        {
            unpackConjugatedForInverse(in, log2n);
            Api::execute(plans[log2n - 1]);
            for (size_t m = 0; m < half; ++m)
            {
                out.realp[m] = work[m][0];
                out.imagp[m] = -work[m][1];
            }
            return;
        }
        for (size_t m = 0; m < half; ++m)
        {
            work[m][0] = in.realp[m];
            work[m][1] = in.imagp[m];
        }
        Api::execute(plans[log2n - 1]);
        packAfterForward(out, log2n);
    }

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
            plans.reserve(maxLog2nPlanned + 1);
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
        work = Api::allocate(size_t(1) << maxLog2nPlanned);
        if (work == nullptr)
            return false;
        const std::lock_guard lock(plannerMutex);
        for (unsigned k = 0; k <= maxLog2nPlanned; ++k)
        {
            const auto plan = Api::planInPlace(1 << k, work);
            if (plan == nullptr)
                return false;
            plans.push_back(plan); // capacity was reserved: cannot throw
        }
        return true;
    }

    /** Turns Z, the FFT of the deinterleaved signal in the work array, into twice the packed half
        spectrum of the real signal in `out`. */
    void packAfterForward(const Split& out, vDSP_Length log2n) const noexcept
    {
        const size_t half = size_t(1) << (log2n - 1);
        const size_t twiddleStride = size_t(1) << (maxLog2nPlanned - log2n);

        // DC and Nyquist are the sum and difference of the even and odd sample sums.
        out.realp[0] = T(2) * (work[0][0] + work[0][1]);
        out.imagp[0] = T(2) * (work[0][0] - work[0][1]);
        if (half >= 2)
        {
            // At k = M/2, W^k = -i and the pair collapses to 2 conj Z[k].
            out.realp[half / 2] = T(2) * work[half / 2][0];
            out.imagp[half / 2] = T(-2) * work[half / 2][1];
        }
        for (size_t k = 1, j = half - 1; k < j; ++k, --j)
        {
            // A = Z[k], B = conj Z[j]; 2X[k] = (A + B) - i W^k (A - B), 2X[j] = conj((A + B) + i W^k (A - B)).
            const T sumRe = work[k][0] + work[j][0];
            const T sumIm = work[k][1] - work[j][1];
            const T diffRe = work[k][0] - work[j][0];
            const T diffIm = work[k][1] + work[j][1];
            const T wRe = twiddleRe[k * twiddleStride];
            const T wIm = twiddleIm[k * twiddleStride];
            const T vRe = wRe * diffRe - wIm * diffIm;
            const T vIm = wRe * diffIm + wIm * diffRe;
            out.realp[k] = sumRe + vIm;
            out.imagp[k] = sumIm - vRe;
            out.realp[j] = sumRe - vIm;
            out.imagp[j] = -(sumIm + vRe);
        }
    }

    /** Writes conj(2 Z), the conjugated spectrum of the deinterleaved signal that the packed half
        spectrum `in` describes, into the work array (conjugated so that the forward plan inverts). */
    void unpackConjugatedForInverse(const Split& in, vDSP_Length log2n) noexcept
    {
        const size_t half = size_t(1) << (log2n - 1);
        const size_t twiddleStride = size_t(1) << (maxLog2nPlanned - log2n);

        const T dc = in.realp[0];
        const T nyquist = in.imagp[0];
        work[0][0] = dc + nyquist;
        work[0][1] = -(dc - nyquist);
        if (half >= 2)
        {
            work[half / 2][0] = T(2) * in.realp[half / 2];
            work[half / 2][1] = T(2) * in.imagp[half / 2];
        }
        for (size_t k = 1, j = half - 1; k < j; ++k, --j)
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
            work[k][0] = sumRe - vIm;
            work[k][1] = -(sumIm + vRe);
            work[j][0] = sumRe + vIm;
            work[j][1] = -(vRe - sumIm);
        }
    }

    const unsigned maxLog2nPlanned;
    typename Api::Complex* work = nullptr;
    std::vector<T> twiddleRe;
    std::vector<T> twiddleIm;
    std::vector<typename Api::Plan> plans;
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
void realTransform(Setup* setup, const Split* in, vDSP_Stride IA, const Split* out, vDSP_Stride IC,
                   vDSP_Length log2N, FFTDirection direction) noexcept
{
    if (setup == nullptr || IA != 1 || IC != 1 || log2N > setup->maxLog2n())
        return;
    setup->real(*in, *out, log2N, direction);
}

template <typename Setup, typename Split>
void complexTransform(Setup* setup, const Split* in, vDSP_Stride IA, const Split* out, vDSP_Stride IC,
                      vDSP_Length log2N, FFTDirection direction) noexcept
{
    if (setup == nullptr || IA != 1 || IC != 1 || log2N > setup->maxLog2n())
        return;
    setup->complex(*in, *out, log2N, direction);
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
