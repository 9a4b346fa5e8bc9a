#include "ManualClock.h"

#include <algorithm>

namespace qvr_test
{
ManualClock::~ManualClock() = default;

void ManualClock::armTimer (LMXTimer& timer, int intervalMs)
{
    disarmTimer (timer);
    const int64_t interval = static_cast<int64_t> (intervalMs) * 1000000;
    timers.push_back ({ &timer, now.load() + interval, interval, nextOrder++ });
}

void ManualClock::disarmTimer (LMXTimer& timer) noexcept
{
    std::erase_if (timers, [&timer] (const Armed& armed) { return armed.timer == &timer; });
}

void ManualClock::advanceMs (double ms) { advanceNs (static_cast<int64_t> (ms * 1.0e6 + (ms >= 0 ? 0.5 : -0.5))); }

void ManualClock::advanceNs (int64_t ns)
{
    const int64_t target = now.load() + ns;

    for (;;)
    {
        // The earliest due timer (first armed first on a tie); callbacks may arm, disarm or
        // destroy timers, so look again after every one.
        auto next = std::min_element (timers.begin(), timers.end(), [] (const Armed& a, const Armed& b) {
            return a.dueNs != b.dueNs ? a.dueNs < b.dueNs : a.order < b.order;
        });
        if (next == timers.end() || next->dueNs > target)
            break;

        now.store (next->dueNs);
        next->dueNs += next->intervalNs;
        next->order = nextOrder++;
        fire (*next->timer);
    }

    now.store (target);
}
} // namespace qvr_test
