// Heap traffic on the audio thread: none in steady processing, none during an "HQ Mode" switch
// (fade, swap, signals, the posts to the worker, fade back in), none in a switch asked for in
// the first block after a reset. The test replaces the C allocator's entry points, which
// operator new and the aligned arrays both go through, and counts the calls made on this thread
// while counting is on. Builds and releases on the worker are not counted: they belong there.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "HolderTestSupport.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QVR_COUNTING_ALLOCATOR 0
#else
#define QVR_COUNTING_ALLOCATOR 1
#endif

namespace
{
static thread_local bool countingOnThisThread __attribute__ ((tls_model ("initial-exec"))) = false;
std::atomic<long> allocationCount { 0 };
std::atomic<long> freeCount { 0 };

/** Counts the allocator calls of this thread for its lifetime. */
class CountingScope
{
public:
    CountingScope()
    {
        allocationCount = 0;
        freeCount = 0;
        countingOnThisThread = true;
    }
    ~CountingScope() { countingOnThisThread = false; }

    void pause() { countingOnThisThread = false; }
    void resume() { countingOnThisThread = true; }
};
} // namespace

#if QVR_COUNTING_ALLOCATOR
extern "C"
{
void* __libc_malloc (size_t);
void __libc_free (void*);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);

void* malloc (size_t size)
{
    if (countingOnThisThread)
        ++allocationCount;
    return __libc_malloc (size);
}

void free (void* p)
{
    if (p != nullptr && countingOnThisThread)
        ++freeCount;
    __libc_free (p);
}

void* calloc (size_t count, size_t size)
{
    if (countingOnThisThread)
        ++allocationCount;
    return __libc_calloc (count, size);
}

void* realloc (void* p, size_t size)
{
    if (countingOnThisThread)
        ++allocationCount;
    return __libc_realloc (p, size);
}

void* memalign (size_t alignment, size_t size)
{
    if (countingOnThisThread)
        ++allocationCount;
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    return memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    void* p = memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}
}
#endif

using namespace holder_test;

namespace
{
constexpr uint32_t blockSize = 512;

/** Runs `blocks` blocks the way the processor does: all 18 values pushed, then the block. */
struct AudioRoad
{
    explicit AudioRoad (QVRPublicDSP& holderToDrive)
        : holder (holderToDrive),
          input (2, blockSize),
          output (2, blockSize)
    {
        for (size_t i = 0; i < kNumParameters; ++i)
            values[i] = kDSPParameterSpecTable[i].defaultValue;
        const auto x = noise (blockSize, 9);
        for (uint32_t ch = 0; ch < 2; ++ch)
            std::copy (x.begin(), x.end(), input.getChannel (ch));
    }

    void run (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (uint32_t i = 0; i < kNumParameters; ++i)
                holder.setParameter (i, values[i]);
            holder.setIsPlaying (true);
            holder.process (input, output, blockSize, false);
        }
    }

    QVRPublicDSP& holder;
    float values[kNumParameters];
    QVRChannelBuffer<float> input;
    QVRChannelBuffer<float> output;
};

struct EngineCase
{
    const char* name;
    bool product;
};

std::unique_ptr<QVRPublicDSP> makeHolder (const EngineCase& c, bool hq)
{
    if (c.product)
        return std::make_unique<QVRPublicDSP> (makeConfig (48000.0, blockSize), hq);
    return std::make_unique<QVRPublicDSP> (makeConfig (48000.0, blockSize), hq, probeFactory (std::make_shared<ProbeLog>()));
}

class AudioThreadAllocations : public ::testing::TestWithParam<EngineCase>
{
protected:
    void SetUp() override
    {
        if (! QVR_COUNTING_ALLOCATOR)
            GTEST_SKIP() << "the sanitizers own the allocator";
    }
};

/** The counts of the scope so far, read before any assertion can allocate. */
struct Counts
{
    long allocations = allocationCount.load();
    long frees = freeCount.load();
};

