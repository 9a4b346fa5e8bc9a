// The hot vector operations on the SSE4.1 back-end at an in-cache size (512 elements) and an
// out-of-cache size (8 Mi elements), each beside a plain scalar loop compiled -O3 in this file
// and, for the streaming operations, memcpy of the same number of bytes, so the bytes/s column
// shows how close each kernel runs to memory bandwidth.
//
// Bytes counted per element: every array read plus every array written (vAdd: 3 x 4 bytes).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "vector/QVRDispatch.h"

namespace
{
// The function-local static is built on the first call and owned by the unique_ptr until exit.
// Level 5 without FMA is the pair the AVX benchmark lists as QVRSSE41. The benchmarks call this
// inside their timed loops, so a pass includes the cheap check that the static already exists.
const QVRSIMD& sse41()
{
    static const std::unique_ptr<QVRSIMD> object(GetSIMDFor(5, false));
    return *object;
}

// Owns one 64-byte aligned block of n elements, freed by the destructor; pass the data pointer
// around rather than copying the object, since a copy would hold the same pointer.
template <typename T> struct Aligned
{
    explicit Aligned(size_t n, T value = T(1))
    {
        void* p = nullptr;
        // posix_memalign reports failure through its return value, not through the pointer, hence
        // the test against 0.
        if (posix_memalign(&p, 64, n * sizeof(T)) != 0) throw std::bad_alloc();
        data = static_cast<T*>(p);
        // Writing each element here also makes the system map the pages before timing starts. The
        // values are a repeating ramp: with the default start they run from 1 at i = 0 to 1.96 at
        // i = 96, then i = 97 is back at 1.
        for (size_t i = 0; i < n; ++i) data[i] = value + T(i % 97) * T(0.01);
    }
    ~Aligned() { std::free(data); }
    T* data;
};

constexpr int64_t kSmall = 512;
// 8,388,608 elements, which is 32 MiB per float array and 64 MiB per double array.
constexpr int64_t kLarge = 8 << 20;

// Begins with the arrow because it is appended to the pointer that BENCHMARK yields; the semicolon
// comes from the place of use.
#define QVR_SIZES ->Arg(kSmall)->Arg(kLarge)

// Call after the timing loop, when the iteration count is final. For vAdd at 512 elements one pass
// counts 512 x 12 = 6144 bytes.
void finish(benchmark::State& st, size_t bytesPerElement)
{
    st.SetBytesProcessed(int64_t(st.iterations()) * st.range(0) * int64_t(bytesPerElement));
    st.SetItemsProcessed(int64_t(st.iterations()) * st.range(0));
}

//==============================================================================
// Plain loops, the comparison (compiled -O3 with the library's strict floating point).

__attribute__((noinline)) void scalarAdd(const float* a, const float* b, float* o, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) o[i] = a[i] + b[i];
}
__attribute__((noinline)) void scalarMul(const float* a, const float* b, float* o, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) o[i] = a[i] * b[i];
}
__attribute__((noinline)) void scalarMulAdd(const float* a, const float* b, const float* c, float* o, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) o[i] = a[i] * b[i] + c[i];
}
__attribute__((noinline)) void scalarCrossfade(const float* a, const float* b, const float* g, float* o, uint32_t n)
{
    // A weight of 1 gives a and 0 gives b. With a = 2, b = 1 and g = 0.25: (0.5 - 0.25) + 1 =
    // 1.25.
    for (uint32_t i = 0; i < n; ++i) o[i] = (a[i] * g[i] - b[i] * g[i]) + b[i];
}
__attribute__((noinline)) float scalarDot(const float* a, const float* b, uint32_t n)
{
    float s = 0;
    // Under strict floating point the additions must stay in index order, so the compiler may not
    // split this sum into parallel partial sums as it could with relaxed rules.
    for (uint32_t i = 0; i < n; ++i) s += a[i] * b[i];
    return s;
}
__attribute__((noinline)) float scalarSumSq(const float* a, uint32_t n)
{
    float s = 0;
    for (uint32_t i = 0; i < n; ++i) s += a[i] * a[i];
    return s;
}
// Runs each sample through all sections before taking the next. A section has six coefficients in
// c, of which the fourth is not read, and two state values in d, which the caller zeroes at the
// start and which carry over between calls. The noclone attribute stops GCC from making a copy
// specialised for the constant section count.
__attribute__((noinline, noclone)) void scalarBiquad(double* x, uint32_t n, const double* c, double* d, uint32_t sections)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        double v = x[i];
        for (uint32_t k = 0; k < sections; ++k)
        {
            const double* ck = c + 6 * k;
            double* s = d + 2 * k;
            // The order matters: y needs the old s[0], and the new s[0] needs the old s[1], so
            // s[1] is written last. With kCoeff's first section, v = 1 and zero state: y = 0.2,
            // s[0] = 0.4 + 0.6 x 0.2 = 0.52, s[1] = 0.2 - 0.2 x 0.2 = 0.16.
            const double y = ck[0] * v + s[0];
            s[0] = (ck[1] * v + s[1]) - ck[4] * y;
            s[1] = ck[2] * v - ck[5] * y;
            v = y;
        }
        x[i] = v;
    }
}
template <typename T>
__attribute__((noinline)) void scalarTabi(const T* a, T scale, T offset, const T* t, uint32_t m, T* o, uint32_t n)
{
    // The table needs at least one entry, as m - 1 would wrap around for m = 0.
    const T last = T(m - 1);
    for (uint32_t i = 0; i < n; ++i)
    {
        const T p = a[i] * scale + offset;
        // Positions below the table take the first entry. Those at or past the last index take the
        // last one, as does a NaN, for which both comparisons are false.
        if (p < T(0)) o[i] = t[0];
        else if (p < last)
        {
            // Here 0 <= p < m - 1, so the cast truncates within range and t[j + 1] stays inside
            // the table. With m = 5, scale 4, offset 0 and input 0.3: p = 1.2, j = 1, f = 0.2,
            // giving 0.8 t[1] + 0.2 t[2].
            const auto j = uint32_t(p);
            const T f = p - T(j);
            o[i] = (T(1) - f) * t[j] + f * t[j + 1];
        }
        else o[i] = t[m - 1];
    }
}

