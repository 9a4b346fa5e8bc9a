#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "product/QVRParameterSpec.h"

/** The 18 parameter control ports and what the binding knows of the values the host holds in
    them, so that a value travels between the host and the processor once, in one direction.

    - A port whose value changed since the last run is the host's change (its automation, its
      controls, `lv2apply -c`, a session's values): the audio thread hands it to the parameter.
      A port the host left unchanged never overrides what the editor, a preset, A/B, undo or a
      state restore set meanwhile. Before the first run the ports count as standing at the
      values a new instance starts at (the description's defaults), so that a host's own values
      apply at the first run and a host at the defaults leaves the instance as it starts.
    - After a state restore or a preset, a port that changes to the value the restore gave its
      parameter (the state's, or the preset's even where a lock kept the parameter at its own),
      in a run or a port event within a quarter of a second of frames of the restore (or before
      any run), is the host setting the ports of that state or preset, as hosts do around the
      restore (lilv after it, Ardour before it): it is not handed on, so that a lock holds, and
      the host counts as holding what the parameter holds. A host may do both for one setting,
      the port for the run and a port event for its UI, in either order (Ardour tells its UI
      from its GUI loop): each is recognised on its own. Any other change is the host's own
      and applies.
    - A restore holds the editor's writes from its start until the next run has read the ports
      (or the UI lets them go, for a host that does not run meanwhile): what the host sets from
      the state or preset is then known and not written back, since a host takes any write
      after its preset load for an edit of the preset (Ardour marks it modified). Values the
      host did not set are written then.
    - The editor's side (the UI thread) writes the parameter's value to the host when it differs
      from the one the host holds; until the host's port shows the value written, for at most a
      quarter of a second of frames, a port showing anything else is a value from before the
      write (hosts hand writes to the audio thread in order), not a change of the host's.
    - What the host tells the UI (port_event) is read as its ports are: a value other than the
      one the binding knows the port holds is the host's change; that value itself is none.
      Hosts tell a new UI every port's value (Ardour at its first screen update, which can come
      before the UI's first idle and its writes), and an untouched port's value never overrides
      what a restore or the editor set meanwhile.
    - Values are compared on the parameter's legal grid, so that a host's 5000.3 Hz, which the
      parameter holds as 5000 Hz, is no change to write back.

    Threads: connect and the restore marks in LV2's instantiation class; readHostChanges on the
    audio thread (no allocation, no lock); the rest on the UI thread. The values shared between
    the threads are atomics; a sequence count around each hand-over lets the UI thread see
    whether the audio thread moved a value while it compared.
*/
class LV2ParameterPorts
{
public:
    explicit LV2ParameterPorts (const std::array<float, kNumParameters>& startValues) noexcept;

    void connect (uint32_t parameter, const float* buffer) noexcept { ports[parameter].buffer = buffer; }

    void setSampleRate (double rate) noexcept;

    /** Audio thread, at the start of a run: calls `apply (parameter, legalValue)` for every
        port the host changed, in parameter order. */
    template <typename Apply>
    void readHostChanges (uint32_t frames, Apply&& apply) noexcept
    {
        const auto serial = restoreSerial.load (std::memory_order_acquire);
        const bool newRestore = serial != seenRestoreSerial;
        if (newRestore)
        {
            seenRestoreSerial = serial;
            restoreSince.store (framesRun, std::memory_order_release);
            seenRestoreSerialShared.store (serial, std::memory_order_release);
        }
        const bool restoreRecent = framesRun - restoreSince.load (std::memory_order_acquire) < echoPatience;

        bool handing = false;
        const auto beginHanding = [&]
        {
            if (! handing)
            {
                handing = true;
                sequence.fetch_add (1, std::memory_order_acq_rel);
            }
        };
        for (uint32_t p = 0; p < kNumParameters; ++p)
        {
            auto& port = ports[p];
            if (port.buffer == nullptr)
                continue;
            const float raw = *port.buffer;
            if (raw != raw || raw == port.seen)
                continue;   // unchanged, or not a number at all

            const float legal = legalOf (p, raw);
            if (restoreRecent && takeRestoreMark (port, &Port::restored, legal))
            {
                // The host setting the port from the state or preset just restored.
                port.seen = raw;
                beginHanding();
                continue;
            }

            const float echo = port.echo.load (std::memory_order_acquire);
            if (echo == echo && legal != echo && framesRun - port.echoSince.load (std::memory_order_acquire) < echoPatience)
                continue;   // a value from before the editor's write: wait for the write to show

            port.seen = raw;
            if (echo == echo)
                port.echo.store (kNone, std::memory_order_release);
            beginHanding();
            port.host.store (legal, std::memory_order_release);
            if (legal != echo)
            {
                apply (p, legal);
                hostChanged.store (true, std::memory_order_release);
            }
        }
        if (handing)
            sequence.fetch_add (1, std::memory_order_acq_rel);
        if (newRestore)
            releaseWrites();
        framesRun += frames;
        framesRunShared.store (framesRun, std::memory_order_release);
    }

    /** A state restore or a preset begins: the editor's writes wait. Instantiation class. */
    void beginRestore() noexcept
    {
        restoreNoted = false;
        writesHeld.store (true, std::memory_order_release);
    }

    /** The restore gave the parameters these legal values (`restored`; NaN: the restore left
        that parameter alone), and the parameters now hold `held` (a lock kept its own value
        where the two differ). Instantiation class, within the restore. */
    void noteRestored (const std::array<float, kNumParameters>& restored, const std::array<float, kNumParameters>& held) noexcept;

