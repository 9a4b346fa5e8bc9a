/*
 * Chooses typefaces for text and shapes single-font runs with HarfBuzz. ResolveFontRuns walks the
 * characters and cuts the range wherever the chosen typeface changes; ShapeRun turns one range
 * with one font into positioned glyphs. Both take and return byte offsets into the whole text, so
 * their results can be matched without rebasing. Neither keeps state between calls.
 */
#include "platform/skia/internal/Shaping.h"

#include "platform/skia/internal/FontFace.h"
#include "platform/skia/internal/UnicodeText.h"
#include "platform/skia/internal/Utf.h"

#include <algorithm>
#include <map>
#include <memory>

namespace skia_internal {

ShapedRun ShapeRun(const char* utf8, size_t length, size_t start, size_t end, const SkFont& font, uint8_t level,
                   SkFourByteTag script, const char* language, const std::vector<hb_feature_t>& features) {
    ShapedRun run;
    run.font = font;
    run.level = level;
    run.start = start;
    run.end = end;
    SkTypeface* typeface = font.getTypefaceOrDefault();
    // With no typeface or an empty range the result has no glyphs and zero advance, but its font,
    // level and range are already set.
    if (!typeface || end <= start) return run;
    std::shared_ptr<HbFont> hb = HarfBuzzFontFor(*typeface);
    std::unique_ptr<hb_buffer_t, void (*)(hb_buffer_t*)> buffer(hb_buffer_create(), hb_buffer_destroy);
    // Keeps cluster values monotone while letting marks keep their own value where possible,
    // rather than merging each grapheme up front.
    hb_buffer_set_cluster_level(buffer.get(), HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    // Passing the whole text with an offset lets HarfBuzz see the characters around the run, which
    // affects joining scripts, and makes cluster values offsets in the whole text.
    hb_buffer_add_utf8(buffer.get(), utf8, int(length), unsigned(start), int(end - start));
    hb_buffer_set_direction(buffer.get(), (level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer.get(), hb_script_from_iso15924_tag(script));
    if (language && *language) hb_buffer_set_language(buffer.get(), hb_language_from_string(language, -1));
    // Fills in only what is still unset, such as a missing language, so it must come after the
    // setters.
    hb_buffer_guess_segment_properties(buffer.get());
    hb_shape(hb->font, buffer.get(), features.data(), unsigned(features.size()));

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
    const double scale = double(font.getSize()) / kHbUnitsPerEm;
    run.glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph g;
        // An id that does not fit 16 bits becomes glyph 0, the missing glyph, rather than being
        // truncated to an unrelated one.
        g.glyph = infos[i].codepoint <= 0xFFFF ? SkGlyphID(infos[i].codepoint) : 0;
        g.cluster = infos[i].cluster;
        g.advance = SkScalar(positions[i].x_advance * scale);
        // HarfBuzz offsets point up, so y changes sign.
        g.offset = {SkScalar(positions[i].x_offset * scale), SkScalar(-positions[i].y_offset * scale)};
        run.advance += g.advance;
        run.glyphs.push_back(g);
    }
    return run;
}

std::vector<FontRun> ResolveFontRuns(const char* utf8, size_t start, size_t end, const sk_sp<SkTypeface>& primary,
                                     const FallbackTypeface& fallback) {
    std::vector<FontRun> runs;
    // Each character's lookup is cached: fallback asks fontconfig.
    std::map<SkUnichar, sk_sp<SkTypeface>> fallbackFor;
    sk_sp<SkTypeface> current;
    size_t runStart = start;
    auto has = [](const sk_sp<SkTypeface>& typeface, SkUnichar c) {
        return typeface && typeface->unicharToGlyph(c) != 0;
    };
    for (size_t i = start; i < end;) {
        // NextUtf8 moves i past the character, so its start is saved here; it is where the old run
        // ends and the new one begins.
        const size_t at = i;
        const SkUnichar c = NextUtf8(utf8, end, &i);
        // Marks, joiners, breaks and spaces stay in the current font; other
        // characters go back to the primary font whenever it has them.
        sk_sp<SkTypeface> chosen;
        const bool neutral = StaysWithPrevious(c) || IsHardLineBreak(c) || IsWhitespace(c);
        // A space leaves the current font if that font lacks it; a mark, joiner or break stays
        // even without a glyph.
        if (current && neutral && (has(current, c) || !IsWhitespace(c))) {
            chosen = current;
        } else if (has(primary, c) || !fallback || neutral) {
            chosen = primary;
        } else if (current && has(current, c)) {
            chosen = current;
        } else {
            auto found = fallbackFor.find(c);
            // A null answer is stored as well, so a character without a fallback is looked up once
            // per call and then shown in the primary font.
            if (found == fallbackFor.end()) found = fallbackFor.emplace(c, fallback(c)).first;
            chosen = found->second ? found->second : primary;
        }
        if (!current) {
            current = chosen;
        } else if (chosen != current) {
            // If only the fallback has a three-byte character between "a" and "b", the runs are
            // [0,1) primary, [1,4) fallback and [4,5) primary.
            runs.push_back({runStart, at, current});
            runStart = at;
            current = chosen;
        }
    }
    if (end > start) runs.push_back({runStart, end, current ? current : primary});
    return runs;
}

}  // namespace skia_internal
