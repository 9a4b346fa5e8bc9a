#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <juce_core/juce_core.h>

struct LMXParameterInfo;

namespace juce
{

/** What a control accepts when a value is typed on the keyboard (`LMXControl::EntryKind`). */
enum LMXEntryKind : int32_t
{
    kEntryNone = 0,
    /** A number with an optional "k" for thousands; on a tempo-relative control also a note
        length such as "1/4T". */
    kEntryNumber = 1,
    /** The number of a choice, committed after a short pause when more digits may follow. */
    kEntryChoice = 2,
    /** A number or a note name such as "Bb3" (hertz on a logarithmic scale). */
    kEntryNumberOrNote = 3,
    kEntryFraction = 4
};

/** The rules of typed value entry that need no control: which texts may be typed, and what a
    committed text means.

    Texts are checked as a whole after each character, so the typed text never leaves the
    kind's pattern. A committed text is read as a note name, a note length relative to the host
    tempo, a fraction, a number with "k", or a plain number; anything else leaves the value as
    it is. Whatever is parsed is a finite number: a zero denominator or a result that is not a
    number counts as unparsed, and values beyond the range are left to the value setter, which
    clamps them. Message thread (the patterns are shared constants).
*/
struct LMXTypedEntry
{
    /** Whether `candidate` (the typed text with the new character) fits the kind: kinds 0 and 2
        accept nothing here (choice digits are handled apart). */
    static bool acceptsText (int32_t kind, bool tempoRelative, const String& candidate);

    /** The frequency of a note name ("a4" 440 Hz, "c" middle c, "Bb3" a flat): the letter, an
        optional "#" or "b" right after it, and an optional octave -1..10 (others are ignored,
        octave 4 is used). Nothing when the note lies outside MIDI notes 0..143. */
    static std::optional<double> noteFrequency (const String& text);

    /** The plain value of a committed text of kind 1, 3 or 4: the index of the first of the
        record's own patterns that matches, else a note name, a note length (tempo-relative
        controls with a known, non-zero `hostTempoBpm`), a fraction, "k" thousands or a number.
        Nothing when the text does not parse. */
    static std::optional<float> parseValue (const String& text, const LMXParameterInfo& record,
                                            bool tempoRelative, std::optional<double> hostTempoBpm);

    /** True when a choice number may get more digits, so its commit waits for a pause: the
        highest offered choice is 9 or more (or, without per-choice flags, the maximum is 10 or
        more). */
    static bool choiceMayContinue (const LMXParameterInfo& record);

    /** The value of a typed choice number ("1" is the first choice, value 0): quantised into the
        range and, when the parameter refuses it, the nearest allowed whole value (the upper one
        on a tie). Nothing when no value is allowed. */
    static std::optional<float> resolveChoice (const String& text, uint32_t index, const LMXParameterInfo& record,
                                               const std::function<bool (float)>& isAllowed);
};

} // namespace juce
