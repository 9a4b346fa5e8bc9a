// The editor's actions on a real editor over a real processor with the factory presets: the
// toolbar, task-button and A/B actions, the modal layer, the Tab order and the focus callbacks,
// MIDI learn (also an editor closed while armed), a pasted settings link, and screenshots of
// MIDI learn armed, each modal level and a pasted link in both themes.

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <unistd.h>

#include "EditorTestSupport.h"
#include "e2e/XDriver.h"

#include "ActionsTestSupport.h"
#include "MenuTestSupport.h"
#include "editor/LMXDiagnostic.h"
#include "editor/LMXGLWindow.h"
#include "editor/LMXSettingsLink.h"
#include "gui/presets/LMXPresetModal.h"
#include "gui/presets/LMXPresetView.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXTaskButtons.h"
#include "gui/toolkit/LMXToolbar.h"
#include "presets/LMXPresetController.h"
#include "product/QVRProductConstants.h"

#include "support/Screenshot.h"

namespace
{
using namespace juce;
using State = LMXAudioProcessorEditor::LMXModalState;

// These numbers index processor->parameters and are also what control() matches against
// getParameterIndex(). The gaps are parameters without a name here; the link test, for instance,
// reads number 7 directly.
enum : uint32_t
{
    kPower = 0, kType = 1, kFreq = 2, kRes = 4, kMasterMix = 10, kAuto = 11, kHQ = 13, kInTrim = 16, kOutTrim = 17
};

// Keeps the last copied text in memory, so a test can read it back and the desktop's own clipboard
// is never touched by an editor that open() made.
struct FakeClipboard : LMXClipboard
{
    String getText() override { return text; }
    void setText (const String& t) override { text = t; }
    String text;
};

// The tests call the editor's handlers directly instead of clicking buttons. open() is enough
// where no window is needed; show() puts the editor on the desktop for tests of focus, menus and
// screenshots.
class EditorActions : public editor_test::EditorTest
{
protected:
    void SetUp() override
    {
        // The presets a test saves go to a folder of its own.
        home = std::make_unique<actions_test::ScopedTemporaryHome>();
        // The base set-up runs after the temporary home exists, and TearDown drops that home after
        // the base tear-down, so whatever the base creates and destroys does so inside the
        // temporary home.
        EditorTest::SetUp();
    }

    void TearDown() override
    {
        // A test may have reset the editor already, hence the null check. The window goes before
        // the base class tears down, and the call does no harm to an editor that was never put on
        // the desktop.
        if (editor != nullptr)
            editor->removeFromDesktop();
        EditorTest::TearDown();
        home.reset();
    }

    LMXAudioProcessorEditor& open (int theme = 0, bool paneOpen = true, int windowPercent = 100)
    {
        // The preferences are stored before makeEditor() because the new editor takes its theme,
        // pane and scale from the store. Changing prefs after that line would not reach the
        // editor.
        auto prefs = editor_test::testPreferences();
        prefs.darkMode = theme;
        prefs.alwaysOpenAdvPane = paneOpen ? 1 : 0;
        prefs.uiScale = windowPercent;
        editor_test::storePreferences (prefs);
        // Both pane attributes are cleared from the plug-in's state, so that what an earlier
        // editor of the same processor recorded there does not decide the pane instead of the
        // paneOpen argument.
        processor->pluginState.getXml().removeAttribute ("AdvancedPaneOpen");
        processor->pluginState.getXml().removeAttribute ("AdvancedPaneIsOpen");

        auto& e = makeEditor();
        e.setClipboard (clipboard);
        // Addresses are collected in the order they are asked for, and no browser starts. The
        // lambda holds this fixture, so it must not outlive it.
        e.setBrowserOpener ([this] (const String& url) { opened.push_back (url); });
        return e;
    }

    /** The editor in a window of its own at the screen's top-left corner. */
    LMXAudioProcessorEditor& show (int theme = 0, bool paneOpen = true)
    {
        // The editor must be on the desktop and visible before a test can focus a control, open a
        // menu at a real position or grab pixels. At (0, 0) editor and screen coordinates agree.
        auto& e = open (theme, paneOpen);
        e.setTopLeftPosition (0, 0);
        e.addToDesktop (0);
        e.setVisible (true);
        menu_test::keepGLDriverOfEditor (e, clock);
        return e;
    }

    /** The control takes the keyboard focus once JUCE has handled the window's focus
        (editor_test::focusTheWindow): JUCE gives no focus to a component of a window without the
        server's focus, and handling the server's focus event later, it gave the focus to the
        editor, the window's own component. */
    void focusControl (LMXAudioProcessorEditor& e, uint32_t index)
    {
        // A failed ASSERT returns from this helper only; the calling test runs on to its own
        // checks. The same holds for screenshot().
        ASSERT_TRUE (editor_test::focusTheWindow (e, clock)) << "JUCE never handled the window's focus";
        control (index).grabKeyboardFocus();
    }

    /** Frame ticks, each asking for a frame, until n more frames were drawn (a still editor
        draws none of its own accord). */
    bool framesRendered (int n)
    {
        // The target counts from the frames drawn so far: at 10 frames with n = 4 it waits for 14.
        // The result is false if waitUntil gives up first, so callers have to check it.
        const auto target = editor->getRenderedFrameCount() + n;
        return qvr_test::waitUntil ([&] {
            editor->requestFrame();
            tick();
            return editor->getRenderedFrameCount() >= target;
        });
    }

    // Reads the screen at the editor's bounds, not the editor's own drawing, so the editor needs a
    // window, and whatever lies over it is in the picture. The diagnostics test relies on that to
    // catch its menu.
    qvr_test::Pixels grab()
    {
        const auto area = editor->getScreenBounds();
        return x.grab ({ area.getX(), area.getY(), area.getWidth(), area.getHeight() });
    }

    void screenshot (const std::string& name, int theme)
    {
        // The graph starts a few frames after the editor and eases to new values: let it draw
        // some frames too, unless a dialog in the modal viewer covers it (it is not drawn then).
        const bool graphShows = ! editor->getModalViewer().isOpen();
        // This target is taken before the four editor frames below, so graph frames drawn during
        // those count towards the eight. From 20 the target is 28; if 4 come meanwhile, the second
        // wait needs only 4 more.
        const auto graphFrames = editor->getSketchFrameCount() + 8;
        ASSERT_TRUE (framesRendered (4)) << name;
        if (graphShows)
        {
            ASSERT_TRUE (qvr_test::waitUntil ([&] {
                editor->requestFrame();
                tick();
                return editor->getSketchFrameCount() >= graphFrames;
            })) << name;
        }
        const auto shot = grab();
        EXPECT_EQ (shot.width, editor->getWidth()) << name;
        // Theme 1 gives the suffix _dark and any other value _light, as in
        // editor_actions_modal_none_dark. An empty result from writeScreenshot counts as a failure
        // to write.
        EXPECT_FALSE (qvr_test::writeScreenshot ("editor_actions_" + name + (theme == 1 ? "_dark" : "_light"), shot).empty());
    }

