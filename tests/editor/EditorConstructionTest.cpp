// Building and taking down the editor: which state and preferences decide the advanced pane,
// the language and the theme, what becomes of the work the audio thread queued before the
// editor existed, and what the editor leaves behind when it goes.

#include "EditorTestSupport.h"

#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "presets/LMXParameterLockStates.h"

#include <optional>
#include <vector>

namespace
{
using namespace juce;
using editor_test::EditorTest;

//==============================================================================
struct PaneCase
{
    // An empty optional leaves the attribute out of the state, which is a different case from
    // storing "0": absent, it hands the decision on; "0" closes the pane.
    std::optional<const char*> paneOpen;     // "AdvancedPaneOpen"
    std::optional<const char*> paneIsOpen;   // "AdvancedPaneIsOpen"
    // Counts only while AdvancedPaneOpen is absent. It can then open the pane, but a 0 here does
    // not close one that AdvancedPaneIsOpen opens.
    int preference;                          // AlwaysOpenAdvPane
    bool expectOpen;
};

class PaneRule : public EditorTest, public ::testing::WithParamInterface<PaneCase>
{
};

TEST_P (PaneRule, StateAttributesThenPreferenceDecideThePane)
{
    const auto c = GetParam();
    auto prefs = editor_test::testPreferences();
    prefs.alwaysOpenAdvPane = c.preference;
    // Preferences and state must both be in place before makeEditor, because the checks read the
    // editor straight after it is built.
    editor_test::storePreferences (prefs);

    auto& xml = processor->pluginState.getXml();
    // Both are removed first, so that an empty optional really means absent, whatever the
    // processor's state held at the start.
    xml.removeAttribute ("AdvancedPaneOpen");
    xml.removeAttribute ("AdvancedPaneIsOpen");
    if (c.paneOpen)
        xml.setAttribute ("AdvancedPaneOpen", *c.paneOpen);
    if (c.paneIsOpen)
        xml.setAttribute ("AdvancedPaneIsOpen", *c.paneIsOpen);

    auto& e = makeEditor();
    EXPECT_EQ (e.isAdvancedPaneOpen(), c.expectOpen);
    EXPECT_EQ (e.getAdvancedLayer().isVisible(), c.expectOpen);
    // The open pane adds 120 pixels to the width, 502 to 622, and nothing to the height.
    EXPECT_EQ (e.getWidth(), c.expectOpen ? 622 : 502);
    EXPECT_EQ (e.getHeight(), 346);

    // Both attributes now record the pane as it is.
    const auto expected = c.expectOpen ? "1" : "0";
    // The editor writes its result back into the same XML element, in one form: a stored "true"
    // comes back as "1", and an attribute that was absent now exists.
    EXPECT_EQ (xml.getStringAttribute ("AdvancedPaneOpen"), expected);
    EXPECT_EQ (xml.getStringAttribute ("AdvancedPaneIsOpen"), expected);
}

// AdvancedPaneOpen decides alone when present: "0" beats both "1" and a preference of 1, and "1"
// beats "0". When it is absent, either of the other two is enough to open the pane, so
// AdvancedPaneIsOpen "0" with preference 1 still opens it.
INSTANTIATE_TEST_SUITE_P (Editor, PaneRule,
                          ::testing::Values (PaneCase { {}, {}, 0, false },
                                             PaneCase { {}, {}, 1, true },
                                             PaneCase { {}, "1", 0, true },
                                             PaneCase { {}, "0", 1, true },
                                             PaneCase { "0", {}, 1, false },
                                             PaneCase { "0", "1", 1, false },
                                             PaneCase { "1", "0", 0, true },
                                             PaneCase { "true", {}, 0, true }));

//==============================================================================
TEST (EditorLanguage, PreferenceThenHostCodeThenEnglish)
{
    struct Case
    {
        LMXLanguage::Language preference;
        const char* hostCode;
        LMXLanguage::Language expected;
    };

    // The region after the language code makes no difference here: "zh-TW" gives Simplified like
    // "zh-CN", and Traditional is reached only by choosing it. Codes that are empty, too short or
    // not offered end in English. A preference that is not offered also ends in English and does
    // not fall back to the host: value 40 with host "fr" gives English, not French.
    const Case cases[] = {
        { LMXLanguage::NoLanguage, "en", LMXLanguage::English },
        { LMXLanguage::NoLanguage, "en-GB", LMXLanguage::English },
        { LMXLanguage::NoLanguage, "ko-KR", LMXLanguage::Korean },
        { LMXLanguage::NoLanguage, "ja", LMXLanguage::Japanese },
        { LMXLanguage::NoLanguage, "pt-BR", LMXLanguage::Portuguese },
        { LMXLanguage::NoLanguage, "fr-FR", LMXLanguage::French },
        { LMXLanguage::NoLanguage, "it", LMXLanguage::Italian },
        { LMXLanguage::NoLanguage, "es-MX", LMXLanguage::Spanish },
        { LMXLanguage::NoLanguage, "ar", LMXLanguage::Arabic },
        { LMXLanguage::NoLanguage, "zh-TW", LMXLanguage::ChineseSimplified },
        { LMXLanguage::NoLanguage, "zh-CN", LMXLanguage::ChineseSimplified },
        { LMXLanguage::NoLanguage, "zh", LMXLanguage::ChineseSimplified },
        // Hebrew is recognised but not offered.
        { LMXLanguage::NoLanguage, "he-IL", LMXLanguage::English },
        { LMXLanguage::NoLanguage, "d", LMXLanguage::English },
        { LMXLanguage::NoLanguage, "", LMXLanguage::English },
        { LMXLanguage::NoLanguage, "de-DE", LMXLanguage::English },
        // A chosen language wins over the host's.
        { LMXLanguage::Italian, "fr", LMXLanguage::Italian },
        { LMXLanguage::ChineseTraditional, "en", LMXLanguage::ChineseTraditional },
        { LMXLanguage::Hebrew, "he", LMXLanguage::English },
        { LMXLanguage::Asemic, "en", LMXLanguage::English },
        { static_cast<LMXLanguage::Language> (40), "fr", LMXLanguage::English },
    };

    for (const auto& c : cases)
        EXPECT_EQ (LMXAudioProcessorEditor::effectiveLanguage (c.preference, c.hostCode), c.expected)
            << "preference " << c.preference << ", host " << c.hostCode;
}

// The table above calls the static rule directly; this checks that a built editor feeds it the
// stored preference and the processor's host language.
TEST_F (EditorTest, LanguagePreferenceNoneFollowsTheProcessorsHostLanguage)
{
    auto prefs = editor_test::testPreferences();
    prefs.language = LMXLanguage::NoLanguage;
    editor_test::storePreferences (prefs);
    processor->hostLanguage = "pt-PT";

    EXPECT_EQ (makeEditor().getEffectiveLanguage(), LMXLanguage::Portuguese);
}

//==============================================================================
TEST_F (EditorTest, ThemeAndWindowSizeComeFromThePreferences)
{
    struct Case
    {
        int darkMode;
        int uiScale;
        int expectedTheme;   // -1: the system's appearance
        // The sizes are cut down, not rounded: 502 × 0.8 = 401.6 gives 401. The height fits the
        // width already cut down: at 120 %, 346 × 602 / 502 = 414.9 gives 414, where 346 × 1.2 =
        // 415.2 would have given 415.
        int width, height;   // pane closed
    };

    const Case cases[] = {
        { 0, 100, 0, 502, 346 },
        { 1, 200, 1, 1004, 692 },
        { 2, 80, -1, 401, 276 },
        { 0, 120, 0, 602, 414 },
    };

    for (const auto& c : cases)
    {
        auto prefs = editor_test::testPreferences();
        prefs.darkMode = c.darkMode;
        prefs.uiScale = c.uiScale;
        editor_test::storePreferences (prefs);

        auto& e = makeEditor();
        // With dark mode 2 the answer depends on the machine running the test, so the expected
        // theme is asked of the editor.
        const int expectedTheme = c.expectedTheme < 0 ? (e.isSystemDarkMode() ? 1 : 0) : c.expectedTheme;
        EXPECT_EQ (e.getEffectiveTheme(), expectedTheme) << "dark mode " << c.darkMode;

        // The look and feel is a shared instance, not the editor's own, so each round has to
        // replace the theme and scale that the round before put there.
        auto lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get();
        EXPECT_EQ (lookAndFeel->lookAndFeel.getColourScheme(), expectedTheme);
        EXPECT_EQ (lookAndFeel->lookAndFeel.getUIScalePercent(), c.uiScale);

        EXPECT_EQ (e.getWidth(), c.width) << c.uiScale << " %";
        EXPECT_EQ (e.getHeight(), c.height) << c.uiScale << " %";
        // The root layer is scaled by the real width over 502, not by the preference: at 80 % that
        // is 401 / 502, about 0.799, so that the content fills the window exactly.
        EXPECT_FLOAT_EQ (e.getRootLayer().getTransform().mat00, static_cast<float> (c.width) / 502.0f);
        // The old editor goes before the next round stores its preferences, so each case is judged
        // on a newly built one.
        editor.reset();
    }
}

//==============================================================================
TEST_F (EditorTest, WorkQueuedBeforeTheEditorExistedIsDiscardedNotRun)
{
    // A previous editor consumed the rings; the audio thread queued more before it closed.
    int timerTasksRun = 0, renderTasksRun = 0;
    // A closed ring refuses what is pushed, so both are opened by hand to let the stale tasks in.
    processor->timerFIFO.open();
    processor->renderFIFO.open();
    for (int i = 0; i < 5; ++i)
    {
        processor->timerFIFO.push ([&timerTasksRun] (LMXAudioProcessorEditor*) { ++timerTasksRun; });
        processor->renderFIFO.push ([&renderTasksRun] (LMXAudioProcessorEditor*) { ++renderTasksRun; });
    }
    // Closed again, the rings are in the state in which an editor's teardown leaves them.
    processor->timerFIFO.close();
    processor->renderFIFO.close();

    makeEditor();
    // The constructor's own tick ran and opened the timer ring, without the stale tasks.
    EXPECT_TRUE (processor->timerFIFO.isOpen());
    // Since the constructor already ticks, stale tasks that were still in the ring would have made
    // this 5.
    EXPECT_EQ (timerTasksRun, 0);

    // What the audio thread queues now reaches the editor at the next tick.
    processor->timerFIFO.push ([&timerTasksRun] (LMXAudioProcessorEditor*) { ++timerTasksRun; });
    tick();
    // Exactly one: only the task pushed after construction ran, with no stale one ahead of it.
    EXPECT_EQ (timerTasksRun, 1);
    EXPECT_EQ (renderTasksRun, 0);
}

TEST_F (EditorTest, TeardownLeavesNoTimerNoOpenRingAndNoConnection)
{
    makeEditor();
    EXPECT_EQ (clock.armedTimers(), 1u);
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 16);
    // A weak pointer, taken while the editor lives, lets the test see the scaffold go without
    // keeping it alive itself.
    std::weak_ptr<LMXScaffold> rootScaffold = editor->getRootLayer().scaffold;

