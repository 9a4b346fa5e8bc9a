// The sample-rate converter: set-up figures and errors, each conversion path against the
// multirate formula it implements (written out here in long double), latency, reset, channel
// rules and the float variant's silence detection. Blocks are whole, split and odd-sized.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "ConverterTestSupport.h"
#include "dsp/QVRSRC.h"

namespace
{
using namespace converter_test;

/** The float output of the double variant is rounded once; the float variant also filters in
    single precision (a few hundred products of O(1) terms). */
template <typename T>
constexpr double outputTolerance = std::is_same_v<T, double> ? 1e-6 : 2e-5;

// Configures src for quality 0 with a source length and no destination length, and requires status
// 0. ASSERT_EQ needs a function returning void, and a failure leaves just this helper: the calling
// test runs on with an unconfigured converter, so its later failures follow from the first one
// reported here.
template <typename T>
void setUp (QVRSRC<T>& src, uint32_t channels, double sourceRate, double destRate, uint32_t maxSource, uint32_t phase = 0)
{
    ASSERT_EQ (src.setup (&maxSource, nullptr, channels, 0, phase, sourceRate, destRate), 0);
}

//==============================================================================
// Set-up figures.

struct SizingCase
{
    // Becomes the suffix of the generated test name, so it must be unique within the suite and
    // made of letters, digits and underscores.
    std::string name;
    double sourceRate;
    double destRate;
    uint32_t maxSource;
    uint32_t conversion;
    uint32_t taps;
    // Frames the source ring holds right after setup, before any input has arrived.
    uint32_t history;
    uint32_t maxDest;
    // Counted in frames at the destination rate: the 169-tap filter delays by 84 frames at the
    // higher rate, which is 84 when going up to 96 kHz and 42 when coming down to 48 kHz.
    double latency;
};

class ConverterSizing : public ::testing::TestWithParam<SizingCase> {};

// Each row is set up once for two channels and then read back through the getters; no audio is
// processed, so the ring is seen exactly as setup leaves it.
TEST_P (ConverterSizing, GivesTheFiguresOfItsRatio)
{
    const auto& expected = GetParam();
    QVRSRC<double> src;
    setUp (src, 2, expected.sourceRate, expected.destRate, expected.maxSource);

    EXPECT_EQ (src.getConversion(), expected.conversion);
    EXPECT_EQ (src.getNumTaps(), expected.taps);
    EXPECT_EQ (src.getHistoryLength(), expected.history);
    EXPECT_EQ (src.getMaxSourceLength(), expected.maxSource);
    EXPECT_EQ (src.getMaxDestLength(), expected.maxDest);
    EXPECT_DOUBLE_EQ (src.getLatency(), expected.latency);

    // The ratio is destination over source, so this is 2 for up by 2, 1 for down by 2 (0.5 rounded
    // up) and 2 for 44.1 to 48 kHz (about 1.088 rounded up).
    const auto ratioCeiling = static_cast<uint32_t> (std::ceil (src.getRatio()));
    // Callers must size their output buffers by this figure, which exceeds the longest nominal
    // output by the rounded-up ratio: 1024 + 2 = 1026 frames for Up44k1, 512 + 1 = 513 for
    // Down48k.
    EXPECT_EQ (src.getDestBufferLength(), ratioCeiling + expected.maxDest);
    // Fatal on purpose, because the next lines dereference the pointer; a converter between equal
    // rates returns null here.
    ASSERT_NE (src.getSourceRing(), nullptr);
    // Room for the history, one full block and the rounded-up ratio: 131 + 512 + 2 = 645 for
    // Up44k1 and 169 + 1024 + 1 = 1194 for Down48k.
    EXPECT_EQ (src.getSourceRing()->getCapacity(), expected.history + expected.maxSource + ratioCeiling);
    // The ring starts out primed with the whole history, which lets the first call already produce
    // a full block of output.
    EXPECT_EQ (src.getSourceRing()->getFill(), expected.history);
}

// DownOddBlock pins the rounding of an odd block: 1023 / 2 = 511.5 gives 512. In the fractional
// row 20875 / 160 is an integer division giving 130, and 512 x 48000 / 44100 = 557.28 is cut to
// 557 before 2 is added, giving 559. Its latency, 10437 / 147, comes to 71 frames.
INSTANTIATE_TEST_SUITE_P (
    Ratios, ConverterSizing,
    ::testing::Values (
        // 261 taps: history ceil(261 / 2), latency (261 - 1) / 2.
        SizingCase { "Up44k1", 44100.0, 88200.0, 512, QVRSRC<double>::conversionUp, 261, 131, 1024, 130.0 },
        SizingCase { "Up48k", 48000.0, 96000.0, 512, QVRSRC<double>::conversionUp, 169, 85, 1024, 84.0 },
        SizingCase { "Up52k112", 52112.0, 104224.0, 512, QVRSRC<double>::conversionUp, 133, 67, 1024, 66.0 },
        // Down: history P, latency (P - 1) / 2 / 2.
        SizingCase { "Down48k", 96000.0, 48000.0, 1024, QVRSRC<double>::conversionDown, 169, 169, 512, 42.0 },
        SizingCase { "Down44k1", 88200.0, 44100.0, 1024, QVRSRC<double>::conversionDown, 261, 261, 512, 65.0 },
        SizingCase { "DownOddBlock", 96000.0, 48000.0, 1023, QVRSRC<double>::conversionDown, 169, 169, 512, 42.0 },
        // Fractional 160 / 147: history P / L, one ceil(ratio) of room, latency (P - 1) / 2 / M.
        SizingCase { "Fractional44k1To48k", 44100.0, 48000.0, 512, QVRSRC<double>::conversionUp, 20875, 20875 / 160,
                     static_cast<uint32_t> (512 * (48000.0 / 44100.0)) + 2, 10437.0 / 147.0 }),
    [] (const auto& info) { return info.param.name; });

// Setup takes exactly one of the two lengths and works out the other from the ratio: 1024 frames
// out at ratio 2 need 512 in, and 512 out at ratio 0.5 need 1024 in. The length that was given
// must come back unchanged.
TEST (ConverterSizing, DerivesTheSourceLengthFromADestinationLength)
{
    QVRSRC<double> up;
    const uint32_t maxDest = 1024;
    ASSERT_EQ (up.setup (nullptr, &maxDest, 1, 0, 0, 48000.0, 96000.0), 0);
    EXPECT_EQ (up.getMaxSourceLength(), 512u);
    EXPECT_EQ (up.getMaxDestLength(), 1024u);

    QVRSRC<double> down;
    const uint32_t half = 512;
    ASSERT_EQ (down.setup (nullptr, &half, 1, 0, 0, 96000.0, 48000.0), 0);
    EXPECT_EQ (down.getMaxSourceLength(), 1024u);
    EXPECT_EQ (down.getMaxDestLength(), 512u);
}

// Taken as they stand, 88200.9 / 44100.7 is slightly below 2 and would call for a fractional
// conversion. Cut to 88200 / 44100 the ratio is exactly 2, and the filter is the 261-tap one of
// the plain 44.1 kHz case.
TEST (ConverterSizing, RoundsRatesDownToWholeHertz)
{
    QVRSRC<double> src;
    setUp (src, 1, 44100.7, 88200.9, 512);
    EXPECT_EQ (src.getSourceRate(), 44100.0);
    EXPECT_EQ (src.getDestRate(), 88200.0);
    EXPECT_EQ (src.getRatio(), 2.0);
    EXPECT_FALSE (src.isFractional());
    EXPECT_EQ (src.getNumTaps(), 261u);
}

// Three separate ways to a latency of zero: no setup yet, a minimum-phase filter, and equal rates.
// The minimum-phase design has 285 taps where the linear one at the same rates has 261, so its
// zero does not come from an empty filter.
TEST (ConverterSizing, LatencyIsZeroWithoutALinearPhaseFilter)
{
    QVRSRC<double> unconfigured;
    EXPECT_EQ (unconfigured.getLatency(), 0.0);

    QVRSRC<double> minimum;
    setUp (minimum, 1, 44100.0, 88200.0, 512, QVRSRC<double>::minimumPhase);
    EXPECT_EQ (minimum.getNumTaps(), 285u);
    EXPECT_EQ (minimum.getLatency(), 0.0);

    QVRSRC<double> same;
    setUp (same, 1, 48000.0, 48000.0, 256);
    EXPECT_EQ (same.getLatency(), 0.0);
}

//==============================================================================
// Errors.

struct SetupErrorCase
{
    std::string name;
    // Receives a fresh converter and makes every call the case needs, including valid ones that
    // lead up to the failing call. The generic lambdas in the table are instantiated for
    // QVRSRC<double> by this type.
    std::function<void (QVRSRC<double>&)> call;
    // Compared in full with what(), so changing the wording of a message in the converter breaks
    // the case.
    std::string message;
};

class ConverterSetupErrors : public ::testing::TestWithParam<SetupErrorCase> {};

// Covers the failures reported by exception; those reported by a status of 1 are in
// ConverterSetupStatus. An exception of a type not derived from std::runtime_error passes the
// handler and is reported by the test framework.
TEST_P (ConverterSetupErrors, ThrowTheirMessage)
{
    QVRSRC<double> src;
    try
    {
        GetParam().call (src);
        // Records a fatal failure and returns from the test, so a call that fails to throw does
        // not reach the message comparison.
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ (std::string (e.what()), GetParam().message);
    }
}

// At namespace scope so that the lambdas below can pass its address to setup without capturing
// anything.
const uint32_t block = 512;
// Compares false with every bound, so a range check has to be written to reject it; a plain "less
// than 8000" would let it through.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// The two rows around 7999 show that a fraction does not lift a rate to the limit,
// BothBelow8kNamesTheSource fixes the order of the checks (source first), and 1e12 stands for a
// rate too large for a 32-bit integer, whose range ends near 4.3e9.
INSTANTIATE_TEST_SUITE_P (
    Calls, ConverterSetupErrors,
    ::testing::Values (
        SetupErrorCase { "SetupTwice",
                         [] (auto& src)
                         {
                             // Has to succeed: the expected message belongs to the second,
                             // identical call, and a failure here would not produce it.
                             src.setup (&block, nullptr, 2, 0, 0, 48000.0, 96000.0);
                             src.setup (&block, nullptr, 2, 0, 0, 48000.0, 96000.0);
                         },
                         "QVRSRC: can't call setup twice" },
        SetupErrorCase { "SourceBelow8k", [] (auto& src) { src.setup (&block, nullptr, 1, 0, 0, 7999.0, 96000.0); },
                         "QVRSRC: source Sr is out of bounds" },
        SetupErrorCase { "SourceJustBelow8k", [] (auto& src) { src.setup (&block, nullptr, 1, 0, 0, 7999.999, 96000.0); },
                         "QVRSRC: source Sr is out of bounds" },
        SetupErrorCase { "BothBelow8kNamesTheSource", [] (auto& src) { src.setup (&block, nullptr, 1, 0, 0, 7999.0, 100.0); },
                         "QVRSRC: source Sr is out of bounds" },
        SetupErrorCase { "SourceNotANumber", [] (auto& src) { src.setup (&block, nullptr, 1, 0, 0, notANumber, 96000.0); },
                         "QVRSRC: source Sr is out of bounds" },
        SetupErrorCase { "SourceBeyond32Bits", [] (auto& src) { src.setup (&block, nullptr, 1, 0, 0, 1e12, 96000.0); },
                         "QVRSRC: source Sr is out of bounds" },
        SetupErrorCase { "DestBelow8k", [] (auto& src) { src.setup (&block, nullptr, 1, 0, 0, 48000.0, 7000.0); },
                         "QVRSRC: dest Sr is out of bounds" },
        SetupErrorCase { "DestNotANumber", [] (auto& src) { src.setup (&block, nullptr, 1, 0, 0, 48000.0, notANumber); },
                         "QVRSRC: dest Sr is out of bounds" },
        SetupErrorCase { "DestInfinite",
                         [] (auto& src) { src.setup (&block, nullptr, 1, 0, 0, 48000.0, std::numeric_limits<double>::infinity()); },
                         "QVRSRC: dest Sr is out of bounds" },
        SetupErrorCase { "ProcessUnconfigured",
                         [] (auto& src)
                         {
                             // The buffers are big enough for a valid call at ratio 2, which
                             // leaves the absent setup as the reason for the throw.
                             QVRChannelBuffer<float> in (1, 16), out (1, 32);
                             uint32_t produced = 0;
                             src.processSrc (in, 16, out, &produced);
                         },
                         "QVRSRC: mSetupSuccess != true" },
        SetupErrorCase { "SourceLengthTooBig",
                         [] (auto& src)
                         {
                             src.setup (&block, nullptr, 1, 0, 0, 48000.0, 96000.0);
                             // 600 frames are allocated so that the 513 requested below exist in
                             // the buffer; what they exceed, by one, is the maximum source length
                             // of 512 given to setup.
                             QVRChannelBuffer<float> in (1, 600), out (1, 1200);
                             uint32_t produced = 0;
                             src.processSrc (in, 513, out, &produced);
                         },
                         "QVRSRC: sourceLength is too big" }),
    [] (const auto& info) { return info.param.name; });

struct StatusCase
{
    std::string name;
    // Whether setup gets a pointer to a length of 512 or null for the source; giveDest does the
    // same for the destination.
    bool giveSource;
    bool giveDest;
    double sourceRate;
    double destRate;
    uint32_t quality;
};

class ConverterSetupStatus : public ::testing::TestWithParam<StatusCase> {};

// These arguments are refused by return value, not by exception, so a caller has to check both.
// The second half shows that a refused setup counts as none: processing throws the same message as
// on a converter that was never configured.
TEST_P (ConverterSetupStatus, FailsWithStatusOneAndStaysUnconfigured)
{
    const auto& c = GetParam();
    QVRSRC<double> src;
    const uint32_t length = 512;
    EXPECT_EQ (src.setup (c.giveSource ? &length : nullptr, c.giveDest ? &length : nullptr, 1, c.quality, 0, c.sourceRate, c.destRate), 1);
    EXPECT_FALSE (src.getSetupSuccess());

    QVRChannelBuffer<float> in (1, 16), out (1, 64);
    uint32_t produced = 0;
    // EXPECT_THROW checks the type of an exception but not its text, hence the inner handler that
    // compares the message.
    EXPECT_THROW (
        {
            try
            {
                src.processSrc (in, 16, out, &produced);
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_STREQ (e.what(), "QVRSRC: mSetupSuccess != true");
                // Passes the exception on to EXPECT_THROW, which would otherwise report that
                // nothing was thrown.
                throw;
            }
        },
        std::runtime_error);
}

// Exactly one length must be given, and equal rates are no exemption although nothing is filtered
// there. The last row has valid lengths and rates and fails because of its quality, 8, at 16 kHz.
INSTANTIATE_TEST_SUITE_P (Cases, ConverterSetupStatus,
                          ::testing::Values (StatusCase { "BothLengths", true, true, 48000.0, 96000.0, 0 },
                                             StatusCase { "NeitherLength", false, false, 48000.0, 96000.0, 0 },
                                             StatusCase { "BothLengthsEqualRates", true, true, 48000.0, 48000.0, 0 },
                                             StatusCase { "NeitherLengthEqualRates", false, false, 48000.0, 48000.0, 0 },
                                             StatusCase { "NoTransitionBand", true, false, 16000.0, 32000.0, 8 }),
                          [] (const auto& info) { return info.param.name; });

// Fixes the order in which setup stores and checks: the channel count is in place before the
// source rate is checked, and the source rate before the destination rate is.
TEST (ConverterSetupErrors, RateErrorsComeAfterTheChannelCountIsStored)
{
    QVRSRC<double> src;
    EXPECT_THROW (src.setup (&block, nullptr, 3, 0, 0, 7999.0, 96000.0), std::runtime_error);
    EXPECT_EQ (src.getNumChannels(), 3u);
    // The failed call above does not count as a setup, so this one gets as far as storing 48000
    // before the destination rate of 10 stops it.
    EXPECT_THROW (src.setup (&block, nullptr, 3, 0, 0, 48000.0, 10.0), std::runtime_error);
    EXPECT_EQ (src.getSourceRate(), 48000.0);
}

TEST (ConverterSetupErrors, ARefusedSecondSetupLeavesTheConverterRunningAsBefore)
{
    // A second setup is refused before it stores anything: the running converter keeps its
    // channel count and frame counters, and converts exactly as a twin that never saw the call.
    QVRSRC<double> src, twin;
    // A fractional ratio is used because its source and destination positions carry over from call
    // to call and would show any disturbance.
    setUp (src, 2, 44100.0, 48000.0, 512);
    setUp (twin, 2, 44100.0, 48000.0, 512);
    const Channels first { noise (700, 1), noise (700, 2) };
    const auto a = convert (src, first, { 350 });
    const auto b = convert (twin, first, { 350 });
    // Establishes that both converters agree before the refused call; without it a later
    // difference could not be blamed on that call.
    ASSERT_EQ (a, b);

    // The channel count and both rates differ from the running configuration, so any of them
    // stored before the refusal would change the getters or the output below.
    EXPECT_THROW (src.setup (&block, nullptr, 6, 0, 0, 96000.0, 48000.0), std::runtime_error);
    EXPECT_EQ (src.getNumChannels(), 2u);
    EXPECT_EQ (src.getSourcePos(), twin.getSourcePos());
    EXPECT_EQ (src.getDestPos(), twin.getDestPos());

    // Converted without a reset, so the result depends on the ring contents and positions left by
    // the first run, and those must have survived as well.
    const Channels second { noise (900, 3), noise (900, 4) };
    EXPECT_EQ (convert (src, second, { 300 }), convert (twin, second, { 300 }));
}

//==============================================================================
// Equal rates.

TEST (ConverterEqualRates, CopiesTheBlock)
{
    // With equal rates there is no ring and no delay: output must equal input sample for sample,
    // whatever the block sizes, and the longest output is simply the longest input.
    QVRSRC<double> src;
    setUp (src, 2, 48000.0, 48000.0, 256);
    EXPECT_EQ (src.getConversion(), QVRSRC<double>::conversionNone);
    EXPECT_EQ (src.getMaxDestLength(), 256u);
    EXPECT_EQ (src.getSourceRing(), nullptr);

    const Channels input { noise (1000, 5), noise (1000, 6) };
    EXPECT_EQ (convert (src, input, { 256, 17, 100 }), input);
}

TEST (ConverterEqualRates, InPlaceLeavesTheBufferAsItIs)
{
    // With the same buffer as input and output there is nothing to move, but the frame count must
    // still be reported.
    QVRSRC<float> src;
    setUp (src, 1, 44100.0, 44100.0, 64);
    QVRChannelBuffer<float> buffer (1, 64);
    for (uint32_t i = 0; i < 64; ++i)
        buffer.getChannel (0)[i] = float (i);
    uint32_t produced = 0;
    src.processSrc (buffer, 40, buffer, &produced);
    EXPECT_EQ (produced, 40u);
    // Runs over all 64 frames, not just the 40 processed, so a write beyond the requested length
    // is caught too.
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ (buffer.getChannel (0)[i], float (i));
}

//==============================================================================
// The conversion paths against their formulas.

const std::vector<std::vector<uint32_t>> blockPatterns { { 512 }, { 37, 512, 1, 255, 100 }, { 1 } };

// Holds no state; it exists so that every typed test below runs once with float and once with
// double arithmetic inside the converter.
template <typename T>
class ConverterPaths : public ::testing::Test {};

using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE (ConverterPaths, SampleTypes);

TYPED_TEST (ConverterPaths, UpConversionIsZeroStuffingThenTheFilter)
{
    // y[i] = sum_k x[k] h[i - R - kR]: the stuffed input through h, one input frame late. The
    // converter never stuffs (one polyphase branch per output phase), so every ratio, an odd
    // number of channels and mono must match the stuffed formula.
    // A minimum-phase filter's branches are not symmetric, so nothing folds.
    struct Case { uint32_t channels; double from, to; uint32_t phase; };
    // Ratios 2, 3 and 4 with two, one and three channels, then ratio 2 again with a minimum-phase
    // filter.
    for (const Case& c : { Case { 2, 48000.0, 96000.0, 0 }, Case { 1, 48000.0, 144000.0, 0 }, Case { 3, 32000.0, 128000.0, 0 },
                           Case { 2, 48000.0, 96000.0, 1 } })
    {
        const auto R = (uint32_t) (c.to / c.from);
        // The same input is cut into different blocks, single frames included, and checked against
        // one formula, so output may not depend on where the cuts fall. The sizes must stay within
        // the 512 frames given to setup, or processSrc throws.
        for (const auto& blocks : blockPatterns)
        {
            QVRSRC<TypeParam> src;
            setUp (src, c.channels, c.from, c.to, 512, c.phase);
            // The taps come from the converter under test, so this checks how the filter is
            // applied and not how it was designed.
            const auto h = naturalFilter (src);
            Channels input;
            for (uint32_t channel = 0; channel < c.channels; ++channel)
                input.push_back (noise (3000, 7 + channel));
            const auto output = convert (src, input, blocks);

            // Each input frame yields exactly R output frames in total, 3000 becoming 6000 at
            // ratio 2; nothing is held back at the end.
            ASSERT_EQ (output[0].size(), input[0].size() * R);
            for (size_t channel = 0; channel < c.channels; ++channel)
                for (size_t i = 0; i < output[channel].size(); ++i)
                {
                    long double expected = 0;
                    // The bound keeps the unsigned index i - R - k * R from wrapping below zero.
                    // With R = 2, frame 5 sums x[0] h[3] + x[1] h[1], while frames 0 and 1 have no
                    // terms and must be zero: that is the one-frame delay.
                    for (size_t k = 0; k * R + R <= i; ++k)
                        if (i - R - k * R < h.size())
                            expected += (long double) input[channel][k] * h[i - R - k * R];
                    ASSERT_NEAR (output[channel][i], (double) expected, outputTolerance<TypeParam>)
                        << "ratio " << R << " phase mode " << c.phase << " channel " << channel << " frame " << i << " first block " << blocks[0];
                }
        }
    }
}

TYPED_TEST (ConverterPaths, DownConversionIsTheFilterThenDecimation)
{
    // y[i] = sum_k x[k] h[(i + 1)D - k] over the taps h[1] .. h[P - 1]: the window's outermost
    // tap h[0] would need the input frame after the newest one buffered, so it is not applied.
    // The converter folds symmetric phases and gives the phase that lost that tap's mirror image
    // a correlation of its own; ratio 4 mixes folded, split and plain phases, and a
    // minimum-phase filter folds nothing.
    struct Case { uint32_t channels; double from, to; uint32_t phase; };
    for (const Case& c : { Case { 3, 96000.0, 48000.0, 0 }, Case { 1, 192000.0, 48000.0, 0 },
                           Case { 2, 96000.0, 48000.0, 1 } })
    {
        const auto D = (uint32_t) (c.from / c.to);
        for (const auto& blocks : blockPatterns)
        {
            QVRSRC<TypeParam> src;
            setUp (src, c.channels, c.from, c.to, 1024, c.phase);
            const auto h = naturalFilter (src);
            Channels input;
            for (uint32_t channel = 0; channel < c.channels; ++channel)
                input.push_back (noise (4000, 9 + channel));
            const auto output = convert (src, input, blocks);

            // 4000 input frames give 2000 at ratio 2 and 1000 at ratio 4, even when they arrive
            // one at a time and a single call cannot complete an output frame every time.
            ASSERT_EQ (output[0].size(), input[0].size() / D);
            for (size_t channel = 0; channel < c.channels; ++channel)
                for (size_t i = 0; i < output[channel].size(); ++i)
                {
                    long double expected = 0;
                    // The second condition stops at input frame 0; earlier frames are the priming
                    // zeros and add nothing. With D = 2, output 0 is x[1] h[1] + x[0] h[2]. The
                    // newest frame used, (i + 1) * D - 1, stays inside the input because output
                    // has size / D frames.
                    for (size_t t = 1; t < h.size() && t <= (i + 1) * D; ++t)
                        expected += (long double) input[channel][(i + 1) * D - t] * h[t];
                    ASSERT_NEAR (output[channel][i], (double) expected, outputTolerance<TypeParam>)
                        << "ratio " << D << " phase mode " << c.phase << " channel " << channel << " frame " << i
                        << " first block " << blocks[0];
                }
        }
    }
}

// The ring starts with P frames. An even block of n adds n and its n / 2 outputs use up two each,
// so the fill must be back at P after every call; a drift would sooner or later overrun or starve
// the ring.
TYPED_TEST (ConverterPaths, EvenBlocksHalveExactlyAndKeepTheFilterLengthBuffered)
{
    QVRSRC<TypeParam> src;
    setUp (src, 2, 96000.0, 48000.0, 1024);
    QVRChannelBuffer<float> in (2, 1024), out (2, src.getDestBufferLength());
    for (uint32_t n : { 1024u, 2u, 600u, 1024u, 88u })
    {
        uint32_t produced = 0;
        src.processSrc (in, n, out, &produced);
        EXPECT_EQ (produced, n / 2);
        EXPECT_EQ (src.getSourceRing()->getFill(), src.getNumTaps());
    }
}

/** Output m of a fractional L/M conversion: sum over ring frames j of r[j] f[jL - mM], with
    r the input after P / L priming zeros and f the stored (reversed) filter, all P taps. */
template <typename T>
Signal fractionalReference (const QVRSRC<T>& src, const Signal& x, size_t outputs)
{
    // Signed 64-bit throughout, so that the differences and products below can neither wrap around
    // nor overflow.
    const int64_t L = src.getUpFactor(), M = src.getDownFactor(), P = src.getNumTaps();
    // Number of zeros ahead of the input in the ring: input frame 0 is ring frame `history`, which
    // is 130 for 44.1 to 48 kHz at quality 0.
    const int64_t history = src.getHistoryLength();
    const auto& f = src.getFilter();
    Signal y (outputs);
    for (size_t m = 0; m < outputs; ++m)
    {
        long double sum = 0;
        // The first ring frame at or after position mM / L, rounded up in integers. For L = 160, M
        // = 147 and m = 1 it is (147 + 159) / 160 = 1, so the sum starts at tap 160 - 147 = 13 and
        // goes on in steps of 160.
        const int64_t first = (int64_t (m) * M + L - 1) / L;
        for (int64_t j = first; j * L - int64_t (m) * M < P; ++j)
            if (j >= history && j - history < int64_t (x.size()))
                sum += (long double) x[size_t (j - history)] * (long double) f[size_t (j * L - int64_t (m) * M)];
        // Rounded to float once, as the converter's own output samples are, so that the comparison
        // is between values of the same precision.
        y[m] = (float) sum;
    }
    return y;
}

TYPED_TEST (ConverterPaths, FractionalConversionIsThePolyphaseFilter)
{
    // Quality 7 (100 dB) has outer taps large enough to matter at float precision: every branch
    // must use all of its taps, ceil((P - u) / L) of them.
    for (const uint32_t quality : { 0u, 7u })
    for (const auto& [source, dest] : { std::pair { 44100.0, 48000.0 }, std::pair { 48000.0, 44100.0 } })
        for (const auto& blocks : { std::vector<uint32_t> { 512 }, std::vector<uint32_t> { 129, 1, 512, 77 } })
        {
            QVRSRC<TypeParam> src;
            const uint32_t maxSource = 512;
            ASSERT_EQ (src.setup (&maxSource, nullptr, 2, quality, 0, source, dest), 0);
            const Channels input { noise (4000, 12), noise (4000, 13) };
            const auto output = convert (src, input, blocks);

            // All input up to the last complete window has come out.
            const double expectedCount = (input[0].size() + src.getHistoryLength()) * dest / source
                                         - double (src.getNumTaps()) / src.getDownFactor();
            // For 44.1 to 48 kHz at quality 0 this is 4130 x 160 / 147 - 20875 / 147, about 4353.2
            // frames. The real count is a whole number, hence the tolerance of one frame.
            EXPECT_NEAR (double (output[0].size()), expectedCount, 1.0);

            for (size_t c = 0; c < 2; ++c)
            {
                // The reference is as long as the actual output, so a wrong frame count is caught
                // by the check above and not by this comparison.
                const auto expected = fractionalReference (src, input[c], output[c].size());
                for (size_t m = 0; m < expected.size(); ++m)
                    ASSERT_NEAR (output[c][m], expected[m], outputTolerance<TypeParam>)
                        << "quality " << quality << ", " << source << " -> " << dest << " channel " << c << " frame " << m;
            }
        }
}

TYPED_TEST (ConverterPaths, TellBeforehandHowManyFramesTheirNextCallWrites)
{
    // The engine holder asks how long an oversampled engine's block would have been for a
    // block it leaves out: the answer must be the call's own count on every path, whatever
    // the ring holds, and asking must change nothing.
    for (const auto& [source, dest] : { std::pair { 48000.0, 96000.0 }, std::pair { 96000.0, 48000.0 },
                                        std::pair { 44100.0, 48000.0 }, std::pair { 48000.0, 44100.0 },
                                        std::pair { 48000.0, 48000.0 } })
    {
        QVRSRC<TypeParam> src;
        // A converter that is not set up would write nothing, so it answers zero; unlike
        // processSrc, it does not throw.
        EXPECT_EQ (src.getDestLengthFor (64), 0u) << "unconfigured";
        setUp (src, 2, source, dest, 512);
        // The larger of the two lengths, so that the buffer holds the longest output on the
        // equal-rates path too.
        QVRChannelBuffer<float> in (2, 512), out (2, std::max (src.getDestBufferLength(), src.getMaxDestLength()));
        const Signal x = noise (512, 23);
        for (uint32_t c = 0; c < 2; ++c)
            std::copy (x.begin(), x.end(), in.getChannel (c));

        uint64_t read = 0, written = 0;
        // Odd and even sizes are mixed so that calls start with the ring and the output phase in
        // different states; a prediction made from the block length alone would then be wrong on
        // some paths.
        for (const uint32_t n : { 512u, 1u, 129u, 77u, 300u, 512u, 2u, 3u, 511u, 256u })
        {
            const uint32_t predicted = src.getDestLengthFor (n);
            // Asked twice before processing: a query that moved any state could give a different
            // second answer or spoil the count that follows.
            EXPECT_EQ (src.getDestLengthFor (n), predicted);
            uint32_t produced = 0;
            src.processSrc (in, n, out, &produced);
            EXPECT_EQ (produced, predicted) << source << " -> " << dest << " after " << read << " frames, block of " << n;
            read += n;
            written += produced;
        }

        // Up by 2 and equal rates write the ratio's frames for every frame read.
        if (dest == 2.0 * source || dest == source)
        {
            // The ten blocks add up to 2303 frames, so 4606 must come out at ratio 2 and 2303 at
            // equal rates. The cast is exact because the ratio is 2 or 1 here.
            EXPECT_EQ (written, read * (uint64_t) (dest / source));
        }
    }
}

// One second is 48000 = 300 x 160 output frames and 44100 = 300 x 147 input frames, so taking a
// whole second off both positions leaves the filter phase as it was. Without such a fold the
// 32-bit positions would grow with running time.
TEST (ConverterFractional, FoldsBothCountersBackAfterOneSecondInTheSameCall)
{
    QVRSRC<double> src;
    setUp (src, 1, 44100.0, 48000.0, 512);
    EXPECT_EQ (src.getUpFactor(), 160u);
    EXPECT_EQ (src.getDownFactor(), 147u);

    // Longer than one second of input (44100 frames) and shorter than two, so that exactly one
    // fold is due.
    const Signal x = noise (46000, 14);
    QVRChannelBuffer<float> in (1, 512), out (1, src.getDestBufferLength());
    Signal output;
    int folds = 0;
    for (size_t position = 0; position < x.size(); position += 512)
    {
        // 46000 is not a multiple of 512; the last block has 432 frames.
        const auto n = static_cast<uint32_t> (std::min<size_t> (512, x.size() - position));
        std::copy_n (x.begin() + long (position), n, in.getChannel (0));
        const uint32_t destBefore = src.getDestPos();
        uint32_t produced = 0;
        src.processSrc (in, n, out, &produced);
        output.insert (output.end(), out.getChannel (0), out.getChannel (0) + produced);

        // A position of exactly 48000 is left alone; the fold comes when it goes beyond, and
        // within the same call, so the caller does not see a larger value.
        if (destBefore + produced > 48000)
        {
            ++folds;
            EXPECT_EQ (src.getDestPos(), destBefore + produced - 48000);
        }
        // The first input frame of the next output: ceil(mDestPos x M / L).
        EXPECT_EQ (src.getSourcePos(), (uint64_t (src.getDestPos()) * 147 + 159) / 160);
    }
    EXPECT_EQ (folds, 1);

    // Compares the whole output, across the fold, with a reference that counts on without folding:
    // any slip in phase or position would show from that frame on.
    const auto expected = fractionalReference (src, x, output.size());
    for (size_t m = 0; m < output.size(); ++m)
        ASSERT_NEAR (output[m], expected[m], outputTolerance<double>) << "frame " << m;
}

//==============================================================================
// Latency.

size_t peakIndex (const Signal& x)
{
    // Index of the largest magnitude, the first one on a tie; the sign is ignored.
    return size_t (std::max_element (x.begin(), x.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }) - x.begin());
}

