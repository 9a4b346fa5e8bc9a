/*
 * Computes biquad coefficients for a range of filter types, and Kaiser windows.
 * designBiquadCascade picks a formula by type, writes one or more sections into the caller's array
 * and returns how many it wrote. The sections keep their a0 coefficient undivided, so code that
 * runs them has to account for it. Nothing is allocated or remembered between calls, so the caller
 * provides the room: an order N Butterworth filter takes N / 2 sections, rounded up.
 */
#include "dsp/QVRFilterDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
/** I0(x) = sum over k = 0..32 of ((x / 2)^k / k!)^2, in extended precision. */
long double besselI0 (double x)
{
    const long double half = (long double) x * 0.5L;
    long double term = 1.0L; // (x/2)^k / k!
    long double sum = 1.0L;
    for (int k = 1; k <= 32; ++k)
    {
        // Multiplying by (x / 2) / k builds the power and the factorial together, so neither grows
        // large on its own. For x = 2 the squares 1, 1, 0.25 and 0.0278 already sum to 2.278 at k
        // = 3.
        term *= half / (long double) k;
        sum += term * term;
    }
    return sum;
}

// Decibels to an amplitude ratio: exp(dB * ln(10) / 20), with the constant in each precision.
template <typename T> constexpr T decibelsToNepers();
template <> constexpr float decibelsToNepers<float>() { return 0.115129255f; }
template <> constexpr double decibelsToNepers<double>() { return 0.11512925464970228; }

template <typename T> constexpr T pi() { return T (3.141592653589793); }
template <typename T> constexpr T twoPi() { return T (6.283185307179586); }

template <typename T>
BiquadSection<T> section (T b0, T b1, T b2, T a0, T a1, T a2)
{
    return { b0, b1, b2, a0, a1, a2 };
}

/** Butterworth low-pass (or, through the mirrored frequency and z -> -z, high-pass) of order N
    with the resonance boost; fc is already clamped. */
template <typename T>
uint32_t butterworth (BiquadSection<T>* out, bool highPass, T sampleRate, T fc, T gain, T order)
{
    // The expression is half the sample rate minus fc: at 48 kHz a 1 kHz high-pass is designed as
    // a 23 kHz low-pass and flipped afterwards.
    if (highPass)
        fc = T (1) / ((T (1) / sampleRate) * T (2)) - fc;

    // The tangent makes up for the frequency warping of the bilinear transform, so the cut-off
    // lands on fc. At a quarter of the sample rate K is 1.
    const T K = std::tan (pi<T>() * fc / sampleRate);
    const T K2 = K * K;
    // A fractional order is cut down, 3.7 to 3, and an order below 1 yields no sections.
    const int N = order >= T (1) ? (int) order : 0;

    // Damping of each section: 2 sin(theta) by default, divided by o for the resonance.
    T g = T (-2);
    if (gain != T (0))
    {
        // N & ~1 counts the poles that come in pairs. Each pair lifts the response at the cut-off
        // by o, so together they add about gain decibels: for gain 6 and N = 4, o is 4^(1/4) =
        // 1.414 and two pairs give 2. With N below 2 there is no pair and g goes unused.
        const T o = std::pow (std::pow (T (2), gain / T (3)), T (1) / T (N & ~1));
        g = T (-2) / o;
    }

    uint32_t count = 0;
    for (int i = 1; i <= N / 2; ++i)
    {
        // The cosine is negative for each pair, so with the negative g the damping s comes out
        // positive. For N = 2 it is -0.7071 and s is 1.4142.
        const T c = std::cos (T (2 * i + N - 1) * pi<T>() / T (2 * N));
        const T s = c * g;
        BiquadSection<T> sec = section<T> (K2, T (2) * K2, K2, T (1) + K * s + K2, T (2) * K2 - T (2), T (1) - K * s + K2);
        if (highPass)
        {
            sec.b1 = -sec.b1;
            sec.a1 = -sec.a1;
        }
        out[count++] = sec;
    }

    // An odd order leaves one real pole for a first-order section. h scales it to unity gain at 0
    // Hz for the low-pass and at half the sample rate for the high-pass.
    if (N % 2 == 1)
    {
        const T p = (T (1) - K) / (T (1) + K);
        const T h = (T (1) - p) / T (2);
        out[count++] = highPass ? section<T> (h, -h, T (0), T (1), p, T (0))
                                : section<T> (h, h, T (0), T (1), -p, T (0));
    }
    return count;
}

