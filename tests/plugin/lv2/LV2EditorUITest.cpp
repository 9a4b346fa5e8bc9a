// The LV2 UI in a host's window, the test being the host: its UI thread is the test's thread,
// it embeds the editor in an X window of its own, records what the UI writes and touches, and
// calls idle as hosts do. The host's controls hear every value the processor takes that is not
// the host's own, in plain units, from the UI thread only; a host's value is never written back.
// What JUCE's OpenGL asked of GLX as an editor opened is freed as it closes. The keys the editor
// does not take reach the host's window as the X server sent them; its menus close on Escape,
// when their window moves and when it loses the keyboard focus.

#include "LV2TestHost.h"
// Before X11's headers, whose macros (KeyPress) collide with JUCE's names.
#include "editor/LMXAudioProcessorEditor.h"
#include "editor/LMXJuceDisplay.h"
#include "gui/toolkit/LMTaskButtonId.h"
#include "gui/presets/LMXPresetModal.h"
#include "gui/toolkit/LMXModalViewer.h"
#include "gui/toolkit/LMXToolbar.h"
#include "plugin/lv2/LV2EditorUI.h"

// Before Xlib, whose macros (KeyPress, None) would meet JUCE's names.
#include "editor/LMXAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <X11/Xatom.h>

#include "ScreenRecorder.h"
#include "TestKeyboard.h"

// X's name of the event (2), after JUCE's class of the same name.
#undef KeyPress
constexpr int kKeyPressEvent = 2;

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include "editor/LMXEditorFocusTraverser.h"
#include "editor/LMXGLWindow.h"
#include "editor/LMXGLXVisualInfos.h"
#include "presets/LMXParameterLockStates.h"
#include "presets/LMXPresetController.h"
#include "product/QVRParameterValues.h"
#include "support/GuiTestSupport.h"
#include "support/ManualClock.h"
#include "editor/CommaLocale.h"
#include "support/Screenshot.h"

using namespace lv2_test;

namespace
{
class TemporaryHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("qvr-lv2-ui-home", "");
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        // As hosts do before they open windows: Xlib for threads, an error handler of their own.
        XInitThreads();
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    }
    void TearDown() override { folder.deleteRecursively(); }

private:
    juce::File folder;
};
::testing::Environment* const home = ::testing::AddGlobalTestEnvironment (new TemporaryHome);

/** What the host heard from the UI, in order. */
struct Heard
{
    enum Kind { write, grab, release };
    Kind kind;
    uint32_t port;
    float value;
    bool onUIThread;
};