TEST (ConverterLatency, UpConversionPeaksOneInputFrameAfterItsReportedLatency)
{
    // 2KR + 1 = 261 taps, K = 65, R = 2: the peak at KR + R = 132, the report KR = 130.
    QVRSRC<double> src;
    setUp (src, 1, 44100.0, 88200.0, 512);
    // An impulse at frame 0 brings out the filter itself: the up-conversion formula reduces to
    // y[i] = h[i - 2], so the centre tap h[130] appears at frame 132.
    const auto output = convert (src, { impulse (1024, 0) }, { 512 });
    EXPECT_EQ (peakIndex (output[0]), 132u);
    EXPECT_EQ (src.getLatency(), 130.0);
}

TEST (ConverterLatency, DownConversionPeaksOneOutputFrameBeforeItsReportedLatency)
{
    // 2KD + 1 = 261 taps, K = 65, D = 2: the peak at K - 1 = 64, the report K = 65.
    QVRSRC<double> src;
    setUp (src, 1, 88200.0, 44100.0, 1024);
    // For an impulse at frame 0 the down-conversion formula reduces to y[i] = h[2 (i + 1)], and
    // the centre tap h[130] appears at i = 64.
    const auto output = convert (src, { impulse (2048, 0) }, { 1024 });
    EXPECT_EQ (peakIndex (output[0]), 64u);
    EXPECT_EQ (src.getLatency(), 65.0);
}

