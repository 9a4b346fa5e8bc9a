// The LV2 UI in a host's window, the test being the host: its UI thread is the test's thread,
// it embeds the editor in an X window of its own, records what the UI writes and touches, and
// calls idle as hosts do. The host's controls hear every value the processor takes that is not
// the host's own, in plain units, from the UI thread only; a host's value is never written back.

#include "LV2TestHost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include "presets/LMXPresetController.h"
#include "product/QVRParameterValues.h"
#include "support/GuiTestSupport.h"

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
    explicit EditorHost (Host& h, float scale = 1.0f) : host (h), uiThread (std::this_thread::get_id()), scaleFactor (scale)
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow (display, parent);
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

    bool open()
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

    std::vector<Heard> writesTo (uint32_t port) const
    {
        std::vector<Heard> found;
        for (const auto& h : heard)
            if (h.port == port)
                found.push_back (h);
        return found;
    }

    Host& host;
    std::vector<Heard> heard;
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

TEST (LV2EditorUI, ARestoredStateOutlivesTheHostTellingTheNewEditorItsUntouchedPorts)
{
    // A session of the JUCE-wrapped build holds no port values, so the host's ports stay at the
    // description's defaults through the restore and the runs. A new UI hears every input port's
    // value from the host (Ardour sends them at its first screen update, which can come before
    // the UI's first idle): those are no changes of the host's, the plug-in keeps the state's
    // values, and the host's controls get them.
    struct Restored
    {
        uint32_t parameter;
        float value;
    };
    const std::array<Restored, 5> restored { { { kParamMasterOnOff, 0.0f }, { kParamFilterType, 2.0f }, { kParamFilterFreq, 5000.0f },
                                               { kParamHQMode, 1.0f }, { kParamOutputGain, -3.0f } } };
    SavedState saved;
    {
        Host other;
        for (const auto& r : restored)
            other.parameters[r.parameter] = r.value;
        other.run (256);
        saved = other.save();
    }

    Host host;
    host.run (256);
    ASSERT_EQ (host.restore (saved), LV2_STATE_SUCCESS);
    host.run (256);
    const auto untouched = host.parameters;

    EditorHost editor (host);
    if (! editor.hasDisplay())
        GTEST_SKIP() << "no X display";
    ASSERT_TRUE (editor.open());
    for (uint32_t p = 0; p < kNumParameters; ++p)
        editor.portEvent (LV2PortLayout::portOfParameter (p), untouched[p]);
    host.run (256);
    for (const auto& r : restored)
        EXPECT_EQ (plainOf (host, r.parameter), r.value) << kParameterInfoTable[r.parameter].name << ", before the UI's first idle";

    // The first idle writes the state's values; the host takes them into its ports and tells the
    // UI of them again.
    const auto written = [&] (const Restored& r) { return ! editor.writesTo (LV2PortLayout::portOfParameter (r.parameter)).empty(); };
    ASSERT_TRUE (editor.idleUntil ([&] { return std::all_of (restored.begin(), restored.end(), written); }));
    for (const auto& r : restored)
    {
        const auto port = LV2PortLayout::portOfParameter (r.parameter);
        EXPECT_EQ (editor.writesTo (port).back().value, r.value) << kParameterInfoTable[r.parameter].name;
        editor.portEvent (port, host.parameters[r.parameter]);
    }
    EXPECT_TRUE (editor.writesTo (LV2PortLayout::portOfParameter (kParamFilterSlope)).empty()) << "a value the host holds is not written";
    host.run (256);
    for (const auto& r : restored)
        EXPECT_EQ (plainOf (host, r.parameter), r.value) << kParameterInfoTable[r.parameter].name << ", after the writes";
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
