/*
 * Joins the editor's message thread to a sketch that is built and drawn on the render thread.
 * Setters leave their values in mailboxes and hand-overs; applyPendingState passes these to the
 * sketch and prepares the frame, which renderSketch then draws. Mouse, key and file events go
 * straight to the sketch, and the changes its elements ask for come back in pending lists that are
 * applied to the audio parameters. Event handlers and frame steps hold sketchMutex while they
 * touch the sketch; it is recursive because, for example, rebuildSketch calls initializeSketch
 * with it held.
 */
#include "gui/sketches/LMXSketchPublic.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "dsp/MeterMessaging.h"
#include "gui/controls/LMXControl.h"
#include "gui/controls/LMXSketchControl.h"
#include "gui/controls/LMXValueSteps.h"
#include "processor/LMXAudioParameter.h"

#include <juce_opengl/juce_opengl.h>

namespace
{
// Packs both floats into one word so that a single atomic exchange replaces them together and a
// reader never sees a new value with an old predecessor. The current value takes the low half:
// current 1.0 and previous 0.5 give 0x3F0000003F800000.
uint64_t makePair (float current, float previous) noexcept
{
    return (uint64_t) std::bit_cast<uint32_t> (current) | ((uint64_t) std::bit_cast<uint32_t> (previous) << 32);
}

/** The granularity level a value change is quantised at. */
int quantisationLevel (const SketchValueChange& change, int32_t granularity) noexcept
{
    if (! change.quantiseByModifiers)
        return 0;

    // During a drag the flags include the mouse button, which would defeat the exact comparisons
    // below. Exact also means that Shift and Command together count as neither.
    const auto mods = juce::ModifierKeys ((int) change.modifierFlags).withoutMouseButtons();
    const bool coarse = granularity == 1;
    if (mods == juce::ModifierKeys (juce::ModifierKeys::commandModifier))
        return 0;
    if (mods == juce::ModifierKeys (juce::ModifierKeys::shiftModifier))
        return coarse ? 1 : 2;
    // With granularity 1 the levels are 0 for Command, 1 for Shift and 2 for no modifier; with any
    // other granularity they are 0, 2 and 1.
    return coarse ? 2 : 1;
}
} // namespace

//==============================================================================
LMXSketchPublic::LMXSketchPublic (juce::AudioProcessor& processor, bool shouldDrawOnGPU, SketchFactory factoryToUse)
    : gpuDrawing (shouldDrawOnGPU),
      factory (std::move (factoryToUse))
{
    const auto& list = processor.getParameters();
    // The position in the processor's list is the index used throughout. A parameter of another
    // class is stored as null, which users of parameterAt check for.
    for (size_t i = 0; i < kNumParameters && i < (size_t) list.size(); ++i)
        parameters[i] = dynamic_cast<juce::LMXAudioParameter*> (list[(int) i]);

    focusRingData->strokeWidth = 2.5f;

    pendingChanges.reserve (kNumParameters);
    // Room for a begin and an end record per parameter.
    pendingGestures.reserve (2 * kNumParameters);

    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
}

LMXSketchPublic::~LMXSketchPublic()
{
    // The controls are shared and may outlive this component, so they must not keep a pointer to
    // its key forwarder.
    for (auto& control : sketchControls)
        if (control != nullptr)
            control->removeKeyListener (&keyForwarder);

    // Consumers in the registry point into the sketch: they go first.
    if (meterRegistry != nullptr)
        meterRegistry->release();

    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);
    sketch.reset();
}

juce::LMXAudioParameter* LMXSketchPublic::parameterAt (uint32_t index) const
{
    return index < kNumParameters ? parameters[index] : nullptr;
}

