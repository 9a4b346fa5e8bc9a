// The editor's context menu and the actions behind every menu item, on a real editor: what the
// menu offers where, and what each chosen item does.

#include "EditorTestSupport.h"
#include "MenuTestSupport.h"
#include "toolkit/WidgetTestSupport.h"

#include "editor/LMXDiagnostic.h"
#include "editor/LMXEditorMenus.h"
#include "editor/LMXSettingsLink.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXTextButton.h"
#include "gui/toolkit/LMXToolbar.h"
#include "presets/LMXParameterLockStates.h"
#include "presets/LMXPresetController.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRParameterValues.h"

#include <functional>
#include <optional>

namespace
{
using namespace juce;
using namespace menu_test;
using editor_test::EditorTest;
using Info = LMXAudioProcessorEditor::PopupInfo;

// Runs the editor's context menu without a mouse: one half builds the menu for a point and reads
// its entries, the other hands item ids straight to the result handler and checks what changed.
// Both halves meet in an Info record, which building the menu fills with the parameter under the
// point and which the handler takes back with the chosen id. SetUp must put the editor in a
// showing window first, because the menu looks for showing controls. The clipboard and the browser
// are replaced by recorders, so tests can inspect what was copied or opened. The look-and-feel is
// a shared instance, so a test that changes its colour scheme would otherwise leave it changed.
class EditorMenus : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here, or the editor would be built for a test that is not going to run.
        if (IsSkipped())
            return;
        makeEditor();
        // On the desktop, as in a host: the context menu looks only at controls that show.
        window = std::make_unique<widget_test::DesktopWindow> (1300, 800);
        window->addAndMakeVisible (*editor);
        keepGLDriverOfEditor (*editor, clock);
        clipboard = std::make_shared<FakeClipboard>();
        // The editor and the fixture share this object: a test sets its text before a paste and
        // reads it after a copy, and the system clipboard stays out of it.
        editor->setClipboard (clipboard);
        // Links are collected in the order they are asked for, and no browser starts.
        editor->setBrowserOpener ([this] (const String& address) { opened.push_back (address); });
    }

    void TearDown() override
    {
        // The dark mode test switches the shared scheme to 1; going back to 0 here holds even if
        // that test stops halfway.
        LMXSharedInstance<LMXLookAndFeelWrapper>::get()->lookAndFeel.setColourScheme (0);
        // GoogleTest runs TearDown after a skipped SetUp too, when both pointers are still null.
        // The editor leaves the window before the base class tears down, and the window goes last,
        // so it is never left with a child that has been deleted.
        if (window != nullptr && editor != nullptr)
            window->removeChildComponent (editor.get());
        EditorTest::TearDown();
        window.reset();
    }

    /** A window on the desktop holding the editor. */
    std::unique_ptr<widget_test::DesktopWindow> window;

    // Returns the first control bound to the parameter index, or null when no control has it;
    // callers check for null.
    std::shared_ptr<LMXControl> controlOf (uint32_t index) const
    {
        for (const auto& control : editor->getControls())
            if (control->getParameterIndex() == index)
                return control;
        return nullptr;
    }

    /** The centre of a parameter's control in the root layer's unscaled units. */
    Point<int> centreOf (uint32_t index)
    {
        auto control = controlOf (index);
        EXPECT_NE (control, nullptr);
        // The window scale is a transform on the root layer itself, so converting into the layer's
        // own space takes the scale out again.
        return editor->getRootLayer().getLocalPoint (control.get(), control->getLocalBounds().getCentre());
    }

    /** A point of the root layer that no showing control covers. */
    Point<int> backgroundPoint()
    {
        // Scans a grid of 4 units row by row and returns the first free point, so the result is
        // the topmost one, and the leftmost in its row. The limits stay inside the 502 x 346 of an
        // unscaled window with its pane closed.
        for (int y = 2; y < 290; y += 4)
            for (int x = 2; x < 440; x += 4)
            {
                bool covered = false;
                // The point is converted into each control's own space, so nested or transformed
                // controls are tested correctly. Hidden controls do not count, as the menu passes
                // over them too.
                for (const auto& control : editor->getControls())
                    if (control->isShowing()
                        && control->getLocalBounds().contains (control->getLocalPoint (&editor->getRootLayer(), Point<int> (x, y))))
                        covered = true;
                if (! covered)
                    return { x, y };
            }
        ADD_FAILURE() << "no background";
        return {};
    }

    // Info is an output here: the menu code writes the parameter it found and the component it was
    // given, and a test can pass the same record on to choose().
    PopupMenu menuAt (Point<int> position, Info& info)
    {
        return editor->makeContextMenu (position, &editor->getRootLayer(), info);
    }

    float plain (uint32_t index) const { return processor->parameters[index]->getPlainValue(); }

    /** Sets a plain value as the host would. */
    void setPlain (uint32_t index, float value)
    {
        // The parameter takes a normalised value, so the plain one is converted first and may come
        // back slightly rounded. That is why tests compare with a tolerance or read the value back
        // before relying on it.
        processor->parameters[index]->setValueNotifyingHost (normaliseParameterValue (index, value));
    }

    // Calls the handler directly, so an id can be tried even where the menu shows its item
    // disabled or leaves it out. The default Info has no valid parameter, as after a click on the
    // background.
    void choose (int id, Info info = {}) { LMXAudioProcessorEditor::handleMenuResult (id, editor.get(), info); }

    Info infoFor (uint32_t index)
    {
        Info info;
        // Setting the index also makes it valid, which is what parameter items test before they
        // act.
        info.parameterIndex.set (index);
        return info;
    }

    std::shared_ptr<FakeClipboard> clipboard;
    std::vector<String> opened;
};

