#pragma once
// Instruction-set detection: the level table 0-9 and the FMA3, FMA4 and XOP flags.
//
// The processor is asked once per process: the first query reads every CPUID leaf and XGETBV
// value the table needs into a QVRCPURegisters snapshot, and every answer after that comes from
// the cache. The decisions themselves are pure functions of a snapshot, so tests can drive them
// with the registers of any processor.
//
// Safety checks: level 9 also requires CPUID leaf 7 EBX bit 16 (AVX-512F) and the
// operating system's XCR0 bits 5-7 (opmask, upper-ZMM and high-ZMM state), and leaves 7 and 0xD
// are read only when the highest basic leaf reaches them; an unreadable leaf counts as all zero.

#include <cstdint>

/** The raw register values that detection looks at; leaves that were not read are zero. */
struct QVRCPURegisters
{
    uint32_t maxBasicLeaf = 0;    ///< CPUID leaf 0, EAX
    uint32_t leaf1ECX = 0;        ///< CPUID leaf 1, ECX
    uint32_t leaf1EDX = 0;        ///< CPUID leaf 1, EDX
    uint32_t leaf7EBX = 0;        ///< CPUID leaf 7 sub-leaf 0, EBX (read only when maxBasicLeaf >= 7)
    uint32_t leafDEAX = 0;        ///< CPUID leaf 0xD sub-leaf 0, EAX (read only when maxBasicLeaf >= 0xD)
    uint64_t xcr0 = 0;            ///< XGETBV(0) (read only when leaf 1 reports OSXSAVE)
    uint32_t maxExtendedLeaf = 0; ///< CPUID leaf 0x80000000, EAX
    uint32_t ext1ECX = 0;         ///< CPUID leaf 0x80000001, ECX (read only when maxExtendedLeaf reaches it)
};

class QVRCPUDetect
{
public:
    QVRCPUDetect() = delete;

    //==============================================================================
    // This processor (cached after the first call; safe on any thread once loaded).

    /** The instruction-set level 0-9 of this processor. */
    static int instrset_detect();
    /** Level >= 7 and CPUID leaf 1 ECX bit 12. */
    static bool hasFMA3();
    /** Level >= 7 and CPUID leaf 0x80000001 ECX bit 16. */
    static bool hasFMA4();
    /** Level >= 7 and CPUID leaf 0x80000001 ECX bit 11. */
    static bool hasXOP();

    /** This processor's register snapshot (read on first use). */
    static const QVRCPURegisters& registers();
    /** Reads the registers from the processor now, uncached, guarding every leaf. */
    static QVRCPURegisters readRegisters();
    /** How many times the processor has been asked (for tests of the cache): 0 or 1. */
    static int queryCount();

    //==============================================================================
    // Pure decisions over a snapshot.

    /** The level table, with the safety checks described at the top of this header. */
    static int levelFor(const QVRCPURegisters& r);
    static bool fma3For(const QVRCPURegisters& r);
    static bool fma4For(const QVRCPURegisters& r);
    static bool xopFor(const QVRCPURegisters& r);
};