//==============================================================================
void LMXSketchPublic::setAdvancedPaneOpen (bool open) { advancedPaneMailbox.set (open); }
void LMXSketchPublic::setLanguage (int32_t language) { languageMailbox.set (language); }
void LMXSketchPublic::setColourScheme (int32_t scheme) { colourSchemeMailbox.set (scheme); }
void LMXSketchPublic::setMeteringEnabled (bool enabled) { meteringMailbox.set (enabled); }
void LMXSketchPublic::setKeyboardFocusMode (int32_t mode) { keyboardFocusModeMailbox.set (mode); }
void LMXSketchPublic::setFocusedRingId (int32_t id) { focusedRingMailbox.set (id); }

void LMXSketchPublic::setParameterValue (uint32_t index, float current, float previous)
{
    if (index >= kNumParameters)
        return;

    const uint64_t pair = makePair (current, previous);
    // The value is stored before the flag is raised, so whoever sees the flag finds the value. A
    // repeat of the same pair raises nothing and costs no frame.
    if (parameterMailbox[index].exchange (pair) != pair)
        parametersChanged.store (true);
}

void LMXSketchPublic::setParameterDependency (uint32_t target, uint32_t source, bool active)
{
    auto& sources = dependencyMap[target];
    // Only a known source with the same state is skipped; a source seen for the first time is
    // recorded and handed over even when inactive.
    if (const auto found = sources.find (source); found != sources.end() && found->second == active)
        return;

    sources[source] = active;
    // The whole map is handed over, not the change, so a reader that misses a version loses
    // nothing.
    dependencyHandOver.write (dependencyMap);
}

void LMXSketchPublic::setSketchControls (std::vector<std::shared_ptr<juce::LMXControl>> controls)
{
    // A rebuild on the render thread copies the list under the mutex.
    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);
    for (auto& control : sketchControls)
        if (control != nullptr)
            control->removeKeyListener (&keyForwarder);

    // The current sketch is not told of the new list; it reaches a sketch through setControls at
    // the next rebuild.
    sketchControls = std::move (controls);
    for (auto& control : sketchControls)
        if (control != nullptr)
            control->addKeyListener (&keyForwarder);
}

void LMXSketchPublic::setControlsByParameter (std::unordered_map<uint32_t, std::shared_ptr<juce::LMXControl>> controls)
{
    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);
    // Takes effect at once, as the lookup installed by initializeSketch searches this map at each
    // call.
    controlsByParameter = std::move (controls);
}

//==============================================================================
void LMXSketchPublic::releaseSketchGPUState()
{
    // Takes no lock itself; rebuildSketch and releaseMeters call it with sketchMutex held.
    if (sketch != nullptr)
        sketch->releaseGPUState();
}

void LMXSketchPublic::rebuildSketch (std::weak_ptr<MeterMessaging> registry, const LMSketchAudioParams& audioParams)
{
    // If the registry is gone this is null, and the sketch is built without one.
    std::shared_ptr<MeterMessaging> fresh = registry.lock();
    if (fresh == meterRegistry && audioParams == lastAudioParams)
        return;

    // The message thread delivers meter data under the mutex between frames.
    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);

    // Both registries stop feeding the old sketch before it goes (its consumers point at it).
    if (meterRegistry != nullptr)
        meterRegistry->release();
    if (fresh != nullptr)
        fresh->release();
    // Recorded before anything is built, so parameters that prove unusable are not tried again
    // until they or the registry change.
    meterRegistry = fresh;
    lastAudioParams = audioParams;

    if (! audioParams.isUsable())
    {
        releaseSketchGPUState();
        sketch.reset();
        return;
    }

    // The old sketch lives until the new one is moved in, so both exist while the factory runs.
    // Its GPU resources go first, so the two sets do not add up.
    releaseSketchGPUState();
    try
    {
        auto built = factory (LMXSketchSize { 622, 346, gpuDrawing }, audioParams, fresh.get());
        sketch = std::move (built);
    }
    catch (...)
    {
        // No sketch for now; the next frame tries again.
        sketch.reset();
        // Consumers that the unfinished sketch had already registered would point at a destroyed
        // object.
        if (fresh != nullptr)
            fresh->release();
        // Clearing both records makes the comparison at the top fail next time, which is what
        // brings on the new attempt.
        lastAudioParams = {};
        meterRegistry.reset();
        return;
    }

    if (sketch == nullptr)
        return;

    if (fresh != nullptr)
        fresh->setDisabled (false);
    sketch->setControls (sketchControls);
    // Makes needsFrame ask for a frame and prepareFrame carry out its setup for a new sketch.
    rebuilt = true;
    initializeSketch();
}

