// The text button: states and their contents, click and key routing (Linux: Ctrl is Command,
// the right button is the popup gesture), inert states, focus hand-over to the editor, the pop
// and flash animations frame by frame, and what the painter draws for each shape.

#include "gui/toolkit/LMXTextButton.h"

#include "gui/toolkit/LMDrawable.h"
#include "gui/toolkit/LMXParagraph.h"
#include "gui/toolkit/LMXTextLine.h"
#include "gui/toolkit/LMXTextStyle.h"

#include "WidgetTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <atomic>
#include <thread>

using namespace juce;
using widget_test::DesktopWindow;
using widget_test::mouseAt;

namespace
{
// Plain ints, so that the case table can combine them with | and click can turn the sum into
// ModifierKeys.
constexpr int kLeft = ModifierKeys::leftButtonModifier;
constexpr int kRight = ModifierKeys::rightButtonModifier;
constexpr int kShift = ModifierKeys::shiftModifier;
constexpr int kCtrl = ModifierKeys::ctrlModifier;
constexpr int kAlt = ModifierKeys::altModifier;

LMXTextStyle captionStyle()
{
    return LMXTextStyle (0, 0xFFFFFFFFu, 1, 0xFF111111u, 0, 14.0f);
}

/** Records what a button emits. */
struct SignalLog
{
    // The connections capture this, so the log must stay at its address and be alive whenever the
    // button emits. The tests declare it after the button and let nothing emit once it is gone.
    explicit SignalLog (LMXTextButton& button)
    {
        button.clicked.connect ([this] (unsigned state, unsigned id) { clicks.push_back ({ state, id }); });
        button.altClicked.connect ([this] (unsigned id) { alts.push_back (id); });
        button.commandClicked.connect ([this] (unsigned id) { commands.push_back (id); });
        button.flashFinished.connect ([this] (unsigned id) { flashes.push_back (id); });
    }

    std::vector<std::pair<unsigned, unsigned>> clicks;
    std::vector<unsigned> alts, commands, flashes;
};

// Stands for whatever contains the button and counts the presses that reach it, whether handed up
// by the button or not.
class Parent : public Component
{
public:
    void mouseDown (const MouseEvent&) override { ++mouseDowns; }
    int mouseDowns = 0;
};

class ButtonTest : public qvr_test::JuceGuiTest
{
protected:
    // Calls mouseDown directly, without hit testing or a mouse-up, so whatever the tests see after
    // it happened on the press itself. The point (5, 5) is in the button's own coordinates.
    static void click (LMXTextButton& button, int modifiers = kLeft)
    {
        button.mouseDown (mouseAt (button, { 5.0f, 5.0f }, ModifierKeys (modifiers)));
    }

    // Reads the data the painter works from and not the button's own fields, so a change that was
    // made but not published fails the test.
    static const LMXTextButton::Painter::Data& published (LMXTextButton& button) { return button.painter->data.read(); }

