#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "processor/ChangeAction.h"
#include "processor/LMXUndoManager.h"
#include "processor/LMXUndoablePresetState.h"
#include "processor/LockFreeAsyncUpdateQueue.h"
#include "processor/StateSnapshot.h"
#include "product/QVRParameterSpec.h"
#include "util/LMXSignals.h"
#include "util/QVRChecked.h"

/** Turns what happens to the parameters into undo history and A/B comparison, and tells the
    editor about every value change.

    Every user gesture on one or more parameters becomes one undoable change: recorded when
    the last overlapping gesture ends, dropped when nothing changed, and joined to the newest
    undo step when it ends less than 0.5 s after that step was opened, so that a quick
    series of nudges undoes as one. A whole-state change (selecting a preset, pasting a
    settings link) is one step of its own. Two snapshots, "A" and "B", let the user compare
    two settings.

    Value notifications arrive on whichever thread changed the value; hosts deliver
    automation on their audio thread, while the editor connects and disconnects its slots on
    the message thread. So `valueChanged` is only ever emitted on the message thread: a
    notification from another thread parks the newest value of its parameter in a lock-free
    slot, and the message thread emits the parked values shortly after (at once when it is
    itself notified). Consecutive values of one parameter from another thread may thus
    arrive as only the newest.

    Nothing runs for parked values while none arrive. The first value parked by another
    thread asks the message thread, through a worker (LockFreeAsyncUpdateQueue), to deliver
    it at once and then every 10 ms for as long as values keep coming; the first delivery
    that finds none stops that, and the next parked value asks again. A stream of automation
    thus costs the message thread at most a hundred deliveries a second, and one request.

    Threads: `audioProcessorParameterChanged` any thread (no allocation off the message
    thread, and no lock but the worker's hand-off for the first value after a pause);
    everything else on the message thread.
*/
class LMXParameterManager : public juce::AudioProcessorListener,
                            public LMXSignals::Trackable
{
public:
    /** Listens to the processor's parameters; records into the undo manager. Both must
        outlive the manager. Message thread. */
    LMXParameterManager (juce::AudioProcessor& processor, LMXUndoManager& undoManager);

    /** Stops listening; an open change is dropped. */
    ~LMXParameterManager() override;

    //==============================================================================
    // Processor listener (called by JUCE)

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float normalised) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

    //==============================================================================
    /** Starts a whole-state change: opens a new undo step and captures every parameter with
        the uuid of the preset being left. A change still open is dropped. */
    void beginStateChange (juce::String presetUuid);

    /** Ends a whole-state change: captures every parameter with the uuid of the preset now
        current and records the change, also when nothing changed. Without an open change
        (no matching begin) nothing is recorded. */
    void endStateChange (juce::String presetUuid);

    /** Switches between the A and B slots and returns the new slot (0 = A, 1 = B). With
        `copy`, both slots take the current state; otherwise the slot left is stored and the
        one entered, when it holds a snapshot, is restored. No undo step is made; emits
        abSwitched. */
    int32_t switchAB (const juce::String& presetUuid, bool copy);

    /** Stores the current state under a slot name ("A" or "B"). */
    void storeSnapshot (const juce::String& name, const juce::String& presetUuid);

    /** The slot shown: 0 = A, 1 = B. */
    int32_t getABSlot() const noexcept { return abSlot; }

    /** Gives the manager the preset controller, after the processor created it. */
    void setPresetController (std::weak_ptr<LMXUndoablePresetState> controller);

    /** Parameters that follow a parameter during its gesture, from its record's follow links.
        This product's records define none, so the list is always empty. Throws
        std::out_of_range ("array::at") for an index above 17. */
    static std::vector<QVRChecked<int>> getLinkedParameters (uint32_t index);

    /** Delivers the parameter values parked by other threads now. Message thread; also
        runs on its own shortly after each parked value. */
    void deliverParkedValues();

    /** Whether the message thread is delivering parked values on its own now (a delivery is
        asked for, or its 10 ms timer runs). For checks. Any thread. */
    bool isDeliveringParkedValues() const noexcept;

    //==============================================================================
    /** (parameter index, normalised value), for every value change. Message thread only. */
    LMXSignals::Signal<void (int, float)> valueChanged;

    /** After every switchAB, a switch or a copy: the user compared or kept settings, which
        makes no undo step but is a change of the user's all the same. Message thread. */
    LMXSignals::Signal<void()> abSwitched;

private:
    /** Emits parked values from the message thread while another thread keeps parking them. */
    class ParkedValueTimer : public juce::Timer
    {
    public:
        explicit ParkedValueTimer (LMXParameterManager& m) : manager (m) {}
        void timerCallback() override { manager.deliverWhileValuesArrive(); }

    private:
        LMXParameterManager& manager;
    };

    float normalisedValueOf (int index) const;
    std::unique_ptr<ChangeAction> makeChange() const;
    void parkValue (int index, float normalised) noexcept;
    /** From another thread: makes sure the message thread delivers what was parked. */
    void askForDelivery();
    /** Message thread: the request arrived. Delivers, and starts the timer. */
    void startDelivering();
    /** Message thread, every 10 ms while delivering: delivers, or stops when nothing came. */
    void deliverWhileValuesArrive();
    /** Emits the parked values; returns whether there were any. */
    bool emitParkedValues();

    juce::AudioProcessor* processor;
    LMXUndoManager* undoManager;
    std::unique_ptr<ChangeAction> pendingChange;
    /** Parameters of the pending change whose gesture is open: the change completes when
        this is empty again. */
    std::set<int> openGestures;
    std::map<std::string, std::shared_ptr<StateSnapshot>> abSnapshots;
    std::unordered_set<int> gesturesWithLinks;
    std::weak_ptr<LMXUndoablePresetState> presetController;
    int32_t abSlot = 0;

    std::array<std::atomic<float>, kNumParameters> parkedValues {};
    std::atomic<uint32_t> parkedMask { 0 };
    /** A request to deliver is on its way to the message thread. Only the thread that set it
        posts the request, which keeps the queue's producers one at a time; the message thread
        clears it once the request arrived. */
    std::atomic<bool> deliveryAsked { false };
    /** The timer runs: values parked now are delivered without asking. */
    std::atomic<bool> delivering { false };
    ParkedValueTimer parkedValueTimer { *this };
    LockFreeAsyncUpdateQueue deliveryRequests;

    JUCE_DECLARE_NON_COPYABLE (LMXParameterManager)
};
