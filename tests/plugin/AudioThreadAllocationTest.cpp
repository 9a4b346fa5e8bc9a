// The audio thread allocates nothing in steady processing: every heap call of this program goes
// through the counting functions below, and the count runs only on the thread that processes,
// only while it processes. Steady means a prepared instance with the product's engine, MIDI-mapped
// controller messages and a running transport in every block, and an editor consuming its rings.
//
// The sanitizers bring heap functions of their own, so under them this program checks nothing.

#include <atomic>
#include <cstdlib>
#include <malloc.h>

#include "ProcessorTestSupport.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QVR_COUNTING_ALLOCATOR 0
#else
#define QVR_COUNTING_ALLOCATOR 1
#endif

namespace
{
thread_local bool countingOnThisThread = false;
std::atomic<long> heapCalls { 0 };

[[maybe_unused]] void count()
{
    if (countingOnThisThread)
        heapCalls.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

#if QVR_COUNTING_ALLOCATOR
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size)
{
    count();
    return __libc_malloc (size);
}

void* calloc (std::size_t count_, std::size_t size)
{
    count();
    return __libc_calloc (count_, size);
}

void* realloc (void* pointer, std::size_t size)
{
    count();
    return __libc_realloc (pointer, size);
}

void free (void* pointer)
{
    if (pointer != nullptr)
        count();
    __libc_free (pointer);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    count();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    count();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** pointer, std::size_t alignment, std::size_t size)
{
    count();
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *pointer = p;
    return 0;
}
}
#endif

using namespace plugin_test;

namespace
{
/** Counts the heap calls its scope makes on this thread. */
class ScopedHeapCount
{
public:
    ScopedHeapCount()
    {
        heapCalls = 0;
        countingOnThisThread = true;
    }
    ~ScopedHeapCount() { countingOnThisThread = false; }
    long calls() const { return heapCalls.load(); }
};

class AudioThreadAllocationTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
#if ! QVR_COUNTING_ALLOCATOR
        GTEST_SKIP() << "the sanitizers replace the heap functions";
#endif
        processor = std::make_unique<juce::LMXAudioProcessor>();
        processor->setPlayHead (&playHead);
        playHead.position.setIsPlaying (true);
        playHead.position.setBpm (120.0);
        playHead.position.setTimeInSeconds (0.0);
        playHead.position.setPpqPosition (0.0);
        playHead.position.setFrameRate (juce::AudioPlayHead::FrameRate().withBaseRate (25));

        processor->parameters[13]->setValue (GetParam() ? 1.0f : 0.0f);
        processor->prepareToPlay (48000.0, 512);
        ASSERT_NE (processor->getEngineHolder(), nullptr);

        LMXMidiMap map { { { kMidiController, 20 }, 2 }, { { kMidiController, 21 }, 9 }, { { kMidiNote, 60 }, 15 } };
        processor->pluginState.setMidiMap (map);
        processor->publishMidiMapToAudio (map);

        processor->timerFIFO.open();
        processor->renderFIFO.open();
        processor->dspUsage->enabled = true;
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->setPlayHead (nullptr);
        processor.reset();
    }

    /** One block with moving controllers, a note and the transport advancing; the heap calls
        it made on this thread. */
    long runBlock (int block)
    {
        const auto time = block * 512.0 / 48000.0;
        playHead.position.setTimeInSeconds (time);
        playHead.position.setPpqPosition (time * 2.0);

        midi.clear();
        addController (midi, 0, 20, block % 128);
        addController (midi, 200, 21, (block * 7) % 128);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 300);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 400);

        buffer.makeCopyOf (input, true);

        long calls = 0;
        {
            ScopedHeapCount counter;
            processor->processBlock (buffer, midi);
            calls = counter.calls();
        }

        // The editor's side and the message thread, outside the count.
        processor->timerFIFO.drain (nullptr);
        processor->renderFIFO.drain (nullptr);
        if (block % 8 == 0)
            pumpMessages (1);
        return calls;
    }

    ScopedTemporaryHome home;
    TestPlayHead playHead;
    std::unique_ptr<juce::LMXAudioProcessor> processor;
    const juce::AudioBuffer<float> input = makeRampBuffer (2, 512);
    juce::AudioBuffer<float> buffer = makeRampBuffer (2, 512);
    juce::MidiBuffer midi;
};
} // namespace

TEST_P (AudioThreadAllocationTest, SteadyProcessingMakesNoHeapCall)
{
    midi.ensureSize (4096);

    for (int block = 0; block < 40; ++block)
        runBlock (block);

    long total = 0;
    for (int block = 40; block < 240; ++block)
    {
        const auto calls = runBlock (block);
        EXPECT_EQ (calls, 0) << "block " << block;
        total += calls;
    }
    EXPECT_EQ (total, 0);
}

INSTANTIATE_TEST_SUITE_P (BothQualityModes, AudioThreadAllocationTest, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "HQ" : "HostRate"; });

TEST (CountingAllocator, SeesTheHeapCallsOfItsThread)
{
#if ! QVR_COUNTING_ALLOCATOR
    GTEST_SKIP() << "the sanitizers replace the heap functions";
#endif
    ScopedHeapCount counter;
    auto* p = new std::vector<int> (100);
    delete p;
    EXPECT_GE (counter.calls(), 4);
}
