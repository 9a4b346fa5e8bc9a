#include "ControlTestSupport.h"

#include <string>
#include <vector>

#include "gui/controls/LMXNumberControl.h"
#include "gui/controls/LMXSlider.h"

using namespace juce;

namespace
{
    /** U+E800.. of the numbers font: the general set of unit glyphs. */
    std::string glyph (uint32_t codePoint) { return String::charToString (static_cast<juce_wchar> (codePoint)).toStdString(); }

    const std::string kHzGlyph = glyph (0xE802);
    const std::string kKHzGlyph = glyph (0xE801);
    const std::string kSecondsGlyph = glyph (0xE805);
    const std::string kPercentGlyph = glyph (0xE804);
    const std::string kSharp = glyph (0x266F);
    const std::string kFlat = glyph (0x266D);

    struct TextRun
    {
        std::string text;
        uint32_t colour;
        float size;
        int fontId;
    };

    std::vector<TextRun> runsOf (const LMXTextLine& line)
    {
        std::vector<TextRun> runs;
        for (const auto& run : line.runs)
            runs.push_back ({ run.text, run.style.colour, run.style.size, run.style.fontId });
        return runs;
    }

    std::vector<std::string> textsOf (const LMXTextLine& line)
    {
        std::vector<std::string> texts;
        for (const auto& run : line.runs)
            texts.push_back (run.text);
        return texts;
    }

    class ValueText : public qvr_test::ControlTest
    {
    protected:
        std::vector<std::string> valueTexts (LMXControl& control, float plain, int part = 0)
        {
            LMXControl::ValueTextRequest request;
            request.part = part;
            request.value.set (plain);
            LMXTextLine line;
            control.formatValueText (line, request);
            EXPECT_TRUE (line.ready.load());
            return textsOf (line);
        }

        std::vector<TextRun> typedRuns (LMXControl& control, const String& text)
        {
            LMXControl::ValueTextRequest request;
            request.typed = 1;
            request.text.set (text);
            LMXTextLine line;
            control.formatValueText (line, request);
            return runsOf (line);
        }

        std::unique_ptr<LMXSlider> slider (uint32_t index)
        {
            return std::make_unique<LMXSlider> (&parameter (index), index, 0, static_cast<uint32_t> (kParameterInfoTable[index].knobWidth));
        }
    };

    using Texts = std::vector<std::string>;
}

//==============================================================================
TEST_F (ValueText, NumbersAndUnitsByUnitKind)
{
    const auto freq = slider (2);
    EXPECT_EQ (valueTexts (*freq, 999.0f), (Texts { "999", " ", kHzGlyph }));
    EXPECT_EQ (valueTexts (*freq, 1000.0f), (Texts { "1.00", " ", kKHzGlyph }));
    EXPECT_EQ (valueTexts (*freq, 12000.0f), (Texts { "12.0", " ", kKHzGlyph }));

    LMXNumberControl glide (&parameter (14), 14);
    EXPECT_EQ (valueTexts (glide, 1250.0f), (Texts { "1.250", " ", kSecondsGlyph }));
    EXPECT_EQ (valueTexts (glide, 10.0f), (Texts { "Min" }));   // a special value: no unit
    EXPECT_EQ (valueTexts (glide, 250.0f)[0], "250");

    LMXNumberControl trim (&parameter (16), 16);
    EXPECT_EQ (valueTexts (trim, 3.5f), (Texts { "+3.5" }));
    EXPECT_EQ (valueTexts (trim, 0.0f), (Texts { "0.0" }));
    EXPECT_EQ (valueTexts (trim, -3.5f), (Texts { "-3.5" }));

    LMXNumberControl autoGain (&parameter (11), 11);
    EXPECT_EQ (valueTexts (autoGain, -20.0f), (Texts { "Off" }));

    const auto masterMix = slider (10);
    EXPECT_EQ (valueTexts (*masterMix, 9.5f), (Texts { "9.5", " ", kPercentGlyph }));   // ten times finer below 10
    EXPECT_EQ (valueTexts (*masterMix, 0.0f), (Texts { "0", " ", kPercentGlyph }));

    // Number only and unit only, as two-line controls ask.
    EXPECT_EQ (valueTexts (*freq, 12000.0f, 1), (Texts { "12.0" }));
    EXPECT_EQ (valueTexts (*freq, 12000.0f, 2), (Texts { "", " ", kKHzGlyph }));
}