struct RoundTripCase
{
    double rate;
    // Block sizes for the way up; the way down runs in blocks of 1024 in every case.
    std::vector<uint32_t> blocks;
    double latency;
};

class ConverterRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P (ConverterRoundTrip, DelaysByTheSumOfTheReportedLatencies)
{
    // Up by 2 and back down, as the engine holder runs them: a signal inside the pass band comes
    // back as itself, delayed by up latency / 2 + down latency host frames exactly.
    const auto& c = GetParam();
    QVRSRC<double> up, down;
    // The second converter must accept twice the block of the first, since each 512 host frames
    // become 1024 between them.
    setUp (up, 2, c.rate, 2 * c.rate, 512);
    setUp (down, 2, 2 * c.rate, c.rate, 1024);
    // The up converter reports frames at the doubled rate, hence the half: 130 / 2 + 65 = 130 at
    // 44.1 kHz. Going up peaks one host frame later than reported and coming down one host frame
    // earlier, so the two offsets cancel and the plain sum is exact.
    const double reported = up.getLatency() / 2 + down.getLatency();
    EXPECT_EQ (reported, c.latency);

    // Tones spread over the pass band (below 17 kHz), with unrelated phases.
    constexpr size_t length = 8192;
    // Starts at zero because the tones are added into it below.
    Channels input (2, Signal (length, 0.0f));
    for (size_t c2 = 0; c2 < 2; ++c2)
        for (int k = 1; k <= 12; ++k)
        {
            // The highest tone is 12 x 1300 + 70 = 15670 Hz, and twelve tones of 0.08 sum to at
            // most 0.96. The 70 Hz offset gives the two channels different content, so swapped
            // channels would fail.
            const auto t = tone (length, (1300.0 * k + 70.0 * c2) / c.rate, 0.08, 0.7 * k);
            for (size_t i = 0; i < length; ++i)
                input[c2][i] += t[i];
        }

