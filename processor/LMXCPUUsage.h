#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

/** A running measurement of how much of real time a piece of work takes: the mean, over the
    blocks since the last restart, of each block's processing time as a percentage of the
    block's own duration.

    The processor keeps one for its DSP work (measured by the audio road) and one for the
    editor's GPU work (measured by the editor's render callback with the same rule). The
    diagnostics switch a measurement on and off with `enabled` and ask for a restart by storing
    -1 into `load`; they show `load`, where a value below 0 means "not measured yet".

    Threads: `enabled` and `load` are atomics that any thread may read and store; `begin` and
    `end` run on the measuring thread only (the audio thread for the DSP load), allocate
    nothing and take no lock.
*/
struct LMXCPUUsage
{
    using Clock = std::chrono::steady_clock;

    /** Starts a measured stretch when measuring is on; a stored -1 restarts the mean. */
    void begin (Clock::time_point now) noexcept
    {
        if (! enabled.load (std::memory_order_acquire))
            return;

        if (load.load (std::memory_order_acquire) == -1.0f)
            count = 0;

        start = now;
        running = true;
    }

    /** Ends the stretch begun in this block: its percentage of a block of numSamples at
        sampleRate Hz, (ms x rate / numSamples) x 0.1, moves the running mean. */
    void end (Clock::time_point now, uint32_t numSamples, double sampleRate) noexcept
    {
        if (! running)
            return;

        running = false;
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds> (now - start).count();
        const double percent = static_cast<double> (nanoseconds) * 1e-6 / static_cast<double> (numSamples) * sampleRate * 0.1;

        const auto k = count;
        count = k + 1;
        mean = k == 0 ? percent : mean + (percent - mean) / static_cast<double> (k + 1);
        load.store (static_cast<float> (mean), std::memory_order_release);
    }

    /** Measurement on; set and cleared by the diagnostics. */
    std::atomic<bool> enabled { false };
    /** Running mean in percent of real time; -1 asks for a restart. */
    std::atomic<float> load { -1.0f };

    bool running = false;
    Clock::time_point start {};
    int64_t count = 0;
    double mean = 0.0;
};
