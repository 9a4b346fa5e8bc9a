// The forwarding layer: that each free function reaches the right operation with its arguments in
// the right places (the swapped orders of the platform above all), the mode and type enumerations,
// the copies, conversions, clears and fills between element types, and the worked examples, on
// every back-end.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "ActiveBackendTest.h"
#include "vector/QVRVectorFunctions.h"

namespace
{
// Exercises the free vector functions on tiny inputs with hand-computed results, once for each
// back-end the suite is instantiated with. The fixture adds nothing to ActiveBackendTest, and each
// test keeps its data in local arrays, so the tests do not depend on one another. Within a test,
// however, output buffers are often reused, and some calls work on what the call before them left,
// so the order of statements matters. Results are compared exactly where the arithmetic is exact
// and with a tolerance where rounding or a fused product may differ.
class VectorForwarding : public ActiveBackendTest
{
};
QVR_INSTANTIATE_ACTIVE_BACKEND_SUITE(VectorForwarding);

TEST_P(VectorForwarding, ModeAndTypeEnumerationsTreatEveryNonzeroValueAsOne)
{
    const float a[] = { 1.0f };
    const float b[] = { 0.5f };
    float mid[1], side[1];
    // The ToMidSide mode halves: (1 + 0.5) / 2 = 0.75 and (1 - 0.5) / 2 = 0.25. The other modes
    // give the plain sum and difference, 1.5 and 0.5.
    vQVR_vMidSide(a, b, mid, side, 1, vQVR_vMidSide_ToMidSide);
    EXPECT_EQ(mid[0], 0.75f);
    EXPECT_EQ(side[0], 0.25f);
    for (int mode : { 1, 2 })
    {
        // The value 2 is cast in so that an implementation that compares the mode with 1, instead
        // of testing it for nonzero, fails here.
        vQVR_vMidSide(a, b, mid, side, 1, static_cast<vQVR_vMidSide_Mode>(mode));
        EXPECT_EQ(mid[0], 1.5f);
        EXPECT_EQ(side[0], 0.5f);
    }

    const double values[] = { 3, 1, 2 };
    int indices[3];
    // The function ranks and does not move the data: the smallest value, 1, sits at index 1, then
    // 2 at index 2, then 3 at index 0. The same values can therefore be sorted again below in
    // descending order.
    vQVR_vSortIndex(values, indices, 3, vQVR_vSortIndex_Ascending);
    EXPECT_EQ(std::vector<int>(indices, indices + 3), (std::vector<int> { 1, 2, 0 }));
    for (int type : { 1, 2 })
    {
        vQVR_vSortIndex(values, indices, 3, static_cast<vQVR_vSortIndex_Type>(type));
        EXPECT_EQ(std::vector<int>(indices, indices + 3), (std::vector<int> { 0, 2, 1 }));
    }
}

TEST_P(VectorForwarding, SwappedArgumentOrdersReachThePlatformTheRightWayRound)
{
    const double a[] = { 1.0, 8.0 };
    const double b[] = { 4.0, 2.0 };
    double out[2];
    // First input over second: 1 / 4 and 8 / 2. Swapped operands would give 4 and 0.25, so both
    // elements would fail.
    vQVR_vDiv(a, b, out, 2);
    EXPECT_EQ(out[0], 0.25);
    EXPECT_EQ(out[1], 4.0);

    vQVR_vAtan2(a, b, out, 2); // the ordinate first
    EXPECT_DOUBLE_EQ(out[0], std::atan2(1.0, 4.0));

    // 4 to the power 1 and 2 to the power 8. With base and exponent exchanged the results would be
    // 1 and 64.
    vQVR_vPow(b, a, out, 2); // the base first
    EXPECT_EQ(out[0], 4.0);
    EXPECT_EQ(out[1], 256.0);

    const float magnitude[] = { 2.0f };
    // A negative zero carries only a sign bit. An implementation that tested sign < 0 would return
    // +2 here.
    const float sign[] = { -0.0f };
    float signedOut[1];
    vQVR_vCopySign(magnitude, sign, signedOut, 1);
    EXPECT_EQ(signedOut[0], -2.0f);

    // g weights the first input.
    const float first[] = { 10.0f };
    const float second[] = { 20.0f };
    float blended[1];
    vQVR_vsCrossfade(first, second, 1.0f, blended, 1);
    EXPECT_EQ(blended[0], 10.0f);
    vQVR_vsCrossfade(first, second, 0.0f, blended, 1);
    EXPECT_EQ(blended[0], 20.0f);
    // 0.25 x 10 + 0.75 x 20 = 17.5. Weighting the second input by g instead would give 12.5.
    vQVR_vsCrossfade(first, second, 0.25f, blended, 1);
    EXPECT_EQ(blended[0], 17.5f);

    float sines[1], cosines[1];
    // At a quarter turn the sine is 1 and the cosine 0, which tells the two outputs apart. The
    // float nearest to pi / 2 is not exact, so the cosine is compared with a tolerance.
    const float angle[] = { static_cast<float>(std::numbers::pi / 2) };
    vQVR_vSinCos(angle, sines, cosines, 1);
    EXPECT_FLOAT_EQ(sines[0], 1.0f);
    EXPECT_NEAR(cosines[0], 0.0f, 1e-7f);
}

TEST_P(VectorForwarding, WorkedExamplesOfThePlatformFunctions)
{
    const float in[] = { 0.1f, 0.3f };
    float out[2];
    // The last argument chooses what replaces a value below the threshold: true writes 0, false
    // writes the threshold itself. Values above it, such as 0.3, pass unchanged in both cases.
    vQVR_vThreshold(in, 0.25f, out, 2, true);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.3f);
    vQVR_vThreshold(in, 0.25f, out, 2, false);
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], 0.3f);

    const double sums[] = { 5, 1, 2 };
    double running[3];
    // The sum starts at 0 and the first input is not added: 0, then 0 + 1, then 1 + 2. The leading
    // 5 is there to show up if it were counted.
    vQVR_vRunningSum(sums, 1.0, running, 3);
    EXPECT_EQ(std::vector<double>(running, running + 3), (std::vector<double> { 0, 1, 3 }));

    const float mins[] = { 2, -1, -1 };
    float smallest = 0;
    int index = -7;
    // The minimum occurs at indices 1 and 2, and the first of them must be reported. The start
    // value -7 makes an index that was not written visible.
    vQVR_minIndex(mins, &smallest, &index, 3);
    EXPECT_EQ(smallest, -1.0f);
    EXPECT_EQ(index, 1);

    const double ramped[] = { 0.25 };
    double oneMinus[1];
    vQVR_vOneMinus(ramped, oneMinus, 1);
    EXPECT_EQ(oneMinus[0], 0.75);
    // (0.25 + 0.25) x 3 = 1.5. The next call computes 0.25 x 4 - 1 = 0 into the same one-element
    // buffer.
    vQVR_vAddsMul(ramped, ramped, 3.0, oneMinus, 1);
    EXPECT_EQ(oneMinus[0], 1.5);
    vQVR_vsMulsAdd(ramped, 4.0, -1.0, oneMinus, 1);
    EXPECT_EQ(oneMinus[0], 0.0);

    const float wide[] = { -3.0f, 0.5f, 2.0f };
    float clipped[3];
    // Without limits the range is -1 to 1; the overload below takes its limits before the output.
    vQVR_vClip(wide, clipped, 3);
    EXPECT_EQ(std::vector<float>(clipped, clipped + 3), (std::vector<float> { -1, 0.5f, 1 }));
    vQVR_vClip(wide, 0.0f, 1.0f, clipped, 3);
    EXPECT_EQ(std::vector<float>(clipped, clipped + 3), (std::vector<float> { 0, 0.5f, 1 }));

    const float fractions[] = { -2.25f };
    float frac[1];
    // The fraction keeps the sign of its input: -2.25 gives -0.25, where subtracting the floor
    // would give 0.75.
    vQVR_vClipWrapI(fractions, frac, 1);
    EXPECT_EQ(frac[0], -0.25f);

    double stats[] = { 3, -4, 1 };
    double result = 0;
    vQVR_maxMag(stats, &result, 3);
    EXPECT_EQ(result, 4.0);
    vQVR_sum(stats, &result, 3);
    EXPECT_EQ(result, 0.0);
    // Only the first two values count: (9 + 16) / 2 = 12.5 under the root.
    vQVR_rms(stats, &result, 2);
    EXPECT_DOUBLE_EQ(result, std::sqrt(12.5));
}

