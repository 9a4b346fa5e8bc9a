// What a block of the product's filter section costs in each of its modes: the smoothed cascade
// settled (block biquads on the vector back-end) and gliding (a full design per sample, or per
// coefficient interval), the crossfading biquad, the parameter smoother ramping and settled, and
// one design of the longest cascade. Stereo, 512-sample blocks at 96 kHz (the oversampled
// engine of a 48 kHz host).

#include <benchmark/benchmark.h>

#include <vector>

#include "dsp/QVRBiquad.h"
#include "dsp/QVRBiquadS.h"
#include "dsp/QVREasingFloat.h"
#include "dsp/QVRFilterDesign.h"

namespace
{
constexpr uint32_t kBlock = 512;
constexpr double kRate = 96000.0;

QVRChannelBuffer<double> noiseBlock()
{
    QVRChannelBuffer<double> io (2, kBlock);
    uint32_t seed = 1;
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            io.getChannel (c)[i] = double (seed >> 8) / double (1u << 24) - 0.5;
        }
    return io;
}

void cascadeSettled (benchmark::State& state)
{
    QVRBiquadS<double> filter ({ kBlock, kRate, nullptr, 2 }, 8);
    filter.setParameters (0, 1000.0, 0.0, 0.0, state.range (0) / 10.0);
    auto io = noiseBlock();
    filter.process (io, kBlock);
    for (auto _ : state)
    {
        filter.process (io, kBlock);
        benchmark::DoNotOptimize (io.getChannel (0)[0]);
    }
    state.SetItemsProcessed (state.iterations() * kBlock * 2);
}
// Order 16 on one bank (weight 1 still runs bank B), and a fractional order.
BENCHMARK (cascadeSettled)->Arg (160)->Arg (155);

void cascadeGliding (benchmark::State& state)
{
    QVRBiquadS<double> filter ({ kBlock, kRate, nullptr, 2 }, 8);
    filter.coefficientInterval = (uint32_t) state.range (0);
    filter.setParameters (0, 1000.0, 0.0, 0.0, 16.0);
    auto io = noiseBlock();
    filter.process (io, kBlock);
    bool up = true;
    for (auto _ : state)
    {
        // Keep it gliding: alternate targets far apart.
        filter.setParameters (0, up ? 8000.0 : 1000.0, 0.0, 0.0, 16.0);
        up = ! up;
        filter.process (io, kBlock);
        benchmark::DoNotOptimize (io.getChannel (0)[0]);
    }
    state.SetItemsProcessed (state.iterations() * kBlock * 2);
}
// The audio chain (interval f' - 1 = 1 at factor 2) and the detector chain (4 f' - 1 = 7).
BENCHMARK (cascadeGliding)->Arg (0)->Arg (1)->Arg (7);

void crossfadingBiquad (benchmark::State& state)
{
    QVRBiquad<double> biquad ({ kBlock, kRate, nullptr, 1 }, 1, true);
    std::vector<BiquadSection<double>> design (1);
    designBiquadCascade<double> (design.data(), 4, false, kRate, 200.0, 12.0, 0.25, 0.0);
    biquad.setDesign (design.data(), 1);
    auto io = noiseBlock();
    const bool fading = state.range (0) != 0;
    for (auto _ : state)
    {
        if (fading && ! biquad.isFading())
            biquad.setDesign (design.data(), 1);
        biquad.process (io.getChannel (0), kBlock);
        benchmark::DoNotOptimize (io.getChannel (0)[0]);
    }
    state.SetItemsProcessed (state.iterations() * kBlock);
}
BENCHMARK (crossfadingBiquad)->Arg (0)->Arg (1);

void smoother (benchmark::State& state)
{
    QVREasingFloat<double> s ({ kBlock, kRate, nullptr, 1 });
    s.addOperation (QVREasingFloat<double>::decibelsToGain);
    const bool ramping = state.range (0) != 0;
    double target = 0.0;
    for (auto _ : state)
    {
        if (ramping)
        {
            target = target == 0.0 ? -12.0 : 0.0;
            s.setTarget (target, 0.25);
        }
        s.advance (kBlock);
        benchmark::DoNotOptimize (s.getValues()[kBlock - 1]);
    }
    state.SetItemsProcessed (state.iterations() * kBlock);
}
BENCHMARK (smoother)->Arg (0)->Arg (1);

void designLongestCascade (benchmark::State& state)
{
    std::vector<BiquadSection<double>> out (8);
    double f = 1000.0;
    for (auto _ : state)
    {
        f = f < 10000.0 ? f * 1.001 : 1000.0;
        benchmark::DoNotOptimize (designBiquadCascade<double> (out.data(), 0, false, kRate, f, 0.0, 0.0, 16.0));
        benchmark::DoNotOptimize (out[7].a2);
    }
}
BENCHMARK (designLongestCascade);
} // namespace
