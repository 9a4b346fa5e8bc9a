// Forward plus inverse transforms at 1024 and 4096 points: the library's wrappers (real and
// complex, float and double) side by side with a plain iterative radix-2 FFT on split arrays with
// precomputed twiddles, the textbook baseline a hand-written implementation would start from.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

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

template <typename T>
void wrappersComplex(benchmark::State& state)
{
    const auto n = static_cast<uint32_t>(state.range(0));
    vQVR_FFT::Fwd_CtoC<T> forward(n);
    vQVR_FFT::Inv_CtoC<T> inverse(n);
    const auto re = testSignal<T>(n);
    const auto im = testSignal<T>(n);
    std::vector<T> sRe(n), sIm(n), yRe(n), yIm(n);
    for (auto _ : state)
    {
        forward.execute(re.data(), im.data(), sRe.data(), sIm.data());
        inverse.execute(sRe.data(), sIm.data(), yRe.data(), yIm.data());
        benchmark::DoNotOptimize(yRe.data());
    }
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
BENCHMARK(wrappersComplex<float>)->Arg(1024)->Arg(4096);
BENCHMARK(wrappersComplex<double>)->Arg(1024)->Arg(4096);
BENCHMARK(radix2Complex<float>)->Arg(1024)->Arg(4096);
BENCHMARK(radix2Complex<double>)->Arg(1024)->Arg(4096);
