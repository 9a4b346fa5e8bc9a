#include "GuiTestSupport.h"

#include <chrono>
#include <mutex>

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace qvr_test
{
namespace
{
    void initialiseXlib()
    {
        static std::once_flag once;
        std::call_once (once, [] {
            XInitThreads();
            XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        });
    }
} // namespace

bool hasDisplay()
{
    initialiseXlib();
    static const bool available = [] {
        Display* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        XCloseDisplay (display);
        return true;
    }();
    return available;
}

void ensureJuceGui()
{
    static std::once_flag once;
    std::call_once (once, [] {
        initialiseXlib();
        // Kept for the whole process: JUCE's desktop and message manager do not come back up
        // cleanly after a shutdown, and tests in one program share them.
        static auto* gui = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (gui);
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    });
}

bool waitUntil (const std::function<bool()>& condition, double deadlineSeconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double> (deadlineSeconds);

    auto* manager = juce::MessageManager::getInstance();
    while (! condition())
    {
        if (Clock::now() >= deadline)
            return condition();
        manager->runDispatchLoopUntil (2);
    }
    return true;
}

void dispatchPendingMessages()
{
    // A marker posted behind everything already queued: when it has run, so have they.
    bool reached = false;
    juce::MessageManager::callAsync ([&reached] { reached = true; });
    waitUntil ([&reached] { return reached; });
}

void JuceGuiTest::SetUp()
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (the test command runs the GUI tests under Xvfb)";
    ensureJuceGui();
}
} // namespace qvr_test
