#pragma once
// The frame of the AVX2+FMA and AVX-512F suites: QVRBackendTest instantiated on those two classes
// only (skipped where the processor lacks them), and their kernel structure with every operation
// compared, including those the shared suites leave to this folder (ownOracle).

#include <string>
#include <vector>

#include "../BackendFixture.h"

inline std::vector<QVRBackendSpec> qvrAVX2Backends()
{
    std::vector<QVRBackendSpec> mine;
    for (const QVRBackendSpec& s : qvrAllBackends())
        if (std::string(s.name) == "QVRAVX2FMA" || std::string(s.name) == "QVRAVX512F")
            mine.push_back(s);
    return mine;
}

class QVRAVX2Test : public QVRBackendTest
{
protected:
    bool isAVX512() const { return std::string(spec().name) == "QVRAVX512F"; }

    /** The class's shape with every operation's values compared. */
    QVRKernelShape comparingShape() const
    {
        QVRKernelShape s = shape();
        s.ownOracle.clear();
        return s;
    }
};

#define QVR_INSTANTIATE_AVX2_SUITE(Fixture)                                                        \
    INSTANTIATE_TEST_SUITE_P(AVX2Backends, Fixture, ::testing::ValuesIn(qvrAVX2Backends()),         \
                             [](const ::testing::TestParamInfo<QVRBackendSpec>& info) {             \
                                 return std::string(info.param.name);                              \
                             })
