// Runs a test program on a chosen back-end instead of the one the library picks at load: when the
// environment variable QVR_FORCE_BACKEND names a back-end class ("QVRSSE41", "QVRAVX",
// "QVRAVXFMA", "QVRAVX2FMA", "QVRAVX512F"), this global test environment installs that class as
// the active back-end before the first test runs. A class this processor cannot run skips the
// whole program; an unknown name fails it. Linked into the twins of the DSP suites (see
// CMakeLists.txt), so the engine's own tests run on every back-end in turn.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "vector/QVRDispatch.h"

namespace
{
struct Choice
{
    const char* name;
    int level;
    bool fma;
};

constexpr Choice kChoices[] = {{"QVRSSE41", 5, false}, {"QVRAVX", 7, false}, {"QVRAVXFMA", 7, true},
                               {"QVRAVX2FMA", 8, true}, {"QVRAVX512F", 9, true}};

class ForcedBackend : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* wanted = std::getenv("QVR_FORCE_BACKEND");
        if (wanted == nullptr || *wanted == '\0')
            return;
        for (const Choice& c : kChoices)
        {
            if (std::strcmp(c.name, wanted) != 0)
                continue;
            if (! vQVR_vSSETestInit(c.level, c.fma))
                GTEST_SKIP() << wanted << " is not supported by this processor";
            ASSERT_STREQ(vQVR_backendName(vQVR_activeSIMD), wanted);
            std::printf("Active back-end forced to %s\n", wanted);
            return;
        }
        FAIL() << "QVR_FORCE_BACKEND names no back-end: " << wanted;
    }
};

[[maybe_unused]] ::testing::Environment* const kForced = ::testing::AddGlobalTestEnvironment(new ForcedBackend);
} // namespace
