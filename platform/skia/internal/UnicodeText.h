#pragma once

// Unicode analysis of UTF-8 text with ICU: bidirectional runs, script runs,
// line-break opportunities and word boundaries, all in UTF-8 byte offsets.
// Every call makes its own ICU objects, so any thread may call at any time.

#include "platform/skia/core/SkTypes.h"

#include <string>
#include <vector>

namespace skia_internal {

struct LevelRun {
    size_t start;
    size_t end;
    uint8_t level;  // even left-to-right, odd right-to-left
};
/** Runs in logical order. paragraphLevel is 0 or 1, or 0xFE / 0xFF for "from
    the first strong character, else left-to-right / right-to-left". False when
    ICU fails. */
bool BidiRuns(const char* utf8, size_t length, uint8_t paragraphLevel, std::vector<LevelRun>* runs);

struct ScriptRun {
    size_t start;
    size_t end;
    SkFourByteTag script;  // ISO 15924, such as 'Latn'
};
/** Runs of one script; characters common to all scripts (spaces, digits,
    punctuation, marks) join the run around them. Text of common characters
    only gets defaultScript. */
std::vector<ScriptRun> ScriptRuns(const char* utf8, size_t length, SkFourByteTag defaultScript);

struct BreakOpportunity {
    size_t offset;  // a line may end before this byte
    bool hard;      // after a line or paragraph separator: the line must end
};
/** Line-break opportunities after position 0, ending with the text's end. */
std::vector<BreakOpportunity> LineBreaks(const char* utf8, size_t length, const char* locale);

/** Word boundaries in UTF-16 offsets of the UTF-16 text, from 0 to its length. */
std::vector<size_t> WordBoundaries(const std::u16string& text, const char* locale);

/** Order in which to show runs of the given levels, left to right (indices into levels). */
std::vector<int> VisualOrder(const std::vector<uint8_t>& levels);

/** Characters that belong to the character before them when choosing fonts
    (combining marks, joiners, variation selectors). */
bool StaysWithPrevious(SkUnichar c);
bool IsWhitespace(SkUnichar c);
bool IsHardLineBreak(SkUnichar c);

}  // namespace skia_internal
