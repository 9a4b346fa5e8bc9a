/*
 * Checks a modal viewer that shows one content component at a time over a backdrop with a dismiss
 * button. The fixture builds a fresh viewer for each test and counts its dismissed signal; tests
 * then call present with a content, settings and a flag for the advanced pane, and examine key
 * routing, bounds, focus and painted pixels. Dismissing only raises the signal, while close
 * empties the viewer. Content that is replaced or closed moves to a retired list and lives until
 * the message loop turns, so lifetime tests hold weak pointers and dispatch pending messages by
 * hand.
 */
#include <gtest/gtest.h>

#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXFontId.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXModalViewer.h"
#include "gui/toolkit/LMXParagraph.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXTextBlock.h"
#include "gui/toolkit/LMXTextButton.h"
#include "gui/toolkit/LMXTextButtonRow.h"

#include "WidgetTestSupport.h"

namespace juce
{
namespace
{

/** A content that records the keys it was offered and answers as told. */
struct RecordingContent : Component
{
    // Records the key before answering, so a test can tell a key that was refused from one that
    // did not arrive.
    bool keyPressed (const KeyPress& key) override
    {
        keys.push_back (key.getKeyCode());
        return answer;
    }
    std::vector<int> keys;
    bool answer = true;
};

class ModalViewerTest : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before a component is created.
        if (IsSkipped())
            return;
        viewer = std::make_unique<LMXModalViewer>();
        // The counter is the only reaction to the signal. Nothing here closes the viewer, so a
        // modal remains open after a dismissal unless the test itself calls close.
        viewer->dismissed.connect ([this] { ++dismissals; });
    }

    static LMXModalViewer::ModalSettings settings (bool dismissable)
    {
        LMXModalViewer::ModalSettings s;
        s.dismissable = dismissable;
        return s;
    }

    // Declared before the viewer, so it is created first and released last: members are destroyed
    // in reverse order, and the look and feel outlives the component.
    std::shared_ptr<LMXLookAndFeelWrapper> lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get();
    std::unique_ptr<LMXModalViewer> viewer;
    int dismissals = 0;
};

//==============================================================================
TEST_F (ModalViewerTest, EscapeOnAModalThatIsNotDismissableGoesToTheContent)
{
    auto content = std::make_shared<RecordingContent>();
    viewer->present (content, settings (false), false);

    EXPECT_TRUE (viewer->keyPressed (KeyPress (KeyPress::escapeKey)));
    // Comparing the whole vector also proves that the key was delivered exactly once.
    EXPECT_EQ (content->keys, std::vector<int> { KeyPress::escapeKey });
    EXPECT_EQ (dismissals, 0);
    EXPECT_TRUE (viewer->isOpen()) << "the modal stays";

    content->answer = false;
    EXPECT_FALSE (viewer->keyPressed (KeyPress ('a'))) << "the content's answer is the viewer's";
}

TEST_F (ModalViewerTest, EscapeOnADismissableModalDismissesOnceAndIsConsumed)
{
    auto content = std::make_shared<RecordingContent>();
    viewer->present (content, settings (true), false);

    EXPECT_TRUE (viewer->keyPressed (KeyPress (KeyPress::escapeKey)));
    EXPECT_EQ (dismissals, 1);
    EXPECT_TRUE (content->keys.empty()) << "consumed";

    // The signal has been raised but the viewer still holds its content, so Return arrives there
    // and the count stays at 1.
    EXPECT_TRUE (viewer->keyPressed (KeyPress (KeyPress::returnKey)));
    EXPECT_EQ (content->keys, std::vector<int> { KeyPress::returnKey }) << "other keys still reach the content";
    EXPECT_EQ (dismissals, 1);
}

TEST_F (ModalViewerTest, WithoutContentKeysAreNotTaken)
{
    // There is no component to pass the key to and the settings do not allow dismissal, so both
    // keys are reported as not handled and are left for others.
    viewer->present (nullptr, settings (false), false);
    EXPECT_FALSE (viewer->keyPressed (KeyPress (KeyPress::escapeKey)));
    EXPECT_FALSE (viewer->keyPressed (KeyPress ('x')));
}

