#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <juce_graphics/juce_graphics.h>

namespace juce
{

/** Mix-in of every component that can hold the keyboard focus and shows a focus ring.

    The owner describes its ring in a small record, `Data`, that it shares with the editor: on
    each editor frame the editor copies the record of the focused component and hands the copy to
    the ring layer (`LMXFocusRingParent`), which draws an animated dashed ring around the
    component on the render thread. The owner only ever edits its own record, on the message
    thread; the render thread sees copies, so the owner never has to think about threads.
*/
class LMXFocusRing
{
public:
    /** Where and how the ring of one component is drawn. A plain value: copied freely and
        compared field by field. Coordinates are the owner's local units. */
    struct Data
    {
        /** Shapes of the ring. */
        enum Shape : int32_t
        {
            roundedRectangle = 0,
            /** An open line from the rectangle's top-left to its bottom-right corner. */
            straightLine = 1,
            /** A right-hand bracket, open on the left. */
            rightBracket = 2,
            /** One line above and one below the rectangle. */
            topAndBottomLines = 3
        };

        Data() = default;
        explicit Data (int32_t focusId) : id (focusId) {}

        /** The focus id; a parameter control uses its parameter index. -1 = none. */
        int32_t id = -1;
        /** Red, green, blue, alpha, each 0..1. The ring is drawn at 0.65 x alpha. */
        std::array<float, 4> colour { 0.0f, 0.0f, 0.0f, 0.0f };
        /** Nominal dash and gap lengths; the painter stretches both so whole periods fit the path. */
        float dashLength = 4.0f;
        float gapLength = 3.0f;
        /** How far the ring lies outside the rectangle. */
        float outset = 3.0f;
        /** The ring is drawn only when set. */
        bool visible = false;
        float x = 0.0f;
        float y = 0.0f;
        /** Corner radius of the rounded rectangle and of the bracket. */
        float cornerRadius = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        float strokeWidth = 2.0f;
        int32_t shape = roundedRectangle;
        /** Extra transform applied to the ring when it is drawn. */
        AffineTransform transform;

        /** Puts the ring on a frame in the owner's units; the line shapes start one unit above
            it. Set `shape` first. */
        void placeOn (Rectangle<float> frame) noexcept
        {
            const bool lineShape = shape == straightLine || shape == topAndBottomLines;
            x = frame.getX();
            y = frame.getY() - (lineShape ? 1.0f : 0.0f);
            width = frame.getWidth();
            height = frame.getHeight();
        }

        /** Sets `colour` from the red, green and blue bytes of a packed colour (the top byte is
            ignored), each over 255, with the alpha given (0..1). */
        void setColourFromRGB (uint32_t rgb, float alpha = 1.0f) noexcept
        {
            colour = { static_cast<float> ((rgb >> 16) & 0xFF) / 255.0f, static_cast<float> ((rgb >> 8) & 0xFF) / 255.0f,
                       static_cast<float> (rgb & 0xFF) / 255.0f, alpha };
        }

        bool operator== (const Data& other) const noexcept
        {
            return id == other.id && colour == other.colour && dashLength == other.dashLength
                && gapLength == other.gapLength && outset == other.outset && visible == other.visible
                && x == other.x && y == other.y && cornerRadius == other.cornerRadius
                && width == other.width && height == other.height && strokeWidth == other.strokeWidth
                && shape == other.shape && transform == other.transform;
        }
        bool operator!= (const Data& other) const noexcept { return ! operator== (other); }
    };

    /** Message thread. The record starts with the given focus id and every other field at its
        default (not visible). */
    explicit LMXFocusRing (int32_t focusId = -1) : focusRingData (std::make_shared<Data> (focusId)) {}

    LMXFocusRing (const LMXFocusRing&) = delete;
    LMXFocusRing& operator= (const LMXFocusRing&) = delete;

    /** The owner's record; edited by the owner on the message thread, read by the editor there. */
    const std::shared_ptr<Data>& getFocusRingData() const noexcept { return focusRingData; }

protected:
    ~LMXFocusRing() = default;

    /** Never null; made with the owner and shared with the editor and the ring layer. */
    std::shared_ptr<Data> focusRingData;
};

static_assert (std::is_trivially_destructible_v<LMXFocusRing::Data>);

} // namespace juce
