#include "vector/QVRDispatch.h"

#include <new>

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

namespace
{
/** The selection table that GetSIMDFor, the chooser and vQVR_vSSETestInit share: calls
    make.operator()<Class>() for the class that (level, fma) gives, or returns null below level 5. */
template <typename Make>
QVRSIMD* forClassOf(int level, bool fma, Make&& make)
{
    if (level >= 9 && fma)
        return make.template operator()<QVRAVX512F>();
    if (level >= 8)
        return fma ? make.template operator()<QVRAVX2FMA>() : make.template operator()<QVRAVX>();
    if (level == 7)
        return fma ? make.template operator()<QVRAVXFMA>() : make.template operator()<QVRAVX>();
    if (level >= 5)
        return make.template operator()<QVRSSE41>();
    return nullptr;
}

/** The library's own object of a back-end class: made in this image's static storage the first
    time the class is chosen and never destroyed. A host may exit (or a toolkit call exit()) while
    its audio thread still runs the plug-in, and the exit-time handlers run before that thread
    stops: no handler may take the back-end away from it. The classes hold nothing but their
    virtual-table pointer, so nothing is left to release; the storage goes with the image when it
    is unmapped. Neither the storage nor the pointer has a destructor, so nothing is registered
    to run at exit. */
template <typename Backend>
QVRSIMD* libraryObject() noexcept
{
    alignas(Backend) static unsigned char storage[sizeof(Backend)];
    static QVRSIMD* const object = ::new (static_cast<void*>(storage)) Backend;
    return object;
}
} // namespace

QVRSIMD* GetSIMDFor(int level, bool fma)
{
    return forClassOf(level, fma, []<typename Backend>() -> QVRSIMD* { return new Backend; });
}

void vQVR_chooseSIMDFor(QVRSIMD** slot, int level, bool fma) noexcept
{
    *slot = forClassOf(level, fma, []<typename Backend>() noexcept { return libraryObject<Backend>(); });
}

void vQVR_chooseSIMD(QVRSIMD** slot) noexcept
{
    vQVR_chooseSIMDFor(slot, QVRCPUDetect::instrset_detect(), QVRCPUDetect::hasFMA3());
}

bool vQVR_vSSETestInit(int level, bool fma)
{
    if (QVRCPUDetect::instrset_detect() < level)
        return false;
    if (fma && ! QVRCPUDetect::hasFMA3())
        return false;
    vQVR_chooseSIMDFor(&vQVR_activeSIMD, level, fma);
    return vQVR_activeSIMD != nullptr;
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
// Load. The initialiser object lives in this file, the one that defines vQVR_activeSIMD, so any
// image that uses the library links it in. Nothing is undone at unload or exit (see
// libraryObject): the active back-end stays callable until the image is unmapped.

namespace
{
void vQVR_staticInit() noexcept { vQVR_chooseSIMD(&vQVR_activeSIMD); }

struct StaticInitialiser
{
    StaticInitialiser() { vQVR_staticInit(); }
};
StaticInitialiser gStaticInitialiser;
} // namespace