class EditorHost
{
public:
    /** The host's window, 800 x 600, shown at once; or `shownLater`, kept hidden until
        showAtAskedSize, as a host's dialog is while the view is made in it. */
    explicit EditorHost (Host& h, float scale = 1.0f, bool shownLater = false)
        : host (h), uiThread (std::this_thread::get_id()), scaleFactor (scale)
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 600, 0, 0, 0);
        if (! shownLater)
            XMapWindow (display, parent);
        XSync (display, False);
    }

    /** The host's window, at the size the view asked for, shown over every other window. */
    void showAtAskedSize()
    {
        XResizeWindow (display, parent, static_cast<unsigned int> (std::max (1, asked.first)), static_cast<unsigned int> (std::max (1, asked.second)));
        XMapRaised (display, parent);
        XSync (display, False);
    }

    ~EditorHost()
    {
        close();
        if (display != nullptr)
        {
            XDestroyWindow (display, parent);
            XCloseDisplay (display);
        }
    }

    bool hasDisplay() const { return display != nullptr; }
    /** The host's connection and its window, the editor's parent (ui:parent). */
    Display* hostDisplay() const { return display; }
    Window hostWindow() const { return parent; }

    /** Opens the UI; `withEmbedder`: with the feature the plug-in's GTK 3 UI gives the X11 UI
        it embeds (the keys the editor passes on come to `passed`, not the host's window). */
    bool open (bool withEmbedder = false)
    {
        options = { { LV2_OPTIONS_INSTANCE, 0, host.uris ("http://lv2plug.in/ns/extensions/ui#scaleFactor"), sizeof (float),
                      host.uris (LV2_ATOM__Float), &scaleFactor },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        resize = { this, [] (LV2UI_Feature_Handle h, int width, int height)
                   {
                       static_cast<EditorHost*> (h)->asked = { width, height };
                       return 0;
                   } };
        touch = { this, [] (LV2UI_Feature_Handle h, uint32_t port, bool grabbed)
                  {
                      auto& self = *static_cast<EditorHost*> (h);
                      self.heard.push_back ({ grabbed ? Heard::grab : Heard::release, port, 0.0f, std::this_thread::get_id() == self.uiThread });
                  } };
        featureStore = { LV2_Feature { LV2_INSTANCE_ACCESS_URI, host.getHandle() },
                         LV2_Feature { LV2_UI__parent, reinterpret_cast<void*> (parent) },
                         LV2_Feature { LV2_UI__resize, &resize },
                         LV2_Feature { LV2_UI__touch, &touch },
                         LV2_Feature { LV2_URID__map, &host.uris.map },
                         LV2_Feature { LV2_OPTIONS__options, options.data() } };
        std::vector<const LV2_Feature*> features;
        for (auto& f : featureStore)
            features.push_back (&f);
        embedder = { this, [] (void* h, int type, unsigned int keycode, unsigned int state, unsigned long)
                     { static_cast<EditorHost*> (h)->passed.push_back ({ type, keycode, state }); },
                     [] (void*) {} };
        const LV2_Feature embedderFeature { QVR_LV2_UI__keyboardHost, &embedder };
        if (withEmbedder)
            features.push_back (&embedderFeature);
        features.push_back (nullptr);

        const auto& d = LV2Descriptors::editor();
        ui = d.instantiate (&d, LV2PortLayout::kPluginURI, "", &EditorHost::writeFunction, this, &widget, features.data());
        return ui != nullptr && widget != nullptr;
    }

    void close()
    {
        if (ui != nullptr)
        {
            // Mesa's driver stays loaded, so that the sanitizers can still name it at exit.
            qvr_test::keepGLDriverLoaded();
            LV2Descriptors::editor().cleanup (ui);
        }
        ui = nullptr;
    }

    void idle()
    {
        const auto* idleInterface = static_cast<const LV2UI_Idle_Interface*> (LV2Descriptors::editor().extension_data (LV2_UI__idleInterface));
        idleInterface->idle (ui);
    }

    /** Idles until the condition holds or seconds have passed. */
    template <typename Condition>
    bool idleUntil (Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            idle();
            std::this_thread::yield();
        }
        return true;
    }

    void portEvent (uint32_t port, float value)
    {
        LV2Descriptors::editor().port_event (ui, port, sizeof (float), 0, &value);
    }

    /** The host gives the view's window a size of its own (the UI's resize interface). */
    int hostResize (int width, int height)
    {
        const auto* r = static_cast<const LV2UI_Resize*> (LV2Descriptors::editor().extension_data (LV2_UI__resize));
        return r->ui_resize (ui, width, height);
    }

    /** The host asks for the view's scale factor, then sets another (the options interface). */
    void askAndSetScale (float scale)
    {
        const auto* o = static_cast<const LV2_Options_Interface*> (LV2Descriptors::editor().extension_data (LV2_OPTIONS__interface));
        const auto key = host.uris ("http://lv2plug.in/ns/extensions/ui#scaleFactor");
        LV2_Options_Option asked[] = { { LV2_OPTIONS_INSTANCE, 0, key, 0, 0, nullptr }, { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        o->get (ui, asked);
        scaleFactor = scale;
        const LV2_Options_Option set[] = { { LV2_OPTIONS_INSTANCE, 0, key, sizeof (float), host.uris (LV2_ATOM__Float), &scaleFactor },
                                           { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        o->set (ui, set);
    }

    /** Every function a host may call on an open view, each once: a value from the host, idle,
        a size, the scale factor asked for and set. */
    void callEveryFunction()
    {
        portEvent (gainPortOf(), -3.0f);
        idle();
        hostResize (640, 400);
        askAndSetScale (1.5f);
        idle();
    }

    /** The view as the plug-in made it (the test is in the plug-in's process). */
    LV2EditorUI& view() const { return *static_cast<LV2EditorUI*> (ui); }
    bool holdsEditor() const { return ui != nullptr && view().getEditor() != nullptr; }

    /** The host's window moves on the screen (two views side by side show each other whole). */
    void moveWindow (int x, int y)
    {
        XMoveWindow (display, parent, x, y);
        XSync (display, False);
    }

    /** The host's window as the screen shows it, with the view's window in its top-left corner. */
    qvr_test::Pixels pixels() const { return pixelsOf (parent); }

    /** What the view's own window shows, at its size. */
    qvr_test::Pixels viewPixels() const { return pixelsOf (reinterpret_cast<Window> (widget)); }

    qvr_test::Pixels pixelsOf (Window window) const
    {
        qvr_test::Pixels read;
        XWindowAttributes attributes {};
        if (display == nullptr || window == 0 || XGetWindowAttributes (display, window, &attributes) == 0)
            return read;
        auto* image = XGetImage (display, window, 0, 0, static_cast<unsigned> (attributes.width), static_cast<unsigned> (attributes.height),
                                 AllPlanes, ZPixmap);
        if (image == nullptr)
            return read;
        read.width = attributes.width;
        read.height = attributes.height;
        read.rgba.resize (static_cast<size_t> (read.width * read.height * 4));
        for (int y = 0; y < read.height; ++y)
            for (int x = 0; x < read.width; ++x)
            {
                const auto p = XGetPixel (image, x, y);
                auto* out = &read.rgba[static_cast<size_t> ((y * read.width + x) * 4)];
                out[0] = static_cast<uint8_t> ((p >> 16) & 0xff);
                out[1] = static_cast<uint8_t> ((p >> 8) & 0xff);
                out[2] = static_cast<uint8_t> (p & 0xff);
                out[3] = 255;
            }
        XDestroyImage (image);
        return read;
    }

    std::vector<Heard> writesTo (uint32_t port) const
    {
        std::vector<Heard> found;
        for (const auto& h : heard)
            if (h.port == port)
                found.push_back (h);
        return found;
    }

    /** The product's editor in the UI. */
    juce::LMXAudioProcessorEditor* productEditor() const
    {
        return ui != nullptr ? dynamic_cast<juce::LMXAudioProcessorEditor*> (static_cast<LV2EditorUI*> (ui)->getEditor()) : nullptr;
    }
    static uint32_t gainPortOf() { return LV2PortLayout::portOfParameter (kParamOutputGain); }

    /** A key the editor passed on through the embedder's feature. */
    struct PassedKey
    {
        int type;
        unsigned int keycode;
        unsigned int state;
    };

    Host& host;
    std::vector<Heard> heard;
    std::vector<PassedKey> passed;
    std::pair<int, int> asked { 0, 0 };
    LV2UI_Widget widget = nullptr;

private:
    static void writeFunction (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
    {
        auto& self = *static_cast<EditorHost*> (const_cast<void*> (controller));
        float value = 0.0f;
        if (size == sizeof (float) && protocol == 0)
            std::memcpy (&value, buffer, sizeof (float));
        self.heard.push_back ({ Heard::write, port, value, std::this_thread::get_id() == self.uiThread });
        // A host takes the value into its port, which the next run reads.
        if (const auto p = LV2PortLayout::parameterOfPort (port))
            self.host.parameters[*p] = value;
    }

    const std::thread::id uiThread;
    float scaleFactor;
    Display* display = nullptr;
    Window parent = 0;
    std::vector<LV2_Options_Option> options;
    LV2UI_Resize resize {};
    LV2UI_Touch touch {};
    LV2EditorKeyboardHost embedder {};
    std::array<LV2_Feature, 6> featureStore {};
    LV2UI_Handle ui = nullptr;
};

uint32_t gainPort() { return LV2PortLayout::portOfParameter (kParamOutputGain); }

float plainOf (Host& host, uint32_t p) { return LV2ParameterPorts::legalOf (p, host.processor().parameters[p]->getPlainValue()); }

/** A host that ran the plug-in once and opened its UI, with what the UI wrote on opening
    forgotten. */
class LV2EditorUIOpen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.run (256);
        editor.emplace (host);
        if (! editor->hasDisplay())
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE (editor->open());
        editor->idle();
        editor->heard.clear();
    }

    Host host;
    std::optional<EditorHost> editor;
};

/** A session of the JUCE-wrapped build restored: its state holds the values, the session no
    port values, so the host's ports stay at the description's defaults through the restore and
    the runs. Then the plug-in's UI opened, before its first idle. */
class LV2EditorUIAfterOldSession : public ::testing::Test
{
protected:
    struct Restored
    {
        uint32_t parameter;
        float value;
    };
    static constexpr std::array<Restored, 5> restored { { { kParamMasterOnOff, 0.0f }, { kParamFilterType, 2.0f },
                                                          { kParamFilterFreq, 5000.0f }, { kParamHQMode, 1.0f },
                                                          { kParamOutputGain, -3.0f } } };

    void SetUp() override
    {
        SavedState saved;
        {
            Host other;
            for (const auto& r : restored)
                other.parameters[r.parameter] = r.value;
            other.run (256);
            saved = other.save();
        }
        host.run (256);
        ASSERT_EQ (host.restore (saved), LV2_STATE_SUCCESS);
        host.run (256);
        host.run (256);
        editor.emplace (host);
        if (! editor->hasDisplay())
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE (editor->open());
    }

    bool allRestoredWritten() const
    {
        return std::all_of (restored.begin(), restored.end(),
                            [&] (const Restored& r) { return ! editor->writesTo (LV2PortLayout::portOfParameter (r.parameter)).empty(); });
    }

    /** The plug-in holds the state's values. */
    void expectRestoredValues (const char* when)
    {
        for (const auto& r : restored)
            EXPECT_EQ (plainOf (host, r.parameter), r.value) << kParameterInfoTable[r.parameter].name << ", " << when;
    }

    Host host;
    std::optional<EditorHost> editor;
};
} // namespace

TEST (LV2EditorUI, TheHostsControlsShowThePluginsValuesFromTheStart)
{
    // A state restored before the editor opens leaves the host's ports at their defaults; the
    // editor writes the plug-in's values to them.
    Host host;
    host.run (256);
    auto saved = host.save();
    {
        Host other;
        other.parameters[kParamOutputGain] = -4.0f;
        other.run (256);
        saved = other.save();
    }
    host.restore (saved);
    host.run (256);
    ASSERT_EQ (plainOf (host, kParamOutputGain), -4.0f);

    EditorHost editor (host);
    if (! editor.hasDisplay())
        GTEST_SKIP() << "no X display";
    ASSERT_TRUE (editor.open());
    ASSERT_TRUE (editor.idleUntil ([&] { return ! editor.writesTo (gainPort()).empty(); }));
    const auto writes = editor.writesTo (gainPort());
    EXPECT_EQ (writes.front().kind, Heard::write);
    EXPECT_EQ (writes.front().value, -4.0f);
    EXPECT_TRUE (writes.front().onUIThread);
    EXPECT_EQ (editor.writesTo (LV2PortLayout::portOfParameter (kParamFilterFreq)).size(), 0u) << "values the host holds are not written";
}

TEST_F (LV2EditorUIAfterOldSession, TheHostTellingTheNewEditorItsUntouchedPortsChangesNothing)
{
    // Hosts tell a new UI every input port's value; Ardour does so at its first screen update,
    // which can come before the UI's first idle. Those are no changes of the host's.
    for (uint32_t p = 0; p < kNumParameters; ++p)
        editor->portEvent (LV2PortLayout::portOfParameter (p), host.parameters[p]);
    host.run (256);
    expectRestoredValues ("before the UI's first idle");

    // The first idle writes the state's values; the host takes them into its ports and tells the
    // UI of them again.
    ASSERT_TRUE (editor->idleUntil ([&] { return allRestoredWritten(); }));
    for (const auto& r : restored)
    {
        const auto port = LV2PortLayout::portOfParameter (r.parameter);
        EXPECT_EQ (editor->writesTo (port).back().value, r.value) << kParameterInfoTable[r.parameter].name;
        editor->portEvent (port, host.parameters[r.parameter]);
    }
    EXPECT_TRUE (editor->writesTo (LV2PortLayout::portOfParameter (kParamFilterSlope)).empty()) << "a value the host holds is not written";
    host.run (256);
    expectRestoredValues ("after the writes");
}

TEST_F (LV2EditorUIAfterOldSession, AnIdleWhileTheAudioThreadHandsOverAHostsChangeWritesEverythingLater)
{
    // The UI's first idle falls while the audio thread hands a change of the host's to the
    // processor (here the host's Filter Slope; in Ardour the echo of the UI's first writes): no
    // value can be compared then, and every one is written at a later idle.
    host.parameters[kParamFilterSlope] = 30.0f;
    int idlesDuringHandOver = 0;
    host.plugin().getParameterPorts().readHostChanges (256, [&] (uint32_t p, float legal)
    {
        host.processor().parameters[p]->setValue (normaliseParameterValue (p, legal));
        editor->idle();
        ++idlesDuringHandOver;
    });
    ASSERT_EQ (idlesDuringHandOver, 1);
    EXPECT_EQ (plainOf (host, kParamFilterSlope), 30.0f);

    ASSERT_TRUE (editor->idleUntil ([&] { return allRestoredWritten(); }));
    for (const auto& r : restored)
        EXPECT_EQ (editor->writesTo (LV2PortLayout::portOfParameter (r.parameter)).back().value, r.value) << kParameterInfoTable[r.parameter].name;
    EXPECT_TRUE (editor->writesTo (LV2PortLayout::portOfParameter (kParamFilterSlope)).empty()) << "the host's own value is not written back";
    host.run (256);
    expectRestoredValues ("after the writes");
}

TEST_F (LV2EditorUIOpen, AnEditorGestureIsATouchedWriteInPlainUnits)
{
    onMessageThread (host, [&]
    {
        auto* p = host.processor().parameters[kParamOutputGain];
        p->beginChangeGesture();
        p->setValueNotifyingHost (normaliseParameterValue (kParamOutputGain, 2.0f));
        p->setValueNotifyingHost (normaliseParameterValue (kParamOutputGain, 3.5f));
        p->endChangeGesture();
        return 0;
    });
    const auto heard = editor->writesTo (gainPort());
    ASSERT_GE (heard.size(), 4u);
    EXPECT_EQ (heard.front().kind, Heard::grab);
    EXPECT_EQ (heard.back().kind, Heard::release);
    EXPECT_EQ (heard[1].kind, Heard::write);
    EXPECT_EQ (heard[1].value, 2.0f);
    EXPECT_EQ (heard[heard.size() - 2].value, 3.5f);
    for (const auto& h : heard)
        EXPECT_TRUE (h.onUIThread);

    // The host runs with the written value: it is no change of the host's, and nothing is
    // written back.
    host.run (256);
    EXPECT_EQ (plainOf (host, kParamOutputGain), 3.5f);
    editor->heard.clear();
    editor->idle();
    EXPECT_TRUE (editor->writesTo (gainPort()).empty());
}

TEST_F (LV2EditorUIOpen, AHostsValueReachesTheEditorAndIsNeverWrittenBack)
{
    // Through port_event (a host that does not run the plug-in meanwhile), and through a port
    // the host changed in a run; 5000.3 Hz is held as 5000 Hz, which is no value to write back.
    host.parameters[kParamOutputGain] = -6.0f;
    editor->portEvent (gainPort(), -6.0f);
    EXPECT_EQ (plainOf (host, kParamOutputGain), -6.0f);
    host.parameters[kParamFilterFreq] = 5000.3f;
    host.run (256);
    EXPECT_EQ (plainOf (host, kParamFilterFreq), 5000.0f);
    for (int i = 0; i < 5; ++i)
        editor->idle();
    EXPECT_TRUE (editor->heard.empty());
}

TEST_F (LV2EditorUIOpen, APresetUndoAndARestoreOnAnotherThreadReachTheHost)
{
    // A preset from the editor's list: every value it changes, without a touch.
    float presetGain = 0.0f;
    onMessageThread (host, [&]
    {
        auto& c = *host.processor().presetController;
        c.selectPreset (c.findPresetIndex ("6da8a2b0-dc1a-42c8-ab44-dedc6d912f0f").value, true, true);   // Hot Drive
        presetGain = plainOf (host, kParamOutputGain);
        return 0;
    });
    ASSERT_NE (presetGain, 0.0f);
    ASSERT_TRUE (editor->idleUntil ([&] { return ! editor->writesTo (gainPort()).empty(); }));
    EXPECT_EQ (editor->writesTo (gainPort()).back().value, presetGain);
    for (const auto& h : editor->heard)
        EXPECT_EQ (h.kind, Heard::write);
    host.run (256);

    // Undo from the editor: the values before the preset.
    editor->heard.clear();
    onMessageThread (host, [&] { return host.processor().undoManager.undo(); });
    ASSERT_TRUE (editor->idleUntil ([&] { return ! editor->writesTo (gainPort()).empty(); }));
    EXPECT_EQ (editor->writesTo (gainPort()).back().value, 0.0f);
    host.run (256);

    // A state the host restores on a thread of its own, while the editor is open: written at
    // the next idle, on the UI thread.
    SavedState saved;
    {
        Host other;
        other.parameters[kParamOutputGain] = 9.5f;
        other.run (256);
        saved = other.save();
    }
    editor->heard.clear();
    std::thread ([&] { host.restore (saved); }).join();
    ASSERT_TRUE (editor->idleUntil ([&] { return ! editor->writesTo (gainPort()).empty(); }));
    EXPECT_EQ (editor->writesTo (gainPort()).back().value, 9.5f);
    for (const auto& h : editor->heard)
        EXPECT_TRUE (h.onUIThread);
}

namespace
{
/** A preset's values in plain units as the host holds them in its ports, off the legal grid
    where the plug-in rounds (what the description's numbers may be). */
std::array<float, kNumParameters> presetPortValues (Host& host, const juce::String& uuid)
{
    return onMessageThread (host, [&]
    {
        const auto& c = *host.processor().presetController;
        const auto& preset = c.getPresets()[c.findPresetIndex (uuid).value];
        auto values = host.parameters;
        for (uint32_t p = 0; p < kNumParameters; ++p)
            if (preset.values[p].isValid())
                values[p] = denormaliseParameterValue (p, preset.values[p].value);
        return values;
    });
}

/** What the editor's preset bar shows: the name last announced and the modified mark. */
struct PresetBar
{
    explicit PresetBar (Host& host) : controller (*host.processor().presetController)
    {
        onMessageThread (host, [&]
        {
            controller.currentPresetNameChanged.connect ([this] (const juce::String& n, bool) { name = n; });
            return 0;
        });
    }
    juce::String nameOf (const juce::String& uuid) const { return controller.getPresetName (uuid).value; }
    bool modified() const { return controller.isPresetModified(); }

    LMXPresetController& controller;
    juce::String name;
};

/** One frame of the editor the UI opened, as its timer runs it: the values changed since the
    last reach its controls and the preset bar's modified test. */
void tickEditor (Host& host)
{
    onMessageThread (host, [&]
    {
        if (auto* editor = dynamic_cast<juce::LMXAudioProcessorEditor*> (host.processor().getActiveEditor()))
            editor->timerCallback();
        return 0;
    });
}

const juce::String hotDrive ("6da8a2b0-dc1a-42c8-ab44-dedc6d912f0f");
const juce::String tapeGlue ("1e265f13-aa76-4ac3-ba41-407602861f35");
const juce::String loudnessMaximiser ("dc296672-def8-46e7-863a-09457cd6213c");
} // namespace

TEST (LV2EditorUI, AFactoryPresetLoadedAsArdourLoadsItWritesNothingBack)
{
    // Ardour's preset menu: lilv's restore of the preset's state on the UI thread, then the
    // preset's port values, then runs. Any write after it marks the preset modified in Ardour.
    // Ardour tells its UI of the ports it set (port_event) from its GUI loop, before or after
    // the next run; the editor's frames come where they may: one before the first run reads the
    // ports, one after each run. A lock keeps Master Mix at 37 where Hot Drive has 100: the
    // values then differ from the preset, which the preset bar marks, as after a pick from its
    // own list.
    enum class Told { never, beforeTheRun, afterTheRun };
    for (const bool mixLocked : { false, true })
        for (const auto told : { Told::never, Told::beforeTheRun, Told::afterTheRun })
        {
            SCOPED_TRACE (std::string (mixLocked ? "Master Mix locked at 37" : "no lock") + ", the UI told of the ports "
                          + (told == Told::never ? "never" : told == Told::beforeTheRun ? "before the run" : "after the run"));
            Host host;
            host.run (256);
            EditorHost editor (host);
            if (! editor.hasDisplay())
                GTEST_SKIP() << "no X display";
            ASSERT_TRUE (editor.open());
            PresetBar bar (host);
            if (mixLocked)
                onMessageThread (host, [&]
                {
                    auto locks = readParameterLockStates (host.processor().pluginState);
                    locks[kParamMasterMix] = true;
                    host.processor().pluginState.setParameterLockStates (locks);
                    host.processor().parameters[kParamMasterMix]->setValueNotifyingHost (normaliseParameterValue (kParamMasterMix, 37.0f));
                    return 0;
                });
            host.run (256);
            for (int i = 0; i < 3; ++i)
                editor.idle();
            host.run (256);
            tickEditor (host);
            editor.heard.clear();

            const auto before = host.parameters;
            const auto ports = presetPortValues (host, hotDrive);
            const auto tellPorts = [&]
            {
                for (uint32_t p = 0; p < kNumParameters; ++p)
                    if (ports[p] != before[p])
                        editor.portEvent (LV2PortLayout::portOfParameter (p), ports[p]);
            };
            ASSERT_EQ (host.restore (host.stringState (LV2Plugin::presetKey(), hotDrive.toStdString())), LV2_STATE_SUCCESS);
            host.parameters = ports;
            if (told == Told::beforeTheRun)
                tellPorts();
            editor.idle();
            tickEditor (host);
            for (int round = 0; round < 4; ++round)
            {
                host.run (256);
                if (round == 0 && told == Told::afterTheRun)
                    tellPorts();
                editor.idle();
                tickEditor (host);
            }
            EXPECT_TRUE (editor.heard.empty()) << editor.heard.size() << " writes, the first to port " << editor.heard.front().port;
            EXPECT_FALSE (host.reportedStateChanged());
            EXPECT_EQ (plainOf (host, kParamMasterMix), mixLocked ? 37.0f : 100.0f);
            EXPECT_EQ (plainOf (host, kParamOutputGain), LV2ParameterPorts::legalOf (kParamOutputGain, ports[kParamOutputGain]));
            EXPECT_EQ (bar.name, bar.nameOf (hotDrive));
            EXPECT_EQ (bar.modified(), mixLocked);
        }
}

TEST_F (LV2EditorUIOpen, AUserPresetOfTheHostsNamesThePresetItsStateRecords)
{
    // Ardour's own user preset: the plug-in's state, saved while Tape Glue was current with the
    // gain moved, restored and its port values set after it.
    PresetBar bar (host);
    SavedState walk;
    std::array<float, kNumParameters> ports {};
    {
        Host other;
        other.run (256);
        onMessageThread (other, [&]
        {
            auto& c = *other.processor().presetController;
            c.selectPreset (c.findPresetIndex (tapeGlue).value, true, true);
            other.processor().parameters[kParamOutputGain]->setValueNotifyingHost (normaliseParameterValue (kParamOutputGain, -7.0f));
            return 0;
        });
        walk = other.save();
        for (uint32_t p = 0; p < kNumParameters; ++p)
            ports[p] = plainOf (other, p);
    }
    ASSERT_EQ (host.restore (walk), LV2_STATE_SUCCESS);
    host.parameters = ports;
    for (int round = 0; round < 4; ++round)
    {
        host.run (256);
        editor->idle();
    }
    EXPECT_TRUE (editor->heard.empty());
    EXPECT_FALSE (host.reportedStateChanged());
    EXPECT_EQ (plainOf (host, kParamOutputGain), -7.0f);
    EXPECT_EQ (bar.name, bar.nameOf (tapeGlue));
    EXPECT_TRUE (bar.modified()) << "the gain differs from Tape Glue's";
}

TEST_F (LV2EditorUIOpen, PresetsAndDefaultsOfPortValuesAsAudacitySetsThem)
{
    // Audacity keeps its presets as port values: it restores a factory preset's state into the
    // instance without running it and tells the UI every port; a user preset and "Defaults" are
    // port values alone.
    PresetBar bar (host);
    const auto tellPorts = [&] (const std::array<float, kNumParameters>& values)
    {
        for (uint32_t p = 0; p < kNumParameters; ++p)
            editor->portEvent (LV2PortLayout::portOfParameter (p), values[p]);
        // More idle calls than a restore holds the writes for, and no run.
        for (int i = 0; i < 40; ++i)
            editor->idle();
    };

    ASSERT_EQ (host.restore (host.stringState (LV2Plugin::presetKey(), hotDrive.toStdString())), LV2_STATE_SUCCESS);
    tellPorts (presetPortValues (host, hotDrive));
    EXPECT_TRUE (editor->heard.empty());
    EXPECT_EQ (bar.name, bar.nameOf (hotDrive));
    EXPECT_FALSE (bar.modified());

    // A user preset holding a factory preset's values names it.
    tellPorts (presetPortValues (host, loudnessMaximiser));
    EXPECT_EQ (bar.name, bar.nameOf (loudnessMaximiser));
    EXPECT_FALSE (bar.modified());

    // One holding values of no preset marks the current one modified.
    auto own = presetPortValues (host, loudnessMaximiser);
    own[kParamFilterMix] = own[kParamFilterMix] > 50.0f ? 12.0f : 88.0f;
    tellPorts (own);
    EXPECT_EQ (bar.name, bar.nameOf (loudnessMaximiser));
    EXPECT_TRUE (bar.modified());

    // "Defaults": the description's defaults, which are the default preset's values.
    tellPorts (LV2PortLayout::startValues (LMXPresetLocations::getFactoryPresetsFile().loadFileAsString().toStdString()));
    EXPECT_EQ (bar.name, onMessageThread (host, [&] { return bar.controller.getPresets()[bar.controller.getFavoriteIndex()].name; }));
    EXPECT_FALSE (bar.modified());
    EXPECT_TRUE (editor->heard.empty()) << "the host's values are never written back";
}

TEST_F (LV2EditorUIOpen, ValuesOfARestoreTheHostDoesNotSetAreWrittenAfterItsNextRun)
{
    // A host that restores a state and sets no port (JUCE's LV2 hosting): the host's controls
    // hear the state's values once the next run shows the ports unchanged.
    SavedState saved;
    {
        Host other;
        other.parameters[kParamOutputGain] = 3.0f;
        other.run (256);
        saved = other.save();
    }
    ASSERT_EQ (host.restore (saved), LV2_STATE_SUCCESS);
    editor->idle();
    EXPECT_TRUE (editor->heard.empty()) << "held until the host's ports are known";
    host.run (256);
    editor->idle();
    ASSERT_EQ (editor->writesTo (gainPort()).size(), 1u);
    EXPECT_EQ (editor->writesTo (gainPort()).front().value, 3.0f);
}

TEST (LV2EditorUI, TheEditorOpensAndClosesAgainAndAgainAndTheStateStaysReachable)
{
    Host host;
    host.run (256);
    for (int round = 0; round < 4; ++round)
    {
        EditorHost editor (host, round % 2 == 0 ? 1.0f : 2.0f);
        if (! editor.hasDisplay())
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE (editor.open()) << round;
        ASSERT_TRUE (editor.idleUntil ([&] { return editor.asked.first > 0; })) << round;
        // At a host scale of 2 the window the editor asks for is twice its size at 1.
        if (round == 1)
        {
            EXPECT_GE (editor.asked.first, 2 * 502 - 2);
        }
        for (int i = 0; i < 3; ++i)
            editor.idle();
        editor.close();

        // With no editor the plug-in's own thread runs JUCE's messages again: a state call
        // from another thread completes.
        std::thread ([&] { EXPECT_EQ (host.save().properties.size(), 1u); }).join();
        host.run (256);
    }
}

TEST (LV2EditorUI, JucesMessagesRunInTheHostsIdleWhileTheEditorIsOpenAndOnThePluginsThreadOnceItCloses)
{
    // A message posted from another thread (as JUCE's timer thread posts a timer's call): run by
    // the UI's idle while the view holds the editor, and at once after the view is cleaned up
    // (the instance kept) by the plug-in's own thread, with no call of the host's.
    Host host;
    host.run (256);
    struct Ran
    {
        std::atomic<bool> done { false };
        std::atomic<std::thread::id> on {};
    };
    const auto post = [] (Ran& ran)
    {
        std::thread ([&ran] { juce::MessageManager::callAsync ([&ran] { ran.on = std::this_thread::get_id(); ran.done = true; }); }).join();
    };
    for (int round = 0; round < 3; ++round)
    {
        EditorHost editor (host);
        if (! editor.hasDisplay())
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE (editor.open()) << round;
        Ran whileOpen;
        post (whileOpen);
        ASSERT_TRUE (editor.idleUntil ([&] { return whileOpen.done.load(); })) << round;
        EXPECT_EQ (whileOpen.on.load(), std::this_thread::get_id()) << round;

        editor.close();
        Ran afterClose;
        post (afterClose);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (! afterClose.done.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        ASSERT_TRUE (afterClose.done.load()) << round << ": a message after the view was cleaned up never ran";
        EXPECT_NE (afterClose.on.load(), std::this_thread::get_id()) << round;
    }
}

TEST (LV2EditorUI, TheVisualDescriptionJucesContextAskedForIsFreedWhenTheEditorCloses)
{
    // JUCE asks GLX for one as it attaches the editor's context, and never frees it.
    Host host;
    host.run (256);
    const auto takenBefore = LMXGLXVisualInfos::countTaken();
    for (int round = 0; round < 3; ++round)
    {
        EditorHost editor (host);
        if (! editor.hasDisplay())
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE (editor.open()) << round;
        ASSERT_TRUE (editor.idleUntil ([&] { return LMXGLXVisualInfos::countTaken() > takenBefore + static_cast<size_t> (round); })) << round;
        EXPECT_GE (LMXGLXVisualInfos::countHeld(), 1u) << round;
        editor.close();
        EXPECT_EQ (LMXGLXVisualInfos::countHeld(), 0u) << round;
    }
    EXPECT_EQ (LMXGLXVisualInfos::countTaken(), takenBefore + 3);
}

/** The host hears of every size the editor asks for and leaves its window as it is (800 x 600),
    as jalv.qt5 and Audacity's effect dialog do: the zoom from the editor's "+" is refused, the
    buttons say why, and the next click asks the host nothing. */
TEST_F (LV2EditorUIOpen, AZoomTheHostsWindowDidNotFollowIsNotAskedOfItAgain)
{
    auto* e = editor->productEditor();
    ASSERT_NE (e, nullptr);
    // The first look at the host's window: the editor takes its size.
    ASSERT_TRUE (editor->idleUntil ([&] { return e->getWidth() == 800 && ! e->isWatchingHostWindow(); }))
        << "the editor did not take the host's window";

    editor->asked = { 0, 0 };
    e->handleToolbarElement (zoomInButton, 1);
    EXPECT_NE (editor->asked, std::make_pair (0, 0)) << "the first zoom is asked of the host";
    ASSERT_TRUE (editor->idleUntil ([&] { return e->isSizeKeptByHost(); })) << "the refusal was not noted";
    EXPECT_EQ (e->getWidth(), 800);
    EXPECT_EQ (e->getPreferences().uiScale.value, 100);
    const auto& zoomIn = e->getBannerToolbar()->getButton (zoomInButton);
    EXPECT_EQ (zoomIn.getState(), 0u);
    EXPECT_EQ (zoomIn.getTooltipText(), "Zoom: the host keeps the window's size");

    editor->asked = { 0, 0 };
    e->handleToolbarElement (zoomInButton, 0);
    editor->idle();
    EXPECT_EQ (editor->asked, std::make_pair (0, 0)) << "the host was asked again";
    EXPECT_EQ (e->getWidth(), 800);
}

//==============================================================================
// Several views of one instance, and an instance freed before its views. The processor has one
// editor: the newest view holds it, and a view that gave it up keeps an empty window that every
// call of the host's leaves safe. Cleaned up in any order, and after the instance, no view
// touches an editor or a processor that is gone (the address sanitizer's build and valgrind
// catch it where the count checks cannot).

namespace
{
/** The processor takes a value of the editor's (a gesture), as the user sets one. */
void userSetsGain (Host& host, float decibels)
{
    onMessageThread (host, [&]
    {
        auto* p = host.processor().parameters[kParamOutputGain];
        p->beginChangeGesture();
        p->setValueNotifyingHost (normaliseParameterValue (kParamOutputGain, decibels));
        p->endChangeGesture();
        return 0;
    });
}

/** Whether `view`'s host heard the editor's value `decibels` written to the gain port. */
bool heardGain (const EditorHost& view, float decibels)
{
    for (const auto& h : view.writesTo (gainPort()))
        if (h.kind == Heard::write && h.value == decibels)
            return true;
    return false;
}

juce::AudioProcessorEditor* activeEditorOf (Host& host)
{
    return onMessageThread (host, [&] { return host.processor().getActiveEditor(); });
}
} // namespace

TEST_F (LV2EditorUIOpen, ASecondViewTakesTheEditorAndTheFirstKeepsAnEmptyWindowSafeForEveryCall)
{
    EditorHost second (host);
    ASSERT_TRUE (second.open());
    ASSERT_TRUE (second.holdsEditor());
    EXPECT_FALSE (editor->holdsEditor()) << "two views own one editor";
    EXPECT_EQ (activeEditorOf (host), second.view().getEditor());
    EXPECT_NE (editor->view().getWindow(), nullptr) << "the first view's window is gone under its host";

    // The editor's values reach the host of the view that shows it.
    editor->heard.clear();
    userSetsGain (host, 2.0f);
    EXPECT_TRUE (heardGain (second, 2.0f));
    EXPECT_TRUE (editor->heard.empty());

    // The first view does nothing more: it writes nothing, takes no value from its host, and
    // each call returns.
    editor->callEveryFunction();
    EXPECT_TRUE (editor->heard.empty());
    EXPECT_EQ (plainOf (host, kParamOutputGain), 2.0f) << "a value of the empty view's host reached the processor";
    EXPECT_TRUE (second.holdsEditor());
}

/** Which view the host cleans up first. */
enum class FirstCleanedUp { older, newer };

class LV2EditorUITwoViews : public ::testing::TestWithParam<FirstCleanedUp>
{
};

TEST_P (LV2EditorUITwoViews, EitherCleanupOrderLeavesTheOtherViewAndTheInstanceSafe)
{
    // The older view cleaned up last is a host that opens a second view; cleaned up first, a
    // host that reopens its view and makes the new one before it cleans up the old one.
    Host host;
    host.run (256);
    std::optional<EditorHost> older, newer;
    older.emplace (host);
    if (! older->hasDisplay())
        GTEST_SKIP() << "no X display";
    ASSERT_TRUE (older->open());
    older->idle();
    newer.emplace (host);
    ASSERT_TRUE (newer->open());
    ASSERT_TRUE (newer->holdsEditor());

    if (GetParam() == FirstCleanedUp::older)
    {
        older.reset();
        // The reopened view goes on as a view opened alone does.
        EXPECT_EQ (activeEditorOf (host), newer->view().getEditor());
        userSetsGain (host, 4.5f);
        EXPECT_TRUE (heardGain (*newer, 4.5f));
        newer->callEveryFunction();
        EXPECT_TRUE (newer->holdsEditor());
        newer.reset();
    }
    else
    {
        newer.reset();
        // The older view, still open, takes the editor back, and its host hears it again.
        ASSERT_TRUE (older->holdsEditor());
        EXPECT_EQ (activeEditorOf (host), older->view().getEditor());
        older->heard.clear();
        userSetsGain (host, 1.5f);
        EXPECT_TRUE (heardGain (*older, 1.5f));
        older->callEveryFunction();
        EXPECT_TRUE (older->holdsEditor());
        older.reset();
    }
    EXPECT_EQ (activeEditorOf (host), nullptr);

    // The instance goes on, and a view opened now has the editor.
    host.run (256);
    EditorHost again (host);
    ASSERT_TRUE (again.open());
    EXPECT_TRUE (again.holdsEditor());
    userSetsGain (host, -2.0f);
    EXPECT_TRUE (heardGain (again, -2.0f));
}

INSTANTIATE_TEST_SUITE_P (LV2EditorUI, LV2EditorUITwoViews, ::testing::Values (FirstCleanedUp::older, FirstCleanedUp::newer),
                          [] (const auto& info) { return info.param == FirstCleanedUp::older ? std::string ("OlderFirst") : std::string ("NewerFirst"); });

namespace
{
/** The colours the view's window says the editor is elsewhere in: the look-and-feel's panel
    colour, grey (0.225) dark and grey (0.95) light, and its text colour, white or black at an
    alpha of 0xD9 over that panel. */
struct NoticeColours
{
    int panel;
    int ink;
};

NoticeColours noticeColoursOf (int scheme)
{
    const double alpha = 0xD9 / 255.0;
    const int panel = static_cast<int> (std::lround ((scheme == 1 ? 0.225 : 0.95) * 255.0));
    return { panel, static_cast<int> (std::lround ((scheme == 1 ? 255.0 : 0.0) * alpha + panel * (1.0 - alpha))) };
}

/** The view's window (at least the editor's 502 x 346, or the size of the host's window it
    took) at the panel's colour but for a line of text in its middle band: ink near the centre,
    and nothing of the ink above or below the band. */
bool showsNotice (const qvr_test::Pixels& pixels, NoticeColours colours)
{
    if (pixels.width < 502 || pixels.height < 346)
        return false;
    const auto grey = [] (qvr_test::Pixels::RGBA c, int level, int tolerance)
    { return std::abs (c.r - level) <= tolerance && std::abs (c.g - level) <= tolerance && std::abs (c.b - level) <= tolerance; };
    int inked = 0;
    const int middle = pixels.height / 2;
    for (int y = 0; y < pixels.height; y += 2)
        for (int x = 0; x < pixels.width; x += 2)
        {
            const auto c = pixels.at (x, y);
            const bool inBand = y > middle - 20 && y < middle + 20 && x > 60 && x < pixels.width - 60;
            if (! inBand && ! grey (c, colours.panel, 3))
                return false;
            if (inBand && grey (c, colours.ink, 40))
                ++inked;
        }
    return inked > 30;
}

/** The editor's picture in the view's window: its right strip, dark teal in either scheme, not
    a grey, where the picture lies in a window of that size (at its own size, or fitted into the
    size of the host's window the editor took, which keeps its own). */
bool showsEditorPicture (const qvr_test::Pixels& pixels)
{
    if (pixels.width < 502 || pixels.height < 346)
        return false;
    const float byWidth = static_cast<float> (pixels.width) / 502.0f;
    const float scale = std::floor (346.0f * byWidth) <= static_cast<float> (pixels.height) ? byWidth : static_cast<float> (pixels.height) / 346.0f;
    const auto at = [&] (float x, float y) { return pixels.at (static_cast<int> (x * scale), static_cast<int> (y * scale)); };
    const auto teal = [] (qvr_test::Pixels::RGBA c) { return c.r < 120 && c.g > c.r + 15; };
    return teal (at (495, 10)) && teal (at (495, 335));
}

class LV2EditorUIOlderView : public ::testing::TestWithParam<int>
{
};
} // namespace

/** The older view, whose editor a second view took, says in its window that the editor is open
    in another window, in the editor's colours of either scheme; once the newer view is cleaned
    up it shows the editor again. */
TEST_P (LV2EditorUIOlderView, SaysTheEditorIsOpenElsewhereAndTakesItBack)
{
    const int scheme = GetParam();
    Host host;
    host.run (256);
    std::optional<EditorHost> older, newer;
    older.emplace (host);
    if (! older->hasDisplay())
        GTEST_SKIP() << "no X display";
    ASSERT_TRUE (older->open());
    ASSERT_TRUE (older->idleUntil ([&] { return showsEditorPicture (older->viewPixels()); }));
    const auto setScheme = [&] (EditorHost& view, int mode)
    {
        onMessageThread (host, [&]
        {
            dynamic_cast<juce::LMXAudioProcessorEditor&> (*view.view().getEditor()).setDarkMode (mode);
            return 0;
        });
    };
    // The user's preference, which the next editor takes too.
    setScheme (*older, scheme);

    newer.emplace (host);
    newer->moveWindow (0, 600);
    ASSERT_TRUE (newer->open());
    ASSERT_FALSE (older->holdsEditor());
    qvr_test::Pixels pixels;
    EXPECT_TRUE (older->idleUntil ([&]
                                   {
                                       pixels = older->viewPixels();
                                       return showsNotice (pixels, noticeColoursOf (scheme));
                                   }));
    qvr_test::writeScreenshot (std::string ("lv2-editor-open-elsewhere-") + (scheme == 1 ? "dark" : "light"), pixels);

    // The newer view goes: the older shows the editor and takes its values again.
    newer.reset();
    ASSERT_TRUE (older->holdsEditor());
    EXPECT_TRUE (older->idleUntil ([&]
                                   {
                                       pixels = older->viewPixels();
                                       return showsEditorPicture (pixels);
                                   }));
    qvr_test::writeScreenshot (std::string ("lv2-editor-taken-back-") + (scheme == 1 ? "dark" : "light"), pixels);
    older->heard.clear();
    userSetsGain (host, 3.0f);
    EXPECT_TRUE (heardGain (*older, 3.0f));
    setScheme (*older, 0);
}

INSTANTIATE_TEST_SUITE_P (Schemes, LV2EditorUIOlderView, ::testing::Values (0, 1),
                          [] (const auto& info) { return info.param == 1 ? std::string ("Dark") : std::string ("Light"); });

namespace
{
/** The host's scale factor and the editor's theme (0 light, 1 dark). */
struct FirstFrame
{
    const char* name;
    float scale;
    int theme;

    /** The main area's background in the drawing data: 0xF7F7F7 in the light style, 0x1B1E1F
        in the dark one. */
    uint32_t background() const { return theme == 1 ? 0xFF1B1E1Fu : 0xFFF7F7F7u; }
    /** The view's size at the host's scale factor. */
    int width() const { return static_cast<int> (std::floor (502.0f * scale)); }
    int height() const { return static_cast<int> (std::floor (346.0f * scale)); }
};

void PrintTo (const FirstFrame& f, std::ostream* out) { *out << f.name; }

class LV2EditorUIFirstFrame : public ::testing::TestWithParam<FirstFrame>
{
};

/** A colour no editor shows, for what a window shows when it shows nothing of its own. */
constexpr uint32_t kMenuColour = 0xFFFF00FFu;

/** The pointer to the screen's far corner, away from where the view opens: over one of its
    controls the editor's tip for it shows, in a window of its own over the area, once the
    pointer rests there long enough (which a slow machine's first frame can take). */
void movePointerAway (Display* display)
{
    const int screen = DefaultScreen (display);
    XWarpPointer (display, None, RootWindow (display, screen), 0, 0, 0, 0, DisplayWidth (display, screen) - 1,
                  DisplayHeight (display, screen) - 1);
    XSync (display, False);
}

/** Sets the theme of the editor in the view (a preference: editors opened afterwards take it too). */
void setTheme (Host& host, juce::LMXAudioProcessorEditor& editor, int theme)
{
    onMessageThread (host, [&]
                     {
                         editor.setDarkMode (theme);
                         return 0;
                     });
}

/** Whether the editor has ended its first look at its host's window and shown its OpenGL
    window, and the last picture recorded shows it whole at the case's size. */
bool settledWhole (const juce::LMXAudioProcessorEditor& editor, const lv2_test::ScreenRecorder& recorder, const FirstFrame& c)
{
    const auto pictures = recorder.pictures();
    return ! editor.isOpenGLWindowHeld() && ! editor.isWatchingHostWindow() && ! pictures.empty()
           && lv2_test::showsWholeEditor (pictures.back(), c.width(), c.height(), c.scale);
}

/** The pictures a view's window showed from its map on: the first the background, each one
    after it the background or the editor whole at the case's size, and one of them whole. */
void expectBackgroundUntilWhole (const std::vector<qvr_test::Pixels>& pictures, const FirstFrame& c, const std::string& when)
{
    const std::string name = std::string ("lv2-editor-first-frame-") + c.name + when;
    const uint32_t background = c.background();
    const int width = c.width(), height = c.height();
    ASSERT_FALSE (pictures.empty());
    EXPECT_TRUE (lv2_test::isAll (pictures.front(), background)) << "the first picture is not the background";
    size_t firstWhole = pictures.size();
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const bool whole = lv2_test::showsWholeEditor (pictures[i], width, height, c.scale);
        if (whole && firstWhole == pictures.size())
            firstWhole = i;
        if (! whole && ! lv2_test::isAll (pictures[i], background))
            ADD_FAILURE() << "picture " << i << " of " << pictures.size() << " (" << pictures[i].width << " x " << pictures[i].height
                          << ") is neither the background nor the editor whole at " << width << " x " << height << ": "
                          << qvr_test::writeScreenshot (name + "-wrong-" + std::to_string (i), pictures[i]);
    }
    ASSERT_LT (firstWhole, pictures.size());
    qvr_test::writeScreenshot (name + "-before", pictures.front());
    qvr_test::writeScreenshot (name + "-first-whole", pictures[firstWhole]);
}
} // namespace

/** A host's window, hidden while the view is made in it, opens where a menu was (as Audacity's
    dialog does): from the moment it is mapped the view's window shows the editor's background
    colour, in either theme, until the editor shows there whole (the meters and graphs drawn)
    at its final size, the host's scale factor's; no picture between is anything else. */
TEST_P (LV2EditorUIFirstFrame, TheAreaShowsTheBackgroundUntilTheEditorShowsWholeAtItsSize)
{
    const auto& c = GetParam();
    Host host;
    host.run (256);
    {
        // The user's theme, which every editor opened afterwards takes (its preference).
        EditorHost chooser (host);
        if (! chooser.hasDisplay())
            GTEST_SKIP() << "no X display";
        movePointerAway (chooser.hostDisplay());
        ASSERT_TRUE (chooser.open());
        setTheme (host, *chooser.productEditor(), c.theme);
    }

    const lv2_test::ScreenCover menu (kMenuColour);
    EditorHost view (host, c.scale, true);
    ASSERT_TRUE (view.open());
    ASSERT_EQ (view.asked, std::make_pair (c.width(), c.height()));
    lv2_test::ScreenRecorder recorder (reinterpret_cast<unsigned long> (view.widget));
    ASSERT_TRUE (recorder.isRecording()) << "the server reports no drawing";
    view.showAtAskedSize();

    ASSERT_TRUE (view.idleUntil ([&] { return settledWhole (*view.productEditor(), recorder, c); })) << recorder.pictures().size() << " pictures";
    recorder.stop();

    expectBackgroundUntilWhole (recorder.pictures(), c, "");
    setTheme (host, *view.productEditor(), 0);
}

/** A host's window hidden for longer than the editor keeps its OpenGL context meanwhile, then
    shown again: the context is made anew, in a new window, and again the view shows the
    background until the editor shows there whole. */
TEST_P (LV2EditorUIFirstFrame, ShownAgainAfterItsContextWentTheAreaShowsTheBackgroundUntilWhole)
{
    const auto& c = GetParam();
    Host host;
    host.run (256);
    EditorHost view (host, c.scale, true);
    if (! view.hasDisplay())
        GTEST_SKIP() << "no X display";
    movePointerAway (view.hostDisplay());
    ASSERT_TRUE (view.open());
    auto& editor = *view.productEditor();
    setTheme (host, editor, c.theme);
    view.showAtAskedSize();
    {
        lv2_test::ScreenRecorder first (reinterpret_cast<unsigned long> (view.widget));
        ASSERT_TRUE (first.isRecording()) << "the server reports no drawing";
        ASSERT_TRUE (view.idleUntil ([&] { return settledWhole (editor, first, c); }));
    }

    const lv2_test::ScreenCover menu (kMenuColour);
    XUnmapWindow (view.hostDisplay(), view.hostWindow());
    XSync (view.hostDisplay(), False);
    ASSERT_TRUE (view.idleUntil ([&] { return editor.isSuspendedWhileHidden() && ! editor.getOpenGLContext().isAttached(); }))
        << "the context stays with a window hidden past its grace period";

    lv2_test::ScreenRecorder recorder (reinterpret_cast<unsigned long> (view.widget));
    ASSERT_TRUE (recorder.isRecording());
    view.showAtAskedSize();
    ASSERT_TRUE (view.idleUntil ([&] { return settledWhole (editor, recorder, c); })) << recorder.pictures().size() << " pictures";
    recorder.stop();
    expectBackgroundUntilWhole (recorder.pictures(), c, "-shown-again");
    setTheme (host, editor, 0);
}

INSTANTIATE_TEST_SUITE_P (HostScales, LV2EditorUIFirstFrame,
                          ::testing::Values (FirstFrame { "Light", 1.0f, 0 }, FirstFrame { "Dark", 1.0f, 1 },
                                             FirstFrame { "LightAtTwice", 2.0f, 0 }, FirstFrame { "DarkAtTwice", 2.0f, 1 }),
                          [] (const auto& info) { return std::string (info.param.name); });

/** A host that frees the instance before its views: the views it has open, the thread it frees
    the instance on, and the order it cleans the views up in afterwards. */
struct InstanceFreedFirst
{
    const char* name;
    int views;
    bool onAnotherThread;
    FirstCleanedUp firstCleanedUp;

    friend void PrintTo (const InstanceFreedFirst& c, std::ostream* out) { *out << c.name; }
};

class LV2EditorUIInstanceFreedFirst : public ::testing::TestWithParam<InstanceFreedFirst>
{
};

TEST_P (LV2EditorUIInstanceFreedFirst, TheViewsLetTheEditorGoWithTheInstanceAndNeverReachIt)
{
    const auto& c = GetParam();
    Host host;
    host.run (256);
    std::vector<std::unique_ptr<EditorHost>> views;
    for (int i = 0; i < c.views; ++i)
    {
        views.push_back (std::make_unique<EditorHost> (host));
        if (! views.back()->hasDisplay())
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE (views.back()->open()) << i;
        views.back()->idle();
    }
    ASSERT_TRUE (views.back()->holdsEditor());

    // A value taken on another thread, which the next idle would write.
    SavedState saved;
    {
        Host other;
        other.parameters[kParamOutputGain] = 7.0f;
        other.run (256);
        saved = other.save();
    }
    std::thread ([&] { host.restore (saved); }).join();
    for (auto& v : views)
        v->heard.clear();

    if (c.onAnotherThread)
        std::thread ([&] { host.freeInstance(); }).join();
    else
        host.freeInstance();

    for (size_t i = 0; i < views.size(); ++i)
    {
        EXPECT_FALSE (views[i]->holdsEditor()) << i;
        EXPECT_NE (views[i]->view().getWindow(), nullptr) << i;
        views[i]->callEveryFunction();
        EXPECT_TRUE (views[i]->heard.empty()) << "a view of a freed instance wrote to its host: " << i;
    }
    if (c.firstCleanedUp == FirstCleanedUp::older)
        views.erase (views.begin());
    else
        views.pop_back();
    for (auto& v : views)
        v->callEveryFunction();
    views.clear();

    // The plug-in serves the next instance and view as ever.
    Host next;
    next.run (256);
    EditorHost view (next);
    ASSERT_TRUE (view.open());
    EXPECT_TRUE (view.holdsEditor());
}

INSTANTIATE_TEST_SUITE_P (LV2EditorUI, LV2EditorUIInstanceFreedFirst,
                          ::testing::Values (InstanceFreedFirst { "OneView", 1, false, FirstCleanedUp::older },
                                             InstanceFreedFirst { "OneViewFreedOnAnotherThread", 1, true, FirstCleanedUp::older },
                                             InstanceFreedFirst { "TwoViewsOlderCleanedUpFirst", 2, false, FirstCleanedUp::older },
                                             InstanceFreedFirst { "TwoViewsNewerCleanedUpFirst", 2, false, FirstCleanedUp::newer },
                                             InstanceFreedFirst { "TwoViewsFreedOnAnotherThread", 2, true, FirstCleanedUp::newer }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Keys as a user's keyboard gives them (the X server's test extension) to the editor's window,
// which has the X server's keyboard focus as it has after a click in it.

namespace
{
/** A key event the host's window received. */
struct HeardKey
{
    int type;
    unsigned int keycode;
    unsigned int state;
    bool sent;
};

/** Records what JUCE read the keys that reached the editor's window as. */
class ReadKeys final : public juce::KeyListener
{
public:
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        characters.push_back (key.getTextCharacter());
        return false;
    }
    std::vector<juce::juce_wchar> characters;
};

class LV2EditorUIKeys : public LV2EditorUIOpen
{
protected:
    void SetUp() override
    {
        LV2EditorUIOpen::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        keyboard.emplace (editor->hostDisplay());
        if (! keyboard->isAvailable())
            GTEST_SKIP() << "no XTEST";
        ASSERT_TRUE (editor->idleUntil ([&] { return onMessageThread (host, [&] { return product().isShowing(); }); }));
    }

    juce::LMXAudioProcessorEditor& product() const { return *editor->productEditor(); }
    Display* display() const { return editor->hostDisplay(); }
    Window editorWindow() const { return reinterpret_cast<Window> (editor->widget); }

    Window xFocus() const
    {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus (display(), &focused, &revert);
        return focused;
    }

    /** The X server's focus on the editor's window, as JUCE asks for it at a click, and JUCE's
        handling of the focus event done (it moves the focus where it had been). */
    void giveEditorTheKeyboard()
    {
        XSetInputFocus (display(), editorWindow(), RevertToParent, CurrentTime);
        XSync (display(), False);
        ASSERT_TRUE (editor->idleUntil ([&] {
            return onMessageThread (host, [&] {
                auto* peer = product().getPeer();
                return peer != nullptr && peer->isFocused()
                       && ! LMXGLWindow::focusEventWaiting (LMXJuceDisplay::get(), reinterpret_cast<unsigned long> (peer->getNativeHandle()));
            });
        }));
    }

    /** The control of the editor's order at its start (`first`) or end, with the focus. */
    juce::Component* focusEndOfOrder (bool first)
    {
        giveEditorTheKeyboard();
        return onMessageThread (host, [&]() -> juce::Component*
        {
            const auto traverser = product().createKeyboardFocusTraverser();
            auto* control = dynamic_cast<juce::LMXEditorFocusTraverser&> (*traverser).getEndComponent (first);
            if (control != nullptr)
                control->grabKeyboardFocus();
            return control != nullptr && control->hasKeyboardFocus (false) ? control : nullptr;
        });
    }

    bool hasFocus (juce::Component* component)
    {
        return onMessageThread (host, [&] { return component->hasKeyboardFocus (false); });
    }

    /** Takes the key events the host's window has received into `heard`. */
    void collect()
    {
        XSync (display(), False);
        XEvent event;
        while (XCheckIfEvent (display(), &event, [] (Display*, XEvent* e, XPointer window) -> Bool
                              { return (e->type == kKeyPressEvent || e->type == KeyRelease) && e->xkey.window == reinterpret_cast<Window> (window); },
                              reinterpret_cast<XPointer> (editor->hostWindow())))
            heard.push_back ({ event.type, event.xkey.keycode, event.xkey.state, event.xkey.send_event != False });
    }

    /** Idles until the host's window has heard the key `sym` pressed (or released). */
    bool hear (KeySym sym, int type)
    {
        const auto code = keyboard->codeOf (sym);
        return editor->idleUntil ([&] {
            collect();
            return std::any_of (heard.begin(), heard.end(), [&] (const HeardKey& k) { return k.type == type && k.keycode == code; });
        });
    }
    bool hearReleaseOf (KeySym sym) { return hear (sym, KeyRelease); }

    /** The presses heard, in order. */
    std::vector<HeardKey> pressesHeard() const
    {
        std::vector<HeardKey> presses;
        std::copy_if (heard.begin(), heard.end(), std::back_inserter (presses), [] (const HeardKey& k) { return k.type == kKeyPressEvent; });
        return presses;
    }

    bool heardPressOf (KeySym sym) const
    {
        const auto presses = pressesHeard();
        return std::any_of (presses.begin(), presses.end(), [&] (const HeardKey& k) { return k.keycode == keyboard->codeOf (sym); });
    }

    /** A key no part of the editor takes: once the host has it, it has every key before it. */
    static constexpr KeySym kMarker = XK_F12;

    /** Opens the editor's context menu with the pointer resting on it, as after a right click. */
    void openMenuWithThePointerOnIt()
    {
        const auto windows = onMessageThread (host, [] { return juce::Desktop::getInstance().getNumComponents(); });
        onMessageThread (host, [&] { product().showContextMenu ({ 200, 150 }, &product().getRootLayer()); return 0; });
        juce::Rectangle<int> menu;
        ASSERT_TRUE (editor->idleUntil ([&] {
            menu = onMessageThread (host, [&] {
                auto& desktop = juce::Desktop::getInstance();
                return desktop.getNumComponents() > windows ? desktop.getComponent (desktop.getNumComponents() - 1)->getScreenBounds()
                                                            : juce::Rectangle<int>();
            });
            return ! menu.isEmpty();
        })) << "the context menu did not open";
        keyboard->movePointer (menu.getCentreX(), menu.getCentreY());
    }

    bool menuOpen() const { return product().isPopupMenuOpen(); }

    std::optional<TestKeyboard> keyboard;
    std::vector<HeardKey> heard;
};
} // namespace

TEST_F (LV2EditorUIKeys, AKeyNoPartOfTheEditorTakesReachesTheHostsWindowAsTheServerSentIt)
{
    giveEditorTheKeyboard();
    keyboard->tap (XK_q, { XK_Control_L });
    ASSERT_TRUE (hearReleaseOf (XK_q));
    ASSERT_TRUE (hearReleaseOf (XK_Control_L));

    const auto presses = pressesHeard();
    ASSERT_EQ (presses.size(), 2u);
    EXPECT_EQ (presses[0].keycode, keyboard->codeOf (XK_Control_L));
    EXPECT_EQ (presses[1].keycode, keyboard->codeOf (XK_q));
    EXPECT_EQ (presses[1].state & 0xffu, static_cast<unsigned int> (ControlMask)) << "with the modifier held";
    for (const auto& k : heard)
        EXPECT_TRUE (k.sent) << "sent to the host's window";
    // Each press before its release, in the order they came.
    const auto lastPressOfQ = std::find_if (heard.rbegin(), heard.rend(), [&] (const HeardKey& k)
                                            { return k.type == kKeyPressEvent && k.keycode == keyboard->codeOf (XK_q); });
    const auto lastReleaseOfQ = std::find_if (heard.rbegin(), heard.rend(), [&] (const HeardKey& k)
                                              { return k.type == KeyRelease && k.keycode == keyboard->codeOf (XK_q); });
    EXPECT_LT (std::distance (heard.rbegin(), lastReleaseOfQ), std::distance (heard.rbegin(), lastPressOfQ));
}

TEST_F (LV2EditorUIKeys, AKeyAControlTakesStaysInTheEditor)
{
    // The focused Frequency control steps its value on the arrow key.
    auto* control = onMessageThread (host, [&] { return product().getControls()[kParamFilterFreq].get(); });
    giveEditorTheKeyboard();
    ASSERT_TRUE (onMessageThread (host, [&] { control->grabKeyboardFocus(); return control->hasKeyboardFocus (false); }));
    const auto before = plainOf (host, kParamFilterFreq);
    keyboard->tap (XK_Up);
    keyboard->tap (kMarker);
    ASSERT_TRUE (hearReleaseOf (kMarker));
    EXPECT_FALSE (heardPressOf (XK_Up));
    EXPECT_GT (plainOf (host, kParamFilterFreq), before);
}

TEST_F (LV2EditorUIKeys, EscapeClosesTheEditorsMenuAndWithoutOneReachesTheHost)
{
    giveEditorTheKeyboard();
    openMenuWithThePointerOnIt();
    ASSERT_TRUE (menuOpen());
    keyboard->tap (XK_Escape);
    EXPECT_TRUE (editor->idleUntil ([&] { return ! menuOpen(); })) << "the menu stayed open";
    keyboard->tap (kMarker);
    ASSERT_TRUE (hearReleaseOf (kMarker));
    EXPECT_FALSE (heardPressOf (XK_Escape)) << "the menu's Escape reached the host";

    keyboard->tap (XK_Escape);
    EXPECT_TRUE (hearReleaseOf (XK_Escape));
    EXPECT_TRUE (heardPressOf (XK_Escape));
}

TEST_F (LV2EditorUIKeys, TabAndShiftTabGoRoundTheEditorsOrderInAHostWhoseOrderCannotComeBack)
{
    // A host of X11 UIs (a Qt host's window, suil's plug) never brings the keyboard back into the
    // editor by Tab: past either end of the order the focus goes on round it, and the host hears
    // none of it.
    struct Case
    {
        const char* what;
        bool fromFirst;
        std::initializer_list<KeySym> modifiers;
    };
    const Case cases[] = { { "Tab on the last control", false, {} }, { "Shift-Tab on the first", true, { XK_Shift_L } } };
    for (const auto& c : cases)
    {
        heard.clear();
        auto* from = focusEndOfOrder (c.fromFirst);
        ASSERT_NE (from, nullptr) << c.what;
        auto* to = onMessageThread (host, [&] {
            const auto traverser = product().createKeyboardFocusTraverser();
            return dynamic_cast<juce::LMXEditorFocusTraverser&> (*traverser).getEndComponent (! c.fromFirst);
        });
        ASSERT_NE (to, from) << c.what;
        keyboard->tap (XK_Tab, c.modifiers);
        EXPECT_TRUE (editor->idleUntil ([&] { return hasFocus (to); })) << c.what;
        keyboard->tap (kMarker);
        ASSERT_TRUE (hearReleaseOf (kMarker)) << c.what;
        EXPECT_FALSE (heardPressOf (XK_Tab)) << c.what;
        EXPECT_EQ (xFocus(), editorWindow()) << c.what << ": the editor keeps the keyboard";
    }

    // Inside the order Tab moves on among the controls, and the host hears nothing of it.
    heard.clear();
    auto* first = focusEndOfOrder (true);
    ASSERT_NE (first, nullptr);
    keyboard->tap (XK_Tab);
    keyboard->tap (kMarker);
    ASSERT_TRUE (hearReleaseOf (kMarker));
    EXPECT_FALSE (heardPressOf (XK_Tab));
    EXPECT_FALSE (hasFocus (first));
    EXPECT_TRUE (onMessageThread (host, [&] { return product().getControls()[kParamFilterFreq]->hasKeyboardFocus (false); }))
        << "\"Filter Freq\" follows \"Filter Type\"";
}

namespace
{
/** The X11 UI as the plug-in's GTK 3 UI embeds it: with the embedder's feature, whose focus
    order comes back into the editor. */
class LV2EditorUIEmbeddedKeys : public LV2EditorUIKeys
{
protected:
    void SetUp() override
    {
        host.run (256);
        editor.emplace (host);
        if (! editor->hasDisplay())
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE (editor->open (true));
        keyboard.emplace (editor->hostDisplay());
        if (! keyboard->isAvailable())
            GTEST_SKIP() << "no XTEST";
        ASSERT_TRUE (editor->idleUntil ([&] { return onMessageThread (host, [&] { return product().isShowing(); }); }));
    }

    bool embedderHeard (KeySym sym, unsigned int state)
    {
        const auto code = keyboard->codeOf (sym);
        return editor->idleUntil ([&] {
            return std::any_of (editor->passed.begin(), editor->passed.end(), [&] (const EditorHost::PassedKey& k)
                                { return k.type == kKeyPressEvent && k.keycode == code && (k.state & 0xffu) == state; });
        });
    }
};
} // namespace

TEST_F (LV2EditorUIEmbeddedKeys, TabAndShiftTabLeaveTheEditorAtTheEndsOfItsOrderForTheEmbeddersOrder)
{
    struct Case
    {
        const char* what;
        bool first;
        std::initializer_list<KeySym> modifiers;
        unsigned int state;
    };
    const Case cases[] = { { "Tab on the last control", false, {}, 0 }, { "Shift-Tab on the first", true, { XK_Shift_L }, ShiftMask } };
    for (const auto& c : cases)
    {
        editor->passed.clear();
        auto* control = focusEndOfOrder (c.first);
        ASSERT_NE (control, nullptr) << c.what;
        auto* otherEnd = onMessageThread (host, [&] {
            const auto traverser = product().createKeyboardFocusTraverser();
            return dynamic_cast<juce::LMXEditorFocusTraverser&> (*traverser).getEndComponent (! c.first);
        });
        keyboard->tap (XK_Tab, c.modifiers);
        keyboard->tap (kMarker);
        ASSERT_TRUE (embedderHeard (kMarker, 0)) << c.what;
        // The embedder's order goes on from the key, with its modifiers; the editor's does not
        // go round.
        EXPECT_TRUE (embedderHeard (XK_Tab, c.state)) << c.what;
        EXPECT_FALSE (hasFocus (otherEnd)) << c.what;
    }
}

TEST_F (LV2EditorUIKeys, APresetDialogKeepsItsKeysAndTabMovesAmongItsFields)
{
    giveEditorTheKeyboard();
    auto& viewer = product().getModalViewer();
    const auto focusedInDialog = [&]() -> juce::Component* {
        return onMessageThread (host, [&]() -> juce::Component* {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            return focused != nullptr && viewer.isParentOf (focused) ? focused : nullptr;
        });
    };
    onMessageThread (host, [&] {
        juce::LMXModalViewer::ModalSettings settings;
        settings.dismissable = true;
        settings.keyedValues[juce::LMXPresetModal::kindKey] = juce::LMXPresetModal::saveKind;
        product().showModal (juce::LMXAudioProcessorEditor::LMXModalState::presetDialog, true, settings);
        return 0;
    });
    juce::Component* field = nullptr;
    ASSERT_TRUE (editor->idleUntil ([&] { return (field = focusedInDialog()) != nullptr; })) << "nothing of the dialog has the focus";

    // Typed into the dialog, and Tab moves on within it; Escape closes it.
    keyboard->tap (XK_q);
    keyboard->tap (XK_Tab);
    EXPECT_TRUE (editor->idleUntil ([&] { auto* now = focusedInDialog(); return now != nullptr && now != field; })) << "Tab stayed";
    keyboard->tap (XK_Escape);
    EXPECT_TRUE (editor->idleUntil ([&] { return onMessageThread (host, [&] { return ! viewer.isOpen(); }); })) << "Escape left the dialog open";

    keyboard->tap (kMarker);
    ASSERT_TRUE (hearReleaseOf (kMarker));
    for (const auto sym : { XK_q, XK_Tab, XK_Escape })
        EXPECT_FALSE (heardPressOf (sym)) << XKeysymToString (sym) << " reached the host";
}

TEST_F (LV2EditorUIKeys, AKeyTheEditorTookNeverGoesOnInPlaceOfALaterOneThatReadsAlike)
{
    // Alt-q typed into a preset dialog, which keeps every key, then the dialog closed and a "q"
    // that nothing of the editor takes: the host hears that "q", not its shortcut Alt-q.
    giveEditorTheKeyboard();
    auto& viewer = product().getModalViewer();
    onMessageThread (host, [&] {
        juce::LMXModalViewer::ModalSettings settings;
        settings.dismissable = true;
        settings.keyedValues[juce::LMXPresetModal::kindKey] = juce::LMXPresetModal::saveKind;
        product().showModal (juce::LMXAudioProcessorEditor::LMXModalState::presetDialog, true, settings);
        return 0;
    });
    ASSERT_TRUE (editor->idleUntil ([&] { return onMessageThread (host, [&] { return viewer.isOpen(); }); }));
    keyboard->tap (XK_q, { XK_Alt_L });
    keyboard->tap (XK_Escape);
    ASSERT_TRUE (editor->idleUntil ([&] { return onMessageThread (host, [&] { return ! viewer.isOpen(); }); }));
    keyboard->tap (XK_q);
    ASSERT_TRUE (hearReleaseOf (XK_q));

    std::vector<HeardKey> presses;
    for (const auto& k : pressesHeard())
        if (k.keycode == keyboard->codeOf (XK_q))
            presses.push_back (k);
    ASSERT_EQ (presses.size(), 1u);
    EXPECT_EQ (presses[0].state & Mod1Mask, 0u) << "the dialog's Alt-q reached the host";
    EXPECT_FALSE (heardPressOf (XK_Escape));
}

TEST_F (LV2EditorUIKeys, AKeyGoesOnWithItsKeyboardGroup)
{
    SecondLayout layout (display());
    if (! layout.isAvailable())
        GTEST_SKIP() << "setxkbmap did not run";
    layout.lockGroup (1);
    ReadKeys read;
    onMessageThread (host, [&] { editor->view().getWindow()->addKeyListener (&read); return 0; });
    giveEditorTheKeyboard();

    // The key of the US "y" on the second layout: JUCE reads "z", and the host gets the group
    // with the key (XKB's bits 13 and 14 of the state), by which it reads "z" too.
    keyboard->tap (XK_y);
    ASSERT_TRUE (hearReleaseOf (XK_y));
    onMessageThread (host, [&] { editor->view().getWindow()->removeKeyListener (&read); return 0; });
    const auto presses = pressesHeard();
    ASSERT_FALSE (presses.empty());
    EXPECT_EQ ((presses.back().state >> 13) & 3u, 1u);
    ASSERT_FALSE (read.characters.empty());
    EXPECT_EQ (read.characters.back(), static_cast<juce::juce_wchar> ('z'));
}

TEST_F (LV2EditorUIKeys, AClickGivesTheEditorTheKeyboardWhateverTimeOfUserInputTheHostWroteOnItsWindow)
{
    // As Qt writes it once, as it shows the window: older than the host's own focus change
    // that follows, against which the server measures JUCE's request for the focus.
    const auto userTime = XInternAtom (display(), "_NET_WM_USER_TIME", False);
    const long shown = 1;
    XChangeProperty (display(), editorWindow(), userTime, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&shown), 1);
    XSetInputFocus (display(), editor->hostWindow(), RevertToParent, CurrentTime);
    XSync (display(), False);
    const auto hasUserTime = [&]
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty (display(), editorWindow(), userTime, 0, 1, False, AnyPropertyType, &type, &format, &items, &after, &data);
        if (data != nullptr)
            XFree (data);
        return type != 0;
    };
    ASSERT_TRUE (editor->idleUntil ([&] { return ! hasUserTime(); })) << "the host's time stays on the window";

    // A click on "HI" (the host's window and the editor at the screen's corner).
    keyboard->click (92, 16);
    EXPECT_TRUE (editor->idleUntil ([&] {
        return onMessageThread (host, [&] { return product().getPeer() != nullptr && product().getPeer()->isFocused(); });
    })) << "the editor's window never had the keyboard";
}

