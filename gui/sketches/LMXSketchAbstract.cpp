/*
 * Mirrors the parameter values for the sketch's elements and routes mouse and key input to them.
 * Values arrive as packed pairs in a mailbox; updateParameters unpacks them into targets, moves
 * the eased copies towards those and raises per-frame flags, which elements read through pointer
 * views. advanceEasing must follow each update, because it moves the progress that the next update
 * acts on. Mouse events are hit-tested, translated to element coordinates by deliver and turned
 * into gesture records, while keys go from the focused element to the editor's controls through
 * the installed lookup. The mouse and key paths share the focused element, and the pane offset
 * shifts both drawing positions and hit tests.
 */
#include "gui/sketches/LMXSketchAbstract.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "gui/controls/LMXControl.h"
#include "gui/controls/LMXSketchControl.h"
#include "gui/sketches/SkiaCanvasWithBackingTexture.h"
#include "gui/toolkit/LMXGLCompositor.h"
#include "gui/toolkit/LMXPainterBase.h"
#include "product/QVRParameterValues.h"
#include "vector/QVRVectorFunctions.h"

namespace
{
float lowHalf (uint64_t pair) noexcept { return std::bit_cast<float> ((uint32_t) (pair & 0xffffffffu)); }
float highHalf (uint64_t pair) noexcept { return std::bit_cast<float> ((uint32_t) (pair >> 32)); }
// Both floats travel in one 64-bit word so that a single atomic operation reads or replaces them
// together. Current 1.0 with previous 0.0 gives 0x000000003f800000.
uint64_t makePair (float current, float previous) noexcept
{
    return (uint64_t) std::bit_cast<uint32_t> (current) | ((uint64_t) std::bit_cast<uint32_t> (previous) << 32);
}

/** The advanced pane's strip in editor units. */
constexpr float kPaneLeft = 502.0f;
constexpr float kPaneRight = 622.0f;
constexpr int32_t kKindMovesWithPane = 4;
} // namespace

//==============================================================================
LMXSketchAbstract::LMXSketchAbstract (LMXSketchSize sizeToUse)
    : size (sizeToUse), gpuDrawing (sizeToUse.gpuDrawing)
{
    targetView.reserve (kNumParameters);
    easedView.reserve (kNumParameters);
    for (size_t i = 0; i < kNumParameters; ++i)
    {
        // The views point into this object's own arrays, so they stay valid for its whole life and
        // show new values without being rebuilt.
        targetView.push_back ({ &targetPlain[i], &changedFlags[i], &roseFlags[i], &fellFlags[i] });
        easedView.push_back ({ &easedPlain[i], &easedChangedFlags[i], &easedRoseFlags[i], &easedFellFlags[i] });
    }

    openGestures.reserve (36);
    // The stored duration starts at 0, so this call passes the early return and sets the step and
    // the decay.
    setEasingDuration (100.0f);
}

LMXSketchAbstract::~LMXSketchAbstract() = default;

//==============================================================================
void LMXSketchAbstract::setTransportPosition (double, double tempo) { setTempo (tempo); }

bool LMXSketchAbstract::hasFocusedElement() const { return focusedElement.load() != -1; }

void LMXSketchAbstract::resetMeters()
{
    for (auto& element : elements)
        element->resetData();
}

void LMXSketchAbstract::setControlLookup (ControlLookup lookup) { controlLookup = std::move (lookup); }

//==============================================================================
float LMXSketchAbstract::plainValue (uint32_t index, float normalised) const
{
    // The denormalised value is also made legal for the parameter, which is why gliding values
    // bypass this function.
    return legaliseParameterValue (index, denormaliseParameterValue (index, normalised));
}

// Takes one new normalised value. The rise and fall flags are compared with the old target before
// it is overwritten, and they accumulate: going 0, 1, 0 in one frame leaves both set.
void LMXSketchAbstract::applyValue (uint32_t i, float v)
{
    roseFlags[i] = roseFlags[i] || v > target[i];
    fellFlags[i] = fellFlags[i] || v < target[i];
    easedRoseFlags[i] = roseFlags[i];
    easedFellFlags[i] = fellFlags[i];
    target[i] = v;
    targetPlain[i] = plainValue (i, v);
    changedFlags[i] = true;
}