TEST_F (ModalViewerTest, DismissButtonDoesWhatEscapeDoes)
{
    viewer->present (std::make_shared<RecordingContent>(), settings (true), false);
    auto& button = *viewer->getDismissButton();
    ASSERT_EQ (button.getParentComponent(), viewer.get());
    EXPECT_TRUE (button.isVisible());
    EXPECT_EQ (button.getTooltipText(), "Dismiss");

    // The point (14, 14) is the middle of the 28 by 28 button, in the button's own coordinates.
    button.mouseDown (widget_test::mouseAt (button, { 14, 14 }));
    EXPECT_EQ (dismissals, 1);
}

TEST_F (ModalViewerTest, DismissButtonOnlyOnDismissableModals)
{
    viewer->present (std::make_shared<RecordingContent>(), settings (false), false);
    // The button object exists for every modal; what changes is whether it is attached. The single
    // child counted below is therefore the content.
    EXPECT_EQ (viewer->getDismissButton()->getParentComponent(), nullptr);
    EXPECT_EQ (viewer->getNumChildComponents(), 1);
}

TEST_F (ModalViewerTest, GeometryFollowsTheAdvancedPane)
{
    // The open pane adds 120 to the width. The button sits 4 from the top and right edges: 622 -
    // 28 - 4 = 590, and 502 - 28 - 4 = 470.
    struct Case { bool paneOpen; Rectangle<int> viewer, button; };
    const Case cases[] = {
        { true, { 0, 0, 622, 346 }, { 590, 4, 28, 28 } },
        { false, { 0, 0, 502, 346 }, { 470, 4, 28, 28 } },
    };
    // One viewer serves both cases, so the second one also checks that presenting shrinks it from
    // 622 to 502.
    for (const auto& c : cases)
    {
        auto content = std::make_shared<RecordingContent>();
        viewer->present (content, settings (true), c.paneOpen);
        EXPECT_EQ (viewer->getBounds(), c.viewer) << c.paneOpen;
        EXPECT_EQ (viewer->getDismissButton()->getBounds(), c.button) << c.paneOpen;
        EXPECT_EQ (content->getBounds(), Rectangle<int> (0, 0, c.viewer.getWidth(), 346)) << "the content covers it";
        EXPECT_TRUE (viewer->isVisible());
        EXPECT_TRUE (viewer->isOpen());
    }

    // The next modal of the same size covers the viewer too.
    auto next = std::make_shared<RecordingContent>();
    // The viewer is already 502 by 346, and JUCE calls resized only when the size changes. New
    // content must get its bounds without relying on that call.
    viewer->present (next, settings (false), false);
    EXPECT_EQ (next->getBounds(), Rectangle<int> (0, 0, 502, 346));

    // Without content the dismiss button, then the first child, keeps its corner, also when
    // the viewer is resized.
    for (const auto& c : cases)
    {
        viewer->present (nullptr, settings (true), c.paneOpen);
        EXPECT_EQ (viewer->getDismissButton()->getBounds(), c.button) << "no content, pane open " << c.paneOpen;
    }
    viewer->setSize (600, 300);
    // The corner comes from the pane state last presented, not from the current width: at width
    // 600 the same margin would give 568, yet 470 is expected.
    EXPECT_EQ (viewer->getDismissButton()->getBounds(), cases[1].button);
}

TEST_F (ModalViewerTest, SecondModalRetiresTheFirstUntilTheLoopTurns)
{
    auto first = std::make_shared<RecordingContent>();
    std::weak_ptr<RecordingContent> watch = first;
    // Moving the pointer in leaves the test with only the weak one, so expiry shows when the
    // viewer lets go.
    viewer->present (std::move (first), settings (true), false);

    viewer->present (std::make_shared<RecordingContent>(), settings (false), false);
    EXPECT_FALSE (watch.expired()) << "still alive right after it was replaced";
    // Each present retires what was held before it, even a null content: the first call retires
    // the empty slot, the second the first content.
    EXPECT_EQ (viewer->getNumRetiredContents(), 2u) << "the first content (and the empty slot before it)";

    qvr_test::dispatchPendingMessages();
    EXPECT_TRUE (watch.expired()) << "released once the message loop turned";
    EXPECT_EQ (viewer->getNumRetiredContents(), 0u);
}

