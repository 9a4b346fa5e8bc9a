// Pointer, wheel, key, focus and tap input of LMXControl.

#include "gui/controls/LMXControl.h"

#include <cmath>
#include <optional>

namespace juce
{

namespace
{
    constexpr int kButtonFlags = ModifierKeys::allMouseButtonModifiers;

    // Button bits are dropped because modifiers are compared for exact equality below. Without
    // this, the left button held during a press would make Alt alone fail to match `altModifier`.
    int keyModifiers (int flags) noexcept { return flags & ~kButtonFlags; }

    bool isArrowKey (int code) noexcept
    {
        return code == KeyPress::upKey || code == KeyPress::downKey || code == KeyPress::leftKey || code == KeyPress::rightKey;
    }

    /** The wheel's stepped controls (indexed lists with arrows) step once per 151 ms at most and
        wait for a larger build-up. */
    constexpr int32_t kSteppedWheelControl = 13;
}

//==============================================================================
// Hover and tooltips

void LMXControl::mouseMove (const MouseEvent& event)
{
    if (containsPoint (event.position) && tooltipsEnabled.load())
        publishTooltip();
    else
        withdrawTooltip();
}

void LMXControl::mouseEnter (const MouseEvent&)
{
    auto& staged = painter->dataMover.staging;
    // Bit 0 of the flags turns the hover marks on. The new state is published before the animation
    // starts, so that the painter eases towards the new target and not the old one.
    if ((staged.flags & 1) != 0)
    {
        staged.hovered = 1;
        painter->dataMover.publish();
        painter->animations[Painter::hoverAnimation].start();
        needsUpdate.store (true);
    }
    setHovered (true);
}

void LMXControl::mouseExit (const MouseEvent&)
{
    auto& staged = painter->dataMover.staging;
    if ((staged.flags & 1) != 0)
    {
        staged.hovered = 0;
        painter->dataMover.publish();
        painter->animations[Painter::hoverAnimation].start();
        needsUpdate.store (true);
    }
    withdrawTooltip();
    setHovered (false);
}

bool LMXControl::containsPoint (Point<float> p)
{
    const auto& b = info.innerRect;
    // Left and top edges count as inside, right and bottom do not: with x = 10 and width = 20, 10
    // is in and 30 is out.
    return b.x <= p.x && p.x < b.x + b.width && b.y <= p.y && p.y < b.y + b.height;
}

bool LMXControl::hitTest (int x, int y)
{
    const auto px = static_cast<float> (x), py = static_cast<float> (y);
    // Holes in the clickable area. Here all four edges belong to the hole, and rectangles with
    // zero or negative size are skipped, since the inclusive test would otherwise still match a
    // point on them.
    for (const auto& r : info.excludedRects)
        if (r.width > 0.0f && r.height > 0.0f && px >= r.x && px <= r.right() && py >= r.y && py <= r.bottom())
            return false;

    return Component::hitTest (x, y);
}

void LMXControl::setVisible (bool shouldBeVisible)
{
    // The request is kept apart from the effective state: for a hidden parameter this is true
    // while the component itself stays invisible.
    requestedVisible = shouldBeVisible;
    Component::setVisible (shouldBeVisible && ! parameter->isHidden());
}

//==============================================================================
// Presses

void LMXControl::mouseDown (const MouseEvent& event)
{
    handleMouseDown (event);
}

void LMXControl::mouseDrag (const MouseEvent&) {}

// Returns true when the press is used up here (popup click, double click, MIDI learn) and false
// when it is armed for a drag or tap. Only the armed path sets `pressed`, which `beginDrag` and
// `mouseUp` check before doing anything.
bool LMXControl::handleMouseDown (const MouseEvent& event)
{
    // Kept for `mouseUp`, which times a tap by when the button went down, not by its release.
    pressTime = event.eventTime.toMilliseconds();
    setHovered (false);
    withdrawTooltip();

    const bool resetAllowed = ! info.isDiscrete() && options.clicksAreTaps == 0;

    // The context menu is the right button's here: Ctrl is Command, the fine-drag key.
    if (event.mods.isPopupMenu())
    {
        // Only a click that began on this control is passed on, translated to the parent's
        // coordinates. One that arrived from another component is consumed without forwarding.
        if (event.originalComponent == this)
            if (auto* parent = getParentComponent())
                parent->mouseDown (event.getEventRelativeTo (parent));
        return true;
    }

    if (event.getNumberOfClicks() == 2)
    {
        // With the preference at 1 a double click takes keyboard focus instead of resetting. The
        // exception, `kParamHQMode` during MIDI learn, falls through to the `midiLearnActive`
        // return below.
        if (doubleClickEntryPref.load() == 1 && ! (midiLearnActive && parameterIndex == kParamHQMode))
        {
            grabKeyboardFocus();
            return true;
        }

        if (resetAllowed && ! midiLearnActive)
        {
            // This path returns before the press gesture is opened, so the reset needs a gesture
            // of its own.
            LMXAudioParameter::ScopedGesture gesture (*parameter, kPointerSource);
            resetToDefault();
            return true;
        }
    }

    if (midiLearnActive)
        return true;

    if (doubleClickEntryPref.load() == 1 && ! hasKeyboardFocus (false))
        returnFocusToEditor();

    // Spans the whole press; `mouseUp` ends it. It comes after every early return, so a consumed
    // press leaves no gesture open.
    if (options.holdGesture != 0)
        parameter->beginGesture (kPointerSource);

    pressed = true;
    dragging = false;
    pressModifiers.set (keyModifiers (event.mods.getRawFlags()));
    wheel.clearSum();
    return false;
}

// Applies the click shortcuts and returns true if one matched. A bipolar control wants exact
// combinations: Shift+Alt flips the sign, Alt alone resets. Other controls reset on any
// combination containing Alt, so Shift+Alt resets them too.
bool LMXControl::handleModifierClick (int modifiers)
{
    const auto m = keyModifiers (modifiers);
    constexpr int shiftAlt = ModifierKeys::shiftModifier | ModifierKeys::altModifier;

    std::optional<LMXAudioParameter::ScopedGesture> gesture;
    const auto openGesture = [&]
    {
        // With `holdGesture` set, `handleMouseDown` has already opened the pointer gesture.
        // Otherwise one is created in the optional, outside the lambda, so that it stays open
        // until the function returns and covers the value change.
        if (options.holdGesture == 0)
            gesture.emplace (*parameter, kPointerSource);
    };

    if (isBipolar && m == shiftAlt)
    {
        // The displayed value is turned into plain units and quantised before the sign flips, so a
        // shown 3 becomes exactly -3 and not the negative of an unrounded value.
        const auto v = quantisePlain (parameterIndex, 0, denormalise (parameterIndex, displayedValue.load()));
        openGesture();
        setPlainValue (false, -v);
        return true;
    }

    if (isBipolar ? m != ModifierKeys::altModifier : (m & ModifierKeys::altModifier) == 0)
        return false;

    openGesture();
    resetToDefault();
    return true;
}

bool LMXControl::beginPress (const MouseEvent& event)
{
    // Read before `handleMouseDown`, which may move focus or reset the value, so that a drag is
    // anchored to what was displayed when the button went down.
    const auto value = displayedValue.load();
    if (handleMouseDown (event))
        return true;

    dragStartValue.set (value);
    return handleModifierClick (event.mods.getRawFlags());
}

// Returns true when this event must not move the value, and false when the caller may go on with
// the drag.
bool LMXControl::beginDrag (int modifiers, bool movedSinceMouseDown, Point<float> reference)
{
    if (! pressed)
        return true;

    const auto m = keyModifiers (modifiers);
    // Alt alone belongs to the reset click, so it does not drag.
    if (m == ModifierKeys::altModifier || ! movedSinceMouseDown)
        return true;

    if (m == pressModifiers.get())
    {
        dragging = true;
        return false;
    }

    // New modifiers re-anchor the drag where the pointer is, without moving the value.
    dragging = true;
    pressModifiers.set (m);
    const auto point = reference.toInt();
    // Only the coordinate along the drag axis is kept: a pointer at (40, 70) is stored as (0, 70)
    // for a vertical drag. The start value is renewed with it, since an old value with a new
    // anchor would make the control jump.
    dragStart.set (info.dragHorizontal != 0 ? Point<int> (point.x, 0) : Point<int> (0, point.y));
    dragStartValue.set (displayedValue.load());
    return true;
}

// Moves `n` by the pointer travel as a fraction of the inner rectangle. Screen y grows downwards,
// so an upward move raises the value: delta.y = -20 over a height of 200 adds 0.1. Inverted
// controls are flipped before and after, so the same move takes 0.3 through 0.7 and 0.8 to 0.2.
float LMXControl::dragToValue (int level, float n, Point<float> delta)
{
    const bool inverted = info.invertDrag != 0;
    if (inverted)
        n = 1.0f - n;

    if (info.dragHorizontal != 0)
        n += delta.x / info.innerRect.width;
    else
        n -= delta.y / info.innerRect.height;

    // Written as a negated comparison so that NaN, for example from 0 / 0 with an empty rectangle,
    // also ends up at 0.
    if (! (n > 0.0f))
        n = 0.0f;
    else if (n >= 1.0f)
        n = 1.0f;

    if (inverted)
        n = 1.0f - n;

    // The quantised value is returned so that the wheel code can tell whether the move changed
    // anything.
    const auto q = quantiseNormalised (parameterIndex, level, n);
    setNormalisedWithNotify (q);
    return q;
}

void LMXControl::mouseUp (const MouseEvent& event)
{
    // Presses consumed by `handleMouseDown` never set `pressed`, so their release must not tap or
    // end a gesture they did not open.
    if (! pressed)
        return;

    if (options.clicksAreTaps != 0 && options.tapAllowed != 0 && ! event.mouseWasDraggedSinceMouseDown() && ! event.mods.isAltDown())
        tap (kClickTaps, pressTime);

    pressed = false;
    dragging = false;
    wheel.clearSum();
    dragStart.invalidate();
    dragStartValue.invalidate();
    pressModifiers.invalidate();

    if (options.holdGesture != 0)
        parameter->endGesture (kPointerSource);
}

//==============================================================================
// Wheel

void LMXControl::mouseWheelMove (const MouseEvent& event, const MouseWheelDetails& details)
{
    if (! scrollEnabled.load() || midiLearnActive)
        return;

    if (! hasKeyboardFocus (false) && getMouseClickGrabsKeyboardFocus())
        grabKeyboardFocus();

    const auto time = event.eventTime.toMilliseconds();
    if (! wheel.admit (time, pressed))
        return;

    const auto modifiers = event.mods.getRawFlags();
    const auto level = stepLevel (modifiers);
    const auto delta = LMXWheelInput::scaledDelta (details, options.invertWheel != 0, level);
    const bool stepped = info.controlKind == kSteppedWheelControl;
    const auto threshold = stepped ? 3.0f : 0.5f;

    // Takes at most one step however far the distance exceeds the threshold: 7 against a threshold
    // of 3 is still one step. The sum is cleared and the time recorded in every case.
    const auto step = [&] (float distance)
    {
        if (distance >= threshold)
            stepUp (modifiers);
        else if (distance <= -threshold)
            stepDown (modifiers);
        wheel.clearSum();
        wheel.lastWheelStepTime = time;
    };

    if (details.isSmooth)
    {
        const auto distance = wheel.accumulateSmooth (delta, threshold);
        // Nothing to apply yet, so the event ends before a gesture is opened.
        if (! distance.has_value())
            return;

        const auto D = *distance;
        LMXAudioParameter::ScopedGesture gesture (*parameter, kPointerSource);
        const auto n = parameter->getNormalisedValue();

        if (! stepped)
        {
            // The distance goes in on both axes with opposite signs, because `dragToValue` adds x
            // but subtracts y. A positive D thus acts the same way whichever axis the control
            // drags on: D = 2 over 100 units is a change of 0.02.
            const auto r = dragToValue (level, n, { D, -D });
            // If quantising brought the value back to where it was, the movement was too small for
            // the grid, and the code falls through to a single step instead.
            if (r != n)
            {
                wheel.clearSum();
                return;
            }
            step (D);
        }
        else
        {
            if (std::isnan (n))
            {
                wheel.clearSum();
                return;
            }
            // When a step is not yet due, the sum is not cleared here, so the build-up can count
            // towards a later event.
            if (wheel.stepDue (time))
                step (D);
        }

        // No build-up against the end of the range.
        if ((D > 0.0f && n >= 1.0f) || (D < 0.0f && n <= 0.0f))
            wheel.clearSum();
        return;
    }

    const auto D = LMXWheelInput::notchedDistance (delta);
    if (D == 0.0f)
    {
        wheel.clearSum();
        return;
    }

    {
        LMXAudioParameter::ScopedGesture gesture (*parameter, kPointerSource);
        const auto n = parameter->getNormalisedValue();

        if (! stepped)
        {
            // Same fallback as for smooth scrolling, but without a threshold: a notch that
            // quantising swallows still moves one step.
            if (dragToValue (level, n, { D, -D }) == n)
            {
                if (D > 0.0f)
                    stepUp (modifiers);
                else
                    stepDown (modifiers);
                wheel.lastWheelStepTime = time;
            }
        }
        else if (! std::isnan (n) && wheel.stepDue (time))
        {
            if (D > 0.0f)
                stepUp (modifiers);
            else
                stepDown (modifiers);
            wheel.lastWheelStepTime = time;
        }
    }
    wheel.clearSum();
}

//==============================================================================
// Keys

bool LMXControl::handlesKeysFor (Component* component)
{
    if (menuOpen || component == nullptr)
        return false;
    // True only if the component is this very control. A component that is no key handler casts to
    // null and gives false.
    return dynamic_cast<LMXKeyHandler*> (component) == this;
}

bool LMXControl::keyDown (const KeyEvent& event)
{
    auto* focused = Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || ! (focused == this || isParentOf (focused)))
        return false;