    editor.reset();

    EXPECT_EQ (clock.armedTimers(), 0u);
    EXPECT_FALSE (processor->timerFIFO.isOpen());
    EXPECT_FALSE (processor->renderFIFO.isOpen());
    // Push returns false on a closed ring, so the audio thread can go on calling it with no editor
    // there and nothing piles up for the next one.
    EXPECT_FALSE (processor->timerFIFO.push ([] (LMXAudioProcessorEditor*) {}));
    EXPECT_FALSE (processor->renderFIFO.push ([] (LMXAudioProcessorEditor*) {}));
    // No list handed to a render thread holds on to the tree.
    EXPECT_TRUE (rootScaffold.expired());

    // The processor's signal no longer reaches the editor.
    processor->midiMapChanged.emit();
    // 100 ms covers six intervals of 16 ms, so a timer left armed would fire here, into an editor
    // that no longer exists.
    clock.advanceMs (100);
}

TEST_F (EditorTest, ASecondEditorOnTheSameProcessorStartsFromTheCurrentValues)
{
    // The first editor is built and destroyed so that the rings have been through a full opening
    // and closing before the automation arrives.
    makeEditor();
    editor.reset();

    // Automation while no editor is open.
    auto* freq = processor->parameters[2];
    freq->setValue (0.25f);
    // The ring is closed by now. Should the task be kept and run by the second editor after all,
    // it fails the test itself.
    processor->timerFIFO.push ([] (LMXAudioProcessorEditor*) { FAIL() << "queued while closed"; });

    auto& e = makeEditor();
    // The control must agree with the parameter, and the check below ties both to the 0.25 that
    // was set, so two equally stale values could not pass.
    EXPECT_FLOAT_EQ (e.getControls().at (2)->getDisplayedValue(), freq->getNormalisedValue());
    EXPECT_NEAR (e.getControls().at (2)->getDisplayedValue(), 0.25f, 1e-3f);
}

