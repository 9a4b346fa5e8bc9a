// The transcendental, window, response and range compounds of the free vector functions. Each
// builds its function from two to five whole-array passes (back-end kernels and Accelerate
// functions), working in its output array: every step reads the previous step's result from out
// and writes it back, so nothing but scalars is needed besides.

#include <cmath>
#include <cstring>

#include "platform/accelerate/Accelerate.h"
#include "vector/QVRVectorFunctions.h"

namespace
{
/** The constants of these functions, each the value of its expression rounded to the element
    type. */
template <typename T>
struct Constants;

// The primary template is declared but not defined, so using these helpers with any other element
// type fails to compile.
template <>
struct Constants<float>
{
    static constexpr float decibelsPerNeper = 8.685889f;  // 20 log10(e) = 20 / ln 10
    static constexpr float nepersPerDecibel = 0.115129255f; // ln(10) / 20
    static constexpr float ln2 = 0.6931472f;
    static constexpr float degreesPerRadian = 57.29578f;
    static constexpr float pi = 3.1415927f;
    static constexpr float twoPi = 6.2831855f;
};

template <>
struct Constants<double>
{
    static constexpr double decibelsPerNeper = 8.685889638065037;
    static constexpr double nepersPerDecibel = 0.11512925464970228;
    static constexpr double ln2 = 0.6931471805599453;
    static constexpr double degreesPerRadian = 57.29577951308232;
    static constexpr double pi = 3.141592653589793;
    static constexpr double twoPi = 6.283185307179586;
    // Only the arctangent waveshaper reads this one, and it exists in double precision only, so
    // the float set has no counterpart.
    static constexpr double twoOverPi = 0.6366197723675814;
};

// The window has no free function of its own: the platform's, in both precisions.
void platformHann(float* out, uint32_t n) { vDSP_hann_window(out, n, vDSP_HANN_DENORM); }
// With the DENORM flag the window is 0.5 - 0.5 cos(2 pi i / n), which peaks at 1 and averages 0.5;
// hann() relies on that mean. For n = 4 the values are 0, 0.5, 1, 0.5.
void platformHann(double* out, uint32_t n) { vDSP_hann_windowD(out, n, vDSP_HANN_DENORM); }

// Raises each element to one shared power as exp(p ln x), with the two exponents that need no
// logarithm handled first. For other exponents the input must not be negative, since a negative
// number has no real logarithm, even where p is a whole number. The passes may run in place, which
// butterworth() relies on.
template <typename T>
void constantPower(const T* in, T p, T* out, uint32_t n)
{
    // Anything to the power 0 is 1, zero and negative inputs included. The logarithm route would
    // multiply minus infinity by 0 for a zero input and give NaN.
    if (p == T(0))
    {
        vQVR_vFill(out, T(1), n);
        return;
    }
    // Power 1 passes the input through exactly, negative values included, with no rounding from a
    // logarithm and exponential. In place there is nothing left to do.
    if (p == T(1))
    {
        if (in != out)
            vQVR_vCopy(in, out, n);
        return;
    }
    // For x = 4 and p = 0.5: ln 4 = 1.386, times 0.5 is 0.693, and exp gives 2.
    vQVR_vLog(in, out, n);
    vQVR_vsMul(out, p, out, n);
    vQVR_vExp(out, out, n);
}

// Computes sin(pi x) / (pi x). The input array doubles as scratch space: on return it holds pi x,
// or 1 where x was 0, so a caller that still needs its input must keep a copy. x and out must be
// separate arrays, because the division needs the sine and its argument side by side.
template <typename T>
void sinc(T* x, T* out, uint32_t n)
{
    vQVR_vsMul(x, Constants<T>::pi, x, n);
    vQVR_vSin(x, out, n);
    // At 0 the quotient would be 0 / 0. Setting both numerator and denominator to 1 makes the
    // division below yield the limit value 1 there, without a branch in that pass.
    for (uint32_t i = 0; i < n; ++i)
        if (x[i] == T(0))
        {
            out[i] = T(1);
            x[i] = T(1);
        }
    vQVR_vDiv(out, x, out, n);
}

// Raised cosine 0.5 - 0.5 cos(2 pi x) with the phase counted in cycles: 0 gives 0, 0.25 gives 0.5,
// 0.5 gives 1, and 1 is back at 0. The output stays between 0 and 1 apart from rounding.
template <typename T>
void sineNorm(const T* in, T* out, uint32_t n)
{
    vQVR_vsMul(in, Constants<T>::twoPi, out, n);
    vQVR_vCos(out, out, n);
    vQVR_vsMulsAdd(out, T(-0.5), T(0.5), out, n);
}

template <typename T>
void squareNorm(const T* in, T* out, uint32_t n)
{
    vQVR_vsAdd(in, T(0.25), out, n);
    vQVR_vFrac(out, out, n);
    vQVR_vRound(out, out, n);
}

// Square wave whose pulse width is set per sample by an exponent that bends the triangle before it
// is rounded. A triangle value of 0.6 rounds to 1 with exponent 1, but with exponent 2 it becomes
// 0.36 and rounds to 0, so larger exponents narrow the pulse. out must not be the exponents array,
// since the triangle is written before the exponents are read.
template <typename T>
void squareNormBiased(const T* in, T* out, const T* exponents, uint32_t n)
{
    vQVR_vTriNorm(in, out, n);
    vQVR_vPow(out, exponents, out, n);
    vQVR_vRound(out, out, n);
}

template <typename T>
void hann(T* out, uint32_t n, vQVR_vHann_Type type)
{
    platformHann(out, n);
    // The plain window averages 0.5, so doubling it brings the mean to 1 and the peak to 2.
    if (type == vQVR_vHann_UnityMean)
        vQVR_vsMul(out, T(2), out, n);
}

// Complex exponential: e^re is the magnitude and im the angle, so outRe = e^re cos(im) and outIm =
// e^re sin(im). The magnitude is a result in its own right as well as the factor for both parts.
// It is written before im is read and used after outRe and outIm are written, so it must share
// storage with none of those three.
template <typename T>
void expComplex(const T* re, const T* im, T* magnitude, T* outRe, T* outIm, uint32_t n)
{
    vQVR_vExp(re, magnitude, n);
    vQVR_vSinCos(im, outIm, outRe, n);
    vQVR_vMul(magnitude, outRe, n);
    vQVR_vMul(magnitude, outIm, n);
}

template <typename T>
void polarToCart(const T* magnitude, const T* phase, T* re, T* im, uint32_t n)
{
    // The sine goes to im and the cosine to re; both are then scaled in place. The magnitudes are
    // read only after re and im have been written, so neither output may be the magnitude array.
    vQVR_vSinCos(phase, im, re, n);
    vQVR_vMul(magnitude, re, n);
    vQVR_vMul(magnitude, im, n);
}

template <typename T>
void cartToPolar(const T* re, const T* im, T* magnitude, T* phase, uint32_t n)
{
    // Here the magnitude is finished before the phase pass reads re and im again, so this path
    // needs both inputs intact. The test compares start addresses, so arrays must either coincide
    // or not overlap at all.
    if (magnitude != re && magnitude != im)
    {
        vQVR_vDist(re, im, magnitude, n);
        vQVR_vAtan2(im, re, phase, n);
        return;
    }
    // The magnitude overwrites an input: both results come from the values read first.
    for (uint32_t i = 0; i < n; ++i)
    {
        const T x = re[i];
        const T y = im[i];
        // The origin has no direction and is given phase 0. Without the test, atan2 would return
        // pi or -pi when x is negative zero.
        phase[i] = (x == T(0) && y == T(0)) ? T(0) : std::atan2(y, x);
        magnitude[i] = std::sqrt(x * x + y * y);
    }
}

// Magnitude 1 / sqrt(1 + r^(2 order)), where r is frequency / cutoff for a low-pass and cutoff /
// frequency for a high-pass. With cutoff 1000, order 2 and frequency 2000, the low-pass has r = 2
// and gives 1 / sqrt(17) = 0.243; the high-pass has r = 0.5 and gives 0.970. At the cutoff r is 1
// and both give 0.707, whatever the order.
template <typename T>
void butterworth(T cutoff, T order, bool highPass, const T* frequencies, T* out, uint32_t n)
{
    if (highPass)
        vQVR_svDiv(cutoff, frequencies, out, n);
    else
    {
        // One scalar division turns the whole pass into a multiplication; the cutoff must not be
        // 0.
        const T reciprocal = T(1) / cutoff;
        vQVR_vsMul(frequencies, reciprocal, out, n);
    }
    // Runs in place on the ratios. An order of 0.5 makes the exponent 1, which leaves them as they
    // are.
    constantPower(out, T(2) * order, out, n);
    vQVR_vsAdd(out, T(1), out, n);
    vQVR_vInvSqrt(out, out, n);
}

// Linear map from one range to the other, without clamping: inputs outside inRange land outside
// outRange. From -1..1 to 0..10, an input of 0.5 becomes 1.5, times the factor 5 is 7.5. The ends
// of inRange must differ, as their distance is the divisor.
template <typename T>
void scale(const T* in, QVRRange<T> inRange, T* out, QVRRange<T> outRange, uint32_t n)
{
    vQVR_vsAdd(in, -inRange.min, out, n);
    const T factor = (outRange.max - outRange.min) / (inRange.max - inRange.min);
    vQVR_vsMulsAdd(out, factor, outRange.min, out, n);
}

template <typename T>
void linSpace(T* out, QVRRange<T> range, uint32_t n)
{
    const uint32_t intervals = n - 1; // wraps for n = 0, where nothing is written anyway
    // Dividing by the number of gaps, not of points, puts the last element on range.max: 0..1 with
    // n = 5 has 4 gaps and a step of 0.25.
    const T step = (range.max - range.min) / static_cast<T>(intervals);
    vQVR_vRamp(range.min, step, out, n);
}

/** The table positions of inRange.min and inRange.max are tableRange.min and tableRange.max. */
template <typename T>
void rangeToTable(QVRRange<T> inRange, QVRRange<T> tableRange, T& scaleOut, T& offsetOut)
{
    // For inputs -1..1 and table positions 0..511 the scale is 255.5 and the offset 255.5, so -1
    // maps to 0 and 1 to 511. The ends of inRange must differ.
    scaleOut = (tableRange.max - tableRange.min) / (inRange.max - inRange.min);
    // The fused operation computes tableRange.min - inRange.min * scale with a single rounding.
    offsetOut = std::fma(inRange.min, -scaleOut, tableRange.min);
}
} // namespace

