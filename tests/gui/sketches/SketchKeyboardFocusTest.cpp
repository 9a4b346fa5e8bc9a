// Keys on a focused sketch element in an editor window with real keyboard focus: Tab moves
// the focus on from the element's own control, Shift+Tab and the backquote land on that
// control, Escape hands the focus to the editor, and losing the focus clears the element's.

#include <gtest/gtest.h>

#include "SketchTestSupport.h"
#include "gui/controls/LMXControl.h"
#include "processor/TestProcessor.h"
#include "support/GuiTestSupport.h"

namespace
{
using namespace sketch_test;

/** An editor window on the desktop, as the plug-in's, holding the host and three controls. */
class Editor : public juce::AudioProcessorEditor
{
public:
    explicit Editor (juce::AudioProcessor& p) : AudioProcessorEditor (p)
    {
        setWantsKeyboardFocus (true);
        setSize (622, 346);
        setOpaque (true);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
    }
    ~Editor() override
    {
        removeAllChildren();
        removeFromDesktop();
        processor.editorBeingDeleted (this);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

class SketchKeyboardFocus : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        editor = std::make_unique<Editor> (processor);
        host = std::make_unique<LMXSketchPublic> (processor, false, factory.make());

        // "GR History" (element 1) hands the focus to "Lim/Sat On/Off" (6); Tab goes on to the
        // threshold (7), the mix (5) comes last.
        std::unordered_map<uint32_t, std::shared_ptr<juce::LMXControl>> byParameter;
        int order = 1;
        for (const uint32_t index : { 6u, 7u, 5u })
        {
            auto control = std::make_shared<juce::LMXBlankControl> (&processor.parameter (index), index, juce::LMXControl::Options {});
            const auto& b = control->getInfo().bounds;
            control->setBounds (juce::Rectangle<float> (b.x, b.y, b.width, b.height).toNearestInt());
            control->setWantsKeyboardFocus (true);
            control->setExplicitFocusOrder (order++);
            editor->addAndMakeVisible (*control);
            byParameter[index] = control;
        }
        controls = byParameter;
        host->setBounds (0, 0, 622, 346);
        editor->addAndMakeVisible (*host);
        host->toBack();
        host->setControlsByParameter (std::move (byParameter));
        host->rebuildSketch ({}, stereoParams());
    }

    void TearDown() override
    {
        host.reset();
        controls.clear();
        editor.reset();
    }

    /** A click on the GR history focuses its element, and the host takes the keyboard focus. */
    bool focusElement()
    {
        host->handleMouseEvent (kSketchMouseDown, mouseAt (*host, { 300, 50 }, juce::ModifierKeys::leftButtonModifier));
        host->handleMouseEvent (kSketchMouseUp, mouseAt (*host, { 300, 50 }));
        return qvr_test::waitUntil ([&] { return host->hasKeyboardFocus (false); }, 5.0)
            && factory.last->focusedElement.load() == 0;
    }

    bool waitForFocus (juce::Component& c)
    {
        return qvr_test::waitUntil ([&] { return c.hasKeyboardFocus (false); }, 5.0);
    }

    qvrtest::TestProcessor processor;
    TestSketchFactory factory;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<LMXSketchPublic> host;
    std::unordered_map<uint32_t, std::shared_ptr<juce::LMXControl>> controls;
};

TEST_F (SketchKeyboardFocus, TabShiftTabBackquoteAndEscapeOnAFocusedElement)
{
    ASSERT_TRUE (focusElement());
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_TRUE (waitForFocus (*controls[7])) << "on from the element's own control";
    EXPECT_EQ (factory.last->focusedElement.load(), -1) << "the host lost the focus, and so did the element";

    ASSERT_TRUE (focusElement());
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (waitForFocus (*controls[6])) << "back lands on the element's own control";

    ASSERT_TRUE (focusElement());
    EXPECT_TRUE (host->keyPressed (juce::KeyPress ('`', {}, '`')));
    EXPECT_TRUE (waitForFocus (*controls[6]));

    ASSERT_TRUE (focusElement());
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (waitForFocus (*editor)) << "Escape hands the focus to the editor";

    // Without a focused element keys are not the sketch's.
    EXPECT_FALSE (host->keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
}
} // namespace
