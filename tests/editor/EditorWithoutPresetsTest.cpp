// The editor's preset actions over an empty preset library (no factory presets beside the
// program, an empty home): with no preset selected, previous, next and reload do nothing.

#include "EditorTestSupport.h"

#include "ActionsTestSupport.h"
#include "gui/toolkit/LMTaskButtonId.h"
#include "presets/LMXPresetController.h"

namespace
{
using namespace juce;

class EditorWithoutPresets : public editor_test::EditorTest
{
protected:
    void SetUp() override
    {
        home = std::make_unique<actions_test::ScopedTemporaryHome>();
        EditorTest::SetUp();
    }

    void TearDown() override
    {
        EditorTest::TearDown();
        home.reset();
    }

    std::unique_ptr<actions_test::ScopedTemporaryHome> home;
};

TEST_F (EditorWithoutPresets, PresetNavigationDoesNothingWithNoPresetSelected)
{
    auto& e = makeEditor();
    auto& presets = *processor->presetController;
    ASSERT_TRUE (presets.getPresets().empty());
    ASSERT_FALSE (presets.getCurrentPreset().isValid());

    processor->parameters[4]->setValueNotifyingHost (normaliseParameterValue (4, 9.0f));
    const auto steps = processor->undoManager.getNumSteps();

    e.handleToolbarElement (previousPresetButton, 0);
    e.handleToolbarElement (nextPresetButton, 0);
    e.handleToolbarElementReset (presetsButton);

    EXPECT_FALSE (presets.getCurrentPreset().isValid());
    EXPECT_EQ (processor->parameters[4]->getPlainValue(), 9.0f);
    EXPECT_EQ (processor->undoManager.getNumSteps(), steps);
}
} // namespace