bool LMXSketchPublic::dispatchMeterData() noexcept
{
    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);
    // Without a registry there is nothing to deliver, which counts as success; false means that a
    // consumer threw.
    if (meterRegistry == nullptr)
        return true;

    try
    {
        meterRegistry->dispatchToConsumers();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool LMXSketchPublic::needsFrame() noexcept
{
    // The flags are only looked at here, not taken, so applyPendingState still finds them. This
    // part needs no mutex.
    if (parametersChanged.load() || dependencyHandOver.hasUnread() || advancedPaneMailbox.changed.load()
        || languageMailbox.changed.load() || colourSchemeMailbox.changed.load() || meteringMailbox.changed.load()
        || keyboardFocusModeMailbox.changed.load() || focusedRingMailbox.changed.load())
        return true;

    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);
    if (sketch == nullptr)
        return false;
    if (rebuilt || transportChanged)
        return true;

    // A consumer that throws leaves its data for the render thread's delivery, which drops it
    // the same way; the frame shows what there is.
    if (! dispatchMeterData())
        return true;

    try
    {
        // Asked after the delivery, because fresh meter data can be what sets an element moving.
        return sketch->isMoving();
    }
    catch (...)
    {
        return true;
    }
}

void LMXSketchPublic::releaseMeters() noexcept
{
    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);
    // Only the GPU state goes. The sketch itself stays, so events still reach it until the next
    // rebuild.
    releaseSketchGPUState();

    if (meterRegistry != nullptr)
        meterRegistry->release();

    // Forget what the sketch was built for: after a context closes and opens again the next
    // rebuild must register the meters again, or they would stay silent for good.
    meterRegistry.reset();
    lastAudioParams = {};
}

void LMXSketchPublic::setTransportPosition (double position, double tempo)
{
    // An exact comparison, so a transport that stands still asks for no frames.
    if (position == transportPosition && tempo == transportTempo)
        return;

    previousTransportPosition = transportPosition;
    previousTransportTempo = transportTempo;
    transportPosition = position;
    transportTempo = tempo;
    transportChanged = true;
}

void LMXSketchPublic::setPaneOffset (float offset)
{
    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);
    // Goes straight to the current sketch, not through a mailbox. A sketch built later starts with
    // its own offset until this is called again.
    if (sketch != nullptr)
        sketch->paneOffset.store (offset);
}

void LMXSketchPublic::resetSketchMeters()
{
    if (sketch == nullptr)
        return;
    for (auto& element : sketch->getElements())
        element->resetData();
    // Pushing the state again also marks each element for redraw, so the cleared data gets shown.
    initializeSketch();
}

//==============================================================================
void LMXSketchPublic::pushLanguage (int32_t language)
{
    for (auto& element : sketch->getElements())
    {
        element->language = language;
        element->needsRedraw = true;
    }
}

void LMXSketchPublic::pushColourScheme (int32_t scheme)
{
    for (auto& element : sketch->getElements())
    {
        // Scheme 1 is the dark one, but elements in the sidebar strip never take it. The style is
        // set before colourSchemeChanged so that the element sees the new value there.
        element->darkStyle = scheme == 1 && ! element->isInSidebarStrip();
        element->colourSchemeChanged();
        element->needsRedraw = true;
    }
    sketch->colourSchemeChanged();
}

void LMXSketchPublic::pushFocusedRing (int32_t id)
{
    if (id == sketch->focusedRing)
        return;
    sketch->focusedRing = id;
    for (auto& element : sketch->getElements())
        element->setFocusedRingId (id);
}