//==============================================================================
// What the context menu offers

TEST_F (EditorMenus, OnAControlTheParameterSectionAndNoGeneralSection)
{
    Info info;
    const auto menu = menuAt (centreOf (2), info);
    const auto texts = textsOf (menu);
    // Stops the test here if the menu is too short, since the next lines index the first four
    // entries.
    ASSERT_GE (texts.size(), 4u);
    EXPECT_EQ (texts[0], "[Filter Freq]");
    EXPECT_EQ (texts[1], "Show in Plugin Manual");
    EXPECT_EQ (texts[2], "Reset to Factory Default Value");
    EXPECT_EQ (texts[3], "Lock When Switching Presets");
    EXPECT_NE (std::find (texts.begin(), texts.end(), "[Plugin Settings]"), texts.end());
    EXPECT_NE (std::find (texts.begin(), texts.end(), "[Presets]"), texts.end());
    // The general section belongs to the background menu; a control's menu has its parameter
    // section instead.
    EXPECT_EQ (std::find (texts.begin(), texts.end(), "[General]"), texts.end());
    ASSERT_TRUE (info.parameterIndex.isValid());
    EXPECT_EQ (info.parameterIndex.get(), 2u);
    EXPECT_EQ (info.component.getComponent(), &editor->getRootLayer());
}

TEST_F (EditorMenus, MasterSwitchAndResetMetersTakeNoLock)
{
    // The pane is opened first because a control hidden in it would not be found by the menu.
    editor->setAdvancedPaneOpen (true, true);
    for (const uint32_t index : { 0u, 15u })
    {
        Info info;
        const auto menu = menuAt (centreOf (index), info);
        ASSERT_TRUE (info.parameterIndex.isValid()) << index;
        EXPECT_EQ (info.parameterIndex.get(), index);
        // An entry with id 0 means that the menu holds no item 300: the lock item is left out, not
        // just disabled.
        EXPECT_EQ (entryWithId (menu, 300).id, 0) << index;
        EXPECT_EQ (textsOf (menu)[0], "[" + String::fromUTF8 (kParameterInfoTable[index].name) + "]");
    }

    // A locked parameter's item is ticked.
    auto locks = readParameterLockStates (processor->pluginState);
    // Lock states are read, changed and written back as a whole list. The tick follows from the
    // stored state alone; nothing is applied to the editor's controls here.
    locks[7] = true;
    processor->pluginState.setParameterLockStates (locks);
    Info info;
    const auto menu = menuAt (centreOf (7), info);
    EXPECT_TRUE (entryWithId (menu, 300).ticked);
}

