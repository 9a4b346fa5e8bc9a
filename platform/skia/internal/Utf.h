#pragma once

// UTF-8 and UTF-16 decoding and the offset maps between them, as the
// paragraph module counts positions in UTF-16 code units while text is
// stored as UTF-8.

#include "platform/skia/core/SkTypes.h"

#include <string>
#include <vector>

namespace skia_internal {

/** Decodes one code point at text[*offset] and advances *offset; malformed
    input gives U+FFFD and advances by one byte. */
SkUnichar NextUtf8(const char* text, size_t length, size_t* offset);

/** Code points of UTF-8, UTF-16, UTF-32 or glyph-ID text (glyph IDs come back as -1 - glyph). */
std::vector<SkUnichar> DecodeText(const void* text, size_t byteLength, int encoding);

/** UTF-8 text converted to UTF-16 with both offset maps. */
struct Utf16Text {
    std::u16string text;
    std::vector<size_t> utf8ToUtf16;  // size utf8 length + 1; inner bytes map to their code point's start
    std::vector<size_t> utf16ToUtf8;  // size utf16 length + 1
};
Utf16Text ToUtf16(const char* utf8, size_t length);

/** UTF-16 to UTF-8, unpaired surrogates becoming U+FFFD. */
std::string ToUtf8(const std::u16string& text);

}  // namespace skia_internal
