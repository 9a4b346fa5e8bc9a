// The sketch base: the parameter mirror and its easing, mouse routing to the element under the
// pointer with hover, focus and gestures, keys on the focused element, and dependencies.

#include <bit>
#include <cmath>

#include <gtest/gtest.h>

#include "SketchTestSupport.h"
#include "gui/controls/LMXControl.h"
#include "processor/TestProcessor.h"
#include "product/QVRParameterValues.h"
#include "support/GuiTestSupport.h"

namespace
{
using namespace sketch_test;

// Packs one mailbox slot the way the sketch reads it: the bits of the current value in the low 32,
// those of the one before in the high 32. pair (1.0f, 0.5f) gives 0x3F0000003F800000.
uint64_t pair (float current, float previous)
{
    // Each half is widened to 64 bits first; shifting a 32-bit value by 32 would be undefined.
    return (uint64_t) std::bit_cast<uint32_t> (current) | ((uint64_t) std::bit_cast<uint32_t> (previous) << 32);
}

// Gives each test a sketch with two elements and a mailbox of parameter slots. Hover and focus are
// told by index, the order of adding, so "history" is 0 there although its element number is 1,
// and "sidebar" is 1 although its number is 4.
class SketchBase : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        JuceGuiTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so it has to be asked for
        // here before the sketch is filled.
        if (IsSkipped())
            return;
        // The tests below rely on the flag: this element takes presses, the sidebar, made with
        // false, does not.
        history = sketch.add (std::make_shared<TestElement> (1, true));
        sidebar = sketch.add (std::make_shared<TestElement> (4, false));
        for (auto& slot : mailbox)
            slot.store (pair (0.0f, 0.0f));
    }

    // Plays the writer's side. A previous half that differs from what the sketch last took stands
    // for a value that came and went between two updates.
    void write (uint32_t index, float current, float previous) { mailbox[index].store (pair (current, previous)); }

    TestSketch sketch;
    std::shared_ptr<TestElement> history, sidebar;
    LMXSketchAbstract::ParameterMailbox mailbox {};
    // Passed to mouseAt for the mouse events and named as the origin of the key events.
    juce::Component host;
    // Filled by handleMouse. A test that counts entries clears both lists between calls, so that
    // each count belongs to one event.
    std::vector<SketchValueChange> changes;
    std::vector<SketchGestureRecord> gestures;
};

//==============================================================================
TEST_F (SketchBase, FirstUpdateTakesEveryValueAtOnceWhateverTheFlagSays)
{
    // The halves differ on purpose. Reading the wrong one for slot 9 would give -24 + 0.9 x 36 =
    // 8.4 dB instead of -15.
    write (2, 0.5f, 0.1f);
    write (9, 0.25f, 0.9f);
    sketch.updateParameters (false, mailbox);

    const auto& target = sketch.getTargetView();
    const auto& eased = sketch.getEasedView();
    // The slots nobody wrote count as changed as well: before the first update there is no earlier
    // value to compare with.
    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        EXPECT_TRUE (*target[i].changed) << i;
        EXPECT_TRUE (*eased[i].changed) << i;
    }
    // The current (low) halves, put on the legal grid: "Filter Freq" at the middle of its
    // logarithmic range is sqrt (20 x 20000) Hz; "Output Gain" at 0.25 is -24 + 9 = -15 dB.
    EXPECT_NEAR (*target[2].plainValue, legaliseParameterValue (2, 632.4555f), 1.0e-3f);
    EXPECT_FLOAT_EQ (*target[9].plainValue, -15.0f);
    EXPECT_FLOAT_EQ (*eased[9].plainValue, -15.0f);
    EXPECT_FALSE (sketch.isEasing()) << "the first values do not glide";
}

