#pragma once

#include <atomic>

#include <juce_graphics/juce_graphics.h>

namespace juce
{

/** A float rectangle that one thread writes and another reads as one 16-byte unit, so the
    render thread never sees the position of one frame with the size of another (a slider's
    handle, a toggle's selection frame, a sketch control's rectangles).

    Stores and loads move the whole 16-byte value at once. Any thread.
*/
class LMXAtomicRectangle
{
public:
    LMXAtomicRectangle() = default;
    explicit LMXAtomicRectangle (Rectangle<float> initial) : value (toValue (initial)) {}

    void store (Rectangle<float> r) noexcept { value.store (toValue (r), std::memory_order_release); }

    Rectangle<float> load() const noexcept
    {
        const auto v = value.load (std::memory_order_acquire);
        return { v.x, v.y, v.w, v.h };
    }

private:
    struct alignas (16) Value
    {
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    };

    static Value toValue (Rectangle<float> r) noexcept { return { r.getX(), r.getY(), r.getWidth(), r.getHeight() }; }

    std::atomic<Value> value {};
};

} // namespace juce
