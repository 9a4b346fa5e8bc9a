// A plug-in's editor whose host hides its window and keeps the view (Ardour closing a VST3
// editor's window): while the window is not shown, whichever way the host hid it, the editor
// runs no frame tick, asks for no frame, draws none, shows no tip and lets its OpenGL context go
// after a grace period; shown again, it is current at once: the preset the host loaded and the
// values it set meanwhile are what the first frame shows, without the animations that would
// lead there, and the preset's modified mark with them.
//
// The editor sits in a window of a "host" of the test's own (on a connection of the test's
// own), inside another window standing for the host's frame, as JUCE's wrappers embed it.

#include "EditorPictureSupport.h"
#include "EditorTestSupport.h"

#include "gui/toolkit/LMXToolbar.h"
#include "presets/LMXPresetController.h"
#include "support/Screenshot.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

#include <X11/Xlib.h>

namespace
{
using namespace juce;

/** A wrapper's window in the host's: a component on the desktop inside the host's window,
    holding the editor at its size. */
class Holder final : public Component
{
public:
    Holder (AudioProcessorEditor& e, unsigned long hostWindow)
    {
        addAndMakeVisible (e);
        setSize (e.getWidth(), e.getHeight());
        setOpaque (true);
        addToDesktop (0, reinterpret_cast<void*> (hostWindow));
        setVisible (true);
    }

    ~Holder() override { removeAllChildren(); }

    void paint (Graphics& g) override { g.fillAll (Colours::black); }
};

/** How the host hides the editor's window, and shows it again. */
struct HideCase
{
    const char* name;
    /** JUCE lets the context go by itself at once (its component is not showing). */
    bool juceDetachesAtOnce;
    std::function<void (Display*, Window frame, Window host, Window elsewhere, AudioProcessorEditor&)> hide;
    std::function<void (Display*, Window frame, Window host, Window elsewhere, AudioProcessorEditor&)> show;
};

const HideCase kHideCases[] = {
    { "TheHostsWindowUnmapped", false, [] (Display* d, Window, Window host, Window, auto&) { XUnmapWindow (d, host); },
      [] (Display* d, Window, Window host, Window, auto&) { XMapWindow (d, host); } },
    // The editor's window and the host's stay mapped, unseen: Ardour's way with a VST3 view.
    { "AWindowAboveUnmapped", false, [] (Display* d, Window frame, Window, Window, auto&) { XUnmapWindow (d, frame); },
      [] (Display* d, Window frame, Window, Window, auto&) { XMapWindow (d, frame); } },
    // Moved into a window that is not mapped, and back: the windows above are others meanwhile.
    { "MovedIntoAWindowNotShown", false, [] (Display* d, Window, Window host, Window elsewhere, auto&) { XReparentWindow (d, host, elsewhere, 0, 0); },
      [] (Display* d, Window frame, Window host, Window, auto&) { XReparentWindow (d, host, frame, 0, 0); } },
    // A host of JUCE's own hides the editor's component; its X window stays mapped.
    { "TheEditorMadeInvisible", true, [] (Display*, Window, Window, Window, auto& e) { e.setVisible (false); },
      [] (Display*, Window, Window, Window, auto& e) { e.setVisible (true); } },
};

class EditorInAHiddenWindow : public editor_test::EditorTest, public ::testing::WithParamInterface<HideCase>
{
protected:
    void SetUp() override
    {
        editor_test::EditorTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
    }

    void TearDown() override
    {
        holder.reset();
        editor_test::EditorTest::TearDown();
        for (const auto window : { host, elsewhere, frame })
            if (window != 0)
                XDestroyWindow (display, window);
        if (display != nullptr)
            XCloseDisplay (display);
    }

    /** The host's frame, its window inside it, an unmapped window beside them, and the editor in
        the host's window; returns once the editor has drawn and come to rest. */
    void open()
    {
        auto& e = makeEditor();
        const auto width = static_cast<unsigned> (e.getWidth()), height = static_cast<unsigned> (e.getHeight());
        frame = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, width, height, 0, 0, 0);
        host = XCreateSimpleWindow (display, frame, 0, 0, width, height, 0, 0, 0);
        elsewhere = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, width, height, 0, 0, 0);
        XMapWindow (display, host);
        XMapWindow (display, frame);
        XSync (display, False);
        holder = std::make_unique<Holder> (e, host);
        ASSERT_TRUE (editor_test::framesRendered (e, clock, 2)) << "no frame rendered";
        ASSERT_GE (editor_test::framesUntilStill (e, clock), 0) << "the editor never came to rest";
        qvr_test::keepGLDriverLoaded();
    }

    void hide()
    {
        GetParam().hide (display, frame, host, elsewhere, *editor);
        XSync (display, False);
    }

    void show()
    {
        GetParam().show (display, frame, host, elsewhere, *editor);
        XSync (display, False);
    }

    /** The messages of the editor's process run for a while (JUCE's loop, which also hears the
        window watch's notices): until the condition holds, up to 20 s. */
    static bool runUntil (const std::function<bool()>& condition) { return qvr_test::waitUntil (condition, 20.0); }

    /** Frame ticks on the editor's clock, as its timer runs them, until the condition holds, up
        to 20 s. */
    bool ticksUntil (const std::function<bool()>& condition)
    {
        return qvr_test::waitUntil (
            [&] {
                clock.advanceMs (LMXAudioProcessorEditor::kFrameIntervalMs);
                return condition();
            },
            20.0);
    }

    /** Time passes on the editor's clock, 16 ms at a time, for `ms`, with JUCE's messages run
        after each step: a timer of the editor's that runs fires. */
    void timePasses (int ms)
    {
        for (int passed = 0; passed < ms; passed += LMXAudioProcessorEditor::kFrameIntervalMs)
        {
            clock.advanceMs (LMXAudioProcessorEditor::kFrameIntervalMs);
            qvr_test::dispatchPendingMessages();
        }
    }

    /** The factory preset after the one the editor shows. */
    const LMXPresetRecord& anotherPreset()
    {
        const auto& presets = processor->presetController->getPresets();
        const auto current = processor->presetController->getCurrentPreset();
        const size_t index = current.isValid() ? static_cast<size_t> (current.get()) : 0;
        return presets.at ((index + 1) % presets.size());
    }

    editor_e2e::XDriver x;
    Display* display = nullptr;
    Window frame = 0, host = 0, elsewhere = 0;
    std::unique_ptr<Holder> holder;
};

