// Building the frame's node list from the component tree: what is visible, what is clipped,
// where it sits in the editor, what has the focus, and painter-drawn components inside plain
// JUCE components joining their nearest painter-drawn ancestor's list.

#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXRenderNodes.h"

#include "support/GuiTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
using namespace juce;

class CollectRenderNodes : public qvr_test::JuceGuiTest
{
};

// Collects from root with no clip given and checks on the way that the call filled in the clip it
// was passed. Every caller therefore tests that rule as well.
std::vector<LMXRenderNode> collect (Component& root)
{
    std::vector<LMXRenderNode> nodes;
    // Invalid when default-constructed, which stands for "no clip" on the way in; the call changes
    // it, so each collection needs a fresh one.
    QVRChecked<Rectangle<float>> noClip;
    collectRenderNodes (nodes, root, noClip);
    EXPECT_TRUE (noClip.isValid()) << "an invalid clip becomes the parent's area";
    EXPECT_EQ (noClip.value, root.getLocalBounds().toFloat());
    return nodes;
}

// Each component covers one case: wholly visible, cut by its parent, inside a plain group, cut by
// that group, invisible, and beyond the root's edge.
TEST_F (CollectRenderNodes, VisibleChildrenWithinTheClipInChildOrder)
{
    Component root, group;
    LMXComponent plain, inGroup, straddling, hidden, outside, child;
    root.setBounds (0, 0, 200, 200);
    plain.setBounds (10, 10, 50, 50);
    child.setBounds (40, 40, 20, 20); // half outside its parent
    plain.addAndMakeVisible (child);
    group.setBounds (100, 100, 80, 80);
    // The transform is added on top of the group's position, so a child at (5, 5) lands at 100 + 5
    // + 3 = 108 across and 100 + 5 + 4 = 109 down.
    group.setTransform (AffineTransform::translation (3.0f, 4.0f));
    inGroup.setBounds (5, 5, 20, 20);
    straddling.setBounds (70, 70, 30, 30);
    group.addAndMakeVisible (inGroup);
    group.addAndMakeVisible (straddling);
    // Lies within the root, so it is left out for its visibility alone; addChildComponent, unlike
    // addAndMakeVisible, does not show it.
    hidden.setBounds (0, 0, 10, 10);
    // Visible, but it starts at x = 250 in a root 200 wide, so nothing of it is left after
    // clipping.
    outside.setBounds (250, 10, 10, 10);
    root.addAndMakeVisible (plain);
    root.addChildComponent (hidden);
    root.addAndMakeVisible (group);
    root.addAndMakeVisible (outside);

    const auto nodes = collect (root);
    ASSERT_EQ (nodes.size(), 3u) << "hidden and outside are left out";

    EXPECT_EQ (nodes[0].scaffold, plain.scaffold);
    EXPECT_EQ (nodes[0].properties.bounds, plain.getBounds());
    EXPECT_EQ (nodes[0].properties.position, Point<float> (10.0f, 10.0f));
    EXPECT_EQ (nodes[0].properties.clip, Rectangle<float> (0.0f, 0.0f, 50.0f, 50.0f));
    ASSERT_EQ (nodes[0].properties.children.size(), 1u);
    const auto& nested = nodes[0].properties.children[0];
    EXPECT_EQ (nested.scaffold, child.scaffold);
    // Positions add up from the root instead of being relative to the parent node: 10 + 40 = 50 on
    // both axes.
    EXPECT_EQ (nested.properties.position, Point<float> (50.0f, 50.0f));
    // Clips are in the component's own coordinates. The child covers 40 to 60 in a parent 50 wide,
    // which leaves its first 10 pixels each way.
    EXPECT_EQ (nested.properties.clip, Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)) << "cut by its parent";

    // Inside a plain component: they join the top list, through the group's position and transform.
    EXPECT_EQ (nodes[1].scaffold, inGroup.scaffold);
    EXPECT_EQ (nodes[1].properties.position, Point<float> (108.0f, 109.0f));
    EXPECT_EQ (nodes[2].scaffold, straddling.scaffold);
    // 100 + 70 + 3 across and 100 + 70 + 4 down.
    EXPECT_EQ (nodes[2].properties.position, Point<float> (173.0f, 174.0f));
    EXPECT_EQ (nodes[2].properties.clip, Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f))
        << "the group shows 80 of it and its own 30 end at 80";
}