// An update walks from the value it had, through the previous half, to the current half, and notes
// each step's direction. Rising and falling can therefore both be true for one update.
TEST_F (SketchBase, TwoWritesInOneFramePassThroughBoth)
{
    // Uses up the special first update, which marks everything as changed, so that the cases below
    // meet the ordinary path.
    sketch.updateParameters (true, mailbox);

    struct Case
    {
        const char* name;
        float before, current, previous;
        bool rose, fell;
        // Where the target rests after both steps; the in-between value shows only in the two
        // direction flags.
        float finalTarget;
    };
    // In "down then up" the target goes 0.5, 0.25, 0.75: it fell, then rose, and ends at 0.75. In
    // "up then back" it ends where it began, so only the flags tell that 1.0 was ever there.
    const Case cases[] = {
        { "up twice", 0.0f, 1.0f, 0.5f, true, false, 1.0f },
        { "up then back", 0.0f, 0.0f, 1.0f, true, true, 0.0f },
        { "down then up", 0.5f, 0.75f, 0.25f, true, true, 0.75f },
        { "one write", 0.5f, 0.25f, 0.5f, false, true, 0.25f },
        { "nothing new", 0.5f, 0.5f, 0.5f, false, false, 0.5f },
    };

    for (const auto& c : cases)
    {
        // Equal halves bring the target to the starting value in a single step. That update may
        // raise flags of its own: before "nothing new" the slot climbs from 0.25 to 0.5, so the
        // expectations also prove that flags last for one update only.
        write (5, c.before, c.before);
        sketch.updateParameters (true, mailbox);
        write (5, c.current, c.previous);
        sketch.updateParameters (true, mailbox);

        EXPECT_EQ (*sketch.getTargetView()[5].rose, c.rose) << c.name;
        EXPECT_EQ (*sketch.getTargetView()[5].fell, c.fell) << c.name;
        EXPECT_EQ (*sketch.getEasedView()[5].rose, c.rose) << c.name;
        EXPECT_FLOAT_EQ (sketch.getTargetValues()[5], c.finalTarget) << c.name;
        // The in-between value was taken: the slot now holds the current value twice.
        EXPECT_EQ (mailbox[5].load(), pair (c.current, c.current)) << c.name;
    }
}

// The reset hangs on the rising flag of the parameter, not on its value, so holding it at 1 or
// letting go does nothing more.
TEST_F (SketchBase, ResetMetersRisingResetsEveryElementOnce)
{
    sketch.updateParameters (true, mailbox);

    write (kParamResetMeters, 1.0f, 0.0f);
    sketch.updateParameters (true, mailbox);
    EXPECT_EQ (sketch.meterResets, 1);
    EXPECT_EQ (history->resets, 1);
    EXPECT_EQ (sidebar->resets, 1);

    // The previous half equals the value already taken, so this is a plain step from 1 to 0 with
    // no rise in it.
    write (kParamResetMeters, 0.0f, 1.0f);
    sketch.updateParameters (true, mailbox);
    EXPECT_EQ (sketch.meterResets, 1) << "the release does not reset";

    // A press and release written before the render thread looked still reset once.
    write (kParamResetMeters, 0.0f, 1.0f);
    // The slot holds the same word as for the release above, but the sketch now starts from 0: it
    // steps 0, 1, 0, and the rise in the middle is what resets.
    sketch.updateParameters (true, mailbox);
    EXPECT_EQ (sketch.meterResets, 2);
}