TEST_P (EditorInAHiddenWindow, RunsNoTickAndDrawsNothingAndShownAgainIsCurrentAtOnce)
{
    open();
    auto& e = *editor;
    ASSERT_GE (processor->presetController->getPresets().size(), 2u) << "the factory presets are beside the test";

    hide();
    ASSERT_TRUE (runUntil ([&] { return e.isSuspendedWhileHidden(); })) << "the editor did not hear its window was hidden";
    EXPECT_FALSE (e.isTimerRunning()) << "the frame timer runs for a window nobody sees";
    if (! GetParam().juceDetachesAtOnce)
    {
        EXPECT_TRUE (e.getOpenGLContext().isAttached()) << "the context went before its grace period";
    }
    timePasses (LMXAudioProcessorEditor::kHiddenContextGraceMs);
    EXPECT_FALSE (e.getOpenGLContext().isAttached()) << "the context stays with a window hidden past its grace period";

    // Meanwhile the host loads another preset and moves a value: nothing of the editor's runs.
    const auto ticks = e.getFrameTickCount();
    const auto begun = e.getBegunFrameCount();
    const auto requests = e.getRepaintRequestCount();
    const auto& preset = anotherPreset();
    processor->presetController->selectPresetByUuid (preset.uuid.toStdString());
    constexpr uint32_t kFilterFreq = 2;
    auto* frequency = processor->parameters[kFilterFreq];
    const float moved = frequency->getValue() < 0.5f ? 0.8f : 0.2f;
    frequency->setValueNotifyingHost (moved);
    timePasses (3000);
    EXPECT_EQ (e.getFrameTickCount(), ticks) << "frame ticks ran while the window was hidden";
    EXPECT_EQ (e.getBegunFrameCount(), begun) << "frames were drawn while the window was hidden";
    EXPECT_EQ (e.getRepaintRequestCount(), requests) << "frames were asked for while the window was hidden";

    // Shown again: the first tick, at once, shows what the host did, and the first frame draws it.
    show();
    ASSERT_TRUE (runUntil ([&] { return ! e.isSuspendedWhileHidden(); })) << "the editor did not hear its window was shown";
    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_TRUE (e.getOpenGLContext().isAttached());
    const auto& control = *e.getControls().at (kFilterFreq);
    // As an editor opened now shows it.
    EXPECT_EQ (control.getDisplayedValue(), frequency->getNormalisedValue());
    const auto& glide = control.getPainter()->animations[LMXControl::Painter::valueAnimation];
    EXPECT_EQ (glide.progress.load(), 1.0f) << "the value glides to where the host put it while the window was hidden";
    const auto& toolbar = *e.getMainToolbar();
    EXPECT_EQ (toolbar.getShownName(), preset.name);
    EXPECT_TRUE (toolbar.isShowingModified()) << "the preset's modified mark is not shown yet";
    EXPECT_TRUE (ticksUntil ([&] { return e.getRenderedFrameCount() > begun; })) << "no frame drawn once shown";
    qvr_test::writeScreenshot (std::string ("editor_hidden_") + GetParam().name + "_shown_again",
                               editor_test::stillPicture (e, clock, x));

    // A value the user moves later glides as ever.
    frequency->setValueNotifyingHost (0.5f);
    editor_test::tickAndDraw (e, clock);
    EXPECT_LT (glide.progress.load(), 1.0f) << "a later change does not glide";
}

/** Hidden where JUCE keeps the context itself (JUCE lets the context of a component that is not
    showing go at once by itself). */
class EditorInAWindowHiddenBriefly : public EditorInAHiddenWindow
{
};

