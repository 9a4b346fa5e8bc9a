// The vForce stand-in against long double references: every function within two ulp of the
// correctly rounded result over a spread of arguments, the argument orders of the two-input
// functions, and rounding of halves to even.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/accelerate/vForce.h"

namespace
{
// Output array, input array and a pointer to the count, in that order. Since noexcept is part of a
// function's type, a function without it would not convert to this pointer.
template <typename T>
using UnaryFn = void (*)(T*, const T*, const int*) noexcept;
template <typename T>
using BinaryFn = void (*)(T*, const T*, const T*, const int*) noexcept;

template <typename T>
struct UnaryCase
{
    const char* name;
    UnaryFn<T> run;
    // Evaluated in long double and left unrounded, so that ulpError can measure the error against
    // a finer value than T can hold.
    long double (*reference)(long double);
    T low, high; // argument range
};

template <typename T>
struct BinaryCase
{
    const char* name;
    BinaryFn<T> run;
    long double (*reference)(long double first, long double second); // the function's own input order
    // One range serves both inputs, so it must suit the function in either position.
    T low, high;
};

// These wrappers give the overloaded std functions one plain long double signature each, whose
// address can go into the case tables.
long double sinRef(long double x) { return std::sin(x); }
long double cosRef(long double x) { return std::cos(x); }
long double expRef(long double x) { return std::exp(x); }
long double logRef(long double x) { return std::log(x); }
long double atanRef(long double x) { return std::atan(x); }
long double sqrtRef(long double x) { return std::sqrt(x); }
long double rsqrtRef(long double x) { return 1.0L / std::sqrt(x); }
long double floorRef(long double x) { return std::floor(x); }
long double atan2Ref(long double ordinate, long double abscissa) { return std::atan2(ordinate, abscissa); }
// The first array holds exponents, so the operands are turned round for std::pow: first = 3 and
// second = 2 means 2 to the power 3, which is 8.
long double powRef(long double exponent, long double base) { return std::pow(base, exponent); }
long double copysignRef(long double magnitude, long double sign) { return std::copysign(magnitude, sign); }

// Declared without a general definition; the specializations below supply float and double, and
// another precision needs its own table.
template <typename T> std::vector<UnaryCase<T>> unaryCases();
template <> std::vector<UnaryCase<float>> unaryCases()
{
    // The exponent range keeps vvexpf inside the normal floats: e^80 is about 5.5e34 and e^-80
    // about 1.8e-35, clear of overflow and of subnormals.
    return { { "vvsinf", vvsinf, sinRef, -100, 100 },   { "vvcosf", vvcosf, cosRef, -100, 100 },
             { "vvexpf", vvexpf, expRef, -80, 80 },     { "vvlogf", vvlogf, logRef, 1e-30f, 1e30f },
             { "vvatanf", vvatanf, atanRef, -50, 50 },  { "vvsqrtf", vvsqrtf, sqrtRef, 0, 1e6f },
             { "vvrsqrtf", vvrsqrtf, rsqrtRef, 1e-6f, 1e6f }, { "vvfloorf", vvfloorf, floorRef, -1e3f, 1e3f } };
}
template <> std::vector<UnaryCase<double>> unaryCases()
{
    // The same tables at double precision. Here e^700 is about 1e304, still below the largest
    // double, and e^-700 is still a normal number.
    return { { "vvsin", vvsin, sinRef, -100, 100 },   { "vvcos", vvcos, cosRef, -100, 100 },
             { "vvexp", vvexp, expRef, -700, 700 },   { "vvlog", vvlog, logRef, 1e-300, 1e300 },
             { "vvatan", vvatan, atanRef, -50, 50 },  { "vvsqrt", vvsqrt, sqrtRef, 0, 1e6 },
             { "vvrsqrt", vvrsqrt, rsqrtRef, 1e-6, 1e6 }, { "vvfloor", vvfloor, floorRef, -1e3, 1e3 } };
}

template <typename T> std::vector<BinaryCase<T>> binaryCases();
template <> std::vector<BinaryCase<float>> binaryCases()
{
    // The power row stays above zero because a negative base with a fractional exponent gives NaN.
    // Its results lie between 0.1^4 = 0.0001 and 4^4 = 256.
    return { { "vvatan2f", vvatan2f, atan2Ref, -10, 10 }, { "vvpowf", vvpowf, powRef, 0.1f, 4 },
             { "vvcopysignf", vvcopysignf, copysignRef, -10, 10 } };
}
template <> std::vector<BinaryCase<double>> binaryCases()
{
    return { { "vvatan2", vvatan2, atan2Ref, -10, 10 }, { "vvpow", vvpow, powRef, 0.1, 4 },
             { "vvcopysign", vvcopysign, copysignRef, -10, 10 } };
}

/** Arguments spread over [low, high]: geometrically for positive ranges, linearly otherwise. */
template <typename T>
std::vector<T> arguments(T low, T high, int count, double phase)
{
    std::vector<T> values;
    for (int i = 0; i < count; ++i)
    {
        // Multiples of the golden ratio's fraction, taken modulo 1, fill [0, 1) evenly in a
        // scattered order, so neighbouring lanes get unlike arguments. With phase 0.5 the first
        // two are about 0.309 and 0.927; on a linear range of -100 to 100 the first becomes about
        // -38.2.
        const double t = std::fmod((i + phase) * 0.6180339887498949, 1.0);
        if (low > 0)
            values.push_back(static_cast<T>(low * std::pow(static_cast<double>(high / low), t)));
        else
            values.push_back(static_cast<T>(low + (high - low) * t));
    }
    return values;
}

/** Distance in units in the last place of the result type. */
template <typename T>
long double ulpError(T got, long double exact)
{
    // Equality with the rounded reference is settled first. This also covers equal infinities, for
    // which the subtraction below would give NaN. A NaN result falls through to a NaN error, which
    // fails EXPECT_LE.
    const T rounded = static_cast<T>(exact);
    if (got == rounded)
        return 0;
    // The step is taken on the magnitude, away from zero, so both signs measure alike. For a
    // rounded value of 1.0f it is 2^-23, and for zero it is the smallest subnormal.
    const long double ulp = std::nextafter(std::fabs(rounded), std::numeric_limits<T>::infinity()) - std::fabs(rounded);
    // The error is taken from the unrounded reference, so a neighbour of the correctly rounded
    // value scores between 0.5 and 1.5 rather than exactly 1.
    return std::fabs(static_cast<long double>(got) - exact) / ulp;
}

// The count is passed by address, so it has to be an int object. Being odd, it leaves a remainder
// after vectors of 2, 4 or 8 lanes.
constexpr int argumentCount = 2001;
constexpr long double maxUlp = 2.0L;

template <typename T>
class vForce : public ::testing::Test
{
};
using Precisions = ::testing::Types<float, double>;
// GoogleTest registers the typed tests as vForce/0 and vForce/1, apart from the plain TEST(vForce,
// ...) cases further down.
TYPED_TEST_SUITE(vForce, Precisions);

TYPED_TEST(vForce, UnaryFunctionsAreWithinTwoUlp)
{
    using T = TypeParam;
    for (const auto& row : unaryCases<T>())
    {
        SCOPED_TRACE(row.name);
        const auto x = arguments<T>(row.low, row.high, argumentCount, 0.5);
        std::vector<T> y(x.size());
        row.run(y.data(), x.data(), &argumentCount);
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_LE(ulpError(y[i], row.reference(x[i])), maxUlp) << "x = " << x[i];

        // In place gives the same.
        auto inPlace = x;
        // Output and input are the same array here, so a function that stored a result before it
        // had loaded the argument in that place would be caught.
        row.run(inPlace.data(), inPlace.data(), &argumentCount);
        EXPECT_EQ(inPlace, y);
    }
}

TYPED_TEST(vForce, BinaryFunctionsTakeTheirInputsInThePlatformsOrder)
{
    using T = TypeParam;
    for (const auto& row : binaryCases<T>())
    {
        SCOPED_TRACE(row.name);
        // The different phases make the two inputs differ at the same index. With equal arrays, a
        // function that took its inputs in the wrong order would give the same results and pass.
        const auto first = arguments<T>(row.low, row.high, argumentCount, 0.25);
        const auto second = arguments<T>(row.low, row.high, argumentCount, 7.75);
        std::vector<T> z(first.size());
        row.run(z.data(), first.data(), second.data(), &argumentCount);
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_LE(ulpError(z[i], row.reference(first[i], second[i])), maxUlp) << first[i] << ", " << second[i];
    }
}

TYPED_TEST(vForce, SineAndCosineTogether)
{
    using T = TypeParam;
    const auto x = arguments<T>(T(-20), T(20), argumentCount, 0.1);
    std::vector<T> s(x.size());
    std::vector<T> c(x.size());
    // The branch not taken is discarded at compile time; it has to be, as float arrays do not
    // convert to the double pointers of the other function.
    if constexpr (std::is_same_v<T, float>)
        vvsincosf(s.data(), c.data(), x.data(), &argumentCount);
    else
        vvsincos(s.data(), c.data(), x.data(), &argumentCount);
    for (size_t i = 0; i < x.size(); ++i)
    {
        EXPECT_LE(ulpError(s[i], sinRef(x[i])), maxUlp);
        EXPECT_LE(ulpError(c[i], cosRef(x[i])), maxUlp);
    }
}

TEST(vForce, NearestIntegerRoundsHalvesToEvenInAnyRoundingMode)
{
    // -0.5 must become -0.0, 2.4999 is close to a half without being one, and 1e300 is already an
    // integer.
    const double in[] = { 0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 2.4999, 1e300, -0.0 };
    const double expect[] = { 0.0, 2.0, 2.0, -0.0, -2.0, -2.0, 2.0, 1e300, -0.0 };
    const int n = 9;
    for (int mode : { FE_TONEAREST, FE_UPWARD, FE_TOWARDZERO })
    {
        // A function that followed the current mode would turn 0.5 into 1 under FE_UPWARD and 1.5
        // into 1 under FE_TOWARDZERO.
        std::fesetround(mode);
        double out[9];
        vvnint(out, in, &n);
        float outF[9];
        float inF[9];
        for (int i = 0; i < n; ++i)
            inF[i] = static_cast<float>(in[i]);
        vvnintf(outF, inF, &n);
        // The mode is state of the whole thread, so it is put back before the comparisons and
        // before the tests that follow.
        std::fesetround(FE_TONEAREST);
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(out[i], expect[i]) << in[i];
            // 0.0 and -0.0 compare equal, so the sign of a zero needs its own check.
            EXPECT_EQ(std::signbit(out[i]), std::signbit(expect[i])) << in[i];
            if (i != 7) // 1e300 has no float form
            {
                EXPECT_EQ(outF[i], static_cast<float>(expect[i])) << in[i];
            }
        }
    }
}