/** The cookbook's second-order low-pass (10), high-pass (11), band-pass (7) and notch (12). */
template <typename T>
BiquadSection<T> cookbookSection (uint32_t type, T sampleRate, T frequency, T gain, T q)
{
    const T w = twoPi<T>() * frequency / sampleRate;
    const T cw = std::cos (w);
    const T alpha = std::sin (w) / (T (2) * q);

    switch (type)
    {
        case kFilterLowPass:
            return section<T> ((T (1) - cw) / T (2), T (1) - cw, (T (1) - cw) / T (2), T (1) + alpha, T (-2) * cw, T (1) - alpha);
        case kFilterHighPass:
            return section<T> ((T (1) + cw) / T (2), -(T (1) + cw), (T (1) + cw) / T (2), T (1) + alpha, T (-2) * cw, T (1) - alpha);
        case kFilterBandPass:
        {
            // At the centre frequency the response equals V, so gain is the peak level. The other
            // types here ignore gain.
            const T V = std::exp (gain * decibelsToNepers<T>());
            return section<T> (V * alpha, T (0), -V * alpha, T (1) + alpha, T (-2) * cw, T (1) - alpha);
        }
        default: // kFilterNotch
            return section<T> (T (1), T (-2) * cw, T (1), T (1) + alpha, T (-2) * cw, T (1) - alpha);
    }
}

template <typename T>
BiquadSection<T> shelf (bool high, T sampleRate, T fc, T gain, T slope)
{
    // At 0 dB A is 1, and the slope limit below would divide by zero.
    if (gain == T (0))
        return {};

    // A is the square root of the shelf's amplitude: 12 dB gives A = 1.995, and the shelf reaches
    // A^2 = 3.98.
    const T A = std::pow (T (10), gain / T (40));
    const T w = twoPi<T>() * fc / sampleRate;
    const T cw = std::cos (w);
    // The steepest slope that keeps the shelf monotonic: (A^2 + 1) / (A - 1)^2.
    const T S = std::min (slope, (A * A + T (1)) / ((A - T (1)) * (A - T (1))));
    // At the limiting slope the product under the root is exactly -2 and the sum 0. A steeper
    // slope would make it negative and the result NaN, hence the minimum above.
    const T alpha = std::sin (w) / T (2) * std::sqrt ((T (1) / S - T (1)) * (A + T (1) / A) + T (2));
    const T r = T (2) * std::sqrt (A) * alpha;
    const T Ap = A + T (1), Am = A - T (1);

    if (! high)
        return section<T> (A * (Ap - Am * cw + r), T (2) * A * (Am - Ap * cw), A * (Ap - Am * cw - r),
                           Ap + Am * cw + r, T (-2) * (Am + Ap * cw), Ap + Am * cw - r);

    // These are the low shelf's terms with the sign of cw flipped, and b1 and a1 negated.
    return section<T> (A * (Ap + Am * cw + r), T (-2) * A * (Am + Ap * cw), A * (Ap + Am * cw - r),
                       Ap - Am * cw + r, T (2) * (Am - Ap * cw), Ap - Am * cw - r);
}
} // namespace

//==============================================================================
void kaiserWindow (double* window, uint32_t n, double beta)
{
    if (n == 0)
        return;
    // A single point would make the scale below 2 / 0.
    if (n == 1)
    {
        window[0] = 1.0;
        return;
    }

    const double norm = (double) besselI0 (beta);
    const double scale = 2.0 / double (n - 1);
    for (uint32_t i = 0; i < n; ++i)
    {
        // sqrt((n - 1) i - i^2) * 2 / (n - 1) = sqrt(1 - (2i / (n - 1) - 1)^2)
        const double di = double (i);
        // For n = 5 the roots times scale are 0, 0.866, 1, 0.866 and 0, so the middle sample is 1
        // and the ends are 1 / I0(beta). An even n has no sample at the centre and peaks below 1.
        const double x = beta * std::sqrt (double (n - 1) * di - di * di) * scale;
        window[i] = (double) besselI0 (x) / norm;
    }
}

