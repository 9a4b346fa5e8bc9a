// The preset list: building it after a library reload (headers, rows, every row's text shaped
// and laid out) for libraries of growing size, and a layout pass at an unchanged width, which
// must not shape anything again. Every reload of the library costs one build on the message
// thread, so its time is a pause the user can feel. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/gui/bench_preset_list --benchmark_min_time=0.5

#include "gui/presets/LMXPresetComponent.h"
#include "presets/LMXPresetController.h"
#include "processor/LMXPluginState.h"
#include "tests/processor/TestProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
using Json = nlohmann::json;

/** A temporary home whose user file holds `count` presets in sections of 20, every third
    with a note, and a controller that loaded them with the shipped factory presets. */
class Library
{
public:
    explicit Library (int count)
    {
        home = juce::File::createTempFile ("qvr-bench-home");
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        Json sections = Json::array();
        for (int i = 0; i < count; ++i)
        {
            if (i % 20 == 0)
                sections.push_back (Json { { "section", "Bank " + std::to_string (i / 20 + 1) }, { "presets", Json::array() } });
            Json preset { { "name", "Preset number " + std::to_string (i + 1) },
                          { "uuid", "u-" + std::to_string (i) },
                          { "values", Json { { "2", 100 + i } } } };
            if (i % 3 == 0)
                preset["note"] = "a short note about the sound";
            sections.back()["presets"].push_back (preset);
        }
        const auto file = home.getChildFile ("Music/Quaverly/QvrUserPresets.json");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (Json { { "FW3X", { { "sections", sections } } } }.dump());

        controller = std::make_shared<LMXPresetController> (processor, state);
        controller->initPresetFiles (juce::File (QVR_FACTORY_PRESETS_FILE));
        for (uint32_t s = 0; s < controller->getSections().size(); ++s)
            controller->setSectionExpanded (s, true);
    }

    ~Library()
    {
        controller.reset();
        home.deleteRecursively();
    }

    juce::File home;
    qvrtest::TestProcessor processor;
    LMXPluginState state;
    std::shared_ptr<LMXPresetController> controller;
};

/** JUCE's GUI for the whole run. Never shut down: at exit JUCE's timer thread would outlive
    the statics it locks. */
void gui()
{
    static const auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    (void) initialiser;
}

void BM_BuildPresetList (benchmark::State& state)
{
    gui();
    Library library (static_cast<int> (state.range (0)));
    for (auto _ : state)
    {
        auto list = std::make_shared<juce::LMXPresetComponent> (library.controller);
        list->layoutSections (440);
        benchmark::DoNotOptimize (list->getHeight());
    }
    state.counters["presets"] = static_cast<double> (library.controller->getPresets().size());
}
BENCHMARK (BM_BuildPresetList)->Arg (20)->Arg (100)->Arg (500)->Unit (benchmark::kMillisecond);

void BM_LayOutPresetListAtTheSameWidth (benchmark::State& state)
{
    gui();
    Library library (static_cast<int> (state.range (0)));
    auto list = std::make_shared<juce::LMXPresetComponent> (library.controller);
    list->layoutSections (440);
    for (auto _ : state)
    {
        list->layoutSections (440);
        benchmark::DoNotOptimize (list->getHeight());
    }
    state.counters["presets"] = static_cast<double> (library.controller->getPresets().size());
}
BENCHMARK (BM_LayOutPresetListAtTheSameWidth)->Arg (100)->Arg (500)->Unit (benchmark::kMicrosecond);
} // namespace