    /** One editor frame: the button's update, then one paint of its painter. */
    static std::vector<SkDrawCall> frame (LMXTextButton& button, int focus = 0)
    {
        // The update comes before the paint, so it sees the animation progress left by the
        // previous frame's paint. The frame counts in the animation tests rest on this order.
        button.update (false);
        return widget_test::recordFrame (button, focus);
    }
};

//==============================================================================
TEST_F (ButtonTest, zeroOrOneStateMakesOneStateThatStaysAtZero)
{
    // A count of 0 is raised to 1, so there is always a state 0 to show and to report.
    for (unsigned states : { 0u, 1u })
    {
        SCOPED_TRACE (states);
        LMXTextButton button (7, states);
        SignalLog log (button);
        EXPECT_EQ (button.getNumberOfStates(), 1u);

        // With one state the next state is the same one, yet the click is still reported.
        click (button);
        EXPECT_EQ (button.getState(), 0u);
        ASSERT_EQ (log.clicks.size(), 1u);
        EXPECT_EQ (log.clicks[0], std::make_pair (0u, 7u));

        // A button with one state cannot be switched on, so its on colours are fully transparent.
        // Only the hover colour, a faint black, is visible by default.
        EXPECT_EQ (button.scaffold->findColour (LMXTextButton::onBackgroundColourId), 0u);
        EXPECT_EQ (button.scaffold->findColour (LMXTextButton::onOutlineColourId), 0u);
        EXPECT_EQ (button.scaffold->findColour (LMXTextButton::hoverBackgroundColourId), 0x1A000000u);
    }

    LMXTextButton twoStates (1, 2);
    EXPECT_EQ (twoStates.scaffold->findColour (LMXTextButton::onBackgroundColourId), 0x66000000u);
    EXPECT_EQ (twoStates.scaffold->findColour (LMXTextButton::onOutlineColourId), 0x40000000u);
    EXPECT_EQ (twoStates.scaffold->findColour (LMXTextButton::offBackgroundColourId), 0u);
}

TEST_F (ButtonTest, clicksCycleThroughTheStatesAndReportEachNewState)
{
    LMXTextButton button (3, 3);
    SignalLog log (button);

    for (int i = 0; i < 4; ++i)
        click (button);

    // Three states and four clicks give 1, 2, 0, 1. The signal carries the state after the change,
    // then the button's id.
    const std::vector<std::pair<unsigned, unsigned>> expected { { 1, 3 }, { 2, 3 }, { 0, 3 }, { 1, 3 } };
    EXPECT_EQ (log.clicks, expected);
    // State 1 of three counts as on, and so does state 2 in a later test.
    EXPECT_TRUE (published (button).on);

    button.cyclesOnClick = false;
    click (button);
    EXPECT_EQ (button.getState(), 1u);
    // Without cycling the click reports the state the button already has, here still 1.
    EXPECT_EQ (log.clicks.back(), std::make_pair (1u, 3u));
}

TEST_F (ButtonTest, clickRoutingByModifierAndButton)
{
    // A press takes one of four routes. Ctrl alone and Alt alone have signals of their own, while
    // any two of Ctrl, Alt and Shift together fall back to a plain click. The right button goes to
    // the parent even with Alt held. Only the plain route changes the state.
    struct Case
    {
        const char* name;
        int modifiers;
        int clicks, alts, commands, parent;
        unsigned stateAfter;
    };
    // Linux: Ctrl is Command; the popup gesture is the right button alone.
    const Case cases[] = {
        { "plain click", kLeft, 1, 0, 0, 0, 1 },
        { "Shift-click is plain", kLeft | kShift, 1, 0, 0, 0, 1 },
        { "Ctrl-click is Command", kLeft | kCtrl, 0, 0, 1, 0, 0 },
        { "Alt-click", kLeft | kAlt, 0, 1, 0, 0, 0 },
        { "Ctrl+Alt-click is plain", kLeft | kCtrl | kAlt, 1, 0, 0, 0, 1 },
        { "Ctrl+Shift-click is plain", kLeft | kCtrl | kShift, 1, 0, 0, 0, 1 },
        { "Alt+Shift-click is plain", kLeft | kAlt | kShift, 1, 0, 0, 0, 1 },
        { "right click goes to the parent", kRight, 0, 0, 0, 1, 0 },
        { "Alt+right click goes to the parent", kRight | kAlt, 0, 0, 0, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Parent parent;
        // A new button for each case, so each starts in state 0 and stateAfter does not depend on
        // the cases before it.
        LMXTextButton button (9, 2);
        parent.addAndMakeVisible (button);
        SignalLog log (button);

        click (button, c.modifiers);

        EXPECT_EQ ((int) log.clicks.size(), c.clicks);
        EXPECT_EQ ((int) log.alts.size(), c.alts);
        EXPECT_EQ ((int) log.commands.size(), c.commands);
        EXPECT_EQ (parent.mouseDowns, c.parent);
        EXPECT_EQ (button.getState(), c.stateAfter);
        for (auto id : log.alts)
            EXPECT_EQ (id, 9u);
        for (auto id : log.commands)
            EXPECT_EQ (id, 9u);
        parent.removeChildComponent (&button);
    }
}

TEST_F (ButtonTest, returnClicksOnlyWhileEnabledAndTabMovesTheFocusAnyway)
{
    // Keyboard focus can only be held by components on the desktop, so the buttons are put in a
    // real window.
    DesktopWindow window;
    LMXTextButton a (0, 2), b (1, 2), c (2, 2);
    for (auto* button : { &a, &b, &c })
    {
        button->setWantsKeyboardFocus (true);
        window.addAndMakeVisible (*button);
    }
    a.setBounds (0, 0, 40, 20);
    b.setBounds (50, 0, 40, 20);
    c.setBounds (100, 0, 40, 20);
    SignalLog log (b);

    // Return is handed over directly, so it clicks although b does not have the focus yet.
    EXPECT_TRUE (b.keyPressed (KeyPress (KeyPress::returnKey)));
    EXPECT_EQ (log.clicks.size(), 1u);
    EXPECT_EQ (b.getState(), 1u);

    ASSERT_TRUE (DesktopWindow::focus (b));
    // The key goes to the button that has the focus and counts as handled. Tab moves from b to c,
    // Shift+Tab from c back to b, and the backquote from b to a.
    EXPECT_TRUE (b.keyPressed (KeyPress (KeyPress::tabKey)));
    EXPECT_TRUE (c.hasKeyboardFocus (false));
    EXPECT_TRUE (c.keyPressed (KeyPress (KeyPress::tabKey, ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (b.hasKeyboardFocus (false));
    EXPECT_TRUE (b.keyPressed (KeyPress ('`', 0, '`')));
    EXPECT_TRUE (a.hasKeyboardFocus (false)) << "the backquote goes back";

    b.setEnabled (false);
    // An unhandled Return is left for others, and the click count below stays at 1. Tab is still
    // handled while disabled, so keyboard users do not get stuck on the button.
    EXPECT_FALSE (b.keyPressed (KeyPress (KeyPress::returnKey)));
    EXPECT_EQ (log.clicks.size(), 1u);
    EXPECT_TRUE (b.keyPressed (KeyPress (KeyPress::tabKey)));

    b.setEnabled (true);
    window.setEnabled (false);
    EXPECT_FALSE (b.keyPressed (KeyPress (KeyPress::returnKey))) << "a disabled parent disables Return";
    window.setEnabled (true);

    // Keys the button has no use for are reported as unhandled, so that they can travel on.
    EXPECT_FALSE (b.keyPressed (KeyPress ('x', 0, 'x')));
    window.removeAllChildren();
}

//==============================================================================
TEST_F (ButtonTest, aStateOutOfRangeIsIgnoredAndSetTextSharesOneContent)
{
    LMXTextButton button (0, 3);
    button.setText ("Go", captionStyle(), false);
    // Kept to compare pointers: setText makes one content and all three states hold that same
    // object, not equal copies.
    const auto shared = button.getStateButtonData (0);
    ASSERT_NE (shared, nullptr);
    ASSERT_NE (shared->textLine, nullptr);
    EXPECT_TRUE (shared->textLine->ready.load());
    EXPECT_EQ (shared->textLine->runs.size(), 1u);
    EXPECT_EQ (button.getStateButtonData (1), shared);
    EXPECT_EQ (button.getStateButtonData (2), shared);
    EXPECT_EQ (button.painter->content.load(), shared);

    // Three states are numbered 0 to 2, so 3 is the first index out of range. The call must
    // neither write past the list nor change another state.
    button.setStateText (3, "Nope", captionStyle(), false);
    for (unsigned s = 0; s < 3; ++s)
        EXPECT_EQ (button.getStateButtonData (s), shared);

    button.setStateText (2, "Three", captionStyle(), false);
    // Replacing one state's content gives that state an object of its own; states 0 and 1 keep
    // sharing the old one.
    EXPECT_NE (button.getStateButtonData (2), shared);
    EXPECT_EQ (button.painter->content.load(), shared) << "state 2 is not shown";

    // An index out of range leaves the current state as it was. It is neither clamped to 2 nor
    // wrapped to 0, which the state of 0 alone would not tell apart from wrapping.
    button.setState (3, false);
    EXPECT_EQ (button.getState(), 0u);
    button.setState (2, false);
    // Changing the state is what hands that state's content to the painter.
    EXPECT_EQ (button.painter->content.load(), button.getStateButtonData (2));
    EXPECT_TRUE (published (button).on);
}

TEST_F (ButtonTest, anInertStateLetsClicksThroughToWhatLiesBelow)
{
    Parent below;
    below.setBounds (0, 0, 100, 40);
    below.setVisible (true);
    LMXTextButton button (0, 2);
    below.addAndMakeVisible (button);
    button.setBounds (10, 10, 40, 20);

    // The point is in the parent's coordinates. The button covers 10 to 50 across and 10 to 30
    // down, so (20, 20) is inside it.
    EXPECT_EQ (below.getComponentAt (20, 20), &button);
    button.makeFirstStateInert();
    // The second call must not add state 0 again; the list holds it once.
    button.makeFirstStateInert();
    EXPECT_EQ (button.inertStates, std::vector<int> { 0 });
    EXPECT_EQ (below.getComponentAt (20, 20), &below) << "state 0 is inert";

    // Interception follows the current state, so leaving the inert state makes the button catch
    // clicks again, and coming back to it below lets them through.
    button.setState (1, false);
    EXPECT_EQ (below.getComponentAt (20, 20), &button);

    // A pop of the current state changes neither the state nor the interception.
    button.setState (1, true);
    EXPECT_EQ (button.getState(), 1u);
    EXPECT_EQ (below.getComponentAt (20, 20), &button);

    button.setState (0, false);
    EXPECT_EQ (below.getComponentAt (20, 20), &below);
    below.removeChildComponent (&button);
}

//==============================================================================
struct NullProcessor : public AudioProcessor
{
    using AudioProcessor::processBlock;
    const String getName() const override { return "null"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (AudioBuffer<float>&, MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    // The test builds its editor itself and only needs a processor to pass to it, so the processor
    // offers none.
    AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const String getProgramName (int) override { return {}; }
    void changeProgramName (int, const String&) override {}
    void getStateInformation (MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

struct NullEditor : public AudioProcessorEditor
{
    // JUCE expects an editor to have its size by the end of its constructor.
    explicit NullEditor (AudioProcessor& p) : AudioProcessorEditor (p) { setBounds (0, 0, 300, 100); }
};

TEST_F (ButtonTest, aClickOnAButtonWithoutFocusHandsTheFocusToTheEditor)
{
    for (bool editorTakesFocus : { true, false })
    {
        SCOPED_TRACE (editorTakesFocus);
        NullProcessor processor;
        DesktopWindow window;
        // Declared after the processor, since the editor holds a reference to it and must be
        // destroyed first.
        NullEditor editor (processor);
        editor.setWantsKeyboardFocus (editorTakesFocus);
        window.addAndMakeVisible (editor);

        LMXTextButton button (0, 2);
        button.setBounds (10, 10, 40, 20);
        Component field;
        field.setWantsKeyboardFocus (true);
        field.setBounds (100, 10, 40, 20);
        editor.addAndMakeVisible (button);
        editor.addAndMakeVisible (field);

        // The focus starts in a sibling of the button, so the click has something to take it away
        // from.
        ASSERT_TRUE (DesktopWindow::focus (field));
        click (button);

        // An editor that accepts the focus receives it. One that does not leaves nobody focused,
        // so in both cases the field stops receiving keys.
        if (editorTakesFocus)
            EXPECT_TRUE (editor.hasKeyboardFocus (false));
        else
            EXPECT_EQ (Component::getCurrentlyFocusedComponent(), nullptr);
        EXPECT_FALSE (button.hasKeyboardFocus (false));

        editor.removeAllChildren();
        window.removeAllChildren();
    }
}

//==============================================================================
TEST_F (ButtonTest, hoveringPublishesTheTooltipAndTheHandUntilExitOrPress)
{
    LMXTextButton button (0, 2);
    button.setTooltipText ("Undo");
    button.usesPointingHandCursor = true;

    button.mouseEnter (mouseAt (button, { 1.0f, 1.0f }));
    EXPECT_TRUE (published (button).hovered);
    // getTooltip gives the text only while the pointer is over the button; the text set above
    // stays stored and shows again on the next entry.
    EXPECT_EQ (button.getTooltip(), "Undo");
    EXPECT_EQ (button.getMouseCursor(), MouseCursor (MouseCursor::PointingHandCursor));

    button.mouseExit (mouseAt (button, { 1.0f, 1.0f }));
    EXPECT_FALSE (published (button).hovered);
    EXPECT_TRUE (button.getTooltip().isEmpty());
    EXPECT_EQ (button.getMouseCursor(), MouseCursor (MouseCursor::NormalCursor));

    // The pointer enters again and then presses without leaving, so it is the press that ends the
    // hover and clears the tip.
    button.mouseEnter (mouseAt (button, { 1.0f, 1.0f }));
    click (button);
    EXPECT_TRUE (button.getTooltip().isEmpty()) << "a press withdraws the tip";
    EXPECT_FALSE (button.isHovered());

    // The text is still set and the pointer enters, so the empty tip comes from this flag alone.
    button.showsTooltip = false;
    button.mouseEnter (mouseAt (button, { 1.0f, 1.0f }));
    EXPECT_TRUE (button.getTooltip().isEmpty());
}

TEST_F (ButtonTest, theSizeSetsThePopScale)
{
    LMXTextButton button (0, 2);
    button.setSize (40, 20);
    // The scale is 5 divided by the square root of the area: for 40 x 20 that is 5 / 28.28, about
    // 0.177. A small button therefore grows by a larger share of its size than a big one.
    EXPECT_FLOAT_EQ (published (button).popScale, 5.0f / std::sqrt (800.0f));
    button.setSize (0, 20);
    EXPECT_EQ (published (button).popScale, 0.0f) << "an empty button must not divide by zero";
}

//==============================================================================
TEST_F (ButtonTest, updateReportsChangesRunningAnimationsAndForce)
{
    LMXTextButton button (0, 2);
    // Cleared by hand, so that the flag found set after the update must have been set by it.
    button.scaffold->dirty.store (false);
    EXPECT_TRUE (button.update (false)) << "construction asks for a paint";
    EXPECT_TRUE (button.scaffold->dirty.exchange (false));
    widget_test::recordFrame (button, 0); // the render thread ends the construction's pop
    // With no change waiting and no animation running, the update neither reports nor marks
    // anything.
    EXPECT_FALSE (button.update (false));
    EXPECT_FALSE (button.scaffold->dirty.load());
    EXPECT_TRUE (button.update (true));

    button.setState (1, true);
    EXPECT_TRUE (button.update (false));
    // Nothing changed since the last call and no paint has advanced the pop, so only the running
    // animation can make this true.
    EXPECT_TRUE (button.update (false)) << "the pop still runs";
}

TEST_F (ButtonTest, aPopStartedBeforeTheFirstUpdateJumpsToItsEnd)
{
    LMXTextButton button (0, 2);
    // Before the first update the pop is put straight at its end, so a state set while the owner
    // is still building its window does not animate on first sight.
    button.setState (1, true);
    EXPECT_EQ (button.painter->animations[LMXTextButton::Painter::pop].progress.load(), 1.0f);

    // The first update lifts that rule, and the next change starts its pop at 0.
    button.update (false);
    button.setState (0, true);
    EXPECT_EQ (button.painter->animations[LMXTextButton::Painter::pop].progress.load(), 0.0f);
}

/** The pop's growth at a progress, from its definition. */
float popAt (float p)
{
    const float pi = MathConstants<float>::pi;
    // Zero at both ends and 1 at the peak. The peak comes early, at p = 1/3, where the inner sine
    // is 0.5 and the outer one is sin(pi / 2).
    return std::sin (std::sin (p * pi / 2.0f) * pi);
}

TEST_F (ButtonTest, thePopGrowsTheContentAndBlendsTheBackgroundFrameByFrame)
{
    LMXTextButton button (0, 2);
    button.setSize (40, 20);
    button.setText ("A", captionStyle(), false);
    // From black to white, so the red channel divided by 255 is the share of the blend.
    button.scaffold->setColour (LMXTextButton::offBackgroundColourId, 0xFF000000);
    button.scaffold->setColour (LMXTextButton::onBackgroundColourId, 0xFFFFFFFF);
    frame (button); // the first update clears the skip of the first start

    const float popScale = 5.0f / std::sqrt (800.0f);
    // The pop lasts 0.125 s, which at 60 frames per second is 7.5 frames, so its end falls between
    // two paints.
    const float framesPerPop = 60.0f * 0.125f; // 7.5
    // The share of the distance that remains after one frame: exp(-5 / 7.5), about 0.513.
    const double coefficient = std::exp (-5.0 / framesPerPop);

    button.setState (1, true);
    for (int k = 0; k < 8; ++k)
    {
        SCOPED_TRACE (k);
        const auto calls = frame (button);
        const auto text = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawTextBlob);
        ASSERT_EQ (text.size(), 1u);
        // Paint k draws with the progress of the k paints before it. At k = 2 the progress is
        // 0.267 and the growth about 0.957, which times 0.177 gives a scale near 1.169. The last
        // pass, k = 7, reaches 0.933.
        const float p = std::min (1.0f, (float) k / framesPerPop);
        EXPECT_NEAR (text[0].matrix.getScaleX(), 1.0f + popAt (p) * popScale, 1.0e-4f);

        // The background moves toward the on colour by the pop's smoothing: 1 - c^(k+1).
        const auto shape = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawCircle);
        ASSERT_EQ (shape.size(), 1u);
        // The blend is one step ahead of the growth: at k = 0 the text still has its normal size,
        // but the background is already about 0.487 of the way, a red value near 124.
        const double mix = p < 1.0f ? 1.0 - std::pow (coefficient, k + 1) : 1.0;
        EXPECT_NEAR (SkColorGetR (shape[0].paint.getColor()), 255.0 * mix, 1.5);
    }

    // Done: full size, full on colour.
    const auto calls = frame (button);
    EXPECT_FLOAT_EQ (widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawTextBlob)[0].matrix.getScaleX(), 1.0f);
    EXPECT_EQ (widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawCircle)[0].paint.getColor(), 0xFFFFFFFFu);
}

TEST_F (ButtonTest, theFlashDimsToAThirdHalfWayAndReportsItsEndOnce)
{
    LMXTextButton button (4, 2);
    button.setSize (40, 20);
    button.setText ("A", captionStyle(), false);
    SignalLog log (button);
    frame (button);

    button.flash();
    std::vector<float> brightness;
    int frames = 0;
    // The limit of 100 frames ends the loop if the flash does not report its end; the assertion on
    // the log then fails.
    while (log.flashes.empty() && frames < 100)
    {
        frame (button);
        ++frames;
        // Entry i holds the brightness after i paints have advanced the flash, which is why the
        // first entry is still full.
        brightness.push_back (published (button).flashBrightness);
    }

    ASSERT_EQ (log.flashes, std::vector<unsigned> { 4 });
    // Half a second is 30 frames. The range leaves room for the extra frame or two until an update
    // notices that the painting side has finished.
    EXPECT_GE (frames, 30);
    EXPECT_LE (frames, 32) << "500 ms at 60 frames per second";
    EXPECT_FLOAT_EQ (brightness.front(), 1.0f);
    // After 15 of 30 steps the progress is 0.5, the darkest point. The next check makes sure no
    // other frame is darker.
    EXPECT_NEAR (brightness[15], 0.35f, 1.0e-4f) << "half way";
    EXPECT_NEAR (*std::min_element (brightness.begin(), brightness.end()), 0.35f, 1.0e-4f);
    EXPECT_FLOAT_EQ (brightness.back(), 1.0f);
    // The brightness may only fall up to entry 15 and only rise after it, so a jump or flicker in
    // between is caught.
    for (size_t i = 1; i < 15; ++i)
        EXPECT_LE (brightness[i], brightness[i - 1]);
    for (size_t i = 16; i < brightness.size(); ++i)
        EXPECT_GE (brightness[i], brightness[i - 1]);

    // Further frames after the end must not emit the signal again.
    for (int i = 0; i < 5; ++i)
        frame (button);
    EXPECT_EQ (log.flashes.size(), 1u);
}

TEST_F (ButtonTest, aFlashWhoseLastFramesFallBetweenTwoUpdatesStillEndsAtFullBrightness)
{
    LMXTextButton button (0, 2);
    button.setSize (40, 20);
    button.setText ("A", captionStyle(), false);
    frame (button);

    button.flash();
    // The render thread runs ahead of the editor's timer: the update before the end sees the
    // flash one frame short of its end, the next one sees it over.
    button.update (false);
    // 29 of the 30 steps, so the next update publishes a brightness just short of full.
    for (int paint = 0; paint < 29; ++paint)
        widget_test::recordFrame (button, 0);
    button.update (false);
    ASSERT_LT (published (button).flashBrightness, 1.0f);
    // One step would finish the flash, and the second paint runs past the end, still before any
    // update has looked.
    for (int paint = 0; paint < 2; ++paint)
        widget_test::recordFrame (button, 0);
    // The flash is already over here, so this update has to publish full brightness itself;
    // otherwise the value from one step before the end would stay and keep the button slightly
    // dim.
    button.update (false);
    ASSERT_FALSE (button.painter->animations[LMXTextButton::Painter::flash].running.load());

    const auto calls = widget_test::recordFrame (button, 0);
    EXPECT_FLOAT_EQ (published (button).flashBrightness, 1.0f);
    EXPECT_EQ (widget_test::drawsOf (calls, SkDrawCall::Kind::kSaveLayer).size(), 0u) << "no dimming layer after the flash";
}

//==============================================================================
TEST_F (ButtonTest, eachShapeDrawsItsGeometry)
{
    LMXTextButton button (0, 2);
    // Wider than high, so that a circle sized by the width can be told from one sized by the
    // height.
    button.setSize (30, 20);
    button.scaffold->setColour (LMXTextButton::offBackgroundColourId, 0xFF102030);
    button.scaffold->setColour (LMXTextButton::offOutlineColourId, 0xFF405060);

    // Staged data is published when the scoped object is destroyed at the end of the lambda, so
    // each call is complete before the next frame is recorded.
    auto stage = [&] (int shape, bool outline) {
        auto staged = button.painter->data.scopedPublish();
        staged->shape = shape;
        staged->outline = outline;
    };

    stage (LMXTextButton::circle, true);
    auto calls = widget_test::recordFrame (button, 0);
    auto circles = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawCircle);
    ASSERT_EQ (circles.size(), 2u);
    // The fill is centred in the box with half the width as radius, 15, so it reaches beyond the
    // height of 20.
    EXPECT_EQ (circles[0].center, SkPoint::Make (15, 10));
    EXPECT_FLOAT_EQ (circles[0].radius, 15.0f);
    EXPECT_EQ (circles[0].paint.getColor(), 0xFF102030u);
    EXPECT_EQ (circles[1].paint.getStyle(), SkPaint::kStroke_Style);
    EXPECT_FLOAT_EQ (circles[1].paint.getStrokeWidth(), 1.0f);
    // The outline's box is half a pixel smaller each way and moved by a quarter: 14.75 + 0.25 = 15
    // and 9.75 + 0.25 = 10. It keeps the centre of the fill, with a radius of 14.75.
    EXPECT_EQ (circles[1].center, SkPoint::Make (29.5f / 2 + 0.25f, 19.5f / 2 + 0.25f));
    EXPECT_FLOAT_EQ (circles[1].radius, 29.5f / 2);
    EXPECT_EQ (circles[1].paint.getColor(), 0xFF405060u);

    stage (LMXTextButton::roundedRectangle, true);
    calls = widget_test::recordFrame (button, 0);
    auto rrects = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawRRect);
    ASSERT_EQ (rrects.size(), 2u);
    EXPECT_EQ (rrects[0].rrect.rect(), SkRect::MakeWH (30, 20));
    EXPECT_FLOAT_EQ (rrects[0].rrect.getSimpleRadii().x(), 2.0f);
    // Moved in by half the stroke width on each side, so the 1 pixel stroke ends exactly at the
    // button's edge.
    EXPECT_EQ (rrects[1].rrect.rect(), SkRect::MakeLTRB (0.5f, 0.5f, 29.5f, 19.5f));
    EXPECT_EQ (rrects[1].paint.getStyle(), SkPaint::kStroke_Style);

    stage (LMXTextButton::rectangle, true);
    calls = widget_test::recordFrame (button, 0);
    auto rects = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawRect);
    ASSERT_EQ (rects.size(), 1u) << "a rectangle is never outlined";
    EXPECT_EQ (rects[0].rect, SkRect::MakeWH (30, 20));

    stage (LMXTextButton::roundedRectangle, false);
    calls = widget_test::recordFrame (button, 0);
    EXPECT_EQ (widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawRRect).size(), 1u);
}

TEST_F (ButtonTest, hoverAndFocusLayTheirColoursOver)
{
    LMXTextButton button (0, 2);
    button.setSize (20, 20);
    button.scaffold->setColour (LMXTextButton::offBackgroundColourId, 0xFF000000);
    button.scaffold->setColour (LMXTextButton::hoverBackgroundColourId, 0x80FFFFFF);

    // Paints one frame with the given focus value and returns the fill colour. With no outline
    // asked for, the first circle is the fill.
    auto background = [&] (int focus) {
        return widget_test::drawsOf (widget_test::recordFrame (button, focus), SkDrawCall::Kind::kDrawCircle)[0].paint.getColor();
    };
    // The expected colour is computed with JUCE's own blending, so the comparison is exact and
    // does not depend on rounding done here.
    const auto overlaid = Colour (0xFF000000).overlaidWith (Colour (0x80FFFFFF)).getARGB();

    EXPECT_EQ (background (0), 0xFF000000u);
    EXPECT_EQ (background (1), overlaid) << "focused";
    EXPECT_EQ (background (2), 0xFF000000u) << "focus inside is not the button's";
    button.mouseEnter (mouseAt (button, { 1, 1 }));
    EXPECT_EQ (background (0), overlaid) << "hovered";
}

// The box side is 1.1 times the smaller of 15 and three quarters of the height. At 26 high the cap
// of 15 applies, since 0.75 x 26 is 19.5; below a height of 20 the height would decide. The box
// sits at the left edge and is centred down.
TEST_F (ButtonTest, theTickBoxIsSizedByTheHeightAndTicksWhenOn)
{
    LMXTextButton button (0, 2);
    button.setSize (26, 26);
    button.scaffold->setColour (TextEditor::outlineColourId, 0xFF808080);
    button.scaffold->setColour (TextEditor::focusedOutlineColourId, 0xFF3C8CFF);
    button.scaffold->setColour (ToggleButton::tickColourId, 0xFFFFFFFF);
    {
        auto staged = button.painter->data.scopedPublish();
        staged->shape = 17; // any unknown shape is the tick box
        staged->outline = true;
    }

    // D = 1.1 x min(15, 0.75 x 26) = 16.5, T = (26 - 16.5) / 2 = 4.75.
    const float side = 16.5f, top = 4.75f;
    // Focus changes the outline only, from 1 to 2 pixels wide and to the focused colour; the box
    // keeps its place and size.
    for (int focus : { 0, 1 })
    {
        const auto rrects = widget_test::drawsOf (widget_test::recordFrame (button, focus), SkDrawCall::Kind::kDrawRRect);
        ASSERT_EQ (rrects.size(), 1u);
        EXPECT_NEAR (rrects[0].rrect.rect().left(), 0.5f, 1e-5f);
        EXPECT_NEAR (rrects[0].rrect.rect().top(), top, 1e-5f);
        EXPECT_NEAR (rrects[0].rrect.rect().width(), side, 1e-4f);
        EXPECT_FLOAT_EQ (rrects[0].paint.getStrokeWidth(), focus ? 2.0f : 1.0f);
        EXPECT_EQ (rrects[0].paint.getColor(), focus ? 0xFF3C8CFFu : 0xFF808080u);
    }

    // State 0 is off, so the box is drawn without a tick.
    EXPECT_TRUE (widget_test::drawsOf (widget_test::recordFrame (button, 0), SkDrawCall::Kind::kDrawPath).empty());

    button.setState (1, false);
    const auto paths = widget_test::drawsOf (widget_test::recordFrame (button, 0), SkDrawCall::Kind::kDrawPath);
    ASSERT_EQ (paths.size(), 1u);
    const auto tick = paths[0].path.getBounds();
    // The tick is set in from the box by 4 at the sides and 5 at top and bottom: left 0.5 + 4 =
    // 4.5, top 4.75 + 5 = 9.75, and a size of 8.5 x 6.5.
    EXPECT_NEAR (tick.left(), 4.5f, 1e-4f);
    EXPECT_NEAR (tick.top(), top + 5.0f, 1e-4f);
    EXPECT_NEAR (tick.width(), side - 8.0f, 1e-4f);
    EXPECT_NEAR (tick.height(), side - 10.0f, 1e-4f);
    EXPECT_EQ (paths[0].paint.getColor(), 0xFFFFFFFFu);
    EXPECT_EQ (paths[0].path.countPoints(), 7);
}

TEST_F (ButtonTest, aStateWithoutContentDrawsOnlyTheShapeAndDisabledLooksTheSame)
{
    LMXTextButton button (0, 2);
    button.setSize (30, 20);
    auto enabled = widget_test::recordFrame (button, 0);
    EXPECT_EQ (widget_test::drawsOf (enabled, SkDrawCall::Kind::kDrawCircle).size(), 1u);
    // Counts every drawing call and not just circles, so a stray empty text or outline would show
    // up.
    EXPECT_EQ (std::count_if (enabled.begin(), enabled.end(), [] (const auto& c) { return c.isDraw(); }), 1);

    button.setText ("A", captionStyle(), false);
    enabled = widget_test::recordFrame (button, 0);
    button.setEnabled (false);
    const auto disabled = widget_test::recordFrame (button, 0);
    // Equal lengths are required first, because the loop reads both lists with the same index.
    ASSERT_EQ (enabled.size(), disabled.size());
    for (size_t i = 0; i < enabled.size(); ++i)
    {
        EXPECT_EQ (enabled[i].kind, disabled[i].kind);
        EXPECT_EQ (enabled[i].paint.getColor(), disabled[i].paint.getColor());
    }
}

TEST_F (ButtonTest, shadowAndFlashDrawTheContentThroughALayer)
{
    LMXTextButton button (0, 2);
    button.setSize (30, 20);
    button.setText ("A", captionStyle(), false);

    // recordFrame paints without an update, so the data staged below reaches the painter as it was
    // set.
    auto layers = [&] { return widget_test::drawsOf (widget_test::recordFrame (button, 0), SkDrawCall::Kind::kSaveLayer); };
    EXPECT_TRUE (layers().empty());

    {
        auto staged = button.painter->data.scopedPublish();
        staged->shadow = true;
    }
    // The shadow is an image filter on the layer's paint, and the layer stays fully opaque.
    auto l = layers();
    ASSERT_EQ (l.size(), 1u);
    ASSERT_TRUE (l[0].hasPaint);
    EXPECT_NE (l[0].paint.getImageFilter(), nullptr);
    EXPECT_EQ (l[0].paint.getAlpha(), 0xFFu);

    {
        // The shadow goes off in the same publish, so the layer found next is due to the
        // brightness alone.
        auto staged = button.painter->data.scopedPublish();
        staged->shadow = false;
        staged->flashBrightness = 0.5f;
    }
    l = layers();
    ASSERT_EQ (l.size(), 1u);
    EXPECT_EQ (l[0].paint.getImageFilter(), nullptr);
    // Half brightness is 127.5 of 255, rounded up to 128.
    EXPECT_EQ (l[0].paint.getAlpha(), 128u);
}

TEST_F (ButtonTest, drawingsAreCentredBySizeAndParagraphsInTheBox)
{
    LMXTextButton button (0, 1);
    button.setSize (40, 30);

    auto drawings = std::make_shared<LMXTextButton::ButtonData>();
    drawings->drawables = std::make_unique<LMDrawableList>();
    LMDrawable square;
    // Placed far from the origin, so that a painter which subtracted the position would give a
    // clearly different translation.
    square.path.addRect (SkRect::MakeXYWH (100, 100, 10, 6));
    square.fillColour = 0xFFFFFFFF;
    const float bounds[4] = { 100, 100, 10, 6 };
    std::copy (bounds, bounds + 4, square.bounds);
    drawings->drawables->drawables.push_back (square);
    LMDrawable unbounded = square; // no bounds: left out of the union
    // The list already holds its own copy of the square, so this changes only the second drawing.
    // Were its empty box counted, the union would run from 0 to 110 across and the shift would be
    // 20 - 55 = -35.
    std::fill (unbounded.bounds, unbounded.bounds + 4, 0.0f);
    drawings->drawables->drawables.push_back (unbounded);
    button.setStateButtonData (0, drawings, false);

    const auto paths = widget_test::drawsOf (widget_test::recordFrame (button, 0), SkDrawCall::Kind::kDrawPath);
    ASSERT_FALSE (paths.empty());
    // The union's size (10 x 6) is centred; its position is not subtracted.
    EXPECT_FLOAT_EQ (paths[0].matrix.getTranslateX(), 20.0f - 5.0f);
    EXPECT_FLOAT_EQ (paths[0].matrix.getTranslateY(), 15.0f - 3.0f);

    auto text = std::make_shared<LMXTextButton::ButtonData>();
    text->paragraph = std::make_unique<LMXParagraph>();
    // The same order as for any paragraph here: reset, add the text, then lay it out, in this case
    // at the button's full width of 40.
    text->paragraph->reset (false);
    text->paragraph->addText ("Hi", captionStyle());
    text->paragraph->layout (40.0f);
    button.setStateButtonData (0, text, false);
    const auto frame = widget_test::paintToRaster (button, 1.0f, 0x00000000, 0);
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (frame.raster->alpha (x, y) >= 128)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    ASSERT_GE (right, 0) << "the paragraph drew nothing";
    // Pixels are numbered 0 to 39 and 0 to 29, so the middles are 19.5 and 14.5. The vertical
    // tolerance is wider because the letters do not fill the height of their line evenly.
    EXPECT_NEAR ((left + right) / 2.0, 19.5, 2.0) << "centred across";
    EXPECT_NEAR ((top + bottom) / 2.0, 14.5, 3.0) << "centred down";
}

//==============================================================================
TEST_F (ButtonTest, createRoundedMakesTheDialogButton)
{
    struct Case
    {
        float textAlpha;
        uint32_t alpha;
    };
    // The alpha is limited to the range 0 to 1 before it is scaled to 255, so -0.5 gives 0 and 3
    // gives 255 without wrapping. In between it is rounded: 0.5 gives 127.5 and then 128.
    for (const auto& c : { Case { -0.5f, 0 }, Case { 0.0f, 0 }, Case { 0.5f, 128 }, Case { 1.0f, 255 }, Case { 3.0f, 255 } })
    {
        SCOPED_TRACE (c.textAlpha);
        const auto button = LMXTextButton::createRounded ("Save", 0xFF2A5C8A, c.textAlpha);
        const auto content = button->getStateButtonData (0);
        ASSERT_NE (content, nullptr);
        ASSERT_EQ (content->textLine->runs.size(), 1u);
        // The alpha goes in the top byte and the text is white below it: 128 gives 0x80FFFFFF.
        EXPECT_EQ (content->textLine->runs[0].style.colour, (c.alpha << 24) | 0x00FFFFFFu);
        EXPECT_EQ (content->textLine->runs[0].style.fontId, 0);
        EXPECT_FLOAT_EQ (content->textLine->runs[0].style.size, 14.0f);
        EXPECT_EQ (button->getStateButtonData (1), content);

        EXPECT_EQ (button->getId(), 0);
        EXPECT_EQ (button->getNumberOfStates(), 2u);
        EXPECT_EQ (button->getBounds(), Rectangle<int> (0, 8, 240, 22));
        EXPECT_TRUE (button->getWantsKeyboardFocus());
        // The button has two states but does not cycle, so clicks leave it in state 0 with the off
        // colours checked below.
        EXPECT_FALSE (button->cyclesOnClick);
        EXPECT_EQ (published (*button).shape, LMXTextButton::roundedRectangle);
        EXPECT_TRUE (published (*button).outline);
        EXPECT_EQ (button->scaffold->findColour (LMXTextButton::offBackgroundColourId), 0xFF2A5C8Au);
        EXPECT_EQ (button->scaffold->findColour (LMXTextButton::offOutlineColourId), 0xB2FFFFFFu);
    }
}

TEST_F (ButtonTest, pathToSkPathKeepsEverySubPath)
{
    Path path;
    path.startNewSubPath (0, 0);
    path.lineTo (10, 0);
    path.quadraticTo (12, 5, 10, 10);
    path.closeSubPath();
    path.startNewSubPath (20, 20);
    path.cubicTo (22, 20, 24, 22, 24, 24);

    const auto converted = LMXTextButton::pathToSkPath (path);
    // getVerbs copies into a buffer supplied by the caller, so the buffer is sized by the count
    // first.
    std::vector<uint8_t> verbs ((size_t) converted.countVerbs());
    converted.getVerbs (verbs.data(), (int) verbs.size());
    auto v = [] (SkPathVerb verb) { return static_cast<uint8_t> (verb); };
    // The close must sit between the two sub-paths, and the second must begin with a move of its
    // own; otherwise the shapes would run together.
    const std::vector<uint8_t> expected { v (SkPathVerb::kMove), v (SkPathVerb::kLine),  v (SkPathVerb::kQuad),
                                          v (SkPathVerb::kClose), v (SkPathVerb::kMove), v (SkPathVerb::kCubic) };
    EXPECT_EQ (verbs, expected);
    EXPECT_EQ (converted.getBounds(), SkRect::MakeLTRB (0, 0, 24, 24));
    EXPECT_TRUE (LMXTextButton::pathToSkPath (Path()).isEmpty());
}
} // namespace

