/*
 * Computes one point of the displayed curve in two stages. makeShape turns the parameter array
 * into a Shape independent of frequency, then slopeDb and peakMagnitudeAt evaluate that Shape at
 * the requested frequency. computeFilterResponseDb joins them, rebuilding the Shape on every call.
 */
#include "dsp/QVR0031FilterResponse.h"

#include <algorithm>
#include <cmath>

namespace QVR0031FilterResponse
{
namespace
{
constexpr float kNepersPerDecibel = 0.115129255f; // ln 10 / 20
constexpr float kDecibelsPerNeper = 8.68588924f;  // 20 / ln 10
// Holds kModelSampleRate in its divisor, so the two must change together.
constexpr float kTwoPiOverModelRate = 0.00013089970161672682f;
} // namespace

Shape makeShape (const float values[12]) noexcept
{
    Shape shape;
    const float type = values[1];
    // Exact comparison also turns away fractions and NaN before the cast to int; the returned
    // Shape keeps type kOff.
    if (! (type == 0.0f || type == 1.0f || type == 2.0f))
        return shape;

    shape.type = (int) type;
    shape.cutoff = values[2];
    const float slope = values[3], resonance = values[4];
    const float m = values[5] * 0.01f * values[10] * 0.01f;

    // Slope 24 gives (13 - 1) x 2 / 6 = 4 at m = 1, but about 0.87 at m = 0.5.
    shape.order = (std::exp (std::log (slope * 0.5f + 1.0f) * m) - 1.0f) * 2.0f / 6.0f;
    // Below order 1 the exponent stays at 2, and slopeDb fades the curve instead.
    shape.exponent = 2.0f * std::max (shape.order, 1.0f);

    float gain = 0.0f, q = 0.0f;
    if (shape.type == kBandPass)
    {
        gain = (resonance + 3.0f) * m;
        q = std::exp (((gain - 6.0f) * 0.5f - 3.0f) * kNepersPerDecibel);
    }
    else
    {
        gain = resonance * m;
        q = 2.0f / std::max (shape.order, 2.0f) + 1.0f;
    }

    designBiquadCascade<float> (&shape.peak, kFilterPeaking, false, kModelSampleRate, shape.cutoff, gain, q, 0.0f);
    return shape;
}

float slopeDb (const Shape& shape, float f) noexcept
{
    if (shape.type == kOff)
        return 0.0f;

    const float above = std::pow (f / shape.cutoff, shape.exponent);
    const float below = std::pow (shape.cutoff / f, shape.exponent);
    float ratio = 1.0f;
    switch (shape.type)
    {
        case kLowPass: ratio = 1.0f + above; break;
        case kHighPass: ratio = 1.0f + below; break;
        default: ratio = (1.0f + above) * (1.0f + below); break;
    }
    // Also catches an infinite ratio, as for a high-pass at 0 Hz, so the logarithm below stays
    // finite.
    ratio = std::min (ratio, kMaxPowerRatio);

    float gain = 1.0f / std::sqrt (ratio);
    // Order 0.5 turns a gain of 0.707 into 0.854; order 0 gives exactly 1, or 0 dB.
    if (shape.order < 1.0f)
        gain = shape.order * gain + (1.0f - shape.order);
    return std::log (gain) * kDecibelsPerNeper;
}

float peakMagnitudeAt (const BiquadSection<float>& s, float w) noexcept
{
    const float c1 = std::cos (w), c2 = std::cos (2.0f * w);
    const float s1 = std::sin (w), s2 = std::sin (2.0f * w);
    const float numRe = s.b0 + s.b1 * c1 + s.b2 * c2, numIm = -(s.b1 * s1 + s.b2 * s2);
    // Keeping a0 here means the section need not be normalised.
    const float denRe = s.a0 + s.a1 * c1 + s.a2 * c2, denIm = -(s.a1 * s1 + s.a2 * s2);
    return std::sqrt (numRe * numRe + numIm * numIm) / std::sqrt (denRe * denRe + denIm * denIm);
}
} // namespace QVR0031FilterResponse

float computeFilterResponseDb (const float values[12], float frequency, float) noexcept
{
    using namespace QVR0031FilterResponse;
    const Shape shape = makeShape (values);
    if (shape.type == kOff)
        return 0.0f;

    const float w = frequency * kTwoPiOverModelRate;
    return slopeDb (shape, frequency) + 20.0f * std::log10 (peakMagnitudeAt (shape.peak, w));
}
