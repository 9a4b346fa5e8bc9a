/*
 * Decides which texts may be typed into a control and turns a committed text into a plain value.
 * Typing and committing are separate passes: the regular expressions admit half-finished texts, so
 * `parseValue` has to cope with "-" or "1/" itself. It tries its readings in a fixed order; notes
 * and numbers end in `finiteOrClamped`, while a match of the record's own patterns gives an index
 * directly. Choice numbers take another route, where `choiceMayContinue` tells whether more digits
 * may follow and `resolveChoice` finds a value the parameter allows. Only the compiled patterns
 * outlive a call.
 */
#include "gui/controls/LMXTypedEntry.h"

#include <cmath>
#include <regex>
#include <string>

#include "gui/controls/LMXValueSteps.h"
#include "product/LMXParameterInfo.h"

namespace juce
{

namespace
{
    // Every part is optional because unfinished texts have to match too: "-" and "-." must pass on
    // the way to "-.5k". The static is compiled on the first call and reused.
    const std::regex& numberPattern()
    {
        static const std::regex pattern (R"(^\-?\d*\.?\d*[Kk]?$)");
        return pattern;
    }

    // Allows one separator at most, "." or "/", so "1/4T" and "0.5k" fit while "1.5/4" does not.
    const std::regex& tempoPattern()
    {
        static const std::regex pattern (R"(^\-?\d*[\.\/]?\d*[KkTtDd]?$)");
        return pattern;
    }

    const std::regex& notePattern()
    {
        static const std::regex pattern (R"(^\-?\d*\.?\d*[Kk]?$|^[A-Ga-g][#b]?\-?\d*$)");
        return pattern;
    }

    const std::regex& fractionPattern()
    {
        static const std::regex pattern (R"(^\d*\/?\d*$)");
        return pattern;
    }

    /** A triplet is two thirds of the straight length, a dotted note one and a half. */
    constexpr double kTripletFactor = 0.6666666666666666;
    constexpr double kDottedFactor = 1.5;

    /** One whole note (four beats) per 240 / tempo seconds. */
    constexpr double kSecondsPerWholeNoteAtOneBpm = 240.0;

    /** The semitone ratio 2^(1/12) and the note a4 = 440 Hz, MIDI note 69. */
    constexpr double kSemitone = 1.0594630943592953;
    constexpr double kA4 = 440.0;
    constexpr int kA4Note = 69;
    constexpr int kHighestNote = 143;

    /** The octave at the end of a note name, or nothing when the digits there do not make one of
        -1..10 (an octave out of that range is ignored, so many digits need not be read). */
    std::optional<int> trailingOctave (const String& text)
    {
        auto end = text.length();
        auto start = end;
        while (start > 0 && CharacterFunctions::isDigit (text[start - 1]))
            --start;

        if (start == end || end - start > 2)
            return std::nullopt;

        auto octave = text.substring (start, end).getIntValue();
        if (start > 0 && text[start - 1] == '-')
            octave = -octave;

        if (octave < -1 || octave > 10)
            return std::nullopt;
        return octave;
    }

