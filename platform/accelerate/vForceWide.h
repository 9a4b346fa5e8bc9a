#pragma once

/** vvexp and vvlog four lanes at a time. Only for processors with AVX2 and FMA: vForce.cpp checks
    before it calls. Any thread; y may be x. */
namespace qvr::accelerate
{
void wideExp (double* y, const double* x, int n) noexcept;
void wideLog (double* y, const double* x, int n) noexcept;
} // namespace qvr::accelerate