    // Gives the value in the parameter's own unit, such as 1000 for the frequency, where
    // setValueNotifyingHost takes the host's 0 to 1. That is why edits in these tests go through
    // normaliseParameterValue first.
    float plain (uint32_t index) const { return processor->parameters[index]->getPlainValue(); }

    // Searches the current editor's controls for the parameter index. The reference belongs to
    // that editor, so it must not be kept across editor.reset() or another open().
    LMXControl& control (uint32_t index)
    {
        for (const auto& c : editor->getControls())
            if (c->getParameterIndex() == index)
                return *c;
        // An index without a control ends the test with an exception, which GoogleTest reports as
        // a failure, rather than handing back a null the caller would have to check.
        throw std::out_of_range ("no control");
    }

    LMXPresetController& presets() { return *processor->presetController; }

    using Settings = LMXModalViewer::ModalSettings;

    // Builds what a dialog request carries: the kind goes under LMXPresetModal::kindKey, next to
    // the flag saying whether the user may dismiss the dialog.
    static Settings dialogSettings (int kind, bool dismissable = true)
    {
        Settings s;
        s.dismissable = dismissable;
        s.keyedValues[LMXPresetModal::kindKey] = kind;
        return s;
    }

    std::unique_ptr<actions_test::ScopedTemporaryHome> home;
    // Shared by the fixture and each editor that open() makes, so a test can look at the text
    // directly. One clipboard serves the whole test, and its text survives a change of editor.
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::vector<String> opened;
    editor_e2e::XDriver x;
};

//==============================================================================
// Toolbar, task buttons and A/B

TEST_F (EditorActions, UndoAndRedoButtons)
{
    auto& e = open();
    const auto before = plain (kFreq);
    e.pasteSettings (String (kProductPageURL) + "/3.15.0?frq=1000");
    ASSERT_NEAR (plain (kFreq), 1000.0f, 1.0e-3f);

    // The paste was one undo step, so one undo must give back the value read before it and one
    // redo must return to 1000.
    e.handleToolbarElement (undoButton, 0);
    EXPECT_FLOAT_EQ (plain (kFreq), before);
    e.handleToolbarElement (redoButton, 0);
    EXPECT_NEAR (plain (kFreq), 1000.0f, 1.0e-3f);
}

TEST_F (EditorActions, PreviousAndNextWrapAroundTheWholeList)
{
    auto& e = open();
    const auto count = static_cast<uint32_t> (presets().getPresets().size());
    // With only two presets, previous and next from the first would both land on the second, and
    // the wrap could not be told from a plain step. From three on they differ.
    ASSERT_GE (count, 3u) << "the factory presets";

    // With N presets the selection goes 0, N - 1, 0, 1: back over the start, forward over the end,
    // then one ordinary step.
    presets().selectPreset (0, true, true);
    e.handleToolbarElement (previousPresetButton, 0);
    EXPECT_EQ (presets().getCurrentPreset().get(), count - 1) << "previous on the first selects the last";
    e.handleToolbarElement (nextPresetButton, 0);
    EXPECT_EQ (presets().getCurrentPreset().get(), 0u) << "next on the last selects the first";
    e.handleToolbarElement (nextPresetButton, 0);
    EXPECT_EQ (presets().getCurrentPreset().get(), 1u);

    // The preset's values are applied: Alt on the preset button brings them back after an edit.
    const auto presetValue = plain (kRes);
    // Picks a value that differs from the preset's own: 9 if the preset has 3, otherwise 3.
    // Without this the edit could change nothing and the preset would not count as modified.
    processor->parameters[kRes]->setValueNotifyingHost (normaliseParameterValue (kRes, presetValue == 3.0f ? 9.0f : 3.0f));
    ASSERT_NE (plain (kRes), presetValue);
    tick();   // the frame shows the change and marks the preset modified
    ASSERT_TRUE (presets().isPresetModified());
    e.handleToolbarElementReset (presetsButton);
    EXPECT_EQ (plain (kRes), presetValue);
    EXPECT_FALSE (presets().isPresetModified());
}

TEST_F (EditorActions, AAndBBothSwitchAndCopyCopies)
{
    auto& e = open();
    auto& toolbar = *e.getMainToolbar();
    // Slot 0 is A and slot 1 is B. The button states follow the slot: the shown slot's button is
    // at 1 and the other at 0.
    ASSERT_EQ (processor->parameterManager.getABSlot(), 0);

    e.handleToolbarElement (selectAButton, 1);
    EXPECT_EQ (processor->parameterManager.getABSlot(), 1) << "A while A is shown still switches to B";
    EXPECT_EQ (toolbar.getButton (selectBButton).getState(), 1u);
    EXPECT_EQ (toolbar.getButton (selectAButton).getState(), 0u);

    // B holds its own settings; switching back to A restores A's.
    processor->parameters[kRes]->setValueNotifyingHost (normaliseParameterValue (kRes, 12.0f));
    // The 12 was set while B was shown, so going back to A must show another resonance. The
    // select-B button is used for this on purpose: either button switches to the slot not shown.
    e.handleToolbarElement (selectBButton, 0);
    EXPECT_EQ (processor->parameterManager.getABSlot(), 0);
    EXPECT_EQ (toolbar.getButton (selectAButton).getState(), 1u);
    EXPECT_NE (plain (kRes), 12.0f);

    // A control's A/B requests run the same actions.
    e.handleCompareButton (LMXControl::ABAction::switchSlot);
    EXPECT_EQ (processor->parameterManager.getABSlot(), 1);
    EXPECT_EQ (plain (kRes), 12.0f);
    // Copying also moves to the other slot: from B (1) the 12 is written to A and A (0) is shown.
    // The switch after it returns to B, which still has its 12.
    e.handleCompareButton (LMXControl::ABAction::copyToOtherSlot);
    EXPECT_EQ (processor->parameterManager.getABSlot(), 0);
    e.handleCompareButton (LMXControl::ABAction::switchSlot);
    EXPECT_EQ (plain (kRes), 12.0f) << "after a copy both slots hold the same settings";
    // The value 7 is cast to a request the editor does not know, so the slot must stay at 1, where
    // the switch before it left it.
    e.handleCompareButton (static_cast<LMXControl::ABAction> (7));
    EXPECT_EQ (processor->parameterManager.getABSlot(), 1) << "an unknown request does nothing";
}

TEST_F (EditorActions, PagesOpenInTheBrowserAndTheLinkCopiesToTheClipboard)
{
    auto& e = open();
    processor->parameters[kRes]->setValueNotifyingHost (normaliseParameterValue (kRes, 3.0f));
    // Only the resonance was changed, and the expected link names only it, so parameters left at
    // their initial values do not appear in a link.
    const auto link = String (kProductPageURL) + "/3.15.0?res=3";

    e.handleToolbarElement (manualButton, 0);
    e.handleToolbarElement (settingsLinkButton, 0);
    e.handleTaskButton (currentSettingsButton, 0);
    e.handleTaskButton (LMXAudioProcessorEditor::kPrereleaseTaskButton, 0);
    // The order matters, as the vectors are compared whole: manual, settings link, the task
    // button's identical link, then the prerelease page.
    const std::vector<String> expected { String (kManualURL), link, link, String (kProductPageURL) + "/prerelease/3X" };
    EXPECT_EQ (opened, expected);

    // The alternate action copies the link and opens nothing, which is why the count of opened
    // pages further down still equals the expected list's.
    e.handleToolbarElementAlternate (settingsLinkButton);
    EXPECT_EQ (clipboard->text, link);

    // Ids without an action do nothing.
    for (const int id : { -1, 1, 21, 99 })
    {
        // Each id goes through all four handlers, because each handler picks its action by itself.
        // An id slipping through would show as another opened page or as a modal state.
        e.handleToolbarElement (id, 0);
        e.handleToolbarElementReset (id);
        e.handleToolbarElementAlternate (id);
        e.handleTaskButton (id, 0);
    }
    EXPECT_EQ (opened.size(), expected.size());
    EXPECT_EQ (e.getModalState(), State::none);
}

TEST_F (EditorActions, ThePluginOptionsTaskButtonOpensTheContextMenuBelowItself)
{
    auto& e = show (0, true);
    e.toFront (true);
    e.handleTaskButton (pluginOptionsButton, 0);
    // The menu may not be up yet when the handler returns, so the test waits for a modal component
    // before it asks for the menu's window.
    ASSERT_TRUE (qvr_test::waitUntil ([] { return ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    EXPECT_TRUE (e.isPopupMenuOpen());

    // At the button's left edge and bottom: (444, 306 + 38) in the editor, here at 100 %.
    auto* menuWindow = ModalComponentManager::getInstance()->getModalComponent (0);
    // Without a window the position checks below would dereference null, so this has to stop the
    // test, not merely record a failure.
    ASSERT_NE (menuWindow, nullptr);
    const auto topLeft = menuWindow->getScreenBounds().getTopLeft();
    const auto expected = e.getScreenPosition() + Point<int> (444, 344);
    EXPECT_LE (std::abs (topLeft.x - expected.x), 8) << topLeft.toString();
    EXPECT_LE (std::abs (topLeft.y - expected.y), 8) << topLeft.toString();

    PopupMenu::dismissAllActiveMenus();
    // Dismissing takes effect while messages are handled, so the test waits for the editor to see
    // the menu gone before it ends and the editor is destroyed.
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return ! e.isPopupMenuOpen(); }));
}

TEST_F (EditorActions, TheBottomToolbarsMenusOpenAtTheirButtons)
{
    auto& e = show (0, true);
    e.toFront (true);

    // Each at its element's top-left corner (x, 324), here at 100 %.
    const std::pair<int, int> menus[] = { { preferencesButton, 86 }, { diagnosticsButton, 105 }, { languageButton, 162 },
                                          { midiLearnButton, 181 } };
    // Inside this loop x is the menu's left edge and hides the fixture's X driver of the same
    // name, so the driver cannot be used here without this->.
    for (const auto& [id, x] : menus)
    {
        e.handleToolbarElement (id, 0);
        ASSERT_TRUE (qvr_test::waitUntil ([] { return ModalComponentManager::getInstance()->getNumModalComponents() > 0; })) << id;
        EXPECT_TRUE (e.isPopupMenuOpen()) << id;

        auto* menuWindow = ModalComponentManager::getInstance()->getModalComponent (0);
        ASSERT_NE (menuWindow, nullptr) << id;
        const auto topLeft = menuWindow->getScreenBounds().getTopLeft();
        const auto expected = e.getScreenPosition() + Point<int> (x, 324);
        EXPECT_LE (std::abs (topLeft.x - expected.x), 8) << id << ": " << topLeft.toString();
        EXPECT_LE (std::abs (topLeft.y - expected.y), 8) << id << ": " << topLeft.toString();

        PopupMenu::dismissAllActiveMenus();
        // The wait at the start of the next round accepts any modal component. If this menu were
        // still counted then, the next button would be checked against the old menu's position.
        ASSERT_TRUE (qvr_test::waitUntil ([&] { return ! e.isPopupMenuOpen() && ModalComponentManager::getInstance()->getNumModalComponents() == 0; }))
            << id;
    }
}

// Searches depth first through the component and its descendants and returns the first diagnostics
// item, or null if there is none. The item is looked up by type, so its depth inside the menu
// window does not matter.
LMXDiagnostic::TextCaches* diagnosticsItemIn (Component& root)
{
    if (auto* item = dynamic_cast<LMXDiagnostic::TextCaches*> (&root))
        return item;
    for (auto* child : root.getChildren())
        if (auto* item = diagnosticsItemIn (*child))
            return item;
    return nullptr;
}

TEST_F (EditorActions, TheDiagnosticsMenuStaysOverTheEditorWhenItNamesALongPath)
{
    // A damaged maker file is replaced and its kept copy named in the menu, by a path as long as
    // the user's configuration folder makes it. Every case has a folder of its own: this process
    // remembers each copy it kept.
    const auto base = std::filesystem::temp_directory_path() / ("qvr-diagnostics-notice-" + std::to_string (::getpid()));
    // The stem of the preferences file's name: the test writes maker.json into the configuration
    // folder and expects the kept copy beside it as maker.json.damaged.
    const auto maker = QVRPreferences::appId ("");
    // setenv changes the whole process, so the value from before is kept and put back after each
    // editor's cases; otherwise later code would still look in a folder this test deletes.
    const std::string ownConfig = std::getenv ("XDG_CONFIG_HOME");
    // Describes the path to build: folders nested folders whose names are folderLength characters
    // long. With 20 and 3 the added part is 20 a's, 20 b's and 20 c's, 62 characters with the two
    // separators.
    struct Case
    {
        const char* what;
        size_t folderLength;
        int folders;
    };
    const Case cases[] = {
        { "a short folder", 10, 1 },
        { "a deep folder", 20, 3 },
        { "a folder name wider than the menu, broken anywhere", 120, 1 },
    };

    // The editor at its narrowest (the advanced pane closed), low on the screen so that the
    // bottom toolbar's menus open upwards over it.
    for (const int percent : { 100, 200 })
        for (const int theme : { 0, 1 })
        {
            SCOPED_TRACE (std::to_string (percent) + " % in theme " + std::to_string (theme));
            auto& e = open (theme, false, percent);
            // Confirms that the pane is closed and the scale applied: 502 wide at 100 %, 1004 at
            // 200 %. The containment check further down depends on this narrow width.
            ASSERT_EQ (e.getWidth(), 502 * percent / 100);
            const auto screen = Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
            e.setTopLeftPosition (0, screen.getBottom() - e.getHeight() - 8);
            e.addToDesktop (0);
            e.setVisible (true);
            menu_test::keepGLDriverOfEditor (e, clock);
            e.toFront (true);
            // The pointer away from where the menu opens, so that it draws no highlight.
            x.moveTo (screen.getRight() - 4, 4);

            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.what);
                // The percentage and theme are part of the path, for example 100-0, so no round
                // meets a path used by another one.
                auto folder = base / (std::to_string (percent) + "-" + std::to_string (theme));
                for (int i = 0; i < c.folders; ++i)
                    folder /= std::string (c.folderLength, static_cast<char> ('a' + i));
                std::filesystem::create_directories (folder);
                // The closing brace is missing, so this is not valid JSON. The temporary stream
                // closes at the end of the statement, so the text is in the file before the menu
                // is opened.
                std::ofstream (folder / (maker + ".json")) << R"({ "DarkMode": 0)";
                ::setenv ("XDG_CONFIG_HOME", folder.c_str(), 1);

                e.handleToolbarElement (diagnosticsButton, 0);
                ASSERT_TRUE (qvr_test::waitUntil ([] { return menu_test::aMenuIsOpen(); }));
                auto* menuWindow = ModalComponentManager::getInstance()->getModalComponent (0);
                ASSERT_NE (menuWindow, nullptr);
                auto* item = diagnosticsItemIn (*menuWindow);
                ASSERT_NE (item, nullptr);
                const auto keptCopy = (folder / (maker + ".json.damaged")).string();
                // The key is looked for first, because at() throws when it is missing; this way a
                // missing notice fails with an ordinary assertion.
                ASSERT_TRUE (item->info.count ("preferencesNotice") != 0
                             && item->info.at ("preferencesNotice").contains (String (keptCopy)));

                // Within the editor, and the item shown whole inside the menu.
                const auto editorArea = e.getScreenBounds();
                const auto menuArea = menuWindow->getScreenBounds();
                EXPECT_TRUE (editorArea.contains (menuArea)) << menuArea.toString() << " over " << editorArea.toString();
                EXPECT_TRUE (menuArea.contains (item->getScreenBounds()))
                    << item->getScreenBounds().toString() << " in " << menuArea.toString();

                // Only the three-folder case is compared with the screen and saved, which gives
                // one picture for each scale and theme. The other two cases check the layout only.
                if (c.folders > 1)
                {
                    // The screen once it shows the menu as it draws itself.
                    const auto expected = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true,
                                                                               static_cast<float> (percent) / 100.0f);
                    // Declared outside the lambda so that the last grab is still there afterwards.
                    // As the result is only an EXPECT, the picture is written even when the menu
                    // never matched, and shows what was on the screen.
                    Image shot;
                    const bool shown = qvr_test::waitUntil ([&] {
                        shot = grab().toImage();
                        const auto onScreen = shot.getClippedImage (menuArea - editorArea.getPosition());
                        // The pixel loops read both images at the same positions, so their sizes
                        // must agree first. The snapshot is scaled by percent / 100, so at 200 %
                        // it has twice the menu's local width and height.
                        if (onScreen.getBounds() != expected.getBounds())
                            return false;
                        // A pixel adds up to 3 * 255 = 765, so from about 2.8 million pixels on a
                        // 32-bit sum could overflow; hence the 64-bit type here and in the limit.
                        int64 difference = 0;
                        for (int py = 0; py < onScreen.getHeight(); ++py)
                            for (int px = 0; px < onScreen.getWidth(); ++px)
                            {
                                const auto a = onScreen.getPixelAt (px, py), b = expected.getPixelAt (px, py);
                                difference += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                                              + std::abs (a.getBlue() - b.getBlue());
                            }
                        // The limit is an average difference below 4 levels per colour channel.
                        // For a 200 by 100 menu that is 20000 * 3 * 4 = 240000 in total, which
                        // leaves room for small rendering differences but not for a missing menu.
                        return difference < int64 (onScreen.getWidth()) * onScreen.getHeight() * 3 * 4;
                    });
                    EXPECT_TRUE (shown);
                    EXPECT_FALSE (qvr_test::writeScreenshot ("editor_diagnostics_notice_" + std::to_string (percent)
                                                                 + (theme == 1 ? "_dark" : "_light"),
                                                             shot)
                                      .empty());
                }

