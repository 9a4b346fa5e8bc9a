// qvr_describe: the vector library's self-description. Prints what the load-time choice found on
// this processor: the instruction-set level, FMA3, the back-end class chosen, its alignment and
// lane counts. Exits 1 when the processor has no SSE4.1 (no back-end installed).

#include <cstdio>

#include "vector/QVRCPUDetect.h"
#include "vector/QVRDispatch.h"

namespace
{
const char* levelName(int level)
{
    static const char* const names[] = {"none (below SSE)", "SSE", "SSE2", "SSE3", "SSSE3", "SSE4.1",
                                        "SSE4.2 + POPCNT", "AVX", "AVX2", "AVX-512F"};
    return level >= 0 && level <= 9 ? names[level] : "?";
}
} // namespace

int main()
{
    const int level = QVRCPUDetect::instrset_detect();
    std::printf("Fenwa vector library\n");
    std::printf("  instruction-set level : %d (%s)\n", level, levelName(level));
    std::printf("  FMA3                  : %s\n", QVRCPUDetect::hasFMA3() ? "yes" : "no");
    std::printf("  FMA4 / XOP            : %s / %s\n", QVRCPUDetect::hasFMA4() ? "yes" : "no",
                QVRCPUDetect::hasXOP() ? "yes" : "no");
    if (! vQVR_hasBackend())
    {
        std::printf("  back-end              : none\n  %s\n", vQVR_unsupportedMessage());
        return 1;
    }
    const QVRSIMD* simd = vQVR_activeSIMD;
    std::printf("  back-end              : %s\n", vQVR_backendName(simd));
    std::printf("  alignment             : %u bytes\n", simd->getAlignment());
    std::printf("  lanes                 : %u floats, %u doubles\n", simd->getNumParallel(static_cast<const float*>(nullptr)),
                simd->getNumParallel(static_cast<const double*>(nullptr)));
    std::printf("  DAZ/FTZ mask          : 0x%llx\n", static_cast<unsigned long long>(simd->getDAZFTZMask()));
    return 0;
}
