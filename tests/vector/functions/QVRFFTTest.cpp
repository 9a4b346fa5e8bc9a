// FFT wrappers: every wrapper and mode against a direct DFT for several lengths in both
// precisions, the worked examples, round trips, the scale factors, the free functions and the
// data objects' failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <malloc.h>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "vector/QVRFFT.h"

namespace
{
using namespace vQVR_FFT;
using Exact = std::complex<long double>;

/** X[k] = sum of x[n] e^(sign 2 pi i k n / N), from a table of the N roots of unity. */
std::vector<Exact> directDFT(const std::vector<Exact>& x, int sign)
{
    const size_t n = x.size();
    std::vector<Exact> roots(n);
    for (size_t j = 0; j < n; ++j)
    {
        const long double angle = sign * 2.0L * std::numbers::pi_v<long double> * j / n;
        roots[j] = Exact(std::cos(angle), std::sin(angle));
    }
    std::vector<Exact> out(n);
    // The index k * m is reduced modulo n because the roots repeat every n steps: for n = 8, k = 3
    // and m = 5 the product 15 picks roots[7]. Reducing the integer keeps the table angle within
    // one turn, so cosine and sine lose no accuracy at large products. The cost is n squared,
    // about a million terms at length 1024.
    for (size_t k = 0; k < n; ++k)
        for (size_t m = 0; m < n; ++m)
            out[k] += x[m] * roots[(k * m) % n];
    return out;
}

// The values are computed in double and then rounded to T, so the float and double runs see the
// same signal up to rounding. Two unrelated frequencies leave no symmetry that could hide swapped
// or conjugated bins. Magnitudes stay at or below 1.3, which the absolute tolerances depend on.
template <typename T>
std::vector<T> signal(size_t n, double seed)
{
    std::vector<T> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<T>(std::sin(seed * (i + 1.0)) + 0.3 * std::cos(2.7 * seed * i));
    return x;
}

// An absolute bound for an unscaled transform: one part grows with the log2(n) stages, and n
// covers bins that add up n samples. For n = 8 it is 8 * 4 * 8 = 256 epsilons. Callers checking a
// scaled mode must multiply it by the same factor as the expected value, or the check becomes n
// times too loose.
template <typename T>
long double tolerance(size_t n)
{
    return 8.0L * std::numeric_limits<T>::epsilon() * (std::log2(static_cast<long double>(n)) + 1.0L) * n;
}

// Each length has to be a power of two, since the constructors throw otherwise. Length 2 is the
// edge case for the packed format: half is 1, so the spectrum is just the element 0 pair and the
// loops from k = 1 do not run.
const uint32_t lengths[] = { 2, 8, 64, 1024 };

template <typename T>
class FFTWrappers : public ::testing::Test
{
};
using SampleTypes = ::testing::Types<float, double>;
// Each TYPED_TEST below is compiled once per type in SampleTypes, with the type available as
// TypeParam. The fixture holds no state, so every test builds its own wrappers.
TYPED_TEST_SUITE(FFTWrappers, SampleTypes);

TYPED_TEST(FFTWrappers, RealForwardModesGiveThePackedDFTAtTheirScale)
{
    using T = TypeParam;
    for (uint32_t n : lengths)
    {
        SCOPED_TRACE(n);
        const auto x = signal<T>(n, 0.41);
        // The oracle returns all n bins, but bins 0 to half are enough to check: for real input
        // the upper ones are conjugates of the lower ones.
        const auto X = directDFT(std::vector<Exact>(x.begin(), x.end()), -1);
        const uint32_t half = n / 2;
        Fwd_RtoC<T> fft(n);
        struct Mode
        {
            // execute is overloaded, so the exact pointer type is what selects the form with
            // separate real and imaginary outputs when the table takes its address.
            void (Fwd_RtoC<T>::*run)(const T*, T*, T*);
            long double factor;
        };
        // Forward execute and executeRaw both give the plain DFT; executeTrue divides by n. At n =
        // 8 a constant signal of ones therefore has bin 0 equal to 8, 8 and 1.
        const Mode modes[] = { { &Fwd_RtoC<T>::execute, 1.0L }, { &Fwd_RtoC<T>::executeRaw, 1.0L }, { &Fwd_RtoC<T>::executeTrue, 1.0L / n } };
        for (const Mode& mode : modes)
        {
            std::vector<T> re(half), im(half);
            const auto input = x;
            (fft.*mode.run)(input.data(), re.data(), im.data());
            const long double tol = tolerance<T>(n) * mode.factor;
            // Bins 0 and n/2 of a real signal have no imaginary part, so the packed format stores
            // the real part of bin n/2 in im[0]. Reading im[0] as the imaginary part of bin 0
            // would be wrong, which is why the loop starts at 1.
            EXPECT_NEAR(re[0], X[0].real() * mode.factor, tol);
            EXPECT_NEAR(im[0], X[half].real() * mode.factor, tol);
            for (uint32_t k = 1; k < half; ++k)
            {
                EXPECT_NEAR(re[k], X[k].real() * mode.factor, tol) << k;
                EXPECT_NEAR(im[k], X[k].imag() * mode.factor, tol) << k;
            }
            EXPECT_EQ(input, x) << "the input is left unchanged";
        }
    }
}

TYPED_TEST(FFTWrappers, RealInverseModesGiveTheSignalAtTheirScale)
{
    using T = TypeParam;
    for (uint32_t n : lengths)
    {
        SCOPED_TRACE(n);
        const uint32_t half = n / 2;
        const auto re = signal<T>(half, 1.1);
        const auto im = signal<T>(half, 0.23);
        std::vector<Exact> X(n);
        // The packed halves are expanded into a full spectrum for the oracle. re[0] and im[0]
        // become the two purely real bins 0 and n/2, so im[0] must not end up in X[0].
        X[0] = re[0];
        X[half] = im[0];
        for (uint32_t k = 1; k < half; ++k)
        {
            // Mirroring each bin as a conjugate makes the spectrum Hermitian, and hence the
            // oracle's output real apart from rounding. That is why the comparisons use
            // x[i].real() alone. For n = 8, bins 1, 2 and 3 fill bins 7, 6 and 5.
            X[k] = Exact(re[k], im[k]);
            X[n - k] = std::conj(X[k]);
        }
        const auto x = directDFT(X, +1); // N times the signal
        Inv_CtoR<T> fft(n);
        struct Mode
        {
            void (Inv_CtoR<T>::*run)(const T*, const T*, T*);
            long double factor;
        };
        // The scaling is the reverse of the forward wrapper: execute divides by n here, while
        // executeRaw and executeTrue leave the plain sum. Each forward and inverse pair of execute
        // or executeTrue thus applies 1/n exactly once.
        const Mode modes[] = { { &Inv_CtoR<T>::execute, 1.0L / n }, { &Inv_CtoR<T>::executeRaw, 1.0L }, { &Inv_CtoR<T>::executeTrue, 1.0L } };
        for (const Mode& mode : modes)
        {
            std::vector<T> out(n);
            (fft.*mode.run)(re.data(), im.data(), out.data());
            for (uint32_t i = 0; i < n; ++i)
                EXPECT_NEAR(out[i], x[i].real() * mode.factor, tolerance<T>(n) * mode.factor) << i;
        }

        // The interleaved form of execute takes (re[k], im[k]) pairs.
        std::vector<T> packed(n);
        // Pair 0 follows the same packing as the split form, so packed[1] holds the real bin n/2
        // and not an imaginary part.
        for (uint32_t k = 0; k < half; ++k)
        {
            packed[2 * k] = re[k];
            packed[2 * k + 1] = im[k];
        }
        std::vector<T> out(n);
        fft.execute(packed.data(), out.data());
        for (uint32_t i = 0; i < n; ++i)
            EXPECT_NEAR(out[i], x[i].real() / n, tolerance<T>(n) / n) << i;
    }
}

TYPED_TEST(FFTWrappers, ComplexModesGiveTheDFTAtTheirScale)
{
    using T = TypeParam;
    for (uint32_t n : lengths)
    {
        SCOPED_TRACE(n);
        const auto re = signal<T>(n, 0.77);
        const auto im = signal<T>(n, 1.9);
        std::vector<Exact> x(n);
        for (uint32_t i = 0; i < n; ++i)
            x[i] = Exact(re[i], im[i]);
        const auto forward = directDFT(x, -1);
        const auto inverse = directDFT(x, +1);

        Fwd_CtoC<T> fwd(n);
        Inv_CtoC<T> inv(n);
        using Run = void (*)(Fwd_CtoC<T>&, Inv_CtoC<T>&, const T*, const T*, T*, T*);
        struct Mode
        {
            // Forward and inverse wrappers are different types, so one member pointer type cannot
            // cover both. Lambdas without captures convert to this plain function pointer, and
            // each receives both wrappers and uses the one it needs.
            Run run;
            const std::vector<Exact>* expected;
            long double factor;
        };
        // Each row pairs a call with its oracle and scale. Just two rows carry 1/n: the forward
        // executeTrue and the inverse execute.
        const Mode modes[] = {
            { [](auto& f, auto&, auto a, auto b, auto c, auto d) { f.execute(a, b, c, d); }, &forward, 1.0L },
            { [](auto& f, auto&, auto a, auto b, auto c, auto d) { f.executeRaw(a, b, c, d); }, &forward, 1.0L },
            { [](auto& f, auto&, auto a, auto b, auto c, auto d) { f.executeTrue(a, b, c, d); }, &forward, 1.0L / n },
            { [](auto&, auto& i, auto a, auto b, auto c, auto d) { i.execute(a, b, c, d); }, &inverse, 1.0L / n },
            { [](auto&, auto& i, auto a, auto b, auto c, auto d) { i.executeRaw(a, b, c, d); }, &inverse, 1.0L },
            { [](auto&, auto& i, auto a, auto b, auto c, auto d) { i.executeTrue(a, b, c, d); }, &inverse, 1.0L },
        };
        for (const Mode& mode : modes)
        {
            std::vector<T> outRe(n), outIm(n);
            mode.run(fwd, inv, re.data(), im.data(), outRe.data(), outIm.data());
            for (uint32_t k = 0; k < n; ++k)
            {
                EXPECT_NEAR(outRe[k], (*mode.expected)[k].real() * mode.factor, tolerance<T>(n) * mode.factor) << k;
                EXPECT_NEAR(outIm[k], (*mode.expected)[k].imag() * mode.factor, tolerance<T>(n) * mode.factor) << k;
            }
        }
    }
}

TYPED_TEST(FFTWrappers, WorkedExamples)
{
    using T = TypeParam;
    Fwd_RtoC<T> fft(8);
    std::vector<T> re(4), im(4);

    // Eight ones sum to 8 in bin 0 and cancel elsewhere. All intermediate values are small
    // integers, so exact comparison is justified; a negative zero would also pass, since it
    // compares equal to 0.
    const std::vector<T> ones(8, T(1));
    fft.execute(ones.data(), re.data(), im.data());
    EXPECT_EQ(re, (std::vector<T> { 8, 0, 0, 0 }));
    EXPECT_EQ(im, (std::vector<T> { 0, 0, 0, 0 }));
    fft.executeTrue(ones.data(), re.data(), im.data());
    EXPECT_EQ(re[0], T(1));

    // The alternating signal is the n/2 frequency itself, so its whole sum of 8 lands in im[0] and
    // bin 0 is 0. This pins down the packing without relying on the oracle.
    const std::vector<T> alternating = { 1, -1, 1, -1, 1, -1, 1, -1 };
    fft.execute(alternating.data(), re.data(), im.data());
    EXPECT_EQ(re[0], T(0));
    EXPECT_EQ(im[0], T(8));

    // The one-argument form leaves the platform's scale, twice the DFT, in work.
    fft.execute(ones.data());
    EXPECT_EQ(fft.fftData->work.realp[0], T(16));

    Fwd_CtoC<T> complexFFT(16);
    std::vector<T> impulseRe(16, T(0)), impulseIm(16, T(0)), outRe(16), outIm(16);
    // A unit impulse at index 0 meets the factor 1 in every bin, so the spectrum is 1 + 0i
    // throughout.
    impulseRe[0] = 1;
    complexFFT.execute(impulseRe.data(), impulseIm.data(), outRe.data(), outIm.data());
    EXPECT_EQ(outRe, std::vector<T>(16, T(1)));
    EXPECT_EQ(outIm, std::vector<T>(16, T(0)));
}

TYPED_TEST(FFTWrappers, RoundTripsReturnTheInputAtTheirScale)
{
    using T = TypeParam;
    const uint32_t n = 1024;
    const auto x = signal<T>(n, 0.5);
    // Round trips are judged on the signal's own scale, so the bound does not grow with n: 64
    // epsilons is about 7.6e-6 in float. The raw pair, whose result is n times larger, widens it
    // by n.
    const T tol = 64 * std::numeric_limits<T>::epsilon();
    Fwd_RtoC<T> fwd(n);
    Inv_CtoR<T> inv(n);
    std::vector<T> re(n / 2), im(n / 2), back(n);

    fwd.execute(x.data(), re.data(), im.data());
    inv.execute(re.data(), im.data(), back.data());
    for (uint32_t i = 0; i < n; ++i)
        ASSERT_NEAR(back[i], x[i], tol) << "execute, " << i;

    // Neither raw direction divides, so the signal comes back 1024 times too large.
    fwd.executeRaw(x.data(), re.data(), im.data());
    inv.executeRaw(re.data(), im.data(), back.data());
    for (uint32_t i = 0; i < n; ++i)
        ASSERT_NEAR(back[i], n * x[i], n * tol) << "executeRaw, " << i;

    // Here the forward step applies 1/n and the inverse applies nothing, the opposite split from
    // execute, yet the product is again 1.
    fwd.executeTrue(x.data(), re.data(), im.data());
    inv.executeTrue(re.data(), im.data(), back.data());
    for (uint32_t i = 0; i < n; ++i)
        ASSERT_NEAR(back[i], x[i], tol) << "executeTrue, " << i;

    const auto y = signal<T>(n, 0.9);
    Fwd_CtoC<T> cfwd(n);
    Inv_CtoC<T> cinv(n);
    std::vector<T> sRe(n), sIm(n), bRe(n), bIm(n);
    // Two independent signals serve as real and imaginary parts, so an exchange of the two halves
    // or a lost conjugation would show up.
    cfwd.execute(x.data(), y.data(), sRe.data(), sIm.data());
    cinv.execute(sRe.data(), sIm.data(), bRe.data(), bIm.data());
    for (uint32_t i = 0; i < n; ++i)
    {
        ASSERT_NEAR(bRe[i], x[i], tol);
        ASSERT_NEAR(bIm[i], y[i], tol);
    }
}

TYPED_TEST(FFTWrappers, PreparedLayoutsGiveTheDFTAndOtherArraysStillDo)
{
    // A wrapper prepared for one layout runs FFTW on arrays laid out alike (here: the same
    // arrays, and others at the same distances inside one block, in place too); arrays laid out
    // otherwise take the copying path. Every call must give the DFT at its scale and leave the
    // input alone.
    using T = TypeParam;
    for (uint32_t n : { 8u, 64u, 1024u })
    {
        SCOPED_TRACE(n);
        std::vector<Exact> x(n);
        const auto re = signal<T>(n, 0.61);
        const auto im = signal<T>(n, 1.3);
        for (uint32_t i = 0; i < n; ++i)
            x[i] = Exact(re[i], im[i]);
        const auto forward = directDFT(x, -1);
        const auto inverse = directDFT(x, +1);

        // One block: input halves, output halves, and a second set at the same distances.
        std::vector<T> block(9 * size_t(n));
        T* inRe = block.data();
        T* inIm = inRe + n;
        T* outRe = inRe + 2 * n;
        T* outIm = inRe + 3 * n;
        // An ASSERT inside this lambda leaves the lambda and not the test, so a mismatch stops one
        // comparison while the later layouts still run.
        const auto check = [&](const char* what, const T* gotRe, const T* gotIm, const std::vector<Exact>& expected, long double factor)
        {
            for (uint32_t k = 0; k < n; ++k)
            {
                ASSERT_NEAR(gotRe[k], expected[k].real() * factor, tolerance<T>(n) * factor) << what << " " << k;
                ASSERT_NEAR(gotIm[k], expected[k].imag() * factor, tolerance<T>(n) * factor) << what << " " << k;
            }
        };
        const auto load = [&](T* toRe, T* toIm)
        {
            std::copy(re.begin(), re.end(), toRe);
            std::copy(im.begin(), im.end(), toIm);
        };

        Fwd_CtoC<T> fwd(n);
        Inv_CtoC<T> inv(n);
        // Both prepare calls come before load because FFTW planning can overwrite the arrays it is
        // given. Loading first would make the checks depend on planning leaving them alone.
        fwd.prepare(inRe, inIm, outRe, outIm);
        inv.prepare(inRe, inIm, outRe, outIm);
        load(inRe, inIm);
        fwd.execute(inRe, inIm, outRe, outIm);
        check("prepared forward", outRe, outIm, forward, 1.0L);
        // The inverse below reads the same input without reloading it, so this also establishes
        // its precondition.
        EXPECT_TRUE(std::equal(re.begin(), re.end(), inRe) && std::equal(im.begin(), im.end(), inIm)) << "input kept";
        inv.execute(inRe, inIm, outRe, outIm);
        check("prepared inverse", outRe, outIm, inverse, 1.0L / n);

        // Four values further on: same distances (same alignment for every length here).
        load(inRe + 4, inIm + 4);
        fwd.executeTrue(inRe + 4, inIm + 4, outRe + 4, outIm + 4);
        check("shifted forward", outRe + 4, outIm + 4, forward, 1.0L / n);

        // One value further on: the same distances, but not the planned alignment.
        load(inRe + 1, inIm + 1);
        fwd.execute(inRe + 1, inIm + 1, outRe + 1, outIm + 1);
        check("misaligned forward", outRe + 1, outIm + 1, forward, 1.0L);

        // Other distances: the copying path.
        std::vector<T> otherRe(re), otherIm(im), toRe(n), toIm(n);
        inv.executeRaw(otherRe.data(), otherIm.data(), toRe.data(), toIm.data());
        check("unprepared inverse", toRe.data(), toIm.data(), inverse, 1.0L);

        // In place, prepared for it.
        Fwd_CtoC<T> inPlace(n);
        inPlace.prepare(outRe, outIm, outRe, outIm);
        load(outRe, outIm);
        inPlace.execute(outRe, outIm, outRe, outIm);
        check("prepared in place", outRe, outIm, forward, 1.0L);
    }
}

TYPED_TEST(FFTWrappers, FreeFunctionsMatchTheWrappers)
{
    using T = TypeParam;
    const uint32_t n = 64;
    const auto x = signal<T>(n, 0.3);
    Fwd_RtoC<T> fwd(n);
    Inv_CtoR<T> inv(n);
    std::vector<T> re1(n / 2), im1(n / 2), re2(n / 2), im2(n / 2);
    fwd.execute(x.data(), re1.data(), im1.data());
    // One data object serves both directions: the forward free function uses it here and the
    // inverse one below. Results are compared exactly, so the free forward function must give the
    // very values that execute does.
    FFTData<Real, T> data(n);
    Fwd_RtoC_execute(&data, x.data(), re2.data(), im2.data());
    EXPECT_EQ(re1, re2);
    EXPECT_EQ(im1, im2);

    std::vector<T> scaled(n), raw(n);
    inv.execute(re1.data(), im1.data(), scaled.data());
    // The free inverse applies no 1/n, so its output is 64 times that of the wrapper's execute.
    Inv_CtoR_execute(&data, re1.data(), im1.data(), raw.data());
    for (uint32_t i = 0; i < n; ++i)
        EXPECT_EQ(raw[i], scaled[i] * T(n)); // 1/N is a power of two: scaling is exact
}

TYPED_TEST(FFTWrappers, ScalesAreOneOverNInTheirDirection)
{
    using T = TypeParam;
    Fwd_RtoC<T> fr(1024);
    Fwd_CtoC<T> fc(1024);
    Inv_CtoR<T> ir(1024);
    Inv_CtoC<T> ic(1024);
    // The value 2 stands for a direction other than the two named ones. The forward wrapper
    // answers it as it does ScaleForward, with 1/n, while the complex inverse wrapper answers 1.
    const auto other = static_cast<Scaling>(2);
    // 0.0009765625 is 1/1024, a power of two that both precisions hold exactly, so equality is the
    // right comparison.
    for (T forward : { fr.getScale(ScaleForward), fc.getScale(ScaleForward), fr.getScale(other), ic.getScale(ScaleInverse), ir.getScale(ScaleInverse) })
        EXPECT_EQ(forward, T(0.0009765625));
    for (T one : { fr.getScale(ScaleInverse), fc.getScale(ScaleInverse), ir.getScale(ScaleForward), ic.getScale(other) })
        EXPECT_EQ(one, T(1));
}

//==============================================================================

TEST(FFTData, LengthsThatAreNotPowersOfTwoAreRefused)
{
    // Zero needs its own mention because the usual bit test n & (n - 1) alone would let it
    // through. 0x80000001 checks that a low bit is noticed beside the highest one.
    for (uint32_t length : { 0u, 3u, 6u, 1000u, 0x80000001u })
    {
        SCOPED_TRACE(length);
        try
        {
            Fwd_RtoC<float> fft(length);
            FAIL() << "accepted";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "vQVR_FFT: FFT length is not a power of two");
        }
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's argument.
        EXPECT_THROW((FFTData<Complex, double>(length)), std::runtime_error);
    }
    // Length 1 is the smallest power of two: log2n is 0 and a setup must still exist.
    for (uint32_t length : { 1u, 2u, 1024u })
    {
        FFTData<Real, double> data(length);
        EXPECT_EQ(data.N, length);
        EXPECT_EQ(1u << data.log2n, length);
        EXPECT_NE(data.fftSetup, nullptr);
    }
}