namespace
{
// The render thread paints and advances the animations while the message thread clicks,
// flashes, replaces contents and updates: run under TSan.
TEST_F (ButtonTest, theRenderThreadPaintsWhileTheMessageThreadChangesTheButton)
{
    LMXTextButton button (0, 3);
    button.setSize (60, 24);
    button.setText ("One", captionStyle(), false);
    // Done once before the thread starts, while nothing else can be painting the button.
    widget_test::applyNode (button, 0);

    std::atomic<bool> stop { false };
    std::atomic<int> frames { 0 };
    // The raster belongs to this thread, so the button and the two atomics are all that both
    // threads share.
    std::thread renderThread ([&] {
        skia_test::Raster raster (60, 24);
        while (! stop.load())
        {
            widget_test::paintFrame (button, raster.canvas());
            frames.fetch_add (1);
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        click (button);
        if (i % 10 == 0)
            button.flash();
        if (i % 15 == 0)
            button.setStateText ((unsigned) (i % 3), "State " + std::to_string (i), captionStyle(), true);
        if (i % 20 == 0)
        {
            // Published at the end of this block, before the update below, while the other thread
            // may be in the middle of a paint.
            auto staged = button.painter->data.scopedPublish();
            staged->shape = i % 4;
            staged->shadow = ! staged->shadow;
        }
        button.update (false);
    }

    const int seen = frames.load();
    // The first frame counted after the last change may have begun before it, but the second began
    // after it, so one full paint of the final button is certain. The wait also covers a thread
    // that was slow to start.
    while (frames.load() < seen + 2)
        std::this_thread::yield();
    stop.store (true);
    // Joined before the button and the atomics go out of scope, since the thread uses them by
    // reference.
    renderThread.join();
    EXPECT_GT (frames.load(), 0);
}
} // namespace