//==============================================================================

void BM_memcpy(benchmark::State& st)
{
    const auto n = size_t(st.range(0));
    Aligned<float> a(n), o(n);
    for (auto _ : st)
    {
        std::memcpy(o.data, a.data, n * sizeof(float));
        // Makes the compiler treat memory as observed, so that it cannot drop the copy whose
        // result nobody reads.
        benchmark::ClobberMemory();
    }
    finish(st, 8);
}
BENCHMARK(BM_memcpy) QVR_SIZES;

void BM_vAdd_SSE41(benchmark::State& st)
{
    const auto n = uint32_t(st.range(0));
    Aligned<float> a(n), b(n), o(n);
    for (auto _ : st) { sse41().vAdd(a.data, b.data, o.data, n); benchmark::ClobberMemory(); }
    finish(st, 12);
}
void BM_vAdd_Scalar(benchmark::State& st)
{
    const auto n = uint32_t(st.range(0));
    Aligned<float> a(n), b(n), o(n);
    for (auto _ : st) { scalarAdd(a.data, b.data, o.data, n); benchmark::ClobberMemory(); }
    finish(st, 12);
}
BENCHMARK(BM_vAdd_SSE41) QVR_SIZES;
BENCHMARK(BM_vAdd_Scalar) QVR_SIZES;

