#pragma once

#include <cstdint>
#include <optional>

#include <juce_core/juce_core.h>

namespace juce { class LMXAudioParameter; }

/** Texts of parameter values: what the host shows for automation, what the controls show
    in their labels and menus, and the words and units of those texts read back from the
    host's typed entry.

    The rules are generic and driven by the parameter table (value names, special values
    such as "Off" for -20 dB, printf format, unit, and the step, whose size decides how many
    decimals a number gets). The texts allocate, so none of this belongs on the audio
    thread; any other thread may ask (hosts ask from their own threads).
*/
namespace LMXParameterText
{
    /** A value's text, and whether it is one of the parameter's special-value words. */
    struct FormattedValue
    {
        juce::String text;
        bool isSpecial = false;
    };

    /** The text of a plain value, without unit. `raw` keeps a one-name switch from showing
        "On"/"Off"; `exactFormat` false lets a zero of a short-number parameter print
        without decimals. `language` selects translated value names where a parameter has
        them (none in this product). Throws std::out_of_range for an index above 17, and for
        a value whose position is not in the parameter's list of value names. */
    FormattedValue formatValue (uint32_t index, bool raw, int32_t language, bool exactFormat, float plain);

    /** The unit to show after a plain value ("kHz" and "s" from 1000 on where the unit
        scales; none after a special-value word). Throws std::out_of_range for an index above 17. */
    juce::String getUnitText (uint32_t index, bool fromText, float plain);

    /** The plain value that a text names when it is one of the words the parameter shows in
        place of a number: a value label or a long label, "On" or "Off" of a one-label switch,
        or a special-value word ("Min"). Letter case and surrounding white space do not matter.
        Nothing for any other text. Throws std::out_of_range for an index above 17. */
    std::optional<float> findNamedValue (uint32_t index, const juce::String& text);

    /** What a number followed by `unit` is multiplied by to be in the parameter's own unit:
        1000 after "kHz" and "s" where the parameter shows its value in them from 1000 on, 1
        after anything else. Letter case and surrounding white space do not matter. Throws
        std::out_of_range for an index above 17. */
    double getUnitFactor (uint32_t index, const juce::String& unit);

    /** The controls' value label: the text, one space, then the unit (the space also when
        the unit is empty). A negative zero shows as zero. */
    juce::String getTextWithUnit (const juce::LMXAudioParameter& parameter, int32_t language, float plain);
}
