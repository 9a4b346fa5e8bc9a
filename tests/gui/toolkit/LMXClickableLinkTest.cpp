// The clickable link: clicks open its address through the opener (injected here), the pointing
// hand, and what its painter shapes and draws.

#include "gui/toolkit/LMXClickableLink.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace juce;
using widget_test::mouseAt;

namespace
{
class ClickableLinkTest : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        // A skipped test leaves link null. GoogleTest does not run the body after a skip in SetUp,
        // so the tests use link without checking it.
        if (IsSkipped())
            return;
        link = std::make_unique<LMXClickableLink>();
        link->setBounds (0, 0, 60, 30);
        // Each opened address is kept as text and the list is not cleared between clicks, so a
        // test can check both how many openings happened and in what order. The false leaves any
        // query parameters out of the text.
        link->setOpener ([this] (const URL& url) { opened.push_back (url.toString (false)); });
    }

    std::unique_ptr<LMXClickableLink> link;
    std::vector<String> opened;
};

TEST_F (ClickableLinkTest, aLinkWithoutAnAddressOpensNothing)
{
    link->mouseDown (mouseAt (*link, { 10, 10 }));
    EXPECT_TRUE (opened.empty());

    // The text is set but the address stays empty, so it is the address that decides whether a
    // click opens anything.
    link->setLink ("?", "");
    link->mouseDown (mouseAt (*link, { 10, 10 }));
    EXPECT_TRUE (opened.empty());
}

TEST_F (ClickableLinkTest, everyClickOpensTheAddressWhateverTheButton)
{
    link->setLink ("?", "https://www.example.com/help/presets");
    const int buttons[] = {
        ModifierKeys::leftButtonModifier,
        ModifierKeys::rightButtonModifier,
        ModifierKeys::middleButtonModifier,
        ModifierKeys::leftButtonModifier | ModifierKeys::altModifier | ModifierKeys::ctrlModifier,
    };
    // Only mouseDown is sent, with no matching mouseUp: the press alone must open the address.
    // Four presses must therefore give exactly four entries.
    for (int mods : buttons)
        link->mouseDown (mouseAt (*link, { 10, 10 }, ModifierKeys (mods)));

    ASSERT_EQ (opened.size(), 4u);
    for (const auto& address : opened)
        EXPECT_EQ (address, "https://www.example.com/help/presets");
}

TEST_F (ClickableLinkTest, thePointerBecomesAHandOverTheLink)
{
    link->mouseMove (mouseAt (*link, { 10, 10 }));
    EXPECT_EQ (link->getMouseCursor(), MouseCursor (MouseCursor::PointingHandCursor));
}

TEST_F (ClickableLinkTest, nothingIsShapedUntilTheLinkIsSetAndThenOnlyTheLatestText)
{
    // Each call to texts() paints a fresh frame, so calling it also makes the painter shape
    // whatever is pending.
    auto texts = [&] { return widget_test::drawsOf (widget_test::recordFrame (*link, 0), SkDrawCall::Kind::kDrawTextBlob); };
    EXPECT_TRUE (texts().empty());
    EXPECT_TRUE (link->painter->layout.text.empty());

    // The flag is cleared by hand so that finding it true afterwards can only be the work of
    // setLink.
    link->scaffold->dirty.store (false);
    link->setLink ("first", "https://www.example.com/1");
    EXPECT_TRUE (link->scaffold->dirty.load()) << "a new link asks for a paint";
    // No frame is painted between the two setLink calls, so "first" must never reach the canvas:
    // the next frame holds one text, the second one.
    link->setLink ("?", "https://www.example.com/2");
    EXPECT_EQ (texts().size(), 1u);
    EXPECT_EQ (link->painter->layout.text, "?");
    EXPECT_EQ (link->getURL().toString (false), "https://www.example.com/2");
    // Painting has taken up the new text, so the painter's pending flag must be down again.
    EXPECT_FALSE (link->painter->changed.load());
}

TEST_F (ClickableLinkTest, theTextIsCentredAboveAFaintUnderline)
{
    link->setLink ("Help", "https://www.example.com/help");
    const auto calls = widget_test::recordFrame (*link, 0);

    const auto texts = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawTextBlob);
    ASSERT_EQ (texts.size(), 1u);
    const auto bounds = link->painter->layout.bounds; // shaped at the origin, on the baseline
    EXPECT_EQ (texts[0].paint.getColor(), 0xFFFFFFFFu);
    // The link is 60 wide, so its middle is 30: a text 28 wide would start at 30 - 14 = 16.
    EXPECT_NEAR (texts[0].origin.x() + bounds.width() / 2, 30.0f, 0.01f) << "centred across";
    // The middle of the 30 high link is 15, raised by 2 to 13. A text 10 high would have its
    // baseline at 13 + 5 = 18 and the underline at 21.
    EXPECT_NEAR (texts[0].origin.y() - bounds.height() / 2, 15.0f - 2.0f, 0.01f) << "centred down, 2 units up";

    const auto lines = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawLine);
    ASSERT_EQ (lines.size(), 1u);
    ASSERT_EQ (lines[0].points.size(), 2u);
    EXPECT_EQ (lines[0].paint.getColor(), 0x55FFFFFFu);
    EXPECT_FLOAT_EQ (lines[0].paint.getStrokeWidth(), 2.0f);
    EXPECT_TRUE (lines[0].paint.isAntiAlias());
    EXPECT_NEAR (lines[0].points[0].x(), texts[0].origin.x(), 0.01f);
    EXPECT_NEAR (lines[0].points[1].x(), texts[0].origin.x() + bounds.width(), 0.01f);
    EXPECT_NEAR (lines[0].points[0].y(), texts[0].origin.y() + 3.0f, 0.01f) << "3 units under the baseline";
    EXPECT_EQ (lines[0].points[0].y(), lines[0].points[1].y());
}
} // namespace

namespace
{
// The render thread shapes the link's text while the message thread sets new links and shapes
// text of its own: run under TSan.
TEST_F (ClickableLinkTest, theRenderThreadShapesWhileTheMessageThreadSetsLinks)
{
    // This runs before the render thread exists, so it cannot overlap with a paint.
    widget_test::applyNode (*link, 0);
    std::atomic<bool> stop { false };
    std::atomic<int> frames { 0 };
    std::thread renderThread ([&] {
        skia_test::Raster raster (60, 30);
        while (! stop.load())
        {
            widget_test::paintFrame (*link, raster.canvas());
            frames.fetch_add (1);
        }
    });

    const LMXTextStyle style (0, 0xFFFFFFFFu, 1, 0xFF111111u, 0, 14.0f);
    for (int i = 0; i < 200; ++i)
    {
        link->setLink (std::to_string (i), "https://www.example.com/" + std::to_string (i));
        // The layout is local to this thread, so what the two threads can contend for is the link
        // itself and whatever shapeText shares between calls.
        LMXTextLayout layout;
        shapeText (layout, "message " + std::to_string (i), style, { 0, 0 });
    }

    // One more frame is not enough, because it may have begun before the last setLink. With seen
    // at 57, frame 58 can be under way already, but frame 59 must start after the final link was
    // set.
    const int seen = frames.load();
    while (frames.load() < seen + 2)
        std::this_thread::yield();
    // The flag has to go up before the join, or the loop would not end. The join must come before
    // the locals go out of scope, since the thread holds them by reference.
    stop.store (true);
    renderThread.join();
    EXPECT_GT (frames.load(), 0);
}
} // namespace