void BM_vMul_SSE41(benchmark::State& st)
{
    const auto n = uint32_t(st.range(0));
    Aligned<float> a(n), b(n), o(n);
    for (auto _ : st) { sse41().vMul(a.data, b.data, o.data, n); benchmark::ClobberMemory(); }
    finish(st, 12);
}
void BM_vMul_Scalar(benchmark::State& st)
{
    const auto n = uint32_t(st.range(0));
    Aligned<float> a(n), b(n), o(n);
    for (auto _ : st) { scalarMul(a.data, b.data, o.data, n); benchmark::ClobberMemory(); }
    finish(st, 12);
}
BENCHMARK(BM_vMul_SSE41) QVR_SIZES;
BENCHMARK(BM_vMul_Scalar) QVR_SIZES;

void BM_vMulAdd_SSE41(benchmark::State& st)
{
    const auto n = uint32_t(st.range(0));
    Aligned<float> a(n), b(n), c(n), o(n);
    for (auto _ : st) { sse41().vMulAdd(a.data, b.data, c.data, o.data, n); benchmark::ClobberMemory(); }
    finish(st, 16);
}
void BM_vMulAdd_Scalar(benchmark::State& st)
{
    const auto n = uint32_t(st.range(0));
    Aligned<float> a(n), b(n), c(n), o(n);
    for (auto _ : st) { scalarMulAdd(a.data, b.data, c.data, o.data, n); benchmark::ClobberMemory(); }
    finish(st, 16);
}
BENCHMARK(BM_vMulAdd_SSE41) QVR_SIZES;
BENCHMARK(BM_vMulAdd_Scalar) QVR_SIZES;

void BM_vCrossfade_SSE41(benchmark::State& st)
{
    const auto n = uint32_t(st.range(0));
    // The weights ramp from 0.25 to 1.21, so some lie above 1, where the scalar formula simply
    // extrapolates beyond a.
    Aligned<float> a(n), b(n), g(n, 0.25f), o(n);
    for (auto _ : st) { sse41().vCrossfade(a.data, b.data, g.data, o.data, n); benchmark::ClobberMemory(); }
    finish(st, 16);
}
void BM_vCrossfade_Scalar(benchmark::State& st)
{
    const auto n = uint32_t(st.range(0));
    Aligned<float> a(n), b(n), g(n, 0.25f), o(n);
    for (auto _ : st) { scalarCrossfade(a.data, b.data, g.data, o.data, n); benchmark::ClobberMemory(); }
    finish(st, 16);
}
BENCHMARK(BM_vCrossfade_SSE41) QVR_SIZES;
BENCHMARK(BM_vCrossfade_Scalar) QVR_SIZES;

void BM_dotProduct_SSE41(benchmark::State& st)
{
    const auto n = uint32_t(st.range(0));
    Aligned<float> a(n), b(n);
    float r = 0;
    // The result is a single float rather than an array, so keeping r alive is enough here and no
    // memory clobber is needed.
    for (auto _ : st) { sse41().dotProduct(a.data, b.data, &r, n); benchmark::DoNotOptimize(r); }
    finish(st, 8);
}
void BM_dotProduct_Scalar(benchmark::State& st)
{
    const auto n = uint32_t(st.range(0));
    Aligned<float> a(n), b(n);
    // Without a use of the returned value the compiler could remove the call, even though the
    // function is not inlined.
    for (auto _ : st) benchmark::DoNotOptimize(scalarDot(a.data, b.data, n));
    finish(st, 8);
}
BENCHMARK(BM_dotProduct_SSE41) QVR_SIZES;
BENCHMARK(BM_dotProduct_Scalar) QVR_SIZES;

