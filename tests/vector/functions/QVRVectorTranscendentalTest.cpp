// Transcendental, window, response and range compounds: the worked examples and closed forms of
// each function, both precisions, on every back-end.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "ActiveBackendTest.h"
#include "vector/QVRVectorFunctions.h"

namespace
{
// Checks logarithms, powers, shapers, windows, polar conversions, filter responses and range
// lookups against closed forms, once for each back-end of the suite. Simple one-input functions go
// through the run helper, which returns a fresh output vector; the others are called directly on
// local arrays. Several tests reuse an output array with a smaller count, so the elements beyond
// that count still hold earlier results. Tolerances follow the precision of the element type and
// the size of the result, while special cases such as zero input are compared exactly.
class VectorTranscendental : public ActiveBackendTest
{
};
QVR_INSTANTIATE_ACTIVE_BACKEND_SUITE(VectorTranscendental);

// Callers name T explicitly, which fixes the type of the function pointer and thereby picks the
// float or double overload. The output is a separate vector, so this helper does not exercise
// in-place use.
template <typename T>
std::vector<T> run(void (*f)(const T*, T*, uint32_t), std::vector<T> in)
{
    std::vector<T> out(in.size());
    f(in.data(), out.data(), static_cast<uint32_t>(in.size()));
    return out;
}

TEST_P(VectorTranscendental, LevelAndLogarithmConversions)
{
    // Level is 20 x log10 of the amplitude: 10 gives 20 and 0.5 gives about -6.02. Zero must give
    // minus infinity, and a negative amplitude, tested in float below, NaN.
    const auto db = run<double>(vQVR_vAmpToDecibels, { 1, 10, 0, 0.5 });
    EXPECT_EQ(db[0], 0.0);
    EXPECT_NEAR(db[1], 20.0, 1e-13);
    EXPECT_EQ(db[2], -std::numeric_limits<double>::infinity());
    EXPECT_NEAR(db[3], -6.020599913279624, 1e-13);
    const auto dbF = run<float>(vQVR_vAmpToDecibels, { 10, -1 });
    EXPECT_NEAR(dbF[0], 20.0f, 1e-5f);
    EXPECT_TRUE(std::isnan(dbF[1]));

    EXPECT_NEAR(run<double>(vQVR_vDecibelsToAmp, { -6.0206 })[0], 0.5, 1e-5);
    EXPECT_NEAR(run<float>(vQVR_vDecibelsToAmp, { 20 })[0], 10.0f, 1e-5f);
    EXPECT_NEAR(run<double>(vQVR_vLog2, { 8 })[0], 3.0, 1e-15);
    EXPECT_NEAR(run<float>(vQVR_vLog2, { 8 })[0], 3.0f, 1e-6f);
    EXPECT_NEAR(run<double>(vQVR_vExp2, { -1 })[0], 0.5, 1e-16);
    EXPECT_NEAR(run<float>(vQVR_vExp2, { 10 })[0], 1024.0f, 1e-3f);

    const double two[] = { 2 };
    double hundred[1];
    // The scalar base comes first and the exponents are the array: 10 to the power 2.
    vQVR_vExpConstBase(10.0, two, hundred, 1);
    EXPECT_NEAR(hundred[0], 100.0, 1e-12);

    const float angles[] = { static_cast<float>(std::numbers::pi) };
    float degrees[1];
    vQVR_vRad2Deg(angles, degrees, 1);
    EXPECT_FLOAT_EQ(degrees[0], 180.0f);
}

TEST_P(VectorTranscendental, ConstantPowerHasExactZeroAndOneExponents)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float in[] = { 0, nan, 4, -2 };
    float out[4];
    // Exponent 0 gives 1 for every input here, even for NaN, zero and a negative base.
    vQVR_vConstantPow(in, 0.0f, out, 4);
    EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(4, 1.0f));
    vQVR_vConstantPow(in, 0.5f, out, 4);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 2.0f);
    EXPECT_TRUE(std::isnan(out[3])) << "negative bases give NaN";

    double inout[] = { 3, -7 };
    // With exponent 1 the values pass through, in place or copied, so -7 survives although
    // negative bases give NaN at exponent 0.5.
    vQVR_vConstantPow(inout, 1.0, inout, 2);
    EXPECT_EQ(inout[0], 3.0);
    EXPECT_EQ(inout[1], -7.0);
    double copied[2];
    vQVR_vConstantPow(inout, 1.0, copied, 2);
    EXPECT_EQ(copied[1], -7.0);
    // The count of 1 leaves -7 out and checks only 3 cubed.
    vQVR_vConstantPow(inout, 3.0, copied, 1);
    EXPECT_NEAR(copied[0], 27.0, 1e-13);
}

