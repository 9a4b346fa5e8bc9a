// Forward plus inverse transforms at 1024 and 4096 points: the library's wrappers (real and
// complex, float and double) side by side with raw FFTW plans of the same lengths (real-to-complex
// and complex-to-real; split-array complex plans made on the very arrays they run on, the inverse
// by swapping the halves; and FFTW's interleaved complex plans, its fast layout), executed without
// any copy or scaling, and with a plain iterative radix-2 FFT on split arrays with precomputed
// twiddles, the textbook baseline a hand-written implementation would start from. The wrappers'
// round trip includes its 1/N. The complex wrappers run as a caller that reuses its arrays runs
// them, prepared once for their layout (wrappersComplex); wrappersComplexUnprepared shows the
// copying path that arrays laid out otherwise take. Split arrays on both sides share one layout
// (SplitArrays). Compare each wrapper with the faster of its raw forms.
//
// The complex wrappers take split arrays. FFTW's vector kernels read a point's real and imaginary
// parts side by side, so its split plans run without them; where that costs more than copying
// (long float transforms), a wrapper copies into an interleaved buffer of its own and back, two
// passes over the data per transform that the raw interleaved plan does not make, and which keep
// the split layout about a fifth behind it at 4096 float points. Each complex wrapper row's label
// says what it does beyond the raw plans: the prepared rows' inverse 1/N pass, and the copies of
// the rows that cannot run FFTW on the callers' arrays.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include <fftw3.h>

#include "vector/QVRFFT.h"

namespace
{
/** In-place iterative radix-2 decimation-in-time FFT on split arrays, unscaled. */
template <typename T>
class Radix2Reference
{
public:
    explicit Radix2Reference(size_t n) : n(n), cosines(n / 2), sines(n / 2)
    {
        for (size_t k = 0; k < n / 2; ++k)
        {
            const double angle = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
            cosines[k] = static_cast<T>(std::cos(angle));
            sines[k] = static_cast<T>(std::sin(angle));
        }
    }

    void transform(T* re, T* im, bool inverse) const
    {
        for (size_t i = 1, j = 0; i < n; ++i)
        {
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
            {
                std::swap(re[i], re[j]);
                std::swap(im[i], im[j]);
            }
        }
        const T sign = inverse ? T(1) : T(-1);
        for (size_t length = 2; length <= n; length <<= 1)
        {
            const size_t half = length / 2;
            const size_t step = n / length;
            for (size_t start = 0; start < n; start += length)
                for (size_t k = 0; k < half; ++k)
                {
                    const T wr = cosines[k * step];
                    const T wi = sign * sines[k * step];
                    const size_t a = start + k;
                    const size_t b = a + half;
                    const T tr = re[b] * wr - im[b] * wi;
                    const T ti = re[b] * wi + im[b] * wr;
                    re[b] = re[a] - tr;
                    im[b] = im[a] - ti;
                    re[a] += tr;
                    im[a] += ti;
                }
        }
    }

private:
    size_t n;
    std::vector<T> cosines;
    std::vector<T> sines;
};

/** Six arrays of n values in one page-aligned block, n + 16 values apart: the complex
    transforms' input, spectrum and output halves, laid out alike for the wrappers and the raw
    plans. Halves a power-of-two distance apart share cache sets and cost a long split transform
    up to half its speed again, on either side; separately allocated arrays land at whatever
    distance and page offset the heap gives, so the two sides would be measured at different
    luck. */
template <typename T>
struct SplitArrays
{
    explicit SplitArrays(size_t n)
        : block(static_cast<T*>(std::aligned_alloc(4096, (6 * (n + 16) * sizeof(T) + 4095) / 4096 * 4096)), &std::free)
    {
        if (block == nullptr)
            throw std::bad_alloc();
        T* p[6];
        for (size_t i = 0; i < 6; ++i)
        {
            p[i] = block.get() + i * (n + 16);
            std::fill_n(p[i], n, T(0));
        }
        re = p[0];
        im = p[1];
        sRe = p[2];
        sIm = p[3];
        yRe = p[4];
        yIm = p[5];
        for (size_t i = 0; i < n; ++i)
            re[i] = im[i] = static_cast<T>(std::sin(0.01 * static_cast<double>(i * i)));
    }

