#pragma once

/** A rectangle of the editor's unscaled layout space.

    The drawing data, the parameter controls and the editor's fixed areas all
    share one space of 622 by 346 units; the strip from x = 502 to 622 is the
    advanced pane. Rectangles of that space are plain values: four floats,
    origin at the top left, y growing downwards.
*/
struct LMXLayoutRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    static constexpr LMXLayoutRect MakeXYWH (float x, float y, float width, float height) noexcept
    {
        return { x, y, width, height };
    }

    constexpr float right() const noexcept  { return x + width; }
    constexpr float bottom() const noexcept { return y + height; }

    /** True when `other` lies wholly inside this rectangle; shared edges count as inside,
        so a sketch drawn flush against the sidebar's border still belongs to the sidebar. */
    constexpr bool contains (const LMXLayoutRect& other) const noexcept
    {
        return other.x >= x && other.right() <= right()
            && other.y >= y && other.bottom() <= bottom();
    }

    friend constexpr bool operator== (const LMXLayoutRect&, const LMXLayoutRect&) = default;
};
