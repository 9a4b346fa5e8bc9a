// The designs against independent references: each type's analogue prototype H(s), evaluated in
// double precision at the frequency the bilinear transform maps f to, and compared with the
// digital cascade's response evaluated directly on the unit circle.

#include "dsp/QVRFilterDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace
{
using cd = std::complex<double>;
constexpr double kPi = 3.141592653589793;
constexpr double kRate = 48000.0;

// Tolerances: the double designs are exact up to the rounding of a few trigonometric calls; the
// float designs carry float coefficients (relative error ~1e-7 per coefficient), which shows as
// up to a few hundredths of a dB near a steep cut-off.
constexpr double kDoubleRelative = 1e-9;
constexpr double kFloatDb = 0.02;

// The cascade's response is the product of its sections' responses. Each quotient includes the
// section's own a0, because a section need not be normalised: the order 2 design further down has
// a0 = 2 + sqrt(2). Coefficients are widened to double first, so a float design shows only the
// rounding of its coefficients, not that of this evaluation. Only the first count entries are
// read, so the vector may be longer than the design.
template <typename T>
cd digitalResponse (const std::vector<BiquadSection<T>>& sections, uint32_t count, double f, double rate)
{
    const cd z1 = std::polar (1.0, -2.0 * kPi * f / rate); // z^-1
    cd h = 1.0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto& s = sections[i];
        h *= (double (s.b0) + double (s.b1) * z1 + double (s.b2) * z1 * z1)
           / (double (s.a0) + double (s.a1) * z1 + double (s.a2) * z1 * z1);
    }
    return h;
}

/** s on the imaginary axis for frequency f under a bilinear transform prewarped at f0. */
cd prewarped (double f, double f0, double rate)
{
    // At f = f0 the quotient is 1 and s is j, the prototype's normalised cut-off. f must stay
    // below rate / 2, where the tangent has its pole.
    return cd (0.0, std::tan (kPi * f / rate) / std::tan (kPi * f0 / rate));
}

/** |H| of the Butterworth low-pass of order n at normalised frequency w: 1 / sqrt(1 + w^2n). */
double butterworthMagnitude (double w, int n)
{
    // At w = 1 this is 1 / sqrt(2) for every order, about -3 dB.
    return 1.0 / std::sqrt (1.0 + std::pow (w, 2.0 * n));
}

// One row of the reference table. The four doubles go to the design function in the order they are
// declared, and sections is the count it must return.
struct ReferenceCase
{
    const char* name;
    uint32_t type;
    double frequency, gain, q, order;
    uint32_t sections;
    std::function<double (double f)> magnitude; ///< the analogue prototype's |H| at the mapped frequency
};

// 999, 1000 and 1001 Hz straddle the designs' 1 kHz cut-off, where an error in the prewarping or
// the resonance shows most. All probes lie strictly between 0 and the Nyquist frequency of 24 kHz:
// at 0 Hz the high-pass mapping below would divide by zero.
const std::vector<double>& probeFrequencies()
{
    static const std::vector<double> f { 5, 20, 63, 200, 500, 999, 1000, 1001, 2000, 4000, 8000, 12000, 16000, 20000, 23000 };
    return f;
}