TEST_F (LV2EditorUIKeys, AMenuClosesWhenItsWindowMovesOrLosesTheKeyboard)
{
    // The host's window moved (from the keyboard, say) while the pointer rests on the menu.
    giveEditorTheKeyboard();
    openMenuWithThePointerOnIt();
    ASSERT_TRUE (menuOpen());
    XMoveWindow (display(), editor->hostWindow(), 40, 30);
    XSync (display(), False);
    EXPECT_TRUE (editor->idleUntil ([&] { return ! menuOpen(); })) << "the menu stayed where its window was";

    // Another window takes the keyboard (the user clicked one).
    giveEditorTheKeyboard();
    openMenuWithThePointerOnIt();
    ASSERT_TRUE (menuOpen());
    const auto other = XCreateSimpleWindow (display(), DefaultRootWindow (display()), 600, 600, 100, 100, 0, 0, 0);
    XMapWindow (display(), other);
    XSync (display(), False);
    ASSERT_TRUE (editor->idleUntil ([&] {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display(), other, &attributes) != 0 && attributes.map_state == IsViewable;
    }));
    XSetInputFocus (display(), other, RevertToParent, CurrentTime);
    XSync (display(), False);
    EXPECT_TRUE (editor->idleUntil ([&] { return ! menuOpen(); })) << "the menu stayed open without the keyboard";
    XDestroyWindow (display(), other);
    XSync (display(), False);
}

