/*
 * Checks how LMXHUDControl turns a layout into a panel of buttons, keeps each button in step with
 * a parameter value and turns clicks back into value requests. Apart from the empty-layout case,
 * the tests build the panel from twoItems(), which has one continuous and one discrete item.
 * Values go in through setParameterValue() and come out through the valueChanged signal,
 * normalised both ways, so no parameter object or host is needed. The state a button shows and its
 * tooltip both follow from the last value set.
 */
#include "ControlTestSupport.h"

#include "gui/controls/LMXHUDControl.h"
#include "gui/toolkit/LMDrawable.h"
#include "platform/skia/core/SkCanvasRecorder.h"

using namespace juce;

namespace
{
    constexpr uint32_t kAutoGain = 11;   // -20 .. 0 dB
    constexpr uint32_t kFilterType = 1;  // 0 .. 3

    LMXHUDControl::Layout twoItems()
    {
        LMXHUDControl::Layout layout;
        layout.bounds = { 100, 50, 120, 30 };
        // The leading flag marks a continuous item: its states pair a plain value with a label,
        // here the live state and the off state at -20 dB. Item rectangles use the same
        // coordinates as the panel's bounds, not the panel's own.
        layout.items.push_back ({ true, static_cast<int32_t> (kAutoGain), { 104, 54, 50, 22 }, { { 0.0f, "" }, { -20.0f, "Off" } } });
        // A discrete item, whose states stand for the plain values 0, 1 and 2. The parameter goes
        // up to 3, so one value has no state, and the last state has no label.
        layout.items.push_back ({ false, static_cast<int32_t> (kFilterType), { 160, 54, 50, 22 }, { { 0.0f, "LO" }, { 1.0f, "HI" }, { 2.0f, nullptr } } });
        return layout;
    }

    class HUDControl : public qvr_test::JuceGuiTest
    {
    protected:
        float normalised (uint32_t index, float plain) { return LMXValueSteps::normalise (index, plain); }
    };
}

TEST_F (HUDControl, TheProductsEmptyLayoutShowsNothingAndIgnoresEverything)
{
    // The braces matter: with parentheses after Layout this line would declare a function.
    LMXHUDControl hud (LMXHUDControl::Layout {});
    EXPECT_TRUE (hud.getButtons().empty());
    hud.setParameterValue (kAutoGain, 0.5f);
    hud.setLanguage (LMXLanguage::French);
    EXPECT_FALSE (hud.update (true));
    // There is no button 0 here, so the call has to return without looking one up.
    hud.onButtonClicked (0, 0);
}

TEST_F (HUDControl, ButtonsArePlacedInThePanel)
{
    LMXHUDControl hud (twoItems());
    ASSERT_EQ (hud.getButtons().size(), 2u);
    // The panel starts at (100, 50), so the item at (104, 54) lands at (4, 4) and the one at (160,
    // 54) at (60, 4).
    EXPECT_EQ (hud.getButtons()[0]->getBounds(), Rectangle<int> (4, 4, 50, 22));
    EXPECT_EQ (hud.getButtons()[1]->getBounds(), Rectangle<int> (60, 4, 50, 22));
    EXPECT_EQ (hud.getButtons()[1]->getNumberOfStates(), 3u);
    EXPECT_EQ (hud.getLiveValues()[0], 0.0f);
}

