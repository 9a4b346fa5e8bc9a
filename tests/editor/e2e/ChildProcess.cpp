/*
 * Runs a program as a child with its standard streams on pipes, and lets a test talk to it, wait
 * for it and describe it. The constructor spawns the child and starts a reader thread, which cuts
 * the output into lines that the waiting and listing methods read under a shared mutex. The end of
 * the child is noticed by polling, and its wait status is kept because the system hands it out
 * once. A transcript joins the lines with that ending, or with thread stacks from gdb while the
 * child runs.
 */
#include "ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace editor_e2e
{
namespace
{
// How long gdb may take to show a program's threads: a few seconds alone, many more on a busy
// machine; a gdb that hangs is stopped then (and killed 5 s later if it does not stop).
constexpr int kGdbSeconds = 20;
} // namespace

ChildProcess::ChildProcess (const std::string& program, const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& environment)
{
    int toChild[2] = { -1, -1 };
    int fromChild[2] = { -1, -1 };
    // The child keeps just the copies made by dup2, which do not carry the close-on-exec flag.
    // Without the flag it would also inherit the write end of its own input and not see end of
    // file when the test closes its side.
    if (::pipe2 (toChild, O_CLOEXEC) != 0 || ::pipe2 (fromChild, O_CLOEXEC) != 0)
        return;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, fromChild[1], STDERR_FILENO);

    std::vector<std::string> args { program };
    args.insert (args.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of args, so args must not change or go away before the
    // spawn.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    // The test's own environment with the given entries replaced.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);
        // Cut at the first '=', so "A=b=c" has the name "A".
        const auto name = entry.substr (0, entry.find ('='));
        if (environment.count (name) == 0)
            env.push_back (entry);
    }
    for (const auto& [name, value] : environment)
        env.push_back (name + "=" + value);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back (e.data());
    envp.push_back (nullptr);

    pid_t child = -1;
    // The program is taken as a path, with no search through PATH. On failure pid stays -1, which
    // started() reports.
    if (::posix_spawn (&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0)
        pid = child;
    posix_spawn_file_actions_destroy (&actions);

    ::close (toChild[0]);
    ::close (fromChild[1]);
    inputFd = toChild[1];
    outputFd = fromChild[0];

    // Started last, since readLoop uses outputFd at once.
    if (pid > 0)
        reader = std::thread ([this] { readLoop(); });
}

ChildProcess::~ChildProcess()
{
    // waitForExit also gives -1 for a child killed by a signal, so exited tells whether it has
    // already been reaped and its pid must no longer be signalled.
    if (pid > 0 && waitForExit (0.0) == -1 && ! exited.load())
    {
        ::kill (pid, SIGKILL);
        int status = 0;
        ::waitpid (pid, &status, 0);
        exited.store (true);
    }

    if (inputFd >= 0)
        ::close (inputFd);
    // The reader ends at end of file on the output pipe. It is joined before outputFd is closed,
    // as it may still be reading from it.
    if (reader.joinable())
        reader.join();
    if (outputFd >= 0)
        ::close (outputFd);
}

void ChildProcess::send (const std::string& line)
{
    if (inputFd < 0)
        return;
    const auto text = line + "\n";
    [[maybe_unused]] const auto written = ::write (inputFd, text.data(), text.size());
}

void ChildProcess::readLoop()
{
    char buffer[4096];
    for (;;)
    {
        // Blocks outside the lock, so a silent child does not hold up callers of lines().
        const auto n = ::read (outputFd, buffer, sizeof (buffer));
        if (n <= 0)
            break;

        const std::lock_guard<std::mutex> lock (mutex);
        partial.append (buffer, static_cast<size_t> (n));
        // A read may end in mid-line: "ab\ncd" yields "ab" and keeps "cd" until its newline comes.
        // Text without a final newline stays out of collected.
        for (auto end = partial.find ('\n'); end != std::string::npos; end = partial.find ('\n'))
        {
            collected.push_back (partial.substr (0, end));
            partial.erase (0, end + 1);
        }
    }
}

std::vector<std::string> ChildProcess::lines() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return collected;
}

