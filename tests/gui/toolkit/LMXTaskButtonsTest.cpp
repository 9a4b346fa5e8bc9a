/*
 * Checks the column of task buttons that LMXTaskButtons builds: their look and tooltips, what a
 * click reports, where mouse hits land, and which ids get a button. Every test works on a fresh
 * column made in SetUp, while the look-and-feel wrapper comes from LMXSharedInstance, so the
 * colour scheme a test selects is put back to 0 in TearDown. The last test paints the buttons
 * offscreen in both schemes and writes one image for each.
 */
#include <gtest/gtest.h>

#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXTaskButtons.h"
#include "gui/toolkit/LMXTextLine.h"

#include "WidgetTestSupport.h"

namespace juce
{
namespace
{

class TaskButtonsTest : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        // A skip recorded by the base SetUp does not leave this function by itself, so it returns
        // here before any component is built.
        if (IsSkipped())
            return;
        column = std::make_unique<LMXTaskButtons>();
        column->setBounds (440, 0, 62, 346);
    }

    // Runs after a skipped SetUp too, when column is still null, so it touches only the wrapper.
    void TearDown() override { lookAndFeel->lookAndFeel.setColourScheme (0); }

    // The first text run of the content shown in the current state. The content must have a text
    // line; at() throws when that line has no runs.
    static const LMXTextLayout& run (const LMXTextButton& b)
    {
        return b.getStateButtonData (b.getState())->textLine->runs.at (0);
    }

    // Declared before the column, so the column is destroyed first, while this reference to the
    // wrapper is still held.
    std::shared_ptr<LMXLookAndFeelWrapper> lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get();
    std::unique_ptr<LMXTaskButtons> column;
};

TEST_F (TaskButtonsTest, ThreeButtonsAsTheTableSays)
{
    struct Case
    {
        int32_t id;
        unsigned states;
        std::string text;
        int32_t font;
        float size;
        bool cycles, pointingHand;
        int32_t shape;
        const char* tooltip;
        Rectangle<int> bounds;
    };
    // The column starts at x = 440 and y = 0 in the editor, so button 0 at x = 11 here lies at 451
    // there, and its y of 224 is the same in both.
    const Case cases[] = {
        { 0, 2, String::charToString (0xE118).toStdString(), 3, 26, true, false, LMXTextButton::circle, "Advanced Controls", { 11, 224, 40, 40 } },
        { 2, 1, "D", 6, 46, false, true, LMXTextButton::roundedRectangle, "Show Plugin Options", { 4, 306, 54, 38 } },
        { 3, 1, "A", 6, 62, false, true, LMXTextButton::roundedRectangle, "Get Current Settings", { 0, 0, 62, 62 } },
    };
    ASSERT_EQ (column->buttons.size(), 3u);
    for (const auto& c : cases)
    {
        auto& b = column->getButton (c.id);
        EXPECT_EQ (b.getId(), c.id);
        EXPECT_EQ (b.getNumberOfStates(), c.states) << c.id;
        EXPECT_EQ (run (b).text, c.text) << c.id;
        EXPECT_EQ (run (b).style.fontId, c.font) << c.id;
        EXPECT_EQ (run (b).style.size, c.size) << c.id;
        EXPECT_EQ (run (b).style.colour, 0xFFFFFFFFu) << c.id;
        EXPECT_EQ (b.cyclesOnClick, c.cycles) << c.id;
        EXPECT_EQ (b.usesPointingHandCursor, c.pointingHand) << c.id;
        EXPECT_EQ (b.painter->data.read().shape, c.shape) << c.id;
        EXPECT_FALSE (b.painter->data.read().shadow) << c.id;
        EXPECT_FALSE (b.getWantsKeyboardFocus()) << c.id;
        EXPECT_EQ (b.getTooltipText(), c.tooltip) << c.id;
        EXPECT_EQ (LMXTaskButtons::getTooltip (static_cast<LMTaskButtonId> (c.id)), c.tooltip);
        EXPECT_EQ (b.getBounds(), c.bounds) << c.id << ": x made relative to the column, y as in the editor";
    }
    // An id outside the column's table gives an empty text and does not throw.
    EXPECT_EQ (LMXTaskButtons::getTooltip (undoButton), "");
}

