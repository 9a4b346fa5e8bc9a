// The holder's quiet shortcuts (a limiter stage with nothing to limit, and silent blocks left out
// once the whole path is at rest) against the same holder with them turned off: long runs of the
// product's engine with silence, sound, parameter moves, quality switches, meters, transport and
// resets at chosen moments must come out with the same bits, block for block, with the same
// latency and the same meter data, while the shortcuts do leave blocks out.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "HolderTestSupport.h"
#include "dsp/AtomicFIFODataStore.h"
#include "dsp/MeterMessaging.h"

using namespace holder_test;

namespace
{
constexpr uint32_t filterType = 1, filterFreq = 2, filterSlope = 3, filterResonance = 4, limiterOnOff = 6,
                   threshold = 7, colour = 8, outputGain = 9, masterMix = 10, stereoLink = 12;

/** What the input carries from `from` to `to` seconds: noise of the given peak level, a tone, or
    NaNs. Everything else is exact silence. */
struct Sound
{
    enum Kind { noise, tone, notANumber };
    double from, to;
    float level = 0.5f;
    Kind kind = noise;
};

/** A change made to both holders before the block that contains `at` seconds. */
struct Event
{
    double at;
    std::function<void (QVRPublicDSP&)> apply;
};

Event set (double at, uint32_t index, float value)
{
    return { at, [index, value] (QVRPublicDSP& holder) { holder.setParameter (index, value); } };
}

Event playing (double at, bool isPlaying)
{
    return { at, [isPlaying] (QVRPublicDSP& holder) { holder.setIsPlaying (isPlaying); } };
}

Event resetAt (double at)
{
    return { at, [] (QVRPublicDSP& holder) { holder.reset(); } };
}

/** Bursts of noise of 0.2 to 0.5 s, 5 to 14 s of exact silence between them. */
std::vector<Sound> hqBursts()
{
    return { { 0.0, 0.3 }, { 6.3, 6.7, 0.9f }, { 20.7, 20.9 }, { 25.9, 26.4, 0.2f, Sound::tone }, { 33.0, 33.5 } };
}

/** "HQ Mode" and a limiter far from rest when silence starts: the threshold at its lowest
    (-36 dB), the input trim at +30 dB, and +12 dB out through the given gain (the engine's
    "Output Gain" or the holder's output trim). */
std::vector<std::pair<uint32_t, float>> hardHqLimiter (bool linked, uint32_t outputIndex)
{
    return { { threshold, -36.0f }, { QVRPublicDSP::inputGainIndex, 30.0f }, { outputIndex, 12.0f },
             { stereoLink, linked ? 1.0f : 0.0f } };
}

struct QuietCase
{
    const char* name;
    std::vector<std::pair<uint32_t, float>> settings; ///< beyond the defaults, before the first block
    std::vector<Sound> sounds;
    std::vector<Event> events;
    double seconds;
    /** Seconds of blocks the shortcuts must leave out, at least. */
    double leftOutAtLeast;
    /** Meters read (as an open editor reads them) from `metersFrom` to `metersTo` seconds. */
    double metersFrom = -1.0, metersTo = -1.0;
    bool hq = false;
    bool offline = false;
    double rate = 48000.0;
    uint32_t inputs = 2;
    std::vector<uint32_t> blocks { 256 };
    uint32_t maxBlock = 256;
    /** Seconds of blocks the shortcuts must leave out while the meters are read, at least. */
    double leftOutWithMetersAtLeast = 0.0;
};

/** What an open editor reads from one engine's meters: every value of every payload delivered,
    in order, with its key, bit for bit. */
class MeterReader
{
public:
    void open (QVRAbstractDSP& engine)
    {
        messaging = engine.meterMessaging;
        const uint32_t channels = std::max (engine.numInputs, engine.numOutputs);
        const uint32_t frames = engine.internalBlockSize;
        const auto depth = messaging->getQueueDepth();
        for (const MeterKey key : { MeterKey { 3, 0 }, MeterKey { 3, 1 } })
            messaging->registerConsumer (key, blocks<float> (key),
                                         std::make_unique<AtomicFIFODataStore<SharedMeterTypes::QVRAudioBufferMeter<float>>> (depth, channels, frames));
        for (const MeterKey key : { MeterKey { 2, 0 }, MeterKey { 2, 1 } })
            messaging->registerConsumer (key, blocks<double> (key),
                                         std::make_unique<AtomicFIFODataStore<SharedMeterTypes::QVRAudioBufferMeter<double>>> (depth, channels, frames));
        messaging->registerConsumer ({ 1, 0 }, [this] (const MeterData& data)
        {
            record (1, 0, (double) dynamic_cast<const SharedMeterTypes::DataPoint<float>&> (data).value);
        }, std::make_unique<AtomicFIFODataStore<SharedMeterTypes::DataPoint<float>>> (depth));
        messaging->setDisabled (false);
    }