void BM_sumSq_SSE41(benchmark::State& st)
{
    const auto n = uint32_t(st.range(0));
    Aligned<float> a(n);
    float r = 0;
    for (auto _ : st) { sse41().sumSq(a.data, &r, n); benchmark::DoNotOptimize(r); }
    // One float read per element; the single result is not counted.
    finish(st, 4);
}
void BM_sumSq_Scalar(benchmark::State& st)
{
    const auto n = uint32_t(st.range(0));
    Aligned<float> a(n);
    for (auto _ : st) benchmark::DoNotOptimize(scalarSumSq(a.data, n));
    finish(st, 4);
}
BENCHMARK(BM_sumSq_SSE41) QVR_SIZES;
BENCHMARK(BM_sumSq_Scalar) QVR_SIZES;

// The engine's use: double samples through a cascade of 4 sections, in place.
const double kCoeff[24] = {0.2, 0.4, 0.2, 1, -0.6, 0.2, 0.9, -1.7, 0.85, 1, -1.7, 0.75,
                           1.1, 0.3, -0.2, 1, 0.1, -0.3, 0.5, 0.5, 0.0, 1, -0.2, 0.0};
void BM_biquad4_SSE41(benchmark::State& st)
{
    const auto n = uint32_t(st.range(0));
    Aligned<double> x(n, 0.001);
    // Two state values for each of the 4 sections, zeroed once and then carried from pass to pass.
    double d[8] = {};
    for (auto _ : st) { sse41().vBiquadProcess(x.data, n, kCoeff, d, 4); benchmark::ClobberMemory(); }
    // One double read and one written back per element; coefficients and state are left out of the
    // count.
    finish(st, 16);
}
void BM_biquad4_Scalar(benchmark::State& st)
{
    const auto n = uint32_t(st.range(0));
    Aligned<double> x(n, 0.001);
    double d[8] = {};
    for (auto _ : st) { scalarBiquad(x.data, n, kCoeff, d, 4); benchmark::ClobberMemory(); }
    finish(st, 16);
}
BENCHMARK(BM_biquad4_SSE41) QVR_SIZES;
BENCHMARK(BM_biquad4_Scalar) QVR_SIZES;

// Table lookup on a 4095-entry table (the engine's double form, slot 118), positions spread over it.
template <typename T> void tabiBench(benchmark::State& st, bool kernel)
{
    const auto n = uint32_t(st.range(0));
    constexpr uint32_t m = 4095;
    Aligned<T> table(m), a(n), o(n);
    // The product wraps modulo 2^32, which scatters neighbouring elements over the table. Inputs
    // lie in [0, 0.99999], so after scaling by 4094 positions stay below the last index and the
    // scalar loop always interpolates. For i = 1 the remainder is 35761, the input 0.35761 and the
    // position about 1464.06, between entries 1464 and 1465.
    for (uint32_t i = 0; i < n; ++i) a.data[i] = T((i * 2654435761u) % 100000) / T(100000);
    for (auto _ : st)
    {
        // The flag is tested once per pass, not per element, and both sides get the same
        // arguments, so the two timings are comparable.
        if (kernel) sse41().vTabi(a.data, T(m - 1), T(0), table.data, m, o.data, n);
        else scalarTabi(a.data, T(m - 1), T(0), table.data, m, o.data, n);
        benchmark::ClobberMemory();
    }
    // Counts the input and the output, 8 bytes for float and 16 for double; the table reads are
    // not included.
    finish(st, 2 * sizeof(T));
}
void BM_vTabi_float_SSE41(benchmark::State& st) { tabiBench<float>(st, true); }
void BM_vTabi_float_Scalar(benchmark::State& st) { tabiBench<float>(st, false); }
void BM_vTabi_double_SSE41(benchmark::State& st) { tabiBench<double>(st, true); }
void BM_vTabi_double_Scalar(benchmark::State& st) { tabiBench<double>(st, false); }
BENCHMARK(BM_vTabi_float_SSE41) QVR_SIZES;
BENCHMARK(BM_vTabi_float_Scalar) QVR_SIZES;
BENCHMARK(BM_vTabi_double_SSE41) QVR_SIZES;
BENCHMARK(BM_vTabi_double_Scalar) QVR_SIZES;
} // namespace
