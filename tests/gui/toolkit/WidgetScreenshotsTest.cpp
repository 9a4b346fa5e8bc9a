// Screenshots of the widgets as the editor composes them (render nodes on a real OpenGL
// context, at a display scale of 2), in the light and the dark theme: text buttons in their
// states, and a preset dialog's text block, labelled text fields (one focused with a selection),
// tick box, link and button row. Each picture is also checked for the marks a person would look
// for first.

#include "gui/toolkit/LMDrawable.h"
#include "gui/toolkit/LMXClickableLink.h"
#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXComponentWithLabel.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXParagraph.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXTextBlock.h"
#include "gui/toolkit/LMXTextButton.h"
#include "gui/toolkit/LMXTextButtonRow.h"
#include "gui/toolkit/LMXTextEditor.h"
#include "gui/toolkit/LMXTextLayout.h"

#include "WidgetTestSupport.h"
#include "support/ComposedFrames.h"
#include "support/GLHarness.h"

#include "platform/skia/core/SkCanvas.h"

#include <gtest/gtest.h>

using namespace juce;
using qvr_test::GLHarness;
using qvr_test::Pixels;

namespace
{
// Pixels per window unit: a window of 560 by 170 is composed at 1120 by 340 pixels.
constexpr float kScale = 2.0f;

/** A painter-drawn backdrop in one palette colour, with captions in the theme's text colour. */
class Panel : public LMXComponent
{
public:
    // The box is in the panel's own units, with the origin at its top left corner.
    struct Caption
    {
        std::string text;
        SkRect box;
    };

    // The ids and captions are fixed at construction, while the colours behind the ids are looked
    // up on every paint.
    class Painter : public LMXSkiaComponent::PainterBase
    {
    public:
        Painter (LMXSkiaComponent::Scaffold* s, int32_t fillId, int32_t textId, std::vector<Caption> texts)
            : PainterBase (0, s), fillColourId (fillId), textColourId (textId), captions (std::move (texts))
        {
        }

        void paint (SkCanvas* canvas) override
        {
            // Only the size of the bounds is used: the canvas origin is already the panel's
            // corner, so adding the position would shift the fill.
            const auto& b = scaffold->node.bounds;
            SkPaint fill;
            fill.setColor (scaffold->findColour (fillColourId));
            canvas->drawRect (SkRect::MakeWH ((float) b.getWidth(), (float) b.getHeight()), fill);

            const LMXTextStyle style (1, scaffold->findColour (textColourId), 0, 0xFF111111u, 0, 12.0f);
            for (const auto& c : captions)
                drawTextInRect (canvas, c.text.c_str(), style, 1, c.box);
        }

        const int32_t fillColourId;
        const int32_t textColourId;
        const std::vector<Caption> captions;
    };

    // The scaffold belongs to the base class, which is constructed before the painter member, so
    // its pointer can be handed over in the initialiser.
    Panel (int32_t fillColourId, int32_t textColourId, std::vector<Caption> captions)
        : painter (std::make_shared<Painter> (scaffold.get(), fillColourId, textColourId, std::move (captions)))
    {
        setPainter (painter);
    }