    void read()
    {
        if (messaging != nullptr)
            messaging->dispatchToConsumers();
    }

    void close()
    {
        if (messaging != nullptr)
            messaging->release();
        messaging = nullptr;
    }

    std::vector<uint64_t> seen;

private:
    template <typename T>
    MeterMessaging::Consumer blocks (MeterKey key)
    {
        return [this, key] (const MeterData& data)
        {
            const auto& payload = dynamic_cast<const SharedMeterTypes::QVRAudioBufferMeter<T>&> (data);
            for (uint32_t ch = 0; ch < payload.buffer->getNumChannels(); ++ch)
                for (uint32_t i = 0; i < payload.numSamples; ++i)
                    record (key.type, key.index, (double) payload.buffer->getChannel (ch)[i]);
        };
    }

    void record (uint32_t type, uint32_t index, double value)
    {
        uint64_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        seen.push_back ((uint64_t) type << 8 | index);
        seen.push_back (bits);
    }

    std::shared_ptr<MeterMessaging> messaging;
};

/** One holder of the pair and what it produced. */
struct HolderRun
{
    HolderRun (const QuietCase& c, bool shortcuts)
        : holder (makeConfig (c.rate, c.maxBlock, c.inputs, 2), c.hq)
    {
        holder.setQuietShortcuts (shortcuts);
        holder.setNonRealtime (c.offline);
        for (uint32_t i = 0; i < kNumParameters; ++i)
            if (i != QVRPublicDSP::hqModeIndex)
                holder.setParameter (i, kDSPParameterSpecTable[i].defaultValue);
        for (const auto& [index, value] : c.settings)
            holder.setParameter (index, value);
        holder.setParameter (QVRPublicDSP::hqModeIndex, c.hq ? 1.0f : 0.0f);
    }

    QVRPublicDSP holder;
    MeterReader meters;
    std::vector<uint32_t> bits;
    std::vector<uint32_t> latencies;
    /** The engine's gain-reduction reading after every block. */
    std::vector<uint32_t> readings;
};

void PrintTo (const QuietCase& c, std::ostream* os)
{
    *os << c.name;
}

class QuietShortcuts : public ::testing::TestWithParam<QuietCase> {};

TEST_P (QuietShortcuts, GiveTheSameBitsLatencyAndMetersAsFullProcessing)
{
    const auto& c = GetParam();
    HolderRun on (c, true), off (c, false);
    ASSERT_TRUE (on.holder.hasQuietShortcuts());
    ASSERT_FALSE (off.holder.hasQuietShortcuts());

    QVRChannelBuffer<float> input (c.inputs, c.maxBlock), output (2, c.maxBlock);
    std::mt19937 random (17);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);