    const auto oversampled = convert (up, input, c.blocks);
    const auto output = convert (down, oversampled, { 1024 });
    ASSERT_EQ (output[0].size(), length);

    // A whole number at each of the tested rates, so the cast loses nothing, and far below 2000,
    // so i - delay in the loop cannot wrap.
    const auto delay = static_cast<size_t> (reported);
    constexpr double roundTripTolerance = 1e-5; // pass-band ripple of two 132 dB filters, float rounding
    for (size_t c2 = 0; c2 < 2; ++c2)
        for (size_t i = 2000; i < length; ++i) // past the start-up transient of the filters
            ASSERT_NEAR (output[c2][i], input[c2][i - delay], roundTripTolerance) << "channel " << c2 << " frame " << i;
}

INSTANTIATE_TEST_SUITE_P (Rates, ConverterRoundTrip,
                          ::testing::Values (RoundTripCase { 48000.0, { 512 }, 84.0 },
                                             RoundTripCase { 44100.0, { 512 }, 130.0 },
                                             RoundTripCase { 44100.0, { 100, 333, 1, 512 }, 130.0 },
                                             RoundTripCase { 96000.0, { 479 }, 66.0 }));

//==============================================================================
// Reset.

template <typename T>
void expectResetEqualsFresh (double sourceRate, double destRate, uint32_t maxSource, const std::vector<uint32_t>& blocks)
{
    // Everything the converter carries across calls goes back to the just-configured state,
    // including the buffered frames a previous lap left in the ring's storage.
    QVRSRC<T> used, fresh;
    // The rates must differ, because the fill check below dereferences the source ring and equal
    // rates have none.
    setUp (used, 2, sourceRate, destRate, maxSource);
    setUp (fresh, 2, sourceRate, destRate, maxSource);
    // Run for its effect on the converter: 5000 frames of other noise fill the ring and move the
    // positions, and the output is dropped.
    convert (used, Channels { noise (5000, 15), noise (5000, 16) }, blocks);
    used.reset();
    EXPECT_EQ (used.getSourcePos(), 0u);
    EXPECT_EQ (used.getDestPos(), 0u);
    EXPECT_EQ (used.getSourceRing()->getFill(), used.getHistoryLength());

    // Compared for exact equality: after a reset both converters do the same arithmetic on the
    // same data, so even a last-bit difference means that some state was kept.
    const Channels input { noise (3000, 17), noise (3000, 18) };
    EXPECT_EQ (convert (used, input, blocks), convert (fresh, input, blocks)) << sourceRate << " -> " << destRate;
}