void LMXSketchPublic::pushMetering (bool enabled)
{
    // Data is cleared only when metering is switched on; switching it off leaves each element the
    // data it has. All are cleared before the first one is told of the change.
    if (enabled)
        for (auto& element : sketch->getElements())
            element->resetData();

    for (auto& element : sketch->getElements())
    {
        element->meteringOn = enabled;
        element->meteringChanged();
        element->needsRedraw = true;
    }
}

void LMXSketchPublic::pushKeyboardFocusMode (int32_t mode)
{
    sketch->doubleClickKeyEntry.store (mode == 1);
    for (auto& element : sketch->getElements())
        element->doubleClickKeyEntry = mode == 1;
}

void LMXSketchPublic::pushDependencies (const DependencyMap* map)
{
    // Null means that nothing new was handed over, and the sketch keeps the dependencies it has.
    if (map != nullptr)
        sketch->setDependencies (*map);
}

void LMXSketchPublic::applyPendingState (const LMXSketchGLContext& context) noexcept
{
    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);
    if (sketch == nullptr)
        return;

    try
    {
        // Everything waiting is passed on before prepareFrame, which reads the pane state to
        // decide which elements are hidden.
        if (advancedPaneMailbox.take())
        {
            sketch->advancedPaneOpen.store (advancedPaneMailbox.get());
            sketch->advancedPaneChanged();
        }
        if (languageMailbox.take())
            pushLanguage (languageMailbox.get());
        if (colourSchemeMailbox.take())
            pushColourScheme (colourSchemeMailbox.get());
        if (focusedRingMailbox.take())
            pushFocusedRing (focusedRingMailbox.get());
        if (meteringMailbox.take())
            pushMetering (meteringMailbox.get());
        if (keyboardFocusModeMailbox.take())
            pushKeyboardFocusMode (keyboardFocusModeMailbox.get());

        if (transportChanged)
        {
            transportChanged = false;
            sketch->setTransportPosition (transportPosition, transportTempo);
        }

        pushDependencies (dependencyHandOver.read());

        // The flag is cleared before the mailbox is read. A value arriving during the read raises
        // it again and is picked up next frame; the other order could lose it.
        sketch->updateParameters (parametersChanged.exchange (false), parameterMailbox);

        sketch->prepareFrame (context, rebuilt);
        // Reached only if prepareFrame did not throw, so setup that failed part way is tried again
        // next frame.
        rebuilt = false;
    }
    catch (...)
    {
        // The sketch sits this frame out; the editor's frame goes on.
    }
}

void LMXSketchPublic::initializeSketch()
{
    // Besides a rebuild (which holds the mutex already), the processor's reset and redraw tasks
    // call this on the render thread; the control lookup it replaces is called by keys on the
    // message thread under the mutex, so it must not change while they run.
    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);
    if (sketch == nullptr)
        return;

    sketch->setControlLookup ([this] (uint32_t index) -> juce::LMXControl*
    {
        // The returned pointer is owned by controlsByParameter, so it must not be kept beyond a
        // call to setControlsByParameter. A parameter without a control gives null.
        const auto found = controlsByParameter.find (index);
        return found != controlsByParameter.end() ? found->second.get() : nullptr;
    });

    // Everything as it stands, whether or not it changed; the flags stay for the next frame.
    sketch->advancedPaneOpen.store (advancedPaneMailbox.get());
    sketch->advancedPaneChanged();
    pushFocusedRing (focusedRingMailbox.get());
    pushMetering (meteringMailbox.get());
    pushKeyboardFocusMode (keyboardFocusModeMailbox.get());
    sketch->setTransportPosition (transportPosition, transportTempo);
    pushColourScheme (colourSchemeMailbox.get());
    pushLanguage (languageMailbox.get());

    // read gives null when nothing new is waiting. A new sketch has no dependencies yet, so it
    // then gets the last map that was read, perhaps by its predecessor.
    const DependencyMap* newest = dependencyHandOver.read();
    pushDependencies (newest != nullptr ? newest : dependencyHandOver.getLastRead());
}