//==============================================================================
// Level, logarithm and power conversions

void vQVR_vAmpToDecibels(const float* in, float* out, uint32_t n)
{
    // 20 log10(x) equals ln(x) times 20 / ln(10): an amplitude of 10 gives 2.3026 * 8.6859 = 20
    // dB. No lower limit is applied, so a zero amplitude has no finite level.
    vQVR_vLog(in, out, n);
    vQVR_vsMul(out, Constants<float>::decibelsPerNeper, out, n);
}
void vQVR_vAmpToDecibels(const double* in, double* out, uint32_t n)
{
    vQVR_vLog(in, out, n);
    vQVR_vsMul(out, Constants<double>::decibelsPerNeper, out, n);
}

void vQVR_vDecibelsToAmp(const float* in, float* out, uint32_t n)
{
    // Inverse of vQVR_vAmpToDecibels: -6.02 dB times 0.1151 is -0.693, and exp gives 0.5.
    vQVR_vsMul(in, Constants<float>::nepersPerDecibel, out, n);
    vQVR_vExp(out, out, n);
}
void vQVR_vDecibelsToAmp(const double* in, double* out, uint32_t n)
{
    vQVR_vsMul(in, Constants<double>::nepersPerDecibel, out, n);
    vQVR_vExp(out, out, n);
}

