#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/QVRChannelBuffer.h"
#include "dsp/QVRSRC.h"

/** Helpers shared by the converter suites: signals, block-wise runs and single-bin spectra. */
namespace converter_test
{
using Signal = std::vector<float>;
using Channels = std::vector<Signal>;

/** n samples of amplitude * sin(2 pi f i + phase), f in cycles per sample. */
inline Signal tone (size_t n, double cyclesPerSample, double amplitude = 1.0, double phase = 0.0)
{
    Signal x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * cyclesPerSample * double (i) + phase));
    return x;
}

/** Uniform noise in [-1, 1), reproducible. */
inline Signal noise (size_t n, uint32_t seed)
{
    std::mt19937 engine (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    Signal x (n);
    std::generate (x.begin(), x.end(), [&] { return uniform (engine); });
    return x;
}

/** A unit impulse at `position`. */
inline Signal impulse (size_t n, size_t position)
{
    Signal x (n, 0.0f);
    x[position] = 1.0f;
    return x;
}

/** Runs every channel of input through the converter in blocks whose sizes cycle through
    blockSizes, and returns what it wrote to each of outChannels output channels (0: as many as
    the input has), concatenated. Output channels start at `fill` before every call, so a channel
    the converter leaves alone shows up as that value. */
template <typename T>
Channels convert (QVRSRC<T>& src, const Channels& input, const std::vector<uint32_t>& blockSizes,
                  uint32_t outChannels = 0, float fill = 0.0f)
{
    const auto inChannels = static_cast<uint32_t> (input.size());
    if (outChannels == 0)
        outChannels = inChannels;

    QVRChannelBuffer<float> in (inChannels, src.getMaxSourceLength());
    QVRChannelBuffer<float> out (outChannels, std::max (src.getDestBufferLength(), src.getMaxDestLength()));
    Channels result (outChannels);

    size_t position = 0;
    size_t call = 0;
    const size_t length = input[0].size();
    while (position < length)
    {
        const auto n = static_cast<uint32_t> (std::min<size_t> (blockSizes[call++ % blockSizes.size()], length - position));
        for (uint32_t c = 0; c < inChannels; ++c)
            std::copy_n (input[c].begin() + long (position), n, in.getChannel (c));
        for (uint32_t c = 0; c < outChannels; ++c)
            std::fill_n (out.getChannel (c), out.getNumSamples(), fill);

        uint32_t produced = 0;
        src.processSrc (in, n, out, &produced);
        for (uint32_t c = 0; c < outChannels; ++c)
            result[c].insert (result[c].end(), out.getChannel (c), out.getChannel (c) + produced);
        position += n;
    }
    return result;
}

/** The complex amplitude of the component at bin k of a count-sample span starting at start:
    (2 / count) sum x[start + i] e^(-2 pi i k i / count). A tone with a whole number of cycles in
    the span leaks into no other bin, so a single bin measures a tone far below the others. */
inline std::complex<long double> binAmplitude (const Signal& x, size_t start, size_t count, size_t k)
{
    std::complex<long double> sum = 0;
    const long double step = -2.0L * std::numbers::pi_v<long double> / (long double) count;
    for (size_t i = 0; i < count; ++i)
    {
        // k i taken modulo count keeps the angle small, and so exact to long double precision.
        const long double angle = step * (long double) ((k * i) % count);
        sum += (long double) x[start + i] * std::complex<long double> (std::cos (angle), std::sin (angle));
    }
    return sum * (2.0L / (long double) count);
}

inline double toDecibels (double ratio) { return 20.0 * std::log10 (ratio); }

/** The converter's filter in its natural order (the converter stores it reversed), in double. */
template <typename T>
std::vector<double> naturalFilter (const QVRSRC<T>& src)
{
    const auto& filter = src.getFilter();
    std::vector<double> h (filter.begin().get(), filter.end().get());
    std::reverse (h.begin(), h.end());
    return h;
}
}
