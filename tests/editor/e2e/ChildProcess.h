#pragma once

// A program the end-to-end tests start: its standard input is a pipe the test writes commands
// into, and its standard output lines are collected by a reader thread.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace editor_e2e
{
/** In a leak-checked build, preloads Mesa's driver into a program started with `environment`.
    Mesa unloads its driver with the last display connection that used it, and what the driver
    keeps for a context then reaches the leak checker with no library to name it by. Preloaded,
    the driver stays until the process ends and the suppressions can name it; the sanitizer's
    runtime is linked into each program, so it need not come first in the preload list. */
inline void keepGLDriverForLeakCheck (std::map<std::string, std::string>& environment)
{
#if defined(__SANITIZE_ADDRESS__)
    const std::filesystem::path driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
    if (! std::filesystem::exists (driver))
        return;
    environment["LD_PRELOAD"] = driver.string();
    const char* options = std::getenv ("ASAN_OPTIONS");
    environment["ASAN_OPTIONS"] = std::string (options != nullptr ? options : "") + (options != nullptr && *options != 0 ? ":" : "")
                                  + "verify_asan_link_order=0";
#else
    (void) environment;
#endif
}

class ChildProcess
{
public:
    /** Starts the program with the arguments and extra environment entries ("NAME=value"). */
    ChildProcess (const std::string& program, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& environment);

    /** Ends the program (SIGKILL when it is still running) and waits for it. */
    ~ChildProcess();

    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

    bool started() const noexcept { return pid > 0; }
    int getPid() const noexcept { return pid; }

    /** Writes one line to the program's standard input. */
    void send (const std::string& line);

    /** Every line written so far (standard output and standard error together). */
    std::vector<std::string> lines() const;

    /** Whether a line satisfying the test was written before the deadline. */
    bool waitForLine (const std::function<bool (const std::string&)>& test, double deadlineSeconds) const;

    /** Waits for the program to end by itself; its exit status, or -1 when it did not end
        before the deadline or was killed by a signal. */
    int waitForExit (double deadlineSeconds);

    /** Whether the program has ended, by itself or by a signal (a crash). */
    bool hasExited()
    {
        waitForExit (0.0);
        return exited.load();
    }

    /** Everything written so far, for a failure message, and whether the program still runs or
        how it ended. The first call while it runs also takes what each of its threads is doing
        (as gdb shows it, where gdb is installed); every later call shows those same stacks,
        saying how long ago they were taken, since a test reporting several failures would
        otherwise spend up to gdb's limit on each. */
    std::string transcript() const;

private:
    void readLoop();
    std::string howItEnded() const;

    int pid = -1;
    int inputFd = -1;
    int outputFd = -1;
    std::thread reader;
    mutable std::mutex mutex;
    std::vector<std::string> collected;
    std::string partial;
    std::atomic<bool> exited { false };
    int exitStatus = -1;
    int waitStatus = 0; // as waitpid gave it, once exited

    mutable std::optional<std::string> stacks;
    mutable std::chrono::steady_clock::time_point stacksTaken;
};
} // namespace editor_e2e