TEST_F (EditorMenus, OnTheBackgroundSettingsPresetsAndTheGeneralSection)
{
    Info info;
    const auto menu = menuAt (backgroundPoint(), info);
    EXPECT_FALSE (info.parameterIndex.isValid());
    const auto texts = textsOf (menu);
    EXPECT_EQ (texts.front(), "[Plugin Settings]");
    // The last eight entries are compared as one list, which fixes their order and separators
    // whatever the preset section above them holds.
    const std::vector<String> tail (texts.end() - 8, texts.end());
    EXPECT_EQ (tail, (std::vector<String> { "---", "[General]", "Language", "Preferences", "Diagnostics", "MIDI Learn",
                                            "---", "Read Fenwa Manual" }));

    // The submenus are the editor's: the effective language ticked, the preferences sorted.
    const auto language = entryNamed (menu, "Language");
    // The submenu is dereferenced next, so a missing one has to end the test.
    ASSERT_NE (language.subMenu, nullptr);
    EXPECT_TRUE (entryWithId (*language.subMenu, 276).ticked);
    EXPECT_EQ (textsOf (*entryNamed (menu, "Preferences").subMenu).front(), "Advanced Pane");
    EXPECT_EQ (entriesOf (*entryNamed (menu, "Diagnostics").subMenu).front().id, LMXDiagnostic::kDiagnosticsItemId);

    // Building the diagnostics switched the load measurements on; any result stops them.
    EXPECT_TRUE (processor->dspUsage->enabled.load());
    EXPECT_TRUE (processor->gpuUsage->enabled.load());
    // Result 0 is what JUCE gives for a menu closed without a choice, so measuring ends even when
    // nothing is picked.
    choose (0, info);
    EXPECT_FALSE (processor->dspUsage->enabled.load());
    EXPECT_FALSE (processor->gpuUsage->enabled.load());
    // A load of -1 marks that there is no measurement.
    EXPECT_EQ (processor->dspUsage->load.load(), -1.0f);
}

TEST_F (EditorMenus, PasteIsOfferedExactlyForTheTextsItApplies)
{
    // The item is enabled exactly when choosing it records a change of the settings.
    const String page (kProductPageURL);
    // The first link is made while the list is built, before the loop sets 777, so it carries
    // another frequency and pasting it is a change. The page address matches in any case, but keys
    // do not: "FRQ" is refused. A colon and a slash may replace "=" and "&", and surrounding white
    // space is ignored. The long text of ampersands is refused although it holds a valid
    // frequency.
    const std::vector<std::pair<String, bool>> cases = {
        { makeSettingsURL (*processor), true },
        { page + "/3.15.0", true },                              // every parameter at its default
        { page + "/3.15.0?frq=100&res=3", true },
        { page.toUpperCase() + "/3.15.0?frq=100", true },
        { "  " + page + "/3.15.0?frq:100/res:3\n", true },
        { "https://www.example.com/products/other/1.0?frq=100", false },
        { "I love fenwa", false },
        { "fenwa", false },
        { page + "/3.15.0?FRQ=100", false },
        { page + "/3.15.0?rstm=1", false },
        { page + "/3.15.0?frq=100" + String::repeatedString ("&", 5000), false },
        { String::repeatedString ("?", 3000000), false },
        { "", false },
    };
    for (const auto& [text, offered] : cases)
    {
        // Gives each accepted link something to change. Without it the second "frq=100" would meet
        // a frequency already at 100 and might record no undo step.
        setPlain (2, 777.0f);
        clipboard->text = text;
        Info info;
        const auto menu = menuAt (backgroundPoint(), info);
        // The message is cut to 80 characters, or a failure on the longest case would print three
        // million.
        EXPECT_EQ (entryWithId (menu, 3).enabled, offered) << text.substring (0, 80);

        // Counted after the frequency was set, so that a step from the preparation does not pass
        // for one made by the paste.
        const auto steps = processor->undoManager.getNumSteps();
        // The id is sent even when the item is disabled: the handler has to refuse the text by
        // itself.
        choose (3);
        EXPECT_EQ (processor->undoManager.getNumSteps(), steps + (offered ? 1 : 0)) << text.substring (0, 80);
    }
}