                PopupMenu::dismissAllActiveMenus();
                // The next case changes the folder and opens a new menu, and its wait takes any
                // open menu. The old one, naming the old path, must be gone by then.
                ASSERT_TRUE (qvr_test::waitUntil ([&] { return ! e.isPopupMenuOpen() && ! menu_test::aMenuIsOpen(); }));
            }

            ::setenv ("XDG_CONFIG_HOME", ownConfig.c_str(), 1);
            e.removeFromDesktop();
            // From here on e refers to a destroyed editor; the next round gets its own from
            // open().
            editor.reset();
        }
    std::filesystem::remove_all (base);
}

TEST_F (EditorActions, TheAdvancedControlsTaskButtonOpensAndClosesThePane)
{
    auto& e = open (0, false);
    ASSERT_FALSE (e.isAdvancedPaneOpen());
    // The second argument is the state the button has taken: 1 opens the pane and 0 closes it. The
    // test reads the opening from AdvancedPaneOpen and the closing from AdvancedPaneIsOpen, and
    // open() clears both.
    e.handleTaskButton (advancedControlsButton, 1);
    EXPECT_TRUE (e.isAdvancedPaneOpen());
    EXPECT_EQ (processor->pluginState.getXml().getStringAttribute ("AdvancedPaneOpen"), "1");
    e.handleTaskButton (advancedControlsButton, 0);
    EXPECT_FALSE (e.isAdvancedPaneOpen());
    EXPECT_EQ (processor->pluginState.getXml().getStringAttribute ("AdvancedPaneIsOpen"), "0");
}