// Each frame closes the same share of the remaining distance: with a decay of about 0.4346, a
// glide from 0 to 1 reads 0.565, 0.811 and so on, and after six frames 1 - exp (-5) = 0.9933. It
// would never arrive by itself, which is why the seventh frame copies the target.
TEST_F (SketchBase, EasingMovesSixFramesThenCopiesAndSignalsOnTheEighth)
{
    const float decay = std::exp (-5.0f / 6.0f);
    EXPECT_NEAR (sketch.getEasingDecay(), decay, 1.0e-6f);

    sketch.updateParameters (true, mailbox);
    int finished = 0;
    // Counts the signal, so that the checks below can tell the frame that ends the run from the
    // one that announces it.
    struct Counter : LMXSignals::Trackable
    {
        int* count;
        void hit() { ++*count; }
    } counter;
    counter.count = &finished;
    sketch.easingFinished.connect (&counter, &Counter::hit);

    write (9, 1.0f, 0.0f);
    float expected = 0.0f;
    for (int frame = 1; frame <= 6; ++frame)
    {
        // The flag is set only for the frame that brings news; the five after it must go on
        // gliding without it.
        sketch.updateParameters (frame == 1, mailbox);
        expected = 1.0f * (1.0f - decay) + expected * decay;
        EXPECT_NEAR (sketch.getEasedValues()[9], expected, 1.0e-6f) << "frame " << frame;
        EXPECT_LT (sketch.getEasedValues()[9], 1.0f) << "frame " << frame;
        EXPECT_TRUE (*sketch.getEasedView()[9].changed) << "frame " << frame;
        // While gliding, the plain value follows the range without the step grid.
        EXPECT_FLOAT_EQ (*sketch.getEasedView()[9].plainValue, denormaliseParameterValue (9, sketch.getEasedValues()[9]));
        // A frame is one update followed by one advance. The update uses the progress reached so
        // far, so advancing first would shift the whole run by a frame.
        sketch.advanceEasing();
    }

    // Compared exactly, not nearly: a remainder of 0.0067 would leave the gain about 0.24 dB short
    // of its 12 dB.
    sketch.updateParameters (false, mailbox);
    EXPECT_EQ (sketch.getEasedValues()[9], 1.0f) << "the seventh frame lands exactly";
    EXPECT_FLOAT_EQ (*sketch.getEasedView()[9].plainValue, 12.0f);
    sketch.advanceEasing();
    // The run is over as soon as the progress is advanced past the copying frame, but listeners
    // hear of it only from the next update.
    EXPECT_FALSE (sketch.isEasing());
    EXPECT_EQ (finished, 0);

    sketch.updateParameters (false, mailbox);
    EXPECT_EQ (finished, 1) << "the eighth frame's update signals the end";
    // Target and eased value were already equal, so nothing moves in the frame that signals.
    EXPECT_FALSE (*sketch.getEasedView()[9].changed);
}

// A new target in mid-glide starts the count of frames again, so the new distance gets a full run
// and is not cut short by the frames already spent.
TEST_F (SketchBase, AChangeDuringARunRestartsTheProgress)
{
    sketch.updateParameters (true, mailbox);
    write (9, 1.0f, 0.0f);
    sketch.updateParameters (true, mailbox);
    sketch.advanceEasing();
    sketch.advanceEasing();
    // Two advances of a six-frame run make a progress of about 0.333.
    EXPECT_GT (sketch.getEasingProgress(), 0.3f);

    // The previous half is the target already taken, so the only new step is the one from 1.0 to
    // 0.5.
    write (9, 0.5f, 1.0f);
    sketch.updateParameters (true, mailbox);
    EXPECT_EQ (sketch.getEasingProgress(), 0.0f);
    EXPECT_TRUE (sketch.isEasing());
}

//==============================================================================
TEST_F (SketchBase, MouseGoesToTheElementUnderThePointerWithEnterAndExit)
{
    // Element 1 is at (250, 36) 126 x 56, element 4 at (444, 54) 54 x 64.
    EXPECT_TRUE (sketch.handleMouse (kSketchMouseEnter, mouseAt (host, { 260, 40 }), changes, gestures));
    // Asserted, not expected, because the lines after it index into the list. The position arrives
    // relative to the element's corner: 260 - 250 = 10 and 40 - 36 = 4.
    ASSERT_EQ (history->mouse.size(), 1u);
    EXPECT_EQ (history->mouse[0].kind, kSketchMouseEnter);
    EXPECT_FLOAT_EQ (history->mouse[0].x, 10.0f) << "element units";
    EXPECT_FLOAT_EQ (history->mouse[0].y, 4.0f);
    EXPECT_EQ (sketch.getHoveredElement(), 0);

    // One move across a border becomes three events: an exit for the element left, then an enter
    // and the move itself for the element reached. The new element hears the enter first, so it
    // can set up its hover state before the move.
    EXPECT_TRUE (sketch.handleMouse (kSketchMouseMove, mouseAt (host, { 450, 60 }), changes, gestures));
    ASSERT_EQ (history->mouse.size(), 2u);
    EXPECT_EQ (history->mouse[1].kind, kSketchMouseExit);
    ASSERT_EQ (sidebar->mouse.size(), 2u);
    EXPECT_EQ (sidebar->mouse[0].kind, kSketchMouseEnter);
    EXPECT_EQ (sidebar->mouse[1].kind, kSketchMouseMove);
    EXPECT_FLOAT_EQ (sidebar->mouse[1].x, 6.0f);
    EXPECT_EQ (sketch.getHoveredElement(), 1);

    // Over empty ground the move is not taken, yet the element left behind must still get its exit
    // or it would stay highlighted.
    EXPECT_FALSE (sketch.handleMouse (kSketchMouseMove, mouseAt (host, { 10, 10 }), changes, gestures));
    EXPECT_EQ (sidebar->mouse.back().kind, kSketchMouseExit);
    EXPECT_EQ (sketch.getHoveredElement(), -1);

    // Elements over a control (bound to a parameter) let the mouse through: nothing is hit
    // inside the mix indicator's area, even though no element covers it.
    EXPECT_FALSE (sketch.handleMouse (kSketchMouseDown, mouseAt (host, { 200, 100 }), changes, gestures));
}

