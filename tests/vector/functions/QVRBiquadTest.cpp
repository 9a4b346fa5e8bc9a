// Biquad cascades: construction, coefficient loading and state handling by the worked examples,
// and filtering against a scalar oracle of the transposed direct form II recurrence, in whole
// blocks, split blocks and single samples, on every back-end, for the three classes and both
// sample types.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ActiveBackendTest.h"
#include "vector/QVRBiquad.h"

namespace
{
using namespace vQVR_biquad;

/** The recurrence written from its definition, one section after another, in double. */
struct OracleCascade
{
    // Five values make a section and each section has two delays, so the ten values of twoSections
    // give four zeroed delays.
    explicit OracleCascade(const std::vector<double>& design) : design(design), state(2 * (design.size() / 5), 0.0) {}

    // Filters one sample and returns the output of the last section; without sections the input
    // comes back unchanged.
    double step(double x)
    {
        for (size_t k = 0; k < design.size() / 5; ++k)
        {
            const double* c = &design[5 * k]; // b0 b1 b2 a1 a2
            double& s0 = state[2 * k];
            double& s1 = state[2 * k + 1];
            const double y = c[0] * x + s0;
            // This must run before s1 is overwritten, because it needs the s1 left by the previous
            // sample.
            s0 = (c[1] * x + s1) - c[3] * y;
            s1 = c[2] * x - c[4] * y;
            // The output of this section is the input of the next.
            x = y;
        }
        return x;
    }

    // Five values a section, without the constant 1 that the cascades store between b2 and a1.
    std::vector<double> design;
    std::vector<double> state;
};

// A stable low-pass and a resonant peak, as a filter design would hand them over.
const std::vector<double> twoSections = { 0.0675, 0.135, 0.0675, -1.143, 0.4128,
                                          1.02, -1.61, 0.73, -1.61, 0.75 };

// An impulse on top of a slow and a fast oscillation, so the start-up and the running response are
// both exercised. The first value is 1 + 0 - 0.25 = 0.75.
std::vector<double> testSignal(size_t n)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = (i == 0 ? 1.0 : 0.0) + 0.5 * std::sin(0.3 * static_cast<double>(i)) - 0.25 * std::cos(1.7 * static_cast<double>(i));
    return x;
}

//==============================================================================
// Construction, coefficients and state (no back-end involved beyond allocation)