//==============================================================================
// The keys of a window of the test's own, as LV2EditorKeys hears them on its connection, and
// as JUCE's connection has them too (the test selects them there): JUCE has had a key once its
// events were handled, and drops it (no component of JUCE's has the window), as the editor
// drops a key it takes. The test tells the keys, as the editor's window would, which press
// reached the window untaken. The embedder's feature hears what goes on, and the keys' clock
// stands still: nothing is settled by the second after which a press counts as taken, unless
// the test moves it on.

namespace
{
class LV2EditorKeysOfAWindow : public LV2EditorUIOpen
{
protected:
    void SetUp() override
    {
        LV2EditorUIOpen::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        keyboard.emplace (display());
        if (! keyboard->isAvailable())
            GTEST_SKIP() << "no XTEST";

        window = XCreateSimpleWindow (display(), DefaultRootWindow (display()), 900, 700, 100, 100, 0, 0, 0);
        XSelectInput (display(), window, KeyPressMask | KeyReleaseMask);
        XMapWindow (display(), window);
        XSync (display(), False);
        ASSERT_TRUE (editor->idleUntil ([&] {
            XWindowAttributes attributes {};
            return XGetWindowAttributes (display(), window, &attributes) != 0 && attributes.map_state == IsViewable;
        }));
        XSetInputFocus (display(), window, RevertToParent, CurrentTime);
        XSync (display(), False);

        onMessageThread (host, [&] {
            auto* juce = static_cast<Display*> (LMXJuceDisplay::get());
            XSelectInput (juce, window, KeyPressMask | KeyReleaseMask | PropertyChangeMask);
            XSync (juce, False);
            keys.emplace (0, &embedder, clock);
            keys->watch (window);
            return 0;
        });
        ASSERT_TRUE (onMessageThread (host, [&] { return keys->hasOwnConnection(); }));
    }