    const auto total = (uint64_t) (c.seconds * c.rate);
    size_t nextEvent = 0;
    bool metersOpen = false;
    uint64_t leftOut = 0, leftOutWithMeters = 0;
    uint64_t position = 0;
    for (size_t b = 0; position < total; ++b)
    {
        const auto n = (uint32_t) std::min<uint64_t> (c.blocks[b % c.blocks.size()], total - position);
        const double now = (double) position / c.rate;
        for (; nextEvent < c.events.size() && c.events[nextEvent].at <= now; ++nextEvent)
            for (auto* run : { &on, &off })
                c.events[nextEvent].apply (run->holder);

        const bool wantMeters = now >= c.metersFrom && now < c.metersTo;
        if (wantMeters != metersOpen)
        {
            for (auto* run : { &on, &off })
            {
                if (wantMeters)
                    run->meters.open (*run->holder.getActive());
                else
                    run->meters.close();
            }
            metersOpen = wantMeters;
        }

        for (uint32_t ch = 0; ch < c.inputs; ++ch)
            for (uint32_t i = 0; i < n; ++i)
            {
                const double t = (double) (position + i) / c.rate;
                float x = 0.0f;
                for (const auto& sound : c.sounds)
                    if (t >= sound.from && t < sound.to)
                        x = sound.kind == Sound::notANumber ? std::numeric_limits<float>::quiet_NaN()
                          : sound.kind == Sound::tone ? sound.level * (float) std::sin (2.0 * 3.141592653589793 * (440.0 + 110.0 * ch) * t)
                                                      : sound.level * uniform (random);
                input.getChannel (ch)[i] = x;
            }

        const bool silent = std::all_of (input.getChannels(), input.getChannels() + c.inputs,
                                         [n] (const float* x) { return std::all_of (x, x + n, [] (float v) { return std::bit_cast<uint32_t> (v) == 0u; }); });
        if (silent && on.holder.isRestingInSilence())
        {
            leftOut += n;
            leftOutWithMeters += metersOpen ? n : 0;
        }

        for (auto* run : { &on, &off })
        {
            run->holder.process (input, output, n, false);
            for (uint32_t ch = 0; ch < 2; ++ch)
                for (uint32_t i = 0; i < n; ++i)
                    run->bits.push_back (std::bit_cast<uint32_t> (output.getChannel (ch)[i]));
            run->latencies.push_back (run->holder.getActiveLatency());
            run->readings.push_back (std::bit_cast<uint32_t> (run->holder.getActive()->meterValues[0]));
            run->meters.read();
        }
        position += n;
    }

    ASSERT_EQ (on.bits.size(), off.bits.size());
    for (size_t i = 0; i < on.bits.size(); ++i)
        ASSERT_EQ (on.bits[i], off.bits[i]) << "output value " << i << " (block of two channels at " << (double) (i / 2) / c.rate << " s or later)";
    EXPECT_EQ (on.latencies, off.latencies);
    EXPECT_EQ (on.readings, off.readings);
    EXPECT_EQ (on.meters.seen, off.meters.seen);
    if (c.metersFrom >= 0.0)
    {
        EXPECT_FALSE (on.meters.seen.empty());
    }
    EXPECT_GE ((double) leftOut / c.rate, c.leftOutAtLeast) << "the shortcuts left out " << (double) leftOut / c.rate << " s";
    EXPECT_GE ((double) leftOutWithMeters / c.rate, c.leftOutWithMetersAtLeast)
        << "the shortcuts left out " << (double) leftOutWithMeters / c.rate << " s while the meters were read";
    EXPECT_EQ (on.holder.isHqActive(), off.holder.isHqActive());
}

