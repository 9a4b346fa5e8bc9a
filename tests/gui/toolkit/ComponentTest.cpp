// Component base classes: what marks a Scaffold dirty, painter hand-over, enablement through
// ancestors, mouse forwarding, container updates, the image path, the shared instances, and
// that look-and-feels die on the message thread even when a render-thread object let go last.

#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXSkiaJuceComponent.h"

#include "support/GuiTestSupport.h"

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace juce;

// Adds nothing to the JUCE fixture; it gives the component tests their suite name. The
// shared-instance tests on plain types use TEST instead, as they touch no JUCE object.
class Components : public qvr_test::JuceGuiTest
{
};

struct NullPainter : LMXPainterBase
{
    using LMXPainterBase::LMXPainterBase;
    void paint (SkCanvas*) override {}
};

TEST_F (Components, FreshComponentIsDirtyAndChangedAndOpaque)
{
    LMXComponent c;
    EXPECT_TRUE (c.scaffold->dirty.load());
    EXPECT_TRUE (c.scaffold->changed);
    EXPECT_TRUE (c.isOpaque());
    EXPECT_EQ (c.scaffold->node.opacity, 1.0f);
    EXPECT_TRUE (c.scaffold->node.children.empty());
    EXPECT_EQ (c.scaffold->painter.load(), nullptr);
}

TEST_F (Components, VisibilityAlphaAndPainterMarkTheScaffoldDirty)
{
    LMXComponent c;
    // Each entry flips the current state instead of setting a fixed one, because JUCE ignores
    // setting a visibility or alpha that is already in place, and then nothing would mark the
    // Scaffold.
    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        { "visibility", [&] { c.setVisible (! c.isVisible()); } },
        { "alpha", [&] { c.setAlpha (c.getAlpha() == 1.0f ? 0.5f : 1.0f); } },
        { "painter", [&] { c.setPainter (std::make_shared<NullPainter> (1, c.scaffold.get())); } },
    };
    for (const auto& change : changes)
    {
        // Cleared before each change: a fresh component starts dirty, and the mark left by one
        // entry would hide a missing mark in the next.
        c.scaffold->dirty.store (false);
        change.change();
        EXPECT_TRUE (c.scaffold->dirty.load()) << change.what;
    }

    const auto painter = std::make_shared<NullPainter> (2, c.scaffold.get());
    c.setPainter (painter);
    EXPECT_EQ (c.scaffold->painter.load(), painter);
    // The first constructor argument is the number of animations, so 2 gives two entries; the
    // second is the Scaffold the painter draws for.
    EXPECT_EQ (painter->animations.size(), 2u);
    EXPECT_EQ (painter->scaffold, c.scaffold.get());
}

TEST_F (Components, ScaffoldOutlivesItsComponent)
{
    std::shared_ptr<LMXScaffold> kept;
    {
        LMXComponent c;
        kept = c.scaffold;
    }
    // A count of 1 after the scope shows that the component gave up its share and that nothing
    // else still holds the Scaffold.
    EXPECT_EQ (kept.use_count(), 1);
    EXPECT_TRUE (kept->dirty.load());
}

TEST_F (Components, DisabledGrandparentStopsClicksAndSignals)
{
    Component grandparent, parent;
    LMXComponent child;
    grandparent.addAndMakeVisible (parent);
    parent.addAndMakeVisible (child);
    int signals = 0;
    child.enablementChangedSignal.connect ([&signals] { ++signals; });

    // Only the grandparent's own flag changes. JUCE counts a component as enabled only if its
    // ancestors are too, and tells the children of the change, so each toggle must reach the child
    // as exactly one signal.
    grandparent.setEnabled (false);
    // Both start true, so the false values below can only come from the call.
    bool clicks = true, childClicks = true;
    child.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_TRUE (! child.isEnabled());
    EXPECT_EQ (signals, 1);

    grandparent.setEnabled (true);
    child.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_TRUE (clicks);
    EXPECT_TRUE (childClicks);
    EXPECT_EQ (signals, 2);
}

// Stores the event as it arrives, without converting it to its own coordinates, so a test can tell
// a forwarded event from a translated one.
struct RecordingParent : Component
{
    void mouseDown (const MouseEvent& e) override
    {
        ++downs;
        from = e.eventComponent;
        at = e.position;
    }
    int downs = 0;
    Component* from = nullptr;
    Point<float> at;
};