TEST_F (EditorActions, WindowSizeStepsStoreWhatTheHostAccepted)
{
    auto& e = open (0, true);
    // Holds the shared look-and-feel for the length of the test, so its scale can be compared with
    // the stored preference after each step.
    auto lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get();
    ASSERT_EQ (e.getPreferences().uiScale.value, 100);

    struct Step
    {
        const char* what;
        std::function<void (LMXAudioProcessorEditor&)> act;
        int percent;
    };
    // Each row starts from the size the row above left, so the order must be kept. The steps are
    // 80, 100, 120, 140 and 200; Alt goes to 100 from either button, and Command goes to the end
    // of the list in the button's direction.
    const Step steps[] = {
        { "grow", [] (auto& ed) { ed.handleToolbarElement (zoomInButton, 0); }, 120 },
        { "grow", [] (auto& ed) { ed.handleToolbarElement (zoomInButton, 0); }, 140 },
        { "grow", [] (auto& ed) { ed.handleToolbarElement (zoomInButton, 0); }, 200 },
        { "grow at the largest step stays", [] (auto& ed) { ed.handleToolbarElement (zoomInButton, 0); }, 200 },
        { "shrink", [] (auto& ed) { ed.handleToolbarElement (zoomOutButton, 0); }, 140 },
        { "Alt on shrink", [] (auto& ed) { ed.handleToolbarElementReset (zoomOutButton); }, 100 },
        { "shrink", [] (auto& ed) { ed.handleToolbarElement (zoomOutButton, 0); }, 80 },
        { "shrink at the smallest step stays", [] (auto& ed) { ed.handleToolbarElement (zoomOutButton, 0); }, 80 },
        { "Command on grow", [] (auto& ed) { ed.handleToolbarElementAlternate (zoomInButton); }, 200 },
        { "Alt on grow", [] (auto& ed) { ed.handleToolbarElementReset (zoomInButton); }, 100 },
        { "Command on shrink", [] (auto& ed) { ed.handleToolbarElementAlternate (zoomOutButton); }, 80 },
    };
    for (const auto& step : steps)
    {
        step.act (e);
        EXPECT_EQ (e.getPreferences().uiScale.value, step.percent) << step.what;
        EXPECT_EQ (lookAndFeel->lookAndFeel.getUIScalePercent(), step.percent) << step.what;
        // The pane is open, so the base width is 622. Integer division drops the fraction: 120 %
        // is 746.4 and gives 746, 80 % is 497.6 and gives 497.
        EXPECT_EQ (e.getWidth(), 622 * step.percent / 100) << step.what;
    }

    // The preference reached the store: a new editor starts at it.
    editor.reset();
    // Reads a fresh set of preferences from the system store after the editor has gone, so the 80
    // of the last step must have been saved and not just held by the editor.
    EXPECT_EQ (LMXUserPrefs (LMXUserPrefs::systemStore(), kGPUAvailable).uiScale.value, 80);
}