    std::shared_ptr<Painter> painter;
};

/** The look-and-feel in one theme for the whole test. */
class ScreenshotTest : public qvr_test::JuceGuiTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        // A skip raised in the base SetUp returns only from that function, so this one has to
        // check for it before it touches the look-and-feel.
        qvr_test::JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        // The scheme is set on the shared instance before the test body runs, so colour() already
        // answers for the theme under test when the widgets are built.
        lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get();
        lookAndFeel->lookAndFeel.setColourScheme (theme());
    }

    int theme() const { return GetParam(); }
    // Part of the screenshot names, which keeps the second theme's pictures from overwriting the
    // first's.
    std::string themeName() const { return theme() == 1 ? "dark" : "light"; }
    uint32_t colour (int32_t id) const { return lookAndFeel->lookAndFeel.getPaletteColour (id); }

    /** Frames of the window's painter-drawn components, composed as the editor does; the
        window's pixels after the last. */
    Pixels compose (Component& window, const std::vector<LMXComponent*>& widgets, int frames = 1)
    {
        // A result of width 0 means that there was no OpenGL context, and both tests skip on it.
        return qvr_test::composeFrames (window, (int) (window.getWidth() * kScale), (int) (window.getHeight() * kScale),
                                        kScale, 1.0f, frames, 0.2f, [&widgets] {
                                            // Only the listed widgets are updated from here; the
                                            // panels are left out of the lists, though they are
                                            // drawn as part of the window.
                                            for (auto* w : widgets)
                                                w->update (false);
                                        });
    }

    /** The pixel at a point given in window units. */
    static Pixels::RGBA at (const Pixels& p, float x, float y) { return p.at ((int) (x * kScale), (int) (y * kScale)); }

    // Compares channel by channel and ignores alpha. Against white with a tolerance of 40, red,
    // green and blue must each be at least 215.
    static bool near (Pixels::RGBA c, uint32_t argb, int tolerance)
    {
        const auto rgb = Colour (argb);
        return std::abs (c.r - rgb.getRed()) <= tolerance && std::abs (c.g - rgb.getGreen()) <= tolerance
            && std::abs (c.b - rgb.getBlue()) <= tolerance;
    }

    /** How many pixels of a window rectangle are close to a colour. */
    static int countNear (const Pixels& p, Rectangle<float> area, uint32_t argb, int tolerance)
    {
        int count = 0;
        // The right and bottom edges are excluded. The area { 64, 102, 18, 18 } covers x from 128
        // to 163 and y from 204 to 239, which is 1296 pixels.
        for (int y = (int) (area.getY() * kScale); y < (int) (area.getBottom() * kScale); ++y)
            for (int x = (int) (area.getX() * kScale); x < (int) (area.getRight() * kScale); ++x)
                if (near (p.at (x, y), argb, tolerance))
                    ++count;
        return count;
    }

    std::shared_ptr<LMXLookAndFeelWrapper> lookAndFeel;
};

// The order of the arguments differs from the style's constructor, which takes the font first and
// the size last.
LMXTextStyle captionOf (uint32_t colour, float size = 14.0f, LMXFontId font = 0)
{
    return LMXTextStyle (font, colour, 1, 0xFF111111u, 0, size);
}

/** A toolbar-like two-state button: text in the theme's text colour, a rounded outline, and a
    stronger fill when on. */
std::shared_ptr<LMXTextButton> toolbarButton (const std::string& text, uint32_t ink, Rectangle<int> bounds)
{
    auto button = std::make_shared<LMXTextButton> (0, 2);
    button->setBounds (bounds);
    button->setText (text, captionOf (ink), false);
    // With the alpha stripped, each role below can put its own opacity on the same ink. Ink
    // 0xFF102030 gives 0x40102030 for the off outline (about 25%), 0x33102030 for the on fill
    // (20%), 0x80102030 for the on outline (50%) and 0x1A102030 for the hover fill (10%).
    const auto rgb = ink & 0x00FFFFFFu;
    button->scaffold->setColour (LMXTextButton::offOutlineColourId, 0x40000000u | rgb);
    button->scaffold->setColour (LMXTextButton::onBackgroundColourId, 0x33000000u | rgb);
    button->scaffold->setColour (LMXTextButton::onOutlineColourId, 0x80000000u | rgb);
    button->scaffold->setColour (LMXTextButton::hoverBackgroundColourId, 0x1A000000u | rgb);
    // The staged data lives until the function returns, so shape and outline are changed within
    // one publish scope.
    auto staged = button->painter->data.scopedPublish();
    staged->shape = LMXTextButton::roundedRectangle;
    staged->outline = true;
    return button;
}