bool ChildProcess::waitForLine (const std::function<bool (const std::string&)>& test, double deadlineSeconds) const
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double> (deadlineSeconds);
    // Carries over between rounds, so each line is tested once. The test runs with the mutex held
    // and must not call lines() on this object.
    size_t seen = 0;
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            for (; seen < collected.size(); ++seen)
                if (test (collected[seen]))
                    return true;
        }
        // Checked after the scan, so a deadline of 0 still looks at what is already there.
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

int ChildProcess::waitForExit (double deadlineSeconds)
{
    if (pid <= 0)
        return -1;
    if (exited.load())
        return exitStatus;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double> (deadlineSeconds);
    for (;;)
    {
        int status = 0;
        // Returns 0 while the child runs. Success reaps it, so later calls answer from the stored
        // status.
        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            waitStatus = status;
            exited.store (true);
            exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            return exitStatus;
        }
        if (Clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

// An empty result means the child is still running; transcript relies on that.
std::string ChildProcess::howItEnded() const
{
    int code = 0;
    bool signalled = false;
    if (exited.load())
    {
        signalled = WIFSIGNALED (waitStatus);
        code = signalled ? WTERMSIG (waitStatus) : WEXITSTATUS (waitStatus);
    }
    else
    {
        // Ended but not yet waited for (a zombie, which gdb cannot attach to): asked without
        // reaping it, so that waitForExit still gets its status.
        siginfo_t info {};
        // With WNOHANG the call also succeeds when nothing has ended, leaving si_pid at 0, hence
        // the comparison with pid.
        if (::waitid (P_PID, static_cast<id_t> (pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid)
            return {};
        signalled = info.si_code != CLD_EXITED;
        // Holds the exit code or the signal number, depending on si_code.
        code = info.si_status;
    }
    return signalled ? "killed by signal " + std::to_string (code) + " (" + ::strsignal (code) + ")"
                     : "exit status " + std::to_string (code);
}

std::string ChildProcess::transcript() const
{
    std::string text;
    for (const auto& line : lines())
        text += line + "\n";
    if (pid <= 0)
        return text;

    const auto ended = howItEnded();
    text += ended.empty() ? "--- still running" : "--- ended: " + ended;

    // A program that has not done what it was waited for is either slow or stuck: its stacks
    // tell which. They are taken once: gdb may take many seconds on a busy machine, and a test
    // that reports several failures asks for the transcript with each.
    if (! stacks.has_value() && ended.empty())
    {
        const auto command = "timeout -k 5 " + std::to_string (kGdbSeconds) + " gdb -nx -batch -p " + std::to_string (pid)
                             + " -ex 'thread apply all bt 25' 2>&1";
        if (auto* gdb = ::popen (command.c_str(), "r"))
        {
            std::string taken;
            char buffer[4096];
            while (const auto read = std::fread (buffer, 1, sizeof (buffer), gdb))
                taken.append (buffer, read);
            const auto status = ::pclose (gdb);
            // timeout exits with 124 when the limit stopped gdb, and 137 (128 + 9) when it had to
            // be killed.
            if (WIFEXITED (status) && (WEXITSTATUS (status) == 124 || WEXITSTATUS (status) == 137))
                taken += "(gdb stopped after " + std::to_string (kGdbSeconds) + " s)\n";
            // Stored even when gdb printed nothing, so it is not run again.
            stacks = taken;
            stacksTaken = std::chrono::steady_clock::now();
            return text + "; its threads:\n" + taken;
        }
    }
    // Reached without stacks when the child ended before any were taken, or when popen failed.
    if (! stacks.has_value())
        return text + "\n";

    const auto ago = std::chrono::duration<double> (std::chrono::steady_clock::now() - stacksTaken).count();
    char when[64];
    std::snprintf (when, sizeof (when), "%.1f s ago", ago);
    return text + "; its threads as they were " + when + ", at this program's first transcript (gdb runs once per program):\n" + *stacks;
}
} // namespace editor_e2e