TEST_F (EditorActions, AHostsWidthClampLeavesOnlyTheStepsThatFitIt)
{
    // The 453 to 1511 pixel clamp of wrapper type 5: with the pane closed (502 wide) 80 % would
    // be 401.6 pixels, so 100 % is the smallest step; with it open (622) 80 % is 497.6 and fits.
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_AAX);
    // A JUCE processor takes its wrapper type when it is constructed, so the type is set just
    // before and put back just after. The fixture's processor is replaced because it was built
    // without this type.
    processor = std::make_unique<LMXAudioProcessor>();
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (processor->wrapperType, AudioProcessor::wrapperType_AAX);
    auto& e = open (0, false);
    ASSERT_EQ (e.getPreferences().uiScale.value, 100);

    struct Step
    {
        const char* what;
        bool grow;
        int percent;
    };
    const Step closed[] = {
        { "shrink at 100 % stays", false, 100 },
        { "grow", true, 120 },
        { "shrink", false, 100 },
        { "shrink again stays", false, 100 },
    };
    // The rows run in order: 100 stays, then 120, back to 100, and 100 again. Widths are taken
    // from the closed pane, so 120 % of 502 gives 602.
    for (const auto& step : closed)
    {
        e.handleToolbarElement (step.grow ? zoomInButton : zoomOutButton, 0);
        EXPECT_EQ (e.getPreferences().uiScale.value, step.percent) << step.what;
        EXPECT_EQ (e.getWidth(), 502 * step.percent / 100) << step.what;
    }

    e.setAdvancedPaneOpen (true, false);
    e.handleToolbarElement (zoomOutButton, 0);
    EXPECT_EQ (e.getPreferences().uiScale.value, 80) << "with the pane open 80 % fits the clamp";
}

/** A parent that keeps its child at one size, as a host that refuses a resize does. */
struct FixedSizeHost : Component
{
    void childBoundsChanged (Component* child) override
    {
        // setSize() leads back into this method, and the width test ends that: on the second call
        // the child is 622 wide and nothing more happens. 622 by 346 is the editor at 100 % with
        // the pane open.
        if (child != nullptr && child->getWidth() != 622)
            child->setSize (622, 346);
    }
};

TEST_F (EditorActions, ARefusedSizeChangesNeitherThePreferenceNorTheLookAndFeel)
{
    auto& e = open (0, true);
    FixedSizeHost host;
    host.setSize (2000, 1000);
    host.addAndMakeVisible (e);
    auto lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get();

    // Two requests are refused, one step to 120 % and the jump to 200 %. Each time the host sets
    // the width back to 622, and neither scale may move from 100.
    e.handleToolbarElement (zoomInButton, 0);
    e.handleToolbarElementAlternate (zoomInButton);
    EXPECT_EQ (e.getPreferences().uiScale.value, 100);
    EXPECT_EQ (lookAndFeel->lookAndFeel.getUIScalePercent(), 100);
    // The host is a local and is destroyed when the test returns, while the fixture's editor lives
    // until TearDown. It is taken out here so that the two are separate by then.
    host.removeChildComponent (&e);
}

//==============================================================================
// Modal layer

