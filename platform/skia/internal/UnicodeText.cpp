/*
 * Finds where text divides by direction, script, line and word, using ICU, and classifies single
 * characters. BidiRuns and LineBreaks convert UTF-8 to UTF-16 for ICU and map the results back to
 * byte offsets, while ScriptRuns reads UTF-8 directly and WordBoundaries stays in UTF-16. If ICU
 * fails, BidiRuns returns false, whereas the break functions treat the text as one piece.
 */
#include "platform/skia/internal/UnicodeText.h"

#include "platform/skia/internal/Utf.h"

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <memory>

namespace skia_internal {

// Runs come out in logical order and without gaps. After a false return, runs may be empty or
// cover only the beginning of the text.
bool BidiRuns(const char* utf8, size_t length, uint8_t paragraphLevel, std::vector<LevelRun>* runs) {
    runs->clear();
    if (length == 0) return true;
    const Utf16Text text = ToUtf16(utf8, length);
    UErrorCode status = U_ZERO_ERROR;
    // The UBiDi object keeps a pointer to the UTF-16 text, so text is declared first and outlives
    // it.
    std::unique_ptr<UBiDi, void (*)(UBiDi*)> bidi(ubidi_openSized(int32_t(text.text.size()), 0, &status), ubidi_close);
    if (U_FAILURE(status) || !bidi) return false;
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(text.text.data()), int32_t(text.text.size()),
                  UBiDiLevel(paragraphLevel), nullptr, &status);
    if (U_FAILURE(status)) return false;
    int32_t position = 0;
    const int32_t total = int32_t(text.text.size());
    while (position < total) {
        int32_t limit = 0;
        UBiDiLevel level = 0;
        ubidi_getLogicalRun(bidi.get(), position, &limit, &level);
        // A run that does not advance would make this loop endless.
        if (limit <= position) return false;
        // limit can equal the text size, so the map needs an entry for the end. "ab" and two
        // Hebrew letters at paragraph level 0 give UTF-16 runs 0..2 and 2..4, stored as bytes
        // [0,2) level 0 and [2,6) level 1.
        runs->push_back({text.utf16ToUtf8[size_t(position)], text.utf16ToUtf8[size_t(limit)], uint8_t(level)});
        position = limit;
    }
    return true;
}

std::vector<ScriptRun> ScriptRuns(const char* utf8, size_t length, SkFourByteTag defaultScript) {
    std::vector<ScriptRun> runs;
    auto tagOf = [](UScriptCode code) {
        const char* name = uscript_getShortName(code);
        // A tag needs exactly four letters; any other name falls back to Zyyy, the code for common
        // script.
        if (!name || std::char_traits<char>::length(name) != 4) return SkSetFourByteTag('Z', 'y', 'y', 'y');
        return SkSetFourByteTag(name[0], name[1], name[2], name[3]);
    };
    UScriptCode current = USCRIPT_INVALID_CODE;
    size_t runStart = 0;
    for (size_t i = 0; i < length;) {
        const size_t start = i;
        const SkUnichar c = NextUtf8(utf8, length, &i);
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(c, &status);
        const bool neutral = U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED ||
                             script == USCRIPT_UNKNOWN;
        // Neutral characters never end a run, so they join the script before them. "a 1" followed
        // by a Cyrillic letter gives [0,3) Latn and [3,5) Cyrl.
        if (neutral) continue;
        if (current == USCRIPT_INVALID_CODE) {
            current = script;  // leading neutral characters join the first real script
            continue;
        }
        if (script != current) {
            runs.push_back({runStart, start, tagOf(current)});
            runStart = start;
            current = script;
        }
    }
    if (length > 0) {
        // The default script is used only when the whole text is neutral.
        runs.push_back({runStart, length, current == USCRIPT_INVALID_CODE ? defaultScript : tagOf(current)});
    }
    return runs;
}

std::vector<BreakOpportunity> LineBreaks(const char* utf8, size_t length, const char* locale) {
    std::vector<BreakOpportunity> breaks;
    if (length == 0) return breaks;
    const Utf16Text text = ToUtf16(utf8, length);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, void (*)(UBreakIterator*)> it(
        ubrk_open(UBRK_LINE, locale && *locale ? locale : "", reinterpret_cast<const UChar*>(text.text.data()),
                  int32_t(text.text.size()), &status),
        ubrk_close);
    if (U_FAILURE(status) || !it) {
        // Without an iterator the text can break only at its end, which is marked as a hard break.
        breaks.push_back({length, true});
        return breaks;
    }
    for (int32_t b = ubrk_next(it.get()); b != UBRK_DONE; b = ubrk_next(it.get())) {
        // The status belongs to the boundary just returned, so it is read before the iterator
        // moves on.
        const int32_t rule = ubrk_getRuleStatus(it.get());
        breaks.push_back({text.utf16ToUtf8[size_t(b)], rule >= UBRK_LINE_HARD && rule < UBRK_LINE_HARD_LIMIT});
    }
    // Guarantees a final entry at the end of the text; an end that ICU reported keeps its own hard
    // or soft flag.
    if (breaks.empty() || breaks.back().offset != length) breaks.push_back({length, true});
    return breaks;
}

// Offsets are UTF-16 and start with 0, even for empty text. Spaces form pieces of their own: "hi
// you" gives 0, 2, 3, 6.
std::vector<size_t> WordBoundaries(const std::u16string& text, const char* locale) {
    std::vector<size_t> bounds{0};
    if (text.empty()) return bounds;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, void (*)(UBreakIterator*)> it(
        ubrk_open(UBRK_WORD, locale && *locale ? locale : "", reinterpret_cast<const UChar*>(text.data()),
                  int32_t(text.size()), &status),
        ubrk_close);
    if (U_FAILURE(status) || !it) {
        bounds.push_back(text.size());
        return bounds;
    }
    for (int32_t b = ubrk_next(it.get()); b != UBRK_DONE; b = ubrk_next(it.get())) bounds.push_back(size_t(b));
    return bounds;
}

// Entry v is the logical index of the item shown at visual position v, from the left. Levels 0, 1,
// 1, 0 give 0, 2, 1, 3.
std::vector<int> VisualOrder(const std::vector<uint8_t>& levels) {
    std::vector<int> order(levels.size());
    if (levels.empty()) return order;
    ubidi_reorderVisual(reinterpret_cast<const UBiDiLevel*>(levels.data()), int32_t(levels.size()), order.data());
    return order;
}

bool StaysWithPrevious(SkUnichar c) {
    // The joiners are format characters, not marks, so the category test below would miss them.
    if (c == 0x200C || c == 0x200D) return true;                             // joiners
    if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;  // variation selectors
    const int8_t type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

// ICU's test excludes no-break spaces; U+00A0 is added back, while U+2007 and U+202F still count
// as non-white.
bool IsWhitespace(SkUnichar c) { return u_isWhitespace(c) || c == 0x00A0; }

// Judges one character at a time, so both halves of a CR LF pair return true.
bool IsHardLineBreak(SkUnichar c) {
    return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace skia_internal