template <typename T>
class BiquadState : public ::testing::Test
{
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(BiquadState, SampleTypes);

TYPED_TEST(BiquadState, EmptyCascadesHaveNoStorageAndLeaveDataAlone)
{
    using T = TypeParam;
    Biquad<T> defaulted;
    Vectorized<T> zeroCapacity(0);
    // Both are used through the base type, so default construction and a capacity of 0 are held to
    // the same behaviour.
    for (Biquad<T>* cascade : { static_cast<Biquad<T>*>(&defaulted), static_cast<Biquad<T>*>(&zeroCapacity) })
    {
        EXPECT_EQ(cascade->getMaxDelayLength(), 0u);
        EXPECT_TRUE(cascade->coefficients.empty());
        EXPECT_TRUE(cascade->delays.empty());
        T data[3] = { 1, 2, 3 };
        cascade->process(data, 3);
        cascade->processSample(data + 1);
        EXPECT_EQ(data[0], T(1));
        EXPECT_EQ(data[1], T(2));
    }
}

TYPED_TEST(BiquadState, FreshCascadeHasIdentitySectionsAndNoneActive)
{
    using T = TypeParam;
    Scalar<T> cascade(4);
    EXPECT_EQ(cascade.maxSections, 4u);
    EXPECT_EQ(cascade.numSections, 0u);
    EXPECT_EQ(cascade.getDelayLength(), 0u);
    EXPECT_EQ(cascade.getMaxDelayLength(), 8u);
    for (uint32_t k = 0; k < 4; ++k)
    {
        const T identity[] = { 1, 0, 0, 1, 0, 0 };
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(cascade.coefficients[6 * k + i], identity[i]);
    }
    // No section is active yet, so the samples pass through.
    T data[2] = { 0.5, -2 };
    cascade.process(data, 2);
    EXPECT_EQ(data[1], T(-2));

    // The 7s show what getDelays writes: all eight delays of the capacity are expected as zeros
    // although no section is active, and the ninth value must keep its 7.
    std::vector<T> delays(10, T(7));
    cascade.getDelays(delays.data());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(delays[i], T(0));
    EXPECT_EQ(delays[8], T(7));
}

// Follows one cascade through falling section counts. Each step relies on the state and
// coefficients left by the step before, so the order of the calls matters.
TYPED_TEST(BiquadState, SetCoefficientsLoadsFiveValuesAsSixAndResetsOnlyDroppedSections)
{
    using T = TypeParam;
    Vectorized<T> cascade(4);
    const double values[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    cascade.setCoefficients(2, values);
    // A 1 goes in after the third value of each section, so 1 2 3 4 5 becomes 1 2 3 1 4 5. The
    // last twelve values are the identity sections that were not loaded.
    const T expected[] = { 1, 2, 3, 1, 4, 5, 6, 7, 8, 1, 9, 10, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0 };
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(cascade.coefficients[i], expected[i]) << i;
    EXPECT_EQ(cascade.getDelayLength(), 4u);

    // Numbers every delay, including those of the inactive sections 2 and 3, so that each one kept
    // or cleared can be told apart.
    for (int i = 0; i < 8; ++i)
        cascade.delays[i] = T(i + 1);
    cascade.setCoefficients(2, values); // same count: state kept
    EXPECT_EQ(cascade.delays[3], T(4));
    EXPECT_EQ(cascade.delays[7], T(8));

    cascade.setCoefficients(1, values); // section 1 drops out: its state and beyond are zeroed
    EXPECT_EQ(cascade.delays[1], T(2));
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(cascade.delays[i], T(0)) << i;
    // Index 6 is b0 of section 1, the sixth value loaded at the start.
    EXPECT_EQ(cascade.coefficients[6], T(6)) << "coefficients of dropped sections stay";

    cascade.delays[0] = T(9);
    // Dropping the last section clears the state from index 0 on.
    cascade.setCoefficients(0, values);
    EXPECT_EQ(cascade.numSections, 0u);
    EXPECT_EQ(cascade.delays[0], T(0));
    EXPECT_EQ(cascade.coefficients[0], T(1));
    EXPECT_EQ(cascade.coefficients[1], T(2)) << "a count of 0 changes no coefficient";
}

// A plain TEST can share the suite name, because the typed tests are registered under names with a
// type index added. The double 0.1 must be rounded to the same float as the literal 0.1f.
TEST(BiquadState, FloatCascadeStoresTheNearestFloat)
{
    Biquad<float> cascade(1);
    const double values[] = { 0.1, 0, 0, 0, 0 };
    cascade.setCoefficients(1, values);
    EXPECT_EQ(cascade.coefficients[0], 0.1f);
}

TYPED_TEST(BiquadState, MoreSectionsThanTheCapacityRunTheCapacity)
{
    using T = TypeParam;
    Biquad<T> cascade(2);
    std::vector<double> values(5 * 3, 0.0);
    // Sets b0 of each section. Two sections give 1 * 2 * 2 = 4; a result of 8 would mean that the
    // third had run.
    values[0] = values[5] = values[10] = 2.0; // three gains of 2
    cascade.setCoefficients(3, values.data());
    EXPECT_EQ(cascade.numSections, 2u);
    T sample = 1;
    cascade.processSample(&sample);
    EXPECT_EQ(sample, T(4));
}

TYPED_TEST(BiquadState, GetDelaysWritesTheActiveStateOnly)
{
    using T = TypeParam;
    Biquad<T> cascade(4);
    cascade.setCoefficients(2, twoSections.data());
    for (int i = 0; i < 8; ++i)
        cascade.delays[i] = T(i + 1);
    // With two of four sections active, four values are written and the -1 marks must survive in
    // the rest.
    std::vector<T> out(8, T(-1));
    cascade.getDelays(out.data());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], T(i + 1));
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(out[i], T(-1)) << "untouched beyond the active state";
}

TYPED_TEST(BiquadState, CopyDelaysTakesTheOthersStateThroughItsGetDelays)
{
    using T = TypeParam;
    Vectorized<T> source(4);
    source.setCoefficients(2, twoSections.data());
    for (int i = 0; i < 8; ++i)
        source.delays[i] = T(i + 1);

    Scalar<T> target(4);
    // The temporary vector lives until the end of this statement, so its pointer is valid only
    // during the call and the values must be taken over by then.
    target.setCoefficients(3, std::vector<double>(15, 0.5).data());
    for (int i = 0; i < 8; ++i)
        target.delays[i] = T(50);
    // Only the four active delays of the source arrive. The 5 to 8 it holds beyond them do not,
    // and the 50s in the target are gone as well, although the target has three active sections.
    target.copyDelays(source);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(target.delays[i], T(i + 1));
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(target.delays[i], T(0)) << "cleared first";

    Biquad<T> idle(4);
    target.copyDelays(idle);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(target.delays[i], T(0));
}

