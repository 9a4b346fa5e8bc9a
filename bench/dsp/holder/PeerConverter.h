#pragma once

#include <array>
#include <cstdint>
#include <vector>

/** The holder benchmark peer's converters: stereo float audio up by 2 and back down by 2 through
    the engine's own linear-phase low-pass (the same taps, rounded to float), written the way a
    competitor would write them to be fast.

    Up by 2 is the textbook polyphase pair: with g_r[j] = h[2j + r], the zero-stuffed filter's
    outputs are y[2m + r] = sum_j g_r[j] x[m - j], so the stuffed zeros are never multiplied.
    Down by 2 is the same pair on the input's phases e[k] = x[2k] and o[k] = x[2k + 1]:
    y[m] = sum_j g_0[j] e[m - j] + sum_j g_1[j] o[m - 1 - j]. Both branches of a symmetric h are
    symmetric (g_r[j] = g_r[K_r - 1 - j]), so each pair of mirrored inputs is added before its one
    multiply. Outputs are computed in blocks that the accumulators hold in registers, by loops the
    compiler vectorises; the kernel is cloned for AVX-512, AVX2 and the baseline and picked at
    load time, and contraction into fused multiply-adds is allowed (its own translation unit), so
    it runs at the width the engine's back-end runs at.

    Not thread-safe; prepare allocates, up and down do not. */
class PeerConverter
{
public:
    /** taps: the filter in its natural order, of odd length and symmetric; maxInput: the longest
        input block up or down will get, in frames. */
    void prepare (const std::vector<float>& taps, uint32_t maxInput);

    /** n input frames of channel c (0 or 1) to 2n output frames. */
    void up (uint32_t c, const float* in, float* out, uint32_t n);

    /** 2n input frames of channel c to n output frames. */
    void down (uint32_t c, const float* in, float* out, uint32_t n);

private:
    /** A channel's signal: `history` frames the filter still reaches back to, then the new ones. */
    struct Line
    {
        std::vector<float> frames;
        float* fresh() { return frames.data() + history; }
        uint32_t history = 0;
        void keepTail (uint32_t n);
    };

    std::array<std::vector<float>, 2> branches; ///< g_0 (odd length), g_1
    std::array<Line, 2> input;                  ///< up: each channel's input frames
    std::array<std::array<Line, 2>, 2> phases;  ///< down: each channel's e and o
    std::array<std::vector<float>, 2> work;     ///< one branch's outputs each
};
