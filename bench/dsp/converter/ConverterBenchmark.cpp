// The high-quality mode's conversion cost: stereo 48 kHz audio up to 96 kHz and back down, one
// host block at a time, by our converters (quality 0, linear phase, as the engine holder sets
// them up) and by libsoxr configured to the same pass-band edge, stop-band edge and attenuation,
// single-threaded, split float channels in and out. Items are host frames.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include <soxr.h>

#include "dsp/QVRChannelBuffer.h"
#include "dsp/QVRConverterDesign.h"
#include "dsp/QVRSRC.h"

namespace
{
constexpr double hostRate = 48000.0;
constexpr uint32_t numChannels = 2;

void fillWithNoise (std::vector<float*> channels, uint32_t frames)
{
    std::mt19937 engine (1);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (float* channel : channels)
        for (uint32_t i = 0; i < frames; ++i)
            channel[i] = uniform (engine);
}

void ourUpAndDown (benchmark::State& state)
{
    const auto block = static_cast<uint32_t> (state.range (0));
    const uint32_t doubled = 2 * block;
    QVRSRC<double> up, down;
    up.setup (&block, nullptr, numChannels, 0, QVRSRC<double>::linearPhase, hostRate, 2 * hostRate);
    down.setup (&doubled, nullptr, numChannels, 0, QVRSRC<double>::linearPhase, 2 * hostRate, hostRate);

    QVRChannelBuffer<float> in (numChannels, block);
    QVRChannelBuffer<float> oversampled (numChannels, up.getDestBufferLength());
    QVRChannelBuffer<float> out (numChannels, down.getDestBufferLength());
    fillWithNoise ({ in.getChannel (0), in.getChannel (1) }, block);

    for (auto _ : state)
    {
        uint32_t produced = 0, returned = 0;
        up.processSrc (in, block, oversampled, &produced);
        down.processSrc (oversampled, produced, out, &returned);
        benchmark::DoNotOptimize (out.getChannel (0)[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (int64_t (state.iterations()) * block);
    state.counters["taps"] = up.getNumTaps();
}

/** libsoxr set to our quality-0 row at 48 kHz: the same band edges (fractions of the lower
    rate's Nyquist frequency), double precision throughout, and the precision in bits at which
    its stop band measures like ours. Its nominal 6.02 dB per bit would ask for 21 bits for
    132 dB, but its filters beat their nominal figure by about 10 dB: over a sweep of pass-band
    tones (48 to 96 kHz, image at 48 kHz - f) 19.5 bits leave the worst image at -133 dB and the
    pass band within 6e-7, where our filter measures -130.5 dB and 3e-7. */
soxr_quality_spec_t matchingQuality()
{
    constexpr double precisionBits = 19.5;
    const auto row = getConverterQuality (0, hostRate);
    soxr_quality_spec_t quality = soxr_quality_spec (SOXR_HQ, SOXR_LINEAR_PHASE | SOXR_DOUBLE_PRECISION);
    quality.precision = precisionBits;
    quality.passband_end = row.passEdge;
    quality.stopband_begin = row.stopEdge;
    return quality;
}

void soxrUpAndDown (benchmark::State& state)
{
    const auto block = static_cast<size_t> (state.range (0));
    const soxr_io_spec_t io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const soxr_quality_spec_t quality = matchingQuality();
    const soxr_runtime_spec_t runtime = soxr_runtime_spec (1);

    soxr_error_t error = nullptr;
    soxr_t up = soxr_create (hostRate, 2 * hostRate, numChannels, &error, &io, &quality, &runtime);
    soxr_t down = soxr_create (2 * hostRate, hostRate, numChannels, &error, &io, &quality, &runtime);
    if (error != nullptr || up == nullptr || down == nullptr)
    {
        state.SkipWithError (error != nullptr ? error : "soxr_create failed");
        return;
    }

    // Room for whatever libsoxr releases in one call, which varies around the ratio.
    const size_t capacity = 4 * block + 1024;
    std::vector<std::vector<float>> in (numChannels, std::vector<float> (block));
    std::vector<std::vector<float>> oversampled (numChannels, std::vector<float> (capacity));
    std::vector<std::vector<float>> out (numChannels, std::vector<float> (capacity));
    fillWithNoise ({ in[0].data(), in[1].data() }, uint32_t (block));

    const void* inChannels[] = { in[0].data(), in[1].data() };
    void* oversampledOut[] = { oversampled[0].data(), oversampled[1].data() };
    const void* oversampledIn[] = { oversampled[0].data(), oversampled[1].data() };
    void* outChannels[] = { out[0].data(), out[1].data() };

    for (auto _ : state)
    {
        size_t consumed = 0, produced = 0, consumedDown = 0, returned = 0;
        soxr_process (up, inChannels, block, &consumed, oversampledOut, capacity, &produced);
        soxr_process (down, oversampledIn, produced, &consumedDown, outChannels, capacity, &returned);
        benchmark::DoNotOptimize (out[0][0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (int64_t (state.iterations()) * int64_t (block));

    soxr_delete (up);
    soxr_delete (down);
}
}

BENCHMARK (ourUpAndDown)->Name ("UpAndDown/QVRSRC")->Arg (64)->Arg (512)->Arg (2048);
BENCHMARK (soxrUpAndDown)->Name ("UpAndDown/libsoxr")->Arg (64)->Arg (512)->Arg (2048);
