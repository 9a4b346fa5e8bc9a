// The form container: items stacked through their transforms (never their bounds), centred
// horizontally and placed at the golden section of the free height, floating items, rounding
// half away from zero, the refill of its content and the wrapping Tab order.

#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/presets/LMXGenericForm.h"
#include "support/GuiTestSupport.h"

using namespace juce;

namespace
{
// Hands plain items to one form with setItems, sizes the form with setBounds, and then reads each
// item's transform to see where the layout put it. Items carry their own size and the gaps around
// them in their bounds, so the checks go through shownAt and not through getBounds. A test that
// turns goldenSectionPlacement off does so before setBounds, because the layout reads it. Each
// test gets a fixture and a form of its own, so no switch or item carries over to the next.
std::shared_ptr<Component> item (int x, int y, int width, int height, bool floating = false)
{
    auto c = std::make_shared<Component>();
    c->setBounds (x, y, width, height);
    // The flag is a property of the component, so a plain Component can float without a class of
    // its own.
    if (floating)
        c->getProperties().set ("floating", true);
    return c;
}

/** Where the item shows in the form: its bounds through its transform. */
Rectangle<int> shownAt (const Component& c)
{
    return c.getBounds().toFloat().transformedBy (c.getTransform()).toNearestInt();
}

class FormContainer : public qvr_test::JuceGuiTest
{
protected:
    // The base class is constructed before this member and destroyed after it, so its set-up
    // surrounds the form's whole life.
    LMXGenericForm form;
};

TEST_F (FormContainer, ItemsStackCentredUnderTheWidestAndTheStackSitsAtTheGoldenSection)
{
    // 280, 296 and 300 wide rows of 20, 34 and 34 units, with gaps of 0, 0 and 4 above them.
    auto a = item (0, 0, 280, 20), b = item (0, 0, 296, 34), c = item (0, 4, 300, 34);
    form.setItems ({ a, b, c });
    form.setBounds (0, 0, 622, 346);

    // Stack height 20 + 34 + 4 + 34 = 92; offY = (346 - 92) x 0.381966 = 97.02 -> 97;
    // offX = (622 - 300) / 2 = 161.
    EXPECT_EQ (shownAt (*a), Rectangle<int> (161 + 10, 97, 280, 20));
    // Narrower rows are centred in the widest one: (300 - 280) / 2 = 10 for a and (300 - 296) / 2
    // = 2 for b.
    EXPECT_EQ (shownAt (*b), Rectangle<int> (161 + 2, 97 + 20, 296, 34));
    // The item's own y of 4 counts as a gap below the 54 units of the two rows above it.
    EXPECT_EQ (shownAt (*c), Rectangle<int> (161, 97 + 54 + 4, 300, 34));

    // The bounds themselves are untouched.
    EXPECT_EQ (c->getBounds(), Rectangle<int> (0, 4, 300, 34));
}

TEST_F (FormContainer, AFloatingItemSitsWhereTheStackMeetsItAndAddsNothing)
{
    // A 34-unit row, then a floating 30 x 24 item at (326, -28): tx = (300 - 356) / 2 = -28.
    auto top = item (0, 0, 300, 10), row = item (0, 0, 296, 34), help = item (326, -28, 30, 24, true), last = item (0, 0, 300, 10);
    // Without the vertical placement the stack starts at 0, so the expected tops are plain sums of
    // heights.
    form.goldenSectionPlacement = false;
    form.setItems ({ top, row, help, last });
    form.setBounds (0, 0, 300, 200);

    EXPECT_EQ (shownAt (*row), Rectangle<int> (2, 10, 296, 34));
    // The stack has reached 10 + 34 = 44 when it meets the item, and 44 - 28 = 16. Across, 326 -
    // 28 = 298.
    EXPECT_EQ (shownAt (*help), Rectangle<int> (298, 10 + 6, 30, 24)) << "beside the row, 6 below its top";
    EXPECT_EQ (shownAt (*last), Rectangle<int> (0, 44, 300, 10)) << "the floating item made the stack no taller";
}

TEST_F (FormContainer, OffsetsRoundHalfWayValuesAwayFromZero)
{
    // Half the free width is 1.5, 0.5, -1.5, -0.5 and 0. The negative rows matter most: rounding
    // halves upwards would give -1 and 0 there instead of -2 and -1.
    const struct
    {
        int itemRight;     // x + width of the second item (floating when past maxRight)
        int expectedTx;
    } rows[] = { { 297, 2 }, { 299, 1 }, { 303, -2 }, { 301, -1 }, { 300, 0 } };

    for (const auto& row : rows)
    {
        // An item reaching past 300 has to float. In the stack it would itself become the widest
        // and be centred at 0.
        auto widest = item (0, 0, 300, 10), other = item (0, 0, row.itemRight, 10, row.itemRight > 300);
        form.goldenSectionPlacement = false;
        form.setItems ({ widest, other });
        form.setBounds (0, 0, 300, 100);
        // From the second row on the form already has this size, and JUCE calls resized only when
        // the size changes. The direct call makes sure that each row is laid out.
        form.resized();
        EXPECT_EQ (shownAt (*other).getX(), row.expectedTx) << row.itemRight;
    }

    // A free width of 321 puts the stack 160.5 -> 161 in; a free height of 1 x 0.381966 rounds to 0.
    auto only = item (0, 0, 301, 99);
    form.goldenSectionPlacement = true;
    form.setItems ({ only });
    form.setBounds (0, 0, 622, 100);
    EXPECT_EQ (shownAt (*only).getPosition(), Point<int> (161, 0));
}

TEST_F (FormContainer, WithoutGoldenSectionTheStackStartsAtTheTopStillCentred)
{
    auto a = item (0, 0, 200, 40);
    form.goldenSectionPlacement = false;
    form.setItems ({ a });
    form.setBounds (0, 0, 400, 300);
    // Half of the 400 - 200 free units lies on the left, and none of the free height is used.
    EXPECT_EQ (shownAt (*a), Rectangle<int> (100, 0, 200, 40));
}

TEST_F (FormContainer, AStackTallerThanTheFormLosesTheGoldenShareOfTheOverflowAtTheTop)
{
    // The switch is not touched here, so the result relies on golden section placement being on in
    // a new form.
    auto tall = item (0, 0, 100, 300);
    form.setItems ({ tall });
    form.setBounds (0, 0, 100, 200);
    // (200 - 300) x 0.381966 = -38.1966 -> -38.
    EXPECT_EQ (shownAt (*tall).getY(), -38);
}

TEST_F (FormContainer, AnEmptySizeLeavesEveryTransformAsItWas)
{
    auto a = item (0, 0, 100, 20);
    form.setItems ({ a });
    form.setBounds (0, 0, 300, 100);
    // A copy of the transform, so a later layout of the item cannot change what it is compared
    // with.
    const auto before = a->getTransform();

    // Centring in a width of 0 would move the item to (0 - 100) / 2 = -50, so an empty size must
    // skip the layout. Either side being 0 is enough.
    form.setBounds (0, 0, 0, 100);
    EXPECT_TRUE (a->getTransform() == before);
    form.setBounds (0, 0, 300, 0);
    EXPECT_TRUE (a->getTransform() == before);
}

TEST_F (FormContainer, RefillingReplacesChildrenAndTheUpdateListAndMarksEverythingDirty)
{
    auto plain = item (0, 0, 10, 10);
    auto drawn = std::make_shared<LMXComponent>();
    auto nested = std::make_shared<LMXMetaComponent>();
    auto inner = std::make_shared<LMXComponent>();
    // The inner component is no item of the form, so the form can reach it only through the nested
    // one.
    nested->addChild (inner);
    form.setItems ({ plain, drawn });
    ASSERT_EQ (form.getNumChildComponents(), 2);
    EXPECT_EQ (form.getChildComponent (0), plain.get());
    EXPECT_EQ (form.getChildComponent (1), drawn.get());
    // The plain component is a child in the JUCE tree but stays out of this second list.
    ASSERT_EQ (form.children.size(), 1u) << "only painter-drawn items take part in the per-frame update";

    // The flags are cleared after the first fill, so a flag found set below can only come from the
    // second one.
    for (auto* s : { form.scaffold.get(), drawn->scaffold.get(), nested->scaffold.get(), inner->scaffold.get() })
        s->dirty.store (false);

    form.setItems ({ nested, plain });
    EXPECT_EQ (form.getNumChildComponents(), 2);
    EXPECT_EQ (form.getChildComponent (0), nested.get());
    EXPECT_EQ (form.getChildComponent (1), plain.get());
    // The test still owns the removed item, so the refill has to take it out of the tree itself.
    EXPECT_EQ (drawn->getParentComponent(), nullptr);
    // JUCE components start out hidden, so the refill also has to show what it adds.
    EXPECT_TRUE (nested->isVisible());
    ASSERT_EQ (form.children.size(), 1u);
    EXPECT_EQ (form.children[0], nested);

    EXPECT_TRUE (form.scaffold->dirty.load());
    EXPECT_TRUE (nested->scaffold->dirty.load());
    EXPECT_TRUE (inner->scaffold->dirty.load()) << "marked through the nested container";
    EXPECT_FALSE (drawn->scaffold->dirty.load()) << "no longer in the form";
}

TEST_F (FormContainer, AnInsertedItemJoinsTheStackWithoutDisturbingTheOthers)
{
    auto top = item (0, 0, 300, 20), bottom = item (0, 0, 166, 40);
    auto added = std::make_shared<LMXComponent>();
    added->setBounds (0, 10, 220, 30);
    form.goldenSectionPlacement = false;
    form.setItems ({ top, bottom });
    form.setBounds (0, 0, 300, 200);

    // No setBounds follows, so the insertion has to lay the stack out again by itself.
    form.insertItem (added, bottom.get());
    EXPECT_EQ (form.items, (std::vector<std::shared_ptr<Component>> { top, added, bottom }));
    // The item is centred at (300 - 220) / 2 = 40, and its own gap of 10 puts it at 20 + 10 = 30.
    // The item below moves down to 30 + 30 = 60.
    EXPECT_EQ (shownAt (*added), Rectangle<int> (40, 30, 220, 30));
    EXPECT_EQ (shownAt (*bottom), Rectangle<int> (67, 60, 166, 40));
    EXPECT_EQ (form.getIndexOfChildComponent (top.get()), 0) << "the others stay in the tree";
    ASSERT_EQ (form.children.size(), 1u);
    EXPECT_EQ (form.children[0], added);
}

TEST_F (FormContainer, TabOrderWrapsAndSkipsWhatCannotTakeTheFocus)
{
    // The second item is never told to want the focus, and a JUCE component does not want it by
    // default.
    auto first = item (0, 0, 10, 10), off = item (0, 0, 10, 10), disabled = item (0, 0, 10, 10), last = item (0, 0, 10, 10);
    for (auto& c : { first, disabled, last })
        c->setWantsKeyboardFocus (true);
    disabled->setEnabled (false);
    form.setItems ({ first, off, disabled, last });

    auto traverser = form.createKeyboardFocusTraverser();
    ASSERT_NE (traverser, nullptr);
    // A plain form names no component to start in, although two of its items could take the focus.
    EXPECT_EQ (traverser->getDefaultComponent (&form), nullptr);
    EXPECT_EQ (traverser->getNextComponent (first.get()), last.get());
    EXPECT_EQ (traverser->getNextComponent (last.get()), first.get());
    EXPECT_EQ (traverser->getPreviousComponent (first.get()), last.get());
    EXPECT_EQ (traverser->getPreviousComponent (last.get()), first.get());

    Component stranger;
    // A component the form does not hold has no place in the order, so forwards gives the first
    // entry and backwards the last.
    EXPECT_EQ (traverser->getNextComponent (&stranger), first.get());
    EXPECT_EQ (traverser->getPreviousComponent (&stranger), last.get());

    // Nothing that qualifies, and nothing at all.
    form.setItems ({ off });
    // The item is in the form but does not qualify, so the search ends with null and does not come
    // round to the item itself.
    EXPECT_EQ (form.createKeyboardFocusTraverser()->getNextComponent (off.get()), nullptr);
    form.setItems ({});
    EXPECT_EQ (form.createKeyboardFocusTraverser()->getNextComponent (&stranger), nullptr);
}
} // namespace