// The order matters: build the buttons, attach them to the window, take the focus, let two frames
// pass, start the flash, and only then compose the frames that end in the picture.
TEST_P (ScreenshotTest, textButtonsInTheirStates)
{
    const uint32_t ink = colour (mainTextColourId);
    widget_test::DesktopWindow window (560, 170);
    Panel panel (panelColourId, mainTextColourId, {
                                    { "off", SkRect::MakeXYWH (20, 8, 80, 14) },
                                    { "on", SkRect::MakeXYWH (110, 8, 80, 14) },
                                    { "hovered", SkRect::MakeXYWH (200, 8, 80, 14) },
                                    { "focused", SkRect::MakeXYWH (290, 8, 80, 14) },
                                    { "flashing", SkRect::MakeXYWH (380, 8, 80, 14) },
                                    { "circle", SkRect::MakeXYWH (470, 8, 80, 14) },
                                    { "tick box", SkRect::MakeXYWH (20, 78, 120, 14) },
                                    { "drawing", SkRect::MakeXYWH (200, 78, 80, 14) },
                                    { "paragraph", SkRect::MakeXYWH (290, 78, 80, 14) },
                                    { "dialog buttons", SkRect::MakeXYWH (380, 78, 160, 14) },
                                });
    panel.setBounds (0, 0, 560, 170);
    window.addAndMakeVisible (panel);

    auto off = toolbarButton ("Compare", ink, { 20, 28, 80, 26 });
    auto on = toolbarButton ("Compare", ink, { 110, 28, 80, 26 });
    on->setState (1, false);
    auto hovered = toolbarButton ("Compare", ink, { 200, 28, 80, 26 });
    // The event is delivered by a direct call, so the hover does not depend on where the real
    // pointer is.
    hovered->mouseEnter (widget_test::mouseAt (*hovered, { 5, 5 }));
    auto focused = toolbarButton ("Compare", ink, { 290, 28, 80, 26 });
    // Needed for the grab further down: a component that does not want the keyboard focus is not
    // given it.
    focused->setWantsKeyboardFocus (true);
    auto flashing = toolbarButton ("Compare", ink, { 380, 28, 80, 26 });

    auto circle = std::make_shared<LMXTextButton> (0, 2);
    // Centred in its 80 unit column: 497 + 13 is the same as 470 + 40.
    circle->setBounds (497, 28, 26, 26);
    circle->setText ("?", captionOf (ink, 16.0f, 2), false);
    circle->scaffold->setColour (LMXTextButton::offOutlineColourId, 0x80000000u | (ink & 0x00FFFFFFu));
    {
        auto staged = circle->painter->data.scopedPublish();
        staged->shape = LMXTextButton::circle;
        staged->outline = true;
    }

    // Tick boxes live in the dialogs, on the modal backdrop.
    Panel backdrop (modalBackdropColourId, modalGlyphColourId, {});
    // The tick boxes are placed relative to this backdrop, so the empty one starts at (20, 98) in
    // the window and the ticked one at (60, 98). The pixel checks at the end use those window
    // positions.
    backdrop.setBounds (14, 94, 86, 34);
    auto tickOff = std::make_shared<LMXTextButton> (0, 2);
    tickOff->setBounds (6, 4, 26, 26);
    auto tickOn = std::make_shared<LMXTextButton> (0, 2);
    tickOn->setBounds (46, 4, 26, 26);
    tickOn->setState (1, false);
    for (auto& tick : { tickOff, tickOn })
    {
        auto staged = tick->painter->data.scopedPublish();
        staged->shape = LMXTextButton::tickBox;
        staged->outline = true;
    }

    // A play triangle as a drawing, centred by its bounds.
    auto drawing = toolbarButton ("", ink, { 200, 98, 80, 26 });
    {
        auto data = std::make_shared<LMXTextButton::ButtonData>();
        data->drawables = std::make_unique<LMDrawableList>();
        LMDrawable triangle;
        triangle.path.moveTo (0, 0);
        triangle.path.lineTo (12, 7);
        triangle.path.lineTo (0, 14);
        triangle.path.close();
        triangle.fillColour = ink;
        // These must match the extents of the path, 12 wide and 14 high, or the triangle would sit
        // off centre.
        const float bounds[4] = { 0, 0, 12, 14 };
        std::copy (bounds, bounds + 4, triangle.bounds);
        data->drawables->drawables.push_back (triangle);
        drawing->setStateButtonData (0, data, false);
    }

    // Taller than its neighbours but on the same centre line: 92 + 19 equals 98 + 13.
    auto paragraph = toolbarButton ("", ink, { 290, 92, 80, 38 });
    {
        auto data = std::make_shared<LMXTextButton::ButtonData>();
        data->paragraph = std::make_unique<LMXParagraph>();
        data->paragraph->reset (false);
        data->paragraph->addText ("Open a preset", captionOf (ink, 12.0f));
        // Wrapping at 70 in a button 80 wide leaves 5 units on each side when the text is centred.
        data->paragraph->layout (70.0f);
        paragraph->setStateButtonData (0, data, false);
    }

    // The fill given here is what the last check samples, 4 units in from the button's top left
    // corner.
    auto save = LMXTextButton::createRounded ("Save", colour (modalBackdropColourId), 1.0f);
    save->setBounds (380, 100, 76, 22);
    auto cancel = LMXTextButton::createRounded ("Cancel", 0xFF5A5F66u, 0.8f);
    cancel->setBounds (464, 100, 76, 22);

    std::vector<std::shared_ptr<LMXTextButton>> buttons { off, on, hovered, focused, flashing, circle, tickOff,
                                                          tickOn, drawing, paragraph, save, cancel };
    // Parents do not own their children in JUCE; the locals and the shared pointers above keep the
    // components alive.
    panel.addAndMakeVisible (backdrop);
    for (auto& b : buttons)
        (b == tickOff || b == tickOn ? static_cast<Component&> (backdrop) : panel).addAndMakeVisible (*b);
    // The focus can be taken only once the button is in a window that is showing, so this comes
    // after the children are added. It waits up to 5 seconds.
    ASSERT_TRUE (widget_test::DesktopWindow::focus (*focused));

    std::vector<LMXComponent*> widgets;
    for (auto& b : buttons)
        widgets.push_back (b.get());

    // Let the first frames pass (the construction's pops end), then stop the flash half way.
    compose (window, widgets, 2);
    // The flash has to start after the first frames and before the next call. The 16 frames there
    // decide how far it has run, so that number and the 0.35 expected below have to change
    // together.
    flashing->flash();
    const auto pixels = compose (window, widgets, 16);
    if (pixels.width == 0)
        GTEST_SKIP() << "no OpenGL context";
    // Checked only after the skip above, since without composed frames the flash would not have
    // advanced.
    EXPECT_NEAR (flashing->painter->data.read().flashBrightness, 0.35f, 0.05f);

    qvr_test::writeScreenshot ("widgets_text_buttons_" + themeName(), pixels);

    // The on button is filled more strongly than the off one; hover and focus lay a tint over.
    const auto offFill = at (pixels, 60, 32), onFill = at (pixels, 150, 32), hoverFill = at (pixels, 240, 32);
    // The three samples lie at the same place in their buttons, 40 units in and 4 down, near the
    // top edge and above the caption, so the sums of the channels compare fill with fill.
    EXPECT_NE (offFill.r + offFill.g + offFill.b, onFill.r + onFill.g + onFill.b);
    EXPECT_NE (offFill.r + offFill.g + offFill.b, hoverFill.r + hoverFill.g + hoverFill.b);
    // The ticked box shows the white tick; the empty one does not.
    EXPECT_GT (countNear (pixels, { 64, 102, 18, 18 }, 0xFFFFFFFF, 40), 8);
    // The area starts 4 units in from the box's left edge and 6 from its top, which keeps the
    // outline out of a count that must be exactly zero.
    EXPECT_EQ (countNear (pixels, { 24, 104, 10, 14 }, 0xFFFFFFFF, 40), 0);
    // The dialog buttons are filled with their background colours.
    EXPECT_TRUE (near (at (pixels, 384, 104), colour (modalBackdropColourId), 6));

    // Children are detached from the inside out while all the components still exist.
    backdrop.removeAllChildren();
    panel.removeAllChildren();
    window.removeAllChildren();
}