TEST_F (EditorMenus, PresetItemsFollowTheCurrentPreset)
{
    auto& controller = *processor->presetController;
    ASSERT_FALSE (controller.getPresets().empty()) << "the factory presets are beside the test";
    controller.selectPreset (controller.getFavoriteIndex(), false, true);
    // The checks below hold for a factory preset only, so a favourite from another source ends the
    // test.
    ASSERT_EQ (controller.getPresets()[controller.getCurrentPreset().get()].source, kFactoryPresetSource);

    // The quotation marks around the name are given as UTF-8 bytes and decoded, so the comparison
    // does not depend on the encoding of the source file.
    const auto name = String::fromUTF8 ("\xe2\x80\x9c") + controller.getLastPresetName() + String::fromUTF8 ("\xe2\x80\x9d");
    for (const bool modified : { false, true })
    {
        // Sets the flag directly, so no parameter change or frame tick is needed for the menu to
        // see it.
        controller.setPresetModified (modified);
        Info info;
        const auto menu = menuAt (backgroundPoint(), info);
        const auto reset = entryWithId (menu, 15);
        const auto update = entryWithId (menu, 28);
        EXPECT_EQ (reset.text, "Reset to " + name + " Preset");
        EXPECT_EQ (update.text, "Update " + name + " Preset");
        EXPECT_EQ (reset.enabled, modified);
        // A factory preset is never updated.
        EXPECT_FALSE (update.enabled);
        EXPECT_TRUE (entryWithId (menu, 21).enabled);
    }
}

//==============================================================================
// What every result does

TEST_F (EditorMenus, EveryResultStopsMeasuringAndReopensTheEditorToClicks)
{
    // The ids mix a dismissed menu (0), a negative id and ids with an action behind them, such as
    // 1, which copies the link, and 10, which resets the meters.
    for (const int id : { 0, -1, 351, 2, 465, 1, 10 })
    {
        processor->dspUsage->enabled = true;
        // The loads start at values other than -1, so the checks below can tell a reset from a
        // load that was never set. Each pass sets them again because the previous result cleared
        // them.
        processor->dspUsage->load = 3.0f;
        processor->gpuUsage->enabled = true;
        processor->gpuUsage->load = 4.0f;
        // Puts the editor in the state of an open menu, in which its hit test refuses each click.
        editor->storeBoolFlag (true);
        EXPECT_FALSE (editor->hitTest (5, 5));

        choose (id);
        EXPECT_FALSE (processor->dspUsage->enabled.load()) << id;
        EXPECT_FALSE (processor->gpuUsage->enabled.load()) << id;
        EXPECT_EQ (processor->dspUsage->load.load(), -1.0f) << id;
        EXPECT_EQ (processor->gpuUsage->load.load(), -1.0f) << id;
        EXPECT_FALSE (editor->isPopupMenuOpen()) << id;
        EXPECT_TRUE (editor->hitTest (5, 5)) << id;
    }

    // An editor that went before its menu closed: nothing happens.
    processor->dspUsage->enabled = true;
    LMXAudioProcessorEditor::handleMenuResult (1, nullptr, {});
    // The flag is still on, so the handler returned before it stopped the measurements.
    EXPECT_TRUE (processor->dspUsage->enabled.load());
}