/** A content that closes the modal from inside its own key handler, then keeps working. */
struct SelfClosingContent : Component
{
    explicit SelfClosingContent (LMXModalViewer& v) : viewer (v) {}
    bool keyPressed (const KeyPress&) override
    {
        // The viewer drops its reference here while this method is still running. Only the retired
        // list keeps the object alive for the next two statements.
        viewer.close();
        handled = getName() + " closed"; // touches this object after the close
        return true;
    }
    LMXModalViewer& viewer;
    String handled;
};

TEST_F (ModalViewerTest, ContentMayCloseTheModalFromItsOwnHandler)
{
    auto content = std::make_shared<SelfClosingContent> (*viewer);
    content->setName ("dialog");
    std::weak_ptr<SelfClosingContent> watch = content;
    viewer->present (std::move (content), settings (false), false);

    EXPECT_TRUE (viewer->keyPressed (KeyPress ('s')));
    // Must be an ASSERT: the next line dereferences the result of lock, which is null once the
    // content has been released.
    ASSERT_FALSE (watch.expired());
    EXPECT_EQ (watch.lock()->handled, "dialog closed");
    qvr_test::dispatchPendingMessages();
    EXPECT_TRUE (watch.expired());
}

TEST_F (ModalViewerTest, AfterClosingNothingIsHeld)
{
    // A keyed value is set besides the dismissable flag, so the comparisons below cover the map as
    // well: it has to be kept by present and gone after close.
    LMXModalViewer::ModalSettings s = settings (true);
    s.set (3, "My Preset");
    EXPECT_EQ (s.keyedValues.at (3), var ("My Preset"));

    viewer->present (std::make_shared<RecordingContent>(), s, true);
    EXPECT_EQ (viewer->getSettings(), s);

    viewer->close();
    EXPECT_EQ (viewer->getContent(), nullptr);
    EXPECT_EQ (viewer->getSettings(), LMXModalViewer::ModalSettings {});
    EXPECT_FALSE (viewer->isOpen());
    EXPECT_FALSE (viewer->isVisible());
    EXPECT_EQ (viewer->getNumChildComponents(), 0);
    // The viewer's own list of children is kept apart from JUCE's child components, so both have
    // to be emptied.
    EXPECT_TRUE (viewer->children.empty());
    EXPECT_FALSE (viewer->keyPressed (KeyPress (KeyPress::escapeKey))) << "no longer dismissable";
}

TEST_F (ModalViewerTest, DestroyingTheViewerReleasesRetiredContent)
{
    auto content = std::make_shared<RecordingContent>();
    std::weak_ptr<RecordingContent> watch = content;
    viewer->present (std::move (content), settings (true), false);
    viewer->close();
    // The loop has not turned since close, so the content is still retired here. Destroying the
    // viewer has to release it at once instead of waiting for the update.
    viewer.reset();
    EXPECT_TRUE (watch.expired());
    qvr_test::dispatchPendingMessages(); // a pending update of the dead viewer must not run
}

TEST_F (ModalViewerTest, TakesClicksAndTheFocus)
{
    // A component can take the keyboard focus only while it is showing on the desktop, so the
    // viewer needs a real window here.
    widget_test::DesktopWindow window (622, 346);
    window.addAndMakeVisible (*viewer);
    auto content = std::make_shared<RecordingContent>();
    content->setWantsKeyboardFocus (true);
    viewer->present (content, settings (true), true);
    // Focus may arrive some time after the call, hence the polling with a limit instead of a
    // direct check.
    EXPECT_TRUE (qvr_test::waitUntil ([&] { return content->hasKeyboardFocus (false); }, 5.0));

    // With no content to receive it, the focus goes to the viewer itself, which keeps keys from
    // reaching what lies beneath.
    viewer->present (nullptr, settings (true), true);
    EXPECT_TRUE (qvr_test::waitUntil ([&] { return viewer->hasKeyboardFocus (false); }, 5.0));

    EXPECT_TRUE (viewer->hitTest (300, 200)) << "nothing beneath the backdrop is reachable";
    EXPECT_TRUE (viewer->getWantsKeyboardFocus());
    // The window is local and the viewer belongs to the fixture, so the two are separated before
    // the window goes out of scope.
    window.removeChildComponent (viewer.get());
}