TEST(FFTData, BuffersHaveTheirSizes)
{
    FFTData<Real, float> small(1024);
    // malloc_usable_size may report more than was requested, so sizes can be checked as lower
    // bounds but not as equalities. At this length temp holds at least 4n values and work at least
    // n + 2.
    EXPECT_GE(malloc_usable_size(small.temp.realp), 4 * 1024 * sizeof(float));
    EXPECT_GE(malloc_usable_size(small.work.imagp), 1026 * sizeof(float));
    EXPECT_EQ(small.scratch.size(), 1024u);
    for (uint32_t i = 0; i < 1024; ++i)
        ASSERT_EQ(small.scratch[i], 0.0f);

    FFTData<Complex, double> large(32768);
    // At 32768 points temp must hold 2n values but stay below 4n, so the factor used for the short
    // length does not apply here.
    EXPECT_GE(malloc_usable_size(large.temp.imagp), 65536 * sizeof(double));
    EXPECT_LT(malloc_usable_size(large.temp.imagp), 4 * 32768 * sizeof(double));
}

TEST(FFTData, TooLongForTheSetupIsOutOfMemory)
{
    // 2^31 is a power of two and passes the length check, so the failure has to come later and
    // with a different exception type than a refused length.
    EXPECT_THROW((FFTData<Complex, float>(0x80000000u)), std::bad_alloc);
}

