/*
 * Converts text between encodings and records how offsets in one map to offsets in the other.
 * NextUtf8 is the single UTF-8 decoder: DecodeText and ToUtf16 both step through their input with
 * it, so malformed bytes are treated alike. ToUtf8 goes the other way and lets DecodeText pair up
 * the surrogates first. Nothing here keeps state between calls.
 */
#include "platform/skia/internal/Utf.h"

#include "platform/skia/core/SkFontTypes.h"

#include <cstring>

namespace skia_internal {

// *offset must be below length on entry, because the lead byte is read before any bounds check.
// Each path advances by at least one byte, so loops over the text end.
SkUnichar NextUtf8(const char* text, size_t length, size_t* offset) {
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    const size_t i = *offset;
    const uint8_t lead = s[i];
    int extra = 0;
    SkUnichar c = 0;
    if (lead < 0x80) {
        *offset = i + 1;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
    } else {
        *offset = i + 1;
        return 0xFFFD;
    }
    // The last continuation byte must lie inside the text. With i = 4, length 6 and a three-byte
    // lead, 4 + 2 >= 6, so the sequence is cut short.
    if (i + size_t(extra) >= length) {
        *offset = i + 1;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const uint8_t b = s[i + size_t(k)];
        if ((b & 0xC0) != 0x80) {
            *offset = i + 1;
            return 0xFFFD;
        }
        // Each continuation byte adds six low bits: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are malformed.
    static const SkUnichar kMin[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        *offset = i + 1;
        return 0xFFFD;
    }
    *offset = i + size_t(extra) + 1;
    return c;
}

std::vector<SkUnichar> DecodeText(const void* text, size_t byteLength, int encoding) {
    std::vector<SkUnichar> out;
    if (!text) return out;
    switch (SkTextEncoding(encoding)) {
        case SkTextEncoding::kUTF8: {
            const char* s = static_cast<const char*>(text);
            for (size_t i = 0; i < byteLength;) out.push_back(NextUtf8(s, byteLength, &i));
            break;
        }
        case SkTextEncoding::kUTF16: {
            const size_t n = byteLength / 2;
            std::vector<char16_t> units(n);
            // Copying into a typed vector avoids reading the caller's untyped memory at a wrong
            // alignment. An odd last byte is dropped by the division above.
            std::memcpy(units.data(), text, n * 2);
            for (size_t i = 0; i < n; ++i) {
                const char16_t u = units[i];
                // The i + 1 < n test comes before units[i + 1] is read, so a high surrogate at the
                // very end falls through to the replacement branch.
                if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                    out.push_back(0x10000 + ((SkUnichar(u) - 0xD800) << 10) + (SkUnichar(units[i + 1]) - 0xDC00));
                    ++i;
                } else if (u >= 0xD800 && u <= 0xDFFF) {
                    out.push_back(0xFFFD);
                } else {
                    out.push_back(u);
                }
            }
            break;
        }
        case SkTextEncoding::kUTF32: {
            const size_t n = byteLength / 4;
            out.resize(n);
            std::memcpy(out.data(), text, n * 4);
            break;
        }
        case SkTextEncoding::kGlyphID: {
            const size_t n = byteLength / 2;
            std::vector<uint16_t> glyphs(n);
            std::memcpy(glyphs.data(), text, n * 2);
            // The values are negative and so cannot be mistaken for code points: glyph 0 becomes
            // -1 and glyph 5 becomes -6.
            for (uint16_t g : glyphs) out.push_back(-1 - SkUnichar(g));
            break;
        }
    }
    return out;
}

Utf16Text ToUtf16(const char* utf8, size_t length) {
    Utf16Text result;
    result.utf8ToUtf16.assign(length + 1, 0);
    for (size_t i = 0; i < length;) {
        const size_t start = i;
        const SkUnichar c = NextUtf8(utf8, length, &i);
        // For U+1F600 followed by "a", bytes 0 to 3 map to unit 0 and byte 4 to unit 2; the other
        // map becomes 0, 0, 4, 5.
        for (size_t k = start; k < i; ++k) result.utf8ToUtf16[k] = result.text.size();
        const size_t units = c >= 0x10000 ? 2 : 1;
        for (size_t u = 0; u < units; ++u) result.utf16ToUtf8.push_back(start);
        if (c >= 0x10000) {
            result.text.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            result.text.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            result.text.push_back(char16_t(c));
        }
    }
    // The closing entries let an end offset equal to the text's length be looked up like the rest.
    result.utf8ToUtf16[length] = result.text.size();
    result.utf16ToUtf8.push_back(length);
    return result;
}

std::string ToUtf8(const std::u16string& text) {
    std::string out;
    const std::vector<SkUnichar> points = DecodeText(text.data(), text.size() * 2, int(SkTextEncoding::kUTF16));
    for (SkUnichar c : points) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace skia_internal