    void TearDown() override
    {
        if (keys.has_value())
            onMessageThread (host, [&] { keys.reset(); return 0; });
        if (window != 0)
            XDestroyWindow (display(), window);
        LV2EditorUIOpen::TearDown();
    }

    Display* display() const { return editor->hostDisplay(); }

    /** A key pressed and let go on the keyboard, with modifiers held; the server has sent its
        events once it returns. The press's time, as the window heard it. */
    unsigned long tap (KeySym sym, std::initializer_list<KeySym> modifiers = {})
    {
        keyboard->tap (sym, modifiers);
        XSync (display(), False);
        unsigned long time = 0;
        XEvent event;
        while (XCheckWindowEvent (display(), window, KeyPressMask | KeyReleaseMask, &event))
            if (event.type == kKeyPressEvent && event.xkey.keycode == keyboard->codeOf (sym))
                time = event.xkey.time;
        return time;
    }

    /** JUCE handles what its connection has: the keys so far are had. */
    void juceHandlesItsEvents()
    {
        onMessageThread (host, [] { LV2EditorKeys::handleWaitingEvents(); return 0; });
    }

    /** The press, as JUCE made it, reached the window untaken. */
    void reachedTheWindowUntaken (const juce::KeyPress& key)
    {
        onMessageThread (host, [&] { keys->passOnUntaken (key); return 0; });
    }

