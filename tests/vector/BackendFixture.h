#pragma once
// The back-end test frame shared by every vector suite (ours and the AVX engineers' in
// tests/vector/avx/ and tests/vector/avx2/).
//
// A suite derives its fixture from QVRBackendTest and instantiates it with
// QVR_INSTANTIATE_BACKEND_SUITE(Fixture): every test then runs once per back-end class (made with
// GetSIMDFor for SSE4.1, AVX, AVX+FMA, AVX2+FMA and AVX-512F), and is skipped for the classes this
// processor cannot run. Inside a test, `simd()` is the object under test, `spec()` says which class
// it is and `shape()` is its kernel structure (block sizes, reduction layout, tolerances) for the
// scalar oracle of ScalarOracle.h.
//
// Per-back-end kernel structures: every class starts from QVRKernelShape::sse41(), which is what
// the SSE4.1 back-end (and a stand-in forwarding to it) runs. The AVX classes describe their own
// in a header of their folder, included below:
//   tests/vector/avx/QVRAVXShapes.h    defines  QVRKernelShape qvrAVXShape(bool fma)
//   tests/vector/avx2/QVRAVX2Shapes.h  defines  QVRKernelShape qvrAVX2FMAShape(), qvrAVX512FShape()
// They are included unconditionally, not through __has_include: ccache's direct mode does not
// record a header that was absent, and served objects compiled before these headers existed.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScalarOracle.h"
#include "vector/QVRCPUDetect.h"
#include "vector/QVRDispatch.h"
#include "vector/QVRSIMD.h"

/** One back-end class: how GetSIMDFor makes it and the constants it must report. */
struct QVRBackendSpec
{
    const char* name;
    int level;
    bool fma;
    uint32_t alignment;
    uint32_t floatLanes;
    uint32_t doubleLanes;
};

inline void PrintTo(const QVRBackendSpec& s, std::ostream* os) { *os << s.name; }

/** The five classes in the order of the selection table. */
inline const std::vector<QVRBackendSpec>& qvrAllBackends()
{
    static const std::vector<QVRBackendSpec> all = {
        {"QVRSSE41", 5, false, 16, 4, 2},
        {"QVRAVX", 7, false, 32, 8, 4},
        {"QVRAVXFMA", 7, true, 32, 8, 4},
        {"QVRAVX2FMA", 8, true, 32, 8, 4},
        {"QVRAVX512F", 9, true, 64, 16, 8},
    };
    return all;
}

/** True when this processor can run the class (the test for vQVR_vSSETestInit's refusals). */
inline bool qvrMachineSupports(const QVRBackendSpec& s)
{
    return QVRCPUDetect::instrset_detect() >= s.level && (! s.fma || QVRCPUDetect::hasFMA3());
}

#include "avx/QVRAVXShapes.h"
#include "avx2/QVRAVX2Shapes.h"

/** The kernel structure of a class for the oracle. */
inline QVRKernelShape qvrShapeFor(const QVRBackendSpec& s)
{
    const std::string name = s.name;
    if (name == "QVRAVX") return qvrAVXShape(false);
    if (name == "QVRAVXFMA") return qvrAVXShape(true);
    if (name == "QVRAVX2FMA") return qvrAVX2FMAShape();
    if (name == "QVRAVX512F") return qvrAVX512FShape();
    return QVRKernelShape::sse41();
}

class QVRBackendTest : public ::testing::TestWithParam<QVRBackendSpec>
{
protected:
    void SetUp() override
    {
        if (! qvrMachineSupports(GetParam()))
            GTEST_SKIP() << GetParam().name << " is not supported by this processor";
        object.reset(GetSIMDFor(GetParam().level, GetParam().fma));
        ASSERT_NE(object, nullptr);
        ASSERT_STREQ(vQVR_backendName(object.get()), GetParam().name);
        kernelShape = qvrShapeFor(GetParam());
    }

    const QVRSIMD& simd() const { return *object; }
    const QVRBackendSpec& spec() const { return GetParam(); }
    const QVRKernelShape& shape() const { return kernelShape; }

private:
    std::unique_ptr<QVRSIMD> object;
    QVRKernelShape kernelShape;
};

#define QVR_INSTANTIATE_BACKEND_SUITE(Fixture)                                                    \
    INSTANTIATE_TEST_SUITE_P(Backends, Fixture, ::testing::ValuesIn(qvrAllBackends()),             \
                             [](const ::testing::TestParamInfo<QVRBackendSpec>& info) {             \
                                 return std::string(info.param.name);                              \
                             })