void LMXSketchAbstract::setEasingDuration (float durationMs)
{
    if (durationMs == easingDurationMs)
        return;

    easingDurationMs = durationMs;
    // Whole frames: 60 x 100 x 0.001 must be 6 frames, not 6.0000005.
    const float frames = std::max (1.0f, std::round (easingFramesPerSecond * durationMs * 0.001f));
    // The share of a run that one frame covers: 100 ms is 6 frames, so the step is 1/6.
    easingStep = 1.0f / frames;
    // The factor by which the gap to the target shrinks per frame. It is the sixth root of
    // expSeries (-5) for 6 frames, so a whole run shrinks the gap by expSeries (-5) whatever the
    // duration.
    easingDecay = std::pow (juce::LMXPainterBase::Animation::expSeries (-5.0f), easingStep);
}

void LMXSketchAbstract::updateParameters (bool changed, ParameterMailbox& mailbox)
{
    // The flags describe this update alone, so all of them are cleared before any value is read.
    changedFlags.fill (false);
    easedChangedFlags.fill (false);
    roseFlags.fill (false);
    easedRoseFlags.fill (false);
    fellFlags.fill (false);
    easedFellFlags.fill (false);

    // The first update copies the current values straight into both sets, without a glide. No rise
    // or fall is flagged, so a meter reset parameter that already stands high does not trigger a
    // reset here.
    if (firstParameterUpdate)
    {
        for (uint32_t i = 0; i < kNumParameters; ++i)
        {
            const float v = lowHalf (mailbox[i].load());
            target[i] = eased[i] = v;
            targetPlain[i] = easedPlain[i] = plainValue (i, v);
            changedFlags[i] = easedChangedFlags[i] = true;
        }
        firstParameterUpdate = false;
    }
    else if (changed)
    {
        for (uint32_t i = 0; i < kNumParameters; ++i)
        {
            uint64_t pair = mailbox[i].load();
            const float current = lowHalf (pair), previous = highHalf (pair);

            // The host may have written twice before this frame: pass through the value in
            // between, so a press and release in one frame still shows as a rise and a fall.
            if (previous != current)
            {
                // With target 0, previous 1 and current 0 this applies 1 and then the code below
                // applies 0. When the previous value is already the target, only the current one
                // is applied.
                if (previous != target[i])
                    applyValue (i, previous);
                // Marks the pair as consumed, but only if the mailbox still holds what was read.
                // If a newer pair has been written meanwhile the exchange fails and that pair
                // stays for a later update.
                mailbox[i].compare_exchange_strong (pair, makePair (current, current));
            }
            if (current != target[i])
                applyValue (i, current);
        }

        // A change during a glide restarts the progress but not the eased values, which carry on
        // from where they are.
        easingActive.store (true);
        easingProgress.store (0.0f);
    }

    // advanceEasing only records the end of a run; the signal itself is emitted here, in the
    // following update.
    if (easingFinishedPending.exchange (false))
        easingFinished.emit();

    if (easingActive.load())
    {
        // The comparison must come before the blend: the last step makes both arrays equal, and
        // comparing afterwards would lose the change flag of that final move.
        for (size_t i = 0; i < kNumParameters; ++i)
            if (target[i] != eased[i])
                easedChangedFlags[i] = true;

        // Each blend leaves a fraction of the gap, so the targets are never reached exactly by
        // blending. At progress 1 they are copied instead, and later comparisons find no
        // difference.
        if (easingProgress.load() != 1.0f)
            vQVR_vsMulsMulAdd (target.data(), 1.0f - easingDecay, eased.data(), easingDecay, eased.data(), (uint32_t) kNumParameters);
        else
            eased = target;

        for (uint32_t i = 0; i < kNumParameters; ++i)
        {
            if (! easedChangedFlags[i])
                continue;
            // While a value still glides its plain value is not put on the step grid.
            easedPlain[i] = eased[i] != target[i] ? denormaliseParameterValue (i, eased[i]) : plainValue (i, eased[i]);
        }
    }

    // Only a rise resets, so a value that stays high does not reset again each frame, while a
    // press and release within one frame still does.
    if (changed && roseFlags[kParamResetMeters])
        resetMeters();
}