    void poll()
    {
        onMessageThread (host, [&] { keys->poll(); return 0; });
    }

    struct Passed
    {
        int type;
        unsigned int keycode;
        unsigned int state;
        unsigned long time;
    };

    /** The presses gone on, in order; only those of `sym` where one is named. */
    std::vector<Passed> pressesPassed (KeySym sym = NoSymbol) const
    {
        std::vector<Passed> presses;
        std::copy_if (passed.begin(), passed.end(), std::back_inserter (presses), [&] (const Passed& p)
                      { return p.type == kKeyPressEvent && (sym == NoSymbol || p.keycode == keyboard->codeOf (sym)); });
        return presses;
    }

    /** Whether the last key gone on is the release of `sym`, after its press. */
    bool endsWithTheReleaseOf (KeySym sym) const
    {
        const auto code = keyboard->codeOf (sym);
        const auto press = std::find_if (passed.rbegin(), passed.rend(), [&] (const Passed& p) { return p.type == kKeyPressEvent && p.keycode == code; });
        return ! passed.empty() && passed.back().type == KeyRelease && passed.back().keycode == code && press != passed.rend();
    }

    static juce::KeyPress character (char c) { return juce::KeyPress (c, 0, static_cast<juce::juce_wchar> (c)); }

    std::optional<TestKeyboard> keyboard;
    Window window = 0;
    qvr_test::ManualClock clock;
    std::vector<Passed> passed;
    LV2EditorKeyboardHost embedder { this, [] (void* self, int type, unsigned int keycode, unsigned int state, unsigned long time)
                                     { static_cast<LV2EditorKeysOfAWindow*> (self)->passed.push_back ({ type, keycode, state, time }); },
                                     nullptr };
    std::optional<LV2EditorKeys> keys;
};
} // namespace

