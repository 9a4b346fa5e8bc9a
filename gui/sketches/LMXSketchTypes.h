#pragma once

#include <cstdint>

namespace juce
{
class OpenGLContext;
}

/** The small records that pass between the sketch host, the sketch and its elements.

    All are plain values, copied freely.
*/

/** The size of the area a sketch draws into (the editor's unscaled 622 by 346 units) and
    whether its elements draw through the GPU context. */
struct LMXSketchSize
{
    int32_t width = 622;
    int32_t height = 346;
    bool gpuDrawing = false;
};

/** A parameter change that a sketch element asks for; the host applies it on the message
    thread. Changes made without modifiers carry 0 and false. */
struct SketchValueChange
{
    uint32_t parameterIndex = 0;
    float normalisedValue = 0.0f;
    /** juce::ModifierKeys flags of the event that made the change. */
    uint32_t modifierFlags = 0;
    /** Quantise the value at the level the modifiers choose, instead of the fine level. */
    bool quantiseByModifiers = false;
};

/** The opening (kind 1) or closing (kind 0) of a host gesture on a parameter. */
struct SketchGestureRecord
{
    static constexpr uint32_t kEnd = 0;
    static constexpr uint32_t kBegin = 1;

    uint32_t parameterIndex = 0;
    uint32_t kind = kEnd;
};

/** Where an element wants its keyboard-focus ring: ARGB colour, rectangle and corner radius, in
    the element's units (or the editor's, once the sketch has moved it to the element's origin).
    An empty record (colour 0, sizes 0) is no ring. */
struct SketchFocusRing
{
    uint32_t colour = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float corner = 0.0f;

    bool operator== (const SketchFocusRing&) const = default;
};

/** The kinds of mouse event the host passes to the sketch and the sketch to its elements. */
enum SketchMouseKind : int32_t
{
    kSketchMouseEnter = 0,
    kSketchMouseExit = 1,
    kSketchMouseDown = 2,
    kSketchMouseUp = 3,
    kSketchMouseMove = 4,
    kSketchMouseDrag = 5
};

/** The audio configuration a sketch is built for, as the processor publishes it (without the
    meter registry). The host rebuilds its sketch whenever any field changes. */
struct LMSketchAudioParams
{
    /** The engine's block size at its own rate (twice the host's in the high-quality mode). */
    int32_t internalBlockSize = 0;
    int32_t hostBlockSize = 0;
    double internalSampleRate = 0.0;
    double hostSampleRate = 0.0;
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
    int32_t latencySamples = 0;
    /** The framework's channel-layout numbers of the main buses; -1 when none matches. */
    int32_t inputLayout = -1;
    int32_t outputLayout = -1;

    /** Field by field; the rates compare as values. */
    bool operator== (const LMSketchAudioParams&) const = default;

    /** An engine can be metered: a block size, a rate and channels on both sides. */
    bool isUsable() const noexcept
    {
        return internalBlockSize != 0 && internalSampleRate > 0.0 && numInputs != 0 && numOutputs != 0;
    }
};

/** What the sketch needs to know about the OpenGL context it draws in: whether a context is
    current on this thread, and the two scales whose product is the number of framebuffer
    pixels per editor unit (the device pixels per pixel of the editor's window, which hold the
    display's backing scale and a host's scale factor, and the editor's window scale).

    The editor fills it from its juce::OpenGLContext every frame (`fromContext`); tests that
    drive the sketch on a bare context of their own fill it directly.
*/
struct LMXSketchGLContext
{
    bool active = false;
    float renderScale = 1.0f;
    float windowScale = 1.0f;
    /** Where the picture's top-left corner lies in the window, in its pixels from the top left:
        0, 0 but where the picture is centred in a window of its host's of another shape. */
    float originX = 0.0f, originY = 0.0f;

    /** The record of a JUCE context: active when it is current on the calling thread, with the
        device pixels per pixel of the window and the window scale the frame draws at. The
        context's own rendering scale is the display's alone: a host's scale factor, which JUCE
        applies as the editor's transform, is not in it. Render thread. */
    static LMXSketchGLContext fromContext (const juce::OpenGLContext* context, float renderScale, float windowScale);
};
