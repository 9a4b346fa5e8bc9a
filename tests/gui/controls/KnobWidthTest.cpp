#include "ControlTestSupport.h"

#include <map>

#include "gui/controls/LMXSlider.h"
#include "processor/LMXParameterText.h"

using namespace juce;

namespace
{
    /** Room the handle keeps on each side of its text, so the text never touches the rounded
        corners (radius 4 in the product). */
    constexpr float kHandlePadding = 2.0f;

    class KnobWidth : public qvr_test::ControlTest
    {
    protected:
        /** The width of the value line the slider draws for a plain value (number, gap, unit). */
        float lineWidth (LMXSlider& slider, float plain)
        {
            LMXControl::ValueTextRequest request;
            request.value.set (plain);
            LMXTextLine line;
            slider.formatValueText (line, request);

            SkRect joined = SkRect::MakeEmpty();
            for (const auto& run : line.runs)
                joined.join (run.bounds);
            return joined.width();
        }
    };

    /** Every legal value of a parameter on its fine grid, each text once (the texts repeat for
        the values the format rounds together, such as 1000 to 1004 Hz). */
    std::map<std::string, float> distinctTexts (uint32_t index)
    {
        std::map<std::string, float> texts;
        const auto& spec = kDSPParameterSpecTable[index];
        for (auto v = spec.minValue; v <= spec.maxValue;)
        {
            const auto text = LMXParameterText::formatValue (index, true, 0, false, v).text
                            + " " + LMXParameterText::getUnitText (index, false, v);
            texts.emplace (text.toStdString(), v);

            const auto next = LMXValueSteps::nextValueUp (index, 0, v, false);
            if (next <= v)
                break;
            v = next;
        }
        return texts;
    }
}

TEST_F (KnobWidth, EverySlidersWidestValueFitsItsHandle)
{
    int sliders = 0;
    for (uint32_t index = 0; index < 18; ++index)
    {
        const auto& record = kParameterInfoTable[index];
        if (record.controlKind != kControlSlider)
            continue;

        ++sliders;
        LMXSlider slider (&parameter (index), index, 0, static_cast<uint32_t> (record.knobWidth));

        float widest = 0.0f;
        std::string widestText;
        for (const auto& [text, plain] : distinctTexts (index))
        {
            const auto width = lineWidth (slider, plain);
            if (width > widest)
            {
                widest = width;
                widestText = text;
            }
        }

        EXPECT_LE (widest + 2.0f * kHandlePadding, static_cast<float> (record.knobWidth))
            << record.name << ": \"" << widestText << "\" is " << widest << " wide";
        // Not much wider either: the handle is what covers the track and its labels.
        EXPECT_GT (widest + 2.0f * kHandlePadding + 1.0f, static_cast<float> (record.knobWidth)) << record.name;
    }

    EXPECT_EQ (sliders, 8);
}
