// vvexp and vvlog in double, four lanes at a time on processors with AVX2 and FMA (compiled with
// -mavx2 -mfma; vForce.cpp calls in only after checking the processor).
//
// exp: x = n ln 2 + r with n the nearest whole number to x / ln 2 and |r| <= ln 2 / 2 (r from a
// two-part ln 2 with fused multiply-adds), exp(r) by its Taylor polynomial to r^13 / 13! (the
// first omitted term is below 5e-18 of the result) in Horner's form with fused multiply-adds,
// and 2^n built in the exponent field: within 2 ulp like the scalar functions. Lanes outside
// (-708, 709), and NaN, take std::exp, so subnormal results, overflow and special values stay
// exactly as the scalar path gives them.
// log: glibc's vector logarithm (libmvec), which measures within 2 ulp over the whole range.

#include <cmath>

#include <immintrin.h>

#include "platform/accelerate/vForceWide.h"

extern "C" __m256d _ZGVdN4v_log (__m256d);

namespace qvr::accelerate
{
namespace
{
__m256d exp4 (__m256d x) noexcept
{
    const __m256d n = _mm256_round_pd (_mm256_mul_pd (x, _mm256_set1_pd (0x1.71547652b82fep+0)),
                                       _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256d r = _mm256_fnmadd_pd (n, _mm256_set1_pd (0x1.62e42f0000000p-1), x);
    r = _mm256_fnmadd_pd (n, _mm256_set1_pd (0x1.df473de6af279p-26), r);

    static constexpr double inverseFactorials[] = { 1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0,
                                                    1.0 / 3628800.0,    1.0 / 362880.0,    1.0 / 40320.0,
                                                    1.0 / 5040.0,       1.0 / 720.0,       1.0 / 120.0,
                                                    1.0 / 24.0,         1.0 / 6.0,         0.5,
                                                    1.0,                1.0 };
    __m256d p = _mm256_set1_pd (inverseFactorials[0]);
    for (int k = 1; k < 14; ++k)
        p = _mm256_fmadd_pd (p, r, _mm256_set1_pd (inverseFactorials[k]));

    const __m256i exponent = _mm256_slli_epi64 (_mm256_add_epi64 (_mm256_cvtepi32_epi64 (_mm256_cvtpd_epi32 (n)),
                                                                  _mm256_set1_epi64x (1023)), 52);
    return _mm256_mul_pd (p, _mm256_castsi256_pd (exponent));
}

__m256d expLanes (__m256d x) noexcept
{
    const __m256d inRange = _mm256_and_pd (_mm256_cmp_pd (x, _mm256_set1_pd (-708.0), _CMP_GT_OQ),
                                           _mm256_cmp_pd (x, _mm256_set1_pd (709.0), _CMP_LT_OQ));
    __m256d y = exp4 (_mm256_and_pd (x, inRange)); // out-of-range lanes compute exp(0), then are replaced
    if (_mm256_movemask_pd (inRange) != 0xF)
    {
        alignas (32) double in[4], out[4];
        _mm256_store_pd (in, x);
        _mm256_store_pd (out, y);
        const int mask = _mm256_movemask_pd (inRange);
        for (int k = 0; k < 4; ++k)
            if ((mask & (1 << k)) == 0)
                out[k] = std::exp (in[k]);
        y = _mm256_load_pd (out);
    }
    return y;
}

__m256d logLanes (__m256d x) noexcept { return _ZGVdN4v_log (x); }

template <__m256d (*function) (__m256d)>
void apply (double* y, const double* x, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd (y + i, function (_mm256_loadu_pd (x + i)));
    if (i < n)
    {
        // The tail through the same lanes, so that every element sees the same function.
        alignas (32) double lanes[4] = { 1.0, 1.0, 1.0, 1.0 };
        for (int k = 0; i + k < n; ++k)
            lanes[k] = x[i + k];
        _mm256_store_pd (lanes, function (_mm256_load_pd (lanes)));
        for (int k = 0; i + k < n; ++k)
            y[i + k] = lanes[k];
    }
}
} // namespace

void wideExp (double* y, const double* x, int n) noexcept { apply<expLanes> (y, x, n); }
void wideLog (double* y, const double* x, int n) noexcept { apply<logLanes> (y, x, n); }
} // namespace qvr::accelerate