TEST_F (ValueText, StylesColoursAndTheGapRun)
{
    const auto freq = slider (2);   // white value text of a slider, font 4 at 13
    LMXControl::ValueTextRequest request;
    request.value.set (999.0f);
    LMXTextLine line;
    freq->formatValueText (line, request);

    const auto runs = runsOf (line);
    ASSERT_EQ (runs.size(), 3u);
    EXPECT_EQ (runs[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ (runs[0].fontId, 4);
    EXPECT_EQ (runs[0].size, 13.0f);
    EXPECT_EQ (runs[1].size, 13.0f * 0.25f);                  // the gap
    EXPECT_EQ (runs[2].colour, 0x99FFFFFFu);                  // the unit at 0.6 of the alpha
    EXPECT_EQ (runs[2].fontId, 4);
    EXPECT_EQ (line.alignment, 0);

    // A value the parameter refuses is drawn at half the alpha.
    parameter (5).addExcludedValue (50.0f);
    const auto mix = slider (5);
    LMXTextLine refused;
    request.value.set (50.0f);
    mix->formatValueText (refused, request);
    EXPECT_EQ (refused.runs[0].style.colour, 0x80FFFFFFu);    // 127.5 to even
    EXPECT_EQ (refused.runs[2].style.colour, 0x4DFFFFFFu);    // 128 x 0.6 = 76.8

    // Number controls of style 1 draw in the record colour, transparent while dimmed.
    LMXNumberControl autoGain (&parameter (11), 11);
    LMXTextLine own;
    request.value.set (-6.0f);
    autoGain.formatValueText (own, request);
    EXPECT_EQ (own.runs[0].style.colour, 0xFF008896u);
    autoGain.setDimmed (true);
    autoGain.formatValueText (own, request);
    EXPECT_EQ (own.runs[0].style.colour >> 24, 0u);

    // The trims are right-aligned.
    LMXNumberControl trim (&parameter (16), 16);
    LMXTextLine trimLine;
    trim.formatValueText (trimLine, request);
    EXPECT_EQ (trimLine.alignment, 2);
}

TEST_F (ValueText, TheVariableTextFontTakesTheUnitOneSizeSmallerWithoutAGap)
{
    auto record = kParameterInfoTable[3];
    record.valueTextStyles[0].fontId = 13;
    record.valueTextStyles[0].size = 16.0f;
    LMXSlider slope (&parameter (3), record, 0, 40);

    LMXControl::ValueTextRequest request;
    request.value.set (18.0f);
    LMXTextLine line;
    slope.formatValueText (line, request);
    ASSERT_EQ (line.runs.size(), 2u);
    EXPECT_EQ (line.runs[1].style.size, 15.0f);
    EXPECT_EQ (line.runs[1].text, glyph (0xEC00));   // dB/Oct, raised and smaller: set 2 on a slider
}

//==============================================================================
TEST_F (ValueText, TypedTextShowsSignsUpperCaseAndABlinkingCaret)
{
    const auto freq = slider (2);
    const auto typed = [&] (const String& text) { return typedRuns (*freq, text); };

    EXPECT_EQ (typed ("f#4")[0].text, "F" + kSharp + "4");
    EXPECT_EQ (typed ("eb3")[0].text, "E" + kFlat + "3");
    EXPECT_EQ (typed ("Bb3")[0].text, "B" + kFlat + "3");
    EXPECT_EQ (typed ("bb3")[0].text, "BB3");   // the first "b" is the letter
    EXPECT_EQ (typed ("12.5k")[0].text, "12.5K");
    EXPECT_EQ (typed ("1/8t")[0].text, "1/8T");

    // No unit after typed text; the caret follows, shown in the first half of its cycle.
    const auto runs = typed ("440");
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[1].text, "|");
    EXPECT_EQ (runs[1].colour, runs[0].colour);

    // Each rebuild moves the phase by 1/66 of a cycle: shown up to the 32nd rebuild of this
    // entry (phase 0.485), hidden from the 34th (0.515).
    for (int rebuild = 8; rebuild <= 31; ++rebuild)   // this is the 7th rebuild of the entry above
        typed ("440");
    EXPECT_EQ (typed ("440")[1].colour, runs[0].colour);
    typed ("440");
    EXPECT_EQ (typed ("440")[1].colour >> 24, 0u);
}

TEST_F (ValueText, TheTextDataReachesThePainterWithTheNumberLinesBounds)
{
    const auto freq = slider (2);
    parameter (2).setValue (LMXValueSteps::normalise (2, 12000.0f));
    freq->setDisplayedValue (2, parameter (2).getValue());
    const auto bounds = freq->updateTextData();

    const auto& data = freq->getPainter()->dataMover.read();
    ASSERT_NE (data.text, nullptr);
    EXPECT_TRUE (data.text->numberLine.ready.load());
    EXPECT_FALSE (data.text->unitLine.ready.load());   // one-line control
    EXPECT_GT (bounds.getWidth(), 0.0f);
    EXPECT_LT (bounds.getY(), 0.0f);                     // above the baseline
    EXPECT_NEAR (bounds.getWidth(), data.text->numberLine.width, 0.5f);

    // A request without the member it needs throws.
    LMXControl::ValueTextRequest missing;
    LMXTextLine line;
    EXPECT_THROW (freq->formatValueText (line, missing), std::runtime_error);
    missing.typed = 1;
    EXPECT_THROW (freq->formatValueText (line, missing), std::runtime_error);
}
