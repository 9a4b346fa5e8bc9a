// The FFTs of the Accelerate stand-in against a direct DFT evaluated in long double: real
// transforms with the platform's packing and factor of 2, their inverse at N times the signal,
// and unscaled complex transforms, for many lengths, both precisions, in and out of place, on
// arrays with and without SIMD alignment, and on setups larger than the transform. Also the setup
// failures and concurrent use.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/accelerate/vDSP.h"

namespace
{
using Complex = std::complex<long double>;

/** X[k] = sum of x[n] e^(sign 2 pi i k n / N), directly, from a table of the N roots of unity. */
std::vector<Complex> directDFT(const std::vector<Complex>& x, int sign)
{
    const size_t n = x.size();
    const long double twoPi = 2.0L * std::numbers::pi_v<long double>;
    // Computing the n roots once keeps the sine and cosine calls at n; the double loop below then
    // only multiplies and adds.
    std::vector<Complex> roots(n);
    for (size_t j = 0; j < n; ++j)
    {
        // Everything stays in long double so that the reference's own rounding stays small beside
        // the error allowed to float results.
        const long double angle = sign * twoPi * static_cast<long double>(j) / static_cast<long double>(n);
        roots[j] = Complex(std::cos(angle), std::sin(angle));
    }
    std::vector<Complex> out(n);
    for (size_t k = 0; k < n; ++k)
    {
        Complex sum = 0;
        // The root for exponent k * m repeats with period n, so the product is reduced modulo n to
        // index the table. With n = 8, k = 3 and m = 5 the exponent 15 picks roots[7]. The largest
        // product for 2048 points is 2047 * 2047, far from overflowing.
        for (size_t m = 0; m < n; ++m)
            sum += x[m] * roots[(k * m) % n];
        out[k] = sum;
    }
    return out;
}

// Repeatable test data: two sinusoids of different frequency, computed in double and then narrowed
// to T, so no value exceeds 1.25 in magnitude beyond rounding. Callers vary the seed to give each
// length, and each half of a split pair, different values.
template <typename T>
std::vector<T> signal(size_t n, double seed)
{
    std::vector<T> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<T>(std::sin(seed * static_cast<double>(i + 1)) + 0.25 * std::cos(3.1 * seed * static_cast<double>(i)));
    return x;
}

/** Precision-generic access to the platform's names. */
template <typename T>
struct FFT;

// The primary template has no definition, so only float and double can be used. Both
// specialisations offer the same names, pass stride 1 and give a null temporary buffer, which
// means the transforms have to work without a workspace from the caller.
template <>
struct FFT<float>
{
    using Setup = FFTSetup;
    using Split = DSPSplitComplex;
    static Setup create(vDSP_Length log2n) { return vDSP_create_fftsetup(log2n, kFFTRadix2); }
    static void destroy(Setup s) { vDSP_destroy_fftsetup(s); }
    static void zript(Setup s, Split* c, vDSP_Length log2n, FFTDirection d) { vDSP_fft_zript(s, c, 1, nullptr, log2n, d); }
    static void zropt(Setup s, Split* a, Split* c, vDSP_Length log2n, FFTDirection d) { vDSP_fft_zropt(s, a, 1, c, 1, nullptr, log2n, d); }
    static void zopt(Setup s, Split* a, Split* c, vDSP_Length log2n, FFTDirection d) { vDSP_fft_zopt(s, a, 1, c, 1, nullptr, log2n, d); }
};

template <>
struct FFT<double>
{
    using Setup = FFTSetupD;
    using Split = DSPDoubleSplitComplex;
    static Setup create(vDSP_Length log2n) { return vDSP_create_fftsetupD(log2n, kFFTRadix2); }
    static void destroy(Setup s) { vDSP_destroy_fftsetupD(s); }
    static void zript(Setup s, Split* c, vDSP_Length log2n, FFTDirection d) { vDSP_fft_zriptD(s, c, 1, nullptr, log2n, d); }
    static void zropt(Setup s, Split* a, Split* c, vDSP_Length log2n, FFTDirection d) { vDSP_fft_zroptD(s, a, 1, c, 1, nullptr, log2n, d); }
    static void zopt(Setup s, Split* a, Split* c, vDSP_Length log2n, FFTDirection d) { vDSP_fft_zoptD(s, a, 1, c, 1, nullptr, log2n, d); }
};

/** A split pair whose arrays start `offset` elements into their storage (1 defeats SIMD alignment). */
template <typename T>
struct SplitBuffer
{
    // The vectors are declared before split and are therefore built first, so the pointers taken
    // here refer to finished storage. They are raw pointers: resizing re or im would leave them
    // dangling, and a copy of the struct would still point into the original's vectors.
    SplitBuffer(size_t n, size_t offset) : re(n + offset + 1), im(n + offset + 1), split { re.data() + offset, im.data() + offset } {}
    std::vector<T> re;
    std::vector<T> im;
    typename FFT<T>::Split split;
};

/** Allowed error: a few ulp per stage of the transform, relative to the total input magnitude. */
template <typename T>
long double tolerance(size_t n, long double inputMagnitude)
{
    // The input magnitude is the sum of absolute values, which bounds every output bin because the
    // roots have modulus 1. For float and n = 1024 the allowance is 4 * 11 = 44 epsilons, about
    // 5.2e-6 of that sum. The added 1 keeps it above zero for n = 1, where the logarithm vanishes.
    const long double eps = std::numeric_limits<T>::epsilon();
    return 4.0L * eps * (std::log2(static_cast<long double>(n)) + 1.0L) * inputMagnitude;
}

template <typename T>
class vDSPFFT : public ::testing::Test
{
protected:
    // One setup for 2048 points serves every shorter length in the loops below, which is how
    // setups larger than the transform get covered.
    static constexpr vDSP_Length largestLog2n = 11;