void vQVR_vLog2(const float* in, float* out, uint32_t n)
{
    // Change of base: for 8, ln(8) / ln(2) = 2.079 / 0.693 = 3.
    vQVR_vLog(in, out, n);
    vQVR_vsDiv(out, Constants<float>::ln2, out, n);
}
void vQVR_vLog2(const double* in, double* out, uint32_t n)
{
    vQVR_vLog(in, out, n);
    vQVR_vsDiv(out, Constants<double>::ln2, out, n);
}

void vQVR_vExp2(const float* in, float* out, uint32_t n)
{
    vQVR_vsMul(in, Constants<float>::ln2, out, n);
    vQVR_vExp(out, out, n);
}
void vQVR_vExp2(const double* in, double* out, uint32_t n)
{
    vQVR_vsMul(in, Constants<double>::ln2, out, n);
    vQVR_vExp(out, out, n);
}

void vQVR_vExpConstBase(float base, const float* in, float* out, uint32_t n)
{
    // base^x is exp(x ln(base)), so the logarithm is taken once per call, not per element. The
    // base must be positive. With base 10, an input of 2 becomes 4.605 and then 100.
    vQVR_vsMul(in, std::log(base), out, n);
    vQVR_vExp(out, out, n);
}
void vQVR_vExpConstBase(double base, const double* in, double* out, uint32_t n)
{
    vQVR_vsMul(in, std::log(base), out, n);
    vQVR_vExp(out, out, n);
}

