// The element-wise operations whose values the shared suites leave to this folder: the fused
// multiply-adds, the crossfade's two forms, the polynomial, the table lookups and quadratic
// interpolation, the thresholds' NaN rules and the complex products and accumulations. Each runs
// through the shared driver (counts around the block, aligned and offset arrays, in place,
// guards) against the fused oracle, bit for bit, on QVRAVX2FMA and QVRAVX512F.

#include "../ElementwiseDriver.h"
#include "QVRAVX2FusedOracle.h"
#include "QVRAVX2Suite.h"

namespace
{
using namespace qvr_oracle;
using namespace qvr_fused;
using qvr_oracle::formula::flipSign;

template <typename T> using Arrays = std::vector<T*>;
// The body is variadic so that its commas survive the preprocessor. Capture is by value because
// the stored lambdas outlive the loop variables they use (m, t, scale); a captured pointer must
// therefore lead to static storage.
#define QVR_CALL(...) [=](const QVRSIMD& s, const Arrays<T>& in, const Arrays<T>& out, uint32_t n) { (void) in; __VA_ARGS__; }
// x holds the values of one element, input after input, so with two values per element the second
// input starts at x[2].
#define QVR_EXPECT(...) [=](const T* x, bool block, T* y) { (void) block; (void) x; __VA_ARGS__; }

// The upper bound keeps interpQuad inside the 40-entry table: 37.9 truncates to 37, whose
// neighbours are 36 and 38. +infinity is left out because it cannot be converted to an index; NaN
// and -inf fall back to index 1.
template <typename T> T positionValue(uint32_t, uint32_t i, std::mt19937& gen)
{
    // Table positions in [-1.5, 37.9), with integers, NaN and -inf now and then.
    if (i % 11 == 5) return std::numeric_limits<T>::quiet_NaN();
    if (i % 13 == 8) return -std::numeric_limits<T>::infinity();
    // At an integer position from 1 up the fraction is 0, so the result must be the table entry
    // itself: i = 10 gives position 10 and a[10].
    if (i % 7 == 3) return static_cast<T>(i % 37);
    std::uniform_real_distribution<double> d(-1.5, 37.9);
    return static_cast<T>(d(gen));
}

template <typename T> T lookupValue(uint32_t, uint32_t i, std::mt19937& gen)
{
    // Sources that land around and beyond both ends of the table, with NaN and infinities.
    static const T specials[] = {T(0), T(-0.0), std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(),
                                 -std::numeric_limits<T>::infinity(), T(1), T(30), T(-1)};
    // Elements 2, 7, 12, ... take the specials in turn, so all eight appear within 40 elements;
    // element 12 gets the NaN.
    if (i % 5 == 2) return specials[(i / 5) % 8];
    std::uniform_real_distribution<double> d(-6.0, 40.0);
    return static_cast<T>(d(gen));
}

// Bounded inputs for the longer polynomials: 1.2 to the power 99 is about 7e7, so the powers that
// poly() accumulates stay finite even in float.
template <typename T> T unitValue(uint32_t, uint32_t, std::mt19937& gen)
{
    std::uniform_real_distribution<double> d(-1.2, 1.2);
    return static_cast<T>(d(gen));
}

// Static, so that the pointer captured by the vInterpQuad case stays valid after cases() returns.
template <typename T> const std::vector<T>& quadTable()
{
    static const std::vector<T> table = [] {
        std::vector<T> t(40);
        for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<T>(std::sin(0.37 * double(i)) * 3.0 + 0.1 * double(i));
        return t;
    }();
    return table;
}

// One table for each size. A std::map does not move its elements when others are inserted, so
// pointers taken for one m survive the later sizes.
template <typename T> const std::vector<T>& lookupTable(uint32_t m)
{
    static std::map<uint32_t, std::vector<T>> tables;
    auto& t = tables[m];
    // Filled on the first request only: appending again would lengthen the vector and could
    // reallocate it under pointers the cases already hold.
    if (t.empty())
        for (uint32_t i = 0; i < m; ++i) t.push_back(static_cast<T>(std::cos(0.21 * double(i)) * 5.0 - 0.3 * double(i)));
    return t;
}

// Each entry gives the numbers of inputs, outputs and values per element, then the call and its
// oracle. The pairs that follow are {output, input}: first the alternative in-place overlaps, then
// the outputs that must already hold an input because the call reads them. The value generator
// comes last and may be empty.
template <typename T> std::vector<QVRElementwiseCase<T>> cases()
{
    std::vector<QVRElementwiseCase<T>> c;
    auto add = [&c](QVRElementwiseCase<T> e) { c.push_back(std::move(e)); };
    using C = Complex<T>;

    // ---- Compound multiply-add: the fused product is the first one.
    add({"vCrossfade", 3, 1, 1, QVR_CALL(s.vCrossfade(in[0], in[1], in[2], out[0], n)),
         QVR_EXPECT(y[0] = crossfade(x[0], x[1], x[2], block)), {{{0, 1}}, {{0, 0}}, {{0, 2}}}, {}, finiteValue<T>});
    // The two forms round differently, hence the block flag. In float with a = 2^-24, b = 1, g =
    // 1, the block's a·g + b rounds to 1 and the result is 0, while the tail's g·a - g·b is exact
    // and gives 2^-24.
    add({"vCrossfade", 3, 1, 1, QVR_CALL(s.vCrossfade(in[0], in[1], in[2], out[0], n)),
         QVR_EXPECT(y[0] = crossfade(x[0], x[1], x[2], block)), {{{0, 1}}}, {}, {}});
    add({"vMulAdd", 3, 1, 1, QVR_CALL(s.vMulAdd(in[0], in[1], in[2], out[0], n)), QVR_EXPECT(y[0] = qvr_fused::fma(x[0], x[1], x[2])),
         {{{0, 0}}, {{0, 2}}}, {}, {}});
    add({"vMulSub", 3, 1, 1, QVR_CALL(s.vMulSub(in[0], in[1], in[2], out[0], n)), QVR_EXPECT(y[0] = qvr_fused::fma(x[0], x[1], -x[2])),
         {{{0, 2}}, {{0, 0}}}, {}, {}});
    // Which product is fused shows in the bits: in float, a = b = 1 + 2^-12, c = -(1 + 2^-11), d =
    // 1 gives 2^-24, but rounding a·b first would give 0.
    add({"vMulMulAdd", 4, 1, 1, QVR_CALL(s.vMulMulAdd(in[0], in[1], in[2], in[3], out[0], n)),
         QVR_EXPECT(y[0] = mulMulAdd(x[0], x[1], x[2], x[3])), {{{0, 3}}, {{0, 0}}}, {}, {}});
    add({"vMulMulSub", 4, 1, 1, QVR_CALL(s.vMulMulSub(in[0], in[1], in[2], in[3], out[0], n)),
         QVR_EXPECT(y[0] = mulMulSub(x[0], x[1], x[2], x[3])), {{{0, 0}}, {{0, 2}}}, {}, {}});
    add({"vsMulAdd", 2, 1, 1, QVR_CALL(s.vsMulAdd(in[0], T(0.3), in[1], out[0], n)),
         QVR_EXPECT(y[0] = qvr_fused::fma(x[0], T(0.3), x[1])), {{{0, 0}}, {{0, 1}}}, {}, {}});
    add({"vsMulsAdd", 1, 1, 1, QVR_CALL(s.vsMulsAdd(in[0], T(0.7), T(-1.1), out[0], n)),
         QVR_EXPECT(y[0] = qvr_fused::fma(x[0], T(0.7), T(-1.1))), {{{0, 0}}}, {}, {}});
    // Same formula as vMulMulAdd with constants as second and fourth factors: in[1]·-1.3 is
    // rounded, then in[0]·0.7 is fused onto it.
    add({"vsMulsMulAdd", 2, 1, 1, QVR_CALL(s.vsMulsMulAdd(in[0], T(0.7), in[1], T(-1.3), out[0], n)),
         QVR_EXPECT(y[0] = mulMulAdd(x[0], T(0.7), x[1], T(-1.3))), {{{0, 0}}, {{0, 1}}}, {}, {}});

    // ---- Polynomial: every coefficient count the kernel treats apart (0, 1, the table's 64,
    // beyond it), in place and not.
    {
        static const std::vector<T> coeffs = [] {
            std::vector<T> v(100);
            for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<T>(std::cos(double(i)) * 1.5);
            return v;
        }();
        // Coefficients run from the highest power down: m = 3 means cp[0]·x² + cp[1]·x + cp[2],
        // summed from cp[2], and m = 0 gives 0.
        const T* cp = coeffs.data();
        for (uint32_t m : {0u, 1u, 2u, 3u, 4u, 7u, 64u, 65u, 100u})
            add({"vPoly", 1, 1, 1, QVR_CALL(s.vPoly(in[0], cp, m, out[0], n)), QVR_EXPECT(y[0] = poly(x[0], cp, m)),
                 {{{0, 0}}}, {}, m >= 4 ? unitValue<T> : std::function<T(uint32_t, uint32_t, std::mt19937&)>{}});
    }

    // ---- Thresholds: the blocks' and the tails' NaN rules.
    for (auto [t, cst] : {std::pair<T, T>{T(0), T(1)}, {T(0), T(-0.0)}, {T(-1), T(-2.5)},
                          {std::numeric_limits<T>::quiet_NaN(), T(3)}})
        add({"vThreshSignedConst", 1, 1, 1, QVR_CALL(s.vThreshSignedConst(in[0], t, cst, out[0], n)),
             QVR_EXPECT(y[0] = threshSignedConst(x[0], t, cst, block)), {{{0, 0}}}, {}, {}});
    // Block and tail part on two of these. With t = -0 and input +0 the block returns -0 and the
    // tail +0; with a NaN threshold the block returns NaN and the tail the input.
    for (T t : {T(1), T(0), T(-1), T(-0.0), std::numeric_limits<T>::quiet_NaN()})
        add({"vSignedThreshold", 1, 1, 1, QVR_CALL(s.vSignedThreshold(in[0], t, out[0], n)),
             QVR_EXPECT(y[0] = signedThreshold(x[0], t, block)), {{{0, 0}}}, {}, {}});

    // ---- Table lookups: tables of 1, 2, 4 and 33 entries, positions on both sides of both ends.
    for (uint32_t m : {1u, 2u, 4u, 33u})
    {
        const T* table = lookupTable<T>(m).data();
        // For m = 33 the scale is 1.1, so inputs in [-6, 40) reach positions from about -6.85 to
        // 43.75, while the valid indices are 0 to 32.
        const T scale = T(m) / T(30), offset = T(-0.25);
        // A NaN position gives the first entry in a block, where the maximum with 0 replaces it,
        // and the last entry in the tail, where both comparisons fail.
        add({"vTabi", 1, 1, 1, QVR_CALL(s.vTabi(in[0], scale, offset, table, m, out[0], n)),
             QVR_EXPECT(y[0] = tabi(x[0], scale, offset, table, m, block)), {{{0, 0}}}, {}, lookupValue<T>});
        // Extrapolation needs two entries for its end slopes; with one, b[m - 2] would lie outside
        // the table.
        if (m >= 2)
            add({"vTabiExtrp", 1, 1, 1, QVR_CALL(s.vTabiExtrp(in[0], scale, offset, table, m, out[0], n)),
                 QVR_EXPECT(y[0] = tabiExtrp(x[0], scale, offset, table, m, block)), {{{0, 0}}}, {}, lookupValue<T>});
    }
    {
        const T* table = quadTable<T>().data();
        add({"vInterpQuad", 1, 1, 1, QVR_CALL(s.vInterpQuad(table, in[0], out[0], n)),
             QVR_EXPECT(y[0] = interpQuad(table, x[0], block)), {{{0, 0}}}, {}, positionValue<T>});
    }

    // ---- Complex products: the same fused product in every layout and position.
    add({"zvMul", 2, 1, 2,
         QVR_CALL(s.zvMul(reinterpret_cast<const QVRComplex<T>*>(in[0]), reinterpret_cast<const QVRComplex<T>*>(in[1]),
                          reinterpret_cast<QVRComplex<T>*>(out[0]), n)),
         QVR_EXPECT(const C p = product(C{x[0], x[1]}, C{x[2], x[3]}); y[0] = p.re; y[1] = p.im), {{{0, 0}}, {{0, 1}}}, {}, {}});
    // Real and imaginary parts overlap as a pair, first with a, then with b, so a kernel must read
    // both parts before storing either. (1 + 2i)(3 + 4i) gives -5 + 10i.
    add({"zvMulSplit", 4, 2, 1,
         QVR_CALL(const QVRSplitComplex<T> a{in[0], in[1]}; const QVRSplitComplex<T> b{in[2], in[3]};
                  const QVRSplitComplex<T> o{out[0], out[1]}; s.zvMul(&a, &b, &o, n)),
         QVR_EXPECT(const C p = product(C{x[0], x[1]}, C{x[2], x[3]}); y[0] = p.re; y[1] = p.im),
         {{{0, 0}, {1, 1}}, {{0, 2}, {1, 3}}}, {}, {}});
    // This overload overwrites a, so the call passes the output arrays as a, and they must start
    // as copies of inputs 0 and 1.
    add({"zvMulInPlace", 4, 2, 1,
         QVR_CALL(const QVRSplitComplex<T> a{out[0], out[1]}; const QVRSplitComplex<T> b{in[2], in[3]}; s.zvMul(&a, &b, n)),
         QVR_EXPECT(const C p = product(C{x[0], x[1]}, C{x[2], x[3]}); y[0] = p.re; y[1] = p.im), {}, {{0, 0}, {1, 1}}, {}});
    // In place with b describing the same arrays as a: every value squared.
    add({"zvMulInPlace", 2, 2, 1,
         QVR_CALL(const QVRSplitComplex<T> a{out[0], out[1]}; s.zvMul(&a, &a, n)),
         QVR_EXPECT(const C p = product(C{x[0], x[1]}, C{x[0], x[1]}); y[0] = p.re; y[1] = p.im), {}, {{0, 0}, {1, 1}}, {}});

    // ---- Complex multiply-accumulate: each layout's block step, the common tail step.
    add({"zvMulAdd", 3, 1, 2,
         QVR_CALL(s.zvMulAdd(reinterpret_cast<const QVRComplex<T>*>(in[0]), reinterpret_cast<const QVRComplex<T>*>(in[1]),
                             reinterpret_cast<QVRComplex<T>*>(out[0]), n)),
         QVR_EXPECT(const C o{x[4], x[5]}; const C r = block ? productThenAdd(o, C{x[0], x[1]}, C{x[2], x[3]})
                                                              : tailStep(o, C{x[0], x[1]}, C{x[2], x[3]});
                    y[0] = r.re; y[1] = r.im),
         {}, {{0, 2}}, {}});
    // The order of the fused steps differs. In float with an accumulator of 1 and both real
    // products 2^-24, the block subtracts first and returns 1; the tail adds first, loses the term
    // and returns 1 - 2^-24.
    add({"zvMulAddSplit", 6, 2, 1, QVR_CALL(s.zvMulAdd(in[0], in[1], in[2], in[3], out[0], out[1], n)),
         QVR_EXPECT(const C o{x[4], x[5]}; const C r = block ? chained(o, C{x[0], x[1]}, C{x[2], x[3]})
                                                              : tailStep(o, C{x[0], x[1]}, C{x[2], x[3]});
                    y[0] = r.re; y[1] = r.im),
         {}, {{0, 4}, {1, 5}}, {}});
    // Two independent accumulations share the factor in inputs 4 and 5; inputs 6 to 9 are the
    // starting values of the four outputs.
    add({"zvMulAdd2", 10, 4, 1,
         QVR_CALL(s.zvMulAdd2(in[0], in[1], in[2], in[3], in[4], in[5], out[0], out[1], out[2], out[3], n)),
         QVR_EXPECT(const C f{x[4], x[5]};
                    const C r1 = block ? chained(C{x[6], x[7]}, C{x[0], x[1]}, f) : tailStep(C{x[6], x[7]}, C{x[0], x[1]}, f);
                    const C r2 = block ? chained(C{x[8], x[9]}, C{x[2], x[3]}, f) : tailStep(C{x[8], x[9]}, C{x[2], x[3]}, f);
                    y[0] = r1.re; y[1] = r1.im; y[2] = r2.re; y[3] = r2.im),
         {}, {{0, 6}, {1, 7}, {2, 8}, {3, 9}}, {}});
    return c;
}

class QVRAVX2FusedKernels : public QVRAVX2Test
{
};
QVR_INSTANTIATE_AVX2_SUITE(QVRAVX2FusedKernels);
} // namespace

TEST_P(QVRAVX2FusedKernels, Float)
{
    const QVRKernelShape s = comparingShape();
    for (const auto& c : cases<float>()) runElementwise(simd(), s, c);
}

// The same list in double: constants such as T(0.3) and the static tables are formed anew for this
// type, so expected values are not widened floats.
TEST_P(QVRAVX2FusedKernels, Double)
{
    const QVRKernelShape s = comparingShape();
    for (const auto& c : cases<double>()) runElementwise(simd(), s, c);
}
