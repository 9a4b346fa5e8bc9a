#pragma once

// The threads of the test's own process, read from /proc by the names the kernel keeps for
// them: how many there are, and how often they have gone to sleep of their own accord.

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace qvr_test
{
/** How many of the process's threads passed the test, and their voluntary context switches
    (wakeups) in all: a poll, a futex or a sleep that blocked counts once, being preempted on a
    loaded machine does not. */
struct ThreadCounts
{
    int threads = 0;
    long wakeups = 0;
};

/** The process's threads whose names `test` passes. */
template <typename NameTest>
ThreadCounts threadsNamed (NameTest&& test)
{
    ThreadCounts counts;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task", error))
    {
        std::ifstream comm (task.path() / "comm");
        std::string name;
        // A thread that ended since the folder was read has no name left.
        if (! std::getline (comm, name) || ! test (name))
            continue;
        ++counts.threads;
        std::ifstream status (task.path() / "status");
        const std::string key = "voluntary_ctxt_switches:";
        for (std::string line; std::getline (status, line);)
            if (line.rfind (key, 0) == 0)
                counts.wakeups += std::stol (line.substr (key.size()));
    }
    return counts;
}

/** A thread of Mesa's software rasteriser (one per core to rasterise, as many for compute). */
inline bool isRasteriserThread (const std::string& name) { return name.rfind ("llvmpipe-", 0) == 0; }

/** A thread the plug-in's OpenGL runs: JUCE's render thread, Mesa's rasteriser threads and its
    shader cache's. */
inline bool isOpenGLThread (const std::string& name)
{
    return name == "OpenGL Renderer" || isRasteriserThread (name) || name.find (":disk$") != std::string::npos;
}
} // namespace qvr_test