    std::unique_ptr<T, decltype(&std::free)> block;
    T *re, *im, *sRe, *sIm, *yRe, *yIm;
};

template <typename T>
std::vector<T> testSignal(size_t n)
{
    std::vector<T> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<T>(std::sin(0.01 * static_cast<double>(i * i)));
    return x;
}

template <typename T>
void wrappersReal(benchmark::State& state)
{
    const auto n = static_cast<uint32_t>(state.range(0));
    vQVR_FFT::Fwd_RtoC<T> forward(n);
    vQVR_FFT::Inv_CtoR<T> inverse(n);
    const auto x = testSignal<T>(n);
    std::vector<T> re(n / 2), im(n / 2), y(n);
    for (auto _ : state)
    {
        forward.execute(x.data(), re.data(), im.data());
        inverse.execute(re.data(), im.data(), y.data());
        benchmark::DoNotOptimize(y.data());
    }
}

/** The complex wrappers as a caller that reuses its arrays uses them: prepared once for their
    layout (the copying path, unprepared, runs as wrappersComplexUnprepared). */
template <typename T, bool Prepared>
void wrappersComplex(benchmark::State& state)
{
    const auto n = static_cast<uint32_t>(state.range(0));
    vQVR_FFT::Fwd_CtoC<T> forward(n);
    vQVR_FFT::Inv_CtoC<T> inverse(n);
    SplitArrays<T> a(n);
    bool prepared = false;
    if constexpr (Prepared)
    {
        prepared = forward.prepare(a.re, a.im, a.sRe, a.sIm) && inverse.prepare(a.sRe, a.sIm, a.yRe, a.yIm);
        state.counters["prepared"] = prepared;
    }
    // Why a row stays behind the faster raw plan, in the output itself.
    if (prepared)
        state.SetLabel("FFTW's split plan on these arrays; the inverse's 1/N takes a pass of its own, which the raw "
                       "plans leave out");
    else if constexpr (Prepared)
        state.SetLabel("split arrays cannot keep up here: FFTW's split plan of this length runs without its vector "
                       "kernels and costs more than copying, so the wrapper copies through its own interleaved buffer, "
                       "two passes a transform more than the raw interleaved plan");
    else
        state.SetLabel("copies through its own buffer: two passes a transform more than the raw plans");
    for (auto _ : state)
    {
        forward.execute(a.re, a.im, a.sRe, a.sIm);
        inverse.execute(a.sRe, a.sIm, a.yRe, a.yIm);
        benchmark::DoNotOptimize(a.yRe);
    }
}

template <typename T>
struct Fftw;

template <>
struct Fftw<double>
{
    using Plan = fftw_plan;
    using Complex = fftw_complex;
    static Plan r2c(int n, double* in, Complex* out) { return fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE); }
    static Plan c2r(int n, Complex* in, double* out) { return fftw_plan_dft_c2r_1d(n, in, out, FFTW_ESTIMATE); }
    static Plan interleaved(int n, Complex* in, Complex* out, int sign) { return fftw_plan_dft_1d(n, in, out, sign, FFTW_ESTIMATE); }
    static Complex* allocate(size_t n) { return fftw_alloc_complex(n); }
    static void release(Complex* p) { fftw_free(p); }
    static Plan split(int n, double* ri, double* ii, double* ro, double* io)
    {
        fftw_iodim dim { n, 1, 1 };
        return fftw_plan_guru_split_dft(1, &dim, 0, nullptr, ri, ii, ro, io, FFTW_ESTIMATE);
    }
    static void execute(Plan p) { fftw_execute(p); }
    static void destroy(Plan p) { fftw_destroy_plan(p); }
};

template <>
struct Fftw<float>
{
    using Plan = fftwf_plan;
    using Complex = fftwf_complex;
    static Plan r2c(int n, float* in, Complex* out) { return fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE); }
    static Plan c2r(int n, Complex* in, float* out) { return fftwf_plan_dft_c2r_1d(n, in, out, FFTW_ESTIMATE); }
    static Plan interleaved(int n, Complex* in, Complex* out, int sign) { return fftwf_plan_dft_1d(n, in, out, sign, FFTW_ESTIMATE); }
    static Complex* allocate(size_t n) { return fftwf_alloc_complex(n); }
    static void release(Complex* p) { fftwf_free(p); }
    static Plan split(int n, float* ri, float* ii, float* ro, float* io)
    {
        fftwf_iodim dim { n, 1, 1 };
        return fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, ri, ii, ro, io, FFTW_ESTIMATE);
    }
    static void execute(Plan p) { fftwf_execute(p); }
    static void destroy(Plan p) { fftwf_destroy_plan(p); }
};

