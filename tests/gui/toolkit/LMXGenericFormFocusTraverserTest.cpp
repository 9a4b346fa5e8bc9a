/*
 * Checks the Tab order that a traverser gives for an explicit list of components. The fixture owns
 * three focusable fields, and each test builds a traverser from that list and asks it for the next
 * or previous component. The answers follow list order, wrap at both ends and pass over fields
 * that cannot take the focus.
 */
#include <gtest/gtest.h>

#include "gui/toolkit/LMXGenericFormFocusTraverser.h"

#include "support/GuiTestSupport.h"

namespace juce
{
namespace
{

// Components only: no window is needed to ask a traverser for an order.
class GenericFormFocusTraverserTest : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        for (int i = 0; i < 3; ++i)
        {
            auto c = std::make_shared<Component> ("field" + String (i));
            c->setWantsKeyboardFocus (true);
            fields.push_back (c);
        }
    }

    Component* field (int i) const { return fields[static_cast<size_t> (i)].get(); }

    std::vector<std::shared_ptr<Component>> fields;
};

TEST_F (GenericFormFocusTraverserTest, TabWrapsAtBothEnds)
{
    LMXGenericFormFocusTraverser traverser (fields);

    struct Case { int from; bool forwards; int expected; };
    const Case cases[] = {
        { 0, true, 1 }, { 1, true, 2 }, { 2, true, 0 },
        { 2, false, 1 }, { 1, false, 0 }, { 0, false, 2 },
    };
    for (const auto& c : cases)
    {
        auto* next = c.forwards ? traverser.getNextComponent (field (c.from))
                                : traverser.getPreviousComponent (field (c.from));
        EXPECT_EQ (next, field (c.expected)) << "from " << c.from << (c.forwards ? " Tab" : " Shift-Tab");
    }
}

TEST_F (GenericFormFocusTraverserTest, SkipsDisabledAndUnfocusableComponents)
{
    fields[1]->setEnabled (false);
    LMXGenericFormFocusTraverser traverser (fields);
    EXPECT_EQ (traverser.getNextComponent (field (0)), field (2));
    EXPECT_EQ (traverser.getPreviousComponent (field (2)), field (0));

    // The same traverser is asked again after the flags change, so it has to read them at each
    // request and not once when it is built.
    fields[1]->setEnabled (true);
    fields[1]->setWantsKeyboardFocus (false);
    EXPECT_EQ (traverser.getNextComponent (field (0)), field (2));
}

// With no place in the list to start from, Tab gives the first field and Shift-Tab the last. A
// null start counts as such a stranger.
TEST_F (GenericFormFocusTraverserTest, ComponentOutsideTheListStartsAtTheEnds)
{
    LMXGenericFormFocusTraverser traverser (fields);
    Component stranger;
    EXPECT_EQ (traverser.getNextComponent (&stranger), field (0));
    EXPECT_EQ (traverser.getPreviousComponent (&stranger), field (2));
    EXPECT_EQ (traverser.getNextComponent (nullptr), field (0));
}

// The search has to stop after one round when no field qualifies, and must cope with a list that
// has no entries at all.
TEST_F (GenericFormFocusTraverserTest, NullWhenNothingWantsFocusOrTheListIsEmpty)
{
    for (auto& f : fields)
        f->setWantsKeyboardFocus (false);
    LMXGenericFormFocusTraverser traverser (fields);
    EXPECT_EQ (traverser.getNextComponent (field (0)), nullptr);
    EXPECT_EQ (traverser.getPreviousComponent (field (0)), nullptr);

    LMXGenericFormFocusTraverser empty ({});
    EXPECT_EQ (empty.getNextComponent (field (0)), nullptr);
    EXPECT_EQ (empty.getPreviousComponent (nullptr), nullptr);
}

TEST_F (GenericFormFocusTraverserTest, GivesNoDefaultComponent)
{
    LMXGenericFormFocusTraverser traverser (fields);
    Component parent;
    EXPECT_EQ (traverser.getDefaultComponent (&parent), nullptr);
}

TEST_F (GenericFormFocusTraverserTest, KeepsItsOwnCopyOfTheOrder)
{
    LMXGenericFormFocusTraverser traverser (fields);
    // The fixture's list is now 0, 2, 1 while the traverser keeps 0, 1, 2. Its next after field 0
    // is still the old field 1, now found at index 2; a traverser that only referred to the list
    // would give index 1.
    std::swap (fields[1], fields[2]);
    EXPECT_EQ (traverser.getNextComponent (fields[0].get()), fields[2].get());
}

} // namespace
} // namespace juce