TEST_F (TaskButtonsTest, AdvancedControlsAlternateAndTheOthersOnlyReport)
{
    std::vector<std::pair<unsigned, unsigned>> clicks;
    for (auto& [id, button] : column->buttons)
        button->clicked.connect ([&clicks] (unsigned state, unsigned id) { clicks.emplace_back (state, id); });

    auto& advanced = column->getButton (0);
    advanced.mouseDown (widget_test::mouseAt (advanced, { 20, 20 }));
    advanced.mouseDown (widget_test::mouseAt (advanced, { 20, 20 }));
    auto& options = column->getButton (2);
    options.mouseDown (widget_test::mouseAt (options, { 20, 20 }));
    // Button 0 goes from 0 to 1 and wraps back to 0, reporting the new state each time. Button 2
    // has one state and does not cycle, so it reports state 0 with its own id.
    EXPECT_EQ (clicks, (std::vector<std::pair<unsigned, unsigned>> { { 1, 0 }, { 0, 0 }, { 0, 2 } }));

    // The pane opened from elsewhere: the editor sets state 1, and the next click closes it.
    advanced.setState (1, false);
    advanced.mouseDown (widget_test::mouseAt (advanced, { 20, 20 }));
    EXPECT_EQ (clicks.back(), (std::pair<unsigned, unsigned> { 0, 0 }));
}

TEST_F (TaskButtonsTest, ClicksBetweenTheButtonsGoThrough)
{
    // Both start as the opposite of the expected answer, so a call that wrote nothing would fail
    // the test.
    bool self = true, children = false;
    column->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

TEST_F (TaskButtonsTest, MakeButtonOnlyForNewElementIds)
{
    auto* before = &column->getButton (2);
    column->makeButton (2);
    EXPECT_EQ (&column->getButton (2), before) << "an id already held keeps its button";
    EXPECT_EQ (column->getNumChildComponents(), 3);
    column->makeButton (1);
    EXPECT_FALSE (column->hasButton (1)) << "element 1 lies in the column but is no task button";
    EXPECT_THROW (column->makeButton (21), std::out_of_range) << "21 has no element";
}

TEST_F (TaskButtonsTest, ThemeChangeLeavesThemWhite)
{
    lookAndFeel->lookAndFeel.setColourScheme (1);
    column->sendLookAndFeelChange();
    for (auto& [id, button] : column->buttons)
        EXPECT_EQ (run (*button).style.colour, 0xFFFFFFFFu) << id;
}

TEST_F (TaskButtonsTest, UpdateReturnsFalse)
{
    // Even a pop just started on a child, together with the force flag, does not make the column
    // itself report a change.
    column->getButton (0).setState (1, true);
    EXPECT_FALSE (column->update (true));
}

TEST_F (TaskButtonsTest, ScreenshotsInBothThemes)
{
    for (const int scheme : { 0, 1 })
    {
        lookAndFeel->lookAndFeel.setColourScheme (scheme);
        column->sendLookAndFeelChange();
        // The column sits on the editor's teal sidebar artwork; a flat stand-in here.
        const uint32_t sidebar = scheme == 1 ? 0xFF0E3B40 : 0xFF1F7A84;
        const float scale = 2.0f;
        // The raster holds device pixels: 62 x 346 at scale 2 is 124 x 692.
        widget_test::Frame frame;
        frame.raster = std::make_unique<skia_test::Raster> (62 * 2, 346 * 2);
        auto* canvas = frame.raster->canvas();
        canvas->clear (sidebar);
        canvas->scale (scale, scale);
        for (auto& [id, button] : column->buttons)
        {
            button->update (true);
            const auto layer = widget_test::paintToRaster (*button, scale, 0x00000000);
            canvas->save();
            canvas->translate ((float) button->getX(), (float) button->getY());
            // The layer is already painted at scale 2 and the canvas is scaled by 2 as well, so
            // this cancels the second scaling and the pixels land one to one. The translation
            // before it is in unscaled units: x = 11 becomes pixel 22.
            canvas->scale (1.0f / scale, 1.0f / scale);
            layer.raster->surface()->draw (canvas, 0, 0);
            canvas->restore();
        }
        widget_test::Sheet sheet (62 * 2, 346 * 2, Colour (sidebar));
        sheet.place (frame, 0, 0);
        EXPECT_FALSE (sheet.write (scheme == 1 ? "task_buttons_dark" : "task_buttons_light").empty());
    }
}

} // namespace
} // namespace juce