// Moves the progress on by one frame. At 100 ms six calls take it from 0 to 1, the next update
// copies the targets, the seventh call ends the run and the update after that emits the signal.
void LMXSketchAbstract::advanceEasing()
{
    if (! easingActive.load())
        return;

    const float progress = easingProgress.load();
    // Progress stays at 1 with the easing still active for one more update; clearing the flag at
    // once would skip the final copy.
    if (progress != 1.0f)
        easingProgress.store (progress + easingStep < 1.0f ? progress + easingStep : 1.0f);
    else
    {
        easingActive.store (false);
        easingFinishedPending.store (true);
    }
}

void LMXSketchAbstract::setDependencies (const DependencyMap& map)
{
    for (const auto& [targetId, sources] : map)
    {
        // One true source is enough: sources {2: false, 3: true} make the element inactive.
        const bool active = std::any_of (sources.begin(), sources.end(), [] (const auto& entry) { return entry.second; });
        for (auto& element : elements)
        {
            // There is no break after a match, so elements that share an identifier are all
            // updated. Elements whose number is not in the map keep their state.
            if ((uint32_t) element->getIdentifier() != targetId || element->inactiveByDependency == active)
                continue;

            element->inactiveByDependency = active;
            // The element's own reason counts too, so lifting the dependency does not wake an
            // element that is inactive by itself. It is marked for redrawing only when the
            // combined state flips.
            const bool nowInactive = element->isInactiveBySelf() || active;
            if (nowInactive != element->inactive)
            {
                element->inactive = nowInactive;
                element->appearanceDirty = true;
            }
        }
    }
}

//==============================================================================
juce::Point<float> LMXSketchAbstract::elementOrigin (const QVRSketch& element, float offset) const
{
    const auto& area = element.getDefinition().area;
    const float shift = element.getDefinition().kind == kKindMovesWithPane ? offset : 0.0f;
    return { area.x + shift, area.y };
}

// Elements inside the advanced pane are hidden while it is closed. Those that move with it are,
// while it is open, also hidden when they have slid out of the strip.
bool LMXSketchAbstract::hiddenByPane (const QVRSketch& element, bool paneOpen, float offset)
{
    const auto& definition = element.getDefinition();
    if (definition.inAdvancedPane != 0 && ! paneOpen)
        return true;
    if (paneOpen && definition.kind == kKindMovesWithPane)
    {
        const float left = definition.area.x + offset;
        // Touching an edge counts as outside: a left of 482 and a width of 20 end exactly at 502,
        // so the element is hidden.
        return ! (left + definition.area.width > kPaneLeft && left < kPaneRight);
    }
    return false;
}

SketchFocusRing LMXSketchAbstract::focusRingFor (int32_t elementIndex) const
{
    if (elementIndex < 0 || (size_t) elementIndex >= elements.size())
        return {};

    const auto& element = *elements[(size_t) elementIndex];
    SketchFocusRing ring = element.focusRing();
    const auto origin = elementOrigin (element, paneOffset.load());
    ring.x += origin.x;
    ring.y += origin.y;
    return ring;
}

//==============================================================================
bool LMXSketchAbstract::deliver (int32_t kind, int32_t index, const juce::MouseEvent& event, std::vector<SketchValueChange>& changes)
{
    auto& element = *elements[(size_t) index];
    const auto origin = elementOrigin (element, paneOffset.load());
    // The position and the press position are both shifted by the element's origin, so the
    // distance dragged is unchanged and the element works in its own coordinates.
    const juce::MouseEvent local (event.source, event.position - origin, event.mods, event.pressure, event.orientation,
                                  event.rotation, event.tiltX, event.tiltY, event.eventComponent,
                                  event.originalComponent, event.eventTime, event.mouseDownPosition - origin,
                                  event.mouseDownTime, event.getNumberOfClicks(), event.mouseWasDraggedSinceMouseDown());

    if (kind == kSketchMouseDown)
        releaseAllKeys();

    const bool taken = element.handleMouse (kind, local, changes);

    // A press on the element itself (not on a sketch control over it) moves the keyboard focus.
    const bool fromSketchControl = dynamic_cast<juce::LMXSketchControl*> (event.originalComponent) != nullptr;

    if (taken && kind == kSketchMouseDown && ! fromSketchControl)
    {
        // Without double-click entry a press takes the focus at once. With it, only a double click
        // does; a single click on another element clears the focus, and one on the focused element
        // leaves it alone.
        if (! doubleClickKeyEntry.load())
            focusedElement.store (index);
        else if (event.getNumberOfClicks() >= 2)
            focusedElement.store (index);
        else if (focusedElement.load() != index)
            focusedElement.store (-1);
    }
    return taken;
}

