/*
 * Turns a visible range held in doubles into a thumb in whole units and hands that thumb to the
 * render thread. Mouse and wheel handlers only propose a range; setCurrentRange makes it valid,
 * has updateThumbPosition recompute the thumb, then emits `moved`. A changed thumb is published
 * through SharedGeometry and the scaffold is marked dirty, after which Painter::paint reads the
 * record back. The track length that the thumb is computed from comes from resized, so until a
 * resize leaves enough room it is 0 and nothing is painted.
 */
#include "gui/toolkit/LMXScrollBar.h"

#include <algorithm>
#include <cmath>

#include "platform/skia/core/SkCanvas.h"

namespace juce
{
namespace
{
    /** Positions are whole units: the nearest integer, halves away from zero. */
    int nearest (double value) { return static_cast<int> (std::round (value)); }
} // namespace

//==============================================================================
void LMXScrollBar::SharedGeometry::store (const Geometry& g) noexcept
{
    // A relaxed read is enough because only the writer changes the counter.
    const auto s = sequence.load (std::memory_order_relaxed);
    sequence.store (s + 1, std::memory_order_relaxed);
    // Orders the odd counter before the values: a reader that picks up a new value also sees a
    // changed counter in its second check.
    std::atomic_thread_fence (std::memory_order_release);
    values[0].store (g.trackLength, std::memory_order_relaxed);
    values[1].store (g.thumbStart, std::memory_order_relaxed);
    values[2].store (g.thumbSize, std::memory_order_relaxed);
    values[3].store (g.minimumThumbSize, std::memory_order_relaxed);
    sequence.store (s + 2, std::memory_order_release);
}

LMXScrollBar::Geometry LMXScrollBar::SharedGeometry::load() const noexcept
{
    for (;;)
    {
        const auto before = sequence.load (std::memory_order_acquire);
        Geometry g;
        g.trackLength = values[0].load (std::memory_order_relaxed);
        g.thumbStart = values[1].load (std::memory_order_relaxed);
        g.thumbSize = values[2].load (std::memory_order_relaxed);
        g.minimumThumbSize = values[3].load (std::memory_order_relaxed);
        // Keeps the four value loads ahead of the second counter read; otherwise that check could
        // pass for values loaded after it.
        std::atomic_thread_fence (std::memory_order_acquire);
        // With 4 read first, a write under way makes the counter 5 and a finished one 6, so either
        // forces another round.
        if ((before & 1u) == 0 && sequence.load (std::memory_order_relaxed) == before)
            return g;
    }
}

//==============================================================================
LMXScrollBar::Painter::Painter (LMXSkiaComponent::Scaffold* scaffold, bool isVertical)
    : PainterBase (0, scaffold), vertical (isVertical)
{
}

LMXScrollBar::Painter::~Painter() = default;

void LMXScrollBar::Painter::paint (SkCanvas* canvas)
{
    const auto g = geometry.load();
    if (g.trackLength < 1)
        return;

    const auto width = static_cast<float> (scaffold->node.bounds.getWidth());
    const auto height = static_cast<float> (scaffold->node.bounds.getHeight());

    SkPaint track;
    track.setColor (scaffold->findColour (ScrollBar::trackColourId));
    canvas->drawRect (SkRect::MakeLTRB (0.0f, 0.0f, 1.0f, height), track);

    const auto shownThumb = g.trackLength > g.minimumThumbSize ? g.thumbSize : 0;
    if (shownThumb <= 0)
        return;

    auto thumb = scaffold->findColour (ScrollBar::thumbColourId);
    if (hovered.load())
    {
        // Lighter while hovered: each channel 80 % of the way from white.
        auto lighten = [] (uint32_t c) { return static_cast<uint32_t> (255.0f - 0.8f * (255.0f - static_cast<float> (c))); };
        // Alpha is kept. A channel of 0 becomes 51, 128 becomes 153 and 255 stays 255, so none
        // spills into its neighbour.
        thumb = (thumb & 0xFF000000u) | (lighten ((thumb >> 16) & 0xFF) << 16) | (lighten ((thumb >> 8) & 0xFF) << 8)
              | lighten (thumb & 0xFF);
    }

    // The thumb is drawn one unit short at both ends: start 0 and size 40 cover 1 to 39.
    const auto start = static_cast<float> (g.thumbStart) + 1.0f;
    const auto along = static_cast<float> (std::max (shownThumb - 2, 0));
    const auto rect = vertical ? SkRect::MakeLTRB (2.0f, start, 2.0f + std::max (width - 3.0f, 0.0f), start + along)
                               : SkRect::MakeLTRB (start, 1.0f, start + along, 1.0f + std::max (height - 2.0f, 0.0f));
    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setColor (thumb);
    canvas->drawRoundRect (rect, 4.0f, 4.0f, paint);
}

//==============================================================================
LMXScrollBar::LMXScrollBar (bool isVertical)
    : painter (std::make_shared<Painter> (scaffold.get(), isVertical)), vertical (isVertical)
{
    setPainter (painter);
    publishGeometry();
    // The base method is called because the override returns early while wantedVisible is already
    // false.
    Component::setVisible (false);
}

LMXScrollBar::~LMXScrollBar() = default;

int LMXScrollBar::minimumThumbSize() const
{
    // Twice the bar's thickness: 24 for a bar of 12 by 200.
    return 2 * std::min (getWidth(), getHeight());
}

void LMXScrollBar::publishGeometry()
{
    painter->geometry.store ({ trackLength, thumbStart, thumbSize, minimumThumbSize() });
}

void LMXScrollBar::setRangeLimits (double length)
{
    if (totalStart == 0.0 && totalEnd == length)
        return;

    totalStart = 0.0;
    totalEnd = length;
    // This returns early when the visible range stays the same, yet a new total still changes the
    // thumb's size, hence the separate update after it.
    setCurrentRange (visibleStart, visibleEnd);
    updateThumbPosition();
}

void LMXScrollBar::setCurrentRange (double start, double end)
{
    // An end before the start gives an empty range at the start.
    end = std::max (end, start);
    const auto length = end - start;
    const auto totalLength = totalEnd - totalStart;

    if (length >= totalLength)
    {
        start = totalStart;
        end = totalEnd;
    }
    else
    {
        // Shifts the range without shortening it: 95 to 115 in a total of 100 becomes 80 to 100.
        // The branch guarantees length < totalLength, so the clamp bounds are in order.
        start = std::clamp (start, totalStart, totalEnd - length);
        end = start + length;
    }

    if (start == visibleStart && end == visibleEnd)
        return;

    visibleStart = start;
    visibleEnd = end;
    updateThumbPosition();
    // Emitted last, so a receiver reads the new range and thumb, and setting the same range again
    // from there ends at the early return above.
    moved.emit (this, visibleStart);
}

void LMXScrollBar::setVisible (bool shouldBeVisible)
{
    if (shouldBeVisible == wantedVisible)
        return;

    wantedVisible = shouldBeVisible;
    const auto total = totalEnd - totalStart;
    const auto visible = visibleEnd - visibleStart;
    Component::setVisible (wantedVisible && total > visible && visible > 0.0);
}

void LMXScrollBar::updateThumbPosition()
{
    const auto total = totalEnd - totalStart;
    const auto visible = visibleEnd - visibleStart;
    const auto minimum = minimumThumbSize();

    // With a track of 200 and 100 of 1000 visible this gives 20, which a minimum of 24 then raises
    // to 24.
    auto size = total > 0.0 ? nearest (static_cast<double> (trackLength) * visible / total) : trackLength;
    if (size < minimum)
        size = std::min (minimum, trackLength - 1);
    if (size > trackLength)
        size = trackLength;

    auto start = trackStart;
    // Spreads the track left free by the thumb over the range left to scroll, so both reach their
    // ends together even when the thumb was enlarged. With size 24 and a visible start of 450: 176
    // * 450 / 900 = 88. The condition also rules out a division by zero.
    if (total > visible)
        start += nearest (static_cast<double> (trackLength - size) * (visibleStart - totalStart) / (total - visible));

    // Repeated here because a range change can make the bar needed or needless without the owner's
    // wish changing.
    Component::setVisible (wantedVisible && total > visible && visible > 0.0);

    if (start != thumbStart || size != thumbSize)
    {
        thumbStart = start;
        thumbSize = size;
        publishGeometry();
        scaffold->markDirty();
    }
}

void LMXScrollBar::resized()
{
    const auto length = vertical ? getHeight() : getWidth();
    // A bar 12 thick has a minimum thumb of 24 and so needs a length of at least 56.
    if (length >= minimumThumbSize() + 32)
    {
        trackStart = 0;
        trackLength = length;
    }
    else
    {
        // Too short for a usable thumb: no track, so nothing is drawn.
        trackStart = length / 2;
        trackLength = 0;
    }
    // updateThumbPosition publishes only when the thumb changes, so a new track length with the
    // same thumb would not reach the painter without this call.
    publishGeometry();
    updateThumbPosition();
}

//==============================================================================
int LMXScrollBar::positionAlongBar (const MouseEvent& e) const
{
    return vertical ? e.getPosition().y : e.getPosition().x;
}

void LMXScrollBar::mouseDown (const MouseEvent& e)
{
    draggingThumb = false;
    const auto position = positionAlongBar (e);
    dragStartPosition = lastPosition = position;
    // Drags are measured from this range and position, both fixed at the press.
    dragStartRange = visibleStart;

    const auto page = visibleEnd - visibleStart;
    if (position < thumbStart)
        setCurrentRange (visibleStart - page, visibleEnd - page);
    else if (position < thumbStart + thumbSize)
        draggingThumb = trackLength > minimumThumbSize() && trackLength > thumbSize;
    else
        setCurrentRange (visibleStart + page, visibleEnd + page);
}

void LMXScrollBar::mouseDrag (const MouseEvent& e)
{
    const auto position = positionAlongBar (e);
    // The track is compared again because a resize or range change during the drag may leave the
    // thumb no room, and the difference is the divisor below.
    if (draggingThumb && position != lastPosition && trackLength > thumbSize)
    {
        const auto visible = visibleEnd - visibleStart;
        // The inverse of the thumb mapping: with track 200, thumb 24, total 1000 and 100 visible,
        // 44 units of drag scroll 900 * 44 / 176 = 225. Working from the press rather than the
        // previous event keeps clamping and rounding from adding up.
        const auto newStart = dragStartRange
                            + (totalEnd - totalStart - visible) * static_cast<double> (position - dragStartPosition)
                                  / static_cast<double> (trackLength - thumbSize);
        setCurrentRange (newStart, newStart + visible);
    }
    lastPosition = position;
}

void LMXScrollBar::mouseUp (const MouseEvent&)
{
    draggingThumb = false;
    scaffold->markDirty();
}

void LMXScrollBar::mouseWheelMove (const MouseEvent&, const MouseWheelDetails& wheel)
{
    // Any non-zero movement scrolls at least one full step: a delta of 0.02 gives 0.2, raised to
    // 1. With a step of 16, a delta of 0.25 moves the range 40 units towards its start.
    auto increment = 10.0f * (vertical ? wheel.deltaY : wheel.deltaX);
    if (increment < 0.0f)
        increment = std::min (increment, -1.0f);
    else if (increment > 0.0f)
        increment = std::max (increment, 1.0f);

    const auto shift = static_cast<double> (increment) * singleStep;
    setCurrentRange (visibleStart - shift, visibleEnd - shift);
}

void LMXScrollBar::setHovered (bool isHovered, bool repaint)
{
    // Atomic because paint reads it on the render thread.
    painter->hovered.store (isHovered);
    if (repaint)
        scaffold->markDirty();
}

void LMXScrollBar::mouseMove (const MouseEvent& e)
{
    // Moves only record the state; entering and leaving also request a repaint.
    setHovered (getLocalBounds().contains (e.getPosition()), false);
}

void LMXScrollBar::mouseEnter (const MouseEvent& e)
{
    setHovered (getLocalBounds().contains (e.getPosition()), true);
}

void LMXScrollBar::mouseExit (const MouseEvent& e)
{
    setHovered (getLocalBounds().contains (e.getPosition()), true);
}

} // namespace juce
