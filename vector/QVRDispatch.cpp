#include "vector/QVRDispatch.h"

#include <new>
#include <xmmintrin.h>

#include "vector/QVRCPUDetect.h"
#include "vector/QVRDispatchInternal.h"
#include "vector/QVRSSE41.h"
#include "vector/avx/QVRAVX.h"
#include "vector/avx/QVRAVXFMA.h"
#include "vector/avx2/QVRAVX2FMA.h"
#include "vector/avx2/QVRAVX512F.h"

// Constant-initialised: null before any dynamic initialiser of the image runs.
QVRSIMD* vQVR_activeSIMD = nullptr;

// The destructors' one definition each, at the baseline ISA (see QVRSIMD.h and QVRSSE41.h).
QVRSIMD::~QVRSIMD() = default;
QVRSSE41::~QVRSSE41() = default;

QVRSIMD* GetSIMDFor(int level, bool fma)
{
    if (level >= 9 && fma)
        return new QVRAVX512F;
    if (level >= 8)
        return fma ? static_cast<QVRSIMD*>(new QVRAVX2FMA) : new QVRAVX;
    if (level == 7)
        return fma ? static_cast<QVRSIMD*>(new QVRAVXFMA) : new QVRAVX;
    if (level >= 5)
        return new QVRSSE41;
    return nullptr;
}

void vQVR_chooseSIMDFor(QVRSIMD** slot, int level, bool fma) noexcept
{
    try
    {
        *slot = GetSIMDFor(level, fma);
    }
    catch (...)
    {
        *slot = nullptr;
    }
}

void vQVR_chooseSIMD(QVRSIMD** slot) noexcept
{
    vQVR_chooseSIMDFor(slot, QVRCPUDetect::instrset_detect(), QVRCPUDetect::hasFMA3());
}

void vQVR_releaseSIMD(QVRSIMD** slot) noexcept
{
    QVRSIMD* old = *slot;
    *slot = nullptr;
    delete old;
}

bool vQVR_vSSETestInit(int level, bool fma)
{
    if (QVRCPUDetect::instrset_detect() < level)
        return false;
    if (fma && ! QVRCPUDetect::hasFMA3())
        return false;
    QVRSIMD* fresh = GetSIMDFor(level, fma); // a bad_alloc here leaves everything as it was
    QVRSIMD* old = vQVR_activeSIMD;
    vQVR_activeSIMD = fresh;
    delete old;
    return fresh != nullptr;
}

bool vQVR_wrapperReset()
{
    return vQVR_vSSETestInit(QVRCPUDetect::instrset_detect(), QVRCPUDetect::hasFMA3());
}

void vQVR_vInit() {}

bool vQVR_hasBackend() { return vQVR_activeSIMD != nullptr; }

const char* vQVR_unsupportedMessage()
{
    return "This plug-in requires SSE4.1: the processor does not support it.";
}

const char* vQVR_backendName(const QVRSIMD* backend)
{
    // Most derived first: none of the five derives from another, but keep the order explicit.
    if (backend == nullptr) return "none";
    if (dynamic_cast<const QVRAVX512F*>(backend)) return "QVRAVX512F";
    if (dynamic_cast<const QVRAVX2FMA*>(backend)) return "QVRAVX2FMA";
    if (dynamic_cast<const QVRAVXFMA*>(backend)) return "QVRAVXFMA";
    if (dynamic_cast<const QVRAVX*>(backend)) return "QVRAVX";
    if (dynamic_cast<const QVRSSE41*>(backend)) return "QVRSSE41";
    return "unknown";
}

uint32_t vQVR_alignment() { return vQVR_activeSIMD->getAlignment(); }

bool vQVR_isAligned(const void* p)
{
    const auto low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    return (low & (vQVR_alignment() - 1u)) == 0;
}

uint32_t vQVR_getNumParallel(const float* p)
{
    const uint32_t lanes = vQVR_activeSIMD->getNumParallel(p);
    return lanes > 16u ? lanes : 16u;
}

uint32_t vQVR_getNumParallel(const double* p)
{
    const uint32_t lanes = vQVR_activeSIMD->getNumParallel(p);
    return lanes > 8u ? lanes : 8u;
}

void vQVR_setDAZFTZ(bool on) { vQVR_activeSIMD->setDAZFTZ(on); }

vQVR_dazftzSentry::vQVR_dazftzSentry()
{
    savedCSR = vQVR_activeSIMD->getCSR();
    newCSR = savedCSR | vQVR_activeSIMD->getDAZFTZMask();
    if (newCSR != savedCSR)
        vQVR_activeSIMD->setCSR(newCSR);
}

vQVR_dazftzSentry::~vQVR_dazftzSentry() noexcept
{
    if (newCSR != savedCSR)
        vQVR_activeSIMD->setCSR(savedCSR);
}

//==============================================================================
// Load and unload. The initialiser object lives in this file, the one that defines
// vQVR_activeSIMD, so any image that uses the library links it in.

extern "C" int __cxa_atexit(void (*)(void*), void*, void*);
extern "C" void* __dso_handle;

namespace
{
void releaseAtExit(void* slot) { vQVR_releaseSIMD(static_cast<QVRSIMD**>(slot)); }

void vQVR_staticInit() noexcept
{
    vQVR_chooseSIMD(&vQVR_activeSIMD);
    // Tied to this image, so it runs when the plug-in is unloaded as well as at process exit.
    __cxa_atexit(&releaseAtExit, &vQVR_activeSIMD, &__dso_handle);
}

struct StaticInitialiser
{
    StaticInitialiser() { vQVR_staticInit(); }
};
StaticInitialiser gStaticInitialiser;
} // namespace