// Focus relation is 0 with no focus in the component, 1 when it has the focus itself and 2 when a
// descendant has it. The tree is collected once before the window exists and once after the focus
// has arrived.
TEST_F (CollectRenderNodes, OpacityAndFocusRelation)
{
    Component root;
    LMXComponent outer, inner;
    root.setBounds (0, 0, 100, 100);
    outer.setBounds (0, 0, 60, 60);
    inner.setBounds (10, 10, 20, 20);
    outer.setAlpha (0.5f);
    outer.addAndMakeVisible (inner);
    root.addAndMakeVisible (outer);
    inner.setWantsKeyboardFocus (true);

    auto nodes = collect (root);
    ASSERT_EQ (nodes.size(), 1u);
    // JUCE keeps a component's alpha in 8 bits, so 0.5 comes back only to within one step of 255.
    EXPECT_NEAR (nodes[0].properties.opacity, 0.5f, 1.0f / 255.0f);
    EXPECT_EQ (nodes[0].properties.focusRelation, 0);

    // A component can take the keyboard focus only when it is showing in a real window, so the
    // root needs one before grabKeyboardFocus.
    root.addToDesktop (ComponentPeer::windowIsTemporary);
    root.setVisible (true);
    inner.grabKeyboardFocus();
    // The window system grants focus asynchronously and may refuse it, so the test waits, and
    // skips rather than fails if it never comes.
    if (! qvr_test::waitUntil ([&] { return inner.hasKeyboardFocus (false); }, 5.0))
    {
        // GTEST_SKIP returns from the test at once, so the window has to be taken down first.
        root.removeFromDesktop();
        GTEST_SKIP() << "the display gave the window no keyboard focus";
    }

    nodes = collect (root);
    ASSERT_EQ (nodes.size(), 1u);
    EXPECT_EQ (nodes[0].properties.focusRelation, 2) << "the focused component lies inside";
    ASSERT_EQ (nodes[0].properties.children.size(), 1u);
    EXPECT_EQ (nodes[0].properties.children[0].properties.focusRelation, 1);
    root.removeFromDesktop();
}

//==============================================================================
struct SilentProcessor : AudioProcessor
{
    const String getName() const override { return "silent"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (AudioBuffer<float>&, MidiBuffer&) override {}
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    // The test constructs its editor directly, so this is never asked for one.
    AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const String getProgramName (int) override { return {}; }
    void changeProgramName (int, const String&) override {}
    void getStateInformation (MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// AudioProcessorEditor's constructors are protected, so creating one takes a derived type, and
// they need a processor, which is what SilentProcessor is for.
struct PlainEditor : AudioProcessorEditor
{
    explicit PlainEditor (AudioProcessor& p) : AudioProcessorEditor (p) {}
};

// The editor sits at (50, 60) in the window, and that offset must not show in any position. The
// control is expected at (10 * 1.5, 20 * 1.5) = (15, 30); counting the editor's offset would give
// (65, 90).
TEST_F (CollectRenderNodes, PositionsAreInTheEditorsCoordinatesNotTheWindows)
{
    // Declared before the editor, which refers to it, so that it is destroyed later.
    SilentProcessor processor;
    Component hostWindow;
    PlainEditor editor (processor);
    LMXComponent layer, control;
    hostWindow.setBounds (0, 0, 300, 300);
    editor.setBounds (50, 60, 200, 200);
    layer.setBounds (0, 0, 200, 200);
    layer.setTransform (AffineTransform::scale (1.5f)); // the window scale lives on the root layer
    control.setBounds (10, 20, 30, 30);
    layer.addAndMakeVisible (control);
    editor.addAndMakeVisible (layer);
    hostWindow.addAndMakeVisible (editor);

    // From the editor down, and from the window that holds it: the editor lies on the way
    // down then, not up, and still gives the coordinates.
    for (auto* from : { static_cast<Component*> (&editor), &hostWindow })
    {
        SCOPED_TRACE (from == &editor ? "from the editor" : "from the host's window");
        std::vector<LMXRenderNode> nodes;
        QVRChecked<Rectangle<float>> noClip;
        collectRenderNodes (nodes, *from, noClip);
        ASSERT_EQ (nodes.size(), 1u);
        EXPECT_EQ (nodes[0].properties.position, Point<float> (0.0f, 0.0f));
        ASSERT_EQ (nodes[0].properties.children.size(), 1u);
        EXPECT_EQ (nodes[0].properties.children[0].properties.position, Point<float> (15.0f, 30.0f));
        // The clip stays 30 x 30, since it is measured in the control's own units, before the
        // layer's scale of 1.5.
        EXPECT_EQ (nodes[0].properties.children[0].properties.clip, Rectangle<float> (0.0f, 0.0f, 30.0f, 30.0f));
    }

    // JUCE expects the processor to be told before its editor is destroyed. The editor is a local
    // here, so this must come before the end of the test.
    processor.editorBeingDeleted (&editor);
}
} // namespace