    const auto code = event.keyPress.getKeyCode();
    if (isArrowKey (code))
    {
        // Dropped before stepping, so that a half-typed number does not linger beside the stepped
        // value.
        cancelTypedEntry();
        arrowKeyStep (event);
        return true;
    }

    return handleTypedEntryKey (event);
}

void LMXControl::arrowKeyStep (const KeyEvent& event)
{
    // Auto-repeat events add steps but no further gestures, so holding an arrow is one gesture
    // until `keyUp` or `focusLost` ends it.
    if (! event.repeat)
        parameter->beginGesture (kKeySource);

    const auto code = event.keyPress.getKeyCode();
    const auto modifiers = event.keyPress.getModifiers().getRawFlags();
    if (code == KeyPress::downKey || code == KeyPress::leftKey)
        stepDown (modifiers);
    else
        stepUp (modifiers);
}

bool LMXControl::keyUp (const KeyEvent& event)
{
    if (! isArrowKey (event.keyPress.getKeyCode()))
        return false;

    // `focusLost` may have ended the gesture already; the count check keeps begins and ends
    // balanced.
    if (parameter->getGestureCount (kKeySource) > 0)
        parameter->endGesture (kKeySource);
    return true;
}

//==============================================================================
// Focus

void LMXControl::focusGained (FocusChangeType cause)
{
    if (cause == focusChangedByMouseClick)
        clickFocusTime = wallClockMs();

    forgetHeldKeys();
    needsUpdate.store (true);
}

