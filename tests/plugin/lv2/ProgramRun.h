#pragma once

// A program the LV2 tests start (lilv's tools, our lilv hosts), run to its end: its exit status
// and everything it wrote to its standard output and error.

#include <juce_core/juce_core.h>

namespace lv2_test
{
struct ProgramRun
{
    int exitCode = -1;   // -1: it did not start, or did not end in time
    juce::String output;
};

inline ProgramRun runProgram (const juce::StringArray& command, juce::uint32 timeoutMs = 120000)
{
    ProgramRun run;
    juce::ChildProcess child;
    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        run.output = "cannot start " + command.joinIntoString (" ");
        return run;
    }
    run.output = child.readAllProcessOutput();
    if (! child.waitForProcessToFinish (static_cast<int> (timeoutMs)))
    {
        child.kill();
        run.output << "\n(timed out)";
        return run;
    }
    run.exitCode = static_cast<int> (child.getExitCode());
    return run;
}
} // namespace lv2_test