    /** The restore ended. One that restored nothing lets the editor's writes go at once; after
        one that did, they wait for the next run. Instantiation class. */
    void endRestore() noexcept
    {
        if (! restoreNoted)
            releaseWrites();
    }

    //==============================================================================
    // The editor's side (UI thread)

    /** The legal value the host holds in the parameter's port, as far as the binding knows. */
    float hostValue (uint32_t parameter) const noexcept { return ports[parameter].host.load (std::memory_order_acquire); }

    /** What the editor's side is to do with a parameter's value. */
    enum class Write
    {
        none,   ///< the host holds it, or a restore holds the writes (their release compares all again)
        now,    ///< it differs from the host's: `legal` is to be written
        later   ///< a change of the host's was being handed over: compare again at the next idle
    };

    /** Whether `legal`, the parameter's value (`readValue` reads its legal value), is to be
        written to the host. Where the audio thread hands a change of the host's over while the
        two are compared, the comparison counts for nothing: the value may be the processor's
        before the host's change. */
    template <typename ReadValue>
    Write checkWrite (uint32_t parameter, ReadValue&& readValue, float& legal) const noexcept
    {
        if (writesHeld.load (std::memory_order_acquire))
            return Write::none;
        const auto before = sequence.load (std::memory_order_acquire);
        if ((before & 1) != 0)
            return Write::later;
        legal = readValue();
        const bool differs = legal != hostValue (parameter);
        if (sequence.load (std::memory_order_acquire) != before)
            return Write::later;
        return differs ? Write::now : Write::none;
    }

    /** The value was written to the host. */
    void noteWritten (uint32_t parameter, float legal) noexcept;

    /** The host said that its port holds `raw` (port_event). True, with the legal value to hand
        to the parameter, unless it tells of the editor's own write, of the value a restore just
        gave the parameter, or of the value the port held already. */
    bool noteHostEvent (uint32_t parameter, float raw, float& legal) noexcept;

    /** Whether a restore holds the editor's writes. */
    bool areWritesHeld() const noexcept { return writesHeld.load (std::memory_order_acquire); }

    /** Lets held writes go (the UI, when the host has not run for a while after a restore). */
    void releaseWrites() noexcept
    {
        if (writesHeld.exchange (false, std::memory_order_acq_rel))
            writesReleased.store (true, std::memory_order_release);
    }

    /** True once after held writes were let go: every port that differs is to be written. */
    bool takeReleasedWrites() noexcept { return writesReleased.exchange (false, std::memory_order_acq_rel); }

    /** True once after a value of the host's was handed to a parameter (a run or a port event):
        the preset bar follows the host's values. */
    bool takeHostChanged() noexcept { return hostChanged.exchange (false, std::memory_order_acq_rel); }

    /** A port event handed the host's value to its parameter. */
    void noteHostValueApplied() noexcept { hostChanged.store (true, std::memory_order_release); }

    /** The legal value of a raw port value: on the parameter's grid and within its range. */
    static float legalOf (uint32_t parameter, float raw) noexcept;

    /** No value: what noteRestored takes for a parameter the restore left alone. */
    static constexpr float kNone = __builtin_nanf ("");

private:
    struct Port
    {
        const float* buffer = nullptr;
        /** The raw value read at the last run (audio thread only). */
        float seen = 0.0f;
        /** The legal value the host holds. */
        std::atomic<float> host { 0.0f };
        /** The editor's latest write not seen in the port yet; NaN for none. */
        std::atomic<float> echo { kNone };
        std::atomic<uint64_t> echoSince { 0 };
        /** The legal value the latest restore gave the parameter, until the host sets the port
            to it (a run sees it); NaN for none. */
        std::atomic<float> restored { kNone };
        /** The same, until the host tells the UI that the port holds it (a port event). */
        std::atomic<float> restoredTold { kNone };
        /** What the parameter held after that restore: what the host then holds. */
        std::atomic<float> held { kNone };
    };

    /** Takes one of the port's restore marks (`restored` for the run, `restoredTold` for a port
        event) when `legal` is its value: the host holds what the parameter holds. */
    static bool takeRestoreMark (Port& port, std::atomic<float> Port::* which, float legal) noexcept
    {
        auto& restoreMark = port.*which;
        float mark = restoreMark.load (std::memory_order_acquire);
        if (mark != legal || ! restoreMark.compare_exchange_strong (mark, kNone, std::memory_order_acq_rel))
            return false;
        port.echo.store (kNone, std::memory_order_release);
        port.host.store (port.held.load (std::memory_order_acquire), std::memory_order_release);
        return true;
    }

    /** Whether the latest restore's marks still count for a port event: no run since it, or
        one less than the patience of frames ago. UI thread. */
    bool restoreMarksLive() const noexcept;

    std::array<Port, kNumParameters> ports;
    std::atomic<uint32_t> restoreSerial { 0 };
    uint32_t seenRestoreSerial = 0;
    std::atomic<uint32_t> seenRestoreSerialShared { 0 };
    std::atomic<uint64_t> restoreSince { 0 };
    bool restoreNoted = false;
    std::atomic<bool> writesHeld { false };
    std::atomic<bool> writesReleased { false };
    std::atomic<bool> hostChanged { false };
    std::atomic<uint64_t> sequence { 0 };
    uint64_t framesRun = 0;
    std::atomic<uint64_t> framesRunShared { 0 };
    uint64_t echoPatience = 12000;
};