void LMXControl::focusLost (FocusChangeType)
{
    if (tapState != nullptr)
        tapState->clearRun();

    cancelTypedEntry();
    releaseAllKeys();

    // The release of a held arrow key may go to another component once focus is gone, so its
    // gesture is closed here.
    if (parameter->getGestureCount (kKeySource) >= 1)
        parameter->endGesture (kKeySource);
    needsUpdate.store (true);
}

bool LMXControl::hasFocusOrderBeyond (bool forward)
{
    // As JUCE's move looks: the next component, or else its container's first (last) again.
    const auto traverser = createKeyboardFocusTraverser();
    if (traverser == nullptr || (forward ? traverser->getNextComponent (this) : traverser->getPreviousComponent (this)) != nullptr)
        return true;
    auto* container = findKeyboardFocusContainer();
    return container != nullptr && ! traverser->getAllComponents (container).empty();
}

void LMXControl::returnFocusToEditor()
{
    auto* editor = findParentComponentOfClass<AudioProcessorEditor>();
    // If the editor cannot take focus, whichever component holds it gives it up instead.
    if (editor != nullptr && editor->getWantsKeyboardFocus() && editor->isEnabled())
        editor->grabKeyboardFocus();
    else if (auto* focused = Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
}

//==============================================================================
// Taps

void LMXControl::tap (int source, int64_t timeMs)
{
    if (tapState == nullptr)
        return;

    const auto interval = tapState->tap (source, timeMs);
    if (! interval.has_value())
        return;

    const auto value = TapState::valueForInterval (info, *interval);
    if (! value.has_value())
        return;

    painter->animations[Painter::pulseAnimation].start();
    // Uses the key source even for click taps: `mouseUp` calls this while the pointer gesture of
    // the press may still be open, and the two are counted separately.
    LMXAudioParameter::ScopedGesture gesture (*parameter, kKeySource);
    setPlainValue (false, *value);
}

} // namespace juce
