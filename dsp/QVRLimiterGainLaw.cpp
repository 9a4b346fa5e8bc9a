#include "dsp/QVRLimiterGainLaw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double kLnPointEightyFive = 0.1625189294977749; // -ln 0.85: 15 % per dB
constexpr double kReleaseMs = 500.0;
constexpr double kMinReleaseMs = 125.0;
/** Attack distances beyond which c < 2^-60 leave the table: c x is then below any ulp of e. */
constexpr double kNegligibleLogCoefficient = -60.0 * std::numbers::ln2;

/** The monomial coefficients (in t) of the cubic through the four Chebyshev nodes
    t_i = cos((2i + 1) pi / 8) / 2 of [-1/2, 1/2] with the values f_i. */
void chebyshevCubic (const double (&t)[4], const double (&f)[4], double* out)
{
    // Lagrange basis polynomials expanded to monomials.
    std::fill_n (out, 4, 0.0);
    for (int i = 0; i < 4; ++i)
    {
        double basis[4] = { 1.0, 0.0, 0.0, 0.0 }; // running product, lowest power first
        double denominator = 1.0;
        for (int m = 0; m < 4; ++m)
        {
            if (m == i)
                continue;
            for (int d = 3; d > 0; --d)
                basis[d] = basis[d - 1] - t[m] * basis[d];
            basis[0] = -t[m] * basis[0];
            denominator *= t[i] - t[m];
        }
        for (int d = 0; d < 4; ++d)
            out[d] += f[i] * basis[d] / denominator;
    }
}
} // namespace

QVRLimiterGainLaw::QVRLimiterGainLaw (double sampleRate, double attackTimeMs)
    : rate (sampleRate),
      attackMs (attackTimeMs),
      k (-1000.0 / sampleRate),
      flooredReleaseMinusOne (std::expm1 (k / kMinReleaseMs))
{
    // Attacks: c = exp((k / A) exp(a x)) falls below 2^-60 at x = ln(-60 ln 2 A / k) / a.
    const double attackEnd = std::max (std::log (kNegligibleLogCoefficient * attackMs / k) / kLnPointEightyFive, 1.0);
    attack.build (*this, true, 0.0, attackEnd);
    // Releases: 500 ms 0.85^-x reaches the 125 ms floor at x = -ln 4 / a.
    release.build (*this, false, -std::log (kReleaseMs / kMinReleaseMs) / kLnPointEightyFive, 0.0);
}

void QVRLimiterGainLaw::Table::build (const QVRLimiterGainLaw& law, bool attacks, double from, double to)
{
    start = from;
    end = to;
    bias = -from * kIntervalsPerDb - 0.5;
    const auto intervals = (uint32_t) std::ceil ((to - from) * kIntervalsPerDb) + 2; // one spare for rounding at the end
    coefficients = QVRArray<double> (4 * intervals, true);

    double nodes[4];
    for (int i = 0; i < 4; ++i)
        nodes[i] = 0.5 * std::cos ((2 * i + 1) * std::numbers::pi / 8.0);

    for (uint32_t j = 0; j < intervals; ++j)
    {
        const double centre = from + (j + 0.5) / kIntervalsPerDb;
        double values[4];
        for (int i = 0; i < 4; ++i)
        {
            // Each side's law continued smoothly past its ends, so that the cubics of the end
            // intervals fit one smooth function.
            const double x = centre + nodes[i] / kIntervalsPerDb;
            if (attacks)
                values[i] = std::expm1 (law.k / (law.attackMs * std::exp (-kLnPointEightyFive * x)));
            else
                values[i] = std::expm1 (law.k / (kReleaseMs * std::exp (kLnPointEightyFive * x)));
        }
        chebyshevCubic (nodes, values, coefficients.data() + 4 * j);
    }
}

double QVRLimiterGainLaw::exactStep (double rate, double attackMs, double e, double target, double extraReleaseMs) noexcept
{
    const double x = e - target;
    if (x == 0.0)
        return target;
    const double tau = x > 0.0 ? attackMs * std::exp (-kLnPointEightyFive * x)
                               : std::max (kReleaseMs * std::exp (kLnPointEightyFive * x), kMinReleaseMs) + extraReleaseMs;
    return e + std::expm1 (-1000.0 / (rate * tau)) * x;
}

double QVRLimiterGainLaw::stepWithExtraRelease (double e, double target, double extraReleaseMs) const noexcept
{
    return e > target ? step (e, target) : exactStep (rate, attackMs, e, target, extraReleaseMs);
}