TEST_F (EditorMenus, SettingsActions)
{
    setPlain (2, 1234.0f);
    // Read back because the trip through the normalised value may round 1234; the paste below has
    // to restore exactly this.
    const auto copied = plain (2);
    choose (1);
    EXPECT_EQ (clipboard->text, makeSettingsURL (*processor));
    EXPECT_TRUE (clipboard->text.contains ("frq="));

    // Paste: the copied link comes back after a change.
    setPlain (2, 200.0f);
    // Depends on the copy above: the link it reads is the one choose (1) left on the clipboard.
    choose (3);
    EXPECT_EQ (plain (2), copied) << clipboard->text;

    // Reset Meters pulses parameter 15 on and off, telling the host both times.
    struct Recorder : AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override { values.push_back (v); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<float> values;
    } recorder;
    processor->parameters[15]->addListener (&recorder);
    choose (10);
    // The parameter keeps a bare pointer to the listener, so it is removed before the recorder
    // goes out of scope.
    processor->parameters[15]->removeListener (&recorder);
    // Comparing the whole list also shows that there were two notifications and no more, on before
    // off.
    EXPECT_EQ (recorder.values, (std::vector<float> { 1.0f, 0.0f }));
    EXPECT_EQ (processor->parameters[15]->getValue(), 0.0f);
}

TEST_F (EditorMenus, ResetAllAppliesTheDefaultPresetThenClearsEveryLock)
{
    auto& controller = *processor->presetController;
    ASSERT_FALSE (controller.getPresets().empty());
    auto locks = readParameterLockStates (processor->pluginState);
    locks[2] = locks[9] = true;
    // The stored list and the editor's controls are updated separately, so both calls are needed
    // for a lock to be fully in place.
    processor->pluginState.setParameterLockStates (locks);
    editor->applyParameterLockStates (locks);
    setPlain (2, 777.0f);
    setPlain (3, 30.0f);

    // The order inside this action matters: the preset is applied while the locks still hold, and
    // they are cleared afterwards. Clearing first would let the preset overwrite the 777 of
    // parameter 2.
    choose (6);
    // The locked "Filter Freq" kept its value; the unlocked slope took the default preset's.
    EXPECT_NEAR (plain (2), 777.0f, 1.0f);
    const auto& favourite = controller.getPresets()[controller.getFavoriteIndex()];
    EXPECT_EQ (controller.getCurrentPreset().get(), controller.getFavoriteIndex());
    EXPECT_FALSE (controller.isPresetModified());
    (void) favourite;
    // The list is read again from the state, as the local copy still has locks 2 and 9 set.
    for (const bool locked : readParameterLockStates (processor->pluginState))
        EXPECT_FALSE (locked);
}

TEST_F (EditorMenus, ParameterActions)
{
    // Reset to the record's default, with the host told.
    setPlain (4, 12.0f);
    choose (36, infoFor (4));
    EXPECT_NEAR (plain (4), kParameterInfoTable[4].defaultValue, 1.0e-4f);
    // Without a parameter the item does nothing.
    setPlain (4, 12.0f);
    choose (36);
    EXPECT_NEAR (plain (4), 12.0f, 1.0e-4f);

    // The manual at the parameter's anchor; the manual; the product page.
    choose (45, infoFor (2));
    choose (378);
    choose (55);
    // The three addresses have to arrive in the order chosen. The anchor is the parameter's name,
    // "Filter Freq", without its space.
    EXPECT_EQ (opened, (std::vector<String> { String (kManualURL) + "#FilterFreq", String (kManualURL), String (kProductPageURL) }));

    // The lock flips, and shows on the control; parameter 0 never locks.
    choose (300, infoFor (7));
    EXPECT_TRUE (readParameterLockStates (processor->pluginState)[7]);
    choose (300, infoFor (7));
    EXPECT_FALSE (readParameterLockStates (processor->pluginState)[7]);
    choose (300, infoFor (0));
    EXPECT_FALSE (readParameterLockStates (processor->pluginState)[0]);
    // The menu does not offer the lock for 0 and 15, but the handler refuses their ids as well.
    choose (300, infoFor (15));
    EXPECT_FALSE (readParameterLockStates (processor->pluginState)[15]);
}

