/*
 * Converts plain parameter values to display text and units, and typed names and units back to
 * numbers. The number and its unit come from separate calls that test the same limits, so both
 * must be given the same value: 1500 Hz on a logarithmic parameter is "1.50" from one and "kHz"
 * from the other. A value name or a special word takes precedence over number formatting. The
 * functions hold no state of their own and look everything up in the parameter tables by index.
 */
#include "processor/LMXParameterText.h"

#include <cmath>
#include <regex>
#include <stdexcept>
#include <string>

#include "processor/LMXAudioParameter.h"
#include "product/QVRProduct.h"

namespace
{
    /** Values within this distance of a special value show its word. */
    constexpr double kSpecialValueTolerance = 0.01;

    /** The value-text variant that drops the unit after short numbers. */
    constexpr int32_t kShortNumberVariant = 10;

    const LMXSpecialValue* findSpecialValue (const LMXParameterInfo& info, float plain)
    {
        // The first entry in range wins, so table order decides between special values that lie
        // close together.
        for (const auto& special : info.specialValues)
            if (std::fabs (static_cast<double> (special.value) - static_cast<double> (plain)) < kSpecialValueTolerance)
                return &special;
        return nullptr;
    }

    bool hasText (const char* text) { return text != nullptr && *text != 0; }

    /** The value name at the position of a plain value. The position comes from outside (a
        host value, a preset, a typed number): one that is not a valid list position throws,
        instead of being converted to an index first. */
    const char* valueLabelAt (const std::vector<const char*>& labels, float plain)
    {
        const auto position = std::trunc (static_cast<double> (plain));
        // Written as a negated range test so that NaN, which fails both comparisons, throws as
        // well. Fractions are cut off: 2.7 names position 2.
        if (! (position >= 0.0 && position < static_cast<double> (labels.size())))
            throw std::out_of_range ("LMXParameterText: value has no name");
        return labels[static_cast<std::size_t> (position)];
    }

    /** Decimals that show one step of the legal grid at this value: none for whole steps, one
        for tenths, and so on. */
    int decimalsOfStep (const QVRParameterSpec& spec, float plain)
    {
        // The step is looked up at this value, so the number of decimals may differ along one
        // parameter's range.
        const auto step = stepForLevel (spec, kStepLevelFine, plain).toDouble();
        // The small allowance keeps log10 (0.1) from rounding just above 1 into a second decimal.
        return static_cast<int> (std::ceil (std::max (-std::log10 (step), 0.0) - 1e-9));
    }

    juce::String formatted (const std::string& format, double v)
    {
        // The format must consume exactly one double, since the value is passed as a variable
        // argument.
        return juce::String::formatted (juce::String (format), v);
    }

    std::string placesFormat (int places)
    {
        return "%0." + std::to_string (places) + "f";
    }
}

