#pragma once
// Test frame for the free vector functions, cascades and FFT wrappers: they call through the
// active back-end, so a suite derived from ActiveBackendTest runs each test once with every
// back-end class this processor supports installed as the active one, and restores the
// load-time choice afterwards.

#include <gtest/gtest.h>

#include <string>

#include "vector/BackendFixture.h"
#include "vector/QVRDispatch.h"

class ActiveBackendTest : public ::testing::TestWithParam<QVRBackendSpec>
{
protected:
    void SetUp() override
    {
        if (!qvrMachineSupports(GetParam()))
            GTEST_SKIP() << GetParam().name << " is not supported by this processor";
        ASSERT_TRUE(vQVR_vSSETestInit(GetParam().level, GetParam().fma));
    }
    void TearDown() override { ASSERT_TRUE(vQVR_wrapperReset()); }

    /** True when the active back-end may fuse products into sums (its results may then differ
        from a rounded-step oracle in the last bits). */
    bool backendMayFuse() const { return GetParam().fma; }
};

#define QVR_INSTANTIATE_ACTIVE_BACKEND_SUITE(Fixture)                                              \
    INSTANTIATE_TEST_SUITE_P(Backends, Fixture, ::testing::ValuesIn(qvrAllBackends()),             \
                             [](const ::testing::TestParamInfo<QVRBackendSpec>& info) {             \
                                 return std::string(info.param.name);                              \
                             })
