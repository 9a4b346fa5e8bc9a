#pragma once

// The ground of the editor's tests: a real processor (with the factory presets beside the test
// program), the user preferences the editor starts from, and an editor on a clock the test
// steps by hand.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "editor/LMXAudioProcessorEditor.h"
#include "editor/LMXGLWindow.h"
#include "processor/LMXAudioProcessor.h"
#include "product/QVRProductConstants.h"
#include "util/QVRPreferences.h"

#include "support/GuiTestSupport.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

namespace editor_test
{
/** The preference values a test starts an editor from. */
struct Preferences
{
    int32_t alwaysOpenAdvPane = 0;
    int32_t darkMode = 2;
    int32_t metering = 1;
    int32_t doubleClickKeyEntry = 0;
    int32_t scrolling = 1;
    int32_t tooltips = 1;
    int32_t uiScale = 100;
    LMXLanguage::Language language = LMXLanguage::NoLanguage;
    int32_t hoverMarkers = 1;
    int32_t granularity = 0;
    int32_t gpuAcceleration = 1;
};

/** Points the preference files at a folder of this test program's own, once: other programs
    (and other people's editors) must not change what a test's editor reads. */
inline void useOwnPreferencesFolder()
{
    static const bool done = [] {
        static const auto folder = std::filesystem::temp_directory_path() / ("qvr-editor-test-prefs-" + std::to_string (::getpid()));
        std::filesystem::remove_all (folder);
        std::filesystem::create_directories (folder);
        ::setenv ("XDG_CONFIG_HOME", folder.c_str(), 1);
        // Gone with the program, so that runs do not fill the temporary folder.
        std::atexit ([] {
            std::error_code ignored;
            std::filesystem::remove_all (folder, ignored);
        });
        return true;
    }();
    juce::ignoreUnused (done);
}

/** Stores every preference the editor reads, as another editor would have left them. */
inline void storePreferences (const Preferences& p)
{
    useOwnPreferencesFolder();
    const auto maker = QVRPreferences::appId ("");
    const auto product = QVRPreferences::appId (kProductCode);
    QVRPreferences::Entry ("AlwaysOpenAdvPane", product).writeInt (p.alwaysOpenAdvPane);
    QVRPreferences::Entry ("UIScale", product).writeInt (p.uiScale);
    QVRPreferences::Entry ("DarkMode", maker).writeInt (p.darkMode);
    QVRPreferences::Entry ("Metering", maker).writeInt (p.metering);
    QVRPreferences::Entry ("DoubleClickKeyEntry", maker).writeInt (p.doubleClickKeyEntry);
    QVRPreferences::Entry ("Scrolling", maker).writeInt (p.scrolling);
    QVRPreferences::Entry ("Tooltips", maker).writeInt (p.tooltips);
    QVRPreferences::Entry ("HoverMarkers", maker).writeInt (p.hoverMarkers);
    QVRPreferences::Entry ("Granularity", maker).writeInt (p.granularity);
    QVRPreferences::Entry ("GPUAcceleration", maker).writeInt (p.gpuAcceleration);
    QVRPreferences::Entry ("Language", maker).writeString (LMXLanguage::getLanguageName (p.language));
    QVRPreferences::synchronize (maker);
    QVRPreferences::synchronize (product);
}

/** The preferences of a test: the defaults, light theme (so screenshots do not depend on the
    desktop's appearance), English. */
inline Preferences testPreferences()
{
    Preferences p;
    p.darkMode = 0;
    p.language = LMXLanguage::English;
    return p;
}

/** Counts what a host's wrapper hears as a change of state that is not a parameter, which
    marks its project unsaved (state:StateChanged in LV2, the dirty flag in VST3), while it
    lives. */
class HostStateReports : public juce::AudioProcessorListener
{
public:
    explicit HostStateReports (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostStateReports() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        count += details.nonParameterStateChanged ? 1 : 0;
    }

    int count = 0;

private:
    juce::AudioProcessor& processor;
};

/** A processor and, on demand, its editor on a manual clock. */
class EditorTest : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        storePreferences (testPreferences());
        processor = std::make_unique<juce::LMXAudioProcessor>();
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        qvr_test::dispatchPendingMessages();
    }

    juce::LMXAudioProcessorEditor& makeEditor()
    {
        editor = std::make_unique<juce::LMXAudioProcessorEditor> (*processor, clock);
        return *editor;
    }

    /** One frame tick, 16 ms after the last. */
    void tick() { clock.advanceMs (juce::LMXAudioProcessorEditor::kFrameIntervalMs); }

    qvr_test::ManualClock clock;
    std::unique_ptr<juce::LMXAudioProcessor> processor;
    std::unique_ptr<juce::LMXAudioProcessorEditor> editor;
};
/** Runs frame ticks 16 ms apart on the editor's clock, each asking for a frame, until n more
    frames have been drawn (a still editor draws none of its own accord); false when they were
    not within 20 s. */