TEST_F (Components, MouseDownGoesUnchangedToTheParent)
{
    RecordingParent parent;
    LMXComponent child;
    parent.setBounds (0, 0, 100, 100);
    child.setBounds (10, 20, 30, 30);
    parent.addAndMakeVisible (child);

    // The position is in the child's coordinates. With the child at 10, 20, a translated event
    // would reach the parent at 15, 26; the test expects 5, 6.
    const MouseEvent event (Desktop::getInstance().getMainMouseSource(), { 5.0f, 6.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &child, &child, Time(), { 5.0f, 6.0f }, Time(), 1, false);
    child.mouseDown (event);
    EXPECT_EQ (parent.downs, 1);
    EXPECT_EQ (parent.from, &child);
    EXPECT_EQ (parent.at, Point<float> (5.0f, 6.0f));

    // Without a parent there is nobody to forward to, and the call must simply return.
    LMXComponent orphan;
    EXPECT_NO_THROW (orphan.mouseDown (event));
}

// Records the force flag of every update call and answers with a preset result, so a test sees
// both what the container passes down and how it combines the answers.
struct CountingChild : LMXComponent
{
    bool update (bool force) override
    {
        calls.push_back (force);
        return changes;
    }
    std::vector<bool> calls;
    bool changes = false;
};

TEST_F (Components, ContainerUpdateSkipsWhenHiddenAndOtherwiseAsksEveryChild)
{
    LMXMetaComponent container;
    auto first = std::make_shared<CountingChild>();
    auto second = std::make_shared<CountingChild>();
    // The first child reports a change, so a loop that stopped at the first true would never reach
    // the second. It is hidden beforehand to show that addChild turns visibility on.
    first->changes = true;
    first->setVisible (false);
    container.addChild (first);
    container.addChild (second);

    EXPECT_TRUE (first->isVisible()) << "addChild makes the child visible";
    EXPECT_EQ (container.getChildComponent (1), second.get()) << "the last added is topmost";
    EXPECT_EQ (container.children.size(), 2u);

    // Not on a desktop, so not showing.
    EXPECT_FALSE (container.update (false));
    EXPECT_TRUE (first->calls.empty());

    // Force gets past the check for showing but is not handed on: both children receive false. The
    // true result comes from the first child alone.
    EXPECT_TRUE (container.update (true));
    EXPECT_EQ (first->calls, std::vector<bool> { false });
    EXPECT_EQ (second->calls, std::vector<bool> { false }) << "no early stop after a change";
}

struct SquarePainter : LMXSkiaJuceComponent
{
    void paintSkia (SkCanvas* canvas) override
    {
        ++paints;
        SkPaint paint;
        paint.setColor (SkColorSetARGB (255, 0, 0, 255));
        canvas->drawRect (SkRect::MakeXYWH (0, 0, 5, 5), paint);
    }
    int paints = 0;
};

TEST_F (Components, ImagePathKeepsItsImageUntilTheSizeChangesAndReleasesItAtZeroWidth)
{
    SquarePainter c;
    c.setBounds (0, 0, 20, 10);

    // Cleared on creation, so an alpha of 0 later means that nothing was drawn there.
    Image target (Image::ARGB, 40, 20, true);
    {
        Graphics g (target);
        g.addTransform (AffineTransform::scale (2.0f));
        c.paint (g);
    }
    ASSERT_TRUE (c.getImage().isValid());
    EXPECT_EQ (c.getImage().getWidth(), 40) << "physical pixels at scale 2";
    EXPECT_EQ (c.getImage().getHeight(), 20);
    const Colour blue = target.getPixelAt (4, 4);
    EXPECT_EQ (blue.getBlue(), 255);
    EXPECT_EQ (blue.getAlpha(), 255);
    EXPECT_EQ (target.getPixelAt (12, 4).getAlpha(), 0) << "5 units are 10 pixels";

    // A juce::Image is a handle to shared pixel data, so comparing the data pointers tells a kept
    // image from a new one of equal size.
    const auto* firstImage = c.getImage().getPixelData();
    {
        Graphics g (target);
        g.addTransform (AffineTransform::scale (2.0f));
        c.paint (g);
    }
    EXPECT_EQ (c.getImage().getPixelData(), firstImage) << "same size and scale: same image";

    c.setSize (0, 10);
    {
        Graphics g (target);
        c.paint (g);
    }
    EXPECT_FALSE (c.getImage().isValid());
    // Two paints, not one: the second call kept the image but drew into it again, while the call
    // at zero width never reached paintSkia.
    EXPECT_EQ (c.paints, 2);

    // No scale transform this time, so 8 units become 8 pixels and a new image is needed.
    c.setSize (8, 10);
    {
        Graphics g (target);
        c.paint (g);
    }
    ASSERT_TRUE (c.getImage().isValid());
    EXPECT_EQ (c.getImage().getWidth(), 8);
    EXPECT_EQ (c.paints, 3);
}

//==============================================================================
struct Counted
{
    // The counters are static and nothing resets them, so the exact numbers hold only while a
    // single test uses this type.
    Counted() { ++constructed; }
    ~Counted() { ++destroyed; }
    static inline std::atomic<int> constructed { 0 }, destroyed { 0 };
};

TEST (SharedInstance, SameObjectWhileAliveThenANewOne)
{
    auto a = LMXSharedInstance<Counted>::get();
    auto b = LMXSharedInstance<Counted>::get();
    EXPECT_EQ (a, b);
    EXPECT_EQ (Counted::constructed.load(), 1);
    EXPECT_EQ (LMXSharedInstance<Counted>::getIfAlive(), a);

    // Both must go, since either one keeps the object alive. The expected destruction then shows
    // that LMXSharedInstance holds no owning reference of its own.
    a.reset();
    b.reset();
    EXPECT_EQ (Counted::destroyed.load(), 1);
    EXPECT_EQ (LMXSharedInstance<Counted>::getIfAlive(), nullptr);

    auto c = LMXSharedInstance<Counted>::get();
    EXPECT_EQ (Counted::constructed.load(), 2);
}

struct Lonely
{
    Lonely() { ++made; }
    static inline std::atomic<int> made { 0 };
};

TEST (SharedInstance, ConcurrentGetsShareOneObject)
{
    // Sized before the threads start, so every thread writes its own element and the vector never
    // reallocates. The elements also keep the object alive, so a late get cannot find it dead and
    // make a second one.
    std::vector<std::shared_ptr<Lonely>> got (8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back ([&got, i] { got[i] = LMXSharedInstance<Lonely>::get(); });
    for (auto& t : threads)
        t.join();
    for (const auto& g : got)
        EXPECT_EQ (g, got[0]);
    EXPECT_EQ (Lonely::made.load(), 1);
}

/** Records on which thread it died. */
struct MessageThreadBound
{
    // Marks the type as one whose last release LMXSharedInstance must carry out on the message
    // thread.
    static constexpr bool releaseOnMessageThread = true;
    ~MessageThreadBound()
    {
        // Stored before died: the tests wait for died and then read this flag, so the reverse
        // order could show them a stale false.
        diedOnMessageThread.store (MessageManager::getInstance()->isThisTheMessageThread());
        died.store (true);
    }
    LMXColorPalette palette { { { 1, 0xFF112233 } } };
    static inline std::atomic<bool> died { false }, diedOnMessageThread { false };
};

class MessageThreadRelease : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        // The flags are static and shared by all tests of this fixture; a true left by an earlier
        // test would end the wait at once.
        MessageThreadBound::died.store (false);
        MessageThreadBound::diedOnMessageThread.store (false);
    }
};

