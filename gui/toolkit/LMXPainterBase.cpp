/*
 * Counts animations in frames rather than elapsed time and supplies the factor that smooths a
 * value toward its target. Starting sets progress and flags; each advance then adds one step until
 * progress is exactly 1, and the advance after that begins another pass or ends the run. The end
 * is only flagged there; dispatchFinished later turns the flag into the signal on its caller's
 * thread.
 */
#include "gui/toolkit/LMXPainterBase.h"

#include <cmath>

namespace juce
{
namespace
{
    /** Progress per frame for a duration: 1 / (frameRate x ms x 0.001). A product that is
        meant to be a whole number of frames (60 x 100 x 0.001 = 6) is rounded first, or float
        rounding would add a frame. */
    float stepFor (float frameRate, float durationMs) noexcept
    {
        double frames = static_cast<double> (frameRate) * static_cast<double> (durationMs) * 0.001;
        // The negated test also catches a NaN product, along with zero and negative durations; a
        // step of 1 completes the pass in one frame.
        if (! (frames > 0.0))
            return 1.0f;
        if (const auto whole = std::round (frames); std::abs (frames - whole) < 1.0e-4)
            frames = whole;
        return static_cast<float> (1.0 / frames);
    }
} // namespace

//==============================================================================
LMXPainterBase::Animation::Animation()
{
    // These three fields have no initialisers in the class. The defaults give 60 x 150 x 0.001 = 9
    // frames, so step is 1/9 and coefficient e^(-5/9), about 0.574.
    const float initialStep = stepFor (frameRate, durationMs.load());
    const float initialResidual = expSeries (-5.0f);
    step.store (initialStep);
    residual.store (initialResidual);
    coefficient.store (std::pow (initialResidual, initialStep));
}

void LMXPainterBase::Animation::start() noexcept
{
    running.store (true);
    restart.store (true);
    progress.store ((skipNextStart != 0 || restartFromZero == 0) ? 1.0f : 0.0f);
}

void LMXPainterBase::Animation::setDuration (float newDurationMs) noexcept
{
    if (durationMs.exchange (newDurationMs) == newDurationMs)
        return;

    const float newStep = stepFor (frameRate, newDurationMs);
    step.store (newStep);
    coefficient.store (std::pow ((residual.load() - 1.0f) + 1.0f, newStep));
}

float LMXPainterBase::Animation::smooth (float current, float target) const noexcept
{
    if (running.load() && progress.load() != 1.0f)
        return target + coefficient.load() * (current - target);
    return target;
}

void LMXPainterBase::Animation::advance() noexcept
{
    if (! running.load())
        return;

    if (const float now = progress.load(); now != 1.0f)
    {
        // The flag stays set here, so the next advance takes the ending branch even with repeats
        // left.
        if (stopRequested.load())
        {
            progress.store (1.0f);
            return;
        }

        // Summing a float step n times lands a hair off 1; a sum that far off is the last frame.
        const float stepNow = step.load();
        const float next = now + stepNow;
        progress.store (next >= 1.0f - stepNow * 1.0e-3f ? 1.0f : next);
        return;
    }

    // With repeats 2 and repeatStep 1, counter goes 0, 1, 2 and the run ends after three passes.
    if (counter >= repeats.load() || stopRequested.load())
    {
        running.store (restart.exchange (false));
        counter = 0;
        finishedPending.store (true);
        stopRequested.store (false);
    }
    else
    {
        counter += repeatStep.load();
        progress.store (0.0f);
    }
}

bool LMXPainterBase::Animation::dispatchFinished()
{
    // Clearing the flag before emitting keeps an end flagged during the callbacks for the next
    // call; several ends between two calls give one signal.
    if (! finishedPending.exchange (false))
        return false;

    finished.emit();
    return true;
}

float LMXPainterBase::Animation::expSeries (float x) noexcept
{
    constexpr float e = 2.7182817f;
    constexpr float epsilon = 1.1920929e-7f;

    int divisions = 0;
    // Brings a negative x between 0 and 1, where the series needs few terms: -5 becomes 0, the sum
    // is 1, and five divisions by e give about 0.0067.
    while (x < 0.0f)
    {
        x += 1.0f;
        ++divisions;
    }

    float result = 1.0f;
    float sum = 1.0f + x;

    if (std::abs (1.0f - sum) > epsilon)
    {
        float factorial = 1.0f;
        float power = x;

        for (int n = 2;; ++n)
        {
            factorial *= static_cast<float> (n);
            power *= x;
            const float next = power / factorial + sum;
            if (std::abs (sum - next) <= epsilon)
                break;
            sum = next;
        }

        result = sum;
    }

    for (int i = 0; i < divisions; ++i)
        result /= e;

    return result;
}

//==============================================================================
LMXPainterBase::LMXPainterBase (size_t numAnimations, LMXScaffold* componentScaffold)
    : animations (numAnimations), scaffold (componentScaffold)
{
}

LMXPainterBase::~LMXPainterBase() = default;

void LMXPainterBase::advanceAnimations() noexcept
{
    for (auto& animation : animations)
        animation.advance();
}
} // namespace juce
