// The 2x converters' filtering on every back-end this processor runs: one branch of the 169-tap
// up-conversion filter (85 symmetric taps) over two channels of 512 outputs each, as
//   Correlate2       vCorrelate2: consecutive outputs of each channel in the lanes (the former
//                    kernel of the integer converters),
//   RowsPlain        vCorrelateRows over the same work laid out as rows of the class's lanes
//                    (two channels, each cut into segments side by side), every tap multiplied,
//   RowsSymmetric    the same, mirrored inputs added before their one multiply.
// Items are outputs (1024 per call); the taps are any symmetric set (the speed does not depend
// on their values).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../BackEndBench.h"

namespace
{
using namespace qvr_bench;

constexpr uint32_t kTaps = 85;
constexpr uint32_t kOutputs = 512; // per channel

const BackEnd kBackEnds[] = { { "QVRSSE41", 5, false }, { "QVRAVX", 7, false }, { "QVRAVXFMA", 7, true },
                              { "QVRAVX2FMA", 8, true }, { "QVRAVX512F", 9, true } };

std::vector<double> symmetricTaps()
{
    std::vector<double> taps(kTaps);
    for (uint32_t j = 0; j <= kTaps / 2; ++j)
        taps[j] = taps[kTaps - 1 - j] = 1.0 / (1.0 + j);
    return taps;
}

enum class Kernel
{
    correlate2,
    rowsPlain,
    rowsSymmetric
};

void run(benchmark::State& st, const BackEnd& b, Kernel kernel)
{
    if (! runsHere(b))
    {
        st.SkipWithError("this processor does not run the back-end");
        return;
    }
    const QVRSIMD& s = objectFor(b);
    const auto taps = symmetricTaps();
    const uint32_t lanes = s.getNumParallel(static_cast<const double*>(nullptr));
    // Rows: 2 channels x (lanes / 2) segments, kOutputs / (lanes / 2) rows plus the taps' reach.
    const uint32_t rows = 2 * kOutputs / lanes;
    std::vector<double> x1(kOutputs + kTaps, 0.25), x2(kOutputs + kTaps, 0.5), y1(kOutputs), y2(kOutputs);
    std::vector<double> packed(size_t(rows + kTaps) * lanes, 0.75), out(size_t(rows) * lanes);
    for (auto _ : st)
    {
        switch (kernel)
        {
            case Kernel::correlate2:
                s.vCorrelate2(x1.data(), x2.data(), taps.data(), kTaps, y1.data(), y2.data(), kOutputs);
                break;
            case Kernel::rowsPlain:
                s.vCorrelateRows(packed.data(), lanes, taps.data(), kTaps, QVRSIMD::correlateRowsPlain, out.data(), rows * lanes);
                break;
            case Kernel::rowsSymmetric:
                s.vCorrelateRows(packed.data(), lanes, taps.data(), kTaps, QVRSIMD::correlateRowsSymmetric, out.data(), rows * lanes);
                break;
        }
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * 2 * kOutputs);
}

void registerAll()
{
    for (const BackEnd& b : kBackEnds)
    {
        const std::string name = b.name;
        benchmark::RegisterBenchmark(("Correlate2/" + name).c_str(), [b](benchmark::State& st) { run(st, b, Kernel::correlate2); });
        benchmark::RegisterBenchmark(("RowsPlain/" + name).c_str(), [b](benchmark::State& st) { run(st, b, Kernel::rowsPlain); });
        benchmark::RegisterBenchmark(("RowsSymmetric/" + name).c_str(), [b](benchmark::State& st) { run(st, b, Kernel::rowsSymmetric); });
    }
}

const int registered = (registerAll(), 0);
} // namespace
