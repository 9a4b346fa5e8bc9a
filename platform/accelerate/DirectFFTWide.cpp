// Compiled with -mavx2: the packing passes of DirectFFT.cpp on 32-byte vectors.

#include "platform/accelerate/DirectFFTWide.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace
{
#include "platform/accelerate/DirectFFTPasses.inl"
} // namespace

namespace qvr::accelerate
{
// n is the real length, not the count of complex points: n = 8 means 8 values in z and 3 each in
// wr and wi. The anonymous namespace around the passes keeps the linker from using this AVX2 code
// for the baseline's.
void wideHalfSpectrumToPacked (const double* z, const double* wr, const double* wi, double* outReal, double* outImag,
                               uint32_t n, double scale) noexcept
{
    halfSpectrumToPacked<32> (z, wr, wi, outReal, outImag, n, scale);
}

void wideHalfSpectrumToPacked (const float* z, const float* wr, const float* wi, float* outReal, float* outImag,
                               uint32_t n, float scale) noexcept
{
    halfSpectrumToPacked<32> (z, wr, wi, outReal, outImag, n, scale);
}

// Leaves 2 Z, so at scale 1 the caller's unnormalised n / 2 point inverse gives n times the
// signal: 2 x 4 = 8 for n = 8.
void widePackedToHalfSpectrum (const double* inReal, const double* inImag, const double* wr, const double* wi, double* z,
                               uint32_t n, double scale) noexcept
{
    packedToHalfSpectrum<32> (inReal, inImag, wr, wi, z, n, scale);
}

void widePackedToHalfSpectrum (const float* inReal, const float* inImag, const float* wr, const float* wi, float* z,
                               uint32_t n, float scale) noexcept
{
    packedToHalfSpectrum<32> (inReal, inImag, wr, wi, z, n, scale);
}
} // namespace qvr::accelerate
