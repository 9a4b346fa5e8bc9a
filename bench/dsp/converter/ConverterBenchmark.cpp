// The high-quality mode's conversion cost: stereo 48 kHz audio up to 96 kHz and back down, one
// host block at a time, by our converters (quality 0, linear phase, as the engine holder sets
// them up) and by libsoxr configured to the same pass-band edge, stop-band edge and attenuation,
// single-threaded, split float channels in and out. Items are host frames. Ours runs on every
// back-end of the vector library this processor supports (UpAndDown/QVRSRC/<back-end>/<frames>),
// libsoxr once; compare the medians of one run. Measured on an 8-core AVX2 machine without
// AVX-512 (one core, 9 repetitions, ours over libsoxr at 512 / 2048 frames): SSE4.1 2.5-2.7x,
// AVX without FMA 1.2-1.3x, AVX with FMA 0.88-0.92x, AVX2 0.89-0.92x; at 64 frames AVX2 is 1.2x,
// the fixed cost of laying out and reading back the rows per call.
//
// Equal work, measured rather than assumed: outside the timed loop, each side converts a sweep of
// tones and the benchmark reports, as counters of every run, the worst image of the
// up-conversion over the whole stop band (tones from 0.5 to 23.5 kHz, images at 48 kHz - f, down
// to 24.5 kHz), the worst alias of the down-conversion (tones from 24.5 to 47.5 kHz at 96 kHz)
// and the largest pass-band gain error up to 19.5 kHz. Measured: ours -134.1 / -132.7 dB and
// 2.1e-7; libsoxr at 21 bits -132.5 / -132.5 dB and 1.9e-7. At 20 bits it stops at -126 dB and
// at 19.5 bits at -123 dB, so fewer bits would let it do less work than ours.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <soxr.h>

#include "dsp/QVRChannelBuffer.h"
#include "dsp/QVRConverterDesign.h"
#include "dsp/QVRSRC.h"
#include "vector/QVRCPUDetect.h"
#include "vector/QVRDispatch.h"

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

/** libsoxr set to our quality-0 row at 48 kHz: the same band edges (fractions of the lower
    rate's Nyquist frequency), double precision throughout, and the precision in bits at which
    its stop band measures like ours (see the counters). */
soxr_quality_spec_t matchingQuality()
{
    constexpr double precisionBits = 21.0;
    const auto row = getConverterQuality (0, hostRate);
    soxr_quality_spec_t quality = soxr_quality_spec (SOXR_HQ, SOXR_LINEAR_PHASE | SOXR_DOUBLE_PRECISION);
    quality.precision = precisionBits;
    quality.passband_end = row.passEdge;
    quality.stopband_begin = row.stopEdge;
    return quality;
}

//==============================================================================
// The stop-band and pass-band figures of either side, from single-bin amplitudes of tone sweeps.

using Signal = std::vector<float>;
using Converter = std::function<Signal (const Signal&, double fromHz, double toHz)>;

/** Our converter, mono, 512-frame blocks. */
Signal convertWithOurs (const Signal& input, double fromHz, double toHz)
{
    constexpr uint32_t block = 512;
    QVRSRC<double> src;
    src.setup (&block, nullptr, 1, 0, QVRSRC<double>::linearPhase, fromHz, toHz);
    QVRChannelBuffer<float> in (1, block), out (1, src.getDestBufferLength());
    Signal result;
    for (size_t position = 0; position + block <= input.size(); position += block)
    {
        std::copy_n (input.begin() + long (position), block, in.getChannel (0));
        uint32_t produced = 0;
        src.processSrc (in, block, out, &produced);
        result.insert (result.end(), out.getChannel (0), out.getChannel (0) + produced);
    }
    return result;
}

/** libsoxr with the matching quality, mono, in one call and flushed. */
Signal convertWithSoxr (const Signal& input, double fromHz, double toHz)
{
    const soxr_io_spec_t io = soxr_io_spec (SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = matchingQuality();
    const soxr_runtime_spec_t runtime = soxr_runtime_spec (1);
    soxr_error_t error = nullptr;
    soxr_t soxr = soxr_create (fromHz, toHz, 1, &error, &io, &quality, &runtime);
    if (error != nullptr || soxr == nullptr)
        return {};
    Signal result (size_t (double (input.size()) * toHz / fromHz) + 4096);
    size_t consumed = 0, produced = 0, flushed = 0;
    soxr_process (soxr, input.data(), input.size(), &consumed, result.data(), result.size(), &produced);
    soxr_process (soxr, nullptr, 0, nullptr, result.data() + produced, result.size() - produced, &flushed);
    soxr_delete (soxr);
    result.resize (produced + flushed);
    return result;
}

/** The amplitude of the component at frequencyHz over count samples from start (a whole number
    of cycles of every tone measured, so nothing leaks into the bin). */
double amplitudeAt (const Signal& x, size_t start, size_t count, double frequencyHz, double rateHz)
{
    std::complex<long double> sum = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const auto cycles = (long double) std::fmod (frequencyHz * double (i), rateHz) / (long double) rateHz;
        const long double angle = -2.0L * std::numbers::pi_v<long double> * cycles;
        sum += (long double) x[start + i] * std::complex<long double> (std::cos (angle), std::sin (angle));
    }
    return double (std::abs (sum)) * 2.0 / double (count);
}