TEST_F (EditorActions, ThePresetButtonOpensAndClosesTheBrowserThroughTheStack)
{
    auto& e = open();
    auto& presetButton = e.getMainToolbar()->getButton (presetsButton);

    // The handler is called directly, so no click has switched the button. Its state is set by
    // hand to match the argument, which lets the check further down see that closing releases it
    // to 0.
    presetButton.setState (1, false);
    e.handleToolbarElement (presetsButton, 1);
    EXPECT_EQ (e.getModalState(), State::presetBrowser);
    EXPECT_TRUE (e.getPresetView()->isVisible());
    EXPECT_EQ (e.getModalSwitcher().getStack().size(), 1u);
    // The browser dims only some of the controls: the type is dimmed while power, auto and the
    // output trim are not. A dialog on top dims them all, as the next test checks.
    EXPECT_TRUE (control (kType).isDimmed());
    EXPECT_FALSE (control (kPower).isDimmed());
    EXPECT_FALSE (control (kAuto).isDimmed());
    EXPECT_FALSE (control (kOutTrim).isDimmed());

    // The browser's own close request closes it and releases the button.
    e.getPresetView()->closeRequested.emit();
    EXPECT_EQ (e.getModalState(), State::none);
    EXPECT_EQ (presetButton.getState(), 0u);
    EXPECT_FALSE (e.getPresetView()->isVisible());

    presetButton.setState (1, false);
    e.handleToolbarElement (presetsButton, 1);
    // This time the button closes the browser: the state goes to 0 first and the handler is then
    // called with 0. The stack must end up empty, not just hidden.
    presetButton.setState (0, false);
    e.handleToolbarElement (presetsButton, 0);
    EXPECT_EQ (e.getModalState(), State::none);
    EXPECT_TRUE (e.getModalSwitcher().getStack().empty());
}

TEST_F (EditorActions, ADialogOverTheBrowserAndBackByEscape)
{
    auto& e = show (0, false);
    e.handleToolbarElement (presetsButton, 1);
    // The dialog is asked for through the browser's own signal while the browser is open, so it
    // lies on top of it in the stack. That is why closing it leads back to the browser and not to
    // no modal at all.
    e.getPresetView()->dialogRequested.emit (dialogSettings (LMXPresetModal::saveKind));
    EXPECT_EQ (e.getModalState(), State::presetDialog);
    EXPECT_EQ (e.getModalViewer().getBounds(), Rectangle<int> (0, 0, 502, 346)) << "the pane is closed";
    for (const auto& c : e.getControls())
        EXPECT_TRUE (c->isDimmed()) << c->getParameterIndex();

    e.getModalViewer().keyPressed (KeyPress (KeyPress::escapeKey));
    EXPECT_EQ (e.getModalState(), State::presetBrowser);
    e.getModalViewer().keyPressed (KeyPress (KeyPress::escapeKey));
    EXPECT_EQ (e.getModalState(), State::presetBrowser) << "Escape belongs to the viewer, which is closed now";
}

//==============================================================================
// Focus

TEST_F (EditorActions, TabFollowsTheProductOrderAndTheFocusReachesTheSketchesAndTheProcessor)
{
    auto& e = show (0, true);
    focusControl (e, kMasterMix);
    // The learn target follows from a focus callback that runs later than grabKeyboardFocus(), so
    // it is waited for and not read at once.
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return processor->midiLearnTarget.load() == static_cast<int> (kMasterMix); }))
        << "the focused control becomes the learn target";
    // Handed to the sketches; whether the render thread has taken it yet depends on whether a
    // frame ran since (the focus JUCE gave the editor with the window's asked for one).
    EXPECT_EQ (e.getSketchHost().peekFocusedRingId().first, static_cast<int32_t> (kMasterMix));

    // The argument true means forward, as Tab does. With the pane open the order runs from the
    // master mix to power and on to auto; with it closed, auto is passed over and power leads to
    // the input trim.
    control (kMasterMix).moveKeyboardFocusToSibling (true);
    EXPECT_TRUE (control (kPower).hasKeyboardFocus (false));
    control (kPower).moveKeyboardFocusToSibling (true);
    EXPECT_TRUE (control (kAuto).hasKeyboardFocus (false)) << "the pane is open";

    e.setAdvancedPaneOpen (false, false);
    control (kPower).grabKeyboardFocus();
    control (kPower).moveKeyboardFocusToSibling (true);
    EXPECT_TRUE (control (kInTrim).hasKeyboardFocus (false)) << "the closed pane's controls are skipped";

    // A component without a focus ring sends -1 to both.
    e.grabKeyboardFocus();
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return processor->midiLearnTarget.load() == -1; }));
    EXPECT_EQ (e.getSketchHost().peekFocusedRingId().first, -1);
    // A null component means that nothing has the focus. It is passed in directly, and the target
    // must stay at -1.
    e.globalFocusChanged (nullptr);
    EXPECT_EQ (processor->midiLearnTarget.load(), -1);
}

TEST_F (EditorActions, APressedControlKeepsTheFocusWhenTheWindowGainsItFromThePress)
{
    // A press in a window without the X server's focus asks the server for it, and the pressed
    // control takes the keyboard focus; JUCE handled the server's focus event after the press
    // and gave the focus to the control focused when the window last lost it, or else to the
    // window's own component when that takes the focus.
    struct Setting
    {
        const char* what;
        bool inComponentWithoutFocus;
    };
    const Setting settings[] = {
        { "the editor as its window's component, which takes the focus", false },
        { "the editor in a component that takes no focus, as a plug-in's wrapper holds it", true },
    };
    for (const auto& setting : settings)
    {
        auto& e = open();
        Component wrapper;
        // From here on the same steps serve both settings: window is what goes on the desktop,
        // either the editor itself or the wrapper around it, while e is the editor in both.
        auto& window = setting.inComponentWithoutFocus ? wrapper : static_cast<Component&> (e);
        if (setting.inComponentWithoutFocus)
        {
            wrapper.setSize (e.getWidth(), e.getHeight());
            wrapper.addAndMakeVisible (e);
        }
        window.setTopLeftPosition (0, 0);
        window.addToDesktop (0);
        window.setVisible (true);
        menu_test::keepGLDriverOfEditor (e, clock);
        ASSERT_TRUE (framesRendered (2)) << setting.what;

        // Frame ticks meanwhile: the tick hands to JUCE the events that another request on the
        // connection (the render thread's, a look at the queue) read from its socket.
        const auto untilTicking = [&] (const std::function<bool()>& condition) {
            return qvr_test::waitUntil ([&] {
                tick();
                return condition();
            });
        };
        const auto windowHandle = reinterpret_cast<unsigned long> (window.getPeer()->getNativeHandle());
        const auto pressKeepsTheFocus = [&] (uint32_t index) {
            // The area is in screen coordinates, which is what the click needs, and is read anew
            // for each press.
            const auto area = control (index).getScreenBounds();
            x.click (area.getCentreX(), area.getCentreY());
            // Once JUCE has taken the window's focus event from the queue, and the focus
            // callbacks have run.
            return untilTicking ([&] {
                // All three must hold at once. Looking at the focus alone could pass too early,
                // while the event that might take the focus away again is still in the queue.
                return ! LMXGLWindow::focusEventWaiting (e.getXDisplay(), windowHandle) && control (index).hasKeyboardFocus (false)
                    && processor->midiLearnTarget.load() == static_cast<int> (index);
            });
        };
        EXPECT_TRUE (pressKeepsTheFocus (kRes)) << setting.what << ": the first press";

        // The user turns to another program, and comes back to another control.
        x.focusElsewhere();
        // The second press only tests a gain of focus if JUCE has noticed the loss, so the test
        // waits until the target has dropped to -1.
        ASSERT_TRUE (untilTicking ([&] { return processor->midiLearnTarget.load() == -1; })) << setting.what;
        EXPECT_TRUE (pressKeepsTheFocus (kFreq)) << setting.what << ": a press after the window had lost the focus";

        window.removeFromDesktop();
        // The wrapper ends with this round of the loop, while the editor stays with the fixture
        // until the next open(). It is taken out of the wrapper before that.
        wrapper.removeAllChildren();
    }
}