template <typename T>
void rawFftwReal(benchmark::State& state)
{
    using F = Fftw<T>;
    const auto n = static_cast<int>(state.range(0));
    const auto length = static_cast<size_t>(n);
    auto x = testSignal<T>(length);
    std::vector<T> y(length);
    std::vector<typename F::Complex> spectrum(length / 2 + 1);
    const auto forward = F::r2c(n, x.data(), spectrum.data());
    const auto inverse = F::c2r(n, spectrum.data(), y.data());
    for (auto _ : state)
    {
        F::execute(forward);
        F::execute(inverse);
        benchmark::DoNotOptimize(y.data());
    }
    F::destroy(forward);
    F::destroy(inverse);
}

template <typename T>
void rawFftwComplex(benchmark::State& state)
{
    using F = Fftw<T>;
    const auto n = static_cast<int>(state.range(0));
    const auto length = static_cast<size_t>(n);
    SplitArrays<T> a(length);
    const auto forward = F::split(n, a.re, a.im, a.sRe, a.sIm);
    const auto inverse = F::split(n, a.sIm, a.sRe, a.yIm, a.yRe);
    for (auto _ : state)
    {
        F::execute(forward);
        F::execute(inverse);
        benchmark::DoNotOptimize(a.yRe);
    }
    F::destroy(forward);
    F::destroy(inverse);
}

/** FFTW's interleaved complex plans, its fast layout (its vector kernels read a point's real and
    imaginary parts side by side), out of place both ways on FFTW's own aligned arrays. */
template <typename T>
void rawFftwComplexInterleaved(benchmark::State& state)
{
    using F = Fftw<T>;
    const auto n = static_cast<int>(state.range(0));
    const auto length = static_cast<size_t>(n);
    typename F::Complex* x = F::allocate(length);
    typename F::Complex* spectrum = F::allocate(length);
    typename F::Complex* y = F::allocate(length);
    for (size_t i = 0; i < length; ++i)
        x[i][0] = x[i][1] = static_cast<T>(std::sin(0.01 * static_cast<double>(i * i)));
    const auto forward = F::interleaved(n, x, spectrum, FFTW_FORWARD);
    const auto inverse = F::interleaved(n, spectrum, y, FFTW_BACKWARD);
    for (auto _ : state)
    {
        F::execute(forward);
        F::execute(inverse);
        benchmark::DoNotOptimize(y);
    }
    F::destroy(forward);
    F::destroy(inverse);
    F::release(x);
    F::release(spectrum);
    F::release(y);
}

template <typename T>
void radix2Complex(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    const Radix2Reference<T> fft(n);
    auto re = testSignal<T>(n);
    auto im = testSignal<T>(n);
    const T scale = T(1) / static_cast<T>(n);
    for (auto _ : state)
    {
        fft.transform(re.data(), im.data(), false);
        fft.transform(re.data(), im.data(), true);
        for (size_t i = 0; i < n; ++i)
        {
            re[i] *= scale;
            im[i] *= scale;
        }
        benchmark::DoNotOptimize(re.data());
    }
}
} // namespace

BENCHMARK(wrappersReal<float>)->Arg(1024)->Arg(4096);
BENCHMARK(wrappersReal<double>)->Arg(1024)->Arg(4096);
BENCHMARK(wrappersComplex<float, true>)->Name("wrappersComplex<float>")->Arg(1024)->Arg(4096);
BENCHMARK(wrappersComplex<double, true>)->Name("wrappersComplex<double>")->Arg(1024)->Arg(4096);
BENCHMARK(wrappersComplex<float, false>)->Name("wrappersComplexUnprepared<float>")->Arg(1024)->Arg(4096);
BENCHMARK(wrappersComplex<double, false>)->Name("wrappersComplexUnprepared<double>")->Arg(1024)->Arg(4096);
BENCHMARK(rawFftwReal<float>)->Arg(1024)->Arg(4096);
BENCHMARK(rawFftwReal<double>)->Arg(1024)->Arg(4096);
BENCHMARK(rawFftwComplex<float>)->Arg(1024)->Arg(4096);
BENCHMARK(rawFftwComplex<double>)->Arg(1024)->Arg(4096);
BENCHMARK(rawFftwComplexInterleaved<float>)->Arg(1024)->Arg(4096);
BENCHMARK(rawFftwComplexInterleaved<double>)->Arg(1024)->Arg(4096);
BENCHMARK(radix2Complex<float>)->Arg(1024)->Arg(4096);
BENCHMARK(radix2Complex<double>)->Arg(1024)->Arg(4096);