TEST(FFTData, InitReplacesTheSetupAndKeepsTheBuffers)
{
    Fwd_RtoC<double> fft(8);
    const double* work = fft.fftData->work.realp;
    // The argument is a base-2 logarithm: 5 gives a setup for 32 points, while the wrapper still
    // transforms 8.
    fft.fftData->init(5);
    EXPECT_NE(fft.fftData->fftSetup, nullptr);
    EXPECT_EQ(fft.fftData->work.realp, work);
    std::vector<double> ones(8, 1.0), re(4), im(4);
    fft.execute(ones.data(), re.data(), im.data()); // a larger setup serves the shorter transform
    EXPECT_EQ(re[0], 8.0);
    // A request for 2^40 points must fail before the existing setup is released, otherwise the
    // object would be left without one.
    EXPECT_THROW(fft.fftData->init(40), std::bad_alloc);
    EXPECT_NE(fft.fftData->fftSetup, nullptr) << "a failed init keeps the old setup";
}

TEST(FFTData, OnePointTransformsWriteNothingAndDoNotFault)
{
    Fwd_RtoC<float> fwd(1);
    Inv_CtoR<float> inv(1);
    const float x[1] = { 3 };
    float re[1] = { 7 };
    float im[1] = { 7 };
    // With n = 1 the packed half length is 0, so there is no element to write and the marker 7
    // must survive.
    fwd.execute(x, re, im);
    EXPECT_EQ(re[0], 7.0f);
    Fwd_CtoC<double> one(1);
    const double a[1] = { 2 }, b[1] = { -1 };
    double c[1], d[1];
    // The complex form does have one element: a one-point DFT is the identity and 1/n is 1, so the
    // input is copied to the output.
    one.executeTrue(a, b, c, d);
    EXPECT_EQ(c[0], 2.0);
    EXPECT_EQ(d[0], -1.0);
}
} // namespace
