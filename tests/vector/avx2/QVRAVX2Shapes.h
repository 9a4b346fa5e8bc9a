#pragma once
// The kernel structure of QVRAVX2FMA and QVRAVX512F for the scalar oracle of the vector suites:
// the block of every operation, the reductions' accumulators and lanes, and the filters' blocks.
// BackendFixture.h picks this up, so the shared suites split block and tail where these classes do.
//
// QVRAVX512F runs 512-bit kernels (16 floats, 8 doubles a register) for some operations and the
// very 256-bit kernels of QVRAVX2FMA for the rest, so its table differs only in those rows.
//
// Both classes fuse multiply-adds where their operations are defined with fused steps, and a few
// of their blocks and tails follow their own NaN rules; the shared oracle rounds every product
// and knows one rule per operation, so those operations are listed in ownOracle: the shared
// suites still run them (counts, alignments, aliasing, guards) and tests/vector/avx2 checks their
// values bit for bit against an oracle with the same fused steps.

#include "../ScalarOracle.h"

namespace qvr_avx2_shapes
{
inline void addBlocks(QVRKernelShape& s, std::initializer_list<const char*> ops, uint32_t f, uint32_t d)
{
    for (const char* op : ops)
        s.blocks[op] = {f, d};
}

inline QVRReductionShape reduction(uint32_t lanes, uint32_t accumulators)
{
    QVRReductionShape r;
    r.lanes = lanes;
    r.accumulators = accumulators;
    // A 512-bit register is folded to 256 bits (lane k plus lane k + L/2) before the pairwise
    // tree; the 256-bit tree is the oracle's default.
    if (lanes == 16)
        r.hsumFloat = [](const float* v, uint32_t) {
            float q[8];
            for (int k = 0; k < 8; ++k) q[k] = v[k] + v[k + 8];
            return qvr_oracle::adjacentPairs(q, 8);
        };
    if (lanes == 8)
        r.hsumDouble = [](const double* v, uint32_t) {
            double q[4];
            for (int k = 0; k < 4; ++k) q[k] = v[k] + v[k + 4];
            return qvr_oracle::adjacentPairs(q, 4);
        };
    return r;
}

/** What both classes share: every 256-bit kernel. */
inline QVRKernelShape common()
{
    QVRKernelShape s;
    addBlocks(s, {"mean"}, 8, 4);
    addBlocks(s, {"sumSq", "meanSq"}, 32, 16);
    addBlocks(s, {"vAbs", "vCopySign", "vDiv", "vNeg", "vFloor", "vFrac", "vMax", "vMaxMag", "vMulAdd", "vMulMulAdd",
                  "vsMulsAdd", "vsMulsMulAdd", "vSubsMul", "vThreshold", "vSignedThreshold", "vTri", "vTriNorm"},
              8, 4);
    addBlocks(s, {"vCrossfade", "vMulMul", "vSubMul"}, 16, 8);
    addBlocks(s, {"vsMulAdd"}, 16, 4);
    addBlocks(s, {"vClip", "vThreshSignedConst", "vSignSplit", "vInterpQuad"}, 32, 16);
    addBlocks(s, {"vsAddInt", "vsMulInt"}, 32, 32);
    addBlocks(s, {"vMulInt", "vMulMulSub", "vMulSub", "vSwap"}, 1, 1); // plain loops
    // Complex values per block (the interleaved forms count complex values).
    addBlocks(s, {"zvMul", "zvMulSplit", "zvMulAdd"}, 8, 4);

    s.reductions["mean"] = {reduction(8, 1), reduction(4, 1)};
    s.reductions["sumSq"] = {reduction(8, 4), reduction(4, 4)};
    s.filterFloat = reduction(8, 1);
    s.filterDouble = reduction(4, 1);

    s.ownOracle = {"vBiquadProcess", "sumSq", "meanSq", "dotProduct", "dotProduct2", "vConv", "vDownsample",
                   "vDownsample2", "vCrossfade", "vMulAdd", "vMulSub", "vMulMulAdd", "vMulMulSub", "vsMulAdd",
                   "vsMulsAdd", "vsMulsMulAdd", "vInterpQuad", "vPoly", "vTabi", "vTabiExtrp", "vThreshSignedConst",
                   "vSignedThreshold", "zvMul", "zvMulSplit", "zvMulInPlace", "zvMulAdd", "zvMulAddSplit", "zvMulAdd2"};
    return s;
}
} // namespace qvr_avx2_shapes

inline QVRKernelShape qvrAVX2FMAShape()
{
    using namespace qvr_avx2_shapes;
    QVRKernelShape s = common();
    addBlocks(s, {"svDiv", "vAddInPlace", "vAdd", "vFill", "vMulInPlace", "vMul", "vRec", "vsDiv", "vSub", "vSq",
                  "vSqInPlace", "vAddMul", "vPoly", "zvAdd", "zvMulInPlace", "zvMulAdd2"},
              8, 4);
    addBlocks(s, {"vsAdd"}, 16, 16);
    addBlocks(s, {"vsMul"}, 32, 16);
    addBlocks(s, {"vMidSide"}, 16, 8);
    addBlocks(s, {"zvMulAddSplit"}, 8, 8);
    addBlocks(s, {"vTabi", "vTabiExtrp"}, 32, 16);
    addBlocks(s, {"dotProduct", "dotProduct2"}, 16, 16);
    s.reductions["dotProduct"] = {reduction(8, 2), reduction(4, 4)};
    s.reductions["dotProduct2"] = s.reductions["dotProduct"];
    return s;
}

inline QVRKernelShape qvrAVX512FShape()
{
    using namespace qvr_avx2_shapes;
    QVRKernelShape s = common();
    addBlocks(s, {"vAddInPlace", "vAdd", "vFill", "vMulInPlace", "vMul", "vsDiv", "vSub", "vSq", "vSqInPlace",
                  "vAddMul", "vPoly", "zvAdd", "zvMulInPlace", "zvMulAdd2"},
              16, 8);
    addBlocks(s, {"svDiv", "vRec"}, 16, 4);
    addBlocks(s, {"vsAdd"}, 32, 16);
    addBlocks(s, {"vsMul"}, 32, 32);
    addBlocks(s, {"vMidSide"}, 32, 16);
    addBlocks(s, {"zvMulAddSplit"}, 16, 16);
    addBlocks(s, {"vTabi", "vTabiExtrp"}, 32, 32);
    addBlocks(s, {"dotProduct", "dotProduct2"}, 32, 32);
    s.reductions["dotProduct"] = {reduction(16, 2), reduction(8, 4)};
    s.reductions["dotProduct2"] = s.reductions["dotProduct"];
    return s;
}