TEST_P(VectorTranscendental, ArctangentShaperHasSlopeOneAndApproachesK)
{
    const double in[] = { 1, 1e12, -1e12, 1e-9 };
    double out[4];
    // With k = 1 the curve is 2/pi x atan(pi/2 x input). The two factors cancel near zero, which
    // gives slope 1, so 1e-9 comes back almost unchanged; huge inputs approach plus or minus k.
    vQVR_vWaveshapeAtan(in, 1.0, out, 4);
    EXPECT_NEAR(out[0], 2.0 / std::numbers::pi * std::atan(std::numbers::pi / 2), 1e-15);
    EXPECT_NEAR(out[0], 0.6391, 1e-4);
    EXPECT_NEAR(out[1], 1.0, 1e-9);
    EXPECT_NEAR(out[2], -1.0, 1e-9);
    EXPECT_NEAR(out[3], 1e-9, 1e-20);
    vQVR_vWaveshapeAtan(in, 3.0, out, 2);
    EXPECT_NEAR(out[1], 3.0, 1e-9);
}

TEST_P(VectorTranscendental, PeriodicShapes)
{
    double x[] = { 0, 0.5, 1 };
    double sinc[3];
    // The input array is also working storage: each value is replaced by pi times itself, and a
    // zero by 1 so that the division is defined. The result for that zero must still be 1, not
    // sin(1) / 1. Callers cannot reuse x as phases afterwards.
    vQVR_vSincD(x, sinc, 3);
    EXPECT_EQ(sinc[0], 1.0);
    EXPECT_NEAR(sinc[1], 2.0 / std::numbers::pi, 1e-15);
    EXPECT_NEAR(sinc[2], 0.0, 1e-15);
    EXPECT_EQ(x[0], 1.0) << "zeros become 1 in the input";
    EXPECT_NEAR(x[1], std::numbers::pi / 2, 1e-15);
    EXPECT_NEAR(x[2], std::numbers::pi, 1e-15);

    // One cycle rises from 0 to 1 at phase 0.5 and returns to 0 at phase 1, so the output does not
    // go negative as a plain sine would.
    const auto sine = run<float>(vQVR_vSineNorm, { 0, 0.25f, 0.5f, 1 });
    EXPECT_NEAR(sine[0], 0.0f, 1e-7f);
    EXPECT_NEAR(sine[1], 0.5f, 1e-7f);
    EXPECT_NEAR(sine[2], 1.0f, 1e-7f);
    EXPECT_NEAR(sine[3], 0.0f, 1e-6f);

    // Phase 1.5 behaves like 0.5, but the negative phase -0.9 gives -1, a third output value
    // besides 0 and 1.
    const auto square = run<double>(vQVR_vSquareNorm, { 0, 0.5, 1.5, -0.9, 0.3, 0.8 });
    EXPECT_EQ(square, (std::vector<double> { 0, 1, 1, -1, 1, 0 }));

    const double phases[] = { 0.1, 0.3, 0.5, 0.7, 0.9 };
    const double ones[] = { 1, 1, 1, 1, 1 };
    double biased[5];
    // The exponents come after the output. With exponent 1 the output is 1 where the triangle is
    // above one half: phase 0.3 has triangle value 0.6, phase 0.1 only 0.2.
    vQVR_vSquareNormBiased(phases, biased, ones, 5);
    EXPECT_EQ(std::vector<double>(biased, biased + 5), (std::vector<double> { 0, 1, 1, 1, 0 }));
    // Exponent 2 moves the switching point to where triNorm = sqrt(0.5), about 0.3536.
    const double twos[] = { 2, 2 };
    const double nearEdge[] = { 0.34, 0.37 };
    // Squared, 0.68 gives about 0.46, below one half, and 0.74 gives about 0.55, above it.
    vQVR_vSquareNormBiased(nearEdge, biased, twos, 2);
    EXPECT_EQ(biased[0], 0.0);
    EXPECT_EQ(biased[1], 1.0);
}

