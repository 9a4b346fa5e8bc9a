// The LV2 binding's run() calls the heap not once in steady processing, whatever a host sends:
// port changes, MIDI for the MIDI map, transport positions, runs longer than the processor's
// pieces (and than the host announced) and as short as a frame, bypass, free-wheeling turned on
// and off, and reports of the user's changes.
// Every heap call of this program goes through CountingHeap.h's functions; the count runs on
// the test's thread while it runs the plug-in only.

#include "LV2TestHost.h"

#include <gtest/gtest.h>

#include "plugin/CountingHeap.h"
#include "presets/LMXPresetController.h"

using namespace lv2_test;

namespace
{
::testing::Environment* const home = ::testing::AddGlobalTestEnvironment (new TemporaryHomeEnvironment);

struct RunCase
{
    const char* name;
    HostConfig config;
    uint32_t frames;
};

class LV2RunAllocationTest : public ::testing::TestWithParam<RunCase> {};
} // namespace

TEST_P (LV2RunAllocationTest, RunCallsTheHeapNever)
{
#if ! QVR_COUNTING_ALLOCATOR
    GTEST_SKIP() << "the sanitizers replace the heap functions";
#endif
    const auto& c = GetParam();
    Host host (c.config);
    ASSERT_TRUE (host.isValid());
    onMessageThread (host, [&]
    {
        host.processor().pluginState.setMidiMap ({ { { MidiMessageType (1), 20 }, static_cast<int> (kParamFilterFreq) } });
        host.processor().midiMapUpdated();
        return 0;
    });

    const auto runOnce = [&] (int b)
    {
        host.parameters[kParamOutputGain] = static_cast<float> (b % 7) * -1.0f;
        host.enabled = b % 5 == 4 ? 0.0f : 1.0f;
        host.freeWheeling = b % 11 == 10 ? 1.0f : 0.0f;
        host.addMidi (0, { 0xB0, 20, static_cast<uint8_t> (b % 128) });
        host.addPosition (c.frames / 2, 1.0f, b, 0.5f, 120.0f, static_cast<int64_t> (b) * c.frames);
        host.run (c.frames, true);
    };

    // Settling: the first runs build what the engine keeps, and a user's change is reported.
    for (int b = 0; b < 40; ++b)
        runOnce (b);
    onMessageThread (host, [&]
    {
        auto& presets = *host.processor().presetController;
        return presets.selectPreset (presets.findPresetIndex ("337e1b07-5442-4aa0-a57e-2c60baa23897").value, true, true);   // Dark Room
    });

    long calls = 0;
    for (int b = 40; b < 200; ++b)
    {
        // The events are laid into the host's buffers before the count starts.
        host.parameters[kParamOutputGain] = static_cast<float> (b % 7) * -1.0f;
        host.enabled = b % 5 == 4 ? 0.0f : 1.0f;
        host.freeWheeling = b % 11 >= 9 ? 1.0f : 0.0f;
        host.addMidi (0, { 0xB0, 20, static_cast<uint8_t> (b % 128) });
        host.addPosition (c.frames / 2, 1.0f, b, 0.5f, 120.0f, static_cast<int64_t> (b) * c.frames);
        host.prepareRun (c.frames, true);
        {
            const ScopedHeapCount count;
            host.runPrepared (c.frames);
            calls += count.calls();
        }
    }
    EXPECT_EQ (calls, 0) << c.name;
    EXPECT_FALSE (std::isnan (host.out[0][0]));
}

INSTANTIATE_TEST_SUITE_P (
    Hosts, LV2RunAllocationTest,
    ::testing::Values (RunCase { "Int4At512", { LengthForm::int4, 512, true, true, 8192 }, 512 },
                       RunCase { "Int8AtAMillionInRunsOf1024", { LengthForm::int8, 1048576, false, true, 8192 }, 1024 },
                       RunCase { "NoLengthRunsLongerThanAPiece", { LengthForm::none, 0, false, true, 8192 }, 6000 },
                       RunCase { "Maximum3000InRunsOfTwiceThat", { LengthForm::int4, 3000, false, true, 8192 }, 6000 },
                       RunCase { "SingleFrames", { LengthForm::int4, 64, true, true, 8192 }, 1 }),
    [] (const auto& info) { return std::string (info.param.name); });
