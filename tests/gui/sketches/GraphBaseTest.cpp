// The element base: its place from the sketch table, the hit test, the click that presses
// "Reset Meters", and the draw layers: which are rendered, in which order they are laid over
// the element's canvas, and what metering, hiding and the inactive look change.

#include <gtest/gtest.h>

#include "SketchTestSupport.h"
#include "platform/skia/core/SkCanvasRecorder.h"
#include "platform/skia/core/SkSurface.h"
#include "support/GuiTestSupport.h"

namespace
{
using namespace sketch_test;

/** A raster target of the element's size and a recorder on it. */
struct Target
{
    explicit Target (int w, int h) : surface (SkSurface::MakeRasterN32Premul (w, h)), recorder (surface->getCanvas()) {}

    // Reads a single pixel back without premultiplication, so a half-transparent red still reports
    // full red beside its reduced alpha. If the read fails, for instance at a point outside the
    // surface, rgba stays 0 and the result is transparent black.
    SkColor pixel (int x, int y)
    {
        uint32_t rgba = 0;
        surface->readPixels (SkImageInfo::Make (1, 1, kRGBA_8888_SkColorType, kUnpremul_SkAlphaType), &rgba, 4, x, y);
        // The pixel is requested as RGBA bytes in memory, so it is taken apart byte by byte;
        // shifting the integer would tie the result to the machine's byte order. SkColorSetARGB
        // wants alpha first, hence index 3 in front.
        const uint8_t* c = reinterpret_cast<const uint8_t*> (&rgba);
        return SkColorSetARGB (c[3], c[0], c[1], c[2]);
    }

    // Counts composited layer surfaces since the recorder was made or last cleared. Tests that
    // draw repeatedly either clear in between or expect a running total.
    int surfaceDraws() const { return recorder.count (SkDrawCall::Kind::kDrawSurface); }