INSTANTIATE_TEST_SUITE_P (Runs, QuietShortcuts, ::testing::Values (
    // Silence after sound comes to rest within seconds (the 6 Hz high-pass of the harmonic path
    // decays last), and sound after it starts from the state that processing would have left.
    QuietCase { "SilenceToSignalAndBack", {}, { { 0.0, 1.0 }, { 15.0, 16.5 }, { 28.0, 30.0, 0.4f, Sound::tone } }, {}, 32.0, 12.0 },
    // Glides and switches that start from rest: the cascades' smoothers, the trims, the on/off
    // crossfade and the filter type, each in silence and each followed by sound.
    QuietCase { "ParametersMoveInSilence", {},
                { { 0.0, 1.0 }, { 30.0, 31.0 }, { 44.0, 45.0, 0.3f, Sound::tone } },
                { set (10.0, filterFreq, 300.0f), set (12.0, filterType, 1.0f), set (14.0, filterSlope, 96.0f),
                  set (16.0, filterResonance, 18.0f), set (18.0, QVRPublicDSP::inputGainIndex, 12.0f),
                  set (20.0, QVRPublicDSP::outputGainIndex, -6.0f), set (22.0, QVRPublicDSP::masterOnOffIndex, 0.0f),
                  set (24.0, QVRPublicDSP::masterOnOffIndex, 1.0f), set (26.0, colour, 200.0f), set (28.0, filterType, 2.0f),
                  set (40.0, QVRPublicDSP::masterOnOffIndex, 0.0f) },
                48.0, 15.0 },
    // "HQ Mode" switched in silence at rest and back, with sound in either mode: the latency
    // reports, the swap fades and the converters' histories. Offline, where a switch takes
    // exactly its fades (in real time it waits for the worker's build, whenever that ends).
    QuietCase { "HqSwitchesInSilence", {}, { { 0.0, 1.0 }, { 20.0, 21.0 }, { 34.0, 35.0 } },
                { set (8.0, QVRPublicDSP::hqModeIndex, 1.0f), set (28.0, QVRPublicDSP::hqModeIndex, 0.0f) }, 40.0, 15.0,
                -1.0, -1.0, false, true },
    QuietCase { "HqFromTheStart", {}, { { 0.0, 1.0 }, { 14.0, 15.0 } },
                { set (22.0, QVRPublicDSP::hqModeIndex, 0.0f), set (26.0, QVRPublicDSP::hqModeIndex, 1.0f) }, 32.0, 8.0,
                -1.0, -1.0, true, true },
    // A loud signal leaves both limiter stages releasing for minutes: the envelopes move on
    // through the blocks left out, and the next sound meets them where processing would have.
    QuietCase { "LimiterStillReleasing", { { threshold, -24.0f }, { stereoLink, 1.0f } },
                { { 0.0, 1.5, 1.0f }, { 20.0, 21.0, 0.02f, Sound::tone }, { 30.0, 30.5, 1.0f } }, {}, 36.0, 12.0 },
    // The same in HQ, with the limiter driven 66 dB into its ceiling by bursts of 0.2 to 0.5 s
    // between 5 to 14 s of silence: the envelopes run at twice the host rate, so a block left out
    // moves them twice as many steps as the host's block has samples. Linked and not, blocks
    // from 32 to 2048 samples of one size or of many.
    QuietCase { "HqLimiterReleasingThroughGaps", hardHqLimiter (false, QVRPublicDSP::outputGainIndex), hqBursts(), {}, 36.0, 8.0,
                -1.0, -1.0, true },
    QuietCase { "HqLinkedLimiterReleasingThroughGaps", hardHqLimiter (true, outputGain), hqBursts(), {}, 36.0, 8.0,
                -1.0, -1.0, true, false, 48000.0, 2, { 32 }, 32 },
    QuietCase { "HqLimiterReleasingThroughGapsInLongBlocks", hardHqLimiter (false, outputGain), hqBursts(), {}, 36.0, 8.0,
                -1.0, -1.0, true, false, 48000.0, 2, { 2048, 1000, 37, 2048, 511 }, 2048 },
    QuietCase { "HqLinkedLimiterReleasingThroughGaps44k1", hardHqLimiter (true, QVRPublicDSP::outputGainIndex), hqBursts(), {},
                36.0, 8.0, -1.0, -1.0, true, false, 44100.0, 2, { 441, 64 }, 512 },
    QuietCase { "HqMonoLimiterReleasingThroughGaps", hardHqLimiter (false, outputGain), hqBursts(), {}, 36.0, 8.0,
                -1.0, -1.0, true, false, 48000.0, 1, { 128, 3 }, 128 },
    // Every stage that keeps state in HQ moved in the gaps while the envelopes release: the
    // link switched (its extra release), the colour and "Master Mix" (the saturation and the
    // harmonic path, the clip blends at both rates), the output gain and trims (host rate), the
    // limiter switched off and on again.
    QuietCase { "HqStagesMoveWhileTheLimiterReleases", hardHqLimiter (false, outputGain), hqBursts(),
                { set (2.0, stereoLink, 1.0f), set (3.5, colour, 200.0f), set (9.0, masterMix, 60.0f), set (11.0, outputGain, -6.0f),
                  set (13.0, QVRPublicDSP::outputGainIndex, 6.0f), set (16.0, stereoLink, 0.0f), set (22.0, limiterOnOff, 0.0f),
                  set (24.0, limiterOnOff, 1.0f), set (28.0, masterMix, 100.0f), set (30.0, QVRPublicDSP::inputGainIndex, 18.0f) },
                36.0, 8.0, -1.0, -1.0, true, false, 48000.0, 2, { 256, 64 }, 256 },
    // Quiet sound never reaches the ceiling: the limiter's own shortcuts, with no silence at all.
    QuietCase { "QuietSoundBelowTheCeiling", {}, { { 0.0, 6.0, 0.3f } }, {}, 6.0, 0.0 },
    // Steep, resonant and band-pass settings, whose sections keep a remnant near the smallest
    // normal double for good; sounds near the bottom of the float range probe where it could show.
    QuietCase { "RemnantsOfSteepResonantFilters", { { filterType, 2.0f }, { filterFreq, 50.0f }, { filterSlope, 96.0f }, { filterResonance, 18.0f } },
                { { 0.0, 1.0 }, { 16.0, 16.2, 1e-30f }, { 24.0, 24.1, 2e-38f }, { 32.0, 33.0 } }, {}, 40.0, 10.0 },
    QuietCase { "RemnantsOfSteepLowPassAtTheTop", { { filterFreq, 20000.0f }, { filterSlope, 96.0f }, { filterResonance, 18.0f } },
                { { 0.0, 1.0 }, { 16.0, 16.2, 1e-30f }, { 24.0, 25.0 } }, {}, 30.0, 12.0 },
    // A mono input into stereo, blocks of odd sizes at 44.1 kHz, the limiter switched off and
    // on in silence.
    QuietCase { "MonoOddBlocks44k1", {}, { { 0.0, 1.0 }, { 18.0, 19.0 } },
                { set (10.0, limiterOnOff, 0.0f), set (13.0, limiterOnOff, 1.0f) }, 24.0, 8.0,
                -1.0, -1.0, false, false, 44100.0, 1, { 1, 127, 256, 33, 200 }, 256 },
    // Meters opened while at rest (an editor shows up), closed, opened again after sound: the
    // meter data and what follows are those of full processing, and silence at rest is left out
    // while they are read too.
    QuietCase { "MetersOpenAtRest", {}, { { 0.0, 1.0 }, { 24.0, 25.0 } }, {}, 32.0, 12.0, 12.0, 16.0, false, false, 48000.0,
                2, { 256 }, 256, 3.0 },
    QuietCase { "MetersOpenAtRestInHq", {}, { { 0.0, 1.0 } }, {}, 24.0, 8.0, 14.0, 18.0, true, false, 48000.0, 2, { 256 }, 256, 3.0 },
    // An editor open through long silences, from sound on: the meters fall and rest as
    // processing makes them, with both limiter stages still releasing (the gain reduction's
    // history) when each silence starts, linked and in HQ, in blocks of one size and of many.
    QuietCase { "MetersOpenThroughLongSilences", { { threshold, -24.0f }, { stereoLink, 1.0f } },
                { { 0.0, 1.5, 1.0f }, { 20.0, 20.4, 0.8f }, { 34.0, 34.3, 1.0f } }, {}, 40.0, 20.0, 0.5, 40.0, false, false, 48000.0,
                2, { 256, 61, 512 }, 512, 15.0 },
    QuietCase { "MetersOpenThroughLongSilencesInHq", hardHqLimiter (false, outputGain), hqBursts(), {}, 36.0, 8.0, 0.1, 36.0, true,
                false, 48000.0, 2, { 128 }, 128, 8.0 },
    QuietCase { "MetersOpenThroughLongSilencesMonoInHq", hardHqLimiter (true, QVRPublicDSP::outputGainIndex), hqBursts(), {}, 36.0,
                8.0, 0.1, 36.0, true, false, 44100.0, 1, { 300, 7, 1024 }, 1024, 8.0 },
    // Opened and closed again within one silence, the envelopes still releasing.
    QuietCase { "MetersOpenAndClosedWithinASilenceInHq", hardHqLimiter (true, outputGain), hqBursts(), {}, 24.0, 6.0, 12.0, 17.5,
                true, false, 48000.0, 2, { 256 }, 256, 4.0 },
    QuietCase { "MetersOpenAndClosedWithinASilence", { { threshold, -30.0f } }, { { 0.0, 0.4, 1.0f }, { 16.0, 16.5 } }, {}, 20.0,
                6.0, 7.0, 11.0, false, false, 48000.0, 2, { 32 }, 256, 3.0 },
    // The transport starting in real time resets the engine; a reset of the holder in silence.
    QuietCase { "TransportAndResetInSilence", {}, { { 0.0, 1.0 }, { 26.0, 27.0 } },
                { playing (10.0, true), playing (12.0, false), resetAt (16.0) }, 30.0, 12.0 },
    // NaNs in the filters never count as rest: processing goes on with them as before.
    QuietCase { "NotANumberThenSilence", {}, { { 0.0, 0.5 }, { 0.5, 0.51, 0.0f, Sound::notANumber } }, {}, 12.0, 0.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (QuietShortcuts, LeaveOutOnlySilenceAfterAProcessedBlockFoundThePathAtRest)
{
    QVRPublicDSP holder (makeConfig (48000.0, 256), false);
    HostRunner runner (holder);
    const Channels silence (2, Signal (256, 0.0f));

    // From construction the path is at rest once its first blocks have taken every parameter
    // and set its cascades up: silent blocks are processed until one finds it so.
    EXPECT_FALSE (holder.isRestingInSilence());
    int processed = 0;
    for (; processed < 10 && ! holder.isRestingInSilence(); ++processed)
        runner.block (silence, 0, 256);
    EXPECT_TRUE (holder.isRestingInSilence());
    EXPECT_LE (processed, 3);

    // A parameter change is processed, and its glide keeps the path from rest.
    holder.setParameter (QVRPublicDSP::outputGainIndex, 3.0f);
    runner.block (silence, 0, 256);
    EXPECT_FALSE (holder.isRestingInSilence());

    // A single bit of input (a -0 too, which the dry path would pass on) is sound.
    for (int b = 0; b < 20; ++b)
        runner.block (silence, 0, 256);
    ASSERT_TRUE (holder.isRestingInSilence());
    const Channels negativeZero (2, Signal (256, -0.0f));
    runner.block (negativeZero, 0, 256);
    EXPECT_FALSE (holder.isRestingInSilence());

    // Turned off, nothing is left out.
    holder.setQuietShortcuts (false);
    for (int b = 0; b < 20; ++b)
        runner.block (silence, 0, 256);
    EXPECT_FALSE (holder.isRestingInSilence());
}
} // namespace
