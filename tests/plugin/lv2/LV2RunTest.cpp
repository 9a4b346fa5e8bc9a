// The binding's run as hosts call it through the descriptor: renders with free-wheeling on that
// are the same on every render and in long runs or runs of the processor's block whatever
// maximum the host announced, with "HQ Mode" switched inside by a port and by a MIDI-mapped
// controller; free-wheeling turned on and off on an activated instance; the transport in other
// meters than 4/4 and standing still; events stamped in beats; and a run of nearly 2^32 frames.
// Exports of one session made as Ardour makes them, with other playback, stops, a switch of
// "HQ Mode" or a long glide under way between them, are the same, also made from the threads
// Ardour uses.

#include "LV2TestHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "product/QVRParameterValues.h"

using namespace lv2_test;

namespace
{
::testing::Environment* const home = ::testing::AddGlobalTestEnvironment (new TemporaryHomeEnvironment);

constexpr uint32_t kRound = 65536;
constexpr int kHQController = 20;
constexpr int kFreqController = 21;
constexpr int kMasterController = 22;

/** Maps controllers as a restored state would (learning refuses "HQ Mode", a state does not). */
void mapControllers (Host& host, std::initializer_list<std::pair<int, uint32_t>> mappings)
{
    onMessageThread (host, [&]
    {
        LMXMidiMap map;
        for (const auto& [controller, parameter] : mappings)
            map[{ MidiMessageType (1), controller }] = static_cast<int> (parameter);
        host.processor().pluginState.setMidiMap (map);
        host.processor().midiMapUpdated();
        return 0;
    });
}

struct Render
{
    std::vector<float> left, right;
    std::vector<bool> hqAfterRound;
    size_t longestSilence = 0;
};

/** An export: the instance plays in real time for a moment, then the host turns free-wheeling
    on and renders four rounds of 65,536 frames in runs of runLength: "HQ Mode" goes on by its
    port at the start of round 0, off by a controller inside it, on by the controller inside
    round 1 and off by the port at the start of round 2, while other controllers move "Filter
    Freq" and switch "Master On/Off" off and on. The host sends the position at the start of
    every run, and a change of tempo inside round 3 (off the grid of 2048). */
Render renderExport (HostConfig config, uint32_t runLength)
{
    config.bufferFrames = kRound;
    Host host (config);
    EXPECT_TRUE (host.isValid());
    mapControllers (host, { { kHQController, kParamHQMode }, { kFreqController, kParamFilterFreq }, { kMasterController, kParamMasterOnOff } });
    host.parameters[kParamFilterType] = 2.0f;
    host.parameters[kParamFilterResonance] = 12.0f;
    host.parameters[kParamLimSatThreshold] = -12.0f;

    for (int b = 0; b < 4; ++b)
        host.run (512, true);

    struct Message
    {
        uint32_t round, frame;
        int controller, value;
    };
    const Message messages[] = {
        { 0, 12345, kFreqController, 100 }, { 0, 40000, kHQController, 0 },     { 1, 10000, kHQController, 127 },
        { 1, 30001, kMasterController, 0 }, { 1, 35000, kMasterController, 127 }, { 1, 50001, kFreqController, 20 },
        { 3, 2047, kFreqController, 64 },   { 3, 2048, kFreqController, 70 },
    };

    host.freeWheeling = 1.0f;
    Render render;
    for (uint32_t round = 0; round < 4; ++round)
    {
        if (round == 0)
            host.parameters[kParamHQMode] = 1.0f;
        if (round == 2)
            host.parameters[kParamHQMode] = 0.0f;

        for (uint32_t start = 0; start < kRound; start += runLength)
        {
            const auto frames = std::min (runLength, kRound - start);
            const int64_t at = int64_t { round } * kRound + start;
            host.addPosition (0, 1.0f, at / 96000, static_cast<float> (at % 96000) / 24000.0f, 120.0f, at);
            if (round == 3 && start <= 5000 && 5000 < start + frames)
                host.addPosition (5000 - start, 1.0f, 0, 0.0f, 90.0f, at + 5000 - start);
            for (const auto& m : messages)
                if (m.round == round && m.frame >= start && m.frame < start + frames)
                    host.addMidi (m.frame - start, { 0xB0, static_cast<uint8_t> (m.controller), static_cast<uint8_t> (m.value) });
            host.run (frames, true);
            render.left.insert (render.left.end(), host.out[0].begin(), host.out[0].begin() + frames);
            render.right.insert (render.right.end(), host.out[1].begin(), host.out[1].begin() + frames);
        }
        render.hqAfterRound.push_back (host.processor().getEngineHolder()->isHqActive());
    }

    for (size_t i = 0, run = 0; i < render.left.size(); ++i)
    {
        run = render.left[i] == 0.0f ? run + 1 : 0;
        render.longestSilence = std::max (render.longestSilence, run);
    }
    return render;
}

struct ExportCase
{
    const char* name;
    HostConfig config;
    uint32_t shortRuns;   ///< the runs a long run must sound like
};

void PrintTo (const ExportCase& c, std::ostream* os) { *os << c.name; }

class LV2ExportTest : public ::testing::TestWithParam<ExportCase> {};
} // namespace

