#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "gui/toolkit/LMXComponent.h"
#include "util/LMXSignals.h"

namespace juce
{

/** A scroll bar drawn with Skia: a thin track line and a rounded thumb, moved by clicks beside
    the thumb (one page), thumb drags and the wheel.

    The bar keeps a total range (0 to the viewed length) and a visible range inside it, in
    units; it emits `moved` with the new visible start whenever the visible range changes.
    Its owner (the viewport) decides whether it is wanted; it shows only while wanted and there
    is something to scroll. The painter draws from a geometry record that the message thread
    replaces as a whole and the render thread reads as a whole, without a lock.

    Threads: message thread, except `Painter::paint` (render thread).
*/
class LMXScrollBar : public LMXComponent
{
public:
    /** Where the thumb is, along the bar, in units. */
    struct Geometry
    {
        int32_t trackLength = 0;
        int32_t thumbStart = 0;
        int32_t thumbSize = 0;
        int32_t minimumThumbSize = 0;

        bool operator== (const Geometry&) const = default;
    };

    /** A `Geometry` shared by one writer and one reader without a lock: the writer bumps a
        sequence counter to odd, writes the four values, and bumps it to even; the reader
        retries while the counter was odd or changed under it. Each value is an atomic of its
        own, so the pieces are never torn, and the counter makes the four a consistent whole.
        Lock-free on every platform (unlike a 16-byte std::atomic, which g++ may build on a
        lock). The writer never waits; the reader waits only while a write of four integers
        is under way. */
    class SharedGeometry
    {
    public:
        /** Writer (message thread). */
        void store (const Geometry& geometry) noexcept;
        /** Reader (render thread). */
        Geometry load() const noexcept;

    private:
        std::atomic<uint32_t> sequence { 0 };
        std::array<std::atomic<int32_t>, 4> values {};
    };

    /** Draws the track line and the thumb. */
    class Painter : public LMXSkiaComponent::PainterBase
    {
    public:
        Painter (LMXSkiaComponent::Scaffold* scaffold, bool vertical);
        ~Painter() override;

        /** Render thread. */
        void paint (SkCanvas* canvas) override;

        const bool vertical;
        std::atomic<bool> hovered { false };
        SharedGeometry geometry;
    };

    //==============================================================================
    /** A hidden bar with the total and visible ranges [0, 1], oriented along its height
        when `vertical`. */
    explicit LMXScrollBar (bool vertical);
    ~LMXScrollBar() override;

    /** Emitted with the bar and the new visible start whenever the visible range changes. */
    LMXSignals::Signal<void (LMXScrollBar*, double)> moved;

    /** Sets the total range to [0, length], keeping the visible range inside it. Nothing when
        it already is that range. */
    void setRangeLimits (double length);

    /** Moves the visible range to [start, end] made valid and kept inside the total range
        (a range at least as long as the total becomes the total). Emits `moved` when it
        changed. */
    void setCurrentRange (double start, double end);

    /** Units the wheel moves per increment; the viewport uses 16. */
    void setSingleStepSize (double step) noexcept { singleStep = step; }
    double getSingleStepSize() const noexcept { return singleStep; }

    double getRangeStart() const noexcept { return visibleStart; }
    double getRangeEnd() const noexcept { return visibleEnd; }
    double getMaximumRangeLimit() const noexcept { return totalEnd; }
    bool isVertical() const noexcept { return vertical; }
    bool isWantedVisible() const noexcept { return wantedVisible; }
    int getThumbStart() const noexcept { return thumbStart; }
    int getThumbSize() const noexcept { return thumbSize; }
    int getTrackStart() const noexcept { return trackStart; }
    int getTrackLength() const noexcept { return trackLength; }

    /** The owner's wish: the bar shows only when wanted, the total range is longer than the
        visible one and the visible one is not empty. Nothing when the wish is unchanged. */
    void setVisible (bool shouldBeVisible) override;

    /** Recomputes the thumb from the ranges and the track and publishes it when it moved. */
    void updateThumbPosition();

    //==============================================================================
    void mouseMove (const MouseEvent&) override;
    void mouseEnter (const MouseEvent&) override;
    void mouseExit (const MouseEvent&) override;
    void mouseDown (const MouseEvent&) override;
    void mouseDrag (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    void mouseWheelMove (const MouseEvent&, const MouseWheelDetails&) override;
    void resized() override;

    const std::shared_ptr<Painter> painter;

private:
    int positionAlongBar (const MouseEvent&) const;
    int minimumThumbSize() const;
    void publishGeometry();
    void setHovered (bool isHovered, bool repaint);

    double totalStart = 0.0, totalEnd = 1.0;
    double visibleStart = 0.0, visibleEnd = 1.0;
    double singleStep = 0.1;
    double dragStartRange = 0.0;
    int dragStartPosition = 0, lastPosition = 0;
    int trackStart = 0, trackLength = 0;
    int thumbStart = 0, thumbSize = 0;
    const bool vertical;
    bool draggingThumb = false;
    bool wantedVisible = false;

    JUCE_DECLARE_NON_COPYABLE (LMXScrollBar)
};

} // namespace juce
