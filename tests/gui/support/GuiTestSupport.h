#pragma once

// The shared ground of the editor's tests: the X display (Xvfb in the test command), JUCE's GUI
// and message loop, and waits with a deadline instead of sleeps.

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace qvr_test
{
/** True when an X display can be opened. Sets up Xlib once per process first: thread support
    (JUCE's OpenGL thread and the test thread both talk to the server) and an error handler
    that ignores errors, because bare Xvfb has no window manager and refuses a few of the
    properties JUCE sets, which would otherwise end the process. */
bool hasDisplay();

/** The process's own connection to the X display (a `Display*`), opened once and never closed;
    null without a display. */
void* sharedDisplay();

/** A new connection to the X display (a `Display*`), retried for a few seconds while the server
    refuses connections; null without a display. */
void* openDisplay();

/** Keeps the OpenGL driver that the process loaded in memory until it ends. Closing the last
    context or display would unload it, and LeakSanitizer could then no longer say whose
    allocations it finds at exit (it suppresses the driver's own by name). Call with a context
    current. */
void keepGLDriverLoaded();

/** Initialises JUCE's GUI (message manager, desktop) once per process on the calling thread,
    which becomes JUCE's message thread; it stays up until the process ends. Needs a display. */
void ensureJuceGui();

/** Runs the message loop in short slices until the condition holds or the deadline passes;
    returns the condition's last value. The deadline is long enough for what the X server, JUCE
    and the render thread do in the meantime on a machine busy with many such programs (the
    suite runs them side by side); a condition that holds ends the wait at once. Message thread. */
bool waitUntil (const std::function<bool()>& condition, double deadlineSeconds = 30.0);

/** Runs the messages that are already queued (and those they post), without waiting for
    anything to happen. Message thread. */
void dispatchPendingMessages();

/** Counts the X errors that reach the process's error handler (from any connection and thread)
    while it lives, in place of the handler before it, which it puts back. */
class CountedXErrors
{
public:
    CountedXErrors();
    ~CountedXErrors();
    CountedXErrors (const CountedXErrors&) = delete;
    CountedXErrors& operator= (const CountedXErrors&) = delete;

    int seen() const noexcept;

    /** Those of requests of another major opcode (an extension's) than `request`. */
    int seenExceptOfRequest (int request) const noexcept;

    /** The last error seen, for a failure's message: its code, the request's major and minor
        codes and the resource. */
    std::string last() const;

private:
    void* previous;
};

/** Fixture of tests that need JUCE's GUI: skips the test without a display, otherwise makes
    sure JUCE's GUI is up. */
class JuceGuiTest : public ::testing::Test
{
protected:
    void SetUp() override;
};
} // namespace qvr_test