TEST_P(VectorForwarding, BackEndForwardersComputeTheirOperations)
{
    const double a[] = { 1, 2, 3, 4, 5 };
    const double b[] = { 0.5, -1, 2, 0.25, 4 };
    double out[5];
    vQVR_vAdd(a, b, out, 5);
    EXPECT_EQ(out[4], 9.0);
    vQVR_vMul(a, b, out, 5);
    EXPECT_EQ(out[1], -2.0);
    // This works on the products left by the call above: out[1] is -2 and becomes -2 x 2 = -4.
    vQVR_vMul(a, out, 5); // in place: out = out * a
    EXPECT_EQ(out[1], -4.0);
    vQVR_vsMul(a, 0.5, out, 5);
    EXPECT_EQ(out[4], 2.5);
    vQVR_svDiv(1.0, b, out, 5);
    EXPECT_EQ(out[0], 2.0);
    double dot = 0;
    vQVR_dotProduct(a, b, &dot, 5);
    // The products and partial sums here are exact in binary, so neither the order in which lanes
    // are added nor a fused multiply-add can change the result, and exact comparison holds.
    EXPECT_EQ(dot, 0.5 - 2 + 6 + 1 + 20);

    const int ints[] = { 1, -2, 3 };
    int intOut[3];
    vQVR_vsAdd(ints, 10, intOut, 3);
    EXPECT_EQ(intOut[1], 8);
    vQVR_vsMul(ints, -3, intOut, 3);
    EXPECT_EQ(intOut[2], -9);
    vQVR_vAdd(ints, ints, intOut, 3);
    EXPECT_EQ(intOut[0], 2);
}

