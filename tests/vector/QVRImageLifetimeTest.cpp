// The vector library for the life of its image. A host may exit while its audio thread still
// runs the plug-in (a toolkit that calls exit() on an X error, a host that quits without
// stopping its audio first), so the exit-time handlers run while vector code still runs: the
// active back-end must outlive them. And a host that unloads the plug-in and loads it again
// must find a fresh back-end each time, with nothing of the last load left behind.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include <cstdlib>
#include <string>

#include "vector/QVRDispatch.h"

namespace
{
/** Set by the child process of the exit test only: the parent's own exit calls nothing. */
volatile bool gCallAtExit = false;

/** Runs after every exit-time handler the program's static initialisers registered, the vector
    library's included (see below), and does what an audio thread does in a block. Any fault
    ends the process with a signal; a wrong sum with code 3. */
void blockAfterTheExitHandlers()
{
    if (! gCallAtExit)
        return;
    const vQVR_dazftzSentry flushDenormals;
    alignas(64) float a[16], sum[16];
    for (int i = 0; i < 16; ++i)
    {
        a[i] = 1.0f;
        sum[i] = 2.0f;
    }
    vQVR_activeSIMD->vAdd(a, sum, 16);
    if (sum[0] != 3.0f || sum[15] != 3.0f)
        std::_Exit(3);
}

/** A prioritised constructor runs before every ordinary static initialiser, the vector library's
    included; exit-time handlers run in reverse order of registration, so this one runs after
    any the library registers. */
__attribute__((constructor(101))) void registerBeforeTheLibrary()
{
    std::atexit(&blockAfterTheExitHandlers);
}

/** The test image (VectorImageModule.cpp), loaded for the scope. */
struct LoadedImage
{
    LoadedImage() : handle(dlopen(QVR_VECTOR_IMAGE_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedImage()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
    template <typename F> F find(const char* name) const { return reinterpret_cast<F>(dlsym(handle, name)); }

    void* handle;
};

bool imageIsMapped() { return dlopen(QVR_VECTOR_IMAGE_PATH, RTLD_NOW | RTLD_NOLOAD) != nullptr; }
} // namespace

TEST(QVRImageLifetime, VectorCodeStillRunsAfterTheExitHandlers)
{
    ASSERT_TRUE(vQVR_hasBackend());
    EXPECT_EXIT(
        {
            gCallAtExit = true;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(QVRImageLifetime, AnImageLoadedAgainChoosesAgainAndLeavesNothingBehind)
{
    const auto loadCallAndUnload = [](int cycle)
    {
        {
            LoadedImage image;
            ASSERT_NE(image.handle, nullptr) << dlerror();
            const auto block = image.find<float (*)()>("qvrImageBlock");
            const auto backend = image.find<const char* (*)()>("qvrImageBackend");
            ASSERT_NE(block, nullptr);
            ASSERT_NE(backend, nullptr);
            EXPECT_EQ(block(), 3.0f) << "load " << cycle;
            EXPECT_STREQ(backend(), vQVR_backendName(vQVR_activeSIMD)) << "load " << cycle;
        }
        // Really unloaded (nothing pins the image), so the next load runs its initialisers afresh.
        ASSERT_FALSE(imageIsMapped()) << "load " << cycle;
    };
    // The dynamic loader keeps a little more of its own bookkeeping over the first few loads of
    // an image (about 200 bytes each, for six loads with glibc 2.36), then no more.
    constexpr int kWarmUpLoads = 10, kLoads = 50;
    for (int cycle = 0; cycle < kWarmUpLoads; ++cycle)
        loadCallAndUnload(cycle);
    const size_t heapBefore = mallinfo2().uordblks;
    for (int cycle = 0; cycle < kLoads; ++cycle)
        loadCallAndUnload(kWarmUpLoads + cycle);
    // A heap object left per load (a back-end made with new and never deleted: 32 bytes of heap
    // at least) would show here, and as a leak at exit in the sanitizer builds.
    const size_t heapAfter = mallinfo2().uordblks;
    EXPECT_LT(heapAfter, heapBefore + kLoads * 16)
        << "the heap grew by " << heapAfter - heapBefore << " bytes over " << kLoads << " loads";
}
