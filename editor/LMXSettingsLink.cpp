#include "editor/LMXSettingsLink.h"

#include <charconv>
#include <cmath>
#include <map>
#include <string>

#include "presets/LMXPresetController.h"
#include "processor/LMXAudioProcessor.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRParameterValues.h"
#include "product/QVRProductConstants.h"

namespace LMXSettingsLink
{
namespace
{
    juce::String baseURL()
    {
        return juce::String (kProductPageURL) + "/" + juce::String (kProductVersion);
    }

    /** Every link key of every record -> its parameter; a key two records share belongs to
        the later one. */
    const std::map<juce::String, uint32_t>& keyMap()
    {
        static const std::map<juce::String, uint32_t> map = []
        {
            std::map<juce::String, uint32_t> m;
            for (uint32_t i = 0; i < kNumParameters; ++i)
                for (const char* key : kParameterInfoTable[i].shortKeys)
                    if (key != nullptr)
                        m[juce::String (key)] = i;
            return m;
        }();
        return map;
    }

    /** One query form: pieces split at `pieceBreak`, key and value at `valueBreak`. A later
        piece naming the same parameter replaces an earlier one; a piece whose value is
        unusable leaves what an earlier piece named. */
    void readQuery (const juce::String& query, const char* pieceBreak, const char* valueBreak, ParsedLink& parsed)
    {
        const auto& keys = keyMap();

        for (const auto& piece : juce::StringArray::fromTokens (query, pieceBreak, ""))
        {
            const auto parts = juce::StringArray::fromTokens (piece, valueBreak, "");
            if (parts.isEmpty())
                continue;

            const auto found = keys.find (parts[0]);
            if (found == keys.end())
                continue;

            // A momentary parameter is a button, not a setting: set from a link it would stay
            // pressed, and its next press would make no rising edge.
            if (kParameterInfoTable[found->second].momentary != 0)
                continue;

            // JUCE reads the number in the C locale's form: leading white space skipped, up to
            // the first character that cannot continue it, 0 without one.
            const auto plain = static_cast<float> (parts[1].getDoubleValue());
            const auto normalised = normaliseParameterValue (found->second, plain);

            // "nan", "inf", "1e999" and a frequency of 0 or below (no logarithm) would carry a
            // NaN into the engine and the saved state: such a piece names nothing.
            if (! std::isfinite (plain) || ! std::isfinite (normalised))
                continue;

            parsed.normalised[found->second] = juce::jlimit (0.0f, 1.0f, normalised);
        }
    }

    /** Whether a text is a version number: digits, in groups joined by single dots. */
    bool isVersion (const juce::String& text)
    {
        if (text.isEmpty() || text.startsWithChar ('.') || text.endsWithChar ('.') || text.contains (".."))
            return false;
        return text.containsOnly ("0123456789.");
    }
} // namespace

bool ParsedLink::namesAnyParameter() const noexcept
{
    for (const auto& value : normalised)
        if (value.has_value())
            return true;
    return false;
}

juce::String formatValue (float plain)
{
    // std::to_chars writes what printf's "%.6g" writes in the C locale, whatever locale the
    // host process runs in.
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), static_cast<double> (plain),
                                       std::chars_format::general, 6);
    return juce::String (buffer, static_cast<size_t> (result.ptr - buffer));
}

juce::String formatSettingsURL (const PlainValues& values)
{
    juce::String query ("?");

    // "Master On/Off" (index 0) is never written: a pasted link always switches the effect on.
    for (uint32_t i = 1; i < kNumParameters; ++i)
    {
        const auto& record = kParameterInfoTable[i];

        if (record.followEnabled != 0 && record.followSource >= 0
            && static_cast<size_t> (record.followSource) < kNumParameters
            && values[static_cast<size_t> (record.followSource)] > 0.0f)
            continue;

        // An exact comparison on purpose: a value a hair off its default is written; a NaN is
        // never equal to anything.
        if (values[i] == record.defaultValue)
            continue;

        if (record.shortKeys.empty() || record.shortKeys.front() == nullptr)
            continue;

        // A momentary parameter is never read from a link, so it is not written into one.
        if (record.momentary != 0)
            continue;

        query << record.shortKeys.front() << "=" << formatValue (values[i]) << "&";
    }

    if (query.length() <= 1)
        return baseURL();

    return baseURL() + query.dropLastCharacters (1);
}

std::optional<ParsedLink> parseSettingsURL (const juce::String& text)
{
    // A link is a few hundred bytes. The clipboard may hold a whole document; splitting
    // megabytes into tokens would hold the message thread for a second, each time the menu
    // opens.
    if (text.getNumBytesAsUTF8() > kMaxLinkBytes)
        return std::nullopt;

    // Only a link of this product (any version) is read; anything else on the clipboard would
    // otherwise reset every parameter to its default.
    const juce::String page = juce::String (kProductPageURL) + "/";
    const auto trimmed = text.trim();
    if (! trimmed.startsWithIgnoreCase (page))
        return std::nullopt;

    // The base alone is the link of settings all at their defaults: it names nothing, and
    // every parameter returns to its default.
    if (isVersion (trimmed.substring (page.length())))
        return ParsedLink {};

    // The query is what follows the first "?" (a "?" inside double quotes does not count);
    // text after a second "?" is not read.
    const auto tokens = juce::StringArray::fromTokens (text, "?", "\"");
    const auto query = tokens[1];

    ParsedLink parsed;
    readQuery (query, "&", "=", parsed);
    // The slash form runs after the ampersand form, so it wins where both name a parameter.
    readQuery (query, "/", ":", parsed);

    if (! parsed.namesAnyParameter())
        return std::nullopt;

    return parsed;
}
} // namespace LMXSettingsLink

//==============================================================================
LMXSettingsLink::PlainValues captureParameterValues (const juce::LMXAudioProcessor& processor)
{
    LMXSettingsLink::PlainValues values {};
    for (uint32_t i = 0; i < kNumParameters; ++i)
        values[i] = processor.parameters[i] != nullptr ? legaliseParameterValue (i, processor.parameters[i]->getPlainValue())
                                                       : kParameterInfoTable[i].defaultValue;
    return values;
}

juce::String makeSettingsURL (const juce::LMXAudioProcessor& processor)
{
    return LMXSettingsLink::formatSettingsURL (captureParameterValues (processor));
}

bool pasteSettingsURL (juce::LMXAudioProcessor& processor, const juce::String& text)
{
    const auto parsed = LMXSettingsLink::parseSettingsURL (text);
    if (! parsed.has_value())
        return false;

    const juce::String uuid = processor.presetController != nullptr ? processor.presetController->getLastPresetUuid()
                                                                    : juce::String();

    // One whole-state change: every parameter's value before the paste is recorded here, the
    // values after it when the change ends, so one undo brings all 18 back.
    processor.parameterManager.beginStateChange (uuid);

    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        auto* parameter = processor.parameters[i];
        if (parameter == nullptr)
            continue;

        // A parameter the link does not name returns to its record default (not to the
        // default a favourite preset gives the host parameter).
        const float normalised = parsed->normalised[i].has_value()
                                     ? *parsed->normalised[i]
                                     : juce::jlimit (0.0f, 1.0f, normaliseParameterValue (i, kParameterInfoTable[i].defaultValue));

        // The parameter puts the value on its grid; a disabled one ignores it.
        parameter->setValue (normalised);
        parameter->sendValueChangedMessageToListeners (normalised);
    }

    // The pasted settings belong to no preset: the after-state names none.
    processor.parameterManager.endStateChange ({});
    return true;
}
