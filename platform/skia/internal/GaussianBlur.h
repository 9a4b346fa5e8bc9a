#pragma once

// Gaussian blur of an 8-bit coverage (alpha) image, used by blur mask
// filters and drop shadows. Pixels outside the image count as 0.
//
// Small sigmas (below 2) use the sampled Gaussian kernel out to 3 sigma;
// larger ones use three successive box blurs sized as SVG's feGaussianBlur
// sizes them, whose result is within a few percent of
// the true Gaussian and costs the same for any sigma.

#include <cstdint>

namespace skia_internal {

/** Blurs in place; sigma in pixels per axis (0 or less leaves that axis alone). */
void GaussianBlurAlpha8(uint8_t* data, int width, int height, int stride, float sigmaX, float sigmaY);

/** How far (in pixels) a blur of sigma spreads coverage: 3 sigma, rounded up. */
int GaussianBlurReach(float sigma);

}  // namespace skia_internal