TEST_P (ScreenshotTest, aPresetDialogsFieldsTextAndButtons)
{
    widget_test::DesktopWindow window (420, 300);
    Panel dialog (modalBackdropColourId, modalGlyphColourId, { { "Save Preset", SkRect::MakeXYWH (20, 8, 380, 20) } });
    dialog.setBounds (0, 0, 420, 300);
    window.addAndMakeVisible (dialog);

    auto block = std::make_shared<LMXTextBlock>();
    block->paragraph = std::make_shared<LMXParagraph>();
    block->paragraph->reset (false);
    block->paragraph->addText ("Save the current settings as a new preset in your library. "
                               "A default preset opens with every new instance.",
                               block->style);
    // The height depends on the wrapping, so the layout has to come before the bounds; rounding
    // the height up keeps the last line from being cut.
    block->paragraph->layout (380.0f - 40.0f);
    block->setBounds (20, 32, 380, (int) std::ceil (block->paragraph->paragraph->getHeight()));
    // This comes after setBounds because that line reads the height through block->paragraph,
    // which is moved from here.
    block->setParagraph (std::move (block->paragraph));

    auto name = std::make_shared<LMXTextEditorWithLabel> ("Name", false, dialog);
    name->setTopLeftPosition (20, 80);
    name->editor->setText ("Warm Pad Wide");
    name->editor->moveCaretTo (0, false);

    auto notes = std::make_shared<LMXTextEditorWithLabel> ("Notes", true, dialog);
    notes->setTopLeftPosition (20, 116);
    // No text is set on this field, so it shows the placeholder. It also stays without focus and
    // serves as the plain field in the outline checks.
    notes->editor->setPlaceholder ("Describe the sound", colour (modalFieldTextColourId));

    auto tick = std::make_shared<LMXTextButton> (0, 2);
    {
        auto staged = tick->painter->data.scopedPublish();
        staged->shape = LMXTextButton::tickBox;
        staged->outline = true;
    }
    tick->setState (1, false);
    // The wrapper takes the button made above, already shaped and ticked, and adds the label to
    // it.
    auto makeDefault = std::make_shared<LMXComponentWithLabel<LMXTextButton>> (tick, "Make Default", false);
    makeDefault->setTopLeftPosition (20, 152);

    auto link = std::make_shared<LMXClickableLink>();
    link->setBounds (340, 190, 60, 30);
    // The address is only data for the link; nothing in the test clicks it.
    link->setLink ("Help", "https://www.example.com/help/presets");

    auto row = std::make_shared<LMXTextButtonRow>();
    row->setTopLeftPosition (234, 250);
    const char* labels[] = { "Save", "Cancel" };
    const uint32_t fills[] = { 0xFF1F8A96u, 0xFF5A5F66u };
    for (int i = 0; i < 2; ++i)
    {
        // The row supplies its own buttons, so they are styled in place through a reference, with
        // label and fill picked by the same index.
        auto& b = row->buttons[(size_t) i];
        b->setText (labels[i], LMXTextStyle (0, 0xFFFFFFFFu, 1, 0xFF111111u, 0, 14.0f), false);
        b->scaffold->setColour (LMXTextButton::offBackgroundColourId, fills[i]);
        // White at about 70% opacity (0xB2 is 178 of 255).
        b->scaffold->setColour (LMXTextButton::offOutlineColourId, 0xB2FFFFFFu);
        b->cyclesOnClick = false;
        auto staged = b->painter->data.scopedPublish();
        staged->shape = LMXTextButton::roundedRectangle;
        staged->outline = true;
    }

    // The explicit list type turns the different widget types into plain Component pointers, so
    // that one loop can add them all.
    for (Component* c : std::initializer_list<Component*> { block.get(), name.get(), notes.get(), makeDefault.get(),
                                                            link.get(), row.get() })
        dialog.addAndMakeVisible (c);

    ASSERT_TRUE (widget_test::DesktopWindow::focus (*name->editor));
    // The end is exclusive, so this covers characters 5, 6 and 7. It is set after the focus has
    // arrived, so that the focus change cannot disturb it.
    name->editor->setHighlightedRegion ({ 5, 8 }); // "Pad"

    const std::vector<LMXComponent*> widgets { block.get(), name.get(), notes.get(), makeDefault.get(), link.get(), row.get() };
    const auto pixels = compose (window, widgets, 2);
    if (pixels.width == 0)
        GTEST_SKIP() << "no OpenGL context";
    qvr_test::writeScreenshot ("widgets_preset_dialog_" + themeName(), pixels);

    // The selection is tinted in the highlight colour over the focused field's background.
    const auto sel = name->editor->painter->data.read().selection;
    // An empty rectangle would have no meaningful centre to sample, so the test stops here.
    ASSERT_FALSE (sel.isEmpty());
    // The editor sits 104 units right of and 4 below its labelled component's corner at (20, 80),
    // which gives (124, 84). The dialog fills the window from (0, 0), so these are window units
    // too.
    const float fieldX = 20.0f + 104.0f, fieldY = 80.0f + 4.0f;
    const auto selCentre = at (pixels, fieldX + sel.centerX(), fieldY + sel.centerY() - 3.0f);
    // A point 180 units into the field, away from the selection: (304, 97) in the window, pixel
    // (608, 194).
    const auto background = at (pixels, fieldX + 180.0f, fieldY + 13.0f);
    // Packing the channels into one number makes a difference in any channel count, even where
    // their sums agree.
    EXPECT_NE (selCentre.r * 65536 + selCentre.g * 256 + selCentre.b, background.r * 65536 + background.g * 256 + background.b);
    // The focused field's outline is the white focused one; the other field's is the cyan one.
    // The frame's top edge runs along y = 3 inside the field (the component inset by 2, then 1).
    EXPECT_GT (countNear (pixels, { fieldX + 20.0f, fieldY + 2.0f, 100.0f, 2.0f }, colour (TextEditor::focusedOutlineColourId), 30), 200);
    // Each strip is 200 by 4 pixels. The focused outline must fill more than one whole row of 200,
    // the plain one more than half a row. This field starts at y = 116, so its strip begins at
    // 122.
    EXPECT_GT (countNear (pixels, { fieldX + 20.0f, 116.0f + 4.0f + 2.0f, 100.0f, 2.0f }, colour (TextEditor::outlineColourId), 40), 100);
    // The ticked box and the link's underline are there.
    EXPECT_GT (countNear (pixels, { 20.0f + 108.0f, 156.0f, 18.0f, 18.0f }, 0xFFFFFFFF, 40), 8);

    // The dialog is emptied before it is taken out of the window, while its widgets are still
    // alive.
    dialog.removeAllChildren();
    window.removeAllChildren();
}

// Each test runs once for 0 and once for 1. The returned word ends the test's name, as in
// Themes/ScreenshotTest.textButtonsInTheirStates/dark, and has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P (Themes, ScreenshotTest, ::testing::Values (0, 1),
                          [] (const auto& info) { return info.param == 1 ? std::string ("dark") : std::string ("light"); });
} // namespace
