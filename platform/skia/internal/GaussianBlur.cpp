#include "platform/skia/internal/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace skia_internal {

namespace {

constexpr float kNoBlurSigma = 0.05f;
constexpr float kBoxBlurSigma = 2.0f;

// Box sum over [x - before, x + after] with zero outside, written to dst.
void boxLine(const float* src, float* dst, int n, int before, int after) {
    const float scale = 1.0f / float(before + after + 1);
    double sum = 0;
    for (int i = 0; i <= std::min(after, n - 1); ++i) sum += src[i];
    for (int x = 0; x < n; ++x) {
        dst[x] = float(sum) * scale;
        const int add = x + after + 1;
        const int drop = x - before;
        if (add < n) sum += src[add];
        if (drop >= 0) sum -= src[drop];
    }
}

struct BoxPlan {
    int before[3];
    int after[3];
    int passes;
};

// The three boxes of the SVG specification for standard deviation sigma.
BoxPlan boxPlan(float sigma) {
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

void blurRows(std::vector<float>& img, int width, int height, float sigma) {
    if (sigma < kNoBlurSigma) return;
    std::vector<float> tmp(static_cast<size_t>(width));
    if (sigma < kBoxBlurSigma) {
        int r;
        const std::vector<float> k = gaussianKernel(sigma, &r);
        for (int y = 0; y < height; ++y) {
            float* row = img.data() + size_t(y) * width;
            for (int x = 0; x < width; ++x) {
                float acc = 0;
                const int lo = std::max(-r, -x), hi = std::min(r, width - 1 - x);
                for (int i = lo; i <= hi; ++i) acc += k[size_t(i + r)] * row[x + i];
                tmp[size_t(x)] = acc;
            }
            std::copy(tmp.begin(), tmp.end(), row);
        }
        return;
    }
    const BoxPlan plan = boxPlan(sigma);
    for (int y = 0; y < height; ++y) {
        float* row = img.data() + size_t(y) * width;
        for (int p = 0; p < plan.passes; ++p) {
            boxLine(row, tmp.data(), width, plan.before[p], plan.after[p]);
            std::copy(tmp.begin(), tmp.end(), row);
        }
    }
}

// Vertical passes walk whole rows at a time so the inner loops run along
// contiguous memory.
void blurColumns(std::vector<float>& img, int width, int height, float sigma) {
    if (sigma < kNoBlurSigma) return;
    std::vector<float> out(img.size());
    if (sigma < kBoxBlurSigma) {
        int r;
        const std::vector<float> k = gaussianKernel(sigma, &r);
        for (int y = 0; y < height; ++y) {
            float* dst = out.data() + size_t(y) * width;
            std::fill(dst, dst + width, 0.0f);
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
    std::vector<double> sum(static_cast<size_t>(width));
    for (int p = 0; p < plan.passes; ++p) {
        const int before = plan.before[p], after = plan.after[p];
        const float scale = 1.0f / float(before + after + 1);
        std::fill(sum.begin(), sum.end(), 0.0);
        for (int y = 0; y <= std::min(after, height - 1); ++y) {
            const float* src = img.data() + size_t(y) * width;
            for (int x = 0; x < width; ++x) sum[size_t(x)] += src[x];
        }
        for (int y = 0; y < height; ++y) {
            float* dst = out.data() + size_t(y) * width;
            for (int x = 0; x < width; ++x) dst[x] = float(sum[size_t(x)]) * scale;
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
        img.swap(out);
    }
}

}  // namespace

int GaussianBlurReach(float sigma) {
    if (!(sigma > 0) || !std::isfinite(sigma)) return 0;
    return int(std::ceil(3.0f * sigma));
}

void GaussianBlurAlpha8(uint8_t* data, int width, int height, int stride, float sigmaX, float sigmaY) {
    if (!data || width <= 0 || height <= 0) return;
    if (!(sigmaX >= kNoBlurSigma) && !(sigmaY >= kNoBlurSigma)) return;
    std::vector<float> img(size_t(width) * size_t(height));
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
        for (int x = 0; x < width; ++x) dst[x] = uint8_t(std::clamp(src[x] + 0.5f, 0.0f, 255.0f));
    }
}

}  // namespace skia_internal
