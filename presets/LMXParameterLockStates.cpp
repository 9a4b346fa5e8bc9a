/*
 * Parses the recorded lock flags afresh at each call and keeps nothing between calls, so a caller
 * sees what the state holds at that moment.
 */
#include "presets/LMXParameterLockStates.h"

#include <string>

#include <nlohmann/json.hpp>

std::array<bool, kNumParameters> readParameterLockStates (const LMXPluginState& state)
{
    std::array<bool, kNumParameters> locked {};

    const auto text = state.getXml().getStringAttribute (LMXPluginState::kLockStatesAttribute);
    if (text.isEmpty())
        return locked;

    // With exceptions switched off, a syntax error gives a discarded value, tested below.
    const auto root = nlohmann::json::parse (text.toStdString(), nullptr, false);
    if (root.is_discarded() || ! root.is_object())
        return locked;

    for (std::size_t i = 0; i < kNumParameters; ++i)
    {
        const auto member = root.find (std::to_string (i));
        if (member == root.end() || ! member->is_boolean())
            break;

        locked[i] = member->get<bool>();
    }

    return locked;
}