TYPED_TEST (ConverterPaths, ResetMatchesAFreshConverter)
{
    // One integer ratio up, one down with whole and with uneven blocks, and a fractional ratio,
    // whose two positions also have to return to zero.
    expectResetEqualsFresh<TypeParam> (44100.0, 88200.0, 512, { 512 });
    expectResetEqualsFresh<TypeParam> (96000.0, 48000.0, 1024, { 1024 });
    expectResetEqualsFresh<TypeParam> (96000.0, 48000.0, 1024, { 1000, 24 });
    expectResetEqualsFresh<TypeParam> (44100.0, 48000.0, 512, { 512 });
}

TEST (ConverterReset, FirstCallAfterSetupOrResetDoublesTheBlock)
{
    QVRSRC<double> src;
    setUp (src, 2, 44100.0, 88200.0, 512);
    QVRChannelBuffer<float> in (2, 512), out (2, src.getDestBufferLength());
    uint32_t produced = 0;
    src.processSrc (in, 512, out, &produced);
    EXPECT_EQ (produced, 1024u);
    src.processSrc (in, 300, out, &produced);
    EXPECT_EQ (produced, 600u);
    src.reset();
    // A full 1024 frames again and not fewer: reset restores the priming frames, so the filter has
    // its history at once and the caller gets a fixed two frames out for each one in.
    src.processSrc (in, 512, out, &produced);
    EXPECT_EQ (produced, 1024u);
    // Back at the history length ceil(261 / 2) = 131, since the call used up as many frames as it
    // was given.
    EXPECT_EQ (src.getSourceRing()->getFill(), 131u);
}