void LMXSketchPublic::renderSketch (const LMXSketchGLContext& context) noexcept
{
    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);
    if (sketch == nullptr)
        return;

    try
    {
        // The full range lets every draw order through, but with no target the elements that move
        // with the pane are left out.
        sketch->renderFrame (context, nullptr, INT_MIN, INT_MAX);
        sketch->advanceEasing();

        // The ring is worked out here and handed over, so updateFocusRing can read it without
        // taking the mutex.
        if (hasKeyboardFocus_.load())
            focusRingHandOver.write (sketch->focusRingFor (sketch->focusedElement.load()));
    }
    catch (...)
    {
    }
}

bool LMXSketchPublic::updateFocusRing()
{
    const SketchFocusRing* ring = focusRingHandOver.read();
    // No new ring since the last call leaves the shown data untouched.
    if (ring == nullptr || ! hasKeyboardFocus_.load())
        return false;

    auto& data = *focusRingData;
    const juce::LMXFocusRing::Data before = data;
    data.x = ring->x;
    data.y = ring->y;
    data.width = ring->width;
    data.height = ring->height;
    data.cornerRadius = ring->corner;
    // The bytes are taken as red, green, blue and then alpha from the top: 0xFF804020 gives about
    // 0.502, 0.251, 0.125 and 1.
    const auto byte = [ring] (int shift) { return (float) ((ring->colour >> shift) & 0xffu) / 255.0f; };
    data.colour = { byte (16), byte (8), byte (0), byte (24) };
    // An element without a ring (all of this product's) shows none, rather than a dot.
    data.visible = ring->width > 0.0f && ring->height > 0.0f;
    // True only if something differs from before, so the caller can tell whether the ring needs
    // repainting.
    return data != before;
}

//==============================================================================
void LMXSketchPublic::updateCursor()
{
    QVRChecked<juce::MouseCursor> cursor;
    if (sketch != nullptr)
    {
        const int32_t hovered = sketch->getHoveredElement();
        // A negative index means that no element is hovered. The upper bound guards the access
        // should the index not fit the list.
        if (hovered >= 0 && (size_t) hovered < sketch->getElements().size())
            cursor = sketch->getElements()[(size_t) hovered]->getMouseCursor();
    }

    if (cursor.isValid())
    {
        // Saved only on the first override. Going straight from one element to another would
        // otherwise save the first element's cursor as the one to return to.
        if (! cursorOverridden)
        {
            savedCursor = getMouseCursor();
            cursorOverridden = true;
        }
        setMouseCursor (cursor.value);
    }
    else if (cursorOverridden)
    {
        setMouseCursor (savedCursor);
        cursorOverridden = false;
    }
}

void LMXSketchPublic::applyValueChanges (int32_t source)
{
    // While MIDI learn is on, edits are thrown away rather than kept, so none is applied when it
    // ends.
    if (midiLearnActive)
    {
        pendingChanges.clear();
        pendingGestures.clear();
        return;
    }

    // All begins go out first, then the values, then all ends, whatever order they were recorded
    // in. Each change thus falls inside its gesture, as hosts expect when recording automation.
    for (const auto& record : pendingGestures)
        if (record.kind == SketchGestureRecord::kBegin)
            if (auto* parameter = parameterAt (record.parameterIndex))
                parameter->beginGesture (source);

    for (const auto& change : pendingChanges)
    {
        auto* parameter = parameterAt (change.parameterIndex);
        jassert (change.parameterIndex < kNumParameters);
        if (parameter == nullptr)
            continue;

        const int level = quantisationLevel (change, granularity_);
        // Setter and listeners both get the quantised value, not the raw one the element asked
        // for.
        const float value = juce::LMXValueSteps::quantiseNormalised (change.parameterIndex, level, change.normalisedValue);
        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
    }
    pendingChanges.clear();

    for (const auto& record : pendingGestures)
        if (record.kind == SketchGestureRecord::kEnd)
            if (auto* parameter = parameterAt (record.parameterIndex))
                parameter->endGesture (source);
    pendingGestures.clear();
}

