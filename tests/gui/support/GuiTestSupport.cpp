#include "GuiTestSupport.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include <mutex>

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <dlfcn.h>
#include <link.h>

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

void* openDisplay()
{
    initialiseXlib();
    // The X server resets itself whenever its last client leaves, and refuses connections while
    // it does; other test programs come and go on the same server, so try for a while.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds (10);
    for (;;)
    {
        if (Display* display = XOpenDisplay (nullptr))
            return display;
        if (std::getenv ("DISPLAY") == nullptr || Clock::now() >= deadline)
            return nullptr;
        std::this_thread::yield();
    }
}

void* sharedDisplay()
{
    // This connection stays open for the whole process, so that the server does not reset
    // between one window or context and the next, and Mesa keeps its driver loaded.
    static Display* const keptOpen = static_cast<Display*> (openDisplay());
    return keptOpen;
}

bool hasDisplay() { return sharedDisplay() != nullptr; }

void keepGLDriverLoaded()
{
    // The drivers are found first and opened after the walk: dlopen inside dl_iterate_phdr's
    // callback takes ThreadSanitizer's library lock under the loader's, and a render thread's
    // dlclose (LLVM's, in Mesa's software driver) takes them the other way round.
    std::vector<std::string> drivers;
    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* found) {
            const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (path.find ("_dri.so") != std::string::npos)
                static_cast<std::vector<std::string>*> (found)->push_back (path);
            return 0;
        },
        &drivers);
    for (const auto& path : drivers)
        dlopen (path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

void ensureJuceGui()
{
    static std::once_flag once;
    std::call_once (once, [] {
        initialiseXlib();
        // Kept until the test program ends: JUCE's desktop and message manager do not come
        // back up cleanly after a shutdown, and the tests of one program share them. Shut
        // down when the last test has run, while everything JUCE's threads use still exists
        // (at exit, its timer thread would outlive the statics it locks).
        struct ShutdownAtProgramEnd : ::testing::EmptyTestEventListener
        {
            void OnTestProgramEnd (const ::testing::UnitTest&) override { gui.reset(); }
            std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        };
        ::testing::UnitTest::GetInstance()->listeners().Append (new ShutdownAtProgramEnd());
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

namespace
{
    std::atomic<int> countedXErrors { 0 };
    std::array<std::atomic<int>, 256> countedXErrorsOfRequest {};
    std::atomic<unsigned long> lastXError { 0 }, lastXErrorResource { 0 };

    int countXError (Display*, XErrorEvent* error)
    {
        ++countedXErrorsOfRequest[error->request_code];
        lastXError = (static_cast<unsigned long> (error->error_code) << 16) | (static_cast<unsigned long> (error->request_code) << 8)
                     | error->minor_code;
        lastXErrorResource = error->resourceid;
        ++countedXErrors;
        return 0;
    }
} // namespace

CountedXErrors::CountedXErrors() : previous (reinterpret_cast<void*> (XSetErrorHandler (&countXError)))
{
    countedXErrors = 0;
    for (auto& count : countedXErrorsOfRequest)
        count = 0;
}

CountedXErrors::~CountedXErrors()
{
    XSetErrorHandler (reinterpret_cast<XErrorHandler> (previous));
}

int CountedXErrors::seen() const noexcept
{
    return countedXErrors.load();
}

int CountedXErrors::seenExceptOfRequest (int request) const noexcept
{
    return countedXErrors.load() - (request >= 0 && request < 256 ? countedXErrorsOfRequest[static_cast<size_t> (request)].load() : 0);
}

std::string CountedXErrors::last() const
{
    const auto error = lastXError.load();
    return "error " + std::to_string (error >> 16) + " of request " + std::to_string ((error >> 8) & 0xFF) + "."
           + std::to_string (error & 0xFF) + " on resource " + std::to_string (lastXErrorResource.load());
}

void JuceGuiTest::SetUp()
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (the test command runs the GUI tests under Xvfb)";
    ensureJuceGui();
}
} // namespace qvr_test
