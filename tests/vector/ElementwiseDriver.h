#pragma once
// Table-driven checking of element-wise kernels against the oracle: every case runs at the
// counts {0, 1, B-1, B, B+1, 2B+3} of its block size B on the back-end's shape, with aligned
// arrays, every array offset by one element, and only the last array offset (so the one
// alignment test on the OR of the addresses must pick the unaligned path), with separate
// outputs and with each allowed in-place aliasing; guard elements around every array must
// stay untouched.

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BackendFixture.h"

template <typename T>
struct QVRElementwiseCase
{
    /** Name for messages and the key of the block size in QVRKernelShape. */
    std::string op;
    uint32_t inputs = 1;
    uint32_t outputs = 1;
    /** Values of T per logical element: 2 for the interleaved complex forms. */
    uint32_t width = 1;
    /** Runs the slot on in[0..inputs) and out[0..outputs) with n logical elements. */
    std::function<void(const QVRSIMD&, const std::vector<T*>& in, const std::vector<T*>& out, uint32_t n)> call;
    /** Expected outputs of one element from its inputs (width values per array, arrays in order). */
    std::function<void(const T* x, bool block, T* y)> expect;
    /** Sets of (output, input) pairs that may be the same arrays; each set is tried on its own. */
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> aliases;
    /** (output, input) pairs that are always the same array (in/out arguments). */
    std::vector<std::pair<uint32_t, uint32_t>> inout;
    /** Input value generator; the default mixes random values with signed zeros, infinities,
        NaN, halves and integers. */
    std::function<T(uint32_t array, uint32_t index, std::mt19937& gen)> value;
};

namespace qvr_oracle
{
template <typename T> T mixedValue(uint32_t, uint32_t index, std::mt19937& gen)
{
    static const T specials[] = {T(0), T(-0.0), T(1), T(-1), T(0.5), T(-2.5), T(3),
                                 std::numeric_limits<T>::infinity(), -std::numeric_limits<T>::infinity(),
                                 std::numeric_limits<T>::quiet_NaN(), T(1e-3), T(-7.75)};
    std::uniform_int_distribution<int> pick(0, 3);
    if (pick(gen) == 0) return specials[(index * 7 + gen() % 5) % (sizeof(specials) / sizeof(T))];
    std::uniform_real_distribution<double> d(-8.0, 8.0);
    return static_cast<T>(d(gen));
}

template <typename T> T finiteValue(uint32_t, uint32_t, std::mt19937& gen)
{
    std::uniform_real_distribution<double> d(-8.0, 8.0);
    return static_cast<T>(d(gen));
}

/** Runs one case on one back-end; reports every failing configuration through gtest. */
template <typename T>
void runElementwise(const QVRSIMD& simd, const QVRKernelShape& shape, const QVRElementwiseCase<T>& c)
{
    const uint32_t B = shape.block<T>(c.op);
    const int ulps = shape.ulpsFor(c.op);
    const bool compare = shape.comparesValues(c.op);
    auto gen = c.value ? c.value : std::function<T(uint32_t, uint32_t, std::mt19937&)>(mixedValue<T>);

    // Aliasing modes: -1 separate, else an index into c.aliases.
    std::vector<int> modes = {-1};
    for (size_t k = 0; k < c.aliases.size(); ++k) modes.push_back(int(k));
    const uint32_t arrays = c.inputs + c.outputs;

    for (uint32_t n : countsFor(B))
        for (int offsetMode = 0; offsetMode < 3; ++offsetMode)
            for (int mode : modes)
            {
                const uint32_t len = n * c.width;
                std::mt19937 rng(1234u + n * 31u + uint32_t(offsetMode) * 7u);
                auto offsetOf = [&](uint32_t arrayIndex) -> uint32_t {
                    if (offsetMode == 0) return 0;
                    if (offsetMode == 1) return 1;
                    return arrayIndex + 1 == arrays ? 1 : 0;
                };
                std::vector<std::unique_ptr<Buffer<T>>> ins, outs;
                for (uint32_t k = 0; k < c.inputs; ++k)
                {
                    ins.push_back(std::make_unique<Buffer<T>>(len, offsetOf(k)));
                    for (uint32_t i = 0; i < len; ++i) (*ins[k])[i] = gen(k, i, rng);
                }
                for (uint32_t k = 0; k < c.outputs; ++k) outs.push_back(std::make_unique<Buffer<T>>(len, offsetOf(c.inputs + k)));

                std::vector<std::vector<T>> original;
                for (auto& b : ins) original.push_back(b->values());

                std::vector<T*> inPtr, outPtr;
                for (auto& b : ins) inPtr.push_back(b->data());
                for (auto& b : outs) outPtr.push_back(b->data());
                for (auto [o, i] : c.inout) outPtr[o] = inPtr[i];
                if (mode >= 0)
                    for (auto [o, i] : c.aliases[size_t(mode)]) outPtr[o] = inPtr[i];

                c.call(simd, inPtr, outPtr, n);

                const uint32_t w = n - n % B;
                std::vector<T> x(size_t(c.inputs) * c.width), y(size_t(c.outputs) * c.width);
                bool ok = true;
                for (uint32_t i = 0; compare && i < n && ok; ++i)
                {
                    for (uint32_t k = 0; k < c.inputs; ++k)
                        for (uint32_t v = 0; v < c.width; ++v) x[k * c.width + v] = original[k][size_t(i) * c.width + v];
                    // in/out arguments start from the input's value
                    for (uint32_t k = 0; k < c.outputs; ++k)
                        for (uint32_t v = 0; v < c.width; ++v) y[k * c.width + v] = T(0);
                    c.expect(x.data(), i < w, y.data());
                    for (uint32_t k = 0; k < c.outputs && ok; ++k)
                        for (uint32_t v = 0; v < c.width && ok; ++v)
                        {
                            const T expected = y[k * c.width + v];
                            const T actual = outPtr[k][size_t(i) * c.width + v];
                            auto r = sameValue(expected, actual, ulps);
                            if (! r)
                            {
                                ADD_FAILURE() << c.op << (std::is_same_v<T, float> ? " float" : " double") << ": n=" << n
                                              << " offsets=" << offsetMode << " alias=" << mode << " element " << i
                                              << " output " << k << ": " << r.message();
                                ok = false;
                            }
                        }
                }
                for (auto& b : ins) EXPECT_TRUE(b->guardsIntact()) << c.op << " wrote outside its inputs, n=" << n;
                for (auto& b : outs) EXPECT_TRUE(b->guardsIntact()) << c.op << " wrote outside its outputs, n=" << n;
            }
}
} // namespace qvr_oracle
