/*
 * Computes the dB curve of a slope filter plus a peaking biquad over a fixed set of points. The
 * constructor tabulates the sines and cosines once; compute writes the slope part into outDb and
 * then calls evaluateSections, which multiplies the section magnitudes and adds them in dB. The
 * frequencies array serves there as the product buffer, so its original contents are gone after
 * the first evaluation.
 */
#include "gui/sketches/FilterResponseCalculator.h"

#include <algorithm>
#include <cmath>

#include "dsp/QVR0031FilterResponse.h"
#include "platform/accelerate/vDSP.h"
#include "platform/accelerate/vForce.h"
#include "vector/QVRVectorFunctions.h"

namespace
{
constexpr float kTwoPiOverModelRate = 0.00013089970161672682f;
// 20 / ln 10, which turns the natural logarithm of a gain into dB.
constexpr float kDecibelsPerNeper = 8.68588924f;
} // namespace

FilterResponseCalculator::FilterResponseCalculator (const float* graphFrequencies, uint32_t n)
    : pointCount (n), scratch (3, n), sections (1)
{
    for (auto* array : { &cosW, &cos2W, &sinW, &sin2W, &frequencies })
    {
        array->allocateArray (n);
        array->clear();
    }

    for (uint32_t i = 0; i < n; ++i)
    {
        frequencies[i] = std::max (graphFrequencies[i], 0.1f);
        const float w = frequencies[i] * kTwoPiOverModelRate;
        cosW[i] = std::cos (w);
        cos2W[i] = std::cos (2.0f * w);
        sinW[i] = std::sin (w);
        sin2W[i] = std::sin (2.0f * w);
    }
}

void FilterResponseCalculator::compute (const float values[12], const float* graphFrequencies, float* outDb, float* work)
{
    using namespace QVR0031FilterResponse;
    const uint32_t n = pointCount;
    const Shape shape = makeShape (values);
    // Off gives a flat 0 dB curve; the peaking section is skipped as well.
    if (shape.type == kOff)
    {
        vQVR_vFill (outDb, 0.0f, n);
        return;
    }

    // Power ratios of the slope part, capped so the slope never falls below -96 dB.
    for (uint32_t i = 0; i < n; ++i)
    {
        const float f = graphFrequencies[i];
        float ratio = 1.0f;
        switch (shape.type)
        {
            // At the cutoff the ratio is 1 + 1 = 2, a gain of 0.707 or about -3 dB; the default
            // case gives 2 x 2 = 4 there, about -6 dB.
            case kLowPass: ratio = 1.0f + std::pow (f / shape.cutoff, shape.exponent); break;
            case kHighPass: ratio = 1.0f + std::pow (shape.cutoff / f, shape.exponent); break;
            default:
                ratio = (1.0f + std::pow (f / shape.cutoff, shape.exponent)) * (1.0f + std::pow (shape.cutoff / f, shape.exponent));
                break;
        }
        work[i] = std::min (ratio, kMaxPowerRatio);
    }

    // G = 1 / sqrt (D), blended towards unity while the order is below 1; then in dB.
    const int count = (int) n;
    vvrsqrtf (work, work, &count);
    if (shape.order < 1.0f)
    {
        // Order 0.5 turns a gain of 0.707 into 0.707 x 0.5 + 0.5 = 0.854; at order 1 the blend
        // would change nothing, so the curve has no jump there.
        const float keep = shape.order, add = 1.0f - shape.order;
        vDSP_vsmsa (work, 1, &keep, &add, work, 1, n);
    }
    vvlogf (outDb, work, &count);
    vQVR_vsMul (outDb, kDecibelsPerNeper, outDb, n);

    sections[0] = shape.peak;
    sectionCount = 1;
    evaluateSections (outDb);
}

void FilterResponseCalculator::evaluateSections (float* outDb)
{
    const uint32_t n = pointCount;
    const int count = (int) n;
    float* magnitude = scratch.getChannel (0);
    float* re = scratch.getChannel (1);
    float* im = scratch.getChannel (2);
    float* product = frequencies.data();
    vQVR_vFill (product, 1.0f, n);

    // |b0 + b1 e^-jw + b2 e^-2jw| (and likewise for a) from the tables.
    const auto polynomialMagnitude = [&] (float c0, float c1, float c2, float* out)
    {
        vQVR_vsMulsMulAdd (cosW.data(), c1, cos2W.data(), c2, re, n);
        vQVR_vsAdd (re, c0, re, n);
        // The true imaginary part is negative, but the squaring below drops the sign.
        vQVR_vsMulsMulAdd (sinW.data(), c1, sin2W.data(), c2, im, n);
        vQVR_vMul (re, re, re, n);
        vQVR_vMul (im, im, im, n);
        vQVR_vAdd (im, re, n);
        vvsqrtf (out, re, &count);
    };

    for (uint32_t k = 0; k < sectionCount && k < sections.size(); ++k)
    {
        const auto& s = sections[k];
        polynomialMagnitude (s.b0, s.b1, s.b2, magnitude);
        // The result may land in im because the lambda has folded im into re before it writes its
        // output.
        polynomialMagnitude (s.a0, s.a1, s.a2, im);
        // vDSP_vdiv takes the divisor first, so this is numerator over denominator.
        vDSP_vdiv (im, 1, magnitude, 1, magnitude, 1, n);
        vQVR_vMul (magnitude, product, n);
    }

    vvlogf (product, product, &count);
    vQVR_vsMul (product, kDecibelsPerNeper, product, n);
    vQVR_vAdd (product, outDb, n);
}
