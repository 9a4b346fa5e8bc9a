// The parameter locks as a restored state carries them: any text in "ParameterLockStates".
// Reading never fails; the locks read, written again, read as the same locks.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "presets/LMXParameterLockStates.h"
#include "processor/LMXPluginState.h"
#include "util/QVRUtf8.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Attribute texts reach the plug-in state only as well-formed UTF-8.
    const std::string_view text (reinterpret_cast<const char*> (data), size);
    if (! QVRUtf8::isValid (text))
        return 0;

    juce::XmlElement restored (LMXPluginState::kTagName);
    restored.setAttribute (LMXPluginState::kLockStatesAttribute, juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
    LMXPluginState state;
    state.replaceWith (restored);
    const auto locks = readParameterLockStates (state);

    state.setParameterLockStates (locks);
    qvr_fuzz::require (readParameterLockStates (state) == locks);
    return 0;
}
