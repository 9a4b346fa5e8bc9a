// Screenshots of the product's controls for a person to look at, in both themes at window
// scale 2 (written to <build>/test-output):
// - controls-{default,minimum,maximum}-{light,dark}.png: every control of the editor over the
//   editor's artwork, with every parameter at its default, its minimum or its maximum;
// - control-states-{light,dark}.png: each kind of control the product uses, in each state
//   (normal, hover, focused, locked, dimmed, inactive).
// The checks make sure no slider handle covers a scale label, a parameter label or a group
// label in those positions.
#include "ControlTestSupport.h"

#include <functional>
#include <map>

#include "gui/controls/LMXIndexedControl.h"
#include "gui/controls/LMXNumberControl.h"
#include "gui/controls/LMXSlider.h"
#include "gui/controls/LMXToggle.h"
#include "gui/toolkit/LMXFocusRingDrawing.h"
#include "gui/toolkit/LMXLayoutComponent.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXTextLayout.h"
#include "platform/skia/SkiaTestSupport.h"
#include "support/Screenshot.h"

using namespace juce;

namespace
{
    // Rasters are made this many times larger and their canvas is scaled to match, so the drawing
    // code keeps working in editor units: 622 x 346 units become 1244 x 692 pixels.
    constexpr float kScale = 2.0f;
    constexpr int kWidth = 622, kHeight = 346;
    // The value is passed on as the theme number to the look and feel, the controls and the
    // artwork; themeName() calls 1 dark and anything else light.
    constexpr int kThemes[] = { 0, 1 };

    const char* themeName (int theme) { return theme == 1 ? "dark" : "light"; }

    // Copies the raster channel by channel into a tightly packed array of four bytes per pixel. In
    // a 1244 pixel wide image, pixel (3, 2) starts at byte (2 * 1244 + 3) * 4 = 9964.
    qvr_test::Pixels pixelsOf (const skia_test::Raster& raster)
    {
        qvr_test::Pixels pixels;
        pixels.width = raster.width();
        pixels.height = raster.height();
        pixels.rgba.resize (size_t (pixels.width) * size_t (pixels.height) * 4);
        for (int y = 0; y < raster.height(); ++y)
            for (int x = 0; x < raster.width(); ++x)
                for (int i = 0; i < 4; ++i)
                    pixels.rgba[(size_t (y) * size_t (pixels.width) + size_t (x)) * 4 + size_t (i)] = raster.byte (x, y, i);
        return pixels;
    }

    /** The control the editor builds for a record. */
    std::unique_ptr<LMXControl> makeProductControl (LMXAudioParameter& parameter, uint32_t index)
    {
        const auto& record = kParameterInfoTable[index];
        switch (record.controlKind)
        {
            case kControlSlider: return std::make_unique<LMXSlider> (&parameter, index, 0, static_cast<uint32_t> (record.knobWidth));
            case kControlNumber: return std::make_unique<LMXNumberControl> (&parameter, index);
            case 7:
            case 8:              return std::make_unique<LMXToggle> (&parameter, index, record.valueRects);
            default:             return std::make_unique<LMXIndexedControl> (&parameter, index);
        }
    }

    class ControlSheet : public qvr_test::ControlTest
    {
    protected:
        void SetUp() override
        {
            ControlTest::SetUp();
            // A skip in the base SetUp() only returns from that function, so it has to be checked
            // again here. The processor does not exist in that case.
            if (IsSkipped())
                return;
            lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get();
        }

        void TearDown() override
        {
            // The controls were built with pointers to the processor's parameters, so they go
            // first, while the processor is still there. After a skipped SetUp() the vector is
            // simply empty.
            controls.clear();
            ControlTest::TearDown();
        }

        void buildControls (int theme)
        {
            lookAndFeel->lookAndFeel.setColourScheme (theme);
            // Without this the new controls would be appended behind the old ones, and
            // controls[index] would still reach those of the previous theme.
            controls.clear();
            for (uint32_t i = 0; i < 18; ++i)
                controls.push_back (buildControl (i, theme));
        }

        /** The control of one parameter as the editor places it, in the theme. */
        std::unique_ptr<LMXControl> buildControl (uint32_t index, int theme)
        {
            auto control = makeProductControl (parameter (index), index);
            const auto& b = kParameterInfoTable[index].bounds;
            // The component gets whole-number bounds, while drawControl() places the picture by
            // the record's own, unrounded bounds.
            control->setBounds (Rectangle<float> (b.x, b.y, b.width, b.height).toNearestInt());
            // The final 1 keeps the hover marks on; with 0 there, as the painter tests use it,
            // none are drawn.
            control->setLanguage ({ LMXLanguage::English, theme }, 1);
            return control;
        }