TEST_P (AudioThreadAllocations, NoneInSteadyProcessingInEitherMode)
{
    for (const bool hq : { false, true })
    {
        auto holder = makeHolder (GetParam(), hq);
        AudioRoad road (*holder);
        road.values[QVRPublicDSP::hqModeIndex] = hq ? 1.0f : 0.0f;

        CountingScope counting;
        road.run (200);
        const Counts counts;
        counting.pause();

        EXPECT_EQ (counts.allocations, 0) << (hq ? "HQ" : "host rate");
        EXPECT_EQ (counts.frees, 0) << (hq ? "HQ" : "host rate");
        ASSERT_TRUE (waitFor ([&] { return ! holder->isSwapPending(); }));
    }
}

/** Runs blocks, pausing briefly between them as a host would, until the holder runs the mode
    asked for, then 30 more for the fade back in. How many blocks pass before the worker has
    built the standby depends on the machine's load, so the end is a deadline of seconds, not
    a count of blocks. */
void runThroughSwitch (AudioRoad& road, bool hq)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (road.holder.isHqActive() != hq && std::chrono::steady_clock::now() < deadline)
    {
        road.run (1);
        std::this_thread::sleep_for (std::chrono::microseconds (100));
    }
    road.run (30);
}

TEST_P (AudioThreadAllocations, NoneDuringAnHqSwitchEitherWay)
{
    auto holder = makeHolder (GetParam(), false);
    int latencyReports = 0;
    int engineReports = 0;
    holder->latencyChanged.connect ([&] { ++latencyReports; });
    holder->engineChanged.connect ([&] { ++engineReports; });
    AudioRoad road (*holder);
    road.run (10); // discards the standby
    ASSERT_TRUE (waitFor ([&] { return ! holder->isSwapPending(); }));

    for (const bool hq : { true, false, true })
    {
        road.values[QVRPublicDSP::hqModeIndex] = hq ? 1.0f : 0.0f;

        CountingScope counting;
        runThroughSwitch (road, hq);
        const Counts counts;
        counting.pause();

        EXPECT_EQ (holder->isHqActive(), hq);
        EXPECT_EQ (counts.allocations, 0) << "switch to " << hq;
        EXPECT_EQ (counts.frees, 0) << "switch to " << hq;
        ASSERT_TRUE (waitFor ([&] { return ! holder->isSwapPending(); }));
    }
    EXPECT_EQ (latencyReports, 3);
    EXPECT_EQ (engineReports, 3);
}

TEST_P (AudioThreadAllocations, NoneWhenTheFirstBlockAfterResetAsksForTheOtherMode)
{
    auto holder = makeHolder (GetParam(), false);
    AudioRoad road (*holder);
    road.run (10);
    ASSERT_TRUE (waitFor ([&] { return ! holder->isSwapPending(); }));
    holder->reset();
    road.values[QVRPublicDSP::hqModeIndex] = 1.0f;

    CountingScope counting;
    runThroughSwitch (road, true);
    const Counts counts;
    counting.pause();

    EXPECT_TRUE (holder->isHqActive());
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.frees, 0);
    ASSERT_TRUE (waitFor ([&] { return ! holder->isSwapPending(); }));
}

TEST_P (AudioThreadAllocations, NoneWhenTheFirstBlockTakesTheReadyStandby)
{
    auto holder = makeHolder (GetParam(), false);
    AudioRoad road (*holder);
    road.values[QVRPublicDSP::hqModeIndex] = 1.0f;

    CountingScope counting;
    road.run (20);
    const Counts counts;
    counting.pause();

    EXPECT_TRUE (holder->isHqActive());
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.frees, 0);
    ASSERT_TRUE (waitFor ([&] { return ! holder->isSwapPending(); }));
}

INSTANTIATE_TEST_SUITE_P (Engines, AudioThreadAllocations, ::testing::Values (
    EngineCase { "ProbeEngine", false },
    EngineCase { "ProductEngine", true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (CountingAllocator, SeesAllocationsOnThisThread)
{
    if (! QVR_COUNTING_ALLOCATOR)
        GTEST_SKIP() << "the sanitizers own the allocator";
    CountingScope counting;
    auto* p = new std::string (100, 'x');
    delete p;
    auto aligned = std::make_unique<QVRArray<float>> (64, true);
    aligned.reset();
    const Counts counts;
    counting.pause();
    EXPECT_EQ (counts.allocations, 4); // the string, its characters, the array object, its elements
    EXPECT_EQ (counts.frees, 4);
}
} // namespace