TEST_F (LV2EditorKeysOfAWindow, AnUntakenPressIsTheNewestJuceHadThatReadsAsItNotAnOlderOneTheEditorTook)
{
    // Alt-q, which the editor took (its field reads the "q"), then a "q" no component took:
    // both read as "q", and the host must not hear Alt-q, one of its shortcuts.
    tap (XK_q, { XK_Alt_L });
    const auto untaken = tap (XK_q);
    juceHandlesItsEvents();
    reachedTheWindowUntaken (character ('q'));

    const auto presses = pressesPassed (XK_q);
    ASSERT_EQ (presses.size(), 1u);
    EXPECT_EQ (presses[0].state & Mod1Mask, 0u) << "the older press went on";
    EXPECT_EQ (presses[0].time, untaken);
    EXPECT_TRUE (endsWithTheReleaseOf (XK_q)) << "the release came with its press";
}

TEST_F (LV2EditorKeysOfAWindow, APressJuceHasNotHadYetWaitsWhateverItReadsAs)
{
    // Two presses of a key no component takes (a key held down repeats): JUCE has had the
    // first and tells of it while the second waits in its queue.
    const auto first = tap (XK_q);
    juceHandlesItsEvents();
    const auto second = tap (XK_q);
    reachedTheWindowUntaken (character ('q'));
    ASSERT_EQ (pressesPassed().size(), 1u);
    EXPECT_EQ (pressesPassed()[0].time, first);

    // JUCE has had the second too, and tells of it.
    juceHandlesItsEvents();
    reachedTheWindowUntaken (character ('q'));
    const auto presses = pressesPassed();
    ASSERT_EQ (presses.size(), 2u);
    EXPECT_EQ (presses[1].time, second);
}

