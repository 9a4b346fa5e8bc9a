#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
namespace LMXHelpers
{
    /** The unit as a glyph of the symbol fonts (ids 3 to 6), or the text unchanged when it is not
        one of the units. Exact, case-sensitive comparison.

        | unit   | set 1  | set 2  | general set |
        |--------|--------|--------|-------------|
        | dB/Oct | U+EB00 | U+EC00 | U+E800      |
        | kHz    | U+EB01 | U+EC01 | U+E801      |
        | Hz     | U+EB02 | U+EC02 | U+E802      |
        | dB     | U+EB03 | U+EC03 | U+E803      |
        | %      | U+EB04 | U+EC04 | U+E804      |
        | s      | U+EB05 | U+EC05 | U+E805      |
        | ms     | U+EB06 | U+EC06 | U+E806      |
        | BPM    |        |        | U+E808      |
        | x      |        |        | U+E809      |
        | #      |        |        | U+266F      |
        | b      |        |        | U+266D      |

        Set 1 is inline with its own leading space, set 2 raised and smaller; any set other than
        1 or 2 selects the general set, and units that sets 1 and 2 lack come from it too.
        Any thread. */
    String unitToGlyphs (const String& unit, int glyphSet);

    /** The text between curly double quotes (U+201C, U+201D). Any thread. */
    String quoted (const String& text);

    /** How many physical pixels one unit of the component's width covers on its display: the
        component's width carried through its parents' transforms into its window, times the
        display's scale, rounded up to whole pixels, per unit of width. 0 for a null component,
        one without a window or a display, and one of zero width. Message thread. */
    float getDisplayScale (const Component* component);
} // namespace LMXHelpers

} // namespace juce
