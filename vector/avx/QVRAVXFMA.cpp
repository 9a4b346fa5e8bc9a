// The AVX with FMA3 back-end's kernels and members. This is the only translation unit compiled
// with -mavx -mfma; everything it defines besides the class's members sits in namespace avxfma
// inside an anonymous namespace, so no code built here can be merged with another ISA's.
//
// The kernels are QVRAVX's (QVRAVXKernels.inl); only the multiply-add steps below differ: each
// is one FMA3 instruction, written out with its intrinsic, so a product and the addition or
// subtraction that follows it are rounded once. The library builds with -ffp-contract=off, so
// nothing else is fused.

#include "vector/avx/QVRAVXFMA.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <type_traits>

namespace avxfma
{
namespace
{
//==============================================================================
// The multiply-add steps, each rounded once: the vector forms with the FMA3 intrinsics, the
// scalar ones with the compiler's fused multiply-add builtin, which -mfma turns into the same
// single VFMADD/VFMSUB/VFNMADD instruction without the lane-zeroing moves that wrapping a scalar
// in an intrinsic's 128-bit register costs on a recursion's critical path (the biquad). Unlike
// contraction, the builtin always fuses, whatever -ffp-contract says.

/** x*y + z */
inline __m256 madd(__m256 x, __m256 y, __m256 z) { return _mm256_fmadd_ps(x, y, z); }
inline __m256d madd(__m256d x, __m256d y, __m256d z) { return _mm256_fmadd_pd(x, y, z); }
inline float madd(float x, float y, float z) { return __builtin_fmaf(x, y, z); }
inline double madd(double x, double y, double z) { return __builtin_fma(x, y, z); }

/** x*y - z */
inline __m256 msub(__m256 x, __m256 y, __m256 z) { return _mm256_fmsub_ps(x, y, z); }
inline __m256d msub(__m256d x, __m256d y, __m256d z) { return _mm256_fmsub_pd(x, y, z); }
inline float msub(float x, float y, float z) { return __builtin_fmaf(x, y, -z); }
inline double msub(double x, double y, double z) { return __builtin_fma(x, y, -z); }

/** z - x*y */
inline __m256 nmadd(__m256 x, __m256 y, __m256 z) { return _mm256_fnmadd_ps(x, y, z); }
inline __m256d nmadd(__m256d x, __m256d y, __m256d z) { return _mm256_fnmadd_pd(x, y, z); }
inline float nmadd(float x, float y, float z) { return __builtin_fmaf(-x, y, z); }
inline double nmadd(double x, double y, double z) { return __builtin_fma(-x, y, z); }

/** x*y - z in the even lanes, x*y + z in the odd lanes */
inline __m256 maddsub(__m256 x, __m256 y, __m256 z) { return _mm256_fmaddsub_ps(x, y, z); }
inline __m256d maddsub(__m256d x, __m256d y, __m256d z) { return _mm256_fmaddsub_pd(x, y, z); }

#include "vector/avx/QVRAVXKernels.inl"
} // namespace
} // namespace avxfma

namespace K = avxfma;
#define QVR_AVX_CLASS QVRAVXFMA
#include "vector/avx/QVRAVXMembers.inl"
#undef QVR_AVX_CLASS
