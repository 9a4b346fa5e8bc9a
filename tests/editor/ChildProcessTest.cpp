// The end-to-end tests' child processes: what a failure's transcript tells of a program that
// still runs or has ended. gdb is replaced by a stand-in on PATH that notes each run, so the
// tests see when and on what it is run without depending on gdb or on how long it takes.

#include <gtest/gtest.h>

#include "e2e/ChildProcess.h"
#include "e2e/XDriver.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace
{
using editor_e2e::ChildProcess;

constexpr double kDeadline = 30.0;

class ChildProcessTranscript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("qvr_child_process_" + std::to_string (::getpid()));
        std::filesystem::remove_all (dir);
        std::filesystem::create_directories (dir);
        oldPath = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";
        ::setenv ("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    }

    void TearDown() override
    {
        ::setenv ("PATH", oldPath.c_str(), 1);
        std::filesystem::remove_all (dir);
    }

    /** A gdb that appends its arguments to a log and prints the given stacks (or runs the
        given shell line instead). */
    void makeGdb (const std::string& body)
    {
        const auto gdb = dir / "gdb";
        std::ofstream (gdb) << "#!/bin/sh\necho \"$*\" >> '" << log().string() << "'\n" << body << "\n";
        std::filesystem::permissions (gdb, std::filesystem::perms::owner_all);
    }

    std::filesystem::path log() const { return dir / "gdb-runs"; }

    std::string gdbRuns() const
    {
        std::ifstream in (log());
        return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    }

    /** Whether the program has ended and waits to be reaped (a zombie). */
    static bool isZombie (int pid)
    {
        std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
        std::string text;
        std::getline (stat, text);
        const auto close = text.rfind (')');
        return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
    }

    std::filesystem::path dir;
    std::string oldPath;
};

// A program that reads one line and ends with status 3.
ChildProcess startReader()
{
    return ChildProcess ("/bin/sh", { "-c", "echo waiting; read line; exit 3" }, {});
}

size_t count (const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + 1))
        ++n;
    return n;
}
} // namespace

TEST_F (ChildProcessTranscript, StacksOfARunningProgramAreTakenOnceAndShownAgainLater)
{
    makeGdb ("echo 'Thread 1 (LWP 42) #0 in stub_read ()'");
    auto app = startReader();
    ASSERT_TRUE (app.started());
    ASSERT_TRUE (app.waitForLine ([] (const std::string& l) { return l == "waiting"; }, kDeadline));

    const auto first = app.transcript();
    EXPECT_NE (first.find ("waiting\n--- still running; its threads:\nThread 1 (LWP 42) #0 in stub_read ()\n"), std::string::npos) << first;
    // gdb attaches to this program, no other, and shows every thread.
    const auto runs = gdbRuns();
    EXPECT_EQ (count (runs, "\n"), 1u) << runs;
    EXPECT_NE (runs.find ("-p " + std::to_string (app.getPid()) + " "), std::string::npos) << runs;
    EXPECT_NE (runs.find ("thread apply all bt"), std::string::npos) << runs;

    // Later transcripts show the same stacks, said to be from then, without running gdb again;
    // the program's output is as current as ever.
    app.send ("");
    ASSERT_EQ (app.waitForExit (kDeadline), 3);
    const auto later = app.transcript();
    EXPECT_NE (later.find ("--- ended: exit status 3; its threads as they were "), std::string::npos) << later;
    EXPECT_NE (later.find ("at this program's first transcript"), std::string::npos) << later;
    EXPECT_NE (later.find ("Thread 1 (LWP 42) #0 in stub_read ()"), std::string::npos) << later;
    EXPECT_EQ (count (gdbRuns(), "\n"), 1u) << gdbRuns();
}

TEST_F (ChildProcessTranscript, AProgramThatEndedUnwaitedForIsNotAttachedAndKeepsItsStatus)
{
    makeGdb ("echo stacks");
    auto app = startReader();
    ASSERT_TRUE (app.started());
    // Its output read before it ends: what the transcript shows of it is what was read by then.
    ASSERT_TRUE (app.waitForLine ([] (const std::string& l) { return l == "waiting"; }, kDeadline));
    app.send ("");
    ASSERT_TRUE (editor_e2e::waitFor ([&] { return isZombie (app.getPid()); }, kDeadline));

    const auto text = app.transcript();
    EXPECT_NE (text.find ("waiting\n--- ended: exit status 3\n"), std::string::npos) << text;
    EXPECT_EQ (text.find ("stacks"), std::string::npos) << text;
    EXPECT_EQ (gdbRuns(), "");
    // The transcript left the status for the test to collect.
    EXPECT_EQ (app.waitForExit (kDeadline), 3);
}

TEST_F (ChildProcessTranscript, AProgramKilledByASignalSaysWhich)
{
    makeGdb ("echo stacks");
    ChildProcess app ("/bin/sh", { "-c", "kill -SEGV $$" }, {});
    ASSERT_TRUE (app.started());
    ASSERT_TRUE (editor_e2e::waitFor ([&] { return app.hasExited(); }, kDeadline));
    const auto text = app.transcript();
    EXPECT_NE (text.find ("--- ended: killed by signal 11 (Segmentation fault)\n"), std::string::npos) << text;
    EXPECT_EQ (gdbRuns(), "");
}

TEST_F (ChildProcessTranscript, AGdbThatHangsIsStoppedAndSaysSo)
{
    makeGdb ("exec sleep 600");
    auto app = startReader();
    ASSERT_TRUE (app.started());
    const auto text = app.transcript();
    EXPECT_NE (text.find ("--- still running; its threads:\n(gdb stopped after 20 s)\n"), std::string::npos) << text;
    // The stopped gdb is not tried again.
    EXPECT_NE (app.transcript().find ("(gdb stopped after 20 s)"), std::string::npos);
    EXPECT_EQ (count (gdbRuns(), "\n"), 1u) << gdbRuns();
}