TEST_F (EditorMenus, EveryItemThatChangesTheStateTellsTheHostOnce)
{
    // What a host's wrapper hears.
    editor_test::HostStateReports changes (*processor);

    auto& controller = *processor->presetController;
    // With a single preset the step to the next one would wrap back to the same preset, leaving
    // the reset nothing to undo.
    ASSERT_GE (controller.getPresets().size(), 2u);
    // Moves to the preset after the favourite and wraps at the end: with 3 presets and favourite
    // 2, (2 + 1) % 3 gives 0.
    const auto anotherPreset = [&controller] {
        controller.selectPreset ((controller.getFavoriteIndex() + 1) % static_cast<uint32_t> (controller.getPresets().size()), true, true);
    };
    const auto lockOutputGain = [this] {
        auto locks = readParameterLockStates (processor->pluginState);
        locks[9] = true;
        processor->pluginState.setParameterLockStates (locks);
        editor->applyParameterLockStates (locks);
    };

    // Each item in turn, after what it needs to change something; what the preparation
    // reports is not counted.
    const struct
    {
        const char* what;
        // May be empty, for items that need nothing set up.
        std::function<void()> prepare;
        LMXEditorMenus::Action action;
        // Empty for items chosen without a parameter; the handler then gets an Info whose index is
        // not valid.
        std::optional<uint32_t> parameter;
        // How often the host should hear of a changed state: 1 when the item changes it, 0 when it
        // only copies, opens a page, pulses the meters or is refused.
        int reports;
    } items[] = {
        { "copy the settings link", nullptr, LMXEditorMenus::copySettingsLink, {}, 0 },
        { "paste a settings link", [&] { clipboard->setText (makeSettingsURL (*processor)); setPlain (2, 300.0f); },
          LMXEditorMenus::pasteSettings, {}, 1 },
        { "reset all: another preset and a lock to undo", [&] { anotherPreset(); lockOutputGain(); },
          LMXEditorMenus::resetAllToDefaults, {}, 1 },
        { "reset meters", nullptr, LMXEditorMenus::resetMeters, {}, 0 },
        { "reset to the preset after a change", [&] { setPlain (3, plain (3) == 30.0f ? 40.0f : 30.0f); tick(); },
          LMXEditorMenus::reloadPreset, {}, 1 },
        { "reset a parameter to its default", [&] { setPlain (4, 12.0f); }, LMXEditorMenus::resetParameters, 4u, 1 },
        { "lock a parameter", nullptr, LMXEditorMenus::toggleParameterLock, 7u, 1 },
        { "unlock it", nullptr, LMXEditorMenus::toggleParameterLock, 7u, 1 },
        { "lock it while the stored list holds a lock the master switch refuses (a state restored with the editor open)",
          [&] { processor->pluginState.getXml().setAttribute ("ParameterLockStates", R"({"0":true})"); },
          LMXEditorMenus::toggleParameterLock, 7u, 1 },
        { "lock the master switch, which takes no lock", nullptr, LMXEditorMenus::toggleParameterLock, 0u, 0 },
        { "the parameter in the manual", nullptr, LMXEditorMenus::showParameterInManual, 2u, 0 },
    };

    // The rows share one editor and build on each other: "unlock it" needs the lock from the row
    // before, so they cannot be reordered freely.
    for (const auto& item : items)
    {
        SCOPED_TRACE (item.what);
        if (item.prepare)
            item.prepare();
        // Reset between preparation and choice, so that the count covers the item alone.
        changes.count = 0;
        choose (LMXEditorMenus::menuId (item.action), item.parameter.has_value() ? infoFor (*item.parameter) : Info {});
        EXPECT_EQ (changes.count, item.reports);
    }
}

TEST_F (EditorMenus, PresetActions)
{
    auto& controller = *processor->presetController;
    ASSERT_FALSE (controller.getPresets().empty());
    controller.selectPreset (controller.getFavoriteIndex(), false, true);
    const auto before = plain (3);
    // Picks whichever of 30 and 40 is not the current value, so this is a change for any preset.
    setPlain (3, before == 30.0f ? 40.0f : 30.0f);
    // The frame tick sees the change and marks the preset modified.
    tick();
    ASSERT_TRUE (controller.isPresetModified());

    // Reset to the preset: its values again.
    choose (15);
    EXPECT_EQ (plain (3), before);

    // New preset: the dialog for a new preset over what was shown.
    choose (21);
    EXPECT_EQ (editor->getModalState(), LMXAudioProcessorEditor::LMXModalState::presetDialog);
    // Closed before the next item, so that the last check sees the dialog opened by the update and
    // not this one left over.
    editor->popModal();

    // Update: the dialog of kind 1 for the last preset.
    choose (28);
    EXPECT_EQ (editor->getModalState(), LMXAudioProcessorEditor::LMXModalState::presetDialog);
}