template <typename StepClock>
bool framesRendered (juce::LMXAudioProcessorEditor& editor, StepClock& clock, int n)
{
    const auto target = editor.getRenderedFrameCount() + n;
    return qvr_test::waitUntil (
        [&] {
            clock.advanceMs (16);
            editor.requestFrame();
            editor.timerCallback();
            return editor.getRenderedFrameCount() >= target;
        },
        20.0);
}

/** Gives the editor's window the X server's input focus, as a user's first press in it does, and
    waits (frame ticks meanwhile, up to 20 s) until JUCE has handled the server's focus event;
    false when it had not. A component given the keyboard focus before then loses it when JUCE
    handles the event (to the editor, which JUCE focuses as the window's component), and
    seeing the window focused on the server does not tell: the event waits in Xlib's queue, read
    by the round trip that asked for the focus, until something next wakes JUCE's message loop
    on the connection (the frame tick hands events found waiting to JUCE). After the first
    frame, which finds JUCE's connection. */
template <typename StepClock>
bool focusTheWindow (juce::LMXAudioProcessorEditor& editor, StepClock& clock)
{
    auto* peer = editor.getPeer();
    if (peer == nullptr || editor.getXDisplay() == nullptr)
        return false;
    peer->grabFocus();
    const auto window = reinterpret_cast<unsigned long> (peer->getNativeHandle());
    return qvr_test::waitUntil (
        [&] {
            clock.advanceMs (16);
            editor.timerCallback();
            return peer->isFocused() && ! LMXGLWindow::focusEventWaiting (editor.getXDisplay(), window);
        },
        20.0);
}

/** One frame tick 16 ms after the last. When the editor asked for a frame, waits until a frame
    begun after the request has finished, so that what it reports (a control still settling, a
    sketch element still to draw) is known to the next tick. The frame under way when the
    request came does not answer it: the context draws another one after it, which, left
    behind, would answer the next tick's request in turn, and the last of them would be drawn
    after the editor had come to rest (on a slow render thread, as under ThreadSanitizer). True
    when the editor asked. */
template <typename StepClock>
bool tickAndDraw (juce::LMXAudioProcessorEditor& editor, StepClock& clock)
{
    const auto requests = editor.getRepaintRequestCount();
    const auto begun = editor.getBegunFrameCount();
    clock.advanceMs (16);
    editor.timerCallback();
    if (editor.getRepaintRequestCount() == requests)
        return false;
    EXPECT_TRUE (qvr_test::waitUntil ([&] { return editor.getLastFinishedFrame() > begun; }, 20.0))
        << "a frame was asked for and none was drawn";
    return true;
}

/** Waits (up to 20 s) until every frame the context has been asked for so far has ended;
    false when they had not.

    The counts do not show them all: the context takes a request before the editor's frame
    begins and counts itself, so a request that comes meanwhile (a second tick at the same time,
    a slow render thread) is taken by no frame yet counted, and the context draws one more frame
    after that one, whenever its thread next runs: on a busy machine after any number of ticks
    that saw no frame begin. A task of the context's runs in a frame after the context took its
    requests, and asks for a frame from there: that next frame takes every request made before,
    and once it has ended, none is left. */
inline bool requestedFramesEnded (juce::LMXAudioProcessorEditor& editor)
{
    auto askedFrom = std::make_shared<std::atomic<int64_t>> (-1);
    editor.getOpenGLContext().executeOnGLThread (
        [askedFrom, &editor] (juce::OpenGLContext& context) {
            // Before the frame running the task counts itself.
            context.triggerRepaint();
            askedFrom->store (editor.getBegunFrameCount() + 1);
        },
        false);
    return qvr_test::waitUntil (
        [&] {
            const auto frame = askedFrom->load();
            const auto finished = editor.getLastFinishedFrame();
            return frame >= 0 && finished > frame && finished == editor.getBegunFrameCount();
        },
        20.0);
}

/** Ticks until 30 ticks in a row asked for no frame and saw none begin, then lets every frame
    asked for finish (requestedFramesEnded), and ticks on while a tick after them still asks:
    the editor's picture is then complete, whatever the frames took (a sketch element that sat
    frames out over its time budget on a busy machine still asks for one), and no frame runs
    until something changes. The number of frames asked for on the way, or -1 when the editor
    still asked after `limit` ticks. */
template <typename StepClock>
int framesUntilStill (juce::LMXAudioProcessorEditor& editor, StepClock& clock, int limit = 900)
{
    int asked = 0, quiet = 0;
    for (int i = 0; i < limit; ++i)
    {
        const auto begun = editor.getBegunFrameCount();
        const bool askedNow = tickAndDraw (editor, clock);
        asked += askedNow ? 1 : 0;
        if (askedNow || editor.getBegunFrameCount() != begun)
            quiet = 0;
        else if (++quiet == 30)
        {
            EXPECT_TRUE (requestedFramesEnded (editor)) << "a frame never finished";
            // What those frames found (a sketch element still to draw) is asked for at the next
            // tick.
            const auto ended = editor.getBegunFrameCount();
            const bool askedAfter = tickAndDraw (editor, clock);
            asked += askedAfter ? 1 : 0;
            if (! askedAfter && editor.getBegunFrameCount() == ended)
                return asked;
            quiet = 0;
        }
    }
    return -1;
}

} // namespace editor_test
