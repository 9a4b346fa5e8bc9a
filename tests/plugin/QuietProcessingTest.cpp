// The processor with the product's engine, as a host drives it, with the engine holder's quiet
// shortcuts on and forced off: long runs of silence and sound with the host's bypass, parameter
// changes from the host, the transport starting and stopping, "HQ Mode" switched, resets and
// prepares in the middle of silence must give the same bits and the same latency reports, while
// the shortcuts do leave silent blocks out.

#include <bit>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ProcessorTestSupport.h"
#include "product/QVRParameterSpec.h"
#include "product/QVRParameterValues.h"

using namespace plugin_test;

namespace
{
constexpr double kRate = 48000.0;

/** A host's transport: stopped where it was put, or rolling from there. */
class HostTransport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (120.0);
        info.setTimeInSeconds (seconds);
        info.setPpqPosition (seconds * 2.0);
        return info;
    }

    bool playing = false;
    double seconds = 0.0;
};

/** The two processors of a run and what the host around each of them holds. */
struct HostedProcessor
{
    explicit HostedProcessor (bool shortcuts) : shortcuts (shortcuts) { processor.setPlayHead (&transport); }
    ~HostedProcessor() { processor.setPlayHead (nullptr); }

    void prepare (int maximumBlock)
    {
        processor.prepareToPlay (kRate, maximumBlock);
        processor.getEngineHolder()->setQuietShortcuts (shortcuts);
    }

    bool shortcuts;
    HostTransport transport;
    juce::LMXAudioProcessor processor;
    bool bypassed = false;
    std::vector<uint32_t> bits;
    std::vector<int> latencies;
};

struct Change
{
    double at;
    std::function<void (HostedProcessor&)> apply;
};

Change hostSets (double at, uint32_t index, float plain)
{
    return { at, [index, plain] (HostedProcessor& host)
    {
        host.processor.parameters[index]->setValueNotifyingHost (normaliseParameterValue (index, plain));
    } };
}

Change bypass (double at, bool on)
{
    return { at, [on] (HostedProcessor& host) { host.bypassed = on; } };
}

Change rolls (double at, bool playing)
{
    return { at, [playing] (HostedProcessor& host) { host.transport.playing = playing; } };
}

Change locate (double at, double seconds)
{
    return { at, [seconds] (HostedProcessor& host) { host.transport.seconds = seconds; } };
}

struct QuietRun
{
    const char* name;
    std::vector<std::pair<double, double>> sound; ///< noise from .first to .second seconds
    std::vector<Change> changes;
    double seconds;
    double leftOutAtLeast;                        ///< seconds of blocks left out
    bool offline = false;
    int hostBlock = 256;
    int maximumBlock = 256;
    bool latencyMoves = false;                    ///< "HQ Mode" switches: the reports change
    /** Plain values the host sets before it prepares the processor. */
    std::vector<std::pair<uint32_t, float>> settings {};
};

/** "HQ Mode" with the limiter far from rest whenever a silence starts: the threshold at its
    lowest, the input trim at +30 dB, +12 dB out. */
const std::vector<std::pair<uint32_t, float>> hardHqLimiter { { kParamHQMode, 1.0f }, { kParamLimSatThreshold, -36.0f },
                                                                { kParamPreprocessInputGain, 30.0f },
                                                                { kParamPostprocessOutputGain, 12.0f } };

/** Bursts of 0.2 to 0.5 s with 5 to 14 s of exact silence between them. */
const std::vector<std::pair<double, double>> bursts { { 0.0, 0.3 }, { 6.3, 6.7 }, { 20.7, 20.9 }, { 26.0, 26.5 } };

QuietRun hqBurstsInBlocksOf (const char* name, int hostBlock)
{
    return { name, bursts, {}, 30.0, 6.0, false, hostBlock, hostBlock, false, hardHqLimiter };
}

void PrintTo (const QuietRun& run, std::ostream* os)
{
    *os << run.name;
}

class QuietProcessing : public ::testing::TestWithParam<QuietRun> {};

