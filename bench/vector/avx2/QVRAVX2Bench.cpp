// The hot vector operations of the signal processing on QVRSSE41, QVRAVX2FMA and QVRAVX512F side
// by side, in cache (1024 elements) and out of cache (8 Mi elements, arrays of 32 or 64 MB), each
// made with GetSIMDFor and skipped where this processor cannot run it, and beside each size a
// memcpy of the same number of bytes as the operation reads and writes, so the bytes/s of an
// operation over those of its memcpy is its share of the bandwidth. Names read
// <operation>/<class or memcpy>/<count>; bytes/s counts every array read and written.
//
//   build/bench/vector/avx2/bench_vector_avx2 --benchmark_min_time=0.2

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/vector/BackEndBench.h"

namespace
{
using namespace qvr_bench;

const BackEnd kBackEnds[] = {{"QVRSSE41", 5, false}, {"QVRAVX2FMA", 8, true}, {"QVRAVX512F", 9, true}};
constexpr uint32_t kTaps = 32;

/** One operation: what it does to n elements and the bytes it moves per element. */
template <typename T> struct Operation
{
    std::string name;
    size_t bytesPerElement;
    size_t arrayLength; ///< elements per array for one element of n (the decimation reads two)
    std::function<void(const QVRSIMD&, Arrays<T>&, uint32_t)> run;
};

/** memcpy of the bytes the operation moves: half of them read from one buffer, half written to
    another, both allocated once per size. */
void measureCopy(benchmark::State& st, size_t bytesPerElement)
{
    const auto n = size_t(st.range(0));
    const size_t half = n * bytesPerElement / 2;
    static std::map<size_t, std::vector<char>> buffers;
    auto& from = buffers[2 * half];
    auto& to = buffers[2 * half + 1];
    from.assign(half, 1);
    to.assign(half, 0);
    for (auto _ : st)
    {
        std::memcpy(to.data(), from.data(), half);
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * st.range(0) * int64_t(bytesPerElement));
    st.SetItemsProcessed(int64_t(st.iterations()) * st.range(0));
}

// The engine's filter: double samples through a cascade of 4 sections, in place.
const double kBiquad[24] = {0.2, 0.4, 0.2, 1, -0.6, 0.2, 0.9, -1.7, 0.85, 1, -1.7, 0.75,
                            1.1, 0.3, -0.2, 1, 0.1, -0.3, 0.5, 0.5, 0.0, 1, -0.2, 0.0};

template <typename T> std::vector<Operation<T>> operations()
{
    const std::string t = std::is_same_v<T, float> ? "<float>" : "<double>";
    const size_t S = sizeof(T);
    std::vector<Operation<T>> ops = {
        {"vAdd" + t, 3 * S, 1, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vAdd(a[0], a[1], a[2], n); }},
        {"vMul" + t, 3 * S, 1, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vMul(a[0], a[1], a[2], n); }},
        {"vsMul" + t, 2 * S, 1, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vsMul(a[0], T(0.999), a[2], n); }},
        {"vFill" + t, S, 1, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vFill(a[2], T(0.25), n); }},
        {"vMulAdd" + t, 4 * S, 1, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vMulAdd(a[0], a[1], a[3], a[2], n); }},
        {"vMulMulAdd" + t, 5 * S, 1,
         [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vMulMulAdd(a[0], a[1], a[3], a[4], a[2], n); }},
        {"vCrossfade" + t, 4 * S, 1, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vCrossfade(a[0], a[1], a[3], a[2], n); }},
        {"vPoly4InPlace" + t, 2 * S, 1,
         [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) {
             static const T cf[4] = {T(-2), T(3), T(0), T(0)}; // the smoother's ease curve, applied in place
             s.vPoly(a[2], cf, 4, a[2], n);
         }},
        {"dotProduct" + t, 2 * S, 1,
         [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) {
             T r;
             s.dotProduct(a[0], a[1], &r, n);
             benchmark::DoNotOptimize(r);
         }},
        {"sumSq" + t, S, 1,
         [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) {
             T r;
             s.sumSq(a[0], &r, n);
             benchmark::DoNotOptimize(r);
         }},
        // The sample-rate converter's decimation: a channel pair, 32 taps, step 2, per output.
        {"vDownsample2x32taps" + t, 2 * 2 * S + 2 * S, 2,
         [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vDownsample2(a[0], a[1], 2, a[5], kTaps, a[2], a[3], n); }},
        // The converter's spectrum product, split and in place.
        {"zvMulInPlace" + t, 6 * S, 1,
         [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) {
             const QVRSplitComplex<T> x{a[2], a[3]}, y{a[0], a[1]};
             s.zvMul(&x, &y, n);
         }},
        // A shaping table of 4095 entries.
        {"vTabi4095" + t, 2 * S, 1,
         [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) {
             static const std::vector<T> table = [] {
                 std::vector<T> v(4095);
                 for (size_t k = 0; k < v.size(); ++k) v[k] = T(std::tanh((double(k) - 2047.0) / 512.0));
                 return v;
             }();
             s.vTabi(a[4], T(2047), T(0), table.data(), 4095, a[2], n);
         }},
    };
    if constexpr (std::is_same_v<T, double>)
        ops.push_back({"vBiquad4Sections<double>", 2 * S, 1, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) {
                           static double state[8] = {};
                           s.vBiquadProcess(a[2], n, kBiquad, state, 4);
                       }});
    return ops;
}

template <typename T> void registerType()
{
    for (const Operation<T>& op : operations<T>())
    {
        for (const BackEnd& b : kBackEnds)
        {
            if (! runsHere(b)) continue;
            benchmark::RegisterBenchmark((op.name + "/" + b.name).c_str(), [op, b](benchmark::State& st) { measure<T>(st, b, op.arrayLength, kTaps, op.bytesPerElement, op.run); })
                ->Arg(kInCache)
                ->Arg(kOutOfCache);
        }
        const size_t bytes = op.bytesPerElement;
        benchmark::RegisterBenchmark((op.name + "/memcpy").c_str(), [bytes](benchmark::State& st) { measureCopy(st, bytes); })
            ->Arg(kInCache)
            ->Arg(kOutOfCache);
    }
}

[[maybe_unused]] const bool kRegistered = [] {
    registerType<float>();
    registerType<double>();
    return true;
}();
} // namespace