TYPED_TEST(BiquadState, CopyDelaysFromALargerCascadeTakesWhatFits)
{
    using T = TypeParam;
    Biquad<T> large(4);
    large.setCoefficients(4, std::vector<double>(20, 0.25).data());
    for (int i = 0; i < 8; ++i)
        large.delays[i] = T(i + 1);

    // Writing all eight values into two would overrun the storage (AddressSanitizer shows it).
    auto small = std::make_unique<Biquad<T>>(1);
    small->copyDelays(large);
    EXPECT_EQ(small->delays.size(), 2u);
    // What fits is the state of the first section, 1 and 2 out of eight values.
    EXPECT_EQ(small->delays[0], T(1));
    EXPECT_EQ(small->delays[1], T(2));
}

// Sets copy construction against assignment: a copy gets its own implementation object, while an
// assigned cascade keeps the one it had. The storage is replaced when the capacities differ and
// reused when they are equal.
TYPED_TEST(BiquadState, CopiesAndAssignmentsCarryCapacityCoefficientsAndState)
{
    using T = TypeParam;
    Vectorized<T> eight(8);
    eight.setCoefficients(2, twoSections.data());
    eight.delays[0] = T(3);
    eight.delays[3] = T(-4);

    Vectorized<T> copy(eight);
    EXPECT_EQ(copy.maxSections, 8u);
    EXPECT_EQ(copy.numSections, 2u);
    EXPECT_EQ(copy.delays[3], T(-4));
    EXPECT_NE(copy.impl.get(), eight.impl.get()) << "a copy makes its own implementation object";
    EXPECT_NE(copy.delays.data(), eight.delays.data());

    Vectorized<T> four(4);
    const auto* implBefore = four.impl.get();
    four = eight;
    EXPECT_EQ(four.maxSections, 8u);
    // The capacity grows from 4 to 8, which means 8 * 2 delays and 8 * 6 coefficients.
    EXPECT_EQ(four.delays.size(), 16u);
    EXPECT_EQ(four.coefficients.size(), 48u);
    EXPECT_EQ(four.delays[0], T(3));
    EXPECT_EQ(four.coefficients[6], static_cast<T>(twoSections[5]));
    EXPECT_EQ(four.impl.get(), implBefore) << "assignment leaves impl alone";

    // Equal capacities reuse the storage; state beyond the source's active sections stays.
    const T* storage = four.delays.data();
    // Delay 10 belongs to section 5. Only two sections are active, so assignment copies delays 0
    // to 3 and leaves this one.
    four.delays[10] = T(11);
    eight.delays[0] = T(5);
    four = eight;
    EXPECT_EQ(four.delays.data(), storage);
    EXPECT_EQ(four.delays[0], T(5));
    EXPECT_EQ(four.delays[10], T(11));

    four = four; // self-assignment changes nothing
    EXPECT_EQ(four.delays[0], T(5));
    EXPECT_EQ(four.numSections, 2u);
}

//==============================================================================
// Filtering, on every back-end

class BiquadFiltering : public ActiveBackendTest
{
};
QVR_INSTANTIATE_ACTIVE_BACKEND_SUITE(BiquadFiltering);

// The feedback terms are subtracted, so a1 = -0.5 adds half of the previous output. The results
// are powers of two and therefore exact in float and double, which allows an exact comparison.
TEST_P(BiquadFiltering, ImpulseThroughOneFirstOrderSectionHalvesEachSample)
{
    const double halving[] = { 1, 0, 0, -0.5, 0 };
    Vectorized<float> blockwise(2);
    blockwise.setCoefficients(1, halving);
    float block[4] = { 1, 0, 0, 0 };
    blockwise.process(block, 4);

    Scalar<double> samplewise(1);
    samplewise.setCoefficients(1, halving);
    double samples[4] = { 1, 0, 0, 0 };
    for (double& s : samples)
        samplewise.processSample(&s);

    const double expected[] = { 1, 0.5, 0.25, 0.125 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(block[i], static_cast<float>(expected[i]));
        EXPECT_EQ(samples[i], expected[i]);
    }
}