TEST_F (EditorActions, TheZoomTooltipsNameTheNextStepsThroughThemeAndScaleChanges)
{
    auto& e = open (0, false);
    // Asks the banner for both buttons on each call and returns the grow text first, then the
    // shrink text.
    const auto tooltips = [&e] {
        const auto& banner = *e.getBannerToolbar();
        return std::make_pair (banner.getButton (zoomInButton).getTooltipText(),
                               banner.getButton (zoomOutButton).getTooltipText());
    };

    // The steps are 80, 100, 120, 140 and 200 %; each button names its neighbour as a factor.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        const char* grow;
        const char* shrink;
    };
    // The rows build on each other. At 100 % the texts name 1.2x and 0.8x and at 120 % 1.4x and
    // 1.0x; at 200 % there is no larger step, so grow names 2.0x itself and shrink 1.4x.
    const Step steps[] = {
        { "at construction", [] {}, "Zoom: 1.2x", "Zoom: 0.8x" },
        { "the window's look-and-feel change", [&e] { e.sendLookAndFeelChange(); }, "Zoom: 1.2x", "Zoom: 0.8x" },
        { "dark mode on", [&e] { e.setDarkMode (1); }, "Zoom: 1.2x", "Zoom: 0.8x" },
        { "dark mode off", [&e] { e.setDarkMode (0); }, "Zoom: 1.2x", "Zoom: 0.8x" },
        { "the automatic theme", [&e] { e.setDarkMode (2); e.darkModeSettingChanged(); }, "Zoom: 1.2x", "Zoom: 0.8x" },
        { "zoomed in", [&e] { e.handleToolbarElement (zoomInButton, 0); }, "Zoom: 1.4x", "Zoom: 1.0x" },
        { "dark mode on when zoomed", [&e] { e.setDarkMode (1); }, "Zoom: 1.4x", "Zoom: 1.0x" },
        { "zoomed in to the largest step", [&e] { e.handleToolbarElementAlternate (zoomInButton); }, "Zoom: 2.0x", "Zoom: 1.4x" },
        { "dark mode off at the largest step", [&e] { e.setDarkMode (0); }, "Zoom: 2.0x", "Zoom: 1.4x" },
    };
    for (const auto& step : steps)
    {
        step.act();
        const auto [grow, shrink] = tooltips();
        EXPECT_EQ (grow, step.grow) << step.what;
        EXPECT_EQ (shrink, step.shrink) << step.what;
    }
}

TEST_F (EditorActions, TheAutomaticThemeFollowsTheSystemsAppearance)
{
    auto& e = open (2);
    e.darkModeSettingChanged();
    // The expected theme comes from the desktop the test runs on, so the test holds on a light and
    // on a dark one. Preference 2 is automatic, and the effective theme is then 1 for dark or 0
    // for light.
    const bool systemDark = Desktop::getInstance().isDarkModeActive();
    EXPECT_EQ (e.isSystemDarkMode(), systemDark);
    EXPECT_EQ (e.getEffectiveTheme(), systemDark ? 1 : 0);
    EXPECT_EQ (e.getPreferences().darkMode.value, 2) << "the preference stays automatic";

    e.setDarkMode (1);
    e.darkModeSettingChanged();
    EXPECT_EQ (e.getEffectiveTheme(), 1) << "an explicit choice does not follow the system";
}

TEST_F (EditorActions, NoFileIsAccepted)
{
    auto& e = open();
    EXPECT_FALSE (e.isInterestedInFileDrag ({}));
    EXPECT_FALSE (e.isInterestedInFileDrag (StringArray { "/tmp/a.wav" }));
    EXPECT_FALSE (e.isInterestedInFileDrag (StringArray { "/tmp/a.wav", "/tmp/b.wav" }));
    // Nothing is checked after the two drops; they only have to return normally, once with an
    // empty list and once with a file.
    e.filesDropped ({}, 0, 0);
    e.filesDropped (StringArray { "/tmp/a.wav" }, 10, 10);
}

//==============================================================================
// MIDI learn

TEST_F (EditorActions, MidiLearnArmsEverythingAndTheOverlayIsTheRootsLastChild)
{
    auto& e = open();
    e.toggleMidiLearn();
    EXPECT_TRUE (e.isMidiLearnArmed());
    EXPECT_TRUE (processor->midiLearnArmed.load());
    EXPECT_TRUE (e.getSketchHost().isMidiLearnActive());
    ASSERT_NE (e.getMidiLearnMode().getOverlay(), nullptr);
    EXPECT_EQ (e.getRootLayer().children.back(), e.getMidiLearnMode().getOverlay());
    EXPECT_EQ (e.getMidiLearnMode().getOverlay()->getBounds(), e.getRootLayer().getLocalBounds());
    EXPECT_TRUE (e.getBannerToolbar()->getButton (midiLearnButton).painter->animations[LMXTextButton::Painter::flash].running.load());
    EXPECT_FALSE (control (kHQ).getMouseClickGrabsKeyboardFocus());
    EXPECT_TRUE (control (kRes).midiLearnActive);

    // Closing the pane shrinks the root: the overlay follows.
    e.setAdvancedPaneOpen (! e.isAdvancedPaneOpen(), false);
    EXPECT_EQ (e.getMidiLearnMode().getOverlay()->getBounds(), e.getRootLayer().getLocalBounds());

    e.toggleMidiLearn();
    EXPECT_FALSE (processor->midiLearnArmed.load());
    // Disarming leaves no overlay at all, so a pointer from getOverlay() must not be kept across
    // toggleMidiLearn().
    EXPECT_EQ (e.getMidiLearnMode().getOverlay(), nullptr);
    EXPECT_FALSE (control (kRes).midiLearnActive);
}

