#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/LMXSignals.h"

class SkCanvas;

namespace juce
{
class LMXScaffold;

/** The base of every painter (also known as `LMXSkiaComponent::PainterBase`): the object that
    draws what a painter-drawn component shows, on the OpenGL render thread, into the
    component's raster surface.

    A component hands its painter to its Scaffold (`LMXSkiaComponent::setPainter`); the Scaffold
    owns it through a `std::shared_ptr`, the component usually too, and the render thread holds
    it while it paints. What the painter draws comes from the message thread through a
    `QVRDataMover` record or atomics, never by plain shared fields.

    Each painter holds a fixed number of frame-counted animations. The render-node code
    advances them once after every paint (`advanceAnimations`); painters do not advance them
    themselves.
*/
class LMXPainterBase
{
public:
    /** A small frame-counted animation: progress 0..1 over a duration at an assumed frame rate
        (60 frames per second), plus the exponential smoothing that every consumer applies
        toward its target, which leaves e^-5 of a distance after one full duration.

        The message thread starts it and sets its duration; the render thread advances it once
        per paint of its painter. Atomics carry every field both threads touch.
    */
    class Animation
    {
    public:
        Animation();

        Animation (const Animation&) = delete;
        Animation& operator= (const Animation&) = delete;

        //==============================================================================
        /** Runs the animation: from progress 0, or straight to 1 when `skipNextStart` is set or
            `restartFromZero` is clear. Message thread. */
        void start() noexcept;

        /** Sets the duration in ms; a new value recomputes `step` and `coefficient`. A duration
            of a whole number of frames (60 x 100 ms x 0.001 = 6) gets exactly that many steps.
            Message thread. */
        void setDuration (float newDurationMs) noexcept;

        /** One frame of smoothing from current toward target: target + coefficient x (current -
            target) while the animation runs and has not reached progress 1, else the target
            itself. Any thread. */
        float smooth (float current, float target) const noexcept;

        /** One frame: moves progress on by `step`; at progress 1 starts the next pass or ends
            (keeping it running once more only while `restart` is still set). Render thread,
            once per paint, after drawing. */
        void advance() noexcept;

        /** Emits `finished` when the render thread saw the end since the last call, and says
            whether it did. Message thread (the owner's update). */
        bool dispatchFinished();

        /** e^x in single precision by its power series (negative x by repeated division by
            e), as the smoothing's residual is defined. */
        static float expSeries (float x) noexcept;

        //==============================================================================
        /** Emitted on the message thread (by `dispatchFinished`) after the animation ended. */
        LMXSignals::Signal<void()> finished;
        /** The animation advances each frame. */
        std::atomic<bool> running { false };
        /** 0..1. */
        std::atomic<float> progress { 1.0f };
        /** The time constant in ms. */
        std::atomic<float> durationMs { 150.0f };
        /** Progress added per frame: 1 / (frameRate x durationMs x 0.001). */
        std::atomic<float> step;
        /** What is left of a smoothed distance after one full duration: e^-5. */
        std::atomic<float> residual;
        /** A start jumps straight to progress 1; owners clear it after each update. */
        uint8_t skipNextStart = 1;
        /** A start begins at progress 0; when 0, every start jumps to progress 1. */
        uint8_t restartFromZero = 1;
        /** Frames per second assumed. */
        float frameRate = 60.0f;
        /** Per-frame smoothing factor: residual ^ step. */
        std::atomic<float> coefficient;
        /** Extra passes after the first. */
        std::atomic<int32_t> repeats { 0 };
        /** Added to `counter` per extra pass. */
        std::atomic<int32_t> repeatStep { 1 };
        /** End at the next frame. */
        std::atomic<bool> stopRequested { false };
        /** Passes done. Render thread. */
        int32_t counter = 0;
        /** Run again after the current pass ends; owners clear it every update. */
        std::atomic<bool> restart { false };
        /** The render thread saw the end; the owner's next update emits `finished`. */
        std::atomic<bool> finishedPending { false };
    };

    //==============================================================================
    /** A painter with that many animations (each in its initial state) for the component whose
        Scaffold is given. The Scaffold owns the painter, so the pointer stays valid. */
    LMXPainterBase (size_t numAnimations, LMXScaffold* componentScaffold);

    virtual ~LMXPainterBase();

    LMXPainterBase (const LMXPainterBase&) = delete;
    LMXPainterBase& operator= (const LMXPainterBase&) = delete;

    /** Draws the component into the canvas, in component units (the canvas is already scaled,
        offset and clipped). Render thread. */
    virtual void paint (SkCanvas* canvas) = 0;

    /** Advances every animation once, in order. Render thread, after each paint. */
    void advanceAnimations() noexcept;

    //==============================================================================
    std::vector<Animation> animations;
    /** The component's Scaffold, for `findColour` and the applied node. */
    LMXScaffold* scaffold;
};
} // namespace juce