bool LMXSketchAbstract::handleMouse (int32_t kind, const juce::MouseEvent& event, std::vector<SketchValueChange>& changes,
                                     std::vector<SketchGestureRecord>& gestures)
{
    const bool paneOpen = advancedPaneOpen.load();
    const float offset = paneOffset.load();
    // The hit test uses the press position, not the current one, so a drag stays with the element
    // it began on even when the pointer leaves it.
    const juce::Point<float> point = event.mouseDownPosition;

    int32_t hit = -1;
    // The elements are in drawing order, so searching from the end finds the topmost one first.
    for (int32_t i = (int32_t) elements.size() - 1; i >= 0; --i)
    {
        const auto& element = *elements[(size_t) i];
        if (element.getDefinition().boundParameter.isValid())
            continue;

        const auto& layers = element.getLayers();
        // An element is passed over when all its layers are hidden; one without layers can still
        // be hit.
        if (! layers.empty() && std::all_of (layers.begin(), layers.end(), [] (const auto& layer) { return layer.hidden.load(); }))
            continue;
        if (hiddenByPane (element, paneOpen, offset))
            continue;

        const auto origin = elementOrigin (element, offset);
        if (element.hitTest (point.x - origin.x, point.y - origin.y))
        {
            hit = i;
            break;
        }
    }

    bool result = false;
    // Runs after the event was delivered, since the delivery is one of its arguments. Only a press
    // reports whether the element took it; other kinds count as taken.
    const auto bookkeeping = [&] (int32_t k, int32_t h, bool answer)
    {
        if (k == kSketchMouseExit)
        {
            hovered = false;
            return true;
        }
        hoveredElement = h;
        hovered = true;
        return k == kSketchMouseDown ? answer : true;
    };

    if (hit < 0)
    {
        // The event itself reaches no element here, but the one hovered until now still gets its
        // exit.
        if (hovered)
        {
            deliver (kSketchMouseExit, hoveredElement, event, changes);
            hovered = false;
        }
        result = false;
    }
    else if (hovered && hoveredElement != hit)
    {
        // The old element gets its exit before the new one gets its enter, so two elements are not
        // left hovered together.
        deliver (kSketchMouseExit, hoveredElement, event, changes);
        if (kind == kSketchMouseEnter)
        {
            deliver (kSketchMouseEnter, hit, event, changes);
            hoveredElement = hit;
            result = true;
        }
        else if (kind == kSketchMouseExit)
        {
            // The pointer is leaving altogether, so the newly hit element is told nothing.
            hovered = false;
            result = true;
        }
        else
        {
            deliver (kSketchMouseEnter, hit, event, changes);
            result = bookkeeping (kind, hit, deliver (kind, hit, event, changes));
        }
    }
    else if (hovered)
    {
        result = bookkeeping (kind, hit, deliver (kind, hit, event, changes));
    }
    else if (kind == kSketchMouseEnter)
    {
        deliver (kSketchMouseEnter, hit, event, changes);
        hoveredElement = hit;
        hovered = true;
        result = true;
    }
    else
    {
        // An enter is supplied first, so the element does not meet a press or move without one.
        deliver (kSketchMouseEnter, hit, event, changes);
        result = bookkeeping (kind, hit, deliver (kind, hit, event, changes));
    }

    // One gesture per parameter from its first change to the mouse-up.
    for (const auto& change : changes)
    {
        // Changes to parameters 3, 3 and 5 give a begin for 3 and one for 5; the mouse-up then
        // ends both.
        if (std::find (openGestures.begin(), openGestures.end(), change.parameterIndex) == openGestures.end())
        {
            gestures.push_back ({ change.parameterIndex, SketchGestureRecord::kBegin });
            openGestures.push_back (change.parameterIndex);
        }
    }
    // This stands outside the hit branches, so gestures are closed even when the release hits no
    // element. A change caused by the release itself is opened above and closed here.
    if (kind == kSketchMouseUp)
    {
        for (const auto index : openGestures)
            gestures.push_back ({ index, SketchGestureRecord::kEnd });
        openGestures.clear();
    }

    return result;
}

