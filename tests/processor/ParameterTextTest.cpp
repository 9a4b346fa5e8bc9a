#include "processor/LMXParameterText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "TestProcessor.h"

namespace
{
using qvrtest::TestProcessor;

/** The normalised value of a plain value, from the range formulas (log for "Filter Freq"). */
double referenceNormalised (uint32_t index, double plain)
{
    const auto& spec = kDSPParameterSpecTable[index];
    if (index == kParamFilterFreq)
        return std::log (plain / 20.0) / std::log (1000.0);
    return (plain - spec.minValue) / (spec.maxValue - spec.minValue);
}

struct TextRow
{
    uint32_t index;
    float plain;
    const char* hostText;     // getText: number or name, then the unit after one space when there is one
    const char* labelText;    // getTextWithUnit: always the space, even before an empty unit
};

const TextRow kTextRows[] = {
    { kParamFilterFreq, 2000.0f, "2.00 kHz", "2.00 kHz" },
    { kParamFilterFreq, 12000.0f, "12.0 kHz", "12.0 kHz" },
    { kParamFilterFreq, 999.0f, "999 Hz", "999 Hz" },
    { kParamFilterFreq, 20.0f, "20 Hz", "20 Hz" },
    { kParamFilterGlideTime, 10.0f, "Min", "Min " },
    { kParamFilterGlideTime, 250.0f, "250 ms", "250 ms" },
    { kParamFilterGlideTime, 2500.0f, "2.500 s", "2.500 s" },
    { kParamLimSatAutoGain, -20.0f, "Off", "Off " },
    { kParamLimSatAutoGain, -19.9f, "-19.9 dB", "-19.9 dB" },
    { kParamMasterMix, 5.5f, "5.5 %", "5.5 %" },
    { kParamMasterMix, 0.0f, "0 %", "0 %" },
    { kParamMasterMix, 55.0f, "55 %", "55 %" },
    { kParamPreprocessInputGain, 3.0f, "+3.0", "+3.0 " },
    { kParamPreprocessInputGain, 0.0f, "0.0", "0.0 " },
    { kParamPreprocessInputGain, -3.0f, "-3.0", "-3.0 " },
    { kParamFilterType, 2.0f, "BP", "BP " },
    { kParamFilterType, 3.0f, "Off", "Off " },
    { kParamHQMode, 1.0f, "On", "On " },
    { kParamMasterOnOff, 1.0f, "On", "On " },
    { kParamMasterOnOff, 0.0f, "Off", "Off " },
    { kParamFilterSlope, 18.0f, "18.0 dB/Oct", "18.0 dB/Oct" },
    { kParamLimSatColor, 100.0f, "100 %", "100 %" },
};

TEST (ParameterText, HostTextOfEachRow)
{
    TestProcessor processor;
    for (const auto& row : kTextRows)
    {
        const auto normalised = static_cast<float> (referenceNormalised (row.index, row.plain));
        EXPECT_EQ (processor.parameter (row.index).getText (normalised, 1024), juce::String (row.hostText))
            << "parameter " << row.index << " at " << row.plain;
    }
}

TEST (ParameterText, ValueLabelOfEachRow)
{
    TestProcessor processor;
    for (const auto& row : kTextRows)
        EXPECT_EQ (LMXParameterText::getTextWithUnit (processor.parameter (row.index), 0, row.plain), juce::String (row.labelText))
            << "parameter " << row.index << " at " << row.plain;
}

TEST (ParameterText, NegativeZeroShowsAsZero)
{
    TestProcessor processor;
    EXPECT_EQ (LMXParameterText::getTextWithUnit (processor.parameter (kParamOutputGain), 0, -0.0f), "0.0 dB");
    EXPECT_EQ (processor.parameter (kParamOutputGain).getText (static_cast<float> (referenceNormalised (kParamOutputGain, 0.0)), 0), "0.0 dB");
}

TEST (ParameterText, SpecialValuesAreMarkedAndCarryNoUnit)
{
    const auto off = LMXParameterText::formatValue (kParamLimSatAutoGain, false, 0, true, -20.0f);
    EXPECT_EQ (off.text, "Off");
    EXPECT_TRUE (off.isSpecial);
    EXPECT_TRUE (LMXParameterText::getUnitText (kParamLimSatAutoGain, true, -20.0f).isEmpty());

    // Within 0.01 of the special value still shows it.
    EXPECT_EQ (LMXParameterText::formatValue (kParamFilterGlideTime, false, 0, true, 10.005f).text, "Min");

    const auto number = LMXParameterText::formatValue (kParamLimSatAutoGain, false, 0, true, -19.9f);
    EXPECT_FALSE (number.isSpecial);
    EXPECT_EQ (LMXParameterText::getUnitText (kParamLimSatAutoGain, true, -19.9f), "dB");
}

TEST (ParameterText, IndexOrValueOutsideTheTableThrowsInsteadOfReadingAnywhere)
{
    EXPECT_THROW (LMXParameterText::formatValue (18, false, 0, true, 0.0f), std::out_of_range);
    EXPECT_THROW (LMXParameterText::getUnitText (18, true, 0.0f), std::out_of_range);

    // Positions that are no entry of the value names: beyond the list, negative, not a number.
    for (const float position : { 4.0f, -1.0f, 1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        EXPECT_THROW (LMXParameterText::formatValue (kParamFilterType, false, 0, true, position), std::out_of_range) << position;
}

TEST (ParameterText, HostTextOfAnyHostValueIsTheTextOfALegalValue)
{
    TestProcessor processor;
    auto& type = processor.parameter (kParamFilterType);

    // NaN reads as the default ("LO"); values outside 0..1 as the nearer end.
    EXPECT_EQ (type.getText (std::numeric_limits<float>::quiet_NaN(), 0), "LO");
    EXPECT_EQ (type.getText (7.0f, 0), "Off");
    EXPECT_EQ (type.getText (-7.0f, 0), "LO");
}

//==============================================================================
struct TypedRow
{
    uint32_t index;
    const char* text;
    double plain;   // the number the text should read as, in the parameter's unit
};

TEST (ParameterText, TypedTextReadsItsLeadingNumberInTheParametersUnit)
{
    const TypedRow rows[] = {
        { kParamFilterGlideTime, "250 ms", 250.0 },
        { kParamLimSatAutoGain, "-19.9 dB", -19.9 },
        { kParamPreprocessInputGain, "+3.0", 3.0 },
        { kParamPreprocessInputGain, "-3.0", -3.0 },
        { kParamMasterMix, "55 %", 55.0 },
        { kParamMasterMix, "5.5 %", 5.5 },
        { kParamFilterFreq, "999 Hz", 999.0 },
        { kParamFilterResonance, "12.5 dB", 12.5 },
        { kParamFilterResonance, "12.5 kHz", 12.5 },    // other units are not read
        { kParamOutputGain, "On", 0.0 },                // a word that is none of the parameter's: no number is 0
        { kParamFilterGlideTime, "2.500 s", 2500.0 },   // seconds and kilohertz as getText shows them
        { kParamFilterGlideTime, "0.5 S", 500.0 },
        { kParamFilterGlideTime, "995 ms", 995.0 },
        { kParamFilterGlideTime, "2.5 ms", 10.0 },      // below the range
        { kParamFilterFreq, "2.00 kHz", 2000.0 },
        { kParamFilterFreq, " 12.0 KHZ ", 12000.0 },
        { kParamFilterFreq, "1500 Hz", 1500.0 },
        { kParamFilterFreq, "2 kHzz", 20.0 },           // not the unit: 2 Hz, below the range
    };

    TestProcessor processor;
    for (const auto& row : rows)
        EXPECT_NEAR (processor.parameter (row.index).getValueForText (row.text), referenceNormalised (row.index, row.plain), 1e-6)
            << "parameter " << row.index << " text " << row.text;
}

TEST (ParameterText, TypedWordsOfTheParameterReadAsTheirValues)
{
    // The value labels, long labels and special-value words of the parameter table, in any
    // letter case and with white space around them.
    const TypedRow rows[] = {
        { kParamFilterType, "HI", 1.0 },
        { kParamFilterType, "hi", 1.0 },
        { kParamFilterType, "Off", 3.0 },
        { kParamFilterType, " bp ", 2.0 },
        { kParamFilterType, "LO", 0.0 },
        { kParamFilterType, "Filter Type: BP", 2.0 },
        { kParamFilterType, "filter type: off", 3.0 },
        { kParamMasterOnOff, "On", 1.0 },
        { kParamMasterOnOff, "OFF", 0.0 },
        { kParamMasterOnOff, "Master On/Off: On", 1.0 },
        { kParamHQMode, "On", 1.0 },
        { kParamHQMode, "hq mode: on", 1.0 },
        { kParamHQMode, "HI", 0.0 },                    // another parameter's word: no number is 0
        { kParamLimSatOnOff, "on", 1.0 },
        { kParamLimSatStereoLink, "Lim/Sat Stereo Link: On", 1.0 },
        { kParamResetMeters, "On", 1.0 },
        { kParamLimSatAutoGain, "Off", -20.0 },
        { kParamLimSatAutoGain, "off", -20.0 },
        { kParamFilterGlideTime, "MIN", 10.0 },
        { kParamFilterType, "2", 2.0 },                 // numbers still read as numbers
        { kParamMasterOnOff, "1", 1.0 },
    };

    TestProcessor processor;
    for (const auto& row : rows)
        EXPECT_NEAR (processor.parameter (row.index).getValueForText (row.text), referenceNormalised (row.index, row.plain), 1e-6)
            << "parameter " << row.index << " text " << row.text;
}

struct ShownText
{
    juce::String typed;   // what the host may hand back
    juce::String shown;   // the host text of the value it stands for
};

/** Every text the host can be shown for a parameter, getText of a grid of normalised values
    (every value of a parameter with few of them), and the long labels of its whole values,
    which stand for the value at their position. */
std::vector<ShownText> hostTexts (juce::LMXAudioParameter& parameter)
{
    std::vector<ShownText> texts;
    const auto steps = parameter.getNumSteps();
    const int count = steps <= 8 ? steps : 1000;
    for (int i = 0; i < count; ++i)
    {
        const auto text = parameter.getText (static_cast<float> (i) / static_cast<float> (count - 1), 1024);
        texts.push_back ({ text, text });
    }

    const auto index = parameter.getIndex();
    const auto& longLabels = kParameterInfoTable[index].longLabels;
    for (std::size_t k = 0; k < longLabels.size(); ++k)
        texts.push_back ({ longLabels[k], parameter.getText (static_cast<float> (referenceNormalised (index, static_cast<double> (k))), 1024) });
    return texts;
}

TEST (ParameterText, EveryTextTheHostIsShownReadsBackAsTheSameText)
{
    TestProcessor processor;
    for (auto* parameter : processor.parameters)
        for (const auto& [text, shown] : hostTexts (*parameter))
            for (const auto& typed : { text, text.toUpperCase(), text.toLowerCase() })
                EXPECT_EQ (parameter->getText (parameter->getValueForText (typed), 1024), shown)
                    << parameter->getName (100) << ": \"" << typed << "\"";
}

TEST (ParameterText, TypedTextAlwaysGivesAFiniteValueInsideTheRange)
{
    TestProcessor processor;
    auto& frequency = processor.parameter (kParamFilterFreq);

    // Without the range limit these would be the logarithm of 0 (minus infinity) and of an
    // infinity that 1e30 becomes as a float.
    EXPECT_EQ (frequency.getValueForText ("0"), 0.0f);
    EXPECT_EQ (frequency.getValueForText ("kHz"), 0.0f);
    EXPECT_EQ (frequency.getValueForText ("1e30"), normaliseParameterValue (kParamFilterFreq, 20000.0f));
    EXPECT_EQ (frequency.getValueForText ("-inf"), 0.0f);
    EXPECT_EQ (frequency.getValueForText ("inf"), normaliseParameterValue (kParamFilterFreq, 20000.0f));
    EXPECT_EQ (processor.parameter (kParamMasterMix).getValueForText ("150"), 1.0f);

    // "nan" leaves the value where it is.
    frequency.setValue (0.5f);
    EXPECT_EQ (frequency.getValueForText ("nan"), frequency.getValue());

    frequency.setValue (frequency.getValueForText ("1e30"));
    EXPECT_EQ (frequency.getPlainValue(), 20000.0f);
}
} // namespace
