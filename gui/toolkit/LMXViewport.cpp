/*
 * Scrolls a child component by moving it inside a clipping holder, with two bars that both follow
 * and drive its position. Bar moves, the wheel and direct requests go through setViewPosition,
 * which clamps the request and moves the child; the child's listener callback then runs
 * updateScrollBars, which lays out holder and bars and stores the result in lastVisibleArea. The
 * next bar or wheel move starts from that stored area. The layout pass can move the child itself
 * and so re-enter; JUCE reports no move to an unchanged position, which ends the recursion.
 */
#include "gui/toolkit/LMXViewport.h"

#include <cmath>

namespace juce
{
namespace
{
    int nearest (double value) { return static_cast<int> (std::round (value)); }
} // namespace

LMXViewport::LMXViewport()
    : verticalBar (std::make_unique<LMXScrollBar> (true)),
      horizontalBar (std::make_unique<LMXScrollBar> (false))
{
    setInterceptsMouseClicks (false, true);
    setWantsKeyboardFocus (true);

    contentHolder.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (contentHolder);

    // Added hidden; updateScrollBars shows a bar once the content overflows.
    addChildComponent (*verticalBar);
    addChildComponent (*horizontalBar);
    verticalBar->moved.connect (this, &LMXViewport::scrollBarMoved);
    horizontalBar->moved.connect (this, &LMXViewport::scrollBarMoved);

    resized();
}

LMXViewport::~LMXViewport()
{
    // The component is shared and may outlive this viewport, so it must not keep a listener
    // pointer to it.
    if (viewed != nullptr)
    {
        viewed->removeComponentListener (this);
        contentHolder.removeChildComponent (viewed.get());
        viewed = nullptr;
    }
}

void LMXViewport::setScrollBarsShown (bool vertical, bool horizontal)
{
    if (vertical == showVertical && horizontal == showHorizontal)
        return;
    showVertical = vertical;
    showHorizontal = horizontal;
    updateScrollBars();
}

void LMXViewport::setViewedComponent (std::shared_ptr<Component> component)
{
    if (component == viewed)
        return;

    if (viewed != nullptr)
    {
        viewed->removeComponentListener (this);
        contentHolder.removeChildComponent (viewed.get());
        viewed = nullptr;
    }

    viewed = std::move (component);
    if (viewed != nullptr)
    {
        viewed->setVisible (true);
        contentHolder.addAndMakeVisible (*viewed);
        viewed->setTopLeftPosition (0, 0);
        // Registered after the placing above, so that move triggers no layout pass; the call below
        // does the layout once, also for a null component.
        viewed->addComponentListener (this); // a listener list never holds one twice
    }
    updateScrollBars();
}

Point<int> LMXViewport::clampViewPosition (int x, int y) const
{
    if (viewed == nullptr)
        return {};

    const auto content = contentHolder.getLocalArea (viewed.get(), viewed->getLocalBounds());
    // Turns a scroll offset into a child position, which is zero or negative. With a holder of 100
    // and content of 300, a request of 250 gives max(-200, -250) = -200, the far end, and a
    // request of -5 gives 0.
    const auto along = [] (int holderSize, int contentSize, int requested) {
        return contentSize < holderSize ? 0 : std::max (holderSize - contentSize, std::min (0, -requested));
    };
    auto p = Point<float> ((float) along (contentHolder.getWidth(), content.getWidth(), x),
                           (float) along (contentHolder.getHeight(), content.getHeight(), y));
    // JUCE applies the component's transform after its position, so the holder-space target is
    // mapped back through the inverse before it is set.
    if (viewed->isTransformed())
        p = p.transformedBy (viewed->getTransform().inverted());
    return { static_cast<int> (p.x), static_cast<int> (p.y) };
}

void LMXViewport::moveViewedTo (Point<int> position)
{
    // The move reaches componentMovedOrResized, which updates the bars.
    if (viewed != nullptr)
        viewed->setTopLeftPosition (position);
}

void LMXViewport::setViewPosition (int x, int y)
{
    if (viewed != nullptr)
        moveViewedTo (clampViewPosition (x, y));
}

void LMXViewport::scrollBarMoved (LMXScrollBar* bar, double start)
{
    if (viewed == nullptr)
        return;

    // Only the moved bar's axis changes; the other keeps its stored offset.
    const auto position = nearest (start);
    if (bar == horizontalBar.get())
        setViewPosition (position, lastVisibleArea.getY());
    else if (bar == verticalBar.get())
        setViewPosition (lastVisibleArea.getX(), position);
}

void LMXViewport::resized()
{
    updateScrollBars();
}

void LMXViewport::componentMovedOrResized (Component&, bool, bool)
{
    updateScrollBars();
}

void LMXViewport::updateScrollBars()
{
    const int thickness = scrollBarThickness;
    const auto w = getWidth(), h = getHeight();

    const bool fits = w > thickness && h > thickness;
    const bool canShowHorizontal = showHorizontal && fits;
    const bool canShowVertical = showVertical && fits;

    int areaWidth = w, areaHeight = h;
    bool horizontalOn = false, verticalOn = false;

    if (viewed != nullptr)
    {
        const auto b = viewed->getBounds();
        const auto outside = [&b] (int width, int height) {
            return b.getX() < 0 || b.getY() < 0 || b.getRight() > width || b.getBottom() > height;
        };

        // A negative position counts as overflow too: content 200 high at -50 in a view of 300 has
        // its first 50 units cut off, although it would fit.
        if (outside (w, h))
        {
            horizontalOn = canShowHorizontal && (b.getX() < 0 || b.getRight() > w);
            verticalOn = canShowVertical && (b.getY() < 0 || b.getBottom() > h);
            areaWidth = verticalOn ? w - thickness : w;
            areaHeight = horizontalOn ? h - thickness : h;

            // A bar takes room from the other axis, which may now need its own bar.
            if (outside (areaWidth, areaHeight))
            {
                // For a 100 by 100 view and content 95 by 150 at the origin, the vertical bar
                // leaves a width of 92; 95 exceeds that, so the horizontal bar comes on as well
                // and the height also drops to 92.
                horizontalOn = canShowHorizontal && (horizontalOn || b.getRight() > areaWidth);
                verticalOn = canShowVertical && (verticalOn || b.getBottom() > areaHeight);
                areaWidth = verticalOn ? w - thickness : w;
                areaHeight = horizontalOn ? h - thickness : h;
            }
        }
    }

    // Must precede the clamping below, which measures against the holder's size.
    contentHolder.setBounds (0, 0, areaWidth, areaHeight);

    const auto content = viewed != nullptr ? contentHolder.getLocalArea (viewed.get(), viewed->getLocalBounds())
                                           : Rectangle<int>();
    // Content scrolled up by 40 sits at y = -40 in the holder, so the origin is 40.
    auto origin = Point<int> (-content.getX(), -content.getY());

    // Setting the ranges may move the viewed component at once (the bars' moved signals) and
    // run this pass again; what follows reads the state the nested pass left.
    horizontalBar->setBounds (0, areaHeight, areaWidth, thickness);
    horizontalBar->setRangeLimits (std::max (content.getWidth(), 0));
    horizontalBar->setCurrentRange (origin.x, origin.x + areaWidth);
    horizontalBar->setSingleStepSize (16.0);
    // Reset only where a bar may show but isn't needed. An axis whose bar is switched off keeps
    // its offset, so setViewPosition can still scroll it.
    if (canShowHorizontal && ! horizontalOn)
        origin.x = 0;

    verticalBar->setBounds (areaWidth, 0, thickness, areaHeight);
    verticalBar->setRangeLimits (std::max (content.getHeight(), 0));
    verticalBar->setCurrentRange (origin.y, origin.y + areaHeight);
    verticalBar->setSingleStepSize (16.0);
    if (canShowVertical && ! verticalOn)
        origin.y = 0;

    horizontalBar->setVisible (horizontalOn);
    verticalBar->setVisible (verticalOn);

    if (viewed != nullptr)
    {
        // Shrunken content or a larger view can leave the offset too far along: content of 150 in
        // an area of 100 at offset 200 is wanted at -50. After such a move the nested pass has
        // already stored the visible area, so this pass must stop before it overwrites that with
        // its older origin.
        const auto wanted = clampViewPosition (origin.x, origin.y);
        if (viewed->getPosition() != wanted)
        {
            moveViewedTo (wanted); // runs this pass again
            return;
        }
    }

    const Rectangle<int> visible (origin.x, origin.y, std::min (content.getWidth() - origin.x, areaWidth),
                                  std::min (content.getHeight() - origin.y, areaHeight));
    if (visible != lastVisibleArea)
        lastVisibleArea = visible;

    if (viewed != nullptr)
    {
        // One axis at a time: the first move can run a nested pass, so the second takes x from
        // lastVisibleArea rather than from the local origin.
        moveViewedTo (clampViewPosition (nearest (horizontalBar->getRangeStart()), origin.y));
        moveViewedTo (clampViewPosition (lastVisibleArea.getX(), nearest (verticalBar->getRangeStart())));
    }
}

void LMXViewport::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel)
{
    const auto horizontalShown = horizontalBar->isVisible();
    const auto verticalShown = verticalBar->isVisible();
    const auto& mods = e.mods;

    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown() || ! (horizontalShown || verticalShown))
    {
        Component::mouseWheelMove (e, wheel);
        return;
    }

    const auto stepOf = [] (float delta) {
        if (delta == 0.0f)
            return 0;
        // Small turns still scroll by at least one unit: a delta of 0.001 gives 0.224, raised to
        // 1, while 0.1 gives 22.4, rounded to 22.
        auto step = delta * 224.0f;
        step = step < 0.0f ? std::min (step, -1.0f) : std::max (step, 1.0f);
        return static_cast<int> (std::round (step));
    };
    const auto hStep = stepOf (wheel.deltaX);
    const auto vStep = stepOf (wheel.deltaY);

    auto x = lastVisibleArea.getX(), y = lastVisibleArea.getY();
    if (hStep != 0 && vStep != 0 && horizontalShown && verticalShown)
    {
        // Steps are subtracted because a positive wheel delta scrolls towards the start.
        x -= hStep;
        y -= vStep;
    }
    else if (horizontalShown && hStep != 0)
    {
        x -= hStep;
    }
    else if (horizontalShown && (mods.isShiftDown() || ! verticalShown))
    {
        // With Shift held, or with only the horizontal bar showing, a vertical turn scrolls
        // sideways.
        if (vStep == 0)
        {
            Component::mouseWheelMove (e, wheel);
            return;
        }
        x -= vStep;
    }
    else if (verticalShown)
    {
        if (vStep == 0)
        {
            Component::mouseWheelMove (e, wheel);
            return;
        }
        y -= vStep;
    }
    else
    {
        Component::mouseWheelMove (e, wheel);
        return;
    }

    // Clamped there, so a turn at either end moves nothing, yet it isn't passed to the parent.
    setViewPosition (x, y);
}

} // namespace juce