//==============================================================================
TEST_F (EditorTest, TempoStartsAt120AndTheFirstTickPassesItOn)
{
    auto& e = makeEditor();
    // The constructor's tick has handed the first tempo on and cleared its change.
    EXPECT_EQ (e.getTempo().bpm, 120.0);
    // The first tempo sets both values, so the editor does not start with a jump from some other
    // tempo.
    EXPECT_EQ (e.getTempo().previousBpm, 120.0);
    EXPECT_FALSE (e.getTempo().first);
    EXPECT_FALSE (e.getTempo().changed);
}

TEST (EditorTempoRecord, FirstTempoSetsBothValuesLaterOnesRememberTheDirection)
{
    LMXAudioProcessorEditor::TempoRecord t;
    // The first tempo counts as a change but has no direction: there is no earlier one it could
    // have risen or fallen from.
    t.set (90.0);
    EXPECT_EQ (t.bpm, 90.0);
    EXPECT_EQ (t.previousBpm, 90.0);
    EXPECT_TRUE (t.changed);
    EXPECT_FALSE (t.first);
    EXPECT_FALSE (t.rose || t.fell);

    // Cleared by hand, as no tick runs here; otherwise the flag left by the first call would hide
    // whether the second one set it.
    t.changed = false;
    t.set (90.0);
    EXPECT_FALSE (t.changed) << "the same tempo is no change";

    t.set (100.0);
    EXPECT_EQ (t.previousBpm, 90.0);
    EXPECT_TRUE (t.changed);
    EXPECT_TRUE (t.rose);
    EXPECT_FALSE (t.fell);

    t.set (80.0);
    // The previous tempo is that of the last call, 100, not the 90 from before both changes.
    EXPECT_EQ (t.previousBpm, 100.0);
    EXPECT_TRUE (t.rose) << "rose and fell accumulate until the tick clears them";
    EXPECT_TRUE (t.fell);
}