//==============================================================================
// The backdrop

TEST_F (ModalViewerTest, BackdropReplacesWhatIsBeneathAtItsAlpha)
{
    viewer->setBounds (0, 0, 40, 30);
    EXPECT_FLOAT_EQ (viewer->painter->backdropAlpha.load(), 0.5f);

    viewer->present (nullptr, settings (false), false);
    EXPECT_FLOAT_EQ (viewer->painter->backdropAlpha.load(), 0.925f);
    // Presenting resized the viewer to the modal's size, so the small bounds are set again; the
    // pixel read below at (20, 15) is then its middle.
    viewer->setBounds (0, 0, 40, 30);

    const auto calls = widget_test::recordFrame (*viewer);
    const auto fills = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawColor);
    ASSERT_EQ (fills.size(), 1u);
    // The source mode overwrites colour and alpha. Ordinary blending over the opaque red would
    // leave alpha at 255 and red near 36 (17 from the backdrop plus 19 from the surface).
    EXPECT_EQ (fills[0].blendMode, SkBlendMode::kSrc);
    EXPECT_EQ (fills[0].color.toSkColor(), 0xEC124E54u) << "0.925 x 255 rounds to 236 (0xEC)";

    // Pixels: an opaque red surface becomes the backdrop, not a blend with the red.
    const auto frame = widget_test::paintToRaster (*viewer, 1.0f, 0xFFFF0000);
    const auto p = frame.raster->at (20, 15);
    EXPECT_EQ (p.a, 236);
    // Raster pixels are premultiplied: 18 x 236 / 255 gives 16 in integer arithmetic. The
    // tolerance of 1 allows for rounding in the rasteriser.
    EXPECT_NEAR (p.r, 0x12 * 236 / 255, 1) << "premultiplied backdrop, no red left";
    EXPECT_NEAR (p.g, 0x4E * 236 / 255, 1);
    EXPECT_NEAR (p.b, 0x54 * 236 / 255, 1);
}

TEST_F (ModalViewerTest, BackdropAlphaIsClampedAndRounded)
{
    viewer->setBounds (0, 0, 10, 10);
    struct Case { float alpha; uint32_t byte; };
    // 0.5 x 255 is 127.5 and must give 128, which tells rounding from truncation. The values -0.5
    // and 3.0 lie outside the range and must end at 0 and 255.
    for (const auto& c : { Case { -0.5f, 0 }, Case { 0.0f, 0 }, Case { 0.5f, 128 }, Case { 1.0f, 255 }, Case { 3.0f, 255 } })
    {
        viewer->painter->backdropAlpha.store (c.alpha);
        const auto fills = widget_test::drawsOf (widget_test::recordFrame (*viewer), SkDrawCall::Kind::kDrawColor);
        // One fill is expected even at alpha 0; the backdrop is not left out when it is fully
        // transparent.
        ASSERT_EQ (fills.size(), 1u);
        EXPECT_EQ (fills[0].color.toSkColor() >> 24, c.byte) << c.alpha;
    }
}

//==============================================================================
// Screenshot: a preset dialog on the backdrop over the editor, in both themes.

