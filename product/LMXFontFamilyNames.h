#pragma once

#include <array>

#include "platform/skia/core/SkString.h"

/** The family names of the toolkit's 14 font ids, in id order; the paragraph font collection
    registers each typeface under its name. Built once at load; an array, so the names are
    destroyed in reverse order at unload. */
inline const std::array<SkString, 14> kLMXFontFamilyNames = {
    SkString ("LMXTextRegular"),
    SkString ("LMXTextItalic"),
    SkString ("LMXTextBold"),
    SkString ("LMXSymbols"),
    SkString ("LMXNumbers"),
    SkString ("LMXNumbersNarrow"),
    SkString ("LMXPluginSymbols"),
    SkString ("LMXTextBoldNarrow"),
    SkString ("LMXTextBoldNumbers"),
    SkString ("LMXTextNarrowest"),
    SkString ("LMXTextTableNumbers"),
    SkString ("LMXSwissNumbers"),
    SkString ("LMXCustomEmbed"),
    SkString ("LMXTextVariable"),
};