    // Must stay declared before the recorder: members are initialised in declaration order, and
    // the recorder is built from this surface's canvas.
    sk_sp<SkSurface> surface;
    SkCanvasRecorder recorder;
};

/** Element 4 ("Sidebar", 54 x 64, no meter flag) with a red layer over the whole element and
    a blue layer over its left half. */
std::shared_ptr<TestElement> twoLayerSidebar (int& redDraws, int& blueDraws)
{
    // An empty colour list is passed, and the two layers come from the calls below. The lambdas
    // hold references to the caller's counters, which must outlive every drawing of the element.
    auto element = std::make_shared<TestElement> (4, false, std::vector<SkColor> {});
    element->setLayerDrawFunction (0, [&redDraws] (SkCanvas* canvas)
    {
        // Counted before the canvas is looked at, so the counter records calls of the draw
        // function and not painted rectangles.
        ++redDraws;
        if (canvas != nullptr)
        {
            SkPaint paint;
            paint.setColor (SK_ColorRED);
            canvas->drawRect (SkRect::MakeWH (54, 64), paint);
        }
    });
    element->setLayerDrawFunction (1, [&blueDraws] (SkCanvas* canvas)
    {
        ++blueDraws;
        if (canvas != nullptr)
        {
            SkPaint paint;
            paint.setColor (SK_ColorBLUE);
            canvas->drawRect (SkRect::MakeWH (27, 64), paint);
        }
    });
    return element;
}

//==============================================================================
TEST (GraphBase, TheElementTakesItsPlaceFromTheSketchTable)
{
    struct Case
    {
        int32_t number;
        bool inSidebar;
        bool meterLayers;
    };
    // Only the meters' numbers 1 to 3 give their layers the meter flag, and only 4 lies in the
    // sidebar. Two colours are passed so that the flag is checked on more than one layer.
    for (const Case& c : { Case { 0, false, false }, Case { 1, false, true }, Case { 2, false, true }, Case { 3, false, true },
                           Case { 4, true, false } })
    {
        TestElement element (c.number, false, { SK_ColorRED, SK_ColorBLUE });
        EXPECT_EQ (element.isInSidebarStrip(), c.inSidebar) << c.number;
        for (const auto& layer : element.getLayers())
            EXPECT_EQ (layer.meterLayer, c.meterLayers) << c.number;
    }

    try
    {
        // A plain try block is used because the message is compared too, to the letter and with
        // its two spaces. FAIL leaves the test if the constructor returns, so a missing exception
        // cannot pass unnoticed.
        TestElement unknown (9, false);
        FAIL() << "an unknown number builds no element";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ (e.what(), "map::at:  key not found");
    }
}

TEST (GraphBase, HitTestCoversTheRectangleWithItsEdges)
{
    TestElement history (1, false); // 126 x 56
    struct Case
    {
        float x, y;
        bool hit;
    };
    // Both the near edge at 0 and the far edge at 126 x 56 count as hits, unlike a half-open
    // rectangle, which would leave out the far one. A hundredth of a unit beyond either edge
    // already misses.
    for (const Case& c : { Case { 0, 0, true }, Case { 126, 56, true }, Case { 63, 28, true }, Case { -0.01f, 0, false },
                           Case { 126.01f, 10, false }, Case { 10, 56.01f, false }, Case { 10, -0.5f, false } })
        EXPECT_EQ (history.hitTest (c.x, c.y), c.hit) << c.x << ", " << c.y;
}

//==============================================================================
class GraphBaseMouse : public qvr_test::JuceGuiTest
{
protected:
    juce::Component host;
    // handleMouse appends to this list and the press and release share it, so a test running
    // several cases has to clear it before each one.
    std::vector<SketchValueChange> changes;
};

TEST_F (GraphBaseMouse, AClickPressesResetMetersUntilReleasedOrLeft)
{
    using juce::ModifierKeys;
    struct Case
    {
        const char* name;
        int mods;
        int32_t endKind;
        // Expected of the press and of the event that ends it alike: a press that is refused
        // leaves nothing for the release to end.
        bool downTaken;
    };
    const Case cases[] = {
        { "left click", ModifierKeys::leftButtonModifier, kSketchMouseUp, true },
        { "left press, pointer leaves", ModifierKeys::leftButtonModifier, kSketchMouseExit, true },
        // Ctrl is Command here: a Ctrl-click is an ordinary click.
        { "Ctrl-click", ModifierKeys::leftButtonModifier | ModifierKeys::ctrlModifier, kSketchMouseUp, true },
        { "right click (context menu)", ModifierKeys::rightButtonModifier, kSketchMouseUp, false },
        { "Shift right click", ModifierKeys::rightButtonModifier | ModifierKeys::shiftModifier, kSketchMouseUp, true },
        { "Ctrl right click", ModifierKeys::rightButtonModifier | ModifierKeys::ctrlModifier, kSketchMouseUp, true },
        { "Alt right click", ModifierKeys::rightButtonModifier | ModifierKeys::altModifier, kSketchMouseUp, true },
    };

    for (const auto& c : cases)
    {
        TestElement history (1, true);
        changes.clear();
        // The qualified name calls QVRSketch's own handleMouse directly, without virtual dispatch
        // to a derived class.
        EXPECT_EQ (history.QVRSketch::handleMouse (kSketchMouseDown, mouseAt (host, { 5, 5 }, ModifierKeys (c.mods)), changes), c.downTaken)
            << c.name;
        // The ending event carries no modifiers in any case, so whether it is taken rests on the
        // earlier press and not on the keys or buttons held at the end.
        const bool endTaken = history.QVRSketch::handleMouse (c.endKind, mouseAt (host, { 5, 5 }), changes);
        EXPECT_EQ (endTaken, c.downTaken) << c.name;

        if (c.downTaken)
        {
            // Fatal, because the lines below index both entries. The press sends 1 and the end
            // sends 0 to the same parameter, so the reset acts like a momentary button and is not
            // left switched on.
            ASSERT_EQ (changes.size(), 2u) << c.name;
            EXPECT_EQ (changes[0].parameterIndex, 15u);
            EXPECT_EQ (changes[0].normalisedValue, 1.0f);
            EXPECT_FALSE (changes[0].quantiseByModifiers);
            EXPECT_EQ (changes[1].parameterIndex, 15u);
            EXPECT_EQ (changes[1].normalisedValue, 0.0f);
        }
        else
        {
            EXPECT_TRUE (changes.empty()) << c.name;
        }
        // Holds for refused presses as well as for ended ones, so no case leaves the element stuck
        // in the pressed state.
        EXPECT_FALSE (history.isPressed()) << c.name;
    }
}

TEST_F (GraphBaseMouse, WithoutClickResetOrPressNothingIsTaken)
{
    TestElement sidebar (4, false);
    EXPECT_FALSE (sidebar.QVRSketch::handleMouse (kSketchMouseDown, mouseAt (host, { 5, 5 }), changes));
    TestElement history (1, true);
    EXPECT_FALSE (history.QVRSketch::handleMouse (kSketchMouseUp, mouseAt (host, { 5, 5 }), changes)) << "no press to end";
    // A move without a press is neither taken nor turned into a value change. The shared list is
    // checked once at the end, since none of the three events may add to it.
    EXPECT_FALSE (history.QVRSketch::handleMouse (kSketchMouseMove, mouseAt (host, { 5, 5 }), changes));
    EXPECT_TRUE (changes.empty());
}

//==============================================================================
TEST (GraphBase, OnlyDirtyLayersAreRenderedAndAllAreLaidOverInOrder)
{
    int red = 0, blue = 0;
    auto element = twoLayerSidebar (red, blue);
    Target target (54, 64);

    // No layer is marked dirty by hand here: setting a draw function already leaves its layer due
    // for rendering, so the first drawing runs both.
    element->draw (target.recorder.canvas());
    EXPECT_EQ (red, 1);
    EXPECT_EQ (blue, 1);
    EXPECT_EQ (target.surfaceDraws(), 2);
    EXPECT_EQ (target.pixel (10, 10), SK_ColorBLUE) << "layer 1 lies over layer 0";
    EXPECT_EQ (target.pixel (40, 10), SK_ColorRED);
    for (const auto& layer : element->getLayers())
        EXPECT_EQ (layer.dirtyState, 0);

    // Clean layers are composited again without being rendered.
    target.recorder.clear();
    element->draw (target.recorder.canvas());
    EXPECT_EQ (red, 1);
    EXPECT_EQ (blue, 1);
    EXPECT_EQ (target.surfaceDraws(), 2);

    // Marking one layer renders that one alone: blue goes from 1 to 2 while red stays at 1.
    element->markLayerDirty (1);
    element->draw (target.recorder.canvas());
    EXPECT_EQ (red, 1);
    EXPECT_EQ (blue, 2);

    // The element-wide flag renders every layer, including red, which was clean: red goes from 1
    // to 2 and blue from 2 to 3.
    element->needsRedraw = true;
    element->draw (target.recorder.canvas());
    EXPECT_EQ (red, 2);
    EXPECT_EQ (blue, 3);
}

TEST (GraphBase, MeterLayersRestWhileMeteringIsOff)
{
    TestElement history (1, false, { SK_ColorRED }); // the GR history's definition carries the meter flag
    Target target (126, 56);
    // Switched off before the first drawing, so the layer has never been rendered and a count of 0
    // shows that the metering switch held it back.
    history.meteringOn = false;

    history.draw (target.recorder.canvas());
    EXPECT_EQ (history.layerDraws, 0) << "not rendered";
    EXPECT_EQ (target.surfaceDraws(), 0) << "not composited";

    // A redraw of the whole element still renders it, but it stays out of sight.
    history.needsRedraw = true;
    history.draw (target.recorder.canvas());
    EXPECT_EQ (history.layerDraws, 1);
    EXPECT_EQ (target.surfaceDraws(), 0);

    // The recorder has not been cleared since the start, so the total of 1 means that neither of
    // the two earlier drawings put the layer on the canvas.
    history.meteringOn = true;
    history.draw (target.recorder.canvas());
    EXPECT_EQ (target.surfaceDraws(), 1);

    // Layers without the flag are drawn as usual while metering is off.
    TestElement sidebar (4, false, { SK_ColorRED });
    sidebar.meteringOn = false;
    // Cleared because the target is reused and the history's composite would otherwise be counted
    // with the sidebar's. The target's size does not fit the sidebar, but only counts are compared
    // here.
    target.recorder.clear();
    sidebar.draw (target.recorder.canvas());
    EXPECT_EQ (sidebar.layerDraws, 1);
    EXPECT_EQ (target.surfaceDraws(), 1);
}

TEST (GraphBase, InactiveElementsAreDimmedAndHiddenLayersLeftOut)
{
    int red = 0, blue = 0;
    auto element = twoLayerSidebar (red, blue);
    Target target (54, 64);

    element->inactive = true;
    // Hidden before the first drawing while still dirty. Hiding affects compositing only, so blue
    // is expected to be rendered once although just one surface reaches the canvas.
    element->getLayers()[1].hidden = true;
    element->draw (target.recorder.canvas());

    const auto& calls = target.recorder.calls();
    // The dimming wraps the whole element: a layer is opened first, the composites follow and the
    // restore comes last, which makes at least three calls. Dimming each surface by itself would
    // let lower layers show through upper ones.
    ASSERT_GE (calls.size(), 3u);
    EXPECT_EQ (calls.front().kind, SkDrawCall::Kind::kSaveLayer);
    EXPECT_EQ (calls.front().paint.getAlpha(), 102) << "0.4 of full opacity";
    EXPECT_FALSE (calls.front().hasBounds);
    EXPECT_EQ (calls.back().kind, SkDrawCall::Kind::kRestore);
    EXPECT_EQ (target.surfaceDraws(), 1) << "the hidden layer is rendered but not shown";
    EXPECT_EQ (blue, 1);

    // The point lies in the left half, where blue would cover red if it were shown. The alpha may
    // differ by 1 because of rounding in 8-bit blending.
    const SkColor dimmed = target.pixel (10, 10);
    EXPECT_NEAR (SkColorGetA (dimmed), 102, 1);
    EXPECT_EQ (SkColorGetB (dimmed), 0) << "the hidden blue layer is not there";
}

TEST (GraphBase, WithoutACanvasTheDrawFunctionsRunIntoNothing)
{
    TestElement sidebar (4, false, { SK_ColorRED, SK_ColorGREEN });
    // A null canvas is a supported way to run the drawing logic: both draw functions are called
    // and the layers become clean, but no surfaces are created.
    sidebar.draw (nullptr);
    EXPECT_EQ (sidebar.layerDraws, 2);
    for (const auto& layer : sidebar.getLayers())
    {
        EXPECT_EQ (layer.surface, nullptr);
        EXPECT_EQ (layer.dirtyState, 0);
    }
}

TEST (GraphBase, LayerSurfacesShareTheTargetsMatrixAndSize)
{
    // A canvas at twice the scale: the element draws in its own units and covers twice as many
    // pixels, laid over the target pixel for pixel.
    TestElement sidebar (4, false, { SK_ColorRED });
    Target target (120, 140);
    target.surface->getCanvas()->scale (2.0f, 2.0f);
    // Drawn straight to the surface's canvas, as the test needs pixels and surface sizes but no
    // recorded calls.
    sidebar.draw (target.surface->getCanvas());

    ASSERT_NE (sidebar.getLayers()[0].surface, nullptr);
    // The layer takes the target's 120 x 140 pixels, not the element's 54 x 64 units nor their
    // scaled size of 108 x 128.
    EXPECT_EQ (sidebar.getLayers()[0].surface->width(), 120);
    EXPECT_EQ (sidebar.getLayers()[0].surface->height(), 140);
    // At twice the scale the element ends at 108 x 128, so (107, 127) is the last pixel it covers
    // and (109, 129) lies just outside and stays transparent.
    EXPECT_EQ (target.pixel (107, 127), SK_ColorRED);
    EXPECT_EQ (target.pixel (109, 129), 0u);

    // Released surfaces are made again at the next drawing.
    sidebar.releaseGPUResources();
    EXPECT_EQ (sidebar.getLayers()[0].surface, nullptr);
    sidebar.needsRedraw = true;
    sidebar.draw (target.surface->getCanvas());
    EXPECT_NE (sidebar.getLayers()[0].surface, nullptr);
}

TEST (GraphBase, LayerStackGrowsAndCarriesTheMeterFlag)
{
    TestElement history (1, false, {});
    history.setLayerCount (3);
    ASSERT_EQ (history.getLayers().size(), 3u);
    // Layers made by the count alone have no draw function and are clean, so they are not due for
    // rendering until something marks them.
    for (const auto& layer : history.getLayers())
    {
        EXPECT_TRUE (layer.meterLayer);
        EXPECT_EQ (layer.dirtyState, 0);
        EXPECT_FALSE (layer.drawFunction);
    }

    // Cleared by hand so that the later change of the count has a flag to restore; otherwise the
    // check on layer 1 would pass without proving anything.
    history.getLayers()[1].meterLayer = false;
    // Setting index 5 on a stack of three grows it to six. The layers in between get no draw
    // function, and only the set one is checked as due for drawing.
    history.setLayerDrawFunction (5, [] (SkCanvas*) {});
    ASSERT_EQ (history.getLayers().size(), 6u);
    EXPECT_EQ (history.getLayers()[5].dirtyState, 2);
    EXPECT_TRUE (history.getLayers()[5].meterLayer);

    // Shrinking drops layer 5 with its draw function. The two layers that remain never had one,
    // which sets up the fault below.
    history.setLayerCount (2);
    EXPECT_EQ (history.getLayers().size(), 2u);
    EXPECT_TRUE (history.getLayers()[1].meterLayer) << "the count resets every layer's flag";

    // A layer that must be drawn without a draw function is a fault of the element.
    history.needsRedraw = true;
    Target target (126, 56);
    // The redraw flag forces the clean layers to be rendered, and calling an empty std::function
    // throws this exception.
    EXPECT_THROW (history.draw (target.surface->getCanvas()), std::bad_function_call);
}
} // namespace
