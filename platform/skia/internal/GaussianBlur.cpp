/*
 * Blurs 8-bit coverage in a float copy, one axis after the other, and rounds back to bytes only at
 * the end. GaussianBlurAlpha8 fills the copy, blurRows handles x by transposing and calling
 * blurColumns, and blurColumns handles y directly. Sigma picks the method: nothing, a sampled
 * kernel, or three running-sum boxes. Scratch vectors are per thread and swap storage between
 * passes, so their old contents mean nothing.
 */
#include "platform/skia/internal/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace skia_internal {

namespace {

constexpr float kNoBlurSigma = 0.05f;
constexpr float kBoxBlurSigma = 2.0f;

// Each pass averages the rows from before above the current one to after below it.
struct BoxPlan {
    int before[3];
    int after[3];
    int passes;
};

// The three boxes SVG's feGaussianBlur uses for standard deviation sigma.
BoxPlan boxPlan(float sigma) {
    // Sigma 2.5 gives d = 5, so three boxes reach 2 each way. Sigma 2 gives d = 4: boxes reaching
    // 2 and 1, then 1 and 2, then 2 and 2.
    const int d = int(std::floor(sigma * 3.0 * std::sqrt(2.0 * M_PI) / 4.0 + 0.5));
    BoxPlan plan{};
    plan.passes = 3;
    if (d % 2 == 1) {
        for (int i = 0; i < 3; ++i) plan.before[i] = plan.after[i] = (d - 1) / 2;
    } else {
        // Two boxes of size d centred half a pixel left and right, then one of
        // size d + 1 centred, so the result is not shifted.
        plan.before[0] = d / 2;
        plan.after[0] = d / 2 - 1;
        plan.before[1] = d / 2 - 1;
        plan.after[1] = d / 2;
        plan.before[2] = plan.after[2] = d / 2;
    }
    return plan;
}

// Samples the curve at whole pixels and divides by the sum, so flat areas keep their value in
// spite of the cut-off tails. Sigma 1 gives radius 3 and seven weights.
std::vector<float> gaussianKernel(float sigma, int* radius) {
    *radius = GaussianBlurReach(sigma);
    std::vector<float> kernel(size_t(2 * *radius + 1));
    double sum = 0;
    for (int i = -*radius; i <= *radius; ++i) {
        const double w = std::exp(-0.5 * double(i) * i / (double(sigma) * sigma));
        kernel[size_t(i + *radius)] = float(w);
        sum += w;
    }
    for (float& w : kernel) w = float(w / sum);
    return kernel;
}

// Vertical passes walk whole rows at a time so the inner loops run along
// contiguous memory.
void blurColumns(std::vector<float>& img, int width, int height, float sigma) {
    if (sigma < kNoBlurSigma) return;
    thread_local std::vector<float> out;
    out.resize(img.size());
    if (sigma < kBoxBlurSigma) {
        int r;
        const std::vector<float> k = gaussianKernel(sigma, &r);
        for (int y = 0; y < height; ++y) {
            float* dst = out.data() + size_t(y) * width;
            std::fill(dst, dst + width, 0.0f);
            // Clips the kernel to the image: at y = 1 with r = 3 in ten rows, i runs from -1 to 3.
            // The weights left out are not made up for, so edges fade as if zeros lay outside.
            const int lo = std::max(-r, -y), hi = std::min(r, height - 1 - y);
            for (int i = lo; i <= hi; ++i) {
                const float w = k[size_t(i + r)];
                const float* src = img.data() + size_t(y + i) * width;
                for (int x = 0; x < width; ++x) dst[x] += w * src[x];
            }
        }
        img.swap(out);
        return;
    }
    const BoxPlan plan = boxPlan(sigma);
    thread_local std::vector<float> sum;
    sum.resize(size_t(width));
    for (int p = 0; p < plan.passes; ++p) {
        const int before = plan.before[p], after = plan.after[p];
        // Divides by the full box size even at the borders, where missing rows count as 0.
        const float scale = 1.0f / float(before + after + 1);
        std::fill(sum.begin(), sum.end(), 0.0f);
        // Fills the window for row 0, which is rows 0 to after; a short image ends it early.
        for (int y = 0; y <= std::min(after, height - 1); ++y) {
            const float* src = img.data() + size_t(y) * width;
            for (int x = 0; x < width; ++x) sum[size_t(x)] += src[x];
        }
        for (int y = 0; y < height; ++y) {
            float* dst = out.data() + size_t(y) * width;
            for (int x = 0; x < width; ++x) dst[x] = sum[size_t(x)] * scale;
            // Slides the window to the next row. With before 2 and after 1, row 5 sums rows 3 to
            // 6; moving to row 6 adds row 7 and drops row 3. The cost per row is the same for a
            // box of any size.
            const int add = y + after + 1, drop = y - before;
            if (add < height) {
                const float* src = img.data() + size_t(add) * width;
                for (int x = 0; x < width; ++x) sum[size_t(x)] += src[x];
            }
            if (drop >= 0) {
                const float* src = img.data() + size_t(drop) * width;
                for (int x = 0; x < width; ++x) sum[size_t(x)] -= src[x];
            }
        }
        // The output becomes the next pass's input, and after the last pass img holds the result.
        img.swap(out);
    }
}

// Moves the pixel at (x, y) to row x, column y. Working in 32 by 32 tiles keeps both the rows read
// and the rows written within cache. src and dst must be different vectors.
void transpose(const std::vector<float>& src, int width, int height, std::vector<float>& dst) {
    dst.resize(src.size());
    constexpr int kTile = 32;
    for (int y0 = 0; y0 < height; y0 += kTile) {
        for (int x0 = 0; x0 < width; x0 += kTile) {
            const int y1 = std::min(y0 + kTile, height), x1 = std::min(x0 + kTile, width);
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) dst[size_t(x) * height + y] = src[size_t(y) * width + x];
            }
        }
    }
}