    /** The parsed value in single precision; one too large for a float (or infinite already)
        is the range end on its side, as the setter would clamp it. */
    std::optional<float> finiteOrClamped (double value, const LMXParameterInfo& record)
    {
        // The tests come after the narrowing because a value such as 1e39 is finite as a double
        // and too large only as a float.
        const auto single = static_cast<float> (value);
        if (std::isnan (single))
            return std::nullopt;
        if (std::isinf (single))
            return single > 0.0f ? record.maxValue : record.minValue;
        return single;
    }
}

//==============================================================================
bool LMXTypedEntry::acceptsText (int32_t kind, bool tempoRelative, const String& candidate)
{
    const std::regex* pattern = nullptr;

    switch (kind)
    {
        case kEntryNumber:        pattern = tempoRelative ? &tempoPattern() : &numberPattern(); break;
        case kEntryNumberOrNote:  pattern = &notePattern(); break;
        case kEntryFraction:      pattern = &fractionPattern(); break;
        default:                  return false;
    }

    return std::regex_match (candidate.toStdString(), *pattern);
}

std::optional<double> LMXTypedEntry::noteFrequency (const String& text)
{
    const auto t = text.trim();
    if (t.isEmpty())
        return std::nullopt;

    // The letters stand for octave 4, so a name without a usable octave keeps these numbers.
    int note = 0;
    switch (CharacterFunctions::toLowerCase (t[0]))
    {
        case 'c': note = 60; break;
        case 'd': note = 62; break;
        case 'e': note = 64; break;
        case 'f': note = 65; break;
        case 'g': note = 67; break;
        case 'a': note = 69; break;
        case 'b': note = 71; break;
        default:  return std::nullopt;
    }

    // Only a sign right after the letter counts: in "bb3" the first "b" is the letter itself.
    if (t.indexOfChar ('#') == 1)
        ++note;
    if (t.indexOfChar ('b') == 1)
        --note;

    // Octaves count from 4: "Bb3" is 71 - 1 + 12 * (3 - 4) = 58, eleven semitones below a4, about
    // 233.1 Hz.
    if (t.containsAnyOf ("0123456789"))
        if (const auto octave = trailingOctave (t))
            note += 12 * (*octave - 4);

    // The limits are reached at "c-1" (60 - 60 = 0) and "b10" (71 + 72 = 143); "b#10" would be 144
    // and gives nothing.
    if (note < 0 || note > kHighestNote)
        return std::nullopt;

    return kA4 * std::pow (kSemitone, note - kA4Note);
}

std::optional<float> LMXTypedEntry::parseValue (const String& text, const LMXParameterInfo& record,
                                                bool tempoRelative, std::optional<double> hostTempoBpm)
{
    // The record's patterns see the untrimmed text and come before every other reading, so a
    // pattern that matches "1/4" hides the note length. The first match wins, and its position is
    // the value.
    const auto whole = text.toStdString();
    for (std::size_t i = 0; i < record.entryPatterns.size(); ++i)
        if (std::regex_match (whole, record.entryPatterns[i]))
            return static_cast<float> (i);

    const auto t = text.trim();
    if (t.isEmpty())
        return std::nullopt;

    if (String ("ABCDEFGabcdefg").containsChar (t[0]))
    {
        const auto frequency = noteFrequency (t);
        if (! frequency.has_value())
            return std::nullopt;
        return finiteOrClamped (*frequency, record);
    }

    // Texts that typing lets through without a digit, such as "-", "." or "k", stop here instead
    // of being read as 0.
    if (! t.containsAnyOf ("0123456789"))
        return std::nullopt;

    double value = 0.0;

    if (t.containsChar ('/'))
    {
        StringArray tokens;
        tokens.addTokens (t, "/", "\"");

        if (tokens.size() != 2)
        {
            value = t.getDoubleValue();
        }
        else
        {
            // A zero denominator is no length and no ratio: the entry changes nothing.
            const auto denominator = static_cast<float> (tokens[1].getDoubleValue());
            if (denominator == 0.0f)
                return std::nullopt;

            auto ratio = static_cast<double> (static_cast<float> (tokens[0].getDoubleValue()) / denominator);

            const auto tempo = hostTempoBpm.value_or (0.0);
            // Without a known tempo the text is a bare ratio and its suffix has no effect: "1/4T"
            // gives 0.25.
            if (tempoRelative && tempo != 0.0)
            {
                if (tokens[1].endsWithIgnoreCase ("t"))
                    ratio *= kTripletFactor;
                else if (tokens[1].endsWithIgnoreCase ("d"))
                    ratio *= kDottedFactor;

                // At 120 bpm "1/4" lasts 0.25 * 240 / 120 = 0.5 s; "1/4T" becomes 0.333 s and
                // "1/4D" 0.75 s. The unit then decides between 500 ms, 2 Hz or 0.5 for the
                // straight one.
                const auto seconds = ratio * kSecondsPerWholeNoteAtOneBpm / tempo;

                if (record.unitKind == kUnitMilliseconds)
                    value = seconds * 1000.0;
                else if (record.unitKind == kUnitHertz)
                {
                    // "0/4" has no frequency and would divide by zero below; a negative length is
                    // refused as well.
                    if (! (seconds > 0.0))
                        return std::nullopt;
                    value = 1.0 / seconds;
                }
                else
                    value = seconds;
            }
            else
            {
                value = ratio;
            }
        }
    }
    else if (const auto k = t.indexOfAnyOf ("kK"); k >= 0)
    {
        // Only the part before the "k" is read: "1.5k" gives 1500.
        value = t.substring (0, k).getDoubleValue() * 1000.0;
    }
    else
    {
        value = t.getDoubleValue();
    }

    return finiteOrClamped (value, record);
}

// Numbers are typed from 1, so index 9 is entered as "10", the first with two digits. Walking back
// from the end makes the first index that is not excluded the highest on offer: with twelve flags
// and the last three excluded it is 8, and no pause is needed.
bool LMXTypedEntry::choiceMayContinue (const LMXParameterInfo& record)
{
    if (record.excludedIntegers.empty())
        return record.maxValue >= 10.0f;

    for (auto i = record.excludedIntegers.size(); i-- > 0;)
        if (! record.excludedIntegers[i])
            return i >= 9;
    return false;
}

std::optional<float> LMXTypedEntry::resolveChoice (const String& text, uint32_t index, const LMXParameterInfo& record,
                                                   const std::function<bool (float)>& isAllowed)
{
    const auto n = text.getDoubleValue();
    // Both "0" and "1" end at value 0, since the subtraction stops there.
    const auto v = n - 1.0 > 0.0 ? n - 1.0 : 0.0;
    const auto q = LMXValueSteps::quantisePlain (index, 0, static_cast<float> (v));

    if (isAllowed (q))
        return q;

    // Each search goes outward in whole steps and stops at its first allowed value. For a refused
    // 4 with 2 and 5 allowed, the distances are 2 and 1, so 5 is taken.
    std::optional<float> lower, upper;
    for (auto c = q; c > record.minValue;)
    {
        c -= 1.0f;
        if (isAllowed (c))
        {
            lower = c;
            break;
        }
    }
    for (auto c = q; c < record.maxValue;)
    {
        c += 1.0f;
        if (isAllowed (c))
        {
            upper = c;
            break;
        }
    }

    if (lower && upper)
        return (q - *lower < *upper - q) ? lower : upper;
    // With one side empty the other answers; with both empty the result is empty too.
    return lower ? lower : upper;
}

} // namespace juce