        void show (uint32_t index, float plain)
        {
            // Takes a plain value, such as a record's minimum, and stores it normalised. The
            // control is then told by hand, since no editor is running to do it, and it gets the
            // value read back from the parameter.
            parameter (index).setValue (LMXValueSteps::normalise (index, plain));
            controls[index]->setDisplayedValue (index, parameter (index).getValue());
        }

        /** Runs editor frames until every animation has settled. */
        void settle()
        {
            for (auto& control : controls)
                settle (*control);
        }

        static void settle (LMXControl& control)
        {
            skia_test::Raster scratch (700, 400);
            // The longest painter animation, 500 ms at 60 frames per second, takes 30 frames. The
            // other 15 leave room for the frame that marks the end and the update that signals it.
            // The scratch pixels are never read.
            for (int frame = 0; frame < 45; ++frame)
            {
                control.update (true);
                control.getPainter()->paint (scratch.canvas());
                control.getPainter()->advanceAnimations();
            }
        }

        static void drawLayout (SkCanvas* canvas, int theme)
        {
            // Both values of the flag are painted onto the same canvas, 1 over 0, because
            // buildControls() creates the controls of all 18 parameters regardless of it.
            for (const int advanced : { 0, 1 })
            {
                LMXLayoutComponent layout (LMXLanguage::English, theme, advanced);
                layout.setBounds (0, 0, kWidth, kHeight);
                layout.paintSkia (canvas);
            }
        }

        static void drawControl (SkCanvas* canvas, LMXControl& control, bool withFocusRing = false)
        {
            const auto& b = control.getInfo().bounds;
            // save() returns the depth before saving, so restoring to this count undoes the
            // translation and the clip together. Entering at depth 1 gives 1 here and a depth of 2
            // until the restore.
            const auto saveCount = canvas->save();
            canvas->translate (b.x, b.y);
            canvas->clipRect (SkRect::MakeWH (b.width, b.height));   // the control's own surface
            control.getPainter()->paint (canvas);
            if (withFocusRing)
            {
                // The ring layer lies 8 units outside the control on every side.
                canvas->restoreToCount (saveCount);
                // The clip to the control's bounds would cut the ring off, so it has been dropped
                // and a new state is opened. That state sits at the same depth as the first, so
                // the final restoreToCount() fits both paths.
                canvas->save();
                canvas->translate (b.x - LMXFocusRingDrawing::layerMargin, b.y - LMXFocusRingDrawing::layerMargin);
                // Starts at 0 on each call instead of following a running animation.
                float phase = 0.0f;
                LMXFocusRingDrawing::paint (*canvas, *control.getFocusRingData(), phase);
            }
            canvas->restoreToCount (saveCount);
        }

        std::string writeEditor (const std::string& name, int theme)
        {
            // The artwork goes down first and the controls follow in parameter order, so where two
            // overlap the higher index lies on top.
            skia_test::Raster raster (int (kWidth * kScale), int (kHeight * kScale));
            raster.canvas()->scale (kScale, kScale);
            drawLayout (raster.canvas(), theme);
            for (auto& control : controls)
                drawControl (raster.canvas(), *control);
            return qvr_test::writeScreenshot (name + "-" + themeName (theme), pixelsOf (raster));
        }

