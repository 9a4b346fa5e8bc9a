// The AVX back-end's kernels and members. This is the only translation unit compiled with
// -mavx for QVRAVX; everything it defines besides the class's members sits in namespace avx
// inside an anonymous namespace, so no code built here can be merged with another ISA's.
//
// QVRAVX has no fused multiply-add: each multiply-add step below rounds the product and then
// the sum or difference, in the order the kernels give (the library builds with
// -ffp-contract=off, so the compiler never fuses them behind our back).

#include "vector/avx/QVRAVX.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <type_traits>

namespace avx
{
namespace
{
//==============================================================================
// The multiply-add steps, each rounded twice.

inline __m256 madd(__m256 x, __m256 y, __m256 z) { return _mm256_add_ps(_mm256_mul_ps(x, y), z); }
inline __m256d madd(__m256d x, __m256d y, __m256d z) { return _mm256_add_pd(_mm256_mul_pd(x, y), z); }
inline float madd(float x, float y, float z) { return x * y + z; }
inline double madd(double x, double y, double z) { return x * y + z; }

inline __m256 msub(__m256 x, __m256 y, __m256 z) { return _mm256_sub_ps(_mm256_mul_ps(x, y), z); }
inline __m256d msub(__m256d x, __m256d y, __m256d z) { return _mm256_sub_pd(_mm256_mul_pd(x, y), z); }
inline float msub(float x, float y, float z) { return x * y - z; }
inline double msub(double x, double y, double z) { return x * y - z; }

inline __m256 nmadd(__m256 x, __m256 y, __m256 z) { return _mm256_sub_ps(z, _mm256_mul_ps(x, y)); }
inline __m256d nmadd(__m256d x, __m256d y, __m256d z) { return _mm256_sub_pd(z, _mm256_mul_pd(x, y)); }
inline float nmadd(float x, float y, float z) { return z - x * y; }
inline double nmadd(double x, double y, double z) { return z - x * y; }

inline __m256 maddsub(__m256 x, __m256 y, __m256 z) { return _mm256_addsub_ps(_mm256_mul_ps(x, y), z); }
inline __m256d maddsub(__m256d x, __m256d y, __m256d z) { return _mm256_addsub_pd(_mm256_mul_pd(x, y), z); }

#include "vector/avx/QVRAVXKernels.inl"
} // namespace
} // namespace avx

namespace K = avx;
#define QVR_AVX_CLASS QVRAVX
#include "vector/avx/QVRAVXMembers.inl"
#undef QVR_AVX_CLASS
