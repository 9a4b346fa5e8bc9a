// Screenshots of the editor's menus as they open over the editor, in both themes: the context
// menu on the background and on a control, each of its submenus (Language, Preferences with its
// Window Size choices, Diagnostics, MIDI Learn with its assignments).

#include "EditorTestSupport.h"
#include "MenuTestSupport.h"
#include "toolkit/WidgetTestSupport.h"

#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "support/Screenshot.h"

namespace
{
using namespace juce;
using namespace menu_test;
using editor_test::EditorTest;

class EditorMenuScreenshots : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        if (IsSkipped())
            return;

        // A few assignments, so the MIDI Learn menu has something to list.
        LMXMidiMap map;
        map[{ kMidiController, 74 }] = 2;
        map[{ kMidiNote, 61 }] = 0;
        map[{ kMidiPitchBend, -1 }] = 9;
        processor->pluginState.setMidiMap (map);

        // A window size that is no step, so the Window Size menu shows the custom size.
        auto prefs = editor_test::testPreferences();
        prefs.uiScale = 130;
        editor_test::storePreferences (prefs);

        makeEditor();
        // A host configuration for the diagnostics to show.
        processor->prepareToPlay (48000.0, 512);
        tick();
        window = std::make_unique<widget_test::DesktopWindow> (1300, 800);
        window->addAndMakeVisible (*editor);
        keepGLDriverOfEditor (*editor, clock);
        windowsBefore = Desktop::getInstance().getNumComponents();
        ASSERT_TRUE (widget_test::DesktopWindow::focus (*editor));
    }

    void TearDown() override
    {
        closeMenus();
        LMXSharedInstance<LMXLookAndFeelWrapper>::get()->lookAndFeel.setColourScheme (0);
        if (window != nullptr && editor != nullptr)
            window->removeChildComponent (editor.get());
        EditorTest::TearDown();
        window.reset();
    }

    void closeMenus()
    {
        PopupMenu::dismissAllActiveMenus();
        qvr_test::waitUntil ([] { return ! aMenuIsOpen(); }, 5.0);
        qvr_test::waitUntil ([this] { return Desktop::getInstance().getNumComponents() <= windowsBefore; }, 5.0);
    }

    /** Writes the open menu's window, twice the size, and checks it is drawn on the theme's
        menu background. */
    void shoot (const std::string& name, int theme)
    {
        ASSERT_TRUE (qvr_test::waitUntil ([] { return aMenuIsOpen(); })) << name;
        auto* menuWindow = ModalComponentManager::getInstance()->getModalComponent (0);
        ASSERT_NE (menuWindow, nullptr);
        // Let JUCE lay the window out and paint its items.
        qvr_test::dispatchPendingMessages();
        const auto shot = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true, 2.0f);
        EXPECT_FALSE (qvr_test::writeScreenshot (name + (theme == 1 ? "_dark" : "_light"), shot).empty());

        const auto background = theme == 1 ? Colour (0xFF2A2A2A) : Colour (0xFFF2F2F2);
        EXPECT_EQ (shot.getPixelAt (shot.getWidth() / 2, shot.getHeight() - 3).withAlpha (uint8 (255)), background) << name;
        closeMenus();
    }

    /** Shows a submenu of a built menu on its own, as its toolbar button shows it. */
    void showSubmenu (const PopupMenu& menu, const String& title, Point<int> at)
    {
        const auto entry = entryNamed (menu, title);
        ASSERT_NE (entry.subMenu, nullptr) << title;
        editor->showPopupMenuAt (at, *entry.subMenu);
    }

    std::unique_ptr<widget_test::DesktopWindow> window;
    int windowsBefore = 0;
};

TEST_F (EditorMenuScreenshots, EveryMenuInBothThemes)
{
    for (const int theme : { 0, 1 })
    {
        editor->setDarkMode (theme);

        editor->showContextMenu ({ 470, 150 }, &editor->getRootLayer());
        shoot ("editor_context_menu", theme);

        const auto freq = [this] {
            for (const auto& control : editor->getControls())
                if (control->getParameterIndex() == 2)
                    return editor->getRootLayer().getLocalPoint (control.get(), control->getLocalBounds().getCentre());
            return Point<int>();
        }();
        editor->showContextMenu (freq, &editor->getRootLayer());
        shoot ("editor_context_menu_parameter", theme);

        editor->showPopupMenuAt ({ 162, 324 }, editor->buildLanguageMenu());
        shoot ("editor_menu_language", theme);

        const auto preferences = editor->buildPreferencesMenu();
        editor->showPopupMenuAt ({ 86, 324 }, preferences);
        shoot ("editor_menu_preferences", theme);
        showSubmenu (preferences, "Window Size", { 86, 324 });
        shoot ("editor_menu_preferences_window_size", theme);

        editor->showPopupMenuAt ({ 105, 324 }, editor->buildDiagnosticsMenu());
        shoot ("editor_menu_diagnostics", theme);

        const auto midi = editor->buildMidiLearnMenu();
        editor->showPopupMenuAt ({ 181, 324 }, midi);
        shoot ("editor_menu_midi_learn", theme);
        showSubmenu (midi, "Mapped (3) ", { 181, 324 });
        shoot ("editor_menu_midi_learn_mapped", theme);
    }
}
} // namespace
