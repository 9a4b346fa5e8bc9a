#pragma once
// The kernel structure of QVRAVX and QVRAVXFMA for the scalar oracle of the vector suites: the
// block of every operation (8 floats or 4 doubles per register, one to four registers a pass),
// the reductions' accumulators over 8 or 4 lanes, and the filters' blocks of 8 or 4 outputs.
// BackendFixture.h picks this up, so the shared suites split block and tail where these classes do.
//
// The two classes have the same structure; with `fma` the operations whose multiply-add steps
// QVRAVXFMA fuses are listed in ownOracle, together with those whose whole-block and tail rules
// differ from the reference's in both classes: the shared oracle rounds every product and knows
// one rule per operation, so those values are checked, per class, by tests/vector/avx instead.

#include "../ScalarOracle.h"

inline QVRKernelShape qvrAVXShape(bool fma)
{
    QVRKernelShape s;
    auto both = [&s](std::initializer_list<const char*> ops, uint32_t f, uint32_t d) {
        for (const char* op : ops) s.blocks[op] = {f, d};
    };
    // Reductions
    both({"mean"}, 8, 4);
    both({"sumSq", "meanSq"}, 32, 16);
    both({"dotProduct", "dotProduct2"}, 16, 16);
    // One register a pass
    both({"svDiv", "vAbs", "vFloor", "vFrac", "vAddInPlace", "vAdd", "vCopySign", "vDiv", "vAddMul", "vFill", "vMax",
          "vMaxMag", "vMul", "vSub", "vMulInPlace", "vMulAdd", "vMulMulAdd", "vNeg", "vRec", "vsDiv", "vsMulsAdd", "vSq",
          "vSqInPlace", "vPoly", "vsMulsMulAdd", "vSubsMul", "vThreshold", "vSignedThreshold", "vTri", "vTriNorm"},
         8, 4);
    // Two registers a pass
    both({"vCrossfade", "vMidSide", "vMulMul", "vSubMul"}, 16, 8);
    // Four registers a pass
    both({"vClip", "vInterpQuad", "vSignSplit", "vTabi", "vTabiExtrp", "vThreshSignedConst"}, 32, 16);
    both({"vsMul"}, 32, 16);
    both({"vsAdd"}, 16, 16);
    both({"vsMulAdd"}, 16, 4);
    both({"vsAddInt", "vsMulInt"}, 16, 16);
    both({"vMulInt", "vMulMulSub", "vMulSub", "vSwap"}, 1, 1); // element loops
    // Complex: values (complex values for the interleaved forms) per block
    both({"zvAdd", "zvMul", "zvMulSplit", "zvMulInPlace", "zvMulAdd", "zvMulAdd2"}, 8, 4);
    both({"zvMulAddSplit"}, 8, 8);

    auto red = [](uint32_t lanes, uint32_t acc) {
        QVRReductionShape r;
        r.lanes = lanes;
        r.accumulators = acc;
        return r; // horizontal sum: ((l0+l1)+(l2+l3))+((l4+l5)+(l6+l7)), the default tree
    };
    s.reductions["mean"] = {red(8, 1), red(4, 1)};
    s.reductions["sumSq"] = {red(8, 4), red(4, 4)};
    s.reductions["dotProduct"] = {red(8, 2), red(4, 4)};
    s.reductions["dotProduct2"] = {red(8, 2), red(4, 4)};
    s.filterFloat = red(8, 1);
    s.filterDouble = red(4, 1);

    s.ownOracle = {"vTabi", "vSignedThreshold", "vThreshSignedConst", "vSignSplit"};
    if (fma)
        s.ownOracle.insert({"vBiquadProcess", "sumSq", "meanSq", "dotProduct", "dotProduct2", "vConv", "vDownsample",
                            "vDownsample2", "vCrossfade", "vMulAdd", "vMulSub", "vMulMulAdd", "vMulMulSub", "vsMulAdd",
                            "vsMulsAdd", "vsMulsMulAdd", "vInterpQuad", "vPoly", "vTabiExtrp", "zvMul", "zvMulSplit",
                            "zvMulInPlace", "zvMulAdd", "zvMulAddSplit", "zvMulAdd2"});
    return s;
}