TEST_F (EditorTest, HostTempoFromTheTimerRingReachesTheEditorAtTheNextTick)
{
    auto& e = makeEditor();
    // The queued task calls through this function pointer, so the test stops here if it is null.
    ASSERT_NE (LMXAudioProcessor::editorCallbacks.hostTempo, nullptr);
    processor->timerFIFO.push ([] (LMXAudioProcessorEditor* ed) { LMXAudioProcessor::editorCallbacks.hostTempo (ed, 4.0, 133.0); });
    tick();
    EXPECT_EQ (e.getTempo().bpm, 133.0);
    // The tick passed it on and cleared the change.
    EXPECT_FALSE (e.getTempo().changed);
    // The tick also brings the previous tempo up to the current one. Straight after a change it
    // would still be the old value, here 120.
    EXPECT_EQ (e.getTempo().previousBpm, 133.0);
}

//==============================================================================
TEST_F (EditorTest, MidiMapCacheFollowsThePluginState)
{
    LMXMidiMap map { { { kMidiController, 74 }, 2 } };
    processor->pluginState.setMidiMap (map);
    auto& e = makeEditor();
    // The cache is filled while the editor is built, without any signal.
    EXPECT_EQ (e.getMidiMapCache(), map);

    map[{ kMidiNote, 60 }] = 6;
    processor->pluginState.setMidiMap (map);
    EXPECT_NE (e.getMidiMapCache(), map) << "the cache changes only when the processor says so";
    // The signal's handler runs within emit: the cache is current on the next line, with no tick
    // or message in between.
    processor->midiMapChanged.emit();
    EXPECT_EQ (e.getMidiMapCache(), map);
}

//==============================================================================
struct LockCase
{
    const char* what;
    // Parameter indices; every index not listed is stored as unlocked.
    std::vector<size_t> stored;     // the locks of the stored list
    std::vector<size_t> accepted;   // the locks the controls show, and the list holds after
};

// GoogleTest finds this overload by argument type and uses it to name the case in its messages.
void PrintTo (const LockCase& c, std::ostream* out) { *out << c.what; }

class LockRule : public EditorTest, public ::testing::WithParamInterface<LockCase>
{
};