bool LMXSketchPublic::handleMouseEvent (int32_t kind, const juce::MouseEvent& event)
{
    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);
    if (sketch == nullptr)
    {
        updateCursor();
        return false;
    }

    const bool taken = sketch->handleMouse (kind, event, pendingChanges, pendingGestures);
    updateCursor();

    // Only a press on this component itself moves the keyboard focus, not one passed on from
    // another component.
    if (taken && kind == kSketchMouseDown && event.originalComponent == this)
    {
        if (! sketch->hasFocusedElement())
        {
            auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
            // No element wants the keys, so the editor gets them if it can take them; failing
            // that, whoever holds the focus gives it up.
            if (editor != nullptr && editor->getWantsKeyboardFocus() && editor->isEnabled())
                editor->grabKeyboardFocus();
            else if (auto* holder = juce::Component::getCurrentlyFocusedComponent())
                holder->giveAwayKeyboardFocus();
        }
        else if (! hasKeyboardFocus (false))
        {
            grabKeyboardFocus();
        }
    }

    // Changes an element asked for are applied even with an event the sketch did not take
    // (an element that lost the pointer releases what it pressed), so none is left waiting.
    if (! pendingChanges.empty() || ! pendingGestures.empty())
        applyValueChanges (juce::LMXAudioParameter::kPointerGesture);

    return taken;
}

void LMXSketchPublic::forwardToParent (int32_t kind, const juce::MouseEvent& event)
{
    // The position is converted to the parent's coordinates, so the parent handles the event as if
    // it had been hit directly.
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    const auto relative = event.getEventRelativeTo (parent);
    switch (kind)
    {
        case kSketchMouseEnter: parent->mouseEnter (relative); break;
        case kSketchMouseExit: parent->mouseExit (relative); break;
        case kSketchMouseDown: parent->mouseDown (relative); break;
        case kSketchMouseUp: parent->mouseUp (relative); break;
        case kSketchMouseMove: parent->mouseMove (relative); break;
        case kSketchMouseDrag: parent->mouseDrag (relative); break;
        default: break;
    }
}

// Events that the sketch does not take go on to the parent. Exceptions from either end here, since
// they must not travel up into the toolkit's event loop.
#define LMX_SKETCH_MOUSE_OVERRIDE(method, kind)                 \
    void LMXSketchPublic::method (const juce::MouseEvent& event) \
    {                                                            \
        try                                                      \
        {                                                        \
            if (! handleMouseEvent (kind, event))                \
                forwardToParent (kind, event);                   \
        }                                                        \
        catch (...)                                              \
        {                                                        \
        }                                                        \
    }

LMX_SKETCH_MOUSE_OVERRIDE (mouseEnter, kSketchMouseEnter)
LMX_SKETCH_MOUSE_OVERRIDE (mouseExit, kSketchMouseExit)
LMX_SKETCH_MOUSE_OVERRIDE (mouseDown, kSketchMouseDown)
LMX_SKETCH_MOUSE_OVERRIDE (mouseUp, kSketchMouseUp)
LMX_SKETCH_MOUSE_OVERRIDE (mouseMove, kSketchMouseMove)
LMX_SKETCH_MOUSE_OVERRIDE (mouseDrag, kSketchMouseDrag)

#undef LMX_SKETCH_MOUSE_OVERRIDE

bool LMXSketchPublic::keyPressed (const juce::KeyPress& key)
{
    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);
    try
    {
        // The qualified name calls LMXKeyHandler's own version without virtual dispatch, with this
        // component as the origin of the key.
        return sketch != nullptr && sketch->juce::LMXKeyHandler::keyPressed (key, this);
    }
    catch (...)
    {
        return false;
    }
}