TEST_F (LV2EditorKeysOfAWindow, KeysBehindAPressTheEditorTookGoOnOnceJuceHasHadItAndNotBefore)
{
    // The arrow a focused control took, then Ctrl pressed and let go: the host keeps its own
    // state of the modifiers, which it must hear at once, and after the arrow's place.
    tap (XK_Up);
    tap (XK_Control_L);
    poll();
    EXPECT_TRUE (passed.empty()) << "a key overtook the press JUCE had not had";

    juceHandlesItsEvents();
    poll();
    const auto presses = pressesPassed();
    ASSERT_EQ (presses.size(), 1u);
    EXPECT_EQ (presses[0].keycode, keyboard->codeOf (XK_Control_L));
    EXPECT_TRUE (endsWithTheReleaseOf (XK_Control_L));
    for (const auto& p : passed)
        EXPECT_NE (p.keycode, keyboard->codeOf (XK_Up)) << "the taken arrow's " << (p.type == kKeyPressEvent ? "press" : "release") << " went on";

    // A press JUCE does not come to (its events wait unhandled) holds what follows for a
    // second, then counts as taken.
    passed.clear();
    tap (XK_Down);
    tap (XK_Shift_L);
    poll();
    EXPECT_TRUE (passed.empty());
    clock.advanceMs (999.0);
    poll();
    EXPECT_TRUE (passed.empty());
    clock.advanceMs (2.0);
    poll();
    ASSERT_EQ (pressesPassed().size(), 1u);
    EXPECT_EQ (pressesPassed()[0].keycode, keyboard->codeOf (XK_Shift_L));
    EXPECT_TRUE (endsWithTheReleaseOf (XK_Shift_L));
}

TEST_F (LV2EditorKeysOfAWindow, PassingKeysOnNeverChangesTheProcesssLocale)
{
    // The user's locale writes decimal commas; the process keeps the C locale it started in,
    // as a host does that reads and writes its session's numbers in it.
    const auto& folder = test_support::commaLocaleFolder();
    if (folder.empty())
        GTEST_SKIP() << "no decimal-comma locale could be made here";
    ::setenv ("LOCPATH", folder.c_str(), 1);
    ::setenv ("LC_ALL", "de_DE.UTF-8", 1);
    const std::string before = std::setlocale (LC_ALL, nullptr);

    // A host's thread writing a number, meanwhile.
    std::atomic<bool> stop { false };
    std::atomic<int> commas { 0 }, written { 0 };
    std::thread writer ([&] {
        while (! stop.load())
        {
            char text[16];
            std::snprintf (text, sizeof (text), "%.1f", 1.5);
            if (std::strchr (text, ',') != nullptr)
                ++commas;
            ++written;
        }
    });

    constexpr int count = 40;
    for (int i = 0; i < count; ++i)
    {
        tap (XK_q);
        juceHandlesItsEvents();
        reachedTheWindowUntaken (character ('q'));
    }
    while (written.load() < 1000)
        std::this_thread::yield();
    stop.store (true);
    writer.join();
    ::unsetenv ("LC_ALL");
    ::unsetenv ("LOCPATH");

    EXPECT_EQ (commas.load(), 0) << "of " << written.load() << " numbers written";
    EXPECT_EQ (std::string (std::setlocale (LC_ALL, nullptr)), before);
    // Read as before: every press went on.
    EXPECT_EQ (pressesPassed().size(), static_cast<size_t> (count));
}

//==============================================================================
// An X server with no window manager (the test's own Xvfb), so none of the atoms one defines:
// JUCE's requests on the editor's windows name None in their place, and no error of theirs may
// reach the host's X error handler, which Xlib's default one ends the process at.

namespace
{
/** Whether the server lacks the atoms JUCE reads on its windows (WM_PROTOCOLS, WM_STATE,
    _NET_WM_STATE), asked on a connection of the test's own. */
bool serverHasNoWindowManagersAtoms()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    bool none = true;
    for (const char* name : { "WM_PROTOCOLS", "WM_STATE", "_NET_WM_STATE" })
        none = none && XInternAtom (display, name, True) == None;
    XCloseDisplay (display);
    return none;
}

/** Everything JUCE's connection sent meanwhile has been answered, and its errors handled. */
void syncJucesConnection (Host& host)
{
    onMessageThread (host, []
    {
        if (auto* display = static_cast<Display*> (LMXJuceDisplay::get()))
            XSync (display, False);
        return 0;
    });
}

/** A host's life with the editor: it opens, draws, takes a size and a scale factor from the
    host, shows its context menu, gives way to a second view, and both close. */
void liveWithTheEditor (Host& host)
{
    EditorHost first (host);
    ASSERT_TRUE (first.open());
    ASSERT_TRUE (first.idleUntil ([&] { return first.asked.first > 0; }));
    first.hostResize (700, 400);
    first.askAndSetScale (2.0f);
    first.idle();

    auto* editor = dynamic_cast<juce::LMXAudioProcessorEditor*> (first.view().getEditor());
    ASSERT_NE (editor, nullptr);
    const auto windows = onMessageThread (host, [] { return juce::Desktop::getInstance().getNumComponents(); });
    onMessageThread (host, [&] { editor->showContextMenu ({ 470, 150 }, &editor->getRootLayer()); return 0; });
    ASSERT_TRUE (first.idleUntil ([&] {
        return onMessageThread (host, [] { return juce::Desktop::getInstance().getNumComponents(); }) > windows;
    })) << "the context menu did not open";
    for (int i = 0; i < 3; ++i)
        first.idle();

    EditorHost second (host);
    ASSERT_TRUE (second.open());
    ASSERT_TRUE (second.idleUntil ([&] { return second.asked.first > 0; }));
    second.close();
    first.close();
    syncJucesConnection (host);
}
} // namespace

TEST (LV2EditorUIWithoutAWindowManager, NoXErrorReachesTheHostsHandler)
{
    Host host;
    host.run (256);
    if (! EditorHost (host).hasDisplay())
        GTEST_SKIP() << "no X display";
    if (! serverHasNoWindowManagersAtoms())
        GTEST_SKIP() << "the X server has a window manager's atoms (the test needs a server of its own)";

    const qvr_test::CountedXErrors errors;
    liveWithTheEditor (host);
    EXPECT_EQ (errors.seen(), 0) << "an X error reached the host's handler: " << errors.last();
}

TEST (LV2EditorUIWithoutAWindowManager, AHostKeepingXlibsDefaultHandlerLivesThroughTheEditor)
{
    {
        Host host;
        if (! EditorHost (host).hasDisplay())
            GTEST_SKIP() << "no X display";
    }
    if (! serverHasNoWindowManagersAtoms())
        GTEST_SKIP() << "the X server has a window manager's atoms (the test needs a server of its own)";

    // A process of its own, started afresh: Xlib's default handler ends the process at the first
    // error with status 1, and this process's threads cannot be forked.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            XSetErrorHandler (nullptr);
            Host host;
            host.run (256);
            liveWithTheEditor (host);
            std::_Exit (::testing::Test::HasFailure() ? 2 : 0);
        },
        ::testing::ExitedWithCode (0), "");
}