TEST_P (LockRule, StoredLocksAreShownAndRefusedOnesDroppedFromTheListWithoutAReport)
{
    const auto& c = GetParam();
    // Turns a list of indices into one flag for each parameter. An index past the end throws from
    // at() and does not write outside the array.
    const auto flags = [] (const std::vector<size_t>& locked)
    {
        std::array<bool, kNumParameters> out {};
        for (const auto index : locked)
            out.at (index) = true;
        return out;
    };

    // The list as a saved state holds it: every member, in the order of the indices.
    String text ("{");
    const auto stored = flags (c.stored);
    // Locks 1 and 2, for example, give {"0":false,"1":true,"2":true,"3":false and so on; the
    // closing brace is added when the attribute is set.
    for (size_t i = 0; i < kNumParameters; ++i)
        text << (i > 0 ? "," : "") << "\"" << String (i) << "\":" << (stored[i] ? "true" : "false");
    processor->pluginState.getXml().setAttribute ("ParameterLockStates", text + "}");

    // Opening the editor is no change of the user's: the host's project stays saved.
    editor_test::HostStateReports reports (*processor);
    auto& e = makeEditor();
    // A report may be posted as a message, so the queue is run before the count of 0 is taken as
    // proof.
    qvr_test::dispatchPendingMessages();
    EXPECT_EQ (reports.count, 0);

    const auto accepted = flags (c.accepted);
    for (size_t i = 0; i < kNumParameters; ++i)
        EXPECT_EQ (e.getControls()[i]->getPainter()->dataMover.staging.locked, accepted[i] ? 1 : 0) << "parameter " << i;
    // The stored list itself is corrected: 0, 1 and 17 go in, and 1 and 17 are read back.
    EXPECT_EQ (readParameterLockStates (processor->pluginState), accepted);
}

// Master On/Off (0) and the momentary Reset Meters (15) take no lock.
INSTANTIATE_TEST_SUITE_P (Editor, LockRule,
                          ::testing::Values (LockCase { "only locks the controls take", { 1, 2, 9, 17 }, { 1, 2, 9, 17 } },
                                             LockCase { "Master On/Off locked", { 0, 1, 17 }, { 1, 17 } },
                                             LockCase { "Reset Meters locked", { 9, 15 }, { 9 } },
                                             LockCase { "nothing but refused locks", { 0, 15 }, {} }));

TEST_F (EditorTest, BrokenLockStatesUnlockFromTheFirstBadMemberOn)
{
    // Member 1 is a string: reading stops there, so member 2 is never seen.
    processor->pluginState.getXml().setAttribute ("ParameterLockStates", R"({"0":false,"1":"yes","2":true})");
    auto& e = makeEditor();
    // If only the bad member were skipped, parameter 2 would show as locked.
    for (size_t i = 0; i < kNumParameters; ++i)
        EXPECT_EQ (e.getControls()[i]->getPainter()->dataMover.staging.locked, 0) << "parameter " << i;
}

//==============================================================================
TEST_F (EditorTest, GpuModeFollowsThePreference)
{
    for (int pref : { 0, 1 })
    {
        auto prefs = editor_test::testPreferences();
        prefs.gpuAcceleration = pref;
        editor_test::storePreferences (prefs);
        // The mode has the same number as the preference, and each value gets its own editor.
        EXPECT_EQ (makeEditor().getGpuMode(), pref);
        editor.reset();
    }
}

TEST_F (EditorTest, TheModalViewerAndFocusRingWaitOnTopOfTheTree)
{
    auto& e = makeEditor();
    auto& root = e.getRootLayer();
    ASSERT_EQ (e.getNumChildComponents(), 1);
    EXPECT_EQ (e.getChildComponent (0), &root);
    // Guards the two index calculations below, which count back from the last child.
    ASSERT_GE (root.getNumChildComponents(), 2);
    // JUCE paints children in index order, so the last one is on top: the modal viewer covers the
    // focus ring, which covers the rest.
    EXPECT_EQ (root.getChildComponent (root.getNumChildComponents() - 1), &e.getModalViewer());
    EXPECT_EQ (root.getChildComponent (root.getNumChildComponents() - 2), &e.getFocusRingParent());
    EXPECT_FALSE (e.getModalViewer().isVisible());
    EXPECT_TRUE (e.getModalViewer().getWantsKeyboardFocus());
    EXPECT_FALSE (e.getModalViewer().isOpen());

    // The layers ignore clicks themselves and let their children take them.
    for (Component* layer : { static_cast<Component*> (&root), static_cast<Component*> (&e.getMainLayer()),
                              static_cast<Component*> (&e.getSideLayer()), static_cast<Component*> (&e.getAdvancedLayer()),
                              static_cast<Component*> (&e.getBottomLayer()) })
    {
        // Both start as the opposite of what is expected, so the checks pass only if the layer has
        // really filled them in.
        bool self = true, children = false;
        layer->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_TRUE (children);
    }
}
} // namespace