// Runs the same signal through three cascades, cut up in different ways, and compares each with
// the double oracle.
template <typename T>
void expectCascadeMatchesOracle(bool mayFuse)
{
    const size_t n = 300;
    const auto x = testSignal(n);
    OracleCascade oracle(twoSections);
    std::vector<double> expected(n);
    for (size_t i = 0; i < n; ++i)
        expected[i] = oracle.step(x[i]);
    // In float the rounding of T outweighs any effect of fusing, so one limit serves; in double a
    // back-end that may fuse gets ten times the margin.
    const double tolerance = std::is_same_v<T, float> ? 2e-5 : (mayFuse ? 1e-13 : 1e-14);

    // Whole block, split blocks (state carried across), and sample by sample.
    Vectorized<T> whole(3);
    Vectorized<T> split(3);
    Scalar<T> single(3);
    for (Biquad<T>* c : { static_cast<Biquad<T>*>(&whole), static_cast<Biquad<T>*>(&split), static_cast<Biquad<T>*>(&single) })
        c->setCoefficients(2, twoSections.data());

    // Each cascade filters in place, so each needs its own copy of the input.
    std::vector<T> a(x.begin(), x.end()), b = a, c = a;
    whole.process(a.data(), static_cast<uint32_t>(n));
    // The calls cover 7 + 0 + 100 + 193 = 300 samples. The empty call in the middle must leave the
    // state as it is, or all later samples would be off.
    split.process(b.data(), 7);
    split.process(b.data() + 7, 0);
    split.process(b.data() + 7, 100);
    split.process(b.data() + 107, static_cast<uint32_t>(n - 107));
    for (T& s : c)
        single.processSample(&s);

    for (size_t i = 0; i < n; ++i)
    {
        EXPECT_NEAR(a[i], expected[i], tolerance) << i;
        EXPECT_NEAR(b[i], expected[i], tolerance) << i;
        EXPECT_NEAR(c[i], expected[i], tolerance) << i;
    }
    // Two active sections have four delays, kept in the same order as in the oracle.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(whole.delays[i], oracle.state[i], tolerance) << "state " << i;
}

TEST_P(BiquadFiltering, CascadeFollowsTheRecurrenceInAnyBlockSplit)
{
    expectCascadeMatchesOracle<float>(backendMayFuse());
    expectCascadeMatchesOracle<double>(backendMayFuse());
}

TEST_P(BiquadFiltering, ProcessSampleIsTheRecurrenceRoundedStepByStep)
{
    // The per-sample path is ours: every product and sum rounded to T, no fused multiply-add.
    Scalar<float> cascade(2);
    cascade.setCoefficients(2, twoSections.data());
    // s0 and s1 are the delays of the first section, t0 and t1 those of the second.
    float s0 = 0, s1 = 0, t0 = 0, t1 = 0;
    const float* c = cascade.coefficients.data();
    for (double xd : testSignal(50))
    {
        float x = static_cast<float>(xd);
        float sample = x;
        cascade.processSample(&sample);
        // The second section starts at c[6], and the slots c[3] and c[9] hold the constant 1 and
        // are skipped. The exact comparison needs the compiler to leave these products and sums
        // unfused.
        float y = c[0] * x + s0;
        s0 = (c[1] * x + s1) - c[4] * y;
        s1 = c[2] * x - c[5] * y;
        x = y;
        y = c[6] * x + t0;
        t0 = (c[7] * x + t1) - c[10] * y;
        t1 = c[8] * x - c[11] * y;
        ASSERT_EQ(sample, y);
    }
}

TEST_P(BiquadFiltering, ChangingCoefficientsKeepsTheRunningState)
{
    Vectorized<double> cascade(1);
    cascade.setCoefficients(1, twoSections.data());
    std::vector<double> x = testSignal(64);
    cascade.process(x.data(), 32);
    const double s0 = cascade.delays[0];
    // Loads the second design into the same single section. The count does not change, so the
    // delays must carry over.
    cascade.setCoefficients(1, twoSections.data() + 5);
    EXPECT_EQ(cascade.delays[0], s0);

    // get() turns the iterators into plain pointers, and the vector copies the values so they can
    // be compared after the next call.
    std::vector<double> before(cascade.delays.begin().get(), cascade.delays.end().get());
    cascade.process(x.data() + 32, 0);
    EXPECT_EQ(cascade.delays[0], before[0]) << "n = 0 leaves the state";
    EXPECT_EQ(cascade.delays[1], before[1]);
}

// The section passed in is not an identity and the delays are not zero, so running it even once
// would show: data[1] would become -9 and delays[0] would become 12.
TEST_P(BiquadFiltering, FreeBiquadProcessWithNoSectionTouchesNothing)
{
    float data[2] = { 1, 2 };
    float coefficients[6] = { 3, 3, 3, 1, 3, 3 };
    float delays[2] = { 5, 6 };
    vQVR_vBiquadProcess(data, 2, coefficients, delays, 0);
    EXPECT_EQ(data[1], 2.0f);
    EXPECT_EQ(delays[0], 5.0f);
}
} // namespace
