#pragma once

// How an image is sampled when it is drawn scaled or at a fractional
// position: nearest pixel or bilinear. Mipmaps and cubic resampling are not
// offered; a requested mipmap mode is accepted and ignored.

enum class SkFilterMode { kNearest, kLinear };
enum class SkMipmapMode { kNone, kNearest, kLinear };

struct SkSamplingOptions {
    SkFilterMode filter = SkFilterMode::kNearest;
    SkMipmapMode mipmap = SkMipmapMode::kNone;

    constexpr SkSamplingOptions() = default;
    constexpr explicit SkSamplingOptions(SkFilterMode f) : filter(f) {}
    constexpr SkSamplingOptions(SkFilterMode f, SkMipmapMode m) : filter(f), mipmap(m) {}

    bool operator==(const SkSamplingOptions&) const = default;
};