TEST_P(VectorTranscendental, HannWindowOfFourPoints)
{
    double peak[4];
    // The window is periodic: its cosine completes a cycle over 4 points, not 3, so the peak falls
    // on index 2. A symmetric window would be 0, 0.75, 0.75, 0. Its mean is 0.5, so the unity-mean
    // type is twice as large.
    vQVR_vHann(peak, 4, vQVR_vHann_UnityPeak);
    float mean[4];
    vQVR_vHann(mean, 4, vQVR_vHann_UnityMean);
    const double expectPeak[] = { 0, 0.5, 1, 0.5 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(peak[i], expectPeak[i], 1e-15);
        EXPECT_NEAR(mean[i], 2 * expectPeak[i], 1e-7);
    }
    std::vector<double> long_(64);
    vQVR_vHann(long_.data(), 64, static_cast<vQVR_vHann_Type>(3)); // any nonzero type: unity peak
    EXPECT_NEAR(long_[32], 1.0, 1e-15);
    vQVR_vHann(long_.data(), 64, vQVR_vHann_UnityMean);
    double sum = 0;
    for (double v : long_)
        sum += v;
    EXPECT_NEAR(sum / 64, 1.0, 1e-14);
}

TEST_P(VectorTranscendental, ComplexExponentialAndPolarConversions)
{
    const float re[] = { 0, 1 };
    const float im[] = { static_cast<float>(std::numbers::pi / 2), 0 };
    float magnitude[2], outRe[2], outIm[2];
    // The first input is exp(i pi/2), with magnitude 1, real part 0 and imaginary part 1. The
    // magnitude output comes before the real and imaginary ones.
    vQVR_vExpComplex(re, im, magnitude, outRe, outIm, 2);
    EXPECT_NEAR(outRe[0], 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ(outIm[0], 1.0f);
    EXPECT_FLOAT_EQ(magnitude[0], 1.0f);
    EXPECT_FLOAT_EQ(outRe[1], std::exp(1.0f));

    const double mags[] = { 2, 3 };
    const double phase[] = { std::numbers::pi / 3, -std::numbers::pi / 2 };
    double x[2], y[2];
    using PolarToCart = void (*)(const double*, const double*, double*, double*, uint32_t);
    // The three functions must agree on the same inputs. The casts select the double overload of
    // each name.
    for (PolarToCart convert : { PolarToCart(vQVR_vPolarToCart), PolarToCart(vQVR_vRect), PolarToCart(vQVR_vRectFast) })
    {
        convert(mags, phase, x, y, 2);
        EXPECT_NEAR(x[0], 1.0, 1e-15);
        EXPECT_NEAR(y[0], std::sqrt(3.0), 1e-15);
        EXPECT_NEAR(y[1], -3.0, 1e-15);
    }

    const double cartRe[] = { 3, 0, -1 };
    const double cartIm[] = { 4, 0, 0 };
    double polarMag[3], polarPhase[3];
    // The origin has phase 0, and the negative real axis has phase +pi rather than -pi.
    vQVR_vCartToPolar(cartRe, cartIm, polarMag, polarPhase, 3);
    EXPECT_EQ(polarMag[0], 5.0);
    EXPECT_DOUBLE_EQ(polarPhase[0], std::atan2(4.0, 3.0));
    EXPECT_EQ(polarPhase[1], 0.0);
    EXPECT_DOUBLE_EQ(polarPhase[2], std::numbers::pi);

    // The magnitude written over the real parts: both results from the values read first.
    float overRe[] = { 3, 0 };
    const float overIm[] = { 4, 0 };
    float overPhase[2];
    // If the stored magnitude were read back as the real part, the phase would be atan2(4, 5),
    // about 0.675, instead of about 0.927.
    vQVR_vCartToPolarFast(overRe, overIm, overRe, overPhase, 2);
    EXPECT_EQ(overRe[0], 5.0f);
    EXPECT_FLOAT_EQ(overPhase[0], std::atan2(4.0f, 3.0f));
    EXPECT_EQ(overPhase[1], 0.0f);
}

TEST_P(VectorTranscendental, FilterResponsesFollowTheirClosedForms)
{
    const double f[] = { 1000, 2000, 500 };
    double out[3];
    // The gain is 1 / sqrt(1 + r^(2 x order)) with r = f / 1000. At 2000 and order 2 that is 1 /
    // sqrt(1 + 16).
    vQVR_vButterworthResp(1000.0, 2.0, false, f, out, 3);
    EXPECT_NEAR(out[0], 1 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(out[1], 1 / std::sqrt(17.0), 1e-15);
    EXPECT_NEAR(out[2], 1 / std::sqrt(1 + 1.0 / 16), 1e-15);
    // The flag inverts the ratio, so 2000 now gets the gain that 500 had before.
    vQVR_vButterworthResp(1000.0, 2.0, true, f, out, 3);
    EXPECT_NEAR(out[1], 1 / std::sqrt(1 + 1.0 / 16), 1e-15);
    // Order 0 makes the power 1 at each frequency, which leaves a flat 1 / sqrt(2).
    vQVR_vButterworthResp(1000.0, 0.0, false, f, out, 3);
    for (double v : out)
        EXPECT_NEAR(v, 1 / std::sqrt(2.0), 1e-15);
    vQVR_vButterworthResp(1000.0, 0.5, false, f, out, 3); // 2 x order = 1: r itself
    EXPECT_NEAR(out[1], 1 / std::sqrt(3.0), 1e-15);

    const float fF[] = { 1000, 2000 };
    float outF[2];
    // There is no square root here: at order 4 the gain is 1 / (1 + r^4), so it is 0.5 at the
    // cutoff and 1/17 at twice the cutoff.
    vQVR_vLinkwitzRileyResp(1000.0f, 4.0f, false, fF, outF, 2);
    EXPECT_FLOAT_EQ(outF[0], 0.5f);
    EXPECT_FLOAT_EQ(outF[1], 1.0f / 17.0f);
    vQVR_vButterworthResp(1000.0f, 3.0f, true, fF, outF, 2);
    EXPECT_FLOAT_EQ(outF[1], 1.0f / std::sqrt(1.0f + 1.0f / 64.0f));
}

TEST_P(VectorTranscendental, RangeMappingsAndLookups)
{
    const float in[] = { 0.25f, 0, 1 };
    float scaled[3];
    // The input range follows the input and the output range follows the output: -1 + 0.25 x 2 =
    // -0.5.
    vQVR_vScale(in, { 0, 1 }, scaled, { -1, 1 }, 3);
    EXPECT_EQ(scaled[0], -0.5f);
    EXPECT_EQ(scaled[1], -1.0f);
    EXPECT_EQ(scaled[2], 1.0f);
    double reversed[1];
    const double mid[] = { 2 };
    // The value 2 is halfway through 1 to 3, hence halfway from 10 down to 0. Sorting the limits
    // would go unnoticed at this midpoint.
    vQVR_vScale(mid, { 1, 3 }, reversed, { 10, 0 }, 1); // ranges are used as given
    EXPECT_EQ(reversed[0], 5.0);

    double spaced[5];
    vQVR_vLinSpace(spaced, { 0, 1 }, 5);
    EXPECT_EQ(std::vector<double>(spaced, spaced + 5), (std::vector<double> { 0, 0.25, 0.5, 0.75, 1 }));
    float single[1] = { -1 };
    // The step divides by count - 1 = 0. Multiplying it by index 0 would give NaN, so the start
    // must be written without that product.
    vQVR_vLinSpace(single, { 3, 7 }, 1);
    EXPECT_EQ(single[0], 3.0f) << "one value: the start, although the step is infinite";

    const double table[] = { 0, 1, 2, 3, 4 };
    const double positions[] = { 0, 2, -1, -3 };
    double looked[4];
    // The first range maps to table positions in the second: 0 becomes (0 + 1) / 2 x 4 = 2. Input
    // 2 maps to position 6 and is held at the last entry, and -3 maps to -4 and is held at the
    // first.
    vQVR_vTabi(positions, { -1, 1 }, { 0, 4 }, table, 5, looked, 4);
    EXPECT_EQ(looked[0], 2.0);
    EXPECT_EQ(looked[1], 4.0);
    EXPECT_EQ(looked[2], 0.0);
    EXPECT_EQ(looked[3], 0.0);
    // The same positions now continue along the slope of the outermost entries, here 1 per entry,
    // giving 6 and -4.
    vQVR_vTabiExtrp(positions, { -1, 1 }, { 0, 4 }, table, 5, looked, 4);
    EXPECT_EQ(looked[1], 6.0);
    EXPECT_EQ(looked[3], -4.0);

    const float tableF[] = { 0, 1, 2, 3, 4 };
    const float positionsF[] = { 0, 2, 0.5f };
    float lookedF[3];
    vQVR_vTabi(positionsF, { -1, 1 }, { 0, 4 }, tableF, 5, lookedF, 3);
    EXPECT_EQ(lookedF[0], 2.0f);
    EXPECT_EQ(lookedF[1], 4.0f);
    EXPECT_EQ(lookedF[2], 3.0f);
    vQVR_vTabiExtrp(positionsF, { -1, 1 }, { 0, 4 }, tableF, 5, lookedF, 2);
    EXPECT_EQ(lookedF[1], 6.0f);
}
} // namespace