//==============================================================================
// Channels.

TYPED_TEST (ConverterPaths, MonoConverterFillsAStereoOutExceptWhenGoingUp)
{
    // One channel of input for mono converters whose output has two channels, prefilled with a
    // marker that shows which channels get written.
    const Signal x = noise (2048, 19);
    constexpr float untouched = 7.0f;

    QVRSRC<TypeParam> up;
    setUp (up, 1, 48000.0, 96000.0, 512);
    const auto upOut = convert (up, { x }, { 512 }, 2, untouched);
    // Going up, a mono converter writes its own channel and leaves the second as the caller had
    // it, so a caller wanting stereo has to copy it there.
    EXPECT_TRUE (std::all_of (upOut[1].begin(), upOut[1].end(), [] (float v) { return v == untouched; }));

    QVRSRC<TypeParam> down;
    setUp (down, 1, 96000.0, 48000.0, 1024);
    const auto downOut = convert (down, { x }, { 1024 }, 2, untouched);
    // Going down, the same frames go to both channels, bit for bit; the fractional path below
    // behaves likewise.
    EXPECT_EQ (downOut[0], downOut[1]);

    QVRSRC<TypeParam> fractional;
    setUp (fractional, 1, 44100.0, 48000.0, 512);
    const auto fractionalOut = convert (fractional, { x }, { 512 }, 2, untouched);
    EXPECT_EQ (fractionalOut[0], fractionalOut[1]);
}