TEST_P(VectorForwarding, SplitComplexProductsAgreeInEveryForm)
{
    for (int precision = 0; precision < 2; ++precision)
    {
        // The argument carries only the element type; its value is not used. One generic body thus
        // covers float and double.
        auto check = [](auto zero) {
            using T = decltype(zero);
            T aRe[] = { 2, -1, 0.5 }, aIm[] = { 3, 4, -2 }, bRe[] = { 5, 0.25, 1 }, bIm[] = { 7, -3, 2 };
            T oRe[3], oIm[3];
            const QVRSplitComplex<T> a { aRe, aIm }, b { bRe, bIm }, o { oRe, oIm };
            // The back-ends may fuse the products, so compare within a few ulp of the result.
            const T tolerance = 8 * std::numeric_limits<T>::epsilon() * 64;
            // The first pair is (2 + 3i)(5 + 7i) = (10 - 21) + (14 + 15)i = -11 + 29i. The results
            // in o are also the reference for the two forms that follow.
            vQVR_zvMul(&a, &b, &o, 3);
            for (int i = 0; i < 3; ++i)
            {
                const auto p = std::complex<T>(aRe[i], aIm[i]) * std::complex<T>(bRe[i], bIm[i]);
                EXPECT_NEAR(oRe[i], p.real(), tolerance);
                EXPECT_NEAR(oIm[i], p.imag(), tolerance);
            }
            T sRe[3], sIm[3];
            vQVR_zvMul(aRe, aIm, bRe, bIm, sRe, sIm, 3);
            EXPECT_EQ(std::vector<T>(sRe, sRe + 3), std::vector<T>(oRe, oRe + 3)) << "six arrays as records";
            // This record points at aRe and aIm themselves, so the call below replaces the first
            // factor with the product. It has to come after the other uses of a.
            QVRSplitComplex<T> inout { aRe, aIm };
            vQVR_zvMul(&inout, &b, 3);
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_NEAR(aRe[i], oRe[i], tolerance);
                EXPECT_NEAR(aIm[i], oIm[i], tolerance);
            }

            T re[] = { 3, 0 }, im[] = { 4, -2 }, magnitude[2];
            vQVR_zvAbs(re, im, magnitude, 2);
            EXPECT_EQ(magnitude[0], T(5));
            EXPECT_EQ(magnitude[1], T(2));
            QVRComplex<T> pairs[2];
            vQVR_vRealToComplex(re, im, pairs, 2);
            EXPECT_EQ(pairs[1].real, T(0));
            EXPECT_EQ(pairs[1].imag, T(-2));
        };
        if (precision == 0)
            check(0.0f);
        else
            check(0.0);
    }
}