// The magnitude functions are called after this function has returned, so they capture the
// constants and helper lambdas by value.
std::vector<ReferenceCase> referenceCases()
{
    constexpr double f0 = 1000.0;
    auto lpWarp = [] (double f) { return std::tan (kPi * f / kRate) / std::tan (kPi * f0 / kRate); };
    // A high-pass is the low-pass at the mirrored frequency through z -> -z: s -> 1/s.
    auto hpWarp = [lpWarp] (double f) { return 1.0 / lpWarp (f); };
    // Turns a prototype given as complex H(s) into the function of f in Hz that the table stores.
    auto biquad = [] (std::function<cd (cd)> h) { return [h] (double f) { return std::abs (h (prewarped (f, f0, kRate))); }; };

    // A is the square root of the linear gain: 10^(6/40) = 1.4125, and A squared = 1.995 is the 6
    // dB that the shelves reach at their plateau and the bell at its centre.
    const double A = std::pow (10.0, 6.0 / 40.0); // +6 dB for the shelves and the bell
    const double q = 0.7;
    const double S = 0.8;
    // 1/Q from the shelf slope S: (1.4125 + 0.7080) x 0.25 + 2 = 2.530, whose root is 1.591. The
    // shelf rows pass S in the q column.
    const double shelfInvQ = std::sqrt ((A + 1.0 / A) * (1.0 / S - 1.0) + 2.0);

    // After the name come type, frequency, gain, q, order and expected sections. An odd order
    // needs one first-order section, so order 5 takes 3 sections; order 3.7 must act as order 3
    // and take 2. A Linkwitz-Riley response is the square of a Butterworth of half the order, so
    // order 8 is checked against order 4 squared.
    return {
        { "ButterworthLowPass4", 0, f0, 0, 0, 4, 2, [=] (double f) { return butterworthMagnitude (lpWarp (f), 4); } },
        { "ButterworthLowPass5", 0, f0, 0, 0, 5, 3, [=] (double f) { return butterworthMagnitude (lpWarp (f), 5); } },
        { "ButterworthLowPass16", 0, f0, 0, 0, 16, 8, [=] (double f) { return butterworthMagnitude (lpWarp (f), 16); } },
        { "ButterworthLowPass1", 0, f0, 0, 0, 1, 1, [=] (double f) { return butterworthMagnitude (lpWarp (f), 1); } },
        { "ButterworthLowPass3Point7", 0, f0, 0, 0, 3.7, 2, [=] (double f) { return butterworthMagnitude (lpWarp (f), 3); } },
        { "ButterworthHighPass3", 1, f0, 0, 0, 3, 2, [=] (double f) { return butterworthMagnitude (hpWarp (f), 3); } },
        { "ButterworthHighPass8", 1, f0, 0, 0, 8, 4, [=] (double f) { return butterworthMagnitude (hpWarp (f), 8); } },
        { "ButterworthLowPass4Resonant12dB", 0, f0, 12, 0, 4, 2, [=] (double f)
            {
                // Each section's damping 2 sin(theta_i) divided by o = 2^(12/3 / 4) = 2.
                const cd s (0.0, lpWarp (f));
                cd h = 1.0;
                // The undamped values 2 sin(pi/8) = 0.765 and 2 sin(3 pi/8) = 1.848 become 0.383
                // and 0.924.
                for (int i = 1; i <= 2; ++i)
                    h /= s * s + s * (2.0 * std::sin ((2 * i - 1) * kPi / 8.0) / 2.0) + 1.0;
                return std::abs (h);
            } },
        { "LinkwitzRileyLowPass4", 2, f0, 0, 0, 4, 2, [=] (double f) { return std::pow (butterworthMagnitude (lpWarp (f), 2), 2.0); } },
        { "LinkwitzRileyHighPass8", 3, f0, 0, 0, 8, 4, [=] (double f) { return std::pow (butterworthMagnitude (hpWarp (f), 4), 2.0); } },
        { "LinkwitzRileyLowPass2", 2, f0, 0, 0, 2, 1, biquad ([] (cd s) { return 1.0 / ((s + 1.0) * (s + 1.0)); }) },
        { "LowShelf", 4, f0, 6, S, 0, 1, biquad ([=] (cd s)
            {
                const double k = std::sqrt (A) * shelfInvQ;
                // At s = 0 this is A squared, the full 6 dB; for large s it tends to A / A = 1.
                return A * (s * s + k * s + A) / (A * s * s + k * s + 1.0);
            }) },
        { "HighShelf", 5, f0, 6, S, 0, 1, biquad ([=] (cd s)
            {
                const double k = std::sqrt (A) * shelfInvQ;
                // The low shelf with s replaced by 1/s: 1 at s = 0 and A squared for large s.
                return A * (A * s * s + k * s + 1.0) / (s * s + k * s + A);
            }) },
        { "Peaking", 6, f0, 6, q, 0, 1, biquad ([=] (cd s) { return (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0); }) },
        { "BandPassTimesGain", 7, f0, -6, q, 0, 1, biquad ([=] (cd s) { return std::pow (10.0, -6.0 / 20.0) * (s / q) / (s * s + s / q + 1.0); }) },
        { "Gain", 9, f0, -3, 0, 0, 1, [] (double) { return std::pow (10.0, -3.0 / 20.0); } },
        { "LowPass", 10, f0, 0, q, 0, 1, biquad ([=] (cd s) { return 1.0 / (s * s + s / q + 1.0); }) },
        { "HighPass", 11, f0, 0, q, 0, 1, biquad ([=] (cd s) { return s * s / (s * s + s / q + 1.0); }) },
        { "Notch", 12, f0, 0, q, 0, 1, biquad ([=] (cd s) { return (s * s + 1.0) / (s * s + s / q + 1.0); }) },
        { "AllPass", 8, f0, 0, 0, 0, 1, [] (double) { return 1.0; } },
    };
}

