#pragma once

#include <bit>
#include <cstdint>

#include "vector/QVRArray.h"

/** The step law of the limiter's gain envelope, fast enough for a loop that carries the envelope
    from one sample to the next.

    The envelope e (dB) follows its target T through a one-pole smoother,
        e' = c (e - T) + T,   c = exp(-1000 / (rate tau)),
    whose time constant depends on the distance x = e - T: attacks (x > 0) take
    tau = A 0.85^x, releases tau = max(500 ms 0.85^-x, 125 ms), plus an extra release time while
    the stereo link changes. Evaluated directly that is two exponentials and a division on the
    loop's critical path for every sample.

    Here the coefficient is read from tables instead: c - 1 as a function of x, one cubic
    polynomial per 1/16 dB (Chebyshev interpolation of the exact law, computed at construction
    with std::exp and std::expm1), for attacks up to the distance where c has fallen below 2^-60
    and for releases down to the 125 ms floor, below which c is a constant. The step is then
        e' = e + (c(x) - 1) x,
    which keeps e' = T exactly at x = 0 and loses no precision when c is close to 1 (releases).
    The tables agree with the exact law to about 1e-12 in c (see the tests); distances beyond the
    attack table and any extra release time use the exact law.

    Construction allocates (message or worker thread); everything else is audio thread.
*/
class QVRLimiterGainLaw
{
public:
    /** The law at sampleRate (Hz) with attack time attackMs. Throws std::bad_alloc. */
    QVRLimiterGainLaw (double sampleRate, double attackMs);

    double getAttackMs() const noexcept { return attackMs; }

    /** The envelope after one step from e towards target (dB). */
    double step (double e, double target) const noexcept
    {
        const double x = e - target;
        double g;
        if (x > 0.0)
        {
            if (! (x < attack.end)) [[unlikely]]
                return exactStep (rate, attackMs, e, target, 0.0);
            g = attack.evaluate (x);
        }
        else if (x < 0.0)
        {
            g = x >= release.start ? release.evaluate (x) : flooredReleaseMinusOne;
        }
        else
        {
            return target; // nothing to move: whatever tau, e = 0 x + T
        }
        return e + g * x;
    }

    /** The step with extraReleaseMs added to the release time after its floor (releases by the
        exact law). */
    double stepWithExtraRelease (double e, double target, double extraReleaseMs) const noexcept;

    /** One step by the exact law, for any rate and attack time. */
    static double exactStep (double rate, double attackMs, double e, double target, double extraReleaseMs) noexcept;

private:
    /** c - 1 on [start, end): one cubic in t per interval of width h, t in [-1/2, 1/2] from the
        interval's centre. */
    struct Table
    {
        void build (const QVRLimiterGainLaw& law, bool attacks, double start, double end);

        double evaluate (double x) const noexcept
        {
            // Round to the nearest interval centre by the 1.5 x 2^52 shift: the whole number
            // lands in the low mantissa bits, with no conversion on the critical path.
            constexpr double shift = 0x1.8p52;
            const double s = x * kIntervalsPerDb + bias;
            const double shifted = s + shift;
            const auto j = (uint32_t) (std::bit_cast<uint64_t> (shifted) - std::bit_cast<uint64_t> (shift));
            const double t = s - (shifted - shift);
            const double* p = coefficients.data() + 4 * j;
            const double t2 = t * t;
            return (p[0] + p[1] * t) + t2 * (p[2] + p[3] * t);
        }

        double start = 0.0;
        double end = 0.0;
        double bias = 0.0;
        QVRArray<double> coefficients;
    };

    static constexpr double kIntervalsPerDb = 16.0;

    double rate;
    double attackMs;
    double k;
    double flooredReleaseMinusOne;
    Table attack;
    Table release;
};