TEST_P (QuietProcessing, GivesTheBitsAndLatencyOfFullProcessing)
{
    const auto& c = GetParam();
    ScopedTemporaryHome home;
    HostedProcessor on (true), off (false);
    for (auto* host : { &on, &off })
    {
        for (const auto& [index, plain] : c.settings)
            host->processor.parameters[index]->setValueNotifyingHost (normaliseParameterValue (index, plain));
        host->processor.setNonRealtime (c.offline);
        host->prepare (c.maximumBlock);
    }

    std::mt19937 random (5);
    std::uniform_real_distribution<float> uniform (-0.9f, 0.9f);
    juce::AudioBuffer<float> source (2, c.hostBlock), buffer (2, c.hostBlock);
    juce::MidiBuffer midi;
    size_t next = 0;
    double leftOut = 0.0;
    const auto total = (int64_t) (c.seconds * kRate);
    for (int64_t position = 0; position < total; position += c.hostBlock)
    {
        const double now = (double) position / kRate;
        for (; next < c.changes.size() && c.changes[next].at <= now; ++next)
            for (auto* host : { &on, &off })
                c.changes[next].apply (*host);

        bool silent = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < c.hostBlock; ++i)
            {
                const double t = (double) (position + i) / kRate;
                float x = 0.0f;
                for (const auto& [from, to] : c.sound)
                    if (t >= from && t < to)
                        x = uniform (random);
                source.setSample (ch, i, x);
                silent = silent && x == 0.0f;
            }
        if (silent && on.processor.getEngineHolder()->isRestingInSilence())
            leftOut += c.hostBlock / kRate;

        for (auto* host : { &on, &off })
        {
            buffer.makeCopyOf (source, true);
            if (host->bypassed)
                host->processor.processBlockBypassed (buffer, midi);
            else
                host->processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < c.hostBlock; ++i)
                    host->bits.push_back (std::bit_cast<uint32_t> (buffer.getSample (ch, i)));
            host->latencies.push_back (host->processor.getLatencySamples());
            if (host->transport.playing)
                host->transport.seconds += c.hostBlock / kRate;
        }
    }

    ASSERT_EQ (on.bits.size(), off.bits.size());
    for (size_t i = 0; i < on.bits.size(); ++i)
        ASSERT_EQ (on.bits[i], off.bits[i]) << "value " << i << " of the output";
    EXPECT_EQ (on.latencies, off.latencies);
    EXPECT_EQ (std::set<int> (on.latencies.begin(), on.latencies.end()).size() > 1, c.latencyMoves);
    EXPECT_GE (leftOut, c.leftOutAtLeast);
}

INSTANTIATE_TEST_SUITE_P (Hosts, QuietProcessing, ::testing::Values (
    // The host's bypass (processBlockBypassed: "Master On/Off" off for the engine) and its
    // parameter changes, in silence at rest, then sound.
    QuietRun { "HostBypassAndParametersInSilence", { { 0.0, 1.0 }, { 24.0, 25.0 } },
               { bypass (8.0, true), bypass (11.0, false), hostSets (14.0, kParamOutputGain, 6.0f),
                 hostSets (16.0, kParamFilterFreq, 400.0f), hostSets (18.0, kParamFilterType, 2.0f),
                 bypass (27.0, true) },
               30.0, 10.0 },
    // The transport rolling (a real-time start resets the engines) and stopping, a locate.
    QuietRun { "TransportInSilence", { { 0.0, 1.0 }, { 20.0, 21.0 } },
               { rolls (8.0, true), rolls (10.0, false), locate (12.0, 3.5), rolls (14.0, true), rolls (16.0, false) },
               26.0, 8.0 },
    // "HQ Mode" from the host while silent, offline (where a switch takes exactly its fades).
    QuietRun { "HqFromTheHostInSilenceOffline", { { 0.0, 1.0 }, { 16.0, 17.0 } },
               { hostSets (8.0, kParamHQMode, 1.0f), hostSets (22.0, kParamHQMode, 0.0f) }, 30.0, 10.0, true, 256, 256, true },
    // Host blocks that do not match the processor's block: pieces on its grid.
    QuietRun { "LongHostBlocksInPieces", { { 0.0, 1.0 }, { 14.0, 15.0 } }, { hostSets (10.0, kParamLimSatThreshold, -12.0f) },
               20.0, 6.0, false, 3000, 2048 },
    // "HQ Mode" and a limiter still releasing when each silence starts: the envelopes run at
    // twice the host's rate through the blocks left out. Host blocks from 32 to 65,536, the
    // longer ones in pieces of 2048.
    hqBurstsInBlocksOf ("HqLimiterReleasingInBlocksOf32", 32),
    hqBurstsInBlocksOf ("HqLimiterReleasingInBlocksOf1000", 1000),
    hqBurstsInBlocksOf ("HqLimiterReleasingInBlocksOf2048", 2048),
    hqBurstsInBlocksOf ("HqLimiterReleasingInBlocksOf5000", 5000),
    hqBurstsInBlocksOf ("HqLimiterReleasingInBlocksOf65536", 65536)),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (QuietProcessing, ResetAndPrepareInSilenceStartFromWhereFullProcessingWould)
{
    // The processor's reset and a new prepare of the same configuration (which keeps the holder
    // and resets it) in the middle of a rest, with sound after each.
    ScopedTemporaryHome home;
    HostedProcessor on (true), off (false);
    for (auto* host : { &on, &off })
        host->prepare (256);

    std::mt19937 random (9);
    std::uniform_real_distribution<float> uniform (-0.9f, 0.9f);
    juce::MidiBuffer midi;
    int leftOut = 0;
    for (int b = 0; b < 4000; ++b)
    {
        if (b == 1500 || b == 3000)
            for (auto* host : { &on, &off })
            {
                if (b == 1500)
                    host->processor.reset();
                else
                    host->prepare (256);
            }

        juce::AudioBuffer<float> source (2, 256);
        source.clear();
        if (b < 100 || (b > 2000 && b < 2100) || b > 3500)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    source.setSample (ch, i, uniform (random));
        leftOut += b < 3500 && on.processor.getEngineHolder()->isRestingInSilence() ? 1 : 0;

        for (auto* host : { &on, &off })
        {
            juce::AudioBuffer<float> buffer;
            buffer.makeCopyOf (source);
            host->processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    host->bits.push_back (std::bit_cast<uint32_t> (buffer.getSample (ch, i)));
        }
    }
    EXPECT_EQ (on.bits, off.bits);
    EXPECT_GT (leftOut, 1000);
}
} // namespace