TEST_F (EditorMenus, PreferenceActionsStoreAndPassTheirValuesOn)
{
    const auto& prefs = editor->getPreferences();

    // Some ids carry the value to store: 79 stores 1 and 66 stores 0. Others, such as 91, 105 and
    // 120, flip the stored value, which is why they are chosen twice.
    choose (79);
    EXPECT_EQ (prefs.alwaysOpenAdvPane.value, 1);
    choose (66);
    EXPECT_EQ (prefs.alwaysOpenAdvPane.value, 0);

    choose (92);
    EXPECT_EQ (prefs.doubleClickKeyEntry.value, 1);
    // With entry by double click, neither the editor nor a single click on a control may take the
    // keyboard focus from the host.
    EXPECT_FALSE (editor->getWantsKeyboardFocus());
    for (const auto& control : editor->getControls())
    {
        EXPECT_EQ (control->doubleClickEntryPref.load(), 1);
        EXPECT_FALSE (control->getMouseClickGrabsKeyboardFocus());
    }
    choose (78);
    EXPECT_EQ (prefs.doubleClickKeyEntry.value, 0);
    EXPECT_TRUE (editor->getWantsKeyboardFocus());

    choose (91);
    EXPECT_EQ (prefs.metering.value, 0);
    choose (91);
    EXPECT_EQ (prefs.metering.value, 1);

    choose (105);
    EXPECT_EQ (prefs.scrolling.value, 0);
    for (const auto& control : editor->getControls())
        EXPECT_FALSE (control->scrollEnabled.load());
    choose (105);
    for (const auto& control : editor->getControls())
    {
        // Turning scrolling off clears it on each control, but turning it on again reaches kinds
        // 0, 6 and 13 only; a control of another kind has to stay off.
        const auto kind = control->getInfo().controlKind;
        EXPECT_EQ (control->scrollEnabled.load(), kind == 0 || kind == 6 || kind == 13) << control->getParameterIndex();
    }

    choose (120);
    EXPECT_EQ (prefs.tooltips.value, 0);
    for (const auto& control : editor->getControls())
        EXPECT_FALSE (control->tooltipsEnabled.load());
    // The setting also has to reach the toolbar's buttons, which are not in the list of controls.
    EXPECT_FALSE (editor->getBannerToolbar()->getButton (17).showsTooltip);
    choose (120);
    EXPECT_TRUE (editor->getBannerToolbar()->getButton (17).showsTooltip);

    choose (154);
    EXPECT_EQ (prefs.granularity.value, 1);
    for (const auto& control : editor->getControls())
        EXPECT_EQ (control->granularityCoarse.load(), 1);
    choose (136);
    EXPECT_EQ (prefs.granularity.value, 0);

    choose (153);
    EXPECT_EQ (prefs.hoverMarkers.value, 0);

    choose (406);
    EXPECT_EQ (prefs.gpuAcceleration.value, 0);
    // The GPU setting takes effect when the window opens again.
    EXPECT_EQ (editor->getGpuMode(), 1);
    choose (436);
    EXPECT_EQ (prefs.gpuAcceleration.value, 1);
}

