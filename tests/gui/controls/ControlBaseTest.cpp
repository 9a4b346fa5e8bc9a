/*
 * Checks what a control does by itself: what it takes from its parameter record, when it turns
 * inactive, and how its state gets to the painter. The tests change a parameter, a setter or the
 * blocker and source flags directly, then call the update method that makes the control act on the
 * change. Results are read from the staged data, from the copy the painter reads, and from the
 * restart flags and progress of the animations. Updates are forced, because an unforced one does
 * nothing while the control is not showing, and a forced one also lowers the restart flags.
 */
#include "ControlTestSupport.h"

#include <map>
#include <set>

using namespace juce;
using qvr_test::TestControl;

namespace
{
    using Painter = LMXControl::Painter;

    class ControlBase : public qvr_test::ControlTest
    {
    };
}

//==============================================================================
TEST_F (ControlBase, BipolarAndTempoEntryFollowTheRecords)
{
    const std::set<uint32_t> bipolar { 9, 16, 17 };   // continuous, with a range across zero

    for (uint32_t index = 0; index < 18; ++index)
    {
        const auto control = makeControl (index);
        // Counting in a set gives 0 or 1, so this compares the control's answer with membership of
        // the index in the set.
        EXPECT_EQ (control->bipolar(), bipolar.count (index) == 1) << index;
        EXPECT_EQ (control->tempoEntryAllowed(), index == 14) << index;   // milliseconds
        EXPECT_EQ (control->getFocusRingData()->id, static_cast<int32_t> (index));
        EXPECT_EQ (control->getTooltipText(), String (kParameterInfoTable[index].name));
        EXPECT_TRUE (control->getWantsKeyboardFocus());
    }

    // The parameter passed is a valid one, so it is the index that is refused: the records run
    // from 0 to 17, and 18 is the first past the end.
    EXPECT_THROW (TestControl (&parameter (0), 18, {}), std::out_of_range);
}

TEST_F (ControlBase, TapStateOnlyWithTapsAndItsLongestGap)
{
    // Tempo entry alone, which this control allows, does not bring a tap state; the option has to
    // ask for it.
    EXPECT_EQ (makeControl (14)->getTapState(), nullptr);

    LMXControl::Options taps;
    taps.tapAllowed = 1;
    const auto glide = makeControl (14, taps);
    ASSERT_NE (glide->getTapState(), nullptr);
    EXPECT_DOUBLE_EQ (glide->getTapState()->maxInterval, 3.0);   // 1.2 x 2500 / 1000
}

//==============================================================================
TEST_F (ControlBase, DisabledOrNotFollowingParametersMakeTheControlInactive)
{
    auto& mix = parameter (5);
    const auto control = makeControl (5);
    EXPECT_TRUE (control->isEnabled());
    EXPECT_FALSE (control->isInactive());

    mix.setEnabled (false);
    control->updateEnabledState();
    EXPECT_FALSE (control->isEnabled());
    // A control whose own parameter is disabled is entered as its own blocker, here slot 5 of
    // control 5.
    EXPECT_TRUE (control->blockedBy[5].load());
    EXPECT_TRUE (control->isInactive());

    mix.setEnabled (true);
    control->updateEnabledState();
    EXPECT_TRUE (control->isEnabled());
    EXPECT_FALSE (control->isInactive());

    // The parameter is enabled again at this point, so not following is enough by itself to
    // disable the control.
    mix.setFollowing (false);
    control->updateEnabledState();
    EXPECT_FALSE (control->isEnabled());
    EXPECT_TRUE (control->isInactive());
}

TEST_F (ControlBase, EachBlockingChangeStartsTheInactiveLookOnce)
{
    const auto control = makeControl (3);
    auto& look = control->animation (Painter::inactiveAnimation);

    // Gives 1 when the change raised the restart flag. The flag is lowered first, so a start left
    // over from the previous step is not taken for a new one.
    const auto startsAfter = [&] (auto&& change)
    {
        control->update (true);   // clears the restart flag a start raises
        change();
        return look.restart.load() ? 1 : 0;
    };

    for (uint32_t blocker = 0; blocker < 18; ++blocker)
    {
        // The control's own slot is left out: it stands for the state of its own parameter, which
        // the test above covers.
        if (blocker == 3)
            continue;

        EXPECT_EQ (startsAfter ([&] { control->blockedBy[blocker] = true; control->updateInactiveState(); }), 1) << blocker;
        EXPECT_TRUE (control->isInactive());
        EXPECT_EQ (startsAfter ([&] { control->updateInactiveState(); }), 0) << "no change, no start";

        // Becoming active again is a change too and starts the look. It also leaves no blocker
        // set, so the next one is tried alone.
        EXPECT_EQ (startsAfter ([&] { control->blockedBy[blocker] = false; control->updateInactiveState(); }), 1) << blocker;
        EXPECT_FALSE (control->isInactive());
    }

    // The look jumps: its starts never begin at 0.
    control->blockedBy[1] = true;
    control->updateInactiveState();
    EXPECT_EQ (look.progress.load(), 1.0f);
}