TEST_F (SketchBase, HitTestingUsesTheMouseDownPositionAndTheLastElementWins)
{
    // A drag that left element 1 still belongs to it: the press was there.
    sketch.handleMouse (kSketchMouseDown, mouseAt (host, { 300, 50 }), changes, gestures);
    // The pointer at (600, 300) is over neither element; the press position (300, 50) selects the
    // receiver. Both points are given in its units and may lie outside it: 600 - 250 = 350 and 300
    // - 250 = 50.
    sketch.handleMouse (kSketchMouseDrag, mouseAt (host, { 600, 300 }, {}, 1, juce::Point<float> { 300, 50 }), changes, gestures);
    EXPECT_EQ (history->mouse.back().kind, kSketchMouseDrag);
    EXPECT_FLOAT_EQ (history->mouse.back().x, 350.0f);
    EXPECT_FLOAT_EQ (history->mouse.back().downX, 50.0f);
    EXPECT_TRUE (sidebar->mouse.empty());

    // All layers hidden: the element is not hit.
    history->setLayersHidden (true);
    history->mouse.clear();
    sketch.handleMouse (kSketchMouseMove, mouseAt (host, { 300, 50 }), changes, gestures);
    // An exit is allowed because the element may still have been the hovered one when its layers
    // were hidden; a move is not.
    EXPECT_TRUE (history->mouse.empty() || history->mouse.back().kind == kSketchMouseExit);
}

// The gesture opened by the press stays open until the release, so a host sees both value changes
// inside a single begin and end pair.
TEST_F (SketchBase, APressAndReleaseIsOneGesturePerChangedParameter)
{
    EXPECT_TRUE (sketch.handleMouse (kSketchMouseDown, mouseAt (host, { 300, 50 }, juce::ModifierKeys::leftButtonModifier), changes, gestures));
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes[0].parameterIndex, (uint32_t) kParamResetMeters);
    EXPECT_EQ (changes[0].normalisedValue, 1.0f);
    ASSERT_EQ (gestures.size(), 1u);
    EXPECT_EQ (gestures[0].kind, SketchGestureRecord::kBegin);

    // Cleared so that the counts below cover the release alone.
    changes.clear();
    gestures.clear();
    EXPECT_TRUE (sketch.handleMouse (kSketchMouseUp, mouseAt (host, { 300, 50 }), changes, gestures));
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes[0].normalisedValue, 0.0f);
    ASSERT_EQ (gestures.size(), 1u) << "already open: only the end";
    EXPECT_EQ (gestures[0].parameterIndex, (uint32_t) kParamResetMeters);
    EXPECT_EQ (gestures[0].kind, SketchGestureRecord::kEnd);
}