TEST (ConverterChannels, ConvertsBetweenViewsAsTheEngineHolderPassesThem)
{
    // The holder hands over views of the main channels of buffers that also hold a side chain.
    QVRSRC<double> viewed, owned;
    // Both converters are configured alike, and just the buffers differ: one works through views,
    // the other on separate two-channel signals.
    setUp (viewed, 2, 48000.0, 96000.0, 512);
    setUp (owned, 2, 48000.0, 96000.0, 512);

    QVRChannelBuffer<float> hostInput (3, 512), oversampled (3, 1024);
    QVRChannelBuffer<float> hostMain, oversampledMain;
    // A view shares the storage of the buffer it is made from: samples written to hostInput are
    // read through hostMain, and the result is looked up in oversampled itself.
    hostMain.makeView (hostInput, 0, 2);
    oversampledMain.makeView (oversampled, 0, 2);
    const Channels input { noise (512, 23), noise (512, 24) };
    for (uint32_t c = 0; c < 2; ++c)
        std::copy (input[c].begin(), input[c].end(), hostInput.getChannel (c));
    // Two different constants in the third channels: 0.25 would disturb the main output if it were
    // read as input, and 0.75 would not survive if the converter wrote beyond its two channels.
    std::fill_n (hostInput.getChannel (2), 512, 0.25f);
    std::fill_n (oversampled.getChannel (2), 1024, 0.75f);

    uint32_t produced = 0;
    viewed.processSrc (hostMain, 512, oversampledMain, &produced);
    ASSERT_EQ (produced, 1024u);

    const auto expected = convert (owned, input, { 512 });
    for (uint32_t c = 0; c < 2; ++c)
        EXPECT_TRUE (std::equal (expected[c].begin(), expected[c].end(), oversampled.getChannel (c))) << "channel " << c;
    EXPECT_TRUE (std::all_of (oversampled.getChannel (2), oversampled.getChannel (2) + 1024, [] (float v) { return v == 0.75f; }));
}