TEST_F (ControlBase, AControlThatNeedsASourceStartsWithEveryRecordThatActsOnItAsAnActiveSource)
{
    // No product record needs a source; "Filter Slope" (3) made to need one is acted on by
    // "Master On/Off" (0, which acts on every control) and "Filter Type" (1, which acts on 2 to 5).
    auto record = kParameterInfoTable[3];
    // The record is a copy, so this leaves the shared table as it is for the other tests.
    record.inactiveMode = 1;

    const auto sourcesOf = [] (const TestControl& control)
    {
        // The flags are loaded into a plain map of bools, which can be compared with the expected
        // one in a single step.
        std::map<uint32_t, bool> sources;
        for (const auto& [index, active] : control.activationSources)
            sources[index] = active.load();
        return sources;
    };

    TestControl slope (&parameter (3), record, {});
    EXPECT_EQ (sourcesOf (slope), (std::map<uint32_t, bool> { { 0, true }, { 1, true } }));
    slope.updateInactiveState();
    EXPECT_FALSE (slope.isInactive()) << "active sources, nothing blocking";

    slope.activationSources.at (0) = false;
    slope.updateInactiveState();
    EXPECT_FALSE (slope.isInactive()) << "one active source is enough";
    slope.activationSources.at (1) = false;
    slope.updateInactiveState();
    EXPECT_TRUE (slope.isInactive()) << "no active source left";

    // A source that the record also names as a blocker is not a source.
    record.inactiveSources = { 0 };
    TestControl blocked (&parameter (3), record, {});
    EXPECT_EQ (sourcesOf (blocked), (std::map<uint32_t, bool> { { 1, true } }));
    blocked.updateInactiveState();
    EXPECT_FALSE (blocked.isInactive());

    // A control that needs no source has none.
    EXPECT_TRUE (makeControl (3)->activationSources.empty());
}

TEST_F (ControlBase, TheInactiveDimReachesThePainterThroughUpdate)
{
    const auto control = makeControl (4);
    control->blockedBy[1] = true;
    control->updateInactiveState();
    // One update brings the dim to its full 1.0, since the look jumps instead of fading in.
    control->update (true);
    EXPECT_EQ (control->staged().dim, 1.0f);
    EXPECT_EQ (control->getPainter()->dataMover.read().dim, 1.0f);

    control->blockedBy[1] = false;
    control->updateInactiveState();
    control->update (true);
    EXPECT_EQ (control->staged().dim, 0.0f);
}

//==============================================================================
TEST_F (ControlBase, LockIsANoOpOnMasterOnOffAndMomentaryControls)
{
    for (const uint32_t index : { 0u, 15u })
    {
        const auto control = makeControl (index);
        control->setLocked (true);
        EXPECT_EQ (control->staged().locked, 0) << index;
        EXPECT_EQ (control->staged().lockable, 0) << index;
    }

    const auto freq = makeControl (2);
    EXPECT_EQ (freq->staged().lockable, 1);
    // Cleared by hand, so that the flag found raised below comes from setLocked.
    freq->needsUpdate = false;
    freq->setLocked (true);
    EXPECT_EQ (freq->staged().locked, 1);
    EXPECT_TRUE (freq->needsUpdate.load());
    // No update was called in between: setLocked hands the new state to the painter itself.
    EXPECT_EQ (freq->getPainter()->dataMover.read().locked, 1);

    freq->needsUpdate = false;
    freq->setLocked (true);   // unchanged: nothing to do
    EXPECT_FALSE (freq->needsUpdate.load());
}

TEST_F (ControlBase, DimmingPublishesAndStartsTheDimmedLookOnlyOnChange)
{
    const auto control = makeControl (8);
    auto& look = control->animation (Painter::dimmedAnimation);
    control->update (true);
    // The later checks mean something only if the flag starts low, so the test stops here
    // otherwise.
    ASSERT_FALSE (look.restart.load());

    control->setDimmed (true);
    EXPECT_EQ (control->staged().dimmed, 1);
    EXPECT_TRUE (look.restart.load());
    EXPECT_EQ (look.progress.load(), 1.0f);   // jumps

    control->update (true);
    control->setDimmed (true);
    EXPECT_FALSE (look.restart.load());
}

TEST_F (ControlBase, DisplayedValueChangesStartTheValueAnimationOnce)
{
    const auto control = makeControl (5);
    control->update (true);

    EXPECT_FALSE (control->setDisplayedValue (5, control->getDisplayedValue()));
    EXPECT_FALSE (control->animation (Painter::valueAnimation).restart.load());

    // Cleared by hand, so that the new value has to raise it again.
    control->textDirty = false;
    EXPECT_TRUE (control->setDisplayedValue (5, 0.25f));
    EXPECT_TRUE (control->animation (Painter::valueAnimation).restart.load());
    EXPECT_TRUE (control->textDirty.load());
    EXPECT_TRUE (control->getPainter()->rebuild.load());
    EXPECT_EQ (control->getPainter()->dataMover.read().value, 0.25f);
}