TEST(vForce, SwappedArgumentsByExample)
{
    const int one = 1;
    const float ordinate = 1.0f, abscissa = 0.0f;
    float angle = 0;
    // Swapped inputs would give an angle of 0 instead of a quarter turn.
    vvatan2f(&angle, &ordinate, &abscissa, &one);
    EXPECT_FLOAT_EQ(angle, static_cast<float>(std::numbers::pi / 2));

    const double exponent = 3.0, base = 2.0;
    double power = 0;
    // 2 cubed is 8, whereas swapped inputs would give 3 squared, 9.
    vvpow(&power, &exponent, &base, &one);
    EXPECT_EQ(power, 8.0);

    const double magnitude = 2.0, sign = -0.0;
    double signedValue = 0;
    // The sign is taken from the sign bit, so a negative zero is enough to make the result -2.
    vvcopysign(&signedValue, &magnitude, &sign, &one);
    EXPECT_EQ(signedValue, -2.0);
}

TEST(vForce, NonPositiveCountsWriteNothing)
{
    const float x[] = { 1.0f };
    float y[] = { 42.0f };
    const int zero = 0;
    const int negative = -5;
    // Had one element been processed, y[0] would hold e, about 2.718, instead of 42.
    vvexpf(y, x, &zero);
    vvexpf(y, x, &negative);
    EXPECT_EQ(y[0], 42.0f);
}
TEST(vForce, DoubleExpAndLogKeepEdgesAndSpecialValuesInEveryLaneAndTail)
{
    // Long arrays take the processor's widest path where it has one: the range edges, the
    // subnormal and overflowing results and the special values must come out as the scalar
    // functions give them in any lane, and the dB-to-gain range the engine uses within 2 ulp.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The exponents straddle the limits of exp: -745.2 gives zero, -740 and -708.5 give
    // subnormals, -708 is normal again, 709.7 is still finite and 710 overflows.
    const std::vector<double> edges { -inf, inf, nan, -745.2, -740.0, -708.5, -708.0, -707.9, 708.9, 709.0,
                                      709.7, 710.0, 0.0, -0.0, 1e-300, -1e-300, 0.5, -0.5, 1.0 };
    // Dropping up to three leading values moves the rest through the lanes and changes the tail:
    // the lengths are 19, 18, 17 and 16, and 709.7 sits at index 10, 9, 8 and 7.
    for (size_t start = 0; start < 4; ++start)
    {
        std::vector<double> x(edges.begin() + long(start), edges.end());
        std::vector<double> y(x.size());
        const int n = static_cast<int>(x.size());
        vvexp(y.data(), x.data(), &n);
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double expected = std::exp(x[i]);
            // NaN is tested first because it equals nothing. Zero, infinite and subnormal results
            // must match the scalar function exactly; the normal ones get the ulp bound.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(y[i])) << "exp " << x[i];
            else if (expected == 0.0 || std::isinf(expected) || expected < std::numeric_limits<double>::min())
                EXPECT_EQ(y[i], expected) << "exp " << x[i];
            else
                EXPECT_LE(ulpError(y[i], std::exp(static_cast<long double>(x[i]))), maxUlp) << "exp " << x[i];
        }
    }

    // Zero gives minus infinity, -1 gives NaN and 1 gives exactly 0. The two tiny values are the
    // smallest subnormal and the smallest normal double.
    const std::vector<double> logEdges { 0.0, -1.0, inf, nan, 1.0, 4.9e-324, 2.2250738585072014e-308, 1e308, 0.9885530946569389 };
    std::vector<double> logged(logEdges.size());
    const int logCount = static_cast<int>(logEdges.size());
    vvlog(logged.data(), logEdges.data(), &logCount);
    for (size_t i = 0; i < logEdges.size(); ++i)
    {
        const double expected = std::log(logEdges[i]);
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(logged[i])) << "log " << logEdges[i];
        else if (std::isinf(expected) || expected == 0.0)
            EXPECT_EQ(logged[i], expected) << "log " << logEdges[i];
        else
            EXPECT_LE(ulpError(logged[i], std::log(static_cast<long double>(logEdges[i]))), maxUlp) << "log " << logEdges[i];
    }

    // Gains between -60 and +6 dB in nepers, densely.
    std::vector<double> nepers(4001), gains(4001);
    // The factor is ln(10) / 20. Index 0 is -60 dB, about -6.908, whose gain is 0.001; index 4000
    // is +6 dB, about 0.691, whose gain is about 1.995.
    for (size_t i = 0; i < nepers.size(); ++i)
        nepers[i] = (-60.0 + 66.0 * double(i) / 4000.0) * 0.11512925464970228;
    const int count = static_cast<int>(nepers.size());
    vvexp(gains.data(), nepers.data(), &count);
    for (size_t i = 0; i < nepers.size(); ++i)
        ASSERT_LE(ulpError(gains[i], std::exp(static_cast<long double>(nepers[i]))), maxUlp) << "x = " << nepers[i];
}
} // namespace