// Holds no state of its own; every row of the table runs through both the double and the float
// test below.
class FilterDesignReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P (FilterDesignReference, DoubleDesignMatchesTheAnaloguePrototype)
{
    const auto& c = GetParam();
    // Eight sections are enough for the largest row, order 16.
    std::vector<BiquadSection<double>> out (8);
    const uint32_t n = designBiquadCascade<double> (out.data(), c.type, false, kRate, c.frequency, c.gain, c.q, c.order);
    // An assertion rather than an expectation, since n decides how many sections the loop below
    // reads.
    ASSERT_EQ (n, c.sections);

    for (double f : probeFrequencies())
    {
        const double expected = c.magnitude (f);
        const double actual = std::abs (digitalResponse (out, n, f, kRate));
        // Guards the division below. The notch at exactly 1 kHz has s = j and s * s + 1 = 0, and
        // the order 16 low-pass is far below this limit at 23 kHz.
        if (expected < 1e-12)
            continue; // beyond double resolution of the reference
        EXPECT_NEAR (actual / expected, 1.0, kDoubleRelative) << "at " << f << " Hz";
    }
}

TEST_P (FilterDesignReference, FloatDesignMatchesTheAnaloguePrototype)
{
    const auto& c = GetParam();
    std::vector<BiquadSection<float>> out (8);
    const uint32_t n = designBiquadCascade<float> (out.data(), c.type, false, (float) kRate, (float) c.frequency,
                                                   (float) c.gain, (float) c.q, (float) c.order);
    ASSERT_EQ (n, c.sections);

    for (double f : probeFrequencies())
    {
        // The notch's zero at 1 kHz becomes minus infinity here, which the -60 dB limit below also
        // skips.
        const double expectedDb = 20.0 * std::log10 (c.magnitude (f));
        if (expectedDb < -60.0)
            continue; // the graphs' float designs matter where they are visible
        const double actualDb = 20.0 * std::log10 (std::abs (digitalResponse (out, n, f, kRate)));
        EXPECT_NEAR (actualDb, expectedDb, kFloatDb) << "at " << f << " Hz";
    }
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (Types, FilterDesignReference, ::testing::ValuesIn (referenceCases()),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (FilterDesign, AllPassHasThePhaseOfItsUnwarpedPrototype)
{
    // (s - w0) / (s + w0) with s = j 2 rate tan(pi f / rate): no prewarping.
    std::vector<BiquadSection<double>> out (1);
    // The table's all-pass row can only check that the magnitude is 1, which says nothing of the
    // phase; here the complex values are compared.
    ASSERT_EQ (designBiquadCascade<double> (out.data(), 8, false, kRate, 3000.0, 0.0, 0.0, 0.0), 1u);
    for (double f : probeFrequencies())
    {
        // s is in radians per second here, not normalised to the cut-off. Without prewarping the
        // 90 degree point falls slightly below the nominal 3000 Hz, where 2 rate tan(pi f / rate)
        // equals w0: at about 2962 Hz.
        const cd s (0.0, 2.0 * kRate * std::tan (kPi * f / kRate));
        const double w0 = 2.0 * kPi * 3000.0;
        const cd expected = (s - w0) / (s + w0);
        const cd actual = digitalResponse (out, 1, f, kRate);
        EXPECT_NEAR (std::abs (actual - expected), 0.0, 1e-12) << "at " << f << " Hz";
    }
}

// At a quarter of the rate K = tan(pi/4) = 1, so 1 + sqrt(2) K + K^2, 2 (K^2 - 1) and 1 - sqrt(2)
// K + K^2 reduce to 2 + sqrt(2), 0 and 2 - sqrt(2). The test also pins the scaling: second-order
// sections are not divided by a0.
TEST (FilterDesign, OrderTwoAtAQuarterOfTheRateHasTheClosedFormSection)
{
    std::vector<BiquadSection<double>> out (1);
    ASSERT_EQ (designBiquadCascade<double> (out.data(), 0, false, kRate, kRate / 4, 0.0, 0.0, 2.0), 1u);
    const double r2 = std::sqrt (2.0);
    EXPECT_NEAR (out[0].b0, 1.0, 1e-15);
    EXPECT_NEAR (out[0].b1, 2.0, 1e-15);
    EXPECT_NEAR (out[0].b2, 1.0, 1e-15);
    EXPECT_NEAR (out[0].a0, 2.0 + r2, 1e-15);
    EXPECT_NEAR (out[0].a1, 0.0, 1e-15);
    EXPECT_NEAR (out[0].a2, 2.0 - r2, 1e-15);
}

TEST (FilterDesign, FirstOrderLowPassPassesDcAndStopsNyquist)
{
    std::vector<BiquadSection<double>> out (1);
    ASSERT_EQ (designBiquadCascade<double> (out.data(), 0, false, kRate, 2000.0, 0.0, 0.0, 1.0), 1u);
    // K is about 0.1317, which gives b0 = 0.1163. Unlike the second-order section above, this one
    // is stored with a0 = 1.
    const double K = std::tan (kPi * 2000.0 / kRate);
    EXPECT_NEAR (out[0].b0, K / (1 + K), 1e-15);
    // Equal b0 and b1 put the zero at z = -1, the Nyquist frequency, which the last expectation
    // relies on.
    EXPECT_EQ (out[0].b0, out[0].b1);
    EXPECT_EQ (out[0].b2, 0.0);
    EXPECT_EQ (out[0].a0, 1.0);
    EXPECT_NEAR (std::abs (digitalResponse (out, 1, 0.0, kRate)), 1.0, 1e-15);
    EXPECT_NEAR (std::abs (digitalResponse (out, 1, kRate / 2, kRate)), 0.0, 1e-15);
}

// Replacing z by -z moves a response from f to rate / 2 - f, so a high-pass at 3 kHz mirrors a
// low-pass at 21 kHz. Magnitudes are compared because the mirrored point lies at a negative
// frequency, where the response is the complex conjugate.
TEST (FilterDesign, HighPassIsTheMirroredLowPass)
{
    for (double order : { 2.0, 5.0, 12.0 })
    {
        std::vector<BiquadSection<double>> hp (8), lp (8);
        const uint32_t nh = designBiquadCascade<double> (hp.data(), 1, false, kRate, 3000.0, 0.0, 0.0, order);
        const uint32_t nl = designBiquadCascade<double> (lp.data(), 0, false, kRate, kRate / 2 - 3000.0, 0.0, 0.0, order);
        ASSERT_EQ (nh, nl);
        for (double f : probeFrequencies())
            EXPECT_NEAR (std::abs (digitalResponse (hp, nh, f, kRate)), std::abs (digitalResponse (lp, nl, kRate / 2 - f, kRate)), 1e-12)
                << "order " << order << " at " << f << " Hz";
    }
}

// Squaring a first-order Butterworth gives the denominator (s + 1)^2 = s^2 + 2 s + 1, so 1/Q = 2.
// The comparisons are exact: both types must arrive at the same bits.
TEST (FilterDesign, LinkwitzRileyHighPassOfOrderTwoIsTheCookbookHighPassWithQOneHalf)
{
    std::vector<BiquadSection<double>> lr (1), hp (1);
    ASSERT_EQ (designBiquadCascade<double> (lr.data(), 3, false, kRate, 1500.0, 0.0, 0.0, 2.0), 1u);
    ASSERT_EQ (designBiquadCascade<double> (hp.data(), 11, false, kRate, 1500.0, 0.0, 0.5, 0.0), 1u);
    EXPECT_EQ (lr[0].b0, hp[0].b0);
    EXPECT_EQ (lr[0].b1, hp[0].b1);
    EXPECT_EQ (lr[0].a1, hp[0].a1);
    EXPECT_EQ (lr[0].a2, hp[0].a2);
}

// Half the order is rounded down: 5 gives two identical second-order sections, and 3 gives two
// first-order ones. Order 2, by contrast, is expected as a single section in the test above.
TEST (FilterDesign, LinkwitzRileyOddOrdersUseTheHalfOrderTwice)
{
    std::vector<BiquadSection<double>> out (4);
    EXPECT_EQ (designBiquadCascade<double> (out.data(), 2, false, kRate, 1000.0, 0.0, 0.0, 5.0), 2u);
    EXPECT_EQ (out[0].b1, out[1].b1);
    EXPECT_EQ (out[0].a2, out[1].a2);
    EXPECT_EQ (designBiquadCascade<double> (out.data(), 2, false, kRate, 1000.0, 0.0, 0.0, 3.0), 2u);
    EXPECT_EQ (out[0].b2, 0.0) << "order 3: two identical first-order sections";
    EXPECT_EQ (out[1].a1, out[0].a1);
}

TEST (FilterDesign, ResonanceDividesEachSectionsDampingEvenly)
{
    // Gain 12 dB at order 4: o = 2^(4 / 4) = 2.
    std::vector<BiquadSection<double>> flat (2), boosted (2);
    designBiquadCascade<double> (flat.data(), 0, false, kRate, 1000.0, 0.0, 0.0, 4.0);
    designBiquadCascade<double> (boosted.data(), 0, false, kRate, 1000.0, 12.0, 0.0, 4.0);
    const double K = std::tan (kPi * 1000.0 / kRate);
    for (int i = 0; i < 2; ++i)
    {
        // With a0 = 1 + d K + K^2 and a2 = 1 - d K + K^2, the difference is 2 d K, which isolates
        // the damping d. This holds only while the sections are not divided by a0.
        const double flatDamping = (flat[i].a0 - flat[i].a2) / (2 * K);
        const double boostedDamping = (boosted[i].a0 - boosted[i].a2) / (2 * K);
        EXPECT_NEAR (boostedDamping, flatDamping / 2.0, 1e-12);
    }
}

TEST (FilterDesign, FrequencyClampAppliesToTheFirstSevenTypesOnly)
{
    // 28.8 kHz lies above Nyquist; a clamped design must equal the one at 0.495 x 48000 = 23.76
    // kHz.
    const double high = 0.6 * kRate;
    for (uint32_t type : { 0u, 1u, 2u, 3u, 4u, 5u, 6u })
    {
        std::vector<BiquadSection<double>> above (8), at (8);
        const uint32_t n = designBiquadCascade<double> (above.data(), type, false, kRate, high, 6.0, 0.7, 4.0);
        designBiquadCascade<double> (at.data(), type, false, kRate, 0.495 * kRate, 6.0, 0.7, 4.0);
        for (uint32_t i = 0; i < n; ++i)
        {
            EXPECT_NEAR (above[i].b1, at[i].b1, 1e-12) << "type " << type;
            EXPECT_NEAR (above[i].a1, at[i].a1, 1e-12) << "type " << type;
        }
    }

    // The counter-check: if this type were clamped too, both a1 would agree.
    std::vector<BiquadSection<double>> above (1), at (1);
    designBiquadCascade<double> (above.data(), 10, false, kRate, high, 0.0, 0.7, 0.0);
    designBiquadCascade<double> (at.data(), 10, false, kRate, 0.495 * kRate, 0.0, 0.7, 0.0);
    EXPECT_GT (std::abs (above[0].a1 - at[0].a1), 1e-3) << "type 10 is not clamped";
}

// A shelf with 0 dB gain must come out as an exact identity section, and the inversion flag must
// negate the numerator only. An unknown type or an order of 0 yields no sections, so callers must
// use the returned count and not assume at least one.
TEST (FilterDesign, ShelvesWithoutGainAndInversionAndTypesBeyondTwelve)
{
    std::vector<BiquadSection<float>> out (1);
    for (uint32_t type : { 4u, 5u })
    {
        ASSERT_EQ (designBiquadCascade<float> (out.data(), type, false, 48000.0f, 200.0f, 0.0f, 0.25f, 0.0f), 1u);
        EXPECT_EQ (out[0].b0, 1.0f);
        EXPECT_EQ (out[0].b1, 0.0f);
        EXPECT_EQ (out[0].a0, 1.0f);
        EXPECT_EQ (out[0].a2, 0.0f);
    }

    ASSERT_EQ (designBiquadCascade<float> (out.data(), 9, true, 48000.0f, 200.0f, 0.0f, 0.0f, 0.0f), 1u);
    EXPECT_EQ (out[0].b0, -1.0f);
    EXPECT_EQ (out[0].a0, 1.0f);

    EXPECT_EQ (designBiquadCascade<float> (out.data(), 13, false, 48000.0f, 200.0f, 0.0f, 0.0f, 0.0f), 0u);
    EXPECT_EQ (designBiquadCascade<float> (out.data(), 40, false, 48000.0f, 200.0f, 0.0f, 0.0f, 0.0f), 0u);
    EXPECT_EQ (designBiquadCascade<float> (out.data(), 0, false, 48000.0f, 200.0f, 0.0f, 0.0f, 0.0f), 0u);
}

//==============================================================================
TEST (KaiserWindow, MatchesTheBesselDefinition)
{
    // 2 is the shortest length for which the reference's n - 1 divisor is not zero, and it has end
    // points only. The others cover odd and even lengths.
    for (uint32_t n : { 2u, 5u, 8u, 261u })
        for (double beta : { 0.0, 5.0, 13.58766 })
        {
            std::vector<double> w (n);
            kaiserWindow (w.data(), n, beta);
            for (uint32_t i = 0; i < n; ++i)
            {
                const double r = 2.0 * i / (n - 1.0) - 1.0;
                // The maximum keeps a rounding error from putting a negative number under the
                // root. At both ends r is -1 or 1 and the value is 1 / I0(beta).
                const double expected = std::cyl_bessel_i (0.0, beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / std::cyl_bessel_i (0.0, beta);
                ASSERT_NEAR (w[i], expected, 1e-13 * std::max (1.0, expected)) << "n " << n << " beta " << beta << " i " << i;
                // Symmetry must be exact to the bit, not just within the tolerance.
                ASSERT_EQ (w[i], w[n - 1 - i]);
            }
            // Only an odd length has a point at the centre: for n = 5, index 2 gives r = 0.
            if (n % 2 == 1)
            {
                EXPECT_NEAR (w[n / 2], 1.0, 4e-15); // x = beta up to the rounding of 2 / (n - 1)
            }
        }
}

TEST (KaiserWindow, BetaZeroIsRectangularAndZeroPointsWritesNothing)
{
    // Prefilled with -1 so that a point left unwritten would show.
    std::vector<double> w (5, -1.0);
    kaiserWindow (w.data(), 5, 0.0);
    for (double x : w)
        EXPECT_EQ (x, 1.0);
    // With a count of 0 the null pointer must not be touched.
    kaiserWindow (nullptr, 0, 3.0);
}
} // namespace
