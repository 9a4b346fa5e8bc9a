#pragma once

#include <cstdint>
#include <iterator>
#include <string>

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

    /** The code under which the drawing data keeps a language's label drawings: "en", "ko",
        "ja", "pt", "fr", "it", "es", "ar", "zh-Hans", "zh-Hant", "zxx", "he" and "none" for 0 to
        12; any other value gives the empty string. Any thread. */
    inline std::string getLanguageCode (Language language)
    {
        static const char* const codes[] = { "en", "ko", "ja", "pt", "fr", "it", "es",
                                             "ar", "zh-Hans", "zh-Hant", "zxx", "he", "none" };
        const auto index = static_cast<int32_t> (language);
        if (index < 0 || index >= static_cast<int32_t> (std::size (codes)))
            return {};
        return codes[index];
    }

    /** The name under which the preferences store a language: "English", "Korean", "Japanese",
        "Portuguese", "French", "Italian", "Spanish", "Arabic", "ChineseSimplified",
        "ChineseTraditional", "Asemic", "Hebrew" and "None" for 0 to 12; any other value gives
        the empty string. Any thread. */
    inline std::string getLanguageName (Language language)
    {
        static const char* const names[] = { "English", "Korean", "Japanese", "Portuguese", "French",
                                             "Italian", "Spanish", "Arabic", "ChineseSimplified",
                                             "ChineseTraditional", "Asemic", "Hebrew", "None" };
        const auto index = static_cast<int32_t> (language);
        if (index < 0 || index >= static_cast<int32_t> (std::size (names)))
            return {};
        return names[index];
    }
}
