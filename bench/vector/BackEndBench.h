#pragma once
// What the back-end benchmarks (bench/vector/avx, bench/vector/avx2) share: the back-ends they
// compare, made with GetSIMDFor and asked whether this processor runs them; the 64-byte aligned
// arrays they run on; the two sizes; and the timing loop. Compiled for the baseline: the
// benchmarks reach every back-end through QVRSIMD only.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <xmmintrin.h>

#include "vector/QVRCPUDetect.h"
#include "vector/QVRDispatch.h"

namespace qvr_bench
{
struct BackEnd
{
    const char* name;
    int level;
    bool fma;
};

inline bool runsHere(const BackEnd& b) { return QVRCPUDetect::instrset_detect() >= b.level && (! b.fma || QVRCPUDetect::hasFMA3()); }

/** One object per back-end, made on first use and kept. */
inline const QVRSIMD& objectFor(const BackEnd& b)
{
    static std::map<std::string, std::unique_ptr<QVRSIMD>> objects;
    auto& o = objects[b.name];
    if (! o) o.reset(GetSIMDFor(b.level, b.fma));
    return *o;
}

/** Six 64-byte aligned arrays of one type and length, filled once with values in [0.5, 1.5). */
template <typename T> class Arrays
{
public:
    static constexpr int kCount = 6;

    static Arrays& of(size_t n)
    {
        static std::map<size_t, std::unique_ptr<Arrays>> cache;
        auto& a = cache[n];
        if (! a) a.reset(new Arrays(n));
        return *a;
    }
    T* operator[](int k) { return data[k]; }
    ~Arrays()
    {
        for (T* p : data) std::free(p);
    }
    Arrays(const Arrays&) = delete;
    Arrays& operator=(const Arrays&) = delete;

private:
    explicit Arrays(size_t n)
    {
        for (T*& p : data)
        {
            void* raw = nullptr;
            if (posix_memalign(&raw, 64, n * sizeof(T)) != 0) throw std::bad_alloc();
            p = static_cast<T*>(raw);
            for (size_t i = 0; i < n; ++i) p[i] = T(0.5) + T((i * 37) % 101) / T(101);
        }
    }
    T* data[kCount] = {};
};

constexpr int64_t kInCache = 1024;
constexpr int64_t kOutOfCache = 8 << 20;

/** Times run(backEnd, arrays, n) for n = st.range(0) on arrays of n * arrayLength + extra
    elements; bytes/s counts bytesPerElement for each of the n elements. */
template <typename T, typename Run>
void measure(benchmark::State& st, const BackEnd& b, size_t arrayLength, size_t extra, size_t bytesPerElement, const Run& run)
{
    const auto n = uint32_t(st.range(0));
    Arrays<T>& a = Arrays<T>::of(size_t(n) * arrayLength + extra);
    const QVRSIMD& s = objectFor(b);
    // As the engine runs: denormals flushed (arrays fed back in place must not slow down on them).
    _mm_setcsr(_mm_getcsr() | 0x8040u);
    for (auto _ : st)
    {
        run(s, a, n);
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * st.range(0) * int64_t(bytesPerElement));
    st.SetItemsProcessed(int64_t(st.iterations()) * st.range(0));
}
} // namespace qvr_bench