TEST_F (HUDControl, AContinuousItemTogglesBetweenItsOffValueAndTheLastLiveValue)
{
    LMXHUDControl hud (twoItems());
    std::vector<std::pair<unsigned, float>> emitted;
    hud.valueChanged.connect ([&] (unsigned index, float n) { emitted.emplace_back (index, n); });
    auto& button = *hud.getButtons()[0];

    // -12 dB is not the off value, so the button shows state 0 and the value is remembered as the
    // live one.
    hud.setParameterValue (kAutoGain, normalised (kAutoGain, -12.0f));
    EXPECT_EQ (button.getState(), 0u);
    EXPECT_EQ (hud.getLiveValues()[0], -12.0f);
    EXPECT_EQ (button.getTooltipText(), "Lim/Sat Auto Gain");

    // -20 dB matches the off state. The remembered -12 has to survive this, or there would be
    // nothing to go back to.
    hud.setParameterValue (kAutoGain, normalised (kAutoGain, -20.0f));
    EXPECT_EQ (button.getState(), 1u);
    EXPECT_EQ (hud.getLiveValues()[0], -12.0f);
    EXPECT_EQ (button.getTooltipText(), String (CharPointer_UTF8 ("Lim/Sat Auto Gain \xe2\x80\x94 Off")));

    // The first argument is the state asked for, the second the item: state 0 asks for the
    // remembered -12 dB, state 1 for -20 dB.
    hud.onButtonClicked (0, 0);   // from the off state back to the live one
    hud.onButtonClicked (1, 0);
    ASSERT_EQ (emitted.size(), 2u);
    EXPECT_EQ (emitted[0].first, kAutoGain);
    EXPECT_NEAR (emitted[0].second, normalised (kAutoGain, -12.0f), 1.0e-6f);
    EXPECT_NEAR (emitted[1].second, normalised (kAutoGain, -20.0f), 1.0e-6f);
}

TEST_F (HUDControl, ADiscreteItemShowsThePlainValueAsItsState)
{
    LMXHUDControl hud (twoItems());
    auto& button = *hud.getButtons()[1];

    hud.setParameterValue (kFilterType, normalised (kFilterType, 1.0f));
    EXPECT_EQ (button.getState(), 1u);
    EXPECT_EQ (button.getTooltipText(), String (CharPointer_UTF8 ("Filter Type \xe2\x80\x94 HI")));

    // The button stays in state 1 from the step before, but the tooltip drops the label, since
    // "HI" would name a value that is no longer set.
    hud.setParameterValue (kFilterType, normalised (kFilterType, 3.0f));   // no fourth state
    EXPECT_EQ (button.getState(), 1u);
    EXPECT_EQ (button.getTooltipText(), "Filter Type");

    hud.setParameterValue (kFilterType, normalised (kFilterType, 2.0f));   // a null label
    EXPECT_EQ (button.getState(), 2u);
    EXPECT_EQ (button.getTooltipText(), "Filter Type");

    // A click on the button itself cycles it and asks for the next state's value.
    std::vector<float> emitted;
    hud.valueChanged.connect ([&] (unsigned, float n) { emitted.push_back (n); });
    // The button is in state 2, the last of three, so the click wraps to state 0.
    button.mouseDown (qvr_test::mouseEvent (button, { 10, 10 }, qvr_test::buttons (0), 1000));
    ASSERT_EQ (emitted.size(), 1u);
    EXPECT_EQ (emitted[0], normalised (kFilterType, 0.0f));
}

TEST_F (HUDControl, MissingDrawingsLeaveEveryStateEmpty)
{
    LMXHUDControl hud (twoItems());
    hud.setLanguage (LMXLanguage::English);
    for (const auto& button : hud.getButtons())
        for (unsigned state = 0; state < button->getNumberOfStates(); ++state)
        {
            // A state without a drawing still has its data and an empty list, so neither pointer
            // is null.
            const auto data = button->getStateButtonData (state);
            ASSERT_NE (data, nullptr);
            ASSERT_NE (data->drawables, nullptr);
            EXPECT_TRUE (data->drawables->empty());
        }
}

TEST_F (HUDControl, ThePanelDrawsASoftBackdrop)
{
    LMXHUDControl hud (twoItems());
    hud.scaffold->node.bounds = { 0, 0, 120, 30 };
    SkCanvasRecorder recorder (200, 100);
    // The cast is unchecked and relies on the scaffold holding the panel's own painter type.
    std::static_pointer_cast<LMXHUDControl::Painter> (hud.scaffold->painter.load())->paint (recorder.canvas());
    EXPECT_EQ (recorder.count (SkDrawCall::Kind::kClipRRect), 1);
    ASSERT_EQ (recorder.count (SkDrawCall::Kind::kDrawRect), 1);
    // Both layers are black, with alpha 13 and 43 of 255, about 5 and 17 percent. The indices also
    // fix the order in which they are drawn.
    EXPECT_EQ (recorder.draws()[0].paint.getColor(), 0x0D000000u);
    EXPECT_EQ (recorder.draws()[1].paint.getColor(), 0x2B000000u);
}