namespace LMXParameterText
{
FormattedValue formatValue (uint32_t index, bool raw, int32_t /*language*/, bool exactFormat, float v)
{
    // Both lookups throw std::out_of_range for an index outside their table.
    const auto& info = kParameterInfoTable.at (index);
    const auto& spec = kDSPParameterSpecTable.at (index);

    if (! info.valueLabels.empty())
    {
        // A single label is not a list of positions: it is shown for every value, except that an
        // indexed control reads "On" or "Off" unless the raw text is asked for.
        if (info.valueLabels.size() == 1)
        {
            if (info.controlKind == kControlIndexed && ! raw)
                return { v > 0.0f ? "On" : "Off", false };
            return { info.valueLabels.front(), false };
        }
        return { valueLabelAt (info.valueLabels, v), false };
    }

    // The flag is true only here, marking a word in place of a number. A special value without
    // text falls through and is formatted as a number.
    if (const auto* special = findSpecialValue (info, v); special != nullptr && hasText (special->text))
        return { special->text, true };

    std::string format = info.format != nullptr ? info.format : "%0.1f";
    // A leading plus is literal text in the format, so it must go for zero and negative values: -3
    // would otherwise read "+-3.0".
    if (v <= 0.0f && ! format.empty() && format.front() == '+')
        format.erase (0, 1);

    const auto value = static_cast<double> (v);

    // 2500 Hz reads "2.50" and 12500 Hz reads "12.5".
    if (v >= 1000.0f && info.skew == kSkewLogarithmic && info.unitKind == kUnitHertz)
        return { formatted (v < 10000.0f ? "%0.2f" : "%0.1f", value / 1000.0), false };

    const auto decimals = decimalsOfStep (spec, v);

    // Swaps the format's precision for the decimals of the step: with a step of 0.01, "%0.1f"
    // becomes "%0.2f" and 5 reads "5.00". Zero keeps the table's format.
    if (v != 0.0f && info.finerBelowTen != 0 && std::fabs (v) < 10.0f)
    {
        static const std::regex precision (R"(\.(\d+)f)");
        return { formatted (std::regex_replace (format, precision, "." + std::to_string (decimals) + "f"), value), false };
    }

    if (info.unitKind == kUnitMilliseconds)
    {
        // Dividing by 1000 moves three digits behind the point, so three more decimals keep the
        // step visible: 1500 ms in whole steps reads "1.500".
        const bool inSeconds = v >= 1000.0f;
        return { formatted (placesFormat (inSeconds ? decimals + 3 : decimals), inSeconds ? value / 1000.0 : value), false };
    }

    // One character keeps zero under the length limit in getUnitText, so its unit still shows.
    if (v == 0.0f && ! exactFormat && info.textVariant == kShortNumberVariant)
        return { formatted ("%0.0f", value), false };

    return { formatted (format, value), false };
}

juce::String getUnitText (uint32_t index, bool fromText, float v)
{
    const auto& info = kParameterInfoTable.at (index);

    if (const auto* special = findSpecialValue (info, v); special != nullptr && hasText (special->text))
        return {};

    // The limits here and for seconds must stay equal to those in formatValue, or the unit would
    // not fit the scaled number.
    if (info.skew == kSkewLogarithmic && v >= 1000.0f && info.unitKind == kUnitHertz)
        return "kHz";

    if (v >= 1000.0f && info.unitKind == kUnitMilliseconds)
        return "s";

    // Measures the text formatValue gives without exactFormat: two or more characters, such as
    // "12", drop the unit, while "0" keeps it.
    if (! fromText && info.textVariant == kShortNumberVariant
        && formatValue (index, true, 0, false, v).text.length() >= 2)
        return {};

    return info.unitText != nullptr ? juce::String (info.unitText) : juce::String();
}

std::optional<float> findNamedValue (uint32_t index, const juce::String& text)
{
    const auto& info = kParameterInfoTable.at (index);
    const auto typed = text.trim();

    // Label k names the value at position k, as formatValue shows it.
    const auto positionIn = [&typed] (const std::vector<const char*>& labels) -> std::optional<float>
    {
        for (std::size_t k = 0; k < labels.size(); ++k)
            if (hasText (labels[k]) && typed.equalsIgnoreCase (juce::String (labels[k])))
                return static_cast<float> (k);
        return std::nullopt;
    };

    // Names are tried in a fixed order, value labels, switch words, long labels, then special
    // values, so a word found in several takes the earliest meaning.
    if (info.valueLabels.size() >= 2)
        if (const auto position = positionIn (info.valueLabels))
            return position;

    if (info.valueLabels.size() == 1 && info.controlKind == kControlIndexed)
    {
        // The switch shows "On" for any value above 0.
        if (typed.equalsIgnoreCase ("Off"))
            return 0.0f;
        if (typed.equalsIgnoreCase ("On"))
            return kDSPParameterSpecTable.at (index).maxValue;
    }

    if (const auto position = positionIn (info.longLabels))
        return position;

    for (const auto& special : info.specialValues)
        if (hasText (special.text) && typed.equalsIgnoreCase (juce::String (special.text)))
            return special.value;

    return std::nullopt;
}

double getUnitFactor (uint32_t index, const juce::String& unit)
{
    const auto& info = kParameterInfoTable.at (index);
    const auto typed = unit.trim();

    // Undoes the scaling of formatValue: 2.5 typed with "kHz" stands for 2.5 * 1000 = 2500. A unit
    // that is not recognised gives 1 and is not reported as an error.
    if (info.skew == kSkewLogarithmic && info.unitKind == kUnitHertz && typed.equalsIgnoreCase ("kHz"))
        return 1000.0;
    if (info.unitKind == kUnitMilliseconds && typed.equalsIgnoreCase ("s"))
        return 1000.0;
    return 1.0;
}

juce::String getTextWithUnit (const juce::LMXAudioParameter& parameter, int32_t language, float plain)
{
    // Negative zero compares equal to 0, so this replaces it with positive zero and no "-0.0" is
    // shown.
    if (plain == 0.0f)
        plain = 0.0f;

    const auto index = parameter.getIndex();
    // Passing true for exactFormat and fromText turns off the short-number rules, so zero keeps
    // its decimals and the unit is not dropped for length.
    return formatValue (index, false, language, true, plain).text + " " + getUnitText (index, true, plain);
}
}
