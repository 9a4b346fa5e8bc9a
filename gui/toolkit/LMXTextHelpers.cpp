/*
 * Turns unit names into symbol-font characters, puts text in curly quotes and measures how many
 * display pixels one unit of a component covers, with no shared state beyond a constant table.
 */
#include "gui/toolkit/LMXTextHelpers.h"

#include <cmath>

namespace juce
{
namespace LMXHelpers
{
    namespace
    {
        struct UnitGlyphs
        {
            const char* unit;
            // 0 here or in `set2` marks a unit that the set lacks; unitToGlyphs() then takes
            // `general`.
            juce_wchar set1;
            juce_wchar set2;
            juce_wchar general;
        };

        // U+E807 is left out on purpose: it is not a unit.
        constexpr UnitGlyphs kUnitGlyphs[] = {
            { "dB/Oct", 0xEB00, 0xEC00, 0xE800 },
            { "kHz", 0xEB01, 0xEC01, 0xE801 },
            { "Hz", 0xEB02, 0xEC02, 0xE802 },
            { "dB", 0xEB03, 0xEC03, 0xE803 },
            { "%", 0xEB04, 0xEC04, 0xE804 },
            { "s", 0xEB05, 0xEC05, 0xE805 },
            { "ms", 0xEB06, 0xEC06, 0xE806 },
            { "BPM", 0, 0, 0xE808 },
            { "x", 0, 0, 0xE809 },
            { "#", 0, 0, 0x266F },
            { "b", 0, 0, 0x266D },
        };
    } // namespace

    String unitToGlyphs (const String& unit, int glyphSet)
    {
        for (const auto& entry : kUnitGlyphs)
        {
            if (unit != entry.unit)
                continue;
            // "%" with set 2 gives U+EC04, while "BPM" with set 1 finds 0 and falls back to
            // U+E808.
            const juce_wchar glyph = glyphSet == 1 ? entry.set1 : glyphSet == 2 ? entry.set2 : 0;
            return String::charToString (glyph != 0 ? glyph : entry.general);
        }
        return unit;
    }

    String quoted (const String& text)
    {
        return String::charToString (0x201C) + text + String::charToString (0x201D);
    }

    float getDisplayScale (const Component* component)
    {
        // The width is the divisor at the end, so zero has to be turned away here.
        if (component == nullptr || component->getWidth() == 0)
            return 0.0f;

        auto* peer = component->getPeer();
        if (peer == nullptr)
            return 0.0f;

        // The `false` below says that the rectangle is in logical, not physical, pixels.
        const auto bounds = component->getLocalBounds();
        const auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (
            component->localAreaToGlobal (bounds), false);
        if (display == nullptr)
            return 0.0f;

        const auto scale = (float) display->scale;
        const auto widthInWindow = peer->getComponent().getLocalArea (component, bounds.toFloat()).getWidth();
        // A component 33 units wide, untransformed at scale 1.25, covers 41.25 pixels, rounded up
        // to 42, which gives about 1.27.
        return std::ceil (widthInWindow * scale) / (float) component->getWidth();
    }
} // namespace LMXHelpers

} // namespace juce