TEST_P(VectorForwarding, ConversionsBetweenElementTypes)
{
    const float f[] = { 1.7f, -1.7f, 2.5f };
    int truncated[3], rounded[3];
    // Truncation goes toward zero for both signs: 1.7 gives 1 and -1.7 gives -1, where a floor
    // would give -2.
    vQVR_vCopy(f, truncated, 3, vQVR_RoundTowardZero);
    vQVR_vCopy(f, rounded, 3, vQVR_RoundToNearest);
    EXPECT_EQ(std::vector<int>(truncated, truncated + 3), (std::vector<int> { 1, -1, 2 }));
    // Only two values are compared: 2.5 lies halfway between integers, and its result would depend
    // on the rule for ties.
    EXPECT_EQ(std::vector<int>(rounded, rounded + 2), (std::vector<int> { 2, -2 }));
    // A mode value other than the two used above must still round to nearest, so 1.7 gives 2.
    vQVR_vCopy(f, rounded, 2, static_cast<vQVR_RoundingMode>(5));
    EXPECT_EQ(rounded[0], 2);

    const double d[] = { -7.9, 300.2 };
    short shorts[2];
    vQVR_vCopy(d, shorts, 2, vQVR_RoundTowardZero);
    EXPECT_EQ(shorts[0], -7);
    EXPECT_EQ(shorts[1], 300);

    // The two ends of the 16-bit range, both of which float and double hold exactly.
    const short s[] = { -32768, 32767 };
    float widened[2];
    double widenedD[2];
    vQVR_vCopy(s, widened, 2);
    vQVR_vCopy(s, widenedD, 2);
    EXPECT_EQ(widened[0], -32768.0f);
    EXPECT_EQ(widenedD[1], 32767.0);

    // 16777217 is 2^24 + 1, the first positive integer a float cannot hold. A conversion that went
    // through float would yield 16777216.
    const int ints[] = { 16777217, -3 };
    double exact[2];
    vQVR_vCopy(ints, exact, 2);
    EXPECT_EQ(exact[0], 16777217.0);
    float strided[4] = { 9, 9, 9, 9 };
    // Each pointer is followed by its own stride. The two values land at 0 and 2, and the 9s
    // between them must survive. The copy back below reads this array with the strides exchanged.
    vQVR_vCopy(ints, 1, strided, 2, 2);
    EXPECT_EQ(strided[2], -3.0f);
    EXPECT_EQ(strided[1], 9.0f);
    int back[2];
    vQVR_vCopy(strided, 2, back, 1, 2);
    EXPECT_EQ(back[1], -3);

    const double precise[] = { 0.1 };
    float single[1];
    vQVR_vCopy(precise, single, 1);
    EXPECT_EQ(single[0], 0.1f);
    double widenedBack[1];
    // Widening restores no lost digits: the result is the double equal to 0.1f, not the double
    // 0.1.
    vQVR_vCopy(single, widenedBack, 1);
    EXPECT_EQ(widenedBack[0], static_cast<double>(0.1f));
}

TEST_P(VectorForwarding, CopiesClearsAndFillsOfEveryElementType)
{
    const double source[] = { 1, 2, 3, 4, 5, 6 };
    double gathered[3];
    vQVR_vCopy(source, 2u, gathered, 1u, 3);
    EXPECT_EQ(std::vector<double>(gathered, gathered + 3), (std::vector<double> { 1, 3, 5 }));

    float overlapping[] = { 1, 2, 3, 4 };
    // Source and destination overlap by two elements. A plain forward copy, one element at a time,
    // would read values it had already overwritten and give 1, 1, 1, 1.
    vQVR_vMove(overlapping, overlapping + 1, 3);
    EXPECT_EQ(std::vector<float>(overlapping, overlapping + 4), (std::vector<float> { 1, 1, 2, 3 }));

    const bool flags[] = { true, false };
    bool flagsOut[2] = {};
    vQVR_vCopy(flags, flagsOut, 2);
    EXPECT_TRUE(flagsOut[0]);
    // The bit lies above the low 32, so a copy that cut the elements to 32 bits would lose it.
    const unsigned long longs[] = { 1ul << 40 };
    unsigned long longsOut[1];
    vQVR_vCopy(longs, longsOut, 1);
    EXPECT_EQ(longsOut[0], 1ul << 40);

    float strided[5] = { 1, 1, 1, 1, 1 };
    // Stride 2 and count 3 clear indices 0, 2 and 4. The count is of elements cleared, not of the
    // span, which is 5.
    vQVR_vClr(strided, 2, 3);
    EXPECT_EQ(std::vector<float>(strided, strided + 5), (std::vector<float> { 0, 1, 0, 1, 0 }));
    short shorts[3] = { 1, 2, 3 };
    vQVR_vClr(shorts, 3);
    EXPECT_EQ(shorts[2], 0);

    int ints[3];
    vQVR_vFill(ints, -4, 3);
    EXPECT_EQ(ints[2], -4);
    unsigned int unsignedInts[2];
    // The value exceeds the largest signed 32-bit integer, so it checks that the bits survive the
    // unsigned overload.
    vQVR_vFill(unsignedInts, 4000000000u, 2);
    EXPECT_EQ(unsignedInts[1], 4000000000u);
    short shortFill[2];
    vQVR_vFill(shortFill, short(-5), 2);
    EXPECT_EQ(shortFill[1], -5);
    char chars[3];
    vQVR_vFill(chars, char(-3), 3);
    EXPECT_EQ(chars[2], char(-3));

    // A count of 0 touches nothing, null pointers included.
    vQVR_vFill(static_cast<char*>(nullptr), char(1), 0);
    vQVR_vCopy(static_cast<const float*>(nullptr), static_cast<float*>(nullptr), 0);
    vQVR_vClr(static_cast<double*>(nullptr), 0u);
    vQVR_vAdd(static_cast<const float*>(nullptr), static_cast<const float*>(nullptr), static_cast<float*>(nullptr), 0);
    vQVR_vSin(static_cast<const float*>(nullptr), static_cast<float*>(nullptr), 0);

    EXPECT_TRUE(vQVR_vsMulsMulAdd<float>());
    EXPECT_TRUE(vQVR_vsMulsMulAdd<double>());
}