TEST_P (EditorInAWindowHiddenBriefly, ShownAgainWithinTheGracePeriodKeepsItsContext)
{
    open();
    auto& e = *editor;
    auto* image = e.getCachedComponentImage();
    ASSERT_NE (image, nullptr);

    hide();
    ASSERT_TRUE (runUntil ([&] { return e.isSuspendedWhileHidden(); }));
    timePasses (LMXAudioProcessorEditor::kHiddenContextGraceMs / 2);
    const auto rendered = e.getRenderedFrameCount();
    show();
    ASSERT_TRUE (runUntil ([&] { return ! e.isSuspendedWhileHidden(); }));
    EXPECT_EQ (e.getCachedComponentImage(), image) << "the context was made anew";
    EXPECT_TRUE (ticksUntil ([&] { return e.getRenderedFrameCount() > rendered; })) << "no frame drawn once shown";

    // The release armed when it was hidden does not come later.
    timePasses (2 * LMXAudioProcessorEditor::kHiddenContextGraceMs);
    EXPECT_TRUE (e.getOpenGLContext().isAttached());
}

TEST_P (EditorInAHiddenWindow, ATipShownOverTheWindowGoesWithIt)
{
    open();
    auto& e = *editor;
    e.getTooltipWindow().displayTip ({ 100, 100 }, "A tip");
    ASSERT_TRUE (e.getTooltipWindow().isVisible());
    const auto tipsOnTheDesktop = [] {
        int tips = 0;
        auto& desktop = Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            tips += dynamic_cast<TooltipWindow*> (desktop.getComponent (i)) != nullptr ? 1 : 0;
        return tips;
    };
    ASSERT_EQ (tipsOnTheDesktop(), 1);

    hide();
    ASSERT_TRUE (runUntil ([&] { return e.isSuspendedWhileHidden(); }));
    EXPECT_EQ (tipsOnTheDesktop(), 0) << "a tip (and its timer) stays for a window nobody sees";

    show();
    ASSERT_TRUE (runUntil ([&] { return ! e.isSuspendedWhileHidden(); }));
    e.getTooltipWindow().displayTip ({ 100, 100 }, "Another tip");
    EXPECT_TRUE (e.getTooltipWindow().isVisible()) << "no tip once shown again";
}

const auto caseName = [] (const ::testing::TestParamInfo<HideCase>& info) { return std::string (info.param.name); };
/** A VST3 editor's window, which its host knows nothing of, is taken down while the host's stays
    hidden past the grace period (JUCE runs a timer for every window it has), and made anew in the
    host's window once that shows again. */
class VST3EditorInAWindowHiddenLong : public EditorInAHiddenWindow
{
protected:
    void SetUp() override
    {
        EditorInAHiddenWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_VST3);
        processor = std::make_unique<LMXAudioProcessor>();
        AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);
    }
};

TEST_P (VST3EditorInAWindowHiddenLong, TakesItsWindowDownAndMakesItAnewWhenShown)
{
    open();
    auto& e = *editor;
    hide();
    ASSERT_TRUE (runUntil ([&] { return e.isSuspendedWhileHidden(); }));
    EXPECT_FALSE (e.isWindowParked()) << "taken down before the grace period";
    timePasses (LMXAudioProcessorEditor::kHiddenContextGraceMs);
    EXPECT_TRUE (e.isWindowParked());
    EXPECT_FALSE (holder->isOnDesktop()) << "the window JUCE keeps a timer for stays";

    show();
    ASSERT_TRUE (runUntil ([&] { return ! e.isSuspendedWhileHidden(); })) << "the editor did not hear its host's window was shown";
    EXPECT_FALSE (e.isWindowParked());
    ASSERT_TRUE (holder->isOnDesktop());
    ASSERT_NE (holder->getPeer(), nullptr);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ASSERT_NE (XQueryTree (display, reinterpret_cast<Window> (holder->getPeer()->getNativeHandle()), &root, &parent, &children, &count), 0);
    if (children != nullptr)
        XFree (children);
    EXPECT_EQ (parent, host) << "the window was made anew elsewhere than in the host's";
    const auto rendered = e.getRenderedFrameCount();
    EXPECT_TRUE (ticksUntil ([&] { return e.getRenderedFrameCount() > rendered; })) << "no frame drawn once shown";
    qvr_test::writeScreenshot (std::string ("editor_hidden_vst3_") + GetParam().name + "_made_anew", editor_test::stillPicture (e, clock, x));
}

INSTANTIATE_TEST_SUITE_P (Hosts, EditorInAHiddenWindow, ::testing::ValuesIn (kHideCases), caseName);
INSTANTIATE_TEST_SUITE_P (Hosts, EditorInAWindowHiddenBriefly,
                          ::testing::ValuesIn (std::begin (kHideCases), std::find_if (std::begin (kHideCases), std::end (kHideCases),
                                                                                      [] (const HideCase& c) { return c.juceDetachesAtOnce; })),
                          caseName);
INSTANTIATE_TEST_SUITE_P (Hosts, VST3EditorInAWindowHiddenLong,
                          ::testing::ValuesIn (std::begin (kHideCases), std::find_if (std::begin (kHideCases), std::end (kHideCases),
                                                                                      [] (const HideCase& c) { return c.juceDetachesAtOnce; })),
                          caseName);
} // namespace
