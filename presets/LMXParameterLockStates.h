#pragma once

#include <array>

#include "processor/LMXPluginState.h"
#include "product/QVRParameterSpec.h"

/** The parameter locks recorded in the plug-in state: which parameters keep their values while
    a preset is applied. Preset selection reads them here, and so does the editor for the lock
    markers of its controls, so both always agree.

    "ParameterLockStates" holds a JSON object with the members "0" to "17", each a boolean.
    A missing or empty attribute means no locks. Reading stops at the first thing that is not
    as expected (text that is not JSON, a root that is not an object, a missing member, a value
    that is not a boolean): the flags read until then stand, the others are off. Never throws.

    Thread: message thread (the plug-in state's thread).
*/
std::array<bool, kNumParameters> readParameterLockStates (const LMXPluginState& state);