//==============================================================================
bool LMXSketchAbstract::handlesKeysFor (juce::Component*) { return focusedElement.load() != -1; }

bool LMXSketchAbstract::keyDown (const KeyEvent& event)
{
    const int32_t focused = focusedElement.load();
    if (focused < 0 || (size_t) focused >= elements.size())
        return false;

    const auto& key = event.keyPress;
    if (key.getKeyCode() == juce::KeyPress::tabKey)
        return moveFocus (focused, ! key.getModifiers().isShiftDown());

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        juce::Component* editor = nullptr;
        // The editor is searched for upwards from the component the key came from. If none is
        // found, or it cannot take the focus, whichever component has the focus gives it up.
        for (auto* c = event.origin; c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<juce::AudioProcessorEditor*> (c) != nullptr)
            {
                editor = c;
                break;
            }

        if (editor != nullptr && editor->getWantsKeyboardFocus() && editor->isEnabled())
            editor->grabKeyboardFocus();
        else if (auto* holder = juce::Component::getCurrentlyFocusedComponent())
            holder->giveAwayKeyboardFocus();
        return true;
    }

    if (key.getTextCharacter() == '`')
    {
        // When the element offers no way back, the focus moves to the previous sibling of the
        // key's origin. The key counts as handled either way.
        if (! moveFocus (focused, false) && event.origin != nullptr)
            event.origin->moveKeyboardFocusToSibling (false);
        return true;
    }

    return forwardArrowKey (focused, event);
}

// Moves the focus relative to the control of the element's focus parameter. Returns false, with
// the focus untouched, when the parameter, lookup, control, traverser or next component is
// missing; a backward move needs a next component as well.
bool LMXSketchAbstract::moveFocus (int32_t elementIndex, bool forward)
{
    const auto parameter = elements[(size_t) elementIndex]->getFocusParameter();
    if (! parameter.isValid() || ! controlLookup)
        return false;

    juce::LMXControl* control = controlLookup (parameter.value);
    if (control == nullptr)
        return false;

    auto traverser = control->createKeyboardFocusTraverser();
    if (traverser == nullptr)
        return false;

    juce::Component* next = traverser->getNextComponent (control);
    // Backwards lands on the element's own control: one step on, then one step back from there.
    if (! forward && next != nullptr)
        next = traverser->getPreviousComponent (next);

    if (next == nullptr)
        return false;
    next->grabKeyboardFocus();
    return true;
}

bool LMXSketchAbstract::forwardArrowKey (int32_t elementIndex, const KeyEvent& event)
{
    const int code = event.keyPress.getKeyCode();
    if (code != juce::KeyPress::upKey && code != juce::KeyPress::downKey && code != juce::KeyPress::leftKey
        && code != juce::KeyPress::rightKey)
        return false;

    std::vector<int32_t> parameters;
    elements[(size_t) elementIndex]->arrowKeyTargets (event, parameters);

    // Indexing creates an empty entry for a new key; it is removed below if no control was
    // stepped, so that keyUp does not claim a key that did nothing.
    auto& held = heldArrowKeys[code];
    bool handled = false;
    for (const int32_t index : parameters)
    {
        juce::LMXControl* control = controlLookup ? controlLookup ((uint32_t) index) : nullptr;
        if (control == nullptr)
            continue;
        control->arrowKeyStep (event);
        // A repeating key steps the control each time but is recorded once, so the control gets a
        // single keyUp.
        if (std::find (held.begin(), held.end(), index) == held.end())
            held.push_back (index);
        handled = true;
    }

    if (held.empty())
        heldArrowKeys.erase (code);
    return handled;
}

bool LMXSketchAbstract::keyUp (const KeyEvent& event)
{
    // The recorded parameters decide who gets the release, not the focus, so a gesture ends
    // properly even if the focus moved while the key was held.
    const auto found = heldArrowKeys.find (event.keyPress.getKeyCode());
    if (found == heldArrowKeys.end())
        return false;

    // The list is taken out of the map before any control is called, so the loop does not depend
    // on the map if a control's handler changes it.
    const std::vector<int32_t> parameters = std::move (found->second);
    heldArrowKeys.erase (found);
    for (const int32_t index : parameters)
    {
        if (! controlLookup)
            break;
        if (juce::LMXControl* control = controlLookup ((uint32_t) index))
            control->keyUp (event);
    }
    return true;
}