void vQVR_vConstantPow(const float* in, float p, float* out, uint32_t n) { constantPower(in, p, out, n); }
void vQVR_vConstantPow(const double* in, double p, double* out, uint32_t n) { constantPower(in, p, out, n); }

void vQVR_vRad2Deg(const float* in, float* out, uint32_t n) { vQVR_vsMul(in, Constants<float>::degreesPerRadian, out, n); }
void vQVR_vRad2Deg(const double* in, double* out, uint32_t n) { vQVR_vsMul(in, Constants<double>::degreesPerRadian, out, n); }

// Soft limiter k2 atan(x / k2) with k2 = 2k / pi. As atan stays within pi / 2, the output stays
// within k in either direction, while small inputs pass almost unchanged because the slope at 0 is
// 1. With k = 1, an input of 1 gives 0.639. k must not be 0, since k2 is a divisor.
void vQVR_vWaveshapeAtan(const double* in, double k, double* out, uint32_t n)
{
    const double k2 = k * Constants<double>::twoOverPi;
    vQVR_vsDiv(in, k2, out, n);
    vQVR_vAtan(out, out, n);
    vQVR_vsMul(out, k2, out, n);
}

//==============================================================================
// Periodic shapes and the window

void vQVR_vSincD(float* x, float* out, uint32_t n) { sinc(x, out, n); }
void vQVR_vSincD(double* x, double* out, uint32_t n) { sinc(x, out, n); }
void vQVR_vSineNorm(const float* in, float* out, uint32_t n) { sineNorm(in, out, n); }
void vQVR_vSineNorm(const double* in, double* out, uint32_t n) { sineNorm(in, out, n); }
void vQVR_vSquareNorm(const float* in, float* out, uint32_t n) { squareNorm(in, out, n); }
void vQVR_vSquareNorm(const double* in, double* out, uint32_t n) { squareNorm(in, out, n); }
void vQVR_vSquareNormBiased(const float* in, float* out, const float* exponents, uint32_t n) { squareNormBiased(in, out, exponents, n); }
void vQVR_vSquareNormBiased(const double* in, double* out, const double* exponents, uint32_t n) { squareNormBiased(in, out, exponents, n); }
void vQVR_vHann(float* out, uint32_t n, vQVR_vHann_Type type) { hann(out, n, type); }
void vQVR_vHann(double* out, uint32_t n, vQVR_vHann_Type type) { hann(out, n, type); }

//==============================================================================
// Complex and polar conversions

void vQVR_vExpComplex(const float* re, const float* im, float* magnitude, float* outRe, float* outIm, uint32_t n) { expComplex(re, im, magnitude, outRe, outIm, n); }
void vQVR_vExpComplex(const double* re, const double* im, double* magnitude, double* outRe, double* outIm, uint32_t n) { expComplex(re, im, magnitude, outRe, outIm, n); }

void vQVR_vPolarToCart(const float* magnitude, const float* phase, float* re, float* im, uint32_t n) { polarToCart(magnitude, phase, re, im, n); }
void vQVR_vPolarToCart(const double* magnitude, const double* phase, double* re, double* im, uint32_t n) { polarToCart(magnitude, phase, re, im, n); }
// The vRect and vRectFast names run the same code as vQVR_vPolarToCart, so results and aliasing
// rules are identical for all three.
void vQVR_vRect(const float* magnitude, const float* phase, float* re, float* im, uint32_t n) { polarToCart(magnitude, phase, re, im, n); }
void vQVR_vRect(const double* magnitude, const double* phase, double* re, double* im, uint32_t n) { polarToCart(magnitude, phase, re, im, n); }
void vQVR_vRectFast(const float* magnitude, const float* phase, float* re, float* im, uint32_t n) { polarToCart(magnitude, phase, re, im, n); }
void vQVR_vRectFast(const double* magnitude, const double* phase, double* re, double* im, uint32_t n) { polarToCart(magnitude, phase, re, im, n); }