Signal tone (double frequencyHz, double rateHz, size_t n)
{
    Signal x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = float (0.5 * std::sin (2.0 * std::numbers::pi * std::fmod (frequencyHz * double (i), rateHz) / rateHz));
    return x;
}

struct Figures
{
    double worstImageDb = -1000.0;
    double worstAliasDb = -1000.0;
    double passBandError = 0.0;
};

/** Half a second of each tone; 100 ms windows well after the start, 10 Hz bins. */
Figures measure (const Converter& convert)
{
    const double up = 2.0 * hostRate;
    Figures figures;
    for (double f = 500.0; f <= 23500.0; f += 500.0)
    {
        const Signal y = convert (tone (f, hostRate, size_t (hostRate / 2)), hostRate, up);
        if (y.size() < 24000 + 9600)
            return {};
        figures.worstImageDb = std::max (figures.worstImageDb, 20.0 * std::log10 (amplitudeAt (y, 14400, 9600, hostRate - f, up) / 0.5));
        if (f <= 19500.0)
            figures.passBandError = std::max (figures.passBandError, std::abs (amplitudeAt (y, 14400, 9600, f, up) / 0.5 - 1.0));
    }
    for (double f = 24500.0; f <= 47500.0; f += 500.0)
    {
        const Signal y = convert (tone (f, up, size_t (up / 2)), up, hostRate);
        if (y.size() < 7200 + 4800)
            return {};
        figures.worstAliasDb = std::max (figures.worstAliasDb, 20.0 * std::log10 (amplitudeAt (y, 7200, 4800, hostRate - f, hostRate) / 0.5));
    }
    return figures;
}

void reportFigures (benchmark::State& state, const Figures& figures)
{
    state.counters["image_dB"] = figures.worstImageDb;
    state.counters["alias_dB"] = figures.worstAliasDb;
    state.counters["passband_err"] = figures.passBandError;
}

/** A back-end of the vector library: the selection table's level and FMA flag. */
struct BackEnd
{
    const char* name;
    int level;
    bool fma;
};

const BackEnd backEnds[] = { { "SSE41", 5, false }, { "AVX", 7, false }, { "AVXFMA", 7, true },
                             { "AVX2", 8, true }, { "AVX512", 9, true } };

bool runsHere (const BackEnd& b)
{
    return QVRCPUDetect::instrset_detect() >= b.level && (! b.fma || QVRCPUDetect::hasFMA3());
}

/** Installs a back-end for the lifetime of one benchmark and puts the detected one back. */
class ActiveBackEnd
{
public:
    explicit ActiveBackEnd (const BackEnd& b) : installed (vQVR_vSSETestInit (b.level, b.fma)) {}
    ~ActiveBackEnd() { vQVR_wrapperReset(); }
    ActiveBackEnd (const ActiveBackEnd&) = delete;
    ActiveBackEnd& operator= (const ActiveBackEnd&) = delete;

    const bool installed;
};

void ourUpAndDown (benchmark::State& state, const BackEnd& backEnd)
{
    const ActiveBackEnd active (backEnd);
    if (! active.installed)
    {
        state.SkipWithError ("back-end not available");
        return;
    }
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
    // The multiply-adds differ between back-ends (fused or not), so each measures its own.
    static std::map<std::string, Figures> figures;
    if (figures.count (backEnd.name) == 0)
        figures[backEnd.name] = measure (convertWithOurs);
    reportFigures (state, figures[backEnd.name]);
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
    static const Figures figures = measure (convertWithSoxr);
    reportFigures (state, figures);

    soxr_delete (up);
    soxr_delete (down);
}
}

[[maybe_unused]] const bool registered = []
{
    for (const BackEnd& b : backEnds)
        if (runsHere (b))
            benchmark::RegisterBenchmark ((std::string ("UpAndDown/QVRSRC/") + b.name).c_str(),
                                          [&b] (benchmark::State& state) { ourUpAndDown (state, b); })
                ->Arg (64)
                ->Arg (512)
                ->Arg (2048);
    return true;
}();

BENCHMARK (soxrUpAndDown)->Name ("UpAndDown/libsoxr")->Arg (64)->Arg (512)->Arg (2048);
