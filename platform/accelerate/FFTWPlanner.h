#pragma once

#include <mutex>

namespace qvr::accelerate
{
/** FFTW's planners are not thread-safe: every plan made or destroyed in the process, float or
    double, takes this lock. Usable from static initialisers and destructors. */
std::mutex& fftwPlannerMutex() noexcept;
} // namespace qvr::accelerate
