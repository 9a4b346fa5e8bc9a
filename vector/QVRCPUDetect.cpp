#include "vector/QVRCPUDetect.h"

#include <cpuid.h>

// The cached level: -1 until the first detection. The snapshot beside it is filled
// at the same moment; both are written during static initialisation and only read afterwards.
int gInstrsetLevel = -1;

namespace
{
QVRCPURegisters gRegisters;
bool gRegistersRead = false;
int gQueryCount = 0;

uint64_t readXCR0()
{
    uint32_t eax = 0, edx = 0;
    // xgetbv spelled as bytes so this file needs no -mxsave; only called when OSXSAVE is set.
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(eax), "=d"(edx) : "c"(0));
    return (static_cast<uint64_t>(edx) << 32) | eax;
}

bool bit(uint32_t value, int n) { return ((value >> n) & 1u) != 0; }
bool allOf(uint32_t value, uint32_t mask) { return (value & mask) == mask; }
} // namespace

QVRCPURegisters QVRCPUDetect::readRegisters()
{
    QVRCPURegisters r;
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(0, 0, a, b, c, d);
    r.maxBasicLeaf = a;
    if (r.maxBasicLeaf >= 1)
    {
        __cpuid_count(1, 0, a, b, c, d);
        r.leaf1ECX = c;
        r.leaf1EDX = d;
    }
    if (r.maxBasicLeaf >= 7)
    {
        __cpuid_count(7, 0, a, b, c, d);
        r.leaf7EBX = b;
    }
    if (r.maxBasicLeaf >= 0xD)
    {
        __cpuid_count(0xD, 0, a, b, c, d);
        r.leafDEAX = a;
    }
    if (bit(r.leaf1ECX, 27))
        r.xcr0 = readXCR0();
    __cpuid_count(0x80000000u, 0, a, b, c, d);
    r.maxExtendedLeaf = a;
    if (r.maxExtendedLeaf >= 0x80000001u)
    {
        __cpuid_count(0x80000001u, 0, a, b, c, d);
        r.ext1ECX = c;
    }
    return r;
}

int QVRCPUDetect::levelFor(const QVRCPURegisters& r)
{
    if (r.maxBasicLeaf == 0)
        return 0;
    if (! allOf(r.leaf1EDX, 0x03808001u)) return 0; // x87, CMOV, MMX, FXSR, SSE
    if (! bit(r.leaf1EDX, 26)) return 1;            // SSE2
    if (! bit(r.leaf1ECX, 0)) return 2;             // SSE3
    if (! bit(r.leaf1ECX, 9)) return 3;             // SSSE3
    if (! bit(r.leaf1ECX, 19)) return 4;            // SSE4.1
    if (! allOf(r.leaf1ECX, 0x900000u)) return 5;   // SSE4.2 and POPCNT
    // AVX: the OS must save XMM and YMM state (XCR0 bits 1, 2), readable only with OSXSAVE.
    if (! bit(r.leaf1ECX, 27)) return 6;
    if (! allOf(static_cast<uint32_t>(r.xcr0), 0x6u)) return 6;
    if (! bit(r.leaf1ECX, 28)) return 6;
    if (r.maxBasicLeaf < 7 || ! bit(r.leaf7EBX, 5)) return 7; // AVX2
    // AVX-512: the processor's AVX-512F flag, the OS-enabled opmask/ZMM state (XCR0 bits 5-7)
    // and the processor's state components (leaf 0xD EAX bits 5, 6).
    if (! bit(r.leaf7EBX, 16)) return 8;
    if (! allOf(static_cast<uint32_t>(r.xcr0), 0xE0u)) return 8;
    if (r.maxBasicLeaf < 0xD || ! allOf(r.leafDEAX, 0x60u)) return 8;
    return 9;
}

bool QVRCPUDetect::fma3For(const QVRCPURegisters& r) { return levelFor(r) >= 7 && bit(r.leaf1ECX, 12); }
bool QVRCPUDetect::fma4For(const QVRCPURegisters& r)
{
    return levelFor(r) >= 7 && r.maxExtendedLeaf >= 0x80000001u && bit(r.ext1ECX, 16);
}
bool QVRCPUDetect::xopFor(const QVRCPURegisters& r)
{
    return levelFor(r) >= 7 && r.maxExtendedLeaf >= 0x80000001u && bit(r.ext1ECX, 11);
}

const QVRCPURegisters& QVRCPUDetect::registers()
{
    if (! gRegistersRead)
    {
        gRegisters = readRegisters();
        gRegistersRead = true;
        ++gQueryCount;
    }
    return gRegisters;
}

int QVRCPUDetect::queryCount() { return gQueryCount; }

int QVRCPUDetect::instrset_detect()
{
    if (gInstrsetLevel >= 0)
        return gInstrsetLevel;
    gInstrsetLevel = levelFor(registers());
    return gInstrsetLevel;
}

bool QVRCPUDetect::hasFMA3() { return instrset_detect() >= 7 && fma3For(registers()); }
bool QVRCPUDetect::hasFMA4() { return instrset_detect() >= 7 && fma4For(registers()); }
bool QVRCPUDetect::hasXOP() { return instrset_detect() >= 7 && xopFor(registers()); }