    void SetUp() override
    {
        setup = FFT<T>::create(largestLog2n);
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, which
        // then passes a null setup to the destroy function.
        ASSERT_NE(setup, nullptr);
    }
    void TearDown() override { FFT<T>::destroy(setup); }

    typename FFT<T>::Setup setup = nullptr;
};
using Precisions = ::testing::Types<float, double>;
// Each TYPED_TEST below runs once per precision. The fixture is a dependent base class there, so
// its members have to be reached through this->.
TYPED_TEST_SUITE(vDSPFFT, Precisions);

TYPED_TEST(vDSPFFT, RealForwardGivesTwiceThePackedHalfSpectrum)
{
    using T = TypeParam;
    // A real transform needs at least two samples, because its packed form holds a pair per
    // element; hence the start at 1 rather than 0.
    for (vDSP_Length log2n = 1; log2n <= this->largestLog2n; ++log2n)
        for (size_t offset : { size_t(0), size_t(1) })
            for (bool inPlace : { true, false })
            {
                SCOPED_TRACE(::testing::Message() << "log2n " << log2n << " offset " << offset << (inPlace ? " zript" : " zropt"));
                const size_t n = size_t(1) << log2n;
                const size_t half = n / 2;
                const auto x = signal<T>(n, 0.37 + log2n);
                std::vector<Complex> xc(x.begin(), x.end());
                long double magnitude = 0;
                for (T v : x)
                    magnitude += std::fabs(static_cast<long double>(v));
                const auto X = directDFT(xc, -1);

                SplitBuffer<T> in(half, offset);
                // The packing puts even samples in the real array and odd samples in the imaginary
                // one: x = {1, 2, 3, 4} becomes realp = {1, 3} and imagp = {2, 4}.
                for (size_t m = 0; m < half; ++m)
                {
                    in.split.realp[m] = x[2 * m];
                    in.split.imagp[m] = x[2 * m + 1];
                }
                SplitBuffer<T> out(half, offset);
                if (inPlace)
                    FFT<T>::zript(this->setup, &in.split, log2n, FFT_FORWARD);
                else
                    FFT<T>::zropt(this->setup, &in.split, &out.split, log2n, FFT_FORWARD);
                const auto& result = inPlace ? in.split : out.split;

                // The platform's forward real result is twice the DFT, so its rounding error
                // doubles as well, and the tolerance with it.
                const long double tol = 2 * tolerance<T>(n, magnitude);
                // For real input bins 0 and n/2 have no imaginary part, so the packing stores the
                // n/2 value in imagp[0]. For x = {1, 2, 3, 4}, X[0] = 10 and X[2] = -2, which
                // gives realp[0] = 20 and imagp[0] = -4.
                EXPECT_NEAR(result.realp[0], 2 * X[0].real(), tol);
                EXPECT_NEAR(result.imagp[0], 2 * X[half].real(), tol);
                // Bins above n/2 are conjugates of these and are not stored. For n = 2 the loop is
                // empty, since the two special bins are the whole spectrum.
                for (size_t k = 1; k < half; ++k)
                {
                    EXPECT_NEAR(result.realp[k], 2 * X[k].real(), tol) << "bin " << k;
                    EXPECT_NEAR(result.imagp[k], 2 * X[k].imag(), tol) << "bin " << k;
                }
            }
}

TYPED_TEST(vDSPFFT, RealInverseGivesNTimesTheSignal)
{
    using T = TypeParam;
    for (vDSP_Length log2n = 1; log2n <= this->largestLog2n; ++log2n)
        for (size_t offset : { size_t(0), size_t(1) })
            for (bool inPlace : { true, false })
            {
                SCOPED_TRACE(::testing::Message() << "log2n " << log2n << " offset " << offset << (inPlace ? " zript" : " zropt"));
                const size_t n = size_t(1) << log2n;
                const size_t half = n / 2;
                // Any packed half spectrum stands for the Hermitian spectrum it describes.
                const auto re = signal<T>(half, 1.3 + log2n);
                const auto im = signal<T>(half, 0.71 * log2n);
                std::vector<Complex> X(n);
                // The two purely real bins are unpacked from element 0. With n = 2, re = {3} and
                // im = {1} the spectrum is {3, 1}, and the expected samples are 3 + 1 = 4 and 3 -
                // 1 = 2.
                X[0] = re[0];
                X[half] = im[0];
                for (size_t k = 1; k < half; ++k)
                {
                    X[k] = Complex(re[k], im[k]);
                    // Mirroring the conjugates makes the direct transform real apart from
                    // rounding, so comparing only real parts below is enough. For n = 8, k = 1 to
                    // 3 fill bins 7 down to 5.
                    X[n - k] = std::conj(X[k]);
                }
                long double magnitude = 0;
                for (const auto& v : X)
                    magnitude += std::abs(v);
                // No division by n follows the positive-sign sum, so the expected samples are
                // already n times the mathematical inverse.
                const auto x = directDFT(X, +1);

                SplitBuffer<T> in(half, offset);
                std::copy(re.begin(), re.end(), in.split.realp);
                std::copy(im.begin(), im.end(), in.split.imagp);
                SplitBuffer<T> out(half, offset);
                if (inPlace)
                    FFT<T>::zript(this->setup, &in.split, log2n, FFT_INVERSE);
                else
                    FFT<T>::zropt(this->setup, &in.split, &out.split, log2n, FFT_INVERSE);
                const auto& result = inPlace ? in.split : out.split;

                const long double tol = 2 * tolerance<T>(n, magnitude);
                for (size_t m = 0; m < half; ++m)
                {
                    EXPECT_NEAR(result.realp[m], x[2 * m].real(), tol) << "sample " << 2 * m;
                    EXPECT_NEAR(result.imagp[m], x[2 * m + 1].real(), tol) << "sample " << 2 * m + 1;
                }
                if (!inPlace)
                {
                    EXPECT_EQ(in.split.realp[0], re[0]) << "the input is left as it was";
                }
            }
}

TYPED_TEST(vDSPFFT, ComplexTransformsAreUnscaledInBothDirections)
{
    using T = TypeParam;
    // Unlike the real transform, the complex one has a valid one-point case, so the lengths start
    // at 2^0.
    for (vDSP_Length log2n = 0; log2n <= this->largestLog2n; ++log2n)
        for (FFTDirection direction : { FFT_FORWARD, FFT_INVERSE })
            for (size_t offset : { size_t(0), size_t(1) })
            {
                SCOPED_TRACE(::testing::Message() << "log2n " << log2n << " direction " << direction << " offset " << offset);
                const size_t n = size_t(1) << log2n;
                const auto re = signal<T>(n, 0.9 + log2n);
                const auto im = signal<T>(n, 2.3 + log2n);
                std::vector<Complex> x(n);
                long double magnitude = 0;
                for (size_t i = 0; i < n; ++i)
                {
                    x[i] = Complex(re[i], im[i]);
                    magnitude += std::abs(x[i]);
                }
                const auto X = directDFT(x, direction == FFT_FORWARD ? -1 : +1);

                SplitBuffer<T> in(n, offset);
                std::copy(re.begin(), re.end(), in.split.realp);
                std::copy(im.begin(), im.end(), in.split.imagp);
                SplitBuffer<T> out(n, offset);
                FFT<T>::zopt(this->setup, &in.split, &out.split, log2n, direction);

                // There is no factor of 2 in complex results, so the tolerance is used undoubled.
                const long double tol = tolerance<T>(n, magnitude);
                for (size_t k = 0; k < n; ++k)
                {
                    EXPECT_NEAR(out.split.realp[k], X[k].real(), tol) << "bin " << k;
                    EXPECT_NEAR(out.split.imagp[k], X[k].imag(), tol) << "bin " << k;
                }
                // The in-place run below reuses this array as its input, so the out-of-place call
                // must have left it alone.
                EXPECT_EQ(in.split.realp[0], re[0]);

                // In place gives the same.
                FFT<T>::zopt(this->setup, &in.split, &in.split, log2n, direction);
                // The comparison is exact, so the in-place path must round its real parts just as
                // the out-of-place path does; a tolerance would let the two drift apart.
                for (size_t k = 0; k < n; ++k)
                    EXPECT_EQ(in.split.realp[k], out.split.realp[k]) << "bin " << k;
            }
}

TYPED_TEST(vDSPFFT, ForwardThenInverseRealReturnsTwoNTimesTheSignal)
{
    using T = TypeParam;
    // This exponent and half below must agree: 2^10 = 1024 samples make 512 packed pairs.
    const vDSP_Length log2n = 10;
    const size_t half = 512;
    const auto x = signal<T>(2 * half, 0.123);
    SplitBuffer<T> data(half, 0);
    for (size_t m = 0; m < half; ++m)
    {
        data.split.realp[m] = x[2 * m];
        data.split.imagp[m] = x[2 * m + 1];
    }
    FFT<T>::zript(this->setup, &data.split, log2n, FFT_FORWARD);
    FFT<T>::zript(this->setup, &data.split, log2n, FFT_INVERSE);
    // The forward transform contributes 2 and the inverse N = 1024, together 2048 = 2 * 2 * half.
    // That is a power of two, so the scaling itself adds no rounding error.
    const T scale = T(1) / T(2 * 2 * half);
    for (size_t m = 0; m < half; ++m)
    {
        // The samples are of order 1, so a fixed bound of 50 epsilons works here: about 6e-6 for
        // float and 1.1e-14 for double.
        EXPECT_NEAR(data.split.realp[m] * scale, x[2 * m], 50 * std::numeric_limits<T>::epsilon());
        EXPECT_NEAR(data.split.imagp[m] * scale, x[2 * m + 1], 50 * std::numeric_limits<T>::epsilon());
    }
}

TYPED_TEST(vDSPFFT, CallsTheSetupCannotServeLeaveTheOutputUntouched)
{
    using T = TypeParam;
    // The arrays hold 2^12 elements, enough for the oversized request, so a transform that ran by
    // mistake would still stay inside them and show up as a failed expectation.
    SplitBuffer<T> in(4096, 0);
    SplitBuffer<T> out(4096, 0);
    // The input is all zeros, so a transform that did run would overwrite the sevens with zeros.
    std::fill(out.re.begin(), out.re.end(), T(7));
    FFT<T>::zopt(this->setup, &in.split, &out.split, this->largestLog2n + 1, FFT_FORWARD);
    FFT<T>::zropt(this->setup, &in.split, &out.split, this->largestLog2n + 1, FFT_FORWARD);
    FFT<T>::zopt(nullptr, &in.split, &out.split, 3, FFT_FORWARD);
    EXPECT_EQ(out.re[0], T(7));
    EXPECT_EQ(out.re[4095], T(7));
}

TEST(vDSPFFTSetup, RefusesOtherRadicesAndImpossibleLengths)
{
    // Two separate reasons to refuse: a radix argument other than kFFTRadix2 at a usable length,
    // then a length of 2^31 points with the right radix.
    EXPECT_EQ(vDSP_create_fftsetup(4, 1), nullptr);
    EXPECT_EQ(vDSP_create_fftsetupD(31, kFFTRadix2), nullptr);
    // Destroying a null setup must be harmless, so callers can release without checking whether
    // creation succeeded.
    vDSP_destroy_fftsetup(nullptr);
    vDSP_destroy_fftsetupD(nullptr);

    FFTSetupD smallest = vDSP_create_fftsetupD(0, kFFTRadix2);
    ASSERT_NE(smallest, nullptr);
    double re[] = { 3 };
    double im[] = { -2 };
    DSPDoubleSplitComplex one { re, im };
    vDSP_fft_zoptD(smallest, &one, 1, &one, 1, nullptr, 0, FFT_FORWARD); // a one-point DFT is the identity
    EXPECT_EQ(re[0], 3.0);
    EXPECT_EQ(im[0], -2.0);
    vDSP_destroy_fftsetupD(smallest);
}

TEST(vDSPFFTSetup, SetupsAreMadeUsedAndReleasedOnSeveralThreadsAtOnce)
{
    // Planning is serialised inside; each thread transforms on its own setup.
    std::vector<std::thread> threads;
    // Each thread writes only its own slot and the vector never grows while they run, so no lock
    // is needed. Workers count failures, and the expectations run on the main thread after the
    // joins.
    std::vector<int> failures(6, 0);
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([t, &failures] {
            for (int round = 0; round < 20; ++round)
            {
                // The exponent cycles through 6 to 9, so threads hold setups of different sizes at
                // the same time: thread 5 in round 2 gets 6 + 7 % 4 = 9. The transform stays at
                // 2^6 points, which even the smallest of them can serve.
                FFTSetupD setup = vDSP_create_fftsetupD(6 + (t + round) % 4, kFFTRadix2);
                if (setup == nullptr)
                {
                    ++failures[t];
                    continue;
                }
                std::vector<double> re(64, 1.0), im(64, 0.0);
                DSPDoubleSplitComplex data { re.data(), im.data() };
                vDSP_fft_zoptD(setup, &data, 1, &data, 1, nullptr, 6, FFT_FORWARD);
                // Sixty-four ones sum to exactly 64 in bin 0 and cancel in every other bin, so bin
                // 1 may hold no more than rounding noise.
                if (re[0] != 64.0 || std::fabs(re[1]) > 1e-12)
                    ++failures[t];
                vDSP_destroy_fftsetupD(setup);
            }
        });
    // The lambdas refer to failures by reference, so all threads must finish before it is read or
    // goes out of scope.
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}
} // namespace