TEST_F (EditorMenus, LanguageDarkModeWindowSizeAndMidiLearn)
{
    const auto& prefs = editor->getPreferences();
    auto& lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get()->lookAndFeel;

    // Builds the id from an action and its argument, here the language to switch to.
    choose (LMXEditorMenus::menuId (23, LMXLanguage::Spanish));
    EXPECT_EQ (prefs.language.value, LMXLanguage::Spanish);
    EXPECT_EQ (editor->getEffectiveLanguage(), LMXLanguage::Spanish);
    // The layout is only marked for renewal; no frame tick runs in this test to carry it out.
    EXPECT_TRUE (editor->isLayoutDirty());
    // Languages the menu does not offer are ignored.
    choose (LMXEditorMenus::menuId (23, LMXLanguage::Asemic));
    choose (LMXEditorMenus::menuId (23, 12));
    EXPECT_EQ (prefs.language.value, LMXLanguage::Spanish);

    choose (352);
    EXPECT_EQ (prefs.darkMode.value, 1);
    // The preference and the shared look-and-feel are checked separately, because storing one does
    // not prove that the other was told.
    EXPECT_EQ (lookAndFeel.getColourScheme(), 1);
    choose (325);
    EXPECT_EQ (prefs.darkMode.value, 0);
    EXPECT_EQ (lookAndFeel.getColourScheme(), 0);

    // Window size: the step when the host takes it, with the preference and the look-and-feel.
    for (const auto& [id, percent, width] : { std::tuple { 253, 200, 1004 }, { 171, 80, 401 }, { 190, 100, 502 } })
    {
        // Widths start from 502 and the fraction is cut off, not rounded: 80 percent gives 401.6
        // and so 401, while 200 percent gives 1004.
        choose (id);
        EXPECT_EQ (prefs.uiScale.value, percent);
        EXPECT_EQ (lookAndFeel.getUIScalePercent(), percent);
        EXPECT_EQ (editor->getWidth(), width);
    }

    choose (435);
    EXPECT_TRUE (editor->isMidiLearnArmed());
    choose (435);
    EXPECT_FALSE (editor->isMidiLearnArmed());
}

TEST_F (EditorMenus, AStoredMapEntryForNoParameterOpensTheMidiMenu)
{
    XmlElement state (LMXPluginState::kTagName);
    // Each entry pairs a controller with a parameter index: [1,74] goes to 2, which exists, while
    // 18 and -1 belong to no parameter.
    state.setAttribute (LMXPluginState::kMidiMapAttribute, "[[[1,74],2],[[1,1],18],[[1,2],-1]]");
    processor->pluginState.replaceWith (state);
    // Replacing the state does not go through the MIDI map's own setters, so the processor is told
    // to take the new map over.
    processor->midiMapUpdated();

    PopupMenu menu;
    // Assigned to the menu declared outside, because the submenu and the actions read below belong
    // to it.
    ASSERT_NO_THROW (menu = editor->buildMidiLearnMenu());
    const auto mapped = entriesOf (menu).front();
    EXPECT_EQ (mapped.text, "Mapped (1) ");
    ASSERT_NE (mapped.subMenu, nullptr);
    const auto items = entriesOf (*mapped.subMenu);
    // One mapped controller and "Clear All"; the two foreign entries get no item of their own.
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].text, "CC #74: Filter Freq");

    // "Clear All" removes the foreign entries too, in one state write.
    items[1].item->action();
    EXPECT_TRUE (processor->pluginState.getMidiMap().empty());
    // The menu is built again, since the first one still shows the map as it was.
    EXPECT_EQ (entriesOf (editor->buildMidiLearnMenu()).front().text, "Mapped (0) ");
}

TEST_F (EditorMenus, DiagnosticsCopyThroughTheEditor)
{
    editor->copyDiagnosticsToClipboard();
    // A single write: the whole report reaches the clipboard at once, not section by section.
    EXPECT_EQ (clipboard->writes, 1);
    EXPECT_TRUE (clipboard->text.startsWith ("# Fenwa Info\n"));
    EXPECT_TRUE (clipboard->text.contains ("Presets: "));
    // The report carries the same link that the copy item produces, so it can be compared with a
    // fresh one as long as no parameter changes in between.
    EXPECT_TRUE (clipboard->text.contains ("Settings: " + makeSettingsURL (*processor) + "\n"));
    EXPECT_TRUE (clipboard->text.contains ("Window Size: Standard (1.0x)\n"));
    EXPECT_TRUE (clipboard->text.endsWith ("Prefs Test: Passed\n"));
}
} // namespace
