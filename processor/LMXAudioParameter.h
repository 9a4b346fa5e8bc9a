#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <span>
#include <unordered_set>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/LMXAtomicFloatPair.h"
#include "processor/LMXAudioParameterUI.h"
#include "processor/LMXMetaParameter.h"
#include "product/LMXParameterInfo.h"

namespace juce
{

/** One of the product's 18 parameters as the host, the audio road and the editor see it.

    The value is kept as a legal plain value in the parameter's own unit (Hz, dB, ms, %, or
    a choice index): every incoming value is put on the parameter's step grid and into its
    range first, so that the host, the engine, the presets and the editor all agree on it.
    The host and the listeners see normalised values 0..1; the conversion is linear over the
    range except for "Filter Freq", which is logarithmic.

    Gestures are counted per source (0 pointer, 1 keyboard and typed entry, 2 programmatic:
    MIDI-mapped changes, setValueFromUI, dropped files). The host and the parameter manager
    see one gesture from the first source that opens one until the last one closes, however
    many sources overlap, so one user action makes one undo step.

    Threads: values are single lock-free atomic words, written with exchanges, so setValue,
    getValue and the plain-value accessors may run on any thread (host automation on the
    host's threads, MIDI-mapped changes on the audio thread, controls, presets, undo and
    state restore on the message thread); none of them locks or allocates. Gesture counts,
    excluded values and the default belong to the message thread.
*/
class LMXAudioParameter : public AudioProcessorParameterWithID,
                          public LMXAudioParameterUI,
                          public LMXMetaParameter
{
public:
    /** Gesture sources. Any other id gets its own count on first use. */
    static constexpr int32_t kPointerGesture = 0;
    static constexpr int32_t kKeyboardGesture = 1;
    static constexpr int32_t kProgrammaticGesture = 2;

    /** Keeps one gesture of a source open for its lifetime, also when an exception leaves
        the scope. Message thread. */
    class ScopedGesture
    {
    public:
        ScopedGesture (LMXAudioParameter& p, int32_t source) : parameter (p), sourceId (source) { parameter.beginGesture (sourceId); }
        ~ScopedGesture() { parameter.endGesture (sourceId); }

        ScopedGesture (const ScopedGesture&) = delete;
        ScopedGesture& operator= (const ScopedGesture&) = delete;

    private:
        LMXAudioParameter& parameter;
        const int32_t sourceId;
    };

    /** The parameter of a product index, starting at `defaultPlainValue` (the default
        preset's value when there is one, else the table's default). The host sees the index
        in decimal as its id and the table's version hint. Throws std::out_of_range
        ("array::at") for an index above 17. Message thread. */
    LMXAudioParameter (uint32_t index, float defaultPlainValue);

    /** The same with another identifier for the host, for a plug-in format that cannot take a
        bare number as one. The state, the presets and the locks still name the parameter by
        index. */
    LMXAudioParameter (uint32_t index, float defaultPlainValue, const String& hostIdentifier);
    ~LMXAudioParameter() override;

    //==============================================================================
    // Host interface

    /** The normalised current value: the value last given to setValue (or a link) while it
        still stands for the current plain value, so that a host reads back, and finds in a
        saved state, the value it set, also one between the steps of a switch or a choice.
        Otherwise (a value given outside 0..1) the normalised value of the plain value. Any
        thread. */
    float getValue() const override;

    /** Stores a normalised value, put on the step grid and into the range. Ignored while the
        parameter is disabled or not following, and for a NaN, which has no place on the grid
        and would otherwise reset the parameter. Any thread. */
    void setValue (float normalised) override;

    /** The normalised default, within 0..1. */
    float getDefaultValue() const override;

    /** The number of legal values (at least 1). */
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isAutomatable() const override;
    /** True when the parameter drives other parameters. */
    bool isMetaParameter() const override;

    /** The value's text with its unit, as the host shows it. Any thread. */
    String getText (float normalised, int maximumStringLength) const override;

    /** The normalised value of a typed text, so that every text getText shows reads back as
        its value. A word the parameter shows for a value (a value label or long label in any
        letter case, "On"/"Off", a special-value word such as "Min") gives that value. Any
        other text gives its leading number in the parameter's unit, times 1000 when "kHz" or
        "s" follows it where the parameter shows those units, limited to the range (so the
        result is always finite: "1e30" gives the maximum, a text without a number reads 0 and
        gives the nearest end). Other units are not read. A "nan" text gives the current
        value back. Any thread. */
    float getValueForText (const String& text) const override;

    //==============================================================================
    // Editor interface

    /** The change since the last call, both values normalised from plain values (on the
        step grid, unlike getValue). Message thread. */
    bool consumeChange (float& normalised, float& previousNormalised) override;

    /** The normalised value of the current plain value, on the step grid: what the controls
        show and step from. Any thread. */
    float getNormalisedValue() override;

    //==============================================================================
    // Links

    void setValueFromUI (bool notifyHost, float normalised) override;
    void onLinkedParameterChanged (uint32_t sourceId) override;

    /** Stores a value passed on by a link: no checks of the enabled or following flags, and
        the parameters this one drives are not told. Any thread. */
    void setValueFromLink (float normalised);

    /** Builds the links that the records define between the parameters (records and
        parameters in index order, the same count) and lets every driving parameter pass
        its value on once. Throws std::out_of_range ("array::at") for a link to an index
        that does not exist. Message thread, once, after all parameters are built. */
    static void setUpLinks (std::span<LMXAudioParameter* const> parameters, std::span<const LMXParameterInfo> records);

    //==============================================================================
    // Gestures (message thread)

    void beginGesture (int32_t sourceId);
    void endGesture (int32_t sourceId);

    /** The gestures of one source that are open now (0 for a source that never opened one).
        The controls end a keyboard gesture on focus loss only when one is open. */
    int32_t getGestureCount (int32_t sourceId) const;

    //==============================================================================
    // Plain values, for the processor and the MIDI map

    uint32_t getIndex() const noexcept { return index; }

    /** The current legal plain value. Any thread. */
    float getPlainValue() const noexcept { return value.load (std::memory_order_acquire); }

    /** The plain value before the last change. Any thread. */
    float getPreviousPlainValue() const noexcept { return previousValue.load (std::memory_order_acquire); }

    /** Swaps in a new previous value and returns the old one; the audio road uses it once per
        segment for momentary parameters. Audio thread. */
    float exchangePreviousPlainValue (float plain) noexcept { return previousValue.exchange (plain, std::memory_order_acq_rel); }

    /** The legal form of a plain value, reusing the last result while the input repeats, so
        the audio thread does not recompute the grid every block. Any thread. */
    float getLegalised (float plain) noexcept;

    /** Whether a plain value may be chosen: inside the range, not an excluded integer and not
        an excluded value. Any thread (the excluded values change only while no audio runs). */
    bool isValueAllowed (float plain) const;

    //==============================================================================
    // State set by the processor

    /** Set by the audio road when a MIDI mapping changed the value; taken by the message-thread
        handler that then tells the host. Any thread. */
    void markHostNotifyPending() noexcept { hostNotifyPending.store (true, std::memory_order_release); }
    bool takeHostNotifyPending() noexcept { return hostNotifyPending.exchange (false, std::memory_order_acq_rel); }

    /** A disabled parameter ignores setValue (the channel configuration holds it). Any thread. */
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_acquire); }
    void setEnabled (bool shouldBeEnabled) noexcept { enabled.store (shouldBeEnabled, std::memory_order_release); }

    /** A hidden parameter's controls are not shown. Any thread. */
    bool isHidden() const noexcept { return hidden.load (std::memory_order_acquire); }
    void setHidden (bool shouldBeHidden) noexcept { hidden.store (shouldBeHidden, std::memory_order_release); }

    /** The plain default; changed when the default preset changes. Any thread reads it. */
    float getDefaultPlainValue() const noexcept { return defaultValue.load (std::memory_order_acquire); }
    void setDefaultPlainValue (float plain) noexcept { defaultValue.store (plain, std::memory_order_release); }

    /** Plain values that may not be chosen in the current channel configuration. Only while
        no audio runs (prepare). */
    void clearExcludedValues() { excludedValues.clear(); }
    void addExcludedValue (float plain) { excludedValues.insert (plain); }