bool LMXSketchPublic::keyStateChanged (bool isKeyDown)
{
    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);
    try
    {
        return sketch != nullptr && sketch->juce::LMXKeyHandler::keyStateChanged (isKeyDown, this);
    }
    catch (...)
    {
        return false;
    }
}

void LMXSketchPublic::focusGained (FocusChangeType) { hasKeyboardFocus_.store (true); }

void LMXSketchPublic::focusLost (FocusChangeType)
{
    // Cleared before waiting for the mutex, so a frame that starts in the meantime no longer hands
    // over a ring.
    hasKeyboardFocus_.store (false);
    focusRingData->visible = false;

    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);
    if (sketch == nullptr)
        return;
    try
    {
        // Key releases no longer arrive here once the focus is gone, so keys still held are let go
        // now.
        sketch->releaseAllKeys();
    }
    catch (...)
    {
    }
    // Stands after the try block so that no element keeps the focus even if releasing the keys
    // threw.
    sketch->focusedElement.store (-1);
}

void LMXSketchPublic::filesDropped (const juce::StringArray& files, int x, int y)
{
    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);
    if (sketch == nullptr)
        return;

    sketch->filesDropped (files, x, y, pendingChanges);
    if (! midiLearnActive)
    {
        for (const auto& change : pendingChanges)
        {
            auto* parameter = parameterAt (change.parameterIndex);
            if (parameter == nullptr)
                continue;
            // A drop records no gestures of its own, so each change is wrapped in one that closes
            // at the end of the loop body. Level 0 is used because modifiers play no part.
            const juce::LMXAudioParameter::ScopedGesture gesture (*parameter, juce::LMXAudioParameter::kProgrammaticGesture);
            const float value = juce::LMXValueSteps::quantiseNormalised (change.parameterIndex, 0, change.normalisedValue);
            parameter->setValue (value);
            parameter->sendValueChangedMessageToListeners (value);
        }
    }
    pendingChanges.clear();
}

bool LMXSketchPublic::isInterestedInFileDrag (const juce::StringArray& files)
{
    const std::lock_guard<std::recursive_mutex> lock (sketchMutex);
    return sketch != nullptr && sketch->isInterestedInFileDrag (files);
}

//==============================================================================
bool LMXSketchPublic::SketchControlKeyForwarder::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    // Receives keys pressed on the sketch's controls. Only elements bound to that very control are
    // asked, and the first to take the key ends the search; false lets the key travel on.
    const std::lock_guard<std::recursive_mutex> lock (owner.sketchMutex);
    if (owner.sketch == nullptr)
        return false;

    for (auto& element : owner.sketch->getElements())
    {
        const auto& bound = element->getBoundControls();
        const bool boundToOrigin = std::any_of (bound.begin(), bound.end(), [origin] (const auto& c) { return c.get() == origin; });
        if (boundToOrigin && element->keyPressed (key, origin))
            return true;
    }
    return false;
}

bool LMXSketchPublic::SketchControlKeyForwarder::keyStateChanged (bool isKeyDown, juce::Component* origin)
{
    const std::lock_guard<std::recursive_mutex> lock (owner.sketchMutex);
    if (owner.sketch == nullptr)
        return false;

    for (auto& element : owner.sketch->getElements())
    {
        const auto& bound = element->getBoundControls();
        const bool boundToOrigin = std::any_of (bound.begin(), bound.end(), [origin] (const auto& c) { return c.get() == origin; });
        if (boundToOrigin && element->keyStateChanged (isKeyDown, origin))
            return true;
    }
    return false;
}

//==============================================================================
LMXSketchGLContext LMXSketchGLContext::fromContext (const juce::OpenGLContext* context, float renderScale, float windowScale)
{
    LMXSketchGLContext record;
    record.windowScale = windowScale;
    record.renderScale = renderScale;
    // A missing or inactive context still gives a valid record, on which prepareFrame and
    // renderFrame return at once. JUCE tests for the context being current on the calling thread,
    // so the record has to be made on the render thread.
    record.active = context != nullptr && context->isActive();
    return record;
}