TEST_P(VectorForwarding, StridedAndCorrelationForms)
{
    const float a[] = { 1, 2, 3, 4, 5, 6 };
    const float b[] = { 10, 20, 30 };
    float out[6] = {};
    vQVR_vAdd(a, 2, b, 1, out, 2, 3); // 1+10, 3+20, 5+30 at 0, 2, 4
    EXPECT_EQ(out[0], 11.0f);
    EXPECT_EQ(out[2], 23.0f);
    EXPECT_EQ(out[4], 35.0f);

    const double signal[] = { 1, 2, 3, 4 };
    const double taps[] = { 1, 10 };
    double conv[3];
    // The filter pointer starts at the last tap and steps backwards: 1 x 10 + 2 x 1 = 12 first, 3
    // x 10 + 4 x 1 = 34 last. Three outputs with two taps read 3 + 2 - 1 = 4 signal values.
    vQVR_vConv(signal, 1, taps + 1, -1, conv, 1, 3, 2); // reversed filter: a convolution
    EXPECT_EQ(conv[0], 12.0);
    EXPECT_EQ(conv[2], 34.0);

    const float table[] = { 0, 10, 20 };
    const float positions[] = { 2.0f, 0.9f };
    float gathered[2];
    // Positions are truncated, not rounded or interpolated: 0.9 reads entry 0.
    vQVR_vIndex(table, positions, gathered, 2);
    EXPECT_EQ(gathered[0], 20.0f);
    EXPECT_EQ(gathered[1], 0.0f);

    double window[] = { 1, 2, 3, 4 };
    double sums[3];
    // Three sums of two neighbours read four values; the last is 3 + 4. It must run before the
    // reversal below, which changes window in place.
    vQVR_vSlideWinSum(window, sums, 3, 2);
    EXPECT_EQ(sums[2], 7.0);
    vQVR_vReverse(window, 4);
    EXPECT_EQ(window[0], 4.0);

    float ramp[3];
    vQVR_vRamp(1.0f, 0.5f, ramp, 3);
    EXPECT_EQ(ramp[2], 2.0f);

    const double tabulated[] = { 10, 20, 40, 80 };
    const double inputs[] = { -0.5, 1.25, 7 };
    double looked[3];
    // 1.25 lies a quarter of the way from entry 1 to entry 2: 20 + 0.25 x 20 = 25. Inputs beyond
    // either end take the end entry, 10 or 80.
    vQVR_vTabi(inputs, 1.0, 0.0, tabulated, 4, looked, 3);
    EXPECT_EQ(std::vector<double>(looked, looked + 3), (std::vector<double> { 10, 25, 80 }));
    const float tabulatedF[] = { 10, 20, 40, 80 };
    const float inputsF[] = { -0.5f, 1.25f, 7 };
    float lookedF[3];
    vQVR_vTabi(inputsF, 1.0f, 0.0f, tabulatedF, 4, lookedF, 3);
    EXPECT_EQ(std::vector<float>(lookedF, lookedF + 3), (std::vector<float> { 10, 25, 80 }));

    const float thresholds[] = { -1.0f, 0.5f };
    float signs[2];
    // Only the side of the threshold matters: the output is the constant 2 with a sign, whatever
    // the distance from 0.
    vQVR_vThreshSignedConst(thresholds, 0.0f, 2.0f, signs, 2);
    EXPECT_EQ(signs[0], -2.0f);
    EXPECT_EQ(signs[1], 2.0f);
}
} // namespace
