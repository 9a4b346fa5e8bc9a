#pragma once

#include <memory>

#include "gui/toolkit/LMXScrollBar.h"
#include "gui/toolkit/LMXSkiaComponent.h"
#include "util/LMXSignals.h"

namespace juce
{

/** A scrolling view of one component (the preset list): it clips the viewed component to its
    own area, moves it to follow two scroll bars, the wheel and its owner's requests, and shows
    a bar only where the viewed component does not fit.

    The viewport paints nothing itself: a content holder clips the viewed component, and the
    two 8-unit bars sit along the right and bottom edges. Positions are whole units.

    Threads: message thread.
*/
class LMXViewport : public LMXSkiaComponent,
                    public LMXSignals::Trackable,
                    private ComponentListener
{
public:
    /** Thickness of both bars, in units. */
    static constexpr int scrollBarThickness = 8;

    LMXViewport();
    ~LMXViewport() override;

    /** Which bars may show at all; the preset panel shows the vertical one only. */
    void setScrollBarsShown (bool showVertical, bool showHorizontal);

    /** Views `component` (null: nothing) from its top-left corner, replacing and releasing
        the one viewed before. */
    void setViewedComponent (std::shared_ptr<Component> component);
    const std::shared_ptr<Component>& getViewedComponent() const noexcept { return viewed; }

    /** Scrolls so that (x, y) of the viewed component is at the top-left, as far as it can. */
    void setViewPosition (int x, int y);

    /** How far the viewed component is scrolled, and how much of it shows. */
    int getViewPositionX() const noexcept { return lastVisibleArea.getX(); }
    int getViewPositionY() const noexcept { return lastVisibleArea.getY(); }
    int getViewWidth() const noexcept { return lastVisibleArea.getWidth(); }
    int getViewHeight() const noexcept { return lastVisibleArea.getHeight(); }
    Rectangle<int> getViewArea() const noexcept { return lastVisibleArea; }

    /** Where the viewed component's top-left goes inside the content holder for a requested
        view position: 0 along an axis where it is shorter than the holder, else scrolled by
        the request but never past its far end. */
    Point<int> clampViewPosition (int x, int y) const;

    /** A bar moved: its start (rounded) becomes the view position along its axis. */
    void scrollBarMoved (LMXScrollBar* bar, double start);

    /** Decides which bars show, sizes the content area and the bars, and puts the viewed
        component where the bars say. */
    void updateScrollBars();

    LMXScrollBar& getVerticalScrollBar() noexcept { return *verticalBar; }
    LMXScrollBar& getHorizontalScrollBar() noexcept { return *horizontalBar; }
    Component& getContentHolder() noexcept { return contentHolder; }

    //==============================================================================
    /** Scrolls by 224 units per wheel unit (14 steps of 16); with Ctrl, Alt or Command, or
        where nothing scrolls, the turn goes to the parent. */
    void mouseWheelMove (const MouseEvent&, const MouseWheelDetails&) override;
    void resized() override;

private:
    void componentMovedOrResized (Component&, bool wasMoved, bool wasResized) override;
    void moveViewedTo (Point<int> position);

    const std::unique_ptr<LMXScrollBar> verticalBar;
    const std::unique_ptr<LMXScrollBar> horizontalBar;
    Component contentHolder;
    std::shared_ptr<Component> viewed;
    Rectangle<int> lastVisibleArea;
    bool showHorizontal = true;
    bool showVertical = true;

    JUCE_DECLARE_NON_COPYABLE (LMXViewport)
};

} // namespace juce