// Horizontal passes run as vertical passes over the transposed image, so that
// the running sums of many rows advance together instead of one long chain.
void blurRows(std::vector<float>& img, int width, int height, float sigma) {
    if (sigma < kNoBlurSigma) return;
    thread_local std::vector<float> transposed;
    transpose(img, width, height, transposed);
    blurColumns(transposed, height, width, sigma);
    transpose(transposed, height, width, img);
}

}  // namespace

int GaussianBlurReach(float sigma) {
    // The negated test also catches NaN, which would compare false either way.
    if (!(sigma > 0) || !std::isfinite(sigma)) return 0;
    return int(std::ceil(3.0f * sigma));
}

void GaussianBlurAlpha8(uint8_t* data, int width, int height, int stride, float sigmaX, float sigmaY) {
    if (!data || width <= 0 || height <= 0) return;
    // Negated so that NaN counts as no blur. An infinite sigma gets past this, but its axis is
    // skipped below.
    if (!(sigmaX >= kNoBlurSigma) && !(sigmaY >= kNoBlurSigma)) return;
    // Scratch memory is kept per thread: blurs run every frame on the render
    // thread (and the message thread paints menus), always at similar sizes.
    thread_local std::vector<float> img;
    img.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = data + size_t(y) * size_t(stride);
        float* dst = img.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x) dst[x] = src[x];
    }
    if (std::isfinite(sigmaX)) blurRows(img, width, height, sigmaX);
    if (std::isfinite(sigmaY)) blurColumns(img, width, height, sigmaY);
    for (int y = 0; y < height; ++y) {
        uint8_t* dst = data + size_t(y) * size_t(stride);
        const float* src = img.data() + size_t(y) * width;
        // Adding 0.5 before truncation rounds to nearest, so 12.6 becomes 13. The clamp absorbs
        // float error in the running sums, which can end just below 0 or above 255.
        for (int x = 0; x < width; ++x) dst[x] = uint8_t(std::clamp(src[x] + 0.5f, 0.0f, 255.0f));
    }
}

}  // namespace skia_internal