//==============================================================================
TEST_F (ControlBase, LanguageOffsetsMoveTheControlAndFlagsGateTheHoverMarks)
{
    auto record = kParameterInfoTable[2];
    record.languageOffsets = { { "ko", { 3.0f, -2.0f } }, { "none", { 1.0f, 1.0f } } };
    TestControl control (&parameter (2), record, {});

    control.setLanguage ({ LMXLanguage::English, 0 }, 1);
    EXPECT_TRUE (control.getTransform().isIdentity());   // no offset for "en": unchanged

    control.setLanguage ({ LMXLanguage::Korean, 1 }, 1);
    EXPECT_EQ (control.getTransform(), AffineTransform::translation (3.0f, -2.0f));
    EXPECT_EQ (control.staged().language, LMXLanguage::Korean);
    EXPECT_EQ (control.staged().theme, 1);

    control.setLanguage ({ LMXLanguage::NoLanguage, 0 }, 1);   // 12 is "none"
    // The offset replaces the earlier one and is not added to it: after (3, -2) the result is (1,
    // 1), not (4, -1).
    EXPECT_EQ (control.getTransform(), AffineTransform::translation (1.0f, 1.0f));

    control.setLanguage ({ static_cast<LMXLanguage::Language> (40), 0 }, 1);   // no code: unchanged
    // A language without a code keeps the last translation; it does not go back to identity.
    EXPECT_EQ (control.getTransform(), AffineTransform::translation (1.0f, 1.0f));

    // Hover marks switched off also drop a hover in progress.
    control.mouseEnter (qvr_test::mouseEvent (control, { 40, 20 }, {}, 1000));
    EXPECT_EQ (control.staged().hovered, 1);
    control.setLanguage ({ LMXLanguage::English, 0 }, 0);
    EXPECT_EQ (control.staged().hovered, 0);
    EXPECT_EQ (control.staged().flags, 0);

    control.mouseEnter (qvr_test::mouseEvent (control, { 40, 20 }, {}, 1100));
    EXPECT_EQ (control.staged().hovered, 0);
    // The control still knows that the pointer is over it; the flag holds back just the mark given
    // to the painter.
    EXPECT_TRUE (control.isHovered());
}

//==============================================================================
TEST_F (ControlBase, UpdateDoesNothingForAHiddenControlUnlessForced)
{
    const auto control = makeControl (3);
    ASSERT_FALSE (control->isShowing());
    control->needsUpdate = true;
    EXPECT_FALSE (control->update (false));
    // The request stays pending, so a change made while hidden is not lost and a later update can
    // still take it up.
    EXPECT_TRUE (control->needsUpdate.load());

    EXPECT_TRUE (control->update (true));
    EXPECT_FALSE (control->needsUpdate.load());
}

TEST_F (ControlBase, HiddenParametersKeepTheirControlsHidden)
{
    const auto control = makeControl (12);
    control->setVisible (true);
    EXPECT_TRUE (control->isVisible());

    // Hiding the parameter takes effect at the next setVisible call, which then hides even a
    // control that was visible.
    parameter (12).setHidden (true);
    control->setVisible (true);
    EXPECT_FALSE (control->isVisible());

    parameter (12).setHidden (false);
    control->setVisible (true);
    EXPECT_TRUE (control->isVisible());
}

TEST_F (ControlBase, ExcludedRectanglesTakeNoClicksEdgesIncluded)
{
    auto record = kParameterInfoTable[3];
    record.excludedRects = { { 10, 10, 20, 5 }, { 0, 0, 0, 50 } };   // the second has no width: ignored
    TestControl control (&parameter (3), record, {});

    EXPECT_FALSE (control.hitTest (10, 10));
    // Both far edges belong to the rectangle: 10 + 20 = 30 and 10 + 5 = 15 are still excluded, and
    // x = 31 is the first column outside.
    EXPECT_FALSE (control.hitTest (30, 15));
    EXPECT_TRUE (control.hitTest (31, 15));
    // This point lies on the rectangle without width (x 0, y 0 to 50), which would exclude it,
    // edges included, if it were not ignored.
    EXPECT_TRUE (control.hitTest (0, 20));
    EXPECT_TRUE (control.containsPoint ({ 25.0f, 0.0f }));    // the sensitive rectangle: x 25..165
    // Unlike the excluded rectangles, the sensitive one leaves out its right edge: x = 25 is
    // inside, x = 165 is not.
    EXPECT_FALSE (control.containsPoint ({ 165.0f, 10.0f }));
    EXPECT_FALSE (control.containsPoint ({ 24.9f, 10.0f }));
}