TEST_P (LV2ExportTest, IsTheSameOnEveryRenderAndInLongRunsOrRunsOfTheProcessorsBlock)
{
    const auto& c = GetParam();
    const auto first = renderExport (c.config, kRound);
    const auto again = renderExport (c.config, kRound);
    const auto inShortRuns = renderExport (c.config, c.shortRuns);

    // "HQ Mode" went off inside round 0, on inside round 1 and off at round 2.
    EXPECT_EQ (first.hqAfterRound, (std::vector<bool> { false, true, false, false }));
    // Offline each switch takes its two fades and no more: silent only for the rest of the piece
    // in which the fade-out reaches 0 and then the new engine's latency, never piece after piece
    // while the worker builds the standby (the tone never stays at 0 for long).
    EXPECT_LT (first.longestSilence, 2 * 2048u);

    ASSERT_EQ (again.left.size(), first.left.size());
    ASSERT_EQ (inShortRuns.left.size(), first.left.size());
    for (size_t i = 0; i < first.left.size(); ++i)
    {
        ASSERT_EQ (again.left[i], first.left[i]) << "render again, frame " << i;
        ASSERT_EQ (again.right[i], first.right[i]) << "render again, frame " << i;
        ASSERT_EQ (inShortRuns.left[i], first.left[i]) << "runs of " << c.shortRuns << ", frame " << i;
        ASSERT_EQ (inShortRuns.right[i], first.right[i]) << "runs of " << c.shortRuns << ", frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Hosts, LV2ExportTest,
    ::testing::Values (ExportCase { "Maximum3000", { LengthForm::int4, 3000, true, true }, 2048 },
                       ExportCase { "Maximum4096", { LengthForm::int4, 4096, true, true }, 2048 },
                       ExportCase { "Maximum5000", { LengthForm::int4, 5000, true, true }, 2048 },
                       ExportCase { "MaximumAsAudacity", { LengthForm::int8, 1048576, true, true }, 2048 },
                       ExportCase { "Nominal3000Only", { LengthForm::nominalOnly, 3000, false, true }, 2048 },
                       ExportCase { "NoLength", { LengthForm::none, 0, false, true }, 2048 },
                       // Below the processor's block the engines are built for the host's
                       // maximum, and a longer run sounds like runs of that maximum.
                       ExportCase { "Maximum1000", { LengthForm::int4, 1000, true, true }, 1000 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// A session as a user makes one: a tone with noise on the timeline, "Filter Freq" stepping
// 2000 -> 500 Hz and back twice, played, stopped and exported as Ardour 7 does it. Ardour's
// export turns free-wheeling on with the transport stopped at the export's start (automation
// read there) and runs a pre-roll of silence (its export pre-roll, 2 s by default, then the
// plug-in latency rounded up to blocks: 512 frames here) before the frames it writes; when the
// export ends it flushes every plug-in (deactivate, activate) and turns free-wheeling off.
namespace session
{
constexpr uint32_t kBlock = 256;
constexpr int64_t kLength = 563 * kBlock;          // 3 s
constexpr int64_t kSteps[] = { 24000, 48000, 72000, 96000 };   // on the grid of Ardour's cycles
constexpr uint32_t kPreRoll = 96000 + 512;

float signalAt (int64_t frame, uint32_t channel)
{
    // The same at a frame whatever the transport did before, as a region plays.
    auto h = static_cast<uint64_t> (frame) * 6364136223846793005ull + 1442695040888963407ull + channel;
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    const double noise = static_cast<double> (h >> 11) / 9007199254740992.0 * 2.0 - 1.0;
    return static_cast<float> (0.25 * std::sin (2.0 * M_PI * 440.0 * static_cast<double> (frame) / 48000.0) + 0.1 * noise);
}

float laneAt (int64_t frame)
{
    int steps = 0;
    for (const auto step : kSteps)
        steps += frame >= step ? 1 : 0;
    return steps % 2 == 0 ? 2000.0f : 500.0f;
}

/** One cycle: the transport rolling at `frame` (the track's signal, the lane's value at the
    cycle's start) or stopped (silence, the control as the lane or the user left it). */
void cycle (Host& host, std::optional<int64_t> frame)
{
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < kBlock; ++i)
            host.in[c][i] = frame.has_value() ? signalAt (*frame + i, c) : 0.0f;
    if (frame.has_value())
        host.parameters[kParamFilterFreq] = laneAt (*frame);
    host.run (kBlock);
}

void play (Host& host, int64_t from, int64_t frames)
{
    for (int64_t at = from; at < from + frames; at += kBlock)
        cycle (host, at);
}

void stopped (Host& host, int64_t frames)
{
    for (int64_t done = 0; done < frames; done += kBlock)
        cycle (host, std::nullopt);
}

/** Ardour's export pre-roll set to 0: only the plug-in latency rounded up to blocks. */
constexpr uint32_t kShortPreRoll = 512;

std::vector<float> exportSession (Host& host, uint32_t preRoll = kPreRoll)
{
    host.freeWheeling = 1.0f;
    host.parameters[kParamFilterFreq] = laneAt (0);
    stopped (host, preRoll);
    std::vector<float> rendered;
    for (int64_t at = 0; at < kLength; at += kBlock)
    {
        cycle (host, at);
        for (uint32_t i = 0; i < kBlock; ++i)
            rendered.insert (rendered.end(), { host.out[0][i], host.out[1][i] });
    }
    host.reactivate();
    host.freeWheeling = 0.0f;
    return rendered;
}
/** The frames at which two exports differ: their count and the first. */
struct Difference
{
    size_t samples = 0;
    size_t firstFrame = 0;
};

Difference compare (const std::vector<float>& a, const std::vector<float>& b)
{
    Difference d { 0, a.size() / 2 };
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
        {
            ++d.samples;
            d.firstFrame = std::min (d.firstFrame, i / 2);
        }
    return d;
}

/** A thread of the host's that runs the jobs it is handed one after another, as a host's
    process thread runs every cycle and, at an export's end, the flush. */
class HostThread
{
public:
    HostThread() : thread ([this] { serve(); }) {}

    ~HostThread()
    {
        {
            const std::lock_guard lock (mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }

    /** Hands the job over and returns at once. */
    void start (std::function<void()> job)
    {
        {
            const std::lock_guard lock (mutex);
            pending = std::move (job);
            busy = true;
        }
        changed.notify_all();
    }

    bool isBusy()
    {
        const std::lock_guard lock (mutex);
        return busy;
    }

    /** Whether the job ended within the deadline. */
    bool waitUntilDone (std::chrono::seconds deadline)
    {
        std::unique_lock lock (mutex);
        return changed.wait_for (lock, deadline, [this] { return ! busy; });
    }

    HostThread (const HostThread&) = delete;
    HostThread& operator= (const HostThread&) = delete;

private:
    void serve()
    {
        for (;;)
        {
            std::function<void()> job;
            {
                std::unique_lock lock (mutex);
                changed.wait (lock, [this] { return stopping || pending != nullptr; });
                if (stopping)
                    return;
                job = std::exchange (pending, nullptr);
            }
            job();
            {
                const std::lock_guard lock (mutex);
                busy = false;
            }
            changed.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> pending;
    bool busy = false;
    bool stopping = false;
    std::thread thread;
};
} // namespace session

TEST (LV2Export, ExportsAreTheSameWhateverTheTransportDidBetweenThem)
{
    using namespace session;
    Host host ({ LengthForm::int4, kBlock, true, true });
    ASSERT_TRUE (host.isValid());
    stopped (host, 48000 / 2);

    struct History
    {
        const char* name;
        std::function<void()> run;
    };
    const History histories[] = {
        { "the export right after", [] {} },
        { "playback from another position across a step", [&] { play (host, 40000, 20000); stopped (host, 4096); } },
        { "a stop inside a 500 Hz span", [&] { play (host, 30000, 9984); stopped (host, 9984); } },
        { "a locate inside a 500 Hz span", [&] { cycle (host, 84992); stopped (host, 4096); } },
        { "a full playback", [&] { play (host, 0, kLength); stopped (host, 4096); } },
        { "HQ Mode on and off, the switch back left half done", [&]
          {
              host.parameters[kParamHQMode] = 1.0f;
              stopped (host, 24000);
              host.parameters[kParamHQMode] = 0.0f;
              stopped (host, 2 * kBlock);
          } },
        { "an export right after that switch", [] {} },
    };

    const auto first = exportSession (host);
    ASSERT_EQ (first.size(), static_cast<size_t> (2 * kLength));
    float peak = 0.0f;
    for (const auto sample : first)
        peak = std::max (peak, std::abs (sample));
    EXPECT_GT (peak, 0.1f) << "the export is (nearly) silent";
    for (const auto& history : histories)
    {
        SCOPED_TRACE (history.name);
        history.run();
        const auto again = exportSession (host);
        ASSERT_EQ (again.size(), first.size());
        const auto difference = compare (first, again);
        EXPECT_EQ (difference.samples, 0u) << "from frame " << difference.firstFrame;
    }
}

TEST (LV2Export, AGlideUnderWayWhenFreeWheelingStartsStaysOutOfTheExport)
{
    // "Filter Glide Time" at its longest, 2500 ms: the step back to 2000 Hz at 2 s glides for
    // ln 4 / ln 100 x 2500 ms = 753 ms. Playback across that step stopped 100 ms after it, and
    // an export with Ardour's pre-roll set to 0 (the latency's 512 frames only): the glide is
    // under way when free-wheeling starts, towards the value the lane gives the export's start,
    // which the host therefore does not change. The glides of the export's own steps stay.
    using namespace session;
    constexpr float kGlideMs = 2500.0f;
    const auto makeHost = [] { return std::make_unique<Host> (HostConfig { LengthForm::int4, kBlock, true, true }); };

    auto fresh = makeHost();
    ASSERT_TRUE (fresh->isValid());
    fresh->parameters[kParamFilterGlideTime] = kGlideMs;
    stopped (*fresh, 48000 / 2);
    const auto reference = exportSession (*fresh, kShortPreRoll);
    fresh.reset();

    struct History
    {
        const char* name;
        int64_t from, frames;
    };
    for (const History history : { History { "stopped 100 ms after the step up to the export's 2000 Hz", 94976, 5888 },
                                   History { "stopped 100 ms after the step down to 500 Hz", 70912, 5888 } })
    {
        SCOPED_TRACE (history.name);
        auto host = makeHost();
        host->parameters[kParamFilterGlideTime] = kGlideMs;
        stopped (*host, 48000 / 2);
        play (*host, history.from, history.frames);
        stopped (*host, kBlock);
        const auto again = exportSession (*host, kShortPreRoll);
        ASSERT_EQ (again.size(), reference.size());
        const auto difference = compare (reference, again);
        EXPECT_EQ (difference.samples, 0u) << "from frame " << difference.firstFrame;
    }
}

TEST (LV2Export, ExportsAreTheSameMadeFromTheThreadsArdourUses)
{
    // Ardour makes, activates and saves an instance on its main thread (running a cycle there
    // first to learn the latency), runs it on its process thread and flushes it there at the
    // end of every export (deactivate, activate) while free-wheeling, while the plug-in's own
    // thread dispatches JUCE's messages. Here the main thread saves the state all the while,
    // as a session save during playback does; the reference is the same session exported on
    // one thread.
    using namespace session;
    std::vector<float> reference;
    {
        Host single ({ LengthForm::int4, kBlock, true, true });
        ASSERT_TRUE (single.isValid());
        stopped (single, 48000 / 2);
        reference = exportSession (single);
    }

    Host host ({ LengthForm::int4, kBlock, true, true });
    ASSERT_TRUE (host.isValid());
    host.run (kBlock);
    host.reactivate();

    struct History
    {
        const char* name;
        std::function<void()> run;
    };
    const History histories[] = {
        { "the first export", [&] { stopped (host, 48000 / 2); } },
        { "playback from another position across a step", [&] { play (host, 40000, 20000); stopped (host, 4096); } },
        { "HQ Mode on and off, the switch back left half done", [&]
          {
              host.parameters[kParamHQMode] = 1.0f;
              stopped (host, 24000);
              host.parameters[kParamHQMode] = 0.0f;
              stopped (host, 2 * kBlock);
          } },
        { "an export right after that switch", [] {} },
    };
    std::vector<float> rendered;
    HostThread process;
    for (const auto& history : histories)
    {
        SCOPED_TRACE (history.name);
        process.start ([&] { history.run(); rendered = exportSession (host); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (120);
        do
        {
            EXPECT_EQ (host.save().properties.size(), 1u);
        }
        while (process.isBusy() && std::chrono::steady_clock::now() < deadline);
        ASSERT_TRUE (process.waitUntilDone (std::chrono::seconds (1))) << "the process thread did not finish";
        ASSERT_EQ (rendered.size(), reference.size());
        const auto difference = compare (reference, rendered);
        EXPECT_EQ (difference.samples, 0u) << "from frame " << difference.firstFrame;
    }
}

//==============================================================================
TEST (LV2FreeWheeling, TheEnginesFollowThePortOnAnActivatedInstanceBothWays)
{
    Host host ({ LengthForm::int4, 3000, true, true });
    const auto& holder = [&]() -> const QVRPublicDSP& { return *host.processor().getEngineHolder(); };

    host.run (512, true);
    EXPECT_FALSE (holder().isNonRealtime());

    // Free-wheeling on for an export: the engines render offline from that run on, and a switch
    // of "HQ Mode" takes its fade-out (2400 frames at 48 kHz) and nothing more.
    host.freeWheeling = 1.0f;
    host.parameters[kParamHQMode] = 1.0f;
    host.run (2400, true);
    EXPECT_TRUE (holder().isNonRealtime());
    EXPECT_FALSE (holder().isHqActive());
    host.run (1, true);
    EXPECT_TRUE (holder().isHqActive());

    // Free-wheeling off: real time again from the next run.
    host.freeWheeling = 0.0f;
    host.run (512, true);
    EXPECT_FALSE (holder().isNonRealtime());

    // Activated while free-wheeling, as hosts do around an export: the engines take the mode
    // at prepare, and leave it again when free-wheeling ends.
    host.freeWheeling = 1.0f;
    host.run (512, true);
    host.reactivate();
    EXPECT_TRUE (holder().isNonRealtime());
    host.freeWheeling = 0.0f;
    host.run (512, true);
    EXPECT_FALSE (holder().isNonRealtime());

    // In real time a switch runs on while the worker builds; it ends within seconds.
    host.parameters[kParamHQMode] = 0.0f;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    do
    {
        host.run (512, true);
        std::this_thread::yield();
    }
    while ((holder().isHqActive() || holder().isSwapPending()) && std::chrono::steady_clock::now() < deadline);
    EXPECT_FALSE (holder().isHqActive());
}

//==============================================================================
TEST (LV2Transport, InSixEightThePositionMovesInQuarterNotesAtTheHostsTempo)
{
    // 6/8 at 180 eighths a minute is 90 quarter notes a minute: bar 1 starts at 3 quarter notes,
    // and a segment 1000 frames into the run (one piece) starts 1000 / 48000 s x 1.5 quarters a
    // second later.
    Host host ({ LengthForm::int4, 4096, true, true });
    mapControllers (host, { { kFreqController, kParamFilterFreq } });
    host.addPosition (0, PositionSpec { 1.0f, 1, 0.0f, 180.0f, 48000, 6.0f, 8 });
    host.addMidi (1000, { 0xB0, kFreqController, 30 });
    host.run (2048);

    const auto& engine = *host.processor().getEngineHolder()->getActive();
    EXPECT_DOUBLE_EQ (engine.bpm, 90.0);
    EXPECT_NEAR (engine.ppq, 3.0 + 1000.0 / 48000.0 * 1.5, 1.0e-12);
    EXPECT_DOUBLE_EQ (engine.timeInSeconds, 1.0 + 1000.0 / 48000.0);

    const auto position = host.processor().getPlayHead()->getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_DOUBLE_EQ (*position->getBpm(), 90.0);
    EXPECT_NEAR (*position->getPpqPosition(), 3.0 + 2048.0 / 48000.0 * 1.5, 1.0e-9);
    EXPECT_EQ (position->getTimeSignature()->numerator, 6);
    EXPECT_EQ (position->getTimeSignature()->denominator, 8);
}

TEST (LV2Transport, AStoppedTransportStaysWhereTheHostPutItInEveryPiece)
{
    // Speed 0 at 2 s, bar 3 in 4/4 (12 quarter notes): a run of 4000 frames in pieces of 2048,
    // the second cut by a controller at 3000, hands the engine the same time and position in
    // every segment, the last one included.
    Host host ({ LengthForm::int4, 4096, true, true });
    mapControllers (host, { { kFreqController, kParamFilterFreq } });
    host.addPosition (0, 0.0f, 3, 0.0f, 120.0f, 96000);
    host.addMidi (3000, { 0xB0, kFreqController, 30 });
    host.run (4000);

    const auto& engine = *host.processor().getEngineHolder()->getActive();
    EXPECT_FALSE (engine.playing.value);
    EXPECT_DOUBLE_EQ (engine.timeInSeconds, 2.0);
    EXPECT_DOUBLE_EQ (engine.ppq, 12.0);
}

TEST (LV2Events, EventsStampedInBeatsLieWhereTheTempoPutsThem)
{
    // Two instances, one told in frames, the other in beats: at 120 beats a minute and 48 kHz a
    // beat lasts 24,000 frames, so beat 0.25 of a run that starts with that position is frame
    // 6000, and after a position at beat 0.5 at 60 beats a minute, beat 0.625 is frame
    // 12,000 + 0.125 x 48,000 = 18,000. Controllers switch "Master On/Off" off and on there;
    // the two instances must sound the same.
    const HostConfig config { LengthForm::int4, 4096, true, true, 24000 };
    Host framed (config), beats (config);
    for (auto* host : { &framed, &beats })
    {
        mapControllers (*host, { { kMasterController, kParamMasterOnOff } });
        host->parameters[kParamFilterType] = 1.0f;
        host->parameters[kParamFilterFreq] = 5000.0f;
        host->run (512, true);
    }
    framed.addPosition (0, 1.0f, 0, 0.0f, 120.0f, 0);
    framed.addMidi (6000, { 0xB0, kMasterController, 0 });
    framed.addPosition (12000, 1.0f, 0, 1.0f, 60.0f, 12000);
    framed.addMidi (18000, { 0xB0, kMasterController, 127 });
    beats.stampInBeats (true);
    beats.addPositionAtBeat (0.0, PositionSpec { 1.0f, 0, 0.0f, 120.0f, 0 });
    beats.addMidiAtBeat (0.25, { 0xB0, kMasterController, 0 });
    beats.addPositionAtBeat (0.5, PositionSpec { 1.0f, 0, 1.0f, 60.0f, 12000 });
    beats.addMidiAtBeat (0.625, { 0xB0, kMasterController, 127 });

    framed.run (24000, true);
    beats.run (24000, true);
    EXPECT_FLOAT_EQ (beats.processor().parameters[kParamMasterOnOff]->getPlainValue(), 1.0f);
    for (size_t i = 0; i < 24000; ++i)
        ASSERT_EQ (beats.out[0][i], framed.out[0][i]) << "frame " << i;
    // The switch off was heard: the dry tone came through between the two changes.
    EXPECT_GT (std::abs (framed.out[0][15000]), 0.0f);
}

//==============================================================================
TEST (LV2LongRuns, ARunOfNearly2To32FramesEndsWithItsLastFrame)
{
    // A run's frame count is 32 bits wide; pieces near its end must not wrap around. The audio
    // ports stay unconnected (the binding reads silence and writes nothing), so the run needs
    // no 16 GB of buffers, and at a rate the engine refuses the processor passes every piece
    // through untouched, so the 2^21 pieces take seconds instead of the engine's minutes. The
    // play head, moved on by every piece, ends exactly at the run's last frame.
    constexpr uint32_t frames = 0xFFFFFFFFu;
    Host host ({ LengthForm::int4, 2048, true, true, 16, 500.0 });
    ASSERT_TRUE (host.isValid());
    EXPECT_TRUE (host.processor().getEngineHolder() == nullptr);
    for (auto port : { LV2PortLayout::kAudioIn1, LV2PortLayout::kAudioIn2, LV2PortLayout::kAudioOut1, LV2PortLayout::kAudioOut2 })
        host.connect (port, nullptr);

    // A new position 100 frames before the end: the last pieces are cut there.
    constexpr uint32_t positionFrame = frames - 100;
    host.addPosition (0, 1.0f, 0, 0.0f, 120.0f, 0);
    host.addPosition (positionFrame, 1.0f, 0, 0.0f, 120.0f, 1000000);
    host.run (frames);

    const auto position = host.processor().getPlayHead()->getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_EQ (*position->getTimeInSamples(), 1000000 + int64_t { frames - positionFrame });
    EXPECT_FALSE (host.reportedStateChanged());
    EXPECT_EQ (host.latency, 0.0f);
}