void vQVR_vCartToPolar(const float* re, const float* im, float* magnitude, float* phase, uint32_t n) { cartToPolar(re, im, magnitude, phase, n); }
void vQVR_vCartToPolar(const double* re, const double* im, double* magnitude, double* phase, uint32_t n) { cartToPolar(re, im, magnitude, phase, n); }
// Same routine as vQVR_vCartToPolar, including its handling of a magnitude array that is also an
// input.
void vQVR_vCartToPolarFast(const float* re, const float* im, float* magnitude, float* phase, uint32_t n) { cartToPolar(re, im, magnitude, phase, n); }
void vQVR_vCartToPolarFast(const double* re, const double* im, double* magnitude, double* phase, uint32_t n) { cartToPolar(re, im, magnitude, phase, n); }

//==============================================================================
// Filter magnitude responses

void vQVR_vButterworthResp(float cutoff, float order, bool highPass, const float* frequencies, float* out, uint32_t n)
{
    butterworth(cutoff, order, highPass, frequencies, out, n);
}
void vQVR_vButterworthResp(double cutoff, double order, bool highPass, const double* frequencies, double* out, uint32_t n)
{
    butterworth(cutoff, order, highPass, frequencies, out, n);
}

// A Linkwitz-Riley filter is two Butterworth filters of half its order in series.
void vQVR_vLinkwitzRileyResp(float cutoff, float order, bool highPass, const float* frequencies, float* out, uint32_t n)
{
    // Halving the order makes the exponent inside butterworth() equal to the full order.
    butterworth(cutoff, order * 0.5f, highPass, frequencies, out, n);
    // Two equal filters in series multiply their magnitudes, hence the square. At the cutoff this
    // gives 0.707 squared = 0.5, about -6 dB, where a single Butterworth filter is at -3 dB.
    vQVR_vSq(out, n);
}
void vQVR_vLinkwitzRileyResp(double cutoff, double order, bool highPass, const double* frequencies, double* out, uint32_t n)
{
    butterworth(cutoff, order * 0.5, highPass, frequencies, out, n);
    vQVR_vSq(out, n);
}

//==============================================================================
// Range mappings and range-based lookups

void vQVR_vScale(const float* in, QVRRange<float> inRange, float* out, QVRRange<float> outRange, uint32_t n) { scale(in, inRange, out, outRange, n); }
void vQVR_vScale(const double* in, QVRRange<double> inRange, double* out, QVRRange<double> outRange, uint32_t n) { scale(in, inRange, out, outRange, n); }
void vQVR_vLinSpace(float* out, QVRRange<float> range, uint32_t n) { linSpace(out, range, n); }
void vQVR_vLinSpace(double* out, QVRRange<double> range, uint32_t n) { linSpace(out, range, n); }

void vQVR_vTabi(const float* in, QVRRange<float> inRange, QVRRange<float> tableRange, const float* table, uint32_t tableLength, float* out, uint32_t n)
{
    float scaleValue = 0;
    float offset = 0;
    rangeToTable(inRange, tableRange, scaleValue, offset);
    // The scalar scale and offset select the other vQVR_vTabi overload, so this is not a recursive
    // call.
    vQVR_vTabi(in, scaleValue, offset, table, tableLength, out, n);
}
void vQVR_vTabi(const double* in, QVRRange<double> inRange, QVRRange<double> tableRange, const double* table, uint32_t tableLength, double* out, uint32_t n)
{
    double scaleValue = 0;
    double offset = 0;
    rangeToTable(inRange, tableRange, scaleValue, offset);
    vQVR_vTabi(in, scaleValue, offset, table, tableLength, out, n);
}
void vQVR_vTabiExtrp(const float* in, QVRRange<float> inRange, QVRRange<float> tableRange, const float* table, uint32_t tableLength, float* out, uint32_t n)
{
    float scaleValue = 0;
    float offset = 0;
    rangeToTable(inRange, tableRange, scaleValue, offset);
    // Calls the active back end directly through its table, so vQVR_activeSIMD must already point
    // to one.
    vQVR_activeSIMD->vTabiExtrp(in, scaleValue, offset, table, tableLength, out, n);
}
void vQVR_vTabiExtrp(const double* in, QVRRange<double> inRange, QVRRange<double> tableRange, const double* table, uint32_t tableLength, double* out, uint32_t n)
{
    double scaleValue = 0;
    double offset = 0;
    rangeToTable(inRange, tableRange, scaleValue, offset);
    vQVR_activeSIMD->vTabiExtrp(in, scaleValue, offset, table, tableLength, out, n);
}