// Focus depends on the mode, the number of clicks and who held it before. Each press lands on
// element index 0, so in the table 0 is "this element", 1 the other one and -1 none.
TEST_F (SketchBase, APressFocusesAsTheKeyboardFocusModeSays)
{
    struct Case
    {
        bool doubleClickMode;
        int clicks;
        int32_t focusedBefore;
        int32_t expected;
    };
    const Case cases[] = {
        { false, 1, -1, 0 },  // single-click mode: any taken press focuses
        { true, 1, -1, -1 },  // double-click mode: a single click does not
        { true, 2, -1, 0 },   // ... a double click does
        { true, 1, 0, 0 },    // ... a single click on the focused element keeps it
        { true, 1, 1, -1 },   // ... a single click on another element clears the focus
    };
    for (const auto& c : cases)
    {
        sketch.doubleClickKeyEntry = c.doubleClickMode;
        sketch.focusedElement = c.focusedBefore;
        sketch.handleMouse (kSketchMouseDown, mouseAt (host, { 300, 50 }, {}, c.clicks), changes, gestures);
        // The release closes the press, so that no open gesture is carried into the next row.
        sketch.handleMouse (kSketchMouseUp, mouseAt (host, { 300, 50 }), changes, gestures);
        EXPECT_EQ (sketch.focusedElement.load(), c.expected) << c.doubleClickMode << " " << c.clicks << " " << c.focusedBefore;
    }

    // A press the element does not take (the sidebar has no click behaviour) moves nothing.
    sketch.doubleClickKeyEntry = false;
    // Starts without focus, so an element that wrongly took the press would show up as index 1.
    sketch.focusedElement = -1;
    sketch.handleMouse (kSketchMouseDown, mouseAt (host, { 450, 60 }), changes, gestures);
    EXPECT_EQ (sketch.focusedElement.load(), -1);
}

//==============================================================================
TEST_F (SketchBase, KeysActOnlyWhileAnElementHoldsTheFocus)
{
    // Declared before the control, which points to one of its parameters, so that it is destroyed
    // after it.
    qvrtest::TestProcessor processor;
    auto control = std::make_shared<juce::LMXBlankControl> (&processor.parameter (6), 6u, juce::LMXControl::Options {});
    // Answers for parameter 6 only, which makes 9 in the table a target without a control. The
    // lookup refers to a local by reference and may be called only while this body runs.
    sketch.setControlLookup ([&control] (uint32_t index) -> juce::LMXControl* { return index == 6 ? control.get() : nullptr; });

    struct Case
    {
        const char* name;
        juce::KeyPress key;
        int32_t focused;
        std::vector<int32_t> arrowTargets;
        bool expected;
    };
    // Only keys that lead to an effect are taken. An arrow needs focus, a target and a control for
    // that target; failing one of them it is left for others to handle, just like a letter.
    const Case cases[] = {
        { "no focus, Escape", juce::KeyPress (juce::KeyPress::escapeKey), -1, {}, false },
        { "no focus, arrow", juce::KeyPress (juce::KeyPress::upKey), -1, { 6 }, false },
        { "Escape", juce::KeyPress (juce::KeyPress::escapeKey), 0, {}, true },
        { "backquote", juce::KeyPress ('`', {}, '`'), 0, {}, true },
        { "arrow without targets", juce::KeyPress (juce::KeyPress::leftKey), 0, {}, false },
        { "arrow with a target", juce::KeyPress (juce::KeyPress::upKey), 0, { 6 }, true },
        { "arrow with a target that has no control", juce::KeyPress (juce::KeyPress::downKey), 0, { 9 }, false },
        { "another key", juce::KeyPress ('a', {}, 'a'), 0, { 6 }, false },
    };

    for (const auto& c : cases)
    {
        // Set anew for each row, so that what one key does to the focus cannot decide the result
        // of the next.
        sketch.focusedElement = c.focused;
        history->arrowTargets = c.arrowTargets;
        EXPECT_EQ (sketch.handlesKeysFor (&host), c.focused != -1) << c.name;
        juce::LMXKeyHandler::KeyEvent event;
        event.keyPress = c.key;
        event.origin = &host;
        EXPECT_EQ (sketch.keyDown (event), c.expected) << c.name;
        // Lets go of an arrow that was taken, so that no held key reaches the next row.
        sketch.keyUp (event);
    }
}

