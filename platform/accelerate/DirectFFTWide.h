#pragma once

#include <cstdint>

/** The real transforms' packing passes (DirectFFT.cpp) four doubles or eight floats at a time.
    Only for processors with AVX2: DirectFFT.cpp checks before it calls. They give the same bits
    as the baseline's passes. Any thread; the arrays are the caller's. */
namespace qvr::accelerate
{
void wideHalfSpectrumToPacked (const double* z, const double* wr, const double* wi, double* outReal, double* outImag,
                               uint32_t n, double scale) noexcept;
void wideHalfSpectrumToPacked (const float* z, const float* wr, const float* wi, float* outReal, float* outImag,
                               uint32_t n, float scale) noexcept;
void widePackedToHalfSpectrum (const double* inReal, const double* inImag, const double* wr, const double* wi, double* z,
                               uint32_t n, double scale) noexcept;
void widePackedToHalfSpectrum (const float* inReal, const float* inImag, const float* wr, const float* wi, float* z,
                               uint32_t n, float scale) noexcept;
} // namespace qvr::accelerate
