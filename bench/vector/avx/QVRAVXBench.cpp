// The hot vector operations of the signal processing on QVRSSE41, QVRAVX and QVRAVXFMA side by
// side, in cache (1024 elements) and out of cache (8 Mi elements, several arrays of 32 or 64 MB),
// each made with GetSIMDFor and skipped where this processor cannot run it. Names read
// <operation>/<class>/<count>; bytes/s counts every array read and written per element.
//
//   build/bench/vector/avx/bench_vector_avx --benchmark_min_time=0.2

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/vector/BackEndBench.h"

namespace
{
using namespace qvr_bench;

const BackEnd kBackEnds[] = {{"QVRSSE41", 5, false}, {"QVRAVX", 7, false}, {"QVRAVXFMA", 7, true}};

/** One operation: what it does to n elements, the arrays it needs, and its bytes per element. */
template <typename T> struct Operation
{
    std::string name;
    size_t bytesPerElement;
    size_t arrayLength; ///< elements per array for n = 1 (the decimating filter reads twice as many)
    size_t extra;       ///< elements per array beyond arrayLength·n (filter taps)
    std::function<void(const QVRSIMD&, Arrays<T>&, uint32_t)> run;
};

// The engine's filter: double samples through a cascade of 4 sections, in place.
const double kBiquad[24] = {0.2, 0.4, 0.2, 1, -0.6, 0.2, 0.9, -1.7, 0.85, 1, -1.7, 0.75,
                            1.1, 0.3, -0.2, 1, 0.1, -0.3, 0.5, 0.5, 0.0, 1, -0.2, 0.0};
constexpr uint32_t kTaps = 32;

template <typename T> std::vector<Operation<T>> operations()
{
    const std::string t = std::is_same_v<T, float> ? "<float>" : "<double>";
    const size_t S = sizeof(T);
    std::vector<Operation<T>> ops = {
        {"vAdd" + t, 3 * S, 1, 0, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vAdd(a[0], a[1], a[2], n); }},
        {"vMul" + t, 3 * S, 1, 0, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vMul(a[0], a[1], a[2], n); }},
        {"vsMul" + t, 2 * S, 1, 0, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vsMul(a[0], T(0.999), a[2], n); }},
        {"vSq" + t, 2 * S, 1, 0, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vSq(a[0], a[2], n); }},
        {"vFill" + t, S, 1, 0, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vFill(a[2], T(0.25), n); }},
        {"vMulAdd" + t, 4 * S, 1, 0, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vMulAdd(a[0], a[1], a[3], a[2], n); }},
        {"vMulMulAdd" + t, 5 * S, 1, 0, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vMulMulAdd(a[0], a[1], a[3], a[4], a[2], n); }},
        {"vsMulsMulAdd" + t, 3 * S, 1, 0, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vsMulsMulAdd(a[0], T(0.3), a[1], T(0.7), a[2], n); }},
        {"vCrossfade" + t, 4 * S, 1, 0, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vCrossfade(a[0], a[1], a[3], a[2], n); }},
        {"vPoly4InPlace" + t, 2 * S, 1, 0,
         [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) {
             static const T cf[4] = {T(-2), T(3), T(0), T(0)}; // the smoother's ease curve, applied in place
             s.vPoly(a[2], cf, 4, a[2], n);
         }},
        {"dotProduct" + t, 2 * S, 1, 0,
         [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) {
             T r;
             s.dotProduct(a[0], a[1], &r, n);
             benchmark::DoNotOptimize(r);
         }},
        {"sumSq" + t, S, 1, 0,
         [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) {
             T r;
             s.sumSq(a[0], &r, n);
             benchmark::DoNotOptimize(r);
         }},
        // The sample-rate converter's decimation: a channel pair, 32 taps, step 2, per output.
        {"vDownsample2x32taps" + t, 2 * 2 * S + 2 * S, 2, kTaps,
         [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) { s.vDownsample2(a[0], a[1], 2, a[5], kTaps, a[2], a[3], n); }},
        // The converter's spectrum product, split and in place.
        {"zvMulInPlace" + t, 6 * S, 1, 0,
         [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) {
             const QVRSplitComplex<T> x{a[2], a[3]}, y{a[0], a[1]};
             s.zvMul(&x, &y, n);
         }},
    };
    if constexpr (std::is_same_v<T, double>)
    {
        // Fresh input every pass (a copy, counted in the time for every class alike), so the
        // cascade never runs on a signal it has already blown up to infinities.
        ops.push_back({"vBiquad4Sections<double>", 2 * S, 1, 0, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) {
                           double state[8] = {};
                           std::memcpy(a[2], a[4], n * sizeof(double));
                           s.vBiquadProcess(a[2], n, kBiquad, state, 4);
                       }});
        // The saturator's lookup on 2047 entries (scale 255.75, offset 1023), input to output.
        ops.push_back({"vTabi2047<double>", 2 * S, 1, 0, [](const QVRSIMD& s, Arrays<T>& a, uint32_t n) {
                           static const std::vector<double> table = [] {
                               std::vector<double> v(2047);
                               for (size_t k = 0; k < v.size(); ++k) v[k] = std::tanh((double(k) - 1023.0) / 256.0);
                               return v;
                           }();
                           s.vTabi(a[4], 255.75, 1023.0, table.data(), 2047, a[2], n);
                       }});
    }
    return ops;
}

template <typename T> void registerType()
{
    for (const Operation<T>& op : operations<T>())
        for (const BackEnd& b : kBackEnds)
        {
            if (! runsHere(b)) continue;
            benchmark::RegisterBenchmark((op.name + "/" + b.name).c_str(), [op, b](benchmark::State& st) { measure<T>(st, b, op.arrayLength, op.extra, op.bytesPerElement, op.run); })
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
