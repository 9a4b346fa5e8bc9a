/*
 * Doubles or halves the sample rate of float audio by splitting a symmetric FIR filter into its
 * even and odd taps and running each branch with mirrored inputs added before the multiply.
 * prepare must come first, since it sizes the buffers that up and down fill unchecked. Each call
 * appends new frames behind a channel's saved history, filters them, then moves the tail to the
 * front for the next call.
 */
#include "PeerConverter.h"

#include <algorithm>
#include <cstddef>

namespace
{
/** Outputs per block: sixty-four floats are four AVX-512 or eight AVX2 accumulators. */
constexpr uint32_t blockFrames = 64;

/** y[m] = sum_{j < K/2} g[j] (x[m - j] + x[m - (K - 1) + j]), plus g[K/2] x[m - K/2] for odd K,
    for m < n; x reaches K - 1 frames back. */
__attribute__ ((target_clones ("arch=x86-64-v4", "arch=x86-64-v3", "default")))
void foldedBranch (const float* x, const float* g, uint32_t K, float* y, uint32_t n)
{
    const auto pairs = ptrdiff_t (K / 2);
    const auto reach = ptrdiff_t (K) - 1;
    uint32_t m0 = 0;
    for (; m0 + blockFrames <= n; m0 += blockFrames)
    {
        float sums[blockFrames] = {};
        const float* newest = x + m0;
        // With K = 85, reach is 84 and pairs 42: the last pair reads frames m - 41 and m - 43,
        // leaving m - 42 for the unpaired middle tap.
        const float* oldest = x + m0 - reach;
        for (ptrdiff_t j = 0; j < pairs; ++j)
            for (ptrdiff_t i = 0; i < ptrdiff_t (blockFrames); ++i)
                sums[i] += g[j] * (newest[i - j] + oldest[i + j]);
        if (K % 2 != 0)
            for (ptrdiff_t i = 0; i < ptrdiff_t (blockFrames); ++i)
                sums[i] += g[pairs] * newest[i - pairs];
        std::copy_n (sums, blockFrames, y + m0);
    }
    // Finishes what does not fill a block: n = 100 leaves 36 frames here.
    for (; m0 < n; ++m0)
    {
        float sum = 0.0f;
        for (ptrdiff_t j = 0; j < pairs; ++j)
            sum += g[j] * (x[m0 - j] + x[m0 - reach + j]);
        if (K % 2 != 0)
            sum += g[pairs] * x[m0 - pairs];
        y[m0] = sum;
    }
}
} // namespace

void PeerConverter::Line::keepTail (uint32_t n)
{
    // The ranges overlap when n is less than history; copying forwards to a lower address stays
    // correct.
    std::copy_n (frames.data() + n, history, frames.data());
}

void PeerConverter::prepare (const std::vector<float>& taps, uint32_t maxInput)
{
    for (auto& branch : branches)
        branch.clear();
    for (size_t t = 0; t < taps.size(); ++t)
        branches[t % 2].push_back (taps[t]);

    // Up: x[m - j] for j < K_0. Down: e[m - j] for j < K_0 and o[m - 1 - j] for j < K_1 = K_0 - 1.
    const auto history = static_cast<uint32_t> (branches[0].size() - 1);
    for (uint32_t c = 0; c < 2; ++c)
    {
        // Zeroed history makes the first block follow silence, and calling prepare again drops the
        // old signal.
        input[c] = { std::vector<float> (history + maxInput, 0.0f), history };
        for (auto& phase : phases[c])
            phase = { std::vector<float> (history + maxInput, 0.0f), history };
    }
    for (auto& w : work)
        w.assign (maxInput, 0.0f);
}

void PeerConverter::up (uint32_t c, const float* in, float* out, uint32_t n)
{
    Line& x = input[c];
    std::copy_n (in, n, x.fresh());
    for (uint32_t r = 0; r < 2; ++r)
        foldedBranch (x.fresh(), branches[r].data(), static_cast<uint32_t> (branches[r].size()), work[r].data(), n);
    for (uint32_t m = 0; m < n; ++m)
    {
        out[2 * m] = work[0][m];
        out[2 * m + 1] = work[1][m];
    }
    // Must follow both branches, because it overwrites the history they read.
    x.keepTail (n);
}

void PeerConverter::down (uint32_t c, const float* in, float* out, uint32_t n)
{
    Line& e = phases[c][0];
    Line& o = phases[c][1];
    for (uint32_t m = 0; m < n; ++m)
    {
        e.fresh()[m] = in[2 * m];
        o.fresh()[m] = in[2 * m + 1];
    }
    foldedBranch (e.fresh(), branches[0].data(), static_cast<uint32_t> (branches[0].size()), work[0].data(), n);
    // Odd taps pair with the previous odd frame, hence the - 1. For 169 taps the oldest read is 1
    // + 83 = 84 frames back, exactly the history.
    foldedBranch (o.fresh() - 1, branches[1].data(), static_cast<uint32_t> (branches[1].size()), work[1].data(), n);
    for (uint32_t m = 0; m < n; ++m)
        out[m] = work[0][m] + work[1][m];
    e.keepTail (n);
    o.keepTail (n);
}
