#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/sketches/LMXSketchAbstract.h"
#include "gui/sketches/LMXSketchTypes.h"
#include "gui/toolkit/LMXFocusRing.h"
#include "processor/LMXTripleBuffer.h"
#include "product/QVRParameterSpec.h"

class MeterMessaging;

namespace juce
{
class LMXAudioParameter;
class LMXControl;
}

/** The editor's host of the product's meters and graphs: a component over the editor's
    drawing area that owns the sketch, feeds it and draws it.

    It stands between three threads.
    - Message thread: the editor writes its user-interface state into mailboxes (a value and an
      atomic changed flag), the parameter values into 64-bit atomic pairs and the parameter
      dependencies into a three-slot hand-over; mouse, key and file-drop input arrives here and
      reaches the sketch under the host's recursive mutex, and the value changes the sketch asks
      for are applied to the parameters inside host gestures.
    - Render thread: once per frame the editor calls, in this order, `rebuildSketch` (a new
      sketch when the engine's meter registry or the audio configuration changed),
      `dispatchMeterData` (the queued meter blocks go to the sketch's consumers), and, in frames
      that draw the sketch, `applyPendingState` and `renderSketch`. `releaseMeters` runs when an
      OpenGL context is made or closes.
    - Audio thread: only through the meter registry, which the engine fills and the host
      drains.

    After `releaseMeters` the host forgets the registry and the configuration, so the next
    `rebuildSketch` builds the sketch again and registers its meters anew: an editor whose
    context closed and reopened (window hidden and shown, editor closed and reopened) keeps
    showing meter data. The editor therefore calls `rebuildSketch` every frame with its current
    configuration; a frame with nothing new returns at once.

    No exception leaves the render-thread entry points or the input handlers: a sketch that
    throws while its frame is prepared or drawn skips that frame.
*/
class LMXSketchPublic : public juce::Component,
                        public juce::LMXFocusRing
{
public:
    /** Builds the sketch for a configuration; registers its meters when the registry is given. */
    using SketchFactory =
        std::function<std::unique_ptr<LMXSketchAbstract> (LMXSketchSize, const LMSketchAudioParams&, MeterMessaging*)>;

    /** A host for the processor's parameters (the first 18 of its list that are
        LMXAudioParameters), drawing through the GPU context when gpuDrawing is set, whose
        sketches the factory builds. Message thread. */
    LMXSketchPublic (juce::AudioProcessor& processor, bool gpuDrawing, SketchFactory factory);

    /** Removes the key forwarder from the sketch controls, releases the registry, then
        destroys the sketch. The editor has released the GPU state on the render thread
        before. Message thread. */
    ~LMXSketchPublic() override;

    //==============================================================================
    // Editor state (message thread): each stores the value, then raises its flag

    void setAdvancedPaneOpen (bool open);
    void setLanguage (int32_t language);
    /** 1 is dark. */
    void setColourScheme (int32_t scheme);
    void setMeteringEnabled (bool enabled);
    /** 0 single click, 1 double click. */
    void setKeyboardFocusMode (int32_t mode);
    /** 0 standard, 1 coarse; read directly on the message thread. */
    void setGranularity (int32_t granularity) noexcept { granularity_ = granularity; }
    /** The focus-ring id of the component that holds the keyboard focus, -1 for none. */
    void setFocusedRingId (int32_t id);
    /** While MIDI learn is on, the sketch's value changes are dropped. */
    void setMidiLearnActive (bool active) noexcept { midiLearnActive = active; }
    bool isMidiLearnActive() const noexcept { return midiLearnActive; }
    /** The focus-ring id last set, and whether the render thread has yet to take it. */
    std::pair<int32_t, bool> peekFocusedRingId() const noexcept
    {
        return { focusedRingMailbox.get(), focusedRingMailbox.changed.load() };
    }

    /** A parameter's current and previous normalised values, as the editor displays them. */
    void setParameterValue (uint32_t index, float current, float previous);

    /** Whether a source parameter's value makes a sketch element (target) inactive; publishes
        the dependency map when it changed. */
    void setParameterDependency (uint32_t target, uint32_t source, bool active);

    /** The editor's sketch controls; each gets the key forwarder, and the sketch a copy after
        each rebuild. */
    void setSketchControls (std::vector<std::shared_ptr<juce::LMXControl>> controls);
    /** Every parameter control of the editor, for the sketch's focus moves and arrow keys. */
    void setControlsByParameter (std::unordered_map<uint32_t, std::shared_ptr<juce::LMXControl>> controls);

    //==============================================================================
    // Frame (render thread)

    /** Builds a new sketch when the registry object or any field of the configuration
        differs from the last; destroys the sketch for a configuration that cannot be metered. */
    void rebuildSketch (std::weak_ptr<MeterMessaging> registry, const LMSketchAudioParams& audioParams);

    /** Hands the queued meter data to the sketch's consumers, under the sketch mutex. False
        when a consumer threw (the remaining data is dropped). Render thread, or the message
        thread between frames (`needsFrame`). */
    bool dispatchMeterData() noexcept;

    /** Whether the next frame would draw the sketch differently from the last: state the
        message thread set waits for the sketch, the sketch was rebuilt, or after the meter
        data queued since the last frame has been delivered, the parameter easing or an element
        still moves. Message thread, between frames; takes the sketch mutex. */
    bool needsFrame() noexcept;

    /** Moves the changed mailboxes, the transport, the dependencies and the parameters into
        the sketch and prepares its frame. */
    void applyPendingState (const LMXSketchGLContext& context) noexcept;

    /** Draws the sketch, advances its easing and, while the host holds the keyboard focus,
        publishes the focused element's ring for `updateFocusRing`. */
    void renderSketch (const LMXSketchGLContext& context) noexcept;

    /** Frees the sketch's GPU state, releases the registry (its consumers go and the engine
        stops writing) and forgets the registry and the configuration, so that the next
        `rebuildSketch` builds and registers again. For a context's creation and closing. */
    void releaseMeters() noexcept;

    /** The host transport; the sketch receives it at the next `applyPendingState`. */
    void setTransportPosition (double positionInQuarterNotes, double tempo);

    /** Installs the control lookup and pushes all current state into the sketch. Render
        thread; holds the sketch mutex, since keys on the message thread use the lookup. */
    void initializeSketch();

    /** The editor repainted its layout for a new viewport or scale: canvases are remade. */
    void setRebuilt() noexcept { rebuilt = true; }

    /** Stores the advanced pane's offset into the sketch, under the mutex. */
    void setPaneOffset (float offset);

    /** Resets every element's meters (the processor's reset), then initialises the sketch. */
    void resetSketchMeters();

    /** Copies the ring that the last drawn frame found for the focused element into the
        focus-ring data, which only the message thread edits. True when the data changed.
        Message thread, from the editor's frame timer. */
    bool updateFocusRing();

    //==============================================================================
    // Input (message thread)

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    /** One mouse event of a kind (SketchMouseKind); true when the sketch took it. */
    bool handleMouseEvent (int32_t kind, const juce::MouseEvent& event);

    /** Files dropped on the editor at (x, y); the sketch's value changes are applied each in
        its own gesture. */
    void filesDropped (const juce::StringArray& files, int x, int y);
    bool isInterestedInFileDrag (const juce::StringArray& files);

    //==============================================================================
    // Read access
    bool hasSketch() const noexcept { return sketch != nullptr; }
    /** The sketch; render thread, or the message thread under `getMutex`. */
    LMXSketchAbstract* getSketch() const noexcept { return sketch.get(); }
    std::recursive_mutex& getMutex() noexcept { return sketchMutex; }
    /** The registry that feeds the sketch; render thread. */
    const std::shared_ptr<MeterMessaging>& getMeterRegistry() const noexcept { return meterRegistry; }
    const LMSketchAudioParams& getLastAudioParams() const noexcept { return lastAudioParams; }
    bool hasKeyboardFocusFlag() const noexcept { return hasKeyboardFocus_.load(); }
    bool isRebuilt() const noexcept { return rebuilt; }

private:
    /** Keys typed while a sketch control has the focus go to the elements bound to it. */
    class SketchControlKeyForwarder : public juce::KeyListener
    {
    public:
        explicit SketchControlKeyForwarder (LMXSketchPublic& o) : owner (o) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
        bool keyStateChanged (bool isKeyDown, juce::Component* origin) override;

    private:
        LMXSketchPublic& owner;
    };

    /** A value the message thread writes and the render thread takes; only the last value
        written before the render thread looks counts. */
    template <typename T>
    struct Mailbox
    {
        std::atomic<T> value {};
        std::atomic<bool> changed { false };
        void set (T v) noexcept { value.store (v); changed.store (true); }
        bool take() noexcept { return changed.exchange (false); }
        T get() const noexcept { return value.load(); }
    };

    using DependencyMap = LMXSketchAbstract::DependencyMap;

    void releaseSketchGPUState();
    void applyValueChanges (int32_t gestureSource);
    void pushMetering (bool enabled);
    void pushColourScheme (int32_t scheme);
    void pushLanguage (int32_t language);
    void pushFocusedRing (int32_t id);
    void pushKeyboardFocusMode (int32_t mode);
    void pushDependencies (const DependencyMap* map);
    void updateCursor();
    /** Passes an event the sketch did not take to the parent's handler of the same kind. */
    void forwardToParent (int32_t kind, const juce::MouseEvent& event);
    juce::LMXAudioParameter* parameterAt (uint32_t index) const;

    const bool gpuDrawing;
    SketchFactory factory;
    bool midiLearnActive = false;
    juce::MouseCursor savedCursor;
    bool cursorOverridden = false;
    std::atomic<bool> hasKeyboardFocus_ { false };
    std::atomic<bool> rebuilt { false };
    LMSketchAudioParams lastAudioParams;
    std::array<juce::LMXAudioParameter*, kNumParameters> parameters {};

    double transportPosition = 0.0, transportTempo = 120.0;
    double previousTransportPosition = 0.0, previousTransportTempo = 120.0;
    std::atomic<bool> transportChanged { true };

    std::unique_ptr<LMXSketchAbstract> sketch;
    std::recursive_mutex sketchMutex;
    std::shared_ptr<MeterMessaging> meterRegistry;

    LMXSketchAbstract::ParameterMailbox parameterMailbox {};
    std::atomic<bool> parametersChanged { false };

    std::vector<std::shared_ptr<juce::LMXControl>> sketchControls;
    std::unordered_map<uint32_t, std::shared_ptr<juce::LMXControl>> controlsByParameter;
    SketchControlKeyForwarder keyForwarder { *this };

    Mailbox<bool> advancedPaneMailbox;
    Mailbox<int32_t> languageMailbox;
    Mailbox<int32_t> colourSchemeMailbox;
    Mailbox<bool> meteringMailbox;
    Mailbox<int32_t> keyboardFocusModeMailbox;
    int32_t granularity_ = 0;
    Mailbox<int32_t> focusedRingMailbox;

    // The dependency map (message thread) and its three-slot hand-over to the render thread.
    DependencyMap dependencyMap;
    LMXTripleBuffer<DependencyMap> dependencyHandOver;

    // The focused element's ring, from the render thread to the focus-ring data.
    LMXTripleBuffer<SketchFocusRing> focusRingHandOver;

    std::vector<SketchValueChange> pendingChanges;
    std::vector<SketchGestureRecord> pendingGestures;

    JUCE_DECLARE_NON_COPYABLE (LMXSketchPublic)
};
