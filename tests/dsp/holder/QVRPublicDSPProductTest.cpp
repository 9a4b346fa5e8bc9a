// The holder with the product's engine: the latency it reports in both modes, and null tests
// with the filter and the limiter off (the engine then only delays by its two look-aheads).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HolderTestSupport.h"

using namespace holder_test;

namespace
{
constexpr uint32_t filterTypeIndex = 1;
constexpr float filterOff = 3.0f;
constexpr uint32_t limiterOnOffIndex = 6;
constexpr double hostRateNullTolerance = 1e-7; // float to double and back, nothing else
constexpr double converterTolerance = 1e-5;    // pass-band ripple of the two converters, float rounding

/** The look-ahead at a rate: rate x 128 / 44100, rounded half away from zero. */
uint32_t lookAhead (double rate)
{
    return (uint32_t) std::lround (rate * 128.0 / 44100.0);
}

struct ProductLatencyCase
{
    const char* name;
    double rate;
    uint32_t hostRateLatency;   ///< 2 look-aheads at the host rate
    uint32_t hqLatency;         ///< 2 look-aheads at twice the rate, halved, plus the converters
};

class ProductLatency : public ::testing::TestWithParam<ProductLatencyCase> {};

TEST_P (ProductLatency, ReportsTheEnginesLookAheadsAndTheConverters)
{
    const auto& c = GetParam();
    ASSERT_EQ (c.hostRateLatency, 2 * lookAhead (c.rate));

    QVRPublicDSP normal (makeConfig (c.rate, 512), false);
    QVRPublicDSP hq (makeConfig (c.rate, 512), true);
    EXPECT_EQ (normal.getActiveLatency(), c.hostRateLatency);
    EXPECT_EQ (hq.getActiveLatency(), c.hqLatency);
    EXPECT_EQ (normal.getMaxLatency(), c.hqLatency);
    EXPECT_EQ (hq.getMaxLatency(), c.hqLatency);
}

INSTANTIATE_TEST_SUITE_P (Rates, ProductLatency, ::testing::Values (
    // 139 x 2 = 278; 279 x 2 = 558 at 96 kHz, 558 / 2 + 84 = 363.
    ProductLatencyCase { "At48kHz", 48000.0, 278, 363 },
    // 128 x 2 = 256; 256 x 2 = 512 at 88.2 kHz, 512 / 2 + 130 = 386.
    ProductLatencyCase { "At44k1Hz", 44100.0, 256, 386 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct ProductNullCase
{
    const char* name;
    double rate;
    bool hq;
    std::vector<uint32_t> blocks;
};

class ProductNull : public ::testing::TestWithParam<ProductNullCase> {};

TEST_P (ProductNull, WithFilterAndLimiterOffTheOutputIsTheInputDelayedByTheReportedLatency)
{
    const auto& c = GetParam();
    QVRPublicDSP holder (makeConfig (c.rate, 512), c.hq);
    const uint32_t latency = holder.getActiveLatency();

    std::vector<float> values (kNumParameters);
    for (size_t i = 0; i < kNumParameters; ++i)
        values[i] = kDSPParameterSpecTable[i].defaultValue;
    values[filterTypeIndex] = filterOff;
    values[limiterOnOffIndex] = 0.0f;
    values[QVRPublicDSP::hqModeIndex] = c.hq ? 1.0f : 0.0f;

    // Tones spread over the converters' pass band, one set per channel.
    const size_t length = 12000;
    Channels x (2, Signal (length, 0.0f));
    for (size_t ch = 0; ch < 2; ++ch)
        for (int k = 1; k <= 10; ++k)
        {
            const auto t = tone (length, (1500.0 * k + 90.0 * (double) ch) / c.rate, 0.07, 0.4 * k);
            for (size_t i = 0; i < length; ++i)
                x[ch][i] += t[i];
        }

    HostRunner runner (holder);
    const auto y = runner.run (x, c.blocks, [&] (size_t) {
        for (uint32_t i = 0; i < kNumParameters; ++i)
            holder.setParameter (i, values[i]);
    });

    ASSERT_EQ (holder.isHqActive(), c.hq);
    const size_t settled = c.hq ? 3000 : latency;
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = settled; i < length; ++i)
            ASSERT_NEAR (y[ch][i], x[ch][i - latency], c.hq ? converterTolerance : hostRateNullTolerance)
                << "channel " << ch << " sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Modes, ProductNull, ::testing::Values (
    ProductNullCase { "HostRate48kHz", 48000.0, false, { 512 } },
    ProductNullCase { "HostRate44k1HzSplitBlocks", 44100.0, false, { 100, 333, 1, 512 } },
    ProductNullCase { "Hq48kHz", 48000.0, true, { 512 } },
    ProductNullCase { "Hq44k1HzOddBlocks", 44100.0, true, { 7, 480 } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (QVRPublicDSPProduct, MasterOffGivesTheDryInputDelayedByTheActiveLatencyInBothModes)
{
    for (const bool hq : { false, true })
    {
        QVRPublicDSP holder (makeConfig (48000.0, 512), hq);
        holder.setParameter (QVRPublicDSP::masterOnOffIndex, 0.0f);
        holder.setParameter (QVRPublicDSP::hqModeIndex, hq ? 1.0f : 0.0f);
        HostRunner runner (holder);
        const Signal x = noise (4000, 21, 0.9f);
        const auto y = runner.run ({ x, x }, { 512 });
        const uint32_t latency = holder.getActiveLatency();
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ (y[1][i], i < latency ? 0.0f : x[i - latency]) << "sample " << i;
    }
}
} // namespace