template <typename T>
uint32_t designBiquadCascade (BiquadSection<T>* out, uint32_t type, bool invert,
                              T sampleRate, T frequency, T gain, T q, T order)
{
    // The cap, 23760 Hz at 48 kHz, keeps the Butterworth tangent finite. The cookbook and all-pass
    // types work from frequency itself.
    const T fc = std::min (frequency, sampleRate * T (0.5) * T (0.99));
    uint32_t count = 0;

    switch (type)
    {
        case kFilterButterworthLowPass:
        case kFilterButterworthHighPass:
            count = butterworth (out, type == kFilterButterworthHighPass, sampleRate, fc, gain, order);
            break;

        case kFilterLinkwitzRileyLowPass:
        case kFilterLinkwitzRileyHighPass:
        {
            const bool high = type == kFilterLinkwitzRileyHighPass;
            // One section with q = 0.5 has two equal real poles and is already 6 dB down at the
            // cut-off, so a single section does the work of two first-order ones.
            if (order == T (2))
            {
                out[0] = cookbookSection (high ? kFilterHighPass : kFilterLowPass, sampleRate, frequency, T (0), T (0.5));
                count = 1;
                break;
            }
            // Two identical Butterworth cascades of half the order: -6 dB at the cut-off.
            const uint32_t half = butterworth (out, high, sampleRate, fc, gain, order * T (0.5));
            // Order 4 designs one section of order 2 and copies it to out[1], so the array needs
            // room for both halves.
            std::copy (out, out + half, out + half);
            count = 2 * half;
            break;
        }

        case kFilterLowShelf:
        case kFilterHighShelf:
            // For the shelves q carries the slope, not a resonance.
            out[0] = shelf (type == kFilterHighShelf, sampleRate, fc, gain, q);
            count = 1;
            break;

        case kFilterPeaking:
        {
            // At the centre the response is (alpha * A) / (alpha / A) = A^2, which is gain
            // decibels. At 0 dB numerator and denominator are equal and the section is flat.
            const T A = std::pow (T (10), gain / T (40));
            const T w = twoPi<T>() * fc / sampleRate;
            const T cw = std::cos (w);
            const T alpha = std::sin (w) / (T (2) * q);
            out[0] = section<T> (T (1) + alpha * A, T (-2) * cw, T (1) - alpha * A, T (1) + alpha / A, T (-2) * cw, T (1) - alpha / A);
            count = 1;
            break;
        }

        case kFilterBandPass:
        case kFilterLowPass:
        case kFilterHighPass:
        case kFilterNotch:
            out[0] = cookbookSection (type, sampleRate, frequency, gain, q);
            count = 1;
            break;

        case kFilterAllPass:
        {
            const T B = sampleRate / (twoPi<T>() * frequency);
            // The numerator is the denominator reversed and negated, so the magnitude is 1 at each
            // frequency. The phase turns from inverted at 0 Hz to unchanged at half the sample
            // rate.
            out[0] = section<T> (T (2) * B - T (1), T (-2) * B - T (1), T (0), T (2) * B + T (1), T (1) - T (2) * B, T (0));
            count = 1;
            break;
        }

        case kFilterGain:
            out[0] = section<T> (std::exp (gain * decibelsToNepers<T>()), T (0), T (0), T (1), T (0), T (0));
            count = 1;
            break;

        default:
            return 0;
    }

    // One negated section flips the whole cascade; negating two would cancel out. The count test
    // covers a Butterworth order below 1, which leaves out[0] unwritten.
    if (invert && count > 0)
    {
        out[0].b0 = -out[0].b0;
        out[0].b1 = -out[0].b1;
        out[0].b2 = -out[0].b2;
    }
    return count;
}

template uint32_t designBiquadCascade<float> (BiquadSection<float>*, uint32_t, bool, float, float, float, float, float);
template uint32_t designBiquadCascade<double> (BiquadSection<double>*, uint32_t, bool, double, double, double, double, double);