        /** Pixels of the texts a handle must never cover: every scale label, every parameter
            label and the group labels, in the editor's coordinates at scale 1. */
        skia_test::Raster textsToKeepClear (int theme)
        {
            // Has the same size and scale as the handle raster in coveredPixels(), which compares
            // the two pixel by pixel. Changing one without the other would break the comparison.
            skia_test::Raster raster (kWidth, kHeight);
            auto drawing = LMXSharedInstance<LMDrawingJSON>::get();
            const auto document = drawing->getDocument();
            const auto& key = themeKeyFor (theme);

            for (uint32_t i = 0; i < 18; ++i)
            {
                const auto& b = kParameterInfoTable[i].bounds;
                raster.canvas()->save();
                raster.canvas()->translate (b.x, b.y);
                // A parameter without such a node contributes no scale labels. An element without
                // a tag reads as an empty string and is passed over, and the space in " scale" is
                // part of the match, so a tag of just "scale" would not count.
                if (const auto* elements = findDrawingNode (*document, { "param-bgs", std::to_string (i) }))
                    for (const auto& element : *elements)
                        if (element.value ("tag", std::string()).find (" scale") != std::string::npos)
                            LMDrawable::fromElement (element, key).draw (raster.canvas());
                drawing->getParameterLabels (static_cast<int> (i), 0, theme).draw (raster.canvas());
                raster.canvas()->restore();
            }

            // Drawn after the per-control translation is undone, because the group labels are
            // placed in editor coordinates and not relative to a control.
            if (const auto* groups = findDrawingNode (*document, { "clump-labels", "en" }))
                LMDrawableList::fromJSON (*groups, key, {}).draw (raster.canvas());
            return raster;
        }

        /** Pixels where a slider's handle (body and text, no soft shadow) covers those texts. */
        int coveredPixels (LMXSlider& slider, const skia_test::Raster& texts)
        {
            skia_test::Raster handle (kWidth, kHeight);
            const auto& b = slider.getInfo().bounds;
            handle.canvas()->translate (b.x, b.y);
            auto& painter = slider.getControlPainter();
            // Draws from whatever the data mover holds now, so settle() has to run between show()
            // and this call for the handle to have come to rest.
            painter.paintControl (handle.canvas(), painter.dataMover.read());

            // A pixel counts when handle and text both reach alpha 128, about half opaque. A faint
            // antialiased edge of alpha 100 over solid text is therefore ignored, while 128 over
            // 128 counts.
            int covered = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    if (handle.alpha (x, y) >= 128 && texts.alpha (x, y) >= 128)
                        ++covered;
            return covered;
        }

        // Declared before the controls, so that it is destroyed after them.
        std::shared_ptr<LMXLookAndFeelWrapper> lookAndFeel;
        // Filled by buildControls() so that the position equals the parameter index, which show()
        // relies on. The state sheet leaves it empty and builds its controls one at a time.
        std::vector<std::unique_ptr<LMXControl>> controls;
    };
}

//==============================================================================
TEST_F (ControlSheet, EveryControlAtItsDefaultAndItsExtremesKeepsTheTextsClear)
{
    // Each function picks a plain value from a record, and the key becomes part of the file name
    // and of the failure message. The map runs in key order: default, maximum, minimum.
    const std::map<std::string, std::function<float (const LMXParameterInfo&)>> positions {
        { "default", [] (const LMXParameterInfo& r) { return r.defaultValue; } },
        { "minimum", [] (const LMXParameterInfo& r) { return r.minValue; } },
        { "maximum", [] (const LMXParameterInfo& r) { return r.maxValue; } },
    };

    for (const auto theme : kThemes)
    {
        buildControls (theme);
        // Made once per theme, since the labels do not depend on the parameter values.
        const auto texts = textsToKeepClear (theme);

        for (const auto& [name, valueOf] : positions)
        {
            for (uint32_t i = 0; i < 18; ++i)
                if (i != kParamResetMeters)   // a trigger: pressed only for a moment
                    show (i, valueOf (kParameterInfoTable[i]));
            // Has to come before both the screenshot and the cover check, or they would catch the
            // controls partway through their animations.
            settle();

            EXPECT_FALSE (writeEditor ("controls-" + name, theme).empty());

            for (auto& control : controls)
            {
                // Controls of other classes have no sliding handle and are left out of the check.
                if (auto* slider = dynamic_cast<LMXSlider*> (control.get()))
                {
                    EXPECT_EQ (coveredPixels (*slider, texts), 0)
                        << slider->getInfo().name << " at its " << name << " in the " << themeName (theme) << " theme";
                }
            }
        }
    }
}