/** A preset dialog's look: a text block over the button row. */
struct SampleDialog : LMXMetaComponent
{
    SampleDialog()
    {
        addChild (text);
        addChild (row);
        text->paragraph = std::make_shared<LMXParagraph>();
        text->paragraph->reset (false);
        text->paragraph->addText ("Replace the preset \u201CWarm Lift\u201D with the current settings?", text->style);
        // The layout width equals the text block's width in resized, so the height measured there
        // matches the lines as drawn.
        text->paragraph->layout (260.0f);

        const char* labels[] = { "Replace", "Cancel" };
        // The labels are indexed by the row's own button count, so the row may have no more
        // buttons than there are labels.
        for (size_t i = 0; i < row->buttons.size(); ++i)
        {
            auto& b = *row->buttons[i];
            b.setText (labels[i], LMXTextStyle (LMXFontIds::textRegular, 0xFFFFFFFF, 1, 0xFF111111, 0, 14.0f), false);
            b.cyclesOnClick = false;
            // The first button gets an opaque fill and the other a white one at a fifth of full
            // alpha (0x33 is 51 of 255), so the backdrop shows through it.
            b.scaffold->setColour (0, i == 0 ? 0xFF1F7A84 : 0x33FFFFFF);
            b.scaffold->setColour (1, 0xB2FFFFFF);
            auto publish = b.painter->data.scopedPublish();
            publish.data->shape = LMXTextButton::roundedRectangle;
            publish.data->outline = true;
        }
    }

    void resized() override
    {
        // Read before the paragraph is moved out below; the row's position depends on it too.
        const auto textHeight = (int) std::ceil (text->paragraph->paragraph->getHeight());
        text->setBounds (getWidth() / 2 - 130, 120, 260, textHeight);
        text->setParagraph (std::move (text->paragraph));
        // Half of 166 is 83, which centres the row. Its top is 10 below the text, which starts at
        // 120 and is textHeight tall.
        row->setBounds (getWidth() / 2 - 83, 130 + textHeight, 166, 40);
    }

    std::shared_ptr<LMXTextBlock> text = std::make_shared<LMXTextBlock>();
    std::shared_ptr<LMXTextButtonRow> row = std::make_shared<LMXTextButtonRow>();
};

TEST_F (ModalViewerTest, ScreenshotsOfADialogInBothThemes)
{
    for (const int scheme : { 0, 1 })
    {
        lookAndFeel->lookAndFeel.setColourScheme (scheme);
        Component editor;
        editor.setSize (502, 346);
        editor.addAndMakeVisible (*viewer);
        viewer->present (std::make_shared<SampleDialog>(), settings (true), false);

        const float scale = 2.0f;
        // Twice the editor's size in pixels, matching the canvas scale, so the drawing below uses
        // editor coordinates.
        skia_test::Raster raster (502 * 2, 346 * 2);
        auto* canvas = raster.canvas();
        canvas->clear (scheme == 1 ? 0xFF2A2A2A : 0xFFF2F2F2);
        canvas->scale (scale, scale);
        // Stand-ins for the controls beneath, to show the backdrop's translucency.
        for (int i = 0; i < 6; ++i)
        {
            SkPaint knob;
            knob.setAntiAlias (true);
            knob.setColor (i % 2 == 0 ? 0xFFE07A2E : 0xFF2E8AE0);
            canvas->drawCircle (50.0f + 80.0f * (float) i, 70.0f, 26.0f, knob);
        }
        // Comes after the circles, so that the viewer and its dialog are laid over them.
        widget_test::compositeChildren (editor, canvas, scale);

        widget_test::Frame frame;
        frame.raster = std::make_unique<skia_test::Raster> (raster.width(), raster.height());
        // The frame owns its raster, so the finished picture is copied into a new one of the same
        // size.
        raster.surface()->draw (frame.raster->canvas(), 0, 0);
        // Only a non-empty result is required; the picture is not compared with a reference.
        EXPECT_FALSE (qvr_test::writeScreenshot (scheme == 1 ? "modal_dialog_dark" : "modal_dialog_light", frame.pixels()).empty());

        // The editor ends with this iteration while the viewer is used again, so the viewer is
        // detached first.
        editor.removeChildComponent (viewer.get());
        viewer->close();
    }
    // The look and feel is a shared instance, so the last scheme of the loop must not carry over
    // to its other users.
    lookAndFeel->lookAndFeel.setColourScheme (0);
}

} // namespace
} // namespace juce