private:
    /** Stores the legal plain value of a normalised one, keeps the replaced value as the
        previous one when it differs and marks the change for the editor. Returns the
        replaced plain value. Any thread. */
    float storeLegalValue (float normalised) noexcept;

    /** The normalised value of a plain value, reusing the last conversion while the input
        repeats. Any thread. */
    float normalisedOf (float plain) const noexcept;

    /** Whether the integer nearest to a plain value is marked excluded. */
    bool isExcludedInteger (float plain) const noexcept;
    int32_t countOpenGestures() const;

    std::map<int32_t, int32_t> gestureCounts { { kPointerGesture, 0 }, { kKeyboardGesture, 0 }, { kProgrammaticGesture, 0 } };
    std::atomic<bool> hostNotifyPending { false };
    const uint32_t index;
    const int32_t numSteps;
    const std::vector<bool> excludedIntegers;
    const bool hasExcludedIntegers;
    std::atomic<float> defaultValue;
    std::unordered_set<float> excludedValues;
    const bool automatable;
    const bool discrete;
    std::atomic<bool> enabled { true };
    std::atomic<bool> hidden { false };
    std::atomic<float> value;
    std::atomic<float> previousValue;
    std::atomic<float> uiPreviousValue { 0.0f };
    LMXAtomicFloatPair legaliseCache;
    mutable LMXAtomicFloatPair normalisedCache;
    /** {plain value, the normalised value it was stored from}. */
    LMXAtomicFloatPair hostValue;

    JUCE_DECLARE_NON_COPYABLE (LMXAudioParameter)
};

} // namespace juce