//==============================================================================
// Silence detection of the float variant.

TEST (ConverterChannels, ConvertsInPlaceAndFromAMonoBlockAsFromSeparateCopies)
{
    // The integer paths read the caller's block without copying it where they may: never when
    // the output overwrites it (in place), and a mono block feeds every channel of the converter.
    struct Case { double from, to; uint32_t block; };
    for (const Case& c : { Case { 48000.0, 96000.0, 512 }, Case { 96000.0, 48000.0, 1024 } })
    {
        // One converter for each way of passing the data, since each carries its own ring and they
        // could not share one without affecting each other.
        QVRSRC<double> inPlace, separate, fromMono, fromDuplicate;
        for (auto* src : { &inPlace, &separate, &fromMono, &fromDuplicate })
            setUp (*src, 2, c.from, c.to, c.block);
        // Three blocks, so that from the second one on the filter also needs frames of an earlier
        // block, which in place have already been overwritten by output.
        const Channels input { noise (3 * c.block, 41), noise (3 * c.block, 42) };
        const auto expected = convert (separate, input, { c.block });
        const auto mono = convert (fromMono, { input[0] }, { c.block }, 2);
        const auto duplicate = convert (fromDuplicate, { input[0], input[0] }, { c.block });

        // Must hold the input block and the output, whichever is longer: 1026 frames going up,
        // 1024 coming down.
        QVRChannelBuffer<float> buffer (2, std::max (c.block, inPlace.getDestBufferLength()));
        Channels got (2);
        for (uint32_t position = 0; position < 3 * c.block; position += c.block)
        {
            // Both channels are refilled for every block because the previous call left its output
            // in them.
            for (uint32_t ch = 0; ch < 2; ++ch)
                std::copy_n (input[ch].begin() + position, c.block, buffer.getChannel (ch));
            uint32_t produced = 0;
            inPlace.processSrc (buffer, c.block, buffer, &produced);
            for (uint32_t ch = 0; ch < 2; ++ch)
                got[ch].insert (got[ch].end(), buffer.getChannel (ch), buffer.getChannel (ch) + produced);
        }
        for (uint32_t ch = 0; ch < 2; ++ch)
        {
            // Exact equality, as the way the samples are handed over may not change the
            // arithmetic.
            EXPECT_EQ (got[ch], expected[ch]) << "in place, from " << c.from << " channel " << ch;
            EXPECT_EQ (mono[ch], duplicate[ch]) << "mono block, from " << c.from << " channel " << ch;
        }
    }
}

TEST (ConverterSilence, SkipsTheFilterOnceZerosCoverTheRing)
{
    QVRSRC<float> src;
    setUp (src, 2, 48000.0, 96000.0, 512);
    QVRChannelBuffer<float> in (2, 512), out (2, src.getDestBufferLength());
    uint32_t produced = 0;

    // Processes one block that is zero except perhaps for the first sample of the second channel,
    // and returns whether the converter took it as silent. It relies on the input buffer being
    // zero from its construction.
    auto run = [&] (float firstSample)
    {
        in.getChannel (1)[0] = firstSample;
        // Filled with 5 so that a skipped filter still has to write its zeros; leftovers of an
        // earlier call cannot pass for silence.
        for (uint32_t c = 0; c < 2; ++c)
            std::fill_n (out.getChannel (c), out.getNumSamples(), 5.0f);
        src.processSrc (in, 512, out, &produced);
        EXPECT_EQ (produced, 1024u);
        return src.isSilent();
    };
    auto outputIsZero = [&]
    {
        return std::all_of (out.getChannel (0), out.getChannel (0) + produced, [] (float v) { return v == 0.0f; })
               && std::all_of (out.getChannel (1), out.getChannel (1) + produced, [] (float v) { return v == 0.0f; });
    };

    // The priming zeros count: the first block of zeros is silent at once.
    EXPECT_TRUE (run (0.0f));
    EXPECT_TRUE (outputIsZero());

    // One non-zero sample, on any channel, ends it in the same call.
    EXPECT_FALSE (run (0.5f));
    // The flag alone is not enough: the sample has to have gone through the filter and reached the
    // output.
    EXPECT_FALSE (outputIsZero());

    // The ring holds 85 + 512 frames: one block of zeros does not cover them, two do.
    EXPECT_FALSE (run (0.0f));
    // Zeros are counted by whole blocks, so those following the 0.5 in its own block do not help:
    // the count is 512 after the first zero block, short of the 597 frames the ring holds, and
    // 1024 after this one.
    EXPECT_TRUE (run (0.0f));
    EXPECT_TRUE (outputIsZero());
    EXPECT_TRUE (run (0.0f));

    // The priming zeros count again after a reset, so a single block of zeros is enough, as it was
    // at the start.
    src.reset();
    EXPECT_TRUE (run (0.0f));
}

TEST (ConverterSilence, DoubleVariantNeverSkips)
{
    QVRSRC<double> src;
    setUp (src, 1, 48000.0, 96000.0, 512);
    QVRChannelBuffer<float> in (1, 512), out (1, src.getDestBufferLength());
    uint32_t produced = 0;
    // Three blocks are 1536 frames of zeros, well over the 597 after which the float variant skips
    // at these rates; the double variant filters them all the same.
    for (int i = 0; i < 3; ++i)
    {
        src.processSrc (in, 512, out, &produced);
        EXPECT_FALSE (src.isSilent());
    }
}

TEST (ConverterSilence, SilentMonoDownConversionClearsEveryChannelItWouldWrite)
{
    // A mono down-converter writes its frames to every channel of out; a silent block must clear
    // the same channels, not leave the second one as it was.
    QVRSRC<float> src;
    setUp (src, 1, 96000.0, 48000.0, 1024);
    // Both output channels start at 7, so a second channel left out by the silent path would keep
    // that value and fail below.
    const auto output = convert (src, { Signal (4096, 0.0f) }, { 1024 }, 2, 7.0f);
    // Makes sure that the zeros checked next come from the skipping path and not from filtering
    // silence.
    EXPECT_TRUE (src.isSilent());
    for (size_t c = 0; c < 2; ++c)
        EXPECT_TRUE (std::all_of (output[c].begin(), output[c].end(), [] (float v) { return v == 0.0f; })) << "channel " << c;
}
}
