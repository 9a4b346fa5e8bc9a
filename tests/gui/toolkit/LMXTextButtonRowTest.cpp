// The dialogs' button row: its fixed geometry, its two buttons, and clicks between and around
// them going through to what lies below.

#include "gui/toolkit/LMXTextButtonRow.h"

#include "gui/toolkit/LMXTextButton.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace juce;

namespace
{
class TextButtonRowTest : public qvr_test::JuceGuiTest
{
};

TEST_F (TextButtonRowTest, twoButtonsSideBySideInA166By40Row)
{
    LMXTextButtonRow row;
    EXPECT_EQ (row.getWidth(), 166);
    EXPECT_EQ (row.getHeight(), 40);

    // The sizes add up to the row: 80 + a gap of 6 + 80 = 166 across, and 8 + 24 + 8 = 40 down.
    // The count is asserted first because the lines below index the list.
    ASSERT_EQ (row.buttons.size(), 2u);
    EXPECT_EQ (row.buttons[0]->getBounds(), Rectangle<int> (0, 8, 80, 24));
    EXPECT_EQ (row.buttons[1]->getBounds(), Rectangle<int> (86, 8, 80, 24));
    for (unsigned i = 0; i < 2; ++i)
    {
        EXPECT_EQ (row.buttons[i]->getId(), (int) i);
        EXPECT_EQ (row.buttons[i]->getNumberOfStates(), 2u);
        EXPECT_TRUE (row.buttons[i]->isVisible());
        EXPECT_EQ (row.buttons[i]->getParentComponent(), &row);
        EXPECT_EQ (row.children[i], row.buttons[i]);
    }
}

TEST_F (TextButtonRowTest, clicksOutsideTheButtonsReachWhatLiesBelow)
{
    Component dialog;
    dialog.setBounds (0, 0, 300, 100);
    dialog.setVisible (true);
    LMXTextButtonRow row;
    row.setTopLeftPosition (50, 30);
    dialog.addAndMakeVisible (row);

    struct Probe
    {
        const char* where;
        int x, y;
        Component* expected;
    };
    // The row sits at (50, 30), so each point is that offset plus a point in the row. Across, 83
    // falls in the gap between 80 and 86; down, 3 lies above the buttons' top at 8 and 36 lies
    // below their bottom at 32.
    const Probe probes[] = {
        { "first button", 50 + 40, 30 + 20, row.buttons[0].get() },
        { "second button", 50 + 120, 30 + 20, row.buttons[1].get() },
        { "the gap", 50 + 83, 30 + 20, &dialog },
        { "the top margin", 50 + 40, 30 + 3, &dialog },
        { "the bottom margin", 50 + 120, 30 + 36, &dialog },
    };
    for (const auto& p : probes)
        EXPECT_EQ (dialog.getComponentAt (p.x, p.y), p.expected) << p.where;

    dialog.removeChildComponent (&row);
}

TEST_F (TextButtonRowTest, theOwnerConnectsTheButtons)
{
    LMXTextButtonRow row;
    std::vector<unsigned> clicked;
    for (auto& button : row.buttons)
    {
        // With cycling off the press leaves the state alone and still emits the signal, which is
        // all this test needs.
        button->cyclesOnClick = false;
        button->clicked.connect ([&] (unsigned, unsigned id) { clicked.push_back (id); });
    }
    // The second button is pressed first, so the recorded ids must come from the buttons and not
    // from the order of the presses.
    for (auto index : { 1, 0 })
        row.buttons[(size_t) index]->mouseDown (widget_test::mouseAt (*row.buttons[(size_t) index], { 5, 5 }));
    EXPECT_EQ (clicked, (std::vector<unsigned> { 1, 0 }));
}
} // namespace
