#pragma once

#include <cstdint>

/** The languages of the editor: the drawing data keys its label drawings by them, the
    preferences store one, and the menus offer them.

    The numbering is fixed: it is stored in the preferences and used as an index by the drawing
    data, so new languages may only be added at the end.
*/
namespace LMXLanguage
{
    enum Language : int32_t
    {
        English = 0,
        Korean = 1,
        Japanese = 2,
        Portuguese = 3,
        French = 4,
        Italian = 5,
        Spanish = 6,
        Arabic = 7,
        ChineseSimplified = 8,
        ChineseTraditional = 9,
        Asemic = 10,
        Hebrew = 11,
        /** Stored as "None": no choice made, the editor follows the host's language. Not named
            `None`, which X11's headers define as a macro. */
        NoLanguage = 12
    };
}