TEST_F (ControlSheet, EachKindOfControlInEachState)
{
    // One control of each kind and look the product uses, each in a cell of the editor's artwork
    // around it, one column per state.
    const uint32_t kinds[] = { 2, 10, 5, 7, 1, 6, 12, 0, 13, 15, 11, 14, 16 };
    // These strings are the column captions and also select the branches below. Renaming one here
    // alone would quietly leave its column in the normal look.
    const char* const states[] = { "normal", "hover", "focused", "locked", "dimmed", "inactive" };
    constexpr float margin = 14, labelWidth = 130, headerHeight = 28;

    float cellWidth = 0;
    float sheetHeight = headerHeight;
    for (const auto index : kinds)
    {
        // Columns share the width of the widest control, while rows keep their own height. "Filter
        // Freq", at 190 x 68, asks for 190 + 28 = 218 of width and adds 68 + 28 = 96 to the
        // sheet's height.
        cellWidth = std::max (cellWidth, kParameterInfoTable[index].bounds.width + 2 * margin);
        sheetHeight += kParameterInfoTable[index].bounds.height + 2 * margin;
    }
    const float sheetWidth = labelWidth + cellWidth * float (std::size (states));

    for (const auto theme : kThemes)
    {
        const uint32_t page = theme == 1 ? 0xFF18191Bu : 0xFFDADDE0u;
        const uint32_t ink = theme == 1 ? 0xFFE8E8EAu : 0xFF1C1C1Eu;
        skia_test::Raster raster (int (sheetWidth * kScale), int (sheetHeight * kScale));
        auto* canvas = raster.canvas();
        canvas->scale (kScale, kScale);
        SkPaint background;
        background.setColor (page);
        canvas->drawRect (SkRect::MakeWH (sheetWidth, sheetHeight), background);

        const LMXTextStyle caption (LMXFontIds::textBold, ink, 0, 0, 0, 11.0f);
        for (std::size_t column = 0; column < std::size (states); ++column)
            drawTextInRect (canvas, states[column], caption, 1,
                            SkRect::MakeXYWH (labelWidth + cellWidth * float (column) + margin, 0, cellWidth, headerHeight));

        float top = headerHeight;
        for (const auto index : kinds)
        {
            const auto& b = kParameterInfoTable[index].bounds;
            const float rowHeight = b.height + 2 * margin;
            drawTextInRect (canvas, kParameterInfoTable[index].name, caption, 1, SkRect::MakeXYWH (8, top, labelWidth - 8, rowHeight));

            for (std::size_t column = 0; column < std::size (states); ++column)
            {
                // A fresh control per state; the sheet shows no other control.
                lookAndFeel->lookAndFeel.setColourScheme (theme);
                // Lives for one cell only, so a state set here cannot carry over to the next
                // column. No value is set, so the control shows its parameter as the new processor
                // holds it.
                const auto built = buildControl (index, theme);
                auto& control = *built;
                const std::string state = states[column];

                // "normal" and "focused" have no branch: the control takes no real keyboard focus,
                // and its ring comes from the flag passed to drawControl().
                if (state == "hover")
                    control.mouseEnter (qvr_test::mouseEvent (control, { 5, 5 }, {}, 1000));
                else if (state == "locked")
                    control.setLocked (true);
                else if (state == "dimmed")
                    control.setDimmed (true);
                else if (state == "inactive")
                {
                    // Marks one other parameter as blocking this control: 1 for control 0, and 0
                    // for the rest, so a control never blocks itself. The flag is set before
                    // updateInactiveState(), which works out the look.
                    control.blockedBy[index == 0 ? 1 : 0] = true;
                    control.updateInactiveState();
                }
                // Without this the states would be drawn as they begin to fade in: a hover mark
                // has an alpha of about 25 in its first frame and 166 at the end.
                settle (control);

                // The artwork around the control (its margin of the editor), then the control.
                const float left = labelWidth + cellWidth * float (column) + (cellWidth - b.width) / 2.0f;
                const float cellTop = top + margin;
                canvas->save();
                // The cell is trimmed by 1 unit on each side, which leaves a 2 unit strip of page
                // between rows. The 13 units that remain around the control still hold the ring
                // layer's 8.
                canvas->clipRect (SkRect::MakeXYWH (left - margin + 1, cellTop - margin + 1, b.width + 2 * margin - 2, rowHeight - 2));
                // Moves the editor so that the control's corner lands on (left, cellTop). The
                // artwork and the control are then drawn in their usual editor coordinates, and
                // the clip keeps just this cutout.
                canvas->translate (left - b.x, cellTop - b.y);
                drawLayout (canvas, theme);
                drawControl (canvas, control, state == "focused");
                canvas->restore();
            }
            // Uses the same height that was summed into sheetHeight, so the last row ends exactly
            // at the bottom of the sheet.
            top += rowHeight;
        }

        EXPECT_FALSE (qvr_test::writeScreenshot (std::string ("control-states-") + themeName (theme), pixelsOf (raster)).empty());
    }
}
