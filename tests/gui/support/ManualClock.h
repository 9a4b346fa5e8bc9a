#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "gui/toolkit/LMXClock.h"

namespace qvr_test
{
/** A clock that only moves when the test says so. Timers armed on it fire, in time order and
    on the calling thread, while `advanceMs` passes their due times; a repeating timer fires
    once per interval passed. Time starts at 0. */
class ManualClock final : public LMXClock
{
public:
    ManualClock() = default;
    ~ManualClock() override;

    int64_t nowNs() const noexcept override { return now.load(); }

    /** Moves time on by ms, firing the timers that fall due on the way (a timer due exactly at
        the new time fires). */
    void advanceMs (double ms);

    /** Moves time on by ns, firing timers as `advanceMs`. */
    void advanceNs (int64_t ns);

    /** Number of armed timers. */
    size_t armedTimers() const noexcept { return timers.size(); }

    void armTimer (LMXTimer& timer, int intervalMs) override;
    void disarmTimer (LMXTimer& timer) noexcept override;

private:
    struct Armed
    {
        LMXTimer* timer = nullptr;
        int64_t dueNs = 0;
        int64_t intervalNs = 0;
        uint64_t order = 0;
    };

    std::atomic<int64_t> now { 0 };
    std::vector<Armed> timers;
    uint64_t nextOrder = 0;
};
} // namespace qvr_test
