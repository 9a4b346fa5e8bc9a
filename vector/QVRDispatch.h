#pragma once
// Back-end selection and dispatch: the one active back-end, the selection table,
// the exported dispatch queries and the denormal guard.
//
// Deliberate safety measures:
//  - nothing throws at load: on a processor below SSE4.1 vQVR_activeSIMD stays null and
//    vQVR_hasBackend() is false; whatever creates a plug-in instance must check it first and
//    refuse with vQVR_unsupportedMessage();
//  - the active back-end is never deleted: it is the library's own object of its class, in
//    static storage, allocated from no heap and destroyed by no exit-time handler, so a thread
//    that still runs vector code while the process exits (a host's audio thread) keeps a valid
//    back-end until the image is unmapped, and loading the image again leaves nothing behind.

#include <cstdint>

#include "vector/QVRSIMD.h"

/** The one active back-end: null until the library's static initialiser has run (and null for
    good on a processor without SSE4.1). Written only at load and by vQVR_vSSETestInit /
    vQVR_wrapperReset; read without synchronisation by every thread that runs vector code.
    Points at an object the library owns for the life of the image: never delete it. */
extern QVRSIMD* vQVR_activeSIMD;

/** A new back-end object for the selection table's (level, FMA) entry, or null below level 5
    (nothing allocated). The caller owns it and deletes it through QVRSIMD. Asks no processor. */
QVRSIMD* GetSIMDFor(int level, bool fma);

/** Points the active back-end at the library's object for (level, fma) if this processor
    supports them; false with nothing changed otherwise. A level below 5 that passes leaves no
    back-end (false). Must not run while another thread runs vector code. */
bool vQVR_vSSETestInit(int level, bool fma);
/** vQVR_vSSETestInit with the detected level and FMA3 flag. */
bool vQVR_wrapperReset();
/** Does nothing (kept for the exported interface). */
void vQVR_vInit();

/** True when a back-end is installed; false on processors without SSE4.1. Any thread. */
bool vQVR_hasBackend();
/** The message with which a plug-in instance refuses to start when vQVR_hasBackend() is false. */
const char* vQVR_unsupportedMessage();
/** The class name of a back-end object ("QVRSSE41", "QVRAVX", ...), or "none" for null. */
const char* vQVR_backendName(const QVRSIMD* backend);

/** The active back-end's alignment in bytes (16, 32 or 64). */
uint32_t vQVR_alignment();
/** True when the low 32 bits of the address are a multiple of vQVR_alignment(). */
bool vQVR_isAligned(const void* p);
/** max(16, the active back-end's float lanes): 16 on every back-end. */
uint32_t vQVR_getNumParallel(const float* p);
/** max(8, the active back-end's double lanes): 8 on every back-end. */
uint32_t vQVR_getNumParallel(const double* p);
/** The active back-end's setDAZFTZ on the calling thread. */
void vQVR_setDAZFTZ(bool on);

/** Scope guard: sets FTZ and DAZ on the calling thread for its lifetime and restores MXCSR on
    leaving, writing the register only when the bits were not both set already (nested guards
    are free). Restoring writes back the whole saved value. Audio and render threads. */
class vQVR_dazftzSentry
{
public:
    vQVR_dazftzSentry();
    ~vQVR_dazftzSentry() noexcept;

    vQVR_dazftzSentry(const vQVR_dazftzSentry&) = delete;
    vQVR_dazftzSentry& operator=(const vQVR_dazftzSentry&) = delete;

    int64_t savedCSR; ///< MXCSR as read by the constructor
    int64_t newCSR;   ///< savedCSR with the active back-end's DAZ/FTZ mask ORed in
};
