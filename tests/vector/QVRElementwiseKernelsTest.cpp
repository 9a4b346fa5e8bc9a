// Every element-wise slot on every supported back-end, against the oracle
// (ElementwiseDriver.h): counts around the block size, aligned and offset arrays, in place and
// separate. The reductions, filters, table-free special forms and the documented worked examples are
// in QVRKernelsTest.cpp.

#include "ElementwiseDriver.h"

namespace
{
using namespace qvr_oracle;
using namespace qvr_oracle::formula;

template <typename T> using Arrays = std::vector<T*>;
// Wraps a kernel call as a lambda over the input and output arrays. It captures by value because
// the cases run after the loops that set sc, lo or m have ended; a captured table pointer copies
// only the address, so the table itself must outlive the case. The variadic form lets commas in
// the call pass through the macro.
#define QVR_CALL(...) [=](const QVRSIMD& s, const Arrays<T>& in, const Arrays<T>& out, uint32_t n) { (void) in; __VA_ARGS__; }
// Gives the expected result for a single element: x holds its inputs in array order and y receives
// one value per output. The block flag is passed on to the formulas that take it, such as
// crossfade and tabi.
#define QVR_EXPECT(...) [=](const T* x, bool block, T* y) { (void) block; (void) x; __VA_ARGS__; }

template <typename T> T positionValue(uint32_t, uint32_t i, std::mt19937& gen)
{
    // Table positions in [-1.5, 37.9), with integers, halves, and a NaN now and then.
    if (i % 11 == 5) return std::numeric_limits<T>::quiet_NaN();
    // The NaN test comes first and wins where both match, as at i = 38. Otherwise i = 3 gives
    // position 3, i = 10 gives 10, and i = 45 wraps to 8.
    if (i % 7 == 3) return static_cast<T>(i % 37);
    // The upper limit fits the 40 entries of quadTable: the whole part of a position is at most
    // 37, which leaves entries 38 and 39 above it.
    std::uniform_real_distribution<double> d(-1.5, 37.9);
    return static_cast<T>(d(gen));
}

template <typename T> T lookupValue(uint32_t, uint32_t i, std::mt19937& gen)
{
    // Positions around and beyond a table's ends (scaled later), with NaN and infinities.
    static const T specials[] = {T(0), T(-0.0), std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(),
                                 -std::numeric_limits<T>::infinity(), T(1), T(2.5), T(-1)};
    // Every fifth element takes the next special value: i = 2 gives 0, i = 7 gives -0.0, i = 12
    // gives NaN, and i = 42 starts over. An array needs at least 38 elements to contain all eight.
    if (i % 5 == 2) return specials[(i / 5) % 8];
    // With the scale m / 30 and offset -0.25 used below, this range passes both ends of every
    // table. For m = 33, -6 becomes about -6.85 and 40 becomes 43.75, while the last entry is 32.
    std::uniform_real_distribution<double> d(-6.0, 40.0);
    return static_cast<T>(d(gen));
}

template <typename T> const std::vector<T>& quadTable()
{
    // Static because the vInterpQuad case keeps a bare pointer into it; it is filled once per type
    // and not resized afterwards.
    static const std::vector<T> table = [] {
        std::vector<T> t(40);
        for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<T>(std::sin(0.37 * double(i)) * 3.0 + 0.1 * double(i));
        return t;
    }();
    return table;
}

template <typename T> std::vector<T> lookupTable(uint32_t m)
{
    std::vector<T> t(m);
    for (uint32_t i = 0; i < m; ++i) t[i] = static_cast<T>(std::cos(0.21 * double(i)) * 5.0 - 0.3 * double(i));
    return t;
}

// The fields of a case are the name, the number of input arrays, of output arrays and of values
// per element, the call, and the expectation. Then come the in-place layouts to try, each a set of
// {output, input} pairs, the {output, input} pairs whose output must hold that input before the
// call, and the value generator, where {} leaves the choice to the driver.
template <typename T> std::vector<QVRElementwiseCase<T>> cases()
{
    std::vector<QVRElementwiseCase<T>> c;
    const T nan = std::numeric_limits<T>::quiet_NaN();
    auto add = [&c](QVRElementwiseCase<T> e) { c.push_back(std::move(e)); };

    // ---- Slots 0-58
    for (T sc : {T(3), T(-0.0), T(0)})
        add({"svDiv", 1, 1, 1, QVR_CALL(s.svDiv(sc, in[0], out[0], n)), QVR_EXPECT(y[0] = sc / x[0]), {{{0, 0}}}, {}, {}});
    add({"vAbs", 1, 1, 1, QVR_CALL(s.vAbs(in[0], out[0], n)), QVR_EXPECT(y[0] = clearSign(x[0])), {{{0, 0}}}, {}, {}});
    // The kernel reads its second operand from the destination, so {0, 1} loads out[0] with input
    // 1 before the call.
    add({"vAddInPlace", 2, 1, 1, QVR_CALL(s.vAdd(static_cast<const T*>(in[0]), out[0], n)), QVR_EXPECT(y[0] = x[0] + x[1]), {}, {{0, 1}}, {}});
    add({"vAdd", 2, 1, 1, QVR_CALL(s.vAdd(in[0], in[1], out[0], n)), QVR_EXPECT(y[0] = x[0] + x[1]), {{{0, 0}}, {{0, 1}}}, {}, {}});
    add({"vAddMul", 3, 1, 1, QVR_CALL(s.vAddMul(in[0], in[1], in[2], out[0], n)), QVR_EXPECT(const T t = x[0] + x[1]; y[0] = t * x[2]),
         {{{0, 0}}, {{0, 2}}}, {}, {}});
    add({"vCopySign", 2, 1, 1, QVR_CALL(s.vCopySign(in[0], in[1], out[0], n)), QVR_EXPECT(y[0] = withSignOf(x[0], x[1])),
         {{{0, 0}}, {{0, 1}}}, {}, {}});
    // Two entries for one kernel: this one tries every in-place layout on finite values, and the
    // next runs the driver's default values with a single layout.
    add({"vCrossfade", 3, 1, 1, QVR_CALL(s.vCrossfade(in[0], in[1], in[2], out[0], n)),
         QVR_EXPECT(y[0] = crossfade(x[0], x[1], x[2], block)), {{{0, 1}}, {{0, 0}}, {{0, 2}}}, {}, finiteValue<T>});
    add({"vCrossfade", 3, 1, 1, QVR_CALL(s.vCrossfade(in[0], in[1], in[2], out[0], n)),
         QVR_EXPECT(y[0] = crossfade(x[0], x[1], x[2], block)), {{{0, 1}}}, {}, {}});
    add({"vDiv", 2, 1, 1, QVR_CALL(s.vDiv(in[0], in[1], out[0], n)), QVR_EXPECT(y[0] = x[0] / x[1]), {{{0, 0}}, {{0, 1}}}, {}, {}});
    // Besides an ordinary range, the limits cover lo above hi, a NaN on either side, an empty
    // range and a negative zero. There the result depends on the order of the comparisons, which
    // clip has to reproduce.
    for (auto [lo, hi] : {std::pair<T, T>{T(-1), T(1)}, {T(2), T(1)}, {nan, T(1)}, {T(-1), nan}, {T(0), T(0)}, {T(-0.0), T(4)}})
        add({"vClip", 1, 1, 1, QVR_CALL(s.vClip(in[0], lo, hi, out[0], n)), QVR_EXPECT(y[0] = clip(x[0], lo, hi)), {{{0, 0}}}, {}, {}});
    for (T v : {T(1.5), T(-0.0), nan})
        add({"vFill", 0, 1, 1, QVR_CALL(s.vFill(out[0], v, n)), QVR_EXPECT(y[0] = v), {}, {}, {}});
    // vClr runs under the vFill name, as a fill with +0; the sign matters because -0.0 is a
    // separate fill value above.
    add({"vFill", 0, 1, 1, QVR_CALL(s.vClr(out[0], n)), QVR_EXPECT(y[0] = T(0)), {}, {}, {}});
    add({"vFloor", 1, 1, 1, QVR_CALL(s.vFloor(in[0], out[0], n)), QVR_EXPECT(y[0] = std::floor(x[0])), {{{0, 0}}}, {}, {}});
    add({"vFrac", 1, 1, 1, QVR_CALL(s.vFrac(in[0], out[0], n)), QVR_EXPECT(y[0] = frac(x[0])), {{{0, 0}}}, {}, {}});
    {
        const T* table = quadTable<T>().data();
        add({"vInterpQuad", 1, 1, 1, QVR_CALL(s.vInterpQuad(table, in[0], out[0], n)),
             QVR_EXPECT(y[0] = interpQuad(table, x[0], block)), {{{0, 0}}}, {}, positionValue<T>});
    }

    // ---- Slots 59-116
    add({"vMax", 2, 1, 1, QVR_CALL(s.vMax(in[0], in[1], out[0], n)), QVR_EXPECT(y[0] = maxOf(x[0], x[1])), {{{0, 0}}, {{0, 1}}}, {}, {}});
    // The result is the larger magnitude, not the signed value that had it: -3 and 2 give 3.
    add({"vMaxMag", 2, 1, 1, QVR_CALL(s.vMaxMag(in[0], in[1], out[0], n)), QVR_EXPECT(y[0] = maxOf(clearSign(x[0]), clearSign(x[1]))),
         {{{0, 0}}, {{0, 1}}}, {}, {}});
    // Inputs 3 and 1 give 2 and 1 when halved, 4 and 2 otherwise. The crossed layout puts each
    // output over the other input, so a kernel must read both inputs before it stores either
    // result.
    for (bool halve : {true, false})
        add({"vMidSide", 2, 2, 1, QVR_CALL(s.vMidSide(in[0], in[1], out[0], out[1], n, halve)),
             QVR_EXPECT(T m = x[0] + x[1]; T d = x[0] - x[1]; if (halve) { m = m * T(0.5); d = d * T(0.5); } y[0] = m; y[1] = d),
             {{{0, 0}, {1, 1}}, {{0, 1}, {1, 0}}}, {}, {}});
    add({"vMulInPlace", 2, 1, 1, QVR_CALL(s.vMul(static_cast<const T*>(in[0]), out[0], n)), QVR_EXPECT(y[0] = x[1] * x[0]), {}, {{0, 1}}, {}});
    add({"vMul", 2, 1, 1, QVR_CALL(s.vMul(in[0], in[1], out[0], n)), QVR_EXPECT(y[0] = x[0] * x[1]), {{{0, 0}}, {{0, 1}}}, {}, {}});
    // The product goes into p before the addition, so the expectation rounds twice; a fused
    // multiply-add would round once and could differ in the last bit. The other multiply-then-add
    // cases below are written the same way.
    add({"vMulAdd", 3, 1, 1, QVR_CALL(s.vMulAdd(in[0], in[1], in[2], out[0], n)), QVR_EXPECT(const T p = x[0] * x[1]; y[0] = p + x[2]),
         {{{0, 0}}, {{0, 2}}}, {}, {}});
    add({"vMulMul", 3, 1, 1, QVR_CALL(s.vMulMul(in[0], in[1], in[2], out[0], n)), QVR_EXPECT(const T p = x[0] * x[1]; y[0] = p * x[2]),
         {{{0, 1}}}, {}, {}});
    add({"vMulMulAdd", 4, 1, 1, QVR_CALL(s.vMulMulAdd(in[0], in[1], in[2], in[3], out[0], n)),
         QVR_EXPECT(const T p = x[0] * x[1]; const T q = x[2] * x[3]; y[0] = p + q), {{{0, 3}}}, {}, {}});
    add({"vMulMulSub", 4, 1, 1, QVR_CALL(s.vMulMulSub(in[0], in[1], in[2], in[3], out[0], n)),
         QVR_EXPECT(const T p = x[0] * x[1]; const T q = x[2] * x[3]; y[0] = p - q), {{{0, 0}}}, {}, {}});
    add({"vMulSub", 3, 1, 1, QVR_CALL(s.vMulSub(in[0], in[1], in[2], out[0], n)), QVR_EXPECT(const T p = x[0] * x[1]; y[0] = p - x[2]),
         {{{0, 2}}}, {}, {}});
    // Flipping the sign differs from subtracting from zero: 0 - 0 is +0, while the flipped sign
    // gives -0.0.
    add({"vNeg", 1, 1, 1, QVR_CALL(s.vNeg(in[0], out[0], n)), QVR_EXPECT(y[0] = flipSign(x[0])), {{{0, 0}}}, {}, {}});
    {
        // Ten coefficients are given and the other sixty are zero, so the long counts add length
        // without new terms. The size must stay above the largest m, 65.
        static const T coeffs[70] = {T(0.5), T(-1.25), T(2), T(0.75), T(-3), T(1.5), T(0.125), T(-0.5), T(4), T(1)};
        for (uint32_t m : {0u, 1u, 2u, 3u, 4u, 7u, 10u, 64u, 65u})
            add({"vPoly", 1, 1, 1, QVR_CALL(s.vPoly(in[0], coeffs, m, out[0], n)), QVR_EXPECT(y[0] = poly(x[0], coeffs, m)),
                 {{{0, 0}}}, {}, [](uint32_t, uint32_t, std::mt19937& g) {
                     // Kept near 1 so that high powers stay well inside float range: 1.2 to the
                     // 64th is only about 117,000.
                     std::uniform_real_distribution<double> d(-1.2, 1.2);
                     return static_cast<T>(d(g));
                 }});
    }
    add({"vRec", 1, 1, 1, QVR_CALL(s.vRec(in[0], out[0], n)), QVR_EXPECT(y[0] = T(1) / x[0]), {{{0, 0}}}, {}, {}});
    // The two zeros separate the signs of the infinities: 1 / 0 is +infinity and 1 / -0.0 is
    // -infinity.
    for (T sc : {T(3), T(0), T(-0.0)})
        add({"vsDiv", 1, 1, 1, QVR_CALL(s.vsDiv(in[0], sc, out[0], n)), QVR_EXPECT(y[0] = x[0] / sc), {{{0, 0}}}, {}, {}});
    // The test is x >= 0, so -0.0 goes to the first output with its sign, and a NaN, which fails
    // every comparison, goes to the second. With negate, -2 gives 0 and 2; without it, 0 and -2.
    for (bool negate : {false, true})
        add({"vSignSplit", 1, 2, 1, QVR_CALL(s.vSignSplit(in[0], out[0], out[1], n, negate)),
             QVR_EXPECT(if (x[0] >= T(0)) { y[0] = x[0]; y[1] = T(0); } else { y[0] = T(0); y[1] = negate ? flipSign(x[0]) : x[0]; }),
             {{{1, 0}}}, {}, {}});
    add({"vSub", 2, 1, 1, QVR_CALL(s.vSub(in[0], in[1], out[0], n)), QVR_EXPECT(y[0] = x[0] - x[1]), {{{0, 0}}, {{0, 1}}}, {}, {}});
    for (T sc : {T(2.5), nan})
        add({"vsAdd", 1, 1, 1, QVR_CALL(s.vsAdd(in[0], sc, out[0], n)), QVR_EXPECT(y[0] = x[0] + sc), {{{0, 0}}}, {}, {}});
    // Multiplying by zero is not the same as clearing: a negative input gives -0.0, and an
    // infinity gives NaN.
    for (T sc : {T(-1.5), T(0)})
        add({"vsMul", 1, 1, 1, QVR_CALL(s.vsMul(in[0], sc, out[0], n)), QVR_EXPECT(y[0] = x[0] * sc), {{{0, 0}}}, {}, {}});
    add({"vsMulAdd", 2, 1, 1, QVR_CALL(s.vsMulAdd(in[0], T(0.3), in[1], out[0], n)), QVR_EXPECT(const T p = x[0] * T(0.3); y[0] = p + x[1]),
         {{{0, 0}}, {{0, 1}}}, {}, {}});
    add({"vsMulsAdd", 1, 1, 1, QVR_CALL(s.vsMulsAdd(in[0], T(0.7), T(-1.1), out[0], n)),
         QVR_EXPECT(const T p = x[0] * T(0.7); y[0] = p + T(-1.1)), {{{0, 0}}}, {}, {}});
    add({"vsMulsMulAdd", 2, 1, 1, QVR_CALL(s.vsMulsMulAdd(in[0], T(0.7), in[1], T(-1.3), out[0], n)),
         QVR_EXPECT(const T p = x[0] * T(0.7); const T q = x[1] * T(-1.3); y[0] = p + q), {{{0, 0}}, {{0, 1}}}, {}, {}});
    add({"vSubMul", 3, 1, 1, QVR_CALL(s.vSubMul(in[0], in[1], in[2], out[0], n)), QVR_EXPECT(const T d = x[0] - x[1]; y[0] = d * x[2]),
         {{{0, 0}}, {{0, 2}}}, {}, {}});
    add({"vSubsMul", 2, 1, 1, QVR_CALL(s.vSubsMul(in[0], in[1], T(0.9), out[0], n)), QVR_EXPECT(const T d = x[0] - x[1]; y[0] = d * T(0.9)),
         {{{0, 1}}}, {}, {}});
    add({"vSqInPlace", 1, 1, 1, QVR_CALL(s.vSq(out[0], n)), QVR_EXPECT(y[0] = x[0] * x[0]), {}, {{0, 0}}, {}});
    add({"vSq", 1, 1, 1, QVR_CALL(s.vSq(static_cast<const T*>(in[0]), out[0], n)), QVR_EXPECT(y[0] = x[0] * x[0]), {{{0, 0}}}, {}, {}});
    // Both arrays are read and written, so each is loaded with its own input first. x keeps the
    // values from before the call, which is why the expectation can simply cross them.
    add({"vSwap", 2, 2, 1, QVR_CALL(s.vSwap(out[0], out[1], n)), QVR_EXPECT(y[0] = x[1]; y[1] = x[0]), {}, {{0, 0}, {1, 1}}, {}});

    // ---- Slots 117-146
    for (uint32_t m : {1u, 2u, 4u, 33u})
    {
        // The lambdas keep pointers into these vectors. Adding another key to the map does not
        // move them, but calling cases<T>() again replaces each vector and frees the old storage,
        // so the list from an earlier call must not be run after a later one.
        static std::map<uint32_t, std::vector<T>> tables;
        tables[m] = lookupTable<T>(m);
        const T* table = tables[m].data();
        // Scaling by the table size spreads the same inputs over every table: an input of 15 lands
        // at m / 2 - 0.25, which is 16.25 for m = 33.
        const T scale = T(m) / T(30), offset = T(-0.25);
        add({"vTabi", 1, 1, 1, QVR_CALL(s.vTabi(in[0], scale, offset, table, m, out[0], n)),
             QVR_EXPECT(const T p = x[0] * scale; y[0] = tabi(p + offset, table, m, block)), {{{0, 0}}}, {}, lookupValue<T>});
        // A single entry has no slope to extend, so extrapolation is tried from two entries up.
        if (m >= 2)
            add({"vTabiExtrp", 1, 1, 1, QVR_CALL(s.vTabiExtrp(in[0], scale, offset, table, m, out[0], n)),
                 QVR_EXPECT(const T p = x[0] * scale; y[0] = tabiExtrp(p + offset, table, m, block)), {{{0, 0}}}, {}, lookupValue<T>});
    }
    // The comparison is t <= x, so a NaN input yields the threshold, and with t = 0 an input of
    // -0.0 passes through unchanged.
    for (T t : {T(0), T(-1), T(2)})
        add({"vThreshold", 1, 1, 1, QVR_CALL(s.vThreshold(in[0], t, out[0], n)), QVR_EXPECT(y[0] = t <= x[0] ? x[0] : t), {{{0, 0}}}, {}, {}});
    // A NaN input fails x >= t and takes the negated constant. The pair {0, 0} shows that this
    // branch returns -0.0, not +0.
    for (auto [t, cst] : {std::pair<T, T>{T(0), T(1)}, {T(0), T(0)}, {T(-1), T(-2.5)}})
        add({"vThreshSignedConst", 1, 1, 1, QVR_CALL(s.vThreshSignedConst(in[0], t, cst, out[0], n)),
             QVR_EXPECT(y[0] = x[0] >= t ? cst : flipSign(cst)), {{{0, 0}}}, {}, {}});
    for (T t : {T(1), T(0), T(-1)})
        add({"vSignedThreshold", 1, 1, 1, QVR_CALL(s.vSignedThreshold(in[0], t, out[0], n)), QVR_EXPECT(y[0] = signedThreshold(x[0], t)),
             {{{0, 0}}}, {}, {}});
    // The formula takes twice the peak, already rounded to T, so the doubling is done once here
    // and not for each element.
    for (auto [peak, rate] : {std::pair<T, T>{T(1), T(1)}, {T(2), T(0.5)}, {T(0.3), T(3.7)}})
        add({"vTri", 1, 1, 1, QVR_CALL(s.vTri(in[0], peak, rate, out[0], n)), QVR_EXPECT(y[0] = tri(x[0], T(peak + peak), rate)),
             {{{0, 0}}}, {}, {}});
    add({"vTriNorm", 1, 1, 1, QVR_CALL(s.vTriNorm(in[0], out[0], n)), QVR_EXPECT(y[0] = triNorm(x[0], block)), {{{0, 0}}}, {}, {}});
    // Split complex inputs come as real and imaginary arrays in turn: x[0] and x[1] are the first
    // operand, x[2] and x[3] the second. An in-place layout therefore has to pair both outputs
    // with the same operand.
    add({"zvAdd", 4, 2, 1, QVR_CALL(s.zvAdd(in[0], in[1], in[2], in[3], out[0], out[1], n)),
         QVR_EXPECT(y[0] = x[0] + x[2]; y[1] = x[1] + x[3]), {{{0, 0}, {1, 1}}, {{0, 2}, {1, 3}}}, {}, {}});
    // Interleaved data has two values per element, so x[0] and x[1] come from the first array and
    // x[2] and x[3] from the second. The in-place pairs still count arrays, not values.
    add({"zvMul", 2, 1, 2,
         QVR_CALL(s.zvMul(reinterpret_cast<const QVRComplex<T>*>(in[0]), reinterpret_cast<const QVRComplex<T>*>(in[1]),
                          reinterpret_cast<QVRComplex<T>*>(out[0]), n)),
         QVR_EXPECT(cmul(x[0], x[1], x[2], x[3], y[0], y[1])), {{{0, 0}}, {{0, 1}}}, {}, {}});
    add({"zvMulSplit", 4, 2, 1,
         QVR_CALL(const QVRSplitComplex<T> a{in[0], in[1]}; const QVRSplitComplex<T> b{in[2], in[3]};
                  const QVRSplitComplex<T> o{out[0], out[1]}; s.zvMul(&a, &b, &o, n)),
         QVR_EXPECT(cmul(x[0], x[1], x[2], x[3], y[0], y[1])), {{{0, 0}, {1, 1}}, {{0, 2}, {1, 3}}}, {}, {}});
    // The first operand is also the destination, so the call reads it from out, loaded beforehand
    // with inputs 0 and 1, and does not touch in[0] or in[1].
    add({"zvMulInPlace", 4, 2, 1,
         QVR_CALL(const QVRSplitComplex<T> a{out[0], out[1]}; const QVRSplitComplex<T> b{in[2], in[3]}; s.zvMul(&a, &b, n)),
         QVR_EXPECT(cmul(x[0], x[1], x[2], x[3], y[0], y[1])), {}, {{0, 0}, {1, 1}}, {}});
    // The output is an accumulator that starts as input array 2, which appears as x[4] and x[5].
    // They are copied to cr and ci because the formula updates them in place and x is const.
    add({"zvMulAdd", 3, 1, 2,
         QVR_CALL(s.zvMulAdd(reinterpret_cast<const QVRComplex<T>*>(in[0]), reinterpret_cast<const QVRComplex<T>*>(in[1]),
                             reinterpret_cast<QVRComplex<T>*>(out[0]), n)),
         QVR_EXPECT(T cr = x[4]; T ci = x[5]; cmulAddInterleaved(x[0], x[1], x[2], x[3], cr, ci, block); y[0] = cr; y[1] = ci),
         {}, {{0, 2}}, finiteValue<T>});
    add({"zvMulAddSplit", 6, 2, 1, QVR_CALL(s.zvMulAdd(in[0], in[1], in[2], in[3], out[0], out[1], n)),
         QVR_EXPECT(T cr = x[4]; T ci = x[5]; cmulAddSplit(x[0], x[1], x[2], x[3], cr, ci, block); y[0] = cr; y[1] = ci),
         {}, {{0, 4}, {1, 5}}, finiteValue<T>});
    // Two accumulations share one multiplier: x[0], x[1] and x[2], x[3] are each multiplied by
    // x[4], x[5] and added to their own running values, which start at x[6], x[7] and x[8], x[9].
    add({"zvMulAdd2", 10, 4, 1,
         QVR_CALL(s.zvMulAdd2(in[0], in[1], in[2], in[3], in[4], in[5], out[0], out[1], out[2], out[3], n)),
         QVR_EXPECT(T dr = x[6]; T di = x[7]; T er = x[8]; T ei = x[9];
                    cmulAddSplit(x[0], x[1], x[4], x[5], dr, di, block); cmulAddSplit(x[2], x[3], x[4], x[5], er, ei, block);
                    y[0] = dr; y[1] = di; y[2] = er; y[3] = ei),
         {}, {{0, 6}, {1, 7}, {2, 8}, {3, 9}}, finiteValue<T>});
    return c;
}

class QVRElementwiseKernels : public QVRBackendTest
{
};
QVR_INSTANTIATE_BACKEND_SUITE(QVRElementwiseKernels);
} // namespace

TEST_P(QVRElementwiseKernels, Float)
{
    // The list is rebuilt for every back-end, and the range-for keeps the temporary vector alive
    // until its last case has run.
    for (const auto& c : cases<float>()) runElementwise(simd(), shape(), c);
}

TEST_P(QVRElementwiseKernels, Double)
{
    for (const auto& c : cases<double>()) runElementwise(simd(), shape(), c);
}