TEST_F (MessageThreadRelease, ScaffoldDroppedLastOnTheRenderThreadReleasesTheLookAndFeelOnTheMessageThread)
{
    // The look-and-feel as a Scaffold sees it; plain shared ownership, so only the Scaffold's
    // own hand-over can move its death to the message thread.
    auto owner = std::make_shared<MessageThreadBound>();
    // The aliasing constructor shares ownership of owner while the wrapper pointer itself is null,
    // so only the palette pointer may be used. It points into owner and stays valid as long as the
    // link holds its share.
    auto scaffold = std::make_shared<LMXScaffold> (
        LMXLookAndFeelLink { std::shared_ptr<LMXLookAndFeelWrapper> (owner, nullptr), &owner->palette });
    EXPECT_EQ (scaffold->findColour (1), 0xFF112233u);
    // From here the Scaffold's link is the only owner, so the fate of the object depends on where
    // the Scaffold dies.
    owner.reset();

    // A render node list is the last holder and dies on the render thread.
    std::thread renderThread ([node = LMXRenderNode { std::move (scaffold), {} }]() mutable { node = {}; });
    renderThread.join();

    // The join only proves that the Scaffold was dropped. The look-and-feel may die later, so the
    // test waits for it.
    ASSERT_TRUE (qvr_test::waitUntil ([] { return MessageThreadBound::died.load(); }, 10.0));
    EXPECT_TRUE (MessageThreadBound::diedOnMessageThread.load());
}

TEST_F (MessageThreadRelease, SharedInstanceOfAMessageThreadTypeDiesThereWhenReleasedElsewhere)
{
    auto instance = LMXSharedInstance<MessageThreadBound>::get();
    // Moved into the lambda, so the test thread keeps no share and the last release really happens
    // on the other thread.
    std::thread other ([held = std::move (instance)]() mutable { held.reset(); });
    other.join();
    ASSERT_TRUE (qvr_test::waitUntil ([] { return MessageThreadBound::died.load(); }, 10.0));
    EXPECT_TRUE (MessageThreadBound::diedOnMessageThread.load());
}

TEST_F (MessageThreadRelease, ReleasedOnTheMessageThreadItDiesAtOnce)
{
    auto instance = LMXSharedInstance<MessageThreadBound>::get();
    instance.reset();
    // Checked without waiting: a release that is already on the message thread must destroy the
    // object before reset returns.
    EXPECT_TRUE (MessageThreadBound::died.load());
    EXPECT_TRUE (MessageThreadBound::diedOnMessageThread.load());
}
} // namespace