TEST_F (SketchBase, AnArrowHeldOnAnElementStepsItsControlUntilReleased)
{
    qvrtest::TestProcessor processor;
    auto control = std::make_shared<juce::LMXBlankControl> (&processor.parameter (7), 7u, juce::LMXControl::Options {});
    sketch.setControlLookup ([&control] (uint32_t index) -> juce::LMXControl* { return index == 7 ? control.get() : nullptr; });
    sketch.focusedElement = 0;
    history->arrowTargets = { 7 };

    // The check for "one step down" needs a default above the bottom of the range; at the bottom
    // the value could not fall.
    const float before = processor.parameter (7).getValue();
    juce::LMXKeyHandler::KeyEvent down;
    down.keyPress = juce::KeyPress (juce::KeyPress::downKey);
    down.origin = &host;
    EXPECT_TRUE (sketch.keyDown (down));
    EXPECT_LT (processor.parameter (7).getValue(), before) << "one step down";
    ASSERT_EQ (sketch.getHeldArrowKeys().count (juce::KeyPress::downKey), 1u);

    // Taking the release removes the key from the held set, and that set decides the answer: the
    // same release a second time finds nothing and is refused.
    EXPECT_TRUE (sketch.keyUp (down));
    EXPECT_TRUE (sketch.getHeldArrowKeys().empty());
    EXPECT_FALSE (sketch.keyUp (down)) << "not held any more";
}

TEST_F (SketchBase, TabWithoutAFocusParameterControlIsNotTaken)
{
    // Element 1's focus parameter is 6; without a lookup there is no control to move from.
    sketch.focusedElement = 0;
    juce::LMXKeyHandler::KeyEvent tab;
    tab.keyPress = juce::KeyPress (juce::KeyPress::tabKey);
    tab.origin = &host;
    EXPECT_FALSE (sketch.keyDown (tab));

    // A lookup that finds nothing has to behave like no lookup at all: the key is left untaken.
    sketch.setControlLookup ([] (uint32_t) -> juce::LMXControl* { return nullptr; });
    EXPECT_FALSE (sketch.keyDown (tab));
}

//==============================================================================
TEST_F (SketchBase, DependenciesMakeElementsInactiveAndOwnInactivityCombines)
{
    // The outer key is an element number, not an index. One true entry is enough to make the
    // element inactive, whatever its others say; the sidebar, number 4, has no entries and stays
    // active.
    LMXSketchAbstract::DependencyMap map;
    map[1][3] = false;
    map[1][4] = true;
    sketch.setDependencies (map);
    EXPECT_TRUE (history->isInactive());
    EXPECT_TRUE (history->appearanceDirty);
    EXPECT_FALSE (sidebar->isInactive());

    // Already inactive by dependency: its own flag changes nothing visible.
    history->appearanceDirty = false;
    // The two reasons for being inactive are joined by "or". Only a change of the joined result
    // marks the appearance dirty, so neither setting nor clearing the element's own flag causes a
    // redraw while the dependency holds.
    history->setInactive (true);
    EXPECT_FALSE (history->appearanceDirty);
    history->setInactive (false);
    EXPECT_TRUE (history->isInactive());

    // With its own flag cleared and no true entry left, the element becomes active again, and that
    // visible change asks for a redraw.
    map[1][4] = false;
    sketch.setDependencies (map);
    EXPECT_FALSE (history->isInactive());
    EXPECT_TRUE (history->appearanceDirty);
}

TEST_F (SketchBase, TheFocusRingIsMovedToTheElementsPlace)
{
    // The ring is given in the element's own units. Only its position moves, by the element's
    // corner: 250 + 2 = 252 and 36 + 3 = 39; the size stays.
    history->ring = { 0xff112233, 2.0f, 3.0f, 20.0f, 10.0f, 4.0f };
    const SketchFocusRing ring = sketch.focusRingFor (0);
    EXPECT_EQ (ring, (SketchFocusRing { 0xff112233, 252.0f, 39.0f, 20.0f, 10.0f, 4.0f }));
    // With no element focused the result is an empty default ring, not an error.
    EXPECT_EQ (sketch.focusRingFor (-1), SketchFocusRing {});
}
} // namespace
