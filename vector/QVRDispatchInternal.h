#pragma once
// Library-internal pieces of the load-time choice, declared here for the tests only:
// they are not part of the exported interface.

#include "vector/QVRSIMD.h"

/** Stores the back-end for (level, fma) through slot, or null below level 5. Never throws:
    a failed allocation also leaves null. */
void vQVR_chooseSIMDFor(QVRSIMD** slot, int level, bool fma) noexcept;
/** vQVR_chooseSIMDFor with the detected level and FMA3 flag (what the static initialiser runs). */
void vQVR_chooseSIMD(QVRSIMD** slot) noexcept;
/** Deletes the back-end in *slot, if any, and nulls it (the exit-time handler). */
void vQVR_releaseSIMD(QVRSIMD** slot) noexcept;