TEST_F (EditorActions, AnEditorClosedWhileArmedLeavesTheProcessorDisarmed)
{
    open().toggleMidiLearn();
    // Set by hand, because this editor has no window in which a control could take the focus and
    // become the target.
    processor->midiLearnTarget = static_cast<int32_t> (kRes);
    ASSERT_TRUE (processor->midiLearnArmed.load());
    editor.reset();
    EXPECT_FALSE (processor->midiLearnArmed.load()) << "the next controller must not bind with no editor showing";

    // So a controller arriving now binds nothing.
    processor->prepareToPlay (48000.0, 256);
    AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    MidiBuffer midi;
    // The value 127 would take a bound parameter to the top of its range, as the next test shows
    // with the frequency, so a binding made by mistake would show in the value as well as in the
    // map.
    midi.addEvent (MidiMessage::controllerEvent (1, 74, 127), 0);
    processor->processBlock (buffer, midi);
    EXPECT_TRUE (processor->pluginState.getMidiMap().empty());
    EXPECT_NE (plain (kRes), 18.0f);

    auto& again = open();
    EXPECT_FALSE (again.isMidiLearnArmed()) << "a new editor starts disarmed";
}

TEST_F (EditorActions, ALearnedControllerMovesTheFocusedParameter)
{
    auto& e = show();
    processor->prepareToPlay (48000.0, 256);
    e.toggleMidiLearn();
    focusControl (e, kFreq);
    // The target has to be in place before the first controller arrives, since that message binds
    // to whatever the target is at that moment.
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return processor->midiLearnTarget.load() == static_cast<int> (kFreq); }));

    // Plays the audio thread's part on the test's own thread: one silent block of 256 samples, the
    // size given to prepareToPlay, with controller 21 at its first sample.
    const auto send = [&] (int value) {
        AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        MidiBuffer midi;
        midi.addEvent (MidiMessage::controllerEvent (1, 21, value), 0);
        processor->processBlock (buffer, midi);
    };
    // This one message both learns and moves: controller 21 is bound to the frequency, and 127
    // sets it to the top, 20000.
    send (127);
    EXPECT_EQ (plain (kFreq), 20000.0f);
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return e.getMidiMapCache().count ({ kMidiController, 21 }) == 1; }))
        << "the editor hears of the new assignment";

    e.toggleMidiLearn();
    // Learning is off now but the assignment stays, so 0 takes the frequency to the bottom, 20.
    // After the map is cleared, 127 must leave it there.
    send (0);
    EXPECT_EQ (plain (kFreq), 20.0f);

    // Clearing it from the editor: the audio thread's map no longer has it.
    e.midiClearMap ({ { kMidiController, 21 } });
    send (127);
    EXPECT_EQ (plain (kFreq), 20.0f);
    EXPECT_TRUE (e.getMidiMapCache().empty());
}

//==============================================================================
// Settings link

TEST_F (EditorActions, APastedLinkIsOneUndoStepAndAnyOtherTextChangesNothing)
{
    auto& e = open();
    processor->parameters[kRes]->setValueNotifyingHost (normaliseParameterValue (kRes, 12.0f));
    // Counted after the edit above, so that edit is not mistaken for a step made by one of the
    // texts.
    const auto steps = processor->undoManager.getNumSteps();

    // An empty text, a text without a link and a link to another product's page; the last one
    // carries a frequency, so it is refused for its address and not for lack of values.
    for (const auto* text : { "", "nothing to see", "https://www.example.com/products/other/3.15.0?frq=1000" })
        e.pasteSettings (text);
    EXPECT_EQ (plain (kRes), 12.0f);
    EXPECT_EQ (processor->undoManager.getNumSteps(), steps);

    e.pasteSettings (String (kProductPageURL) + "/3.15.0?frq=1000&thr=-50");
    EXPECT_EQ (processor->undoManager.getNumSteps(), steps + 1);
    // The link does not name the resonance, yet it goes from 12 to 6: pasting does not keep the
    // current value of a parameter the link leaves out. The undo below therefore has to bring the
    // 12 back too.
    EXPECT_EQ (plain (kRes), 6.0f);
    EXPECT_EQ (plain (7), -36.0f);
    e.handleToolbarElement (undoButton, 0);
    EXPECT_EQ (plain (kRes), 12.0f);
}

//==============================================================================
// Screenshots

TEST_F (EditorActions, ScreenshotsOfMidiLearnEachModalLevelAndAPastedLink)
{
    for (const int theme : { 0, 1 })
    {
        auto& e = show (theme, true);
        ASSERT_TRUE (framesRendered (2));

        e.pasteSettings (String (kProductPageURL) + "/3.15.0?typ=2&frq=400&res=12&thr=-9&clr=40&out=-3&mmx=80");
        EXPECT_NEAR (plain (kFreq), 400.0f, 1.0e-3f);
        screenshot ("pasted_link", theme);

        // The glow turns the editor's edges pink.
        const auto pinkness = [] (const qvr_test::Pixels& p) {
            const auto c = p.at (p.width / 2, 1);
            return c.r - c.g;
        };
        // Measured before arming, since the edge's own colour may differ between the themes. Only
        // the increase has to exceed 30.
        const auto plainEdge = pinkness (grab());
        e.toggleMidiLearn();
        screenshot ("midi_learn_armed", theme);
        EXPECT_GT (pinkness (grab()) - plainEdge, 30) << "theme " << theme;
        e.toggleMidiLearn();

        e.handleToolbarElement (presetsButton, 1);
        screenshot ("modal_browser", theme);

        // Shown while the browser is still open, so two levels are on the stack and popModals (2)
        // clears both. The dialog that cannot be dismissed is then shown alone, and a single
        // popModal() is enough for it.
        e.showModal (State::presetDialog, true, dialogSettings (LMXPresetModal::saveKind));
        screenshot ("modal_dialog", theme);

        e.popModals (2);
        e.showModal (State::presetDialog, true, dialogSettings (LMXPresetModal::saveKind, false));
        screenshot ("modal_dialog_not_dismissable", theme);
        e.popModal();
        screenshot ("modal_none", theme);

        e.removeFromDesktop();
        editor.reset();
        // Messages that the closed editor left waiting are handled now, before the next theme's
        // editor is made.
        qvr_test::dispatchPendingMessages();
    }
}

} // namespace
