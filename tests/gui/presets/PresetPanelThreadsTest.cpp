// The preset panel's painters on a render thread while the message thread changes what they
// draw: selections, sections opening and closing, the drop line, new text layouts and the
// default preset. Run under ThreadSanitizer to show that every value crosses by atomics or
// atomic shared pointers.

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PresetPanelTestSupport.h"
#include "gui/presets/LMXPresetComponent.h"
#include "toolkit/WidgetTestSupport.h"

#include "platform/skia/SkiaTestSupport.h"

using namespace juce;
using namespace preset_panel_test;

namespace
{
class PanelThreads : public PanelFixture
{
};

TEST_F (PanelThreads, PaintersReadWhatTheMessageThreadChanges)
{
    controller->setSectionExpanded (0, true);
    auto view = std::make_shared<LMXPresetView> (controller);
    view->setBounds (0, 0, 440, 294);
    const auto list = view->getList();

    // What the render thread would copy into each Scaffold before painting.
    std::vector<LMXSkiaComponent*> drawn { view.get(), view->getToolbar().get() };
    for (const auto& header : list->getHeaders())
    {
        drawn.push_back (header.get());
        drawn.push_back (&header->getDragElement());
        for (const auto& row : header->getRows())
            drawn.push_back (row.get());
    }
    for (auto* component : drawn)
        widget_test::applyNode (*component, 0);

    std::atomic<bool> stop { false };
    std::atomic<int> frames { 0 };
    std::thread render ([&] {
        skia_test::Raster raster (440, 120);
        while (! stop.load())
        {
            for (auto* component : drawn)
                if (const auto painter = component->scaffold->painter.load())
                    painter->paint (raster.canvas());
            frames.fetch_add (1);
        }
    });

    // Wait for the render thread to be painting, then change everything it reads.
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return frames.load() > 0; }, 10.0));
    auto& user = *list->getHeaders()[0];
    auto& alpha = *user.getRows()[0];
    for (int i = 0; i < 60; ++i)
    {
        controller->selectPreset (static_cast<uint32_t> (i % controller->getPresets().size()), true, true);
        list->getHeaders()[2]->toggleExpanded();
        list->layoutSections (i % 2 == 0 ? 440 : 400);
        alpha.mouseDown (mouseEvent (alpha, { 50, 5 }, { 50, 5 }));
        alpha.mouseDrag (mouseEvent (alpha, { 50.0f, 5.0f + (float) (i % 40) }, { 50, 5 }, {}, true));
        alpha.setCurrentIndex (static_cast<unsigned> (i));
        alpha.onFavoriteChanged();
        view->resetGlyphButtons();
    }
    // Stop before the release: a move would rewrite the file and rebuild nothing here.
    const int paintedWhileChanging = frames.load();
    stop.store (true);
    render.join();
    EXPECT_GT (paintedWhileChanging, 0);
}
} // namespace
