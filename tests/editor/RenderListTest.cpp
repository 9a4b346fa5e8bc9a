// What the editor's frame hands to the render thread: node lists copied whole (sharing only the
// render states), the structure-changed flag that applying a list sets, and the comparison of
// focus-ring records that decides whether the ring is redrawn.

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gui/toolkit/LMXFocusRing.h"
#include "gui/toolkit/LMXRenderNodes.h"
#include "gui/toolkit/LMXScaffold.h"
#include "processor/LMXTripleBuffer.h"

namespace
{
using juce::LMXScaffold;

std::shared_ptr<LMXScaffold> makeScaffold()
{
    return std::make_shared<LMXScaffold> (juce::LMXLookAndFeelLink {});
}

LMXRenderNode node (std::shared_ptr<LMXScaffold> scaffold, juce::Rectangle<int> bounds, std::vector<LMXRenderNode> children = {})
{
    LMXRenderNode n;
    n.scaffold = std::move (scaffold);
    n.properties.bounds = bounds;
    n.properties.clip = bounds.withZeroOrigin().toFloat();
    n.properties.children = std::move (children);
    return n;
}

TEST (RenderList, CopiesAreDeepAndShareOnlyTheRenderStates)
{
    auto parent = makeScaffold(), child = makeScaffold(), grandchild = makeScaffold();
    std::vector<LMXRenderNode> list { node (parent, { 0, 0, 100, 50 }, { node (child, { 1, 2, 30, 20 }, { node (grandchild, { 0, 0, 5, 5 }) }) }) };

    auto copy = list;
    EXPECT_EQ (copy[0].scaffold, parent) << "the render state is shared";
    EXPECT_EQ (copy[0].properties.children[0].properties.children[0].scaffold, grandchild);
    EXPECT_EQ (child.use_count(), 3) << "one more reference for the copy";

    // Changing the copy at any depth leaves the original alone.
    copy[0].properties.children[0].properties.bounds = { 9, 9, 9, 9 };
    copy[0].properties.children[0].properties.children.clear();
    EXPECT_EQ (list[0].properties.children[0].properties.bounds, juce::Rectangle<int> (1, 2, 30, 20));
    EXPECT_EQ (list[0].properties.children[0].properties.children.size(), 1u);

    // Assigning a shorter list drops the nodes past its length, a longer one adds copies.
    std::vector<LMXRenderNode> longer { node (makeScaffold(), { 0, 0, 1, 1 }), node (makeScaffold(), { 0, 0, 2, 2 }) };
    auto target = longer;
    target = list;
    ASSERT_EQ (target.size(), 1u);
    EXPECT_EQ (target[0].scaffold, parent);
    target = longer;
    EXPECT_EQ (target.size(), 2u);

    // Destroying every list releases the references it held (the changed copy had already
    // dropped its grandchild).
    list.clear();
    target.clear();
    EXPECT_EQ (grandchild.use_count(), 1);
    copy.clear();
    EXPECT_EQ (parent.use_count(), 1);
    EXPECT_EQ (child.use_count(), 1);
}

TEST (RenderList, ApplyingSetsTheStructureFlagOnlyWhenTheChildrenChange)
{
    auto parent = makeScaffold(), a = makeScaffold(), b = makeScaffold();

    applyRenderNode (*parent, node (parent, { 0, 0, 100, 50 }, { node (a, { 0, 0, 5, 5 }) }).properties);
    parent->changed = false;

    // Same children in the same order, only new geometry: no structural change.
    applyRenderNode (*parent, node (parent, { 3, 4, 120, 60 }, { node (a, { 7, 7, 9, 9 }) }).properties);
    EXPECT_FALSE (parent->changed);
    EXPECT_EQ (parent->node.bounds, juce::Rectangle<int> (3, 4, 120, 60));
    EXPECT_EQ (a->node.bounds, juce::Rectangle<int> (7, 7, 9, 9)) << "children go to their own render states";

    struct Case
    {
        const char* what;
        std::vector<LMXRenderNode> children;
    };
    const Case cases[] = {
        { "a child gained", { node (a, { 0, 0, 5, 5 }), node (b, { 0, 0, 5, 5 }) } },
        { "a child lost", { node (a, { 0, 0, 5, 5 }) } },
        { "another child in the same place", { node (b, { 0, 0, 5, 5 }) } },
        { "a child gained again", { node (a, { 0, 0, 5, 5 }), node (b, { 0, 0, 5, 5 }) } },
        { "the same children in another order", { node (b, { 0, 0, 5, 5 }), node (a, { 0, 0, 5, 5 }) } },
    };
    for (const auto& c : cases)
    {
        parent->changed = false;
        applyRenderNode (*parent, node (parent, { 0, 0, 100, 50 }, c.children).properties);
        EXPECT_TRUE (parent->changed) << c.what;
    }

    // Applying never clears the flag: the compositing step does.
    parent->changed = true;
    applyRenderNode (*parent, node (parent, { 0, 0, 100, 50 }, { node (b, { 0, 0, 5, 5 }), node (a, { 0, 0, 5, 5 }) }).properties);
    EXPECT_TRUE (parent->changed);
}

TEST (RenderList, AListHandedToTheRenderThreadIsItsOwn)
{
    // The frame timer builds a list, hands a copy over and then changes or drops its own while
    // the render thread applies the copy it took: only the render states may be shared.
    struct Frame
    {
        std::vector<LMXRenderNode> renderList;
    };
    LMXTripleBuffer<Frame> frames;
    auto parent = makeScaffold();
    const std::shared_ptr<LMXScaffold> children[] = { makeScaffold(), makeScaffold(), makeScaffold() };

    std::atomic<bool> written { false };
    int applied = 0, wrongFlags = 0, wrongCounts = 0;
    std::thread render ([&] {
        size_t lastCount = 0;   // a new render state has no children
        for (;;)
        {
            const bool last = written.load();
            const auto* frame = frames.read();
            if (frame == nullptr)
            {
                if (last)
                    break;
                std::this_thread::yield();
                continue;
            }

            // The children are always a prefix of the same three, so the structure changed
            // exactly when their number did.
            const auto& top = frame->renderList.front().properties;
            const auto count = top.children.size();
            parent->changed = false;
            applyRenderNode (*parent, top);
            wrongFlags += parent->changed != (count != lastCount) ? 1 : 0;
            wrongCounts += parent->node.children.size() != count ? 1 : 0;
            lastCount = count;
            ++applied;
        }
    });

    for (int i = 0; i < 3000; ++i)
    {
        std::vector<LMXRenderNode> kids;
        for (int k = 0; k < (i / 3) % 4 && k < 3; ++k)
            kids.push_back (node (children[k], { k, i % 7, 5, 5 }));
        Frame frame { { node (parent, { 0, 0, 100 + i % 5, 50 }, std::move (kids)) } };
        frames.write (frame);

        // What the timer does with its own list afterwards is no concern of the render thread.
        frame.renderList.front().properties.children.clear();
        frame.renderList.front().properties.bounds = {};
    }
    written = true;
    render.join();

    EXPECT_GT (applied, 0);
    EXPECT_EQ (wrongFlags, 0);
    EXPECT_EQ (wrongCounts, 0);
}

//==============================================================================
using Ring = juce::LMXFocusRing::Data;

TEST (FocusRingRecords, ComparedFieldByFieldAndANaNIsNeverEqual)
{
    Ring a (4), b (4);
    a.visible = b.visible = true;
    a.width = b.width = 40.0f;
    ASSERT_TRUE (a == b);

    // The third float of the record (its colour's blue) alone makes records unequal.
    b.colour[2] = 0.5f;
    EXPECT_FALSE (a == b);
    EXPECT_TRUE (a != b);

    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<const char*, std::function<void (Ring&)>> withNaN[] = {
        { "colour", [] (Ring& r) { r.colour[3] = nan; } },
        { "dashLength", [] (Ring& r) { r.dashLength = nan; } },
        { "gapLength", [] (Ring& r) { r.gapLength = nan; } },
        { "outset", [] (Ring& r) { r.outset = nan; } },
        { "x", [] (Ring& r) { r.x = nan; } },
        { "y", [] (Ring& r) { r.y = nan; } },
        { "cornerRadius", [] (Ring& r) { r.cornerRadius = nan; } },
        { "width", [] (Ring& r) { r.width = nan; } },
        { "height", [] (Ring& r) { r.height = nan; } },
        { "strokeWidth", [] (Ring& r) { r.strokeWidth = nan; } },
        { "transform", [] (Ring& r) { r.transform = juce::AffineTransform (nan, 0, 0, 0, 1, 0); } },
    };
    for (const auto& [field, poison] : withNaN)
    {
        Ring r (4);
        poison (r);
        const Ring copy = r;
        EXPECT_FALSE (r == copy) << field << ": a record holding a NaN differs even from its own copy";
        EXPECT_TRUE (r != copy) << field;
    }

    // -0 and +0 are the same number.
    Ring zero (1), negativeZero (1);
    negativeZero.x = -0.0f;
    EXPECT_TRUE (zero == negativeZero);
}

} // namespace
