// The preset panel end to end, with HOME and the XDG folders in a temporary folder: the
// browser and its dialogs in a real modal viewer, driven by clicks, menu choices, typing and
// keys, with the user presets file checked after every step.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PresetPanelTestSupport.h"
#include "toolkit/WidgetTestSupport.h"

using namespace juce;
using namespace preset_panel_test;

namespace
{
/** Sets an environment variable for the test's lifetime. */
class ScopedVariable
{
public:
    ScopedVariable (const char* name, const std::string& value) : variable (name)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        hadPrevious = std::getenv (name) != nullptr;
        ::setenv (name, value.c_str(), 1);
    }

    ~ScopedVariable()
    {
        if (hadPrevious)
            ::setenv (variable, previous.c_str(), 1);
        else
            ::unsetenv (variable);
    }

private:
    const char* variable;
    std::string previous;
    bool hadPrevious = false;
};

class PanelEndToEnd : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        if (IsSkipped())
            return;

        configHome = std::make_unique<ScopedVariable> ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toStdString());
        dataHome = std::make_unique<ScopedVariable> ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toStdString());

        // A first run: only the factory presets, no user file yet.
        userFile().deleteFile();
        controller->loadPresetLibrary();

        view = std::make_shared<LMXPresetView> (controller);
        view->setMenuShower ([this] (const PopupMenu& menu, const PopupMenu::Options&, std::function<void (int)> callback) {
            menuItems = itemsOf (menu);
            chooseFromMenu = std::move (callback);
        });
        host = std::make_unique<TestHost> (controller, view);
        window = std::make_unique<widget_test::DesktopWindow> (502, 346);
        window->addAndMakeVisible (host->viewer);
        host->showModal (TestHost::browser, false, {});
        qvr_test::dispatchPendingMessages();
    }

    void TearDown() override
    {
        if (window != nullptr)
            window->removeAllChildren();
        host.reset();
        view.reset();
        window.reset();
        dataHome.reset();
        configHome.reset();
        PanelFixture::TearDown();
    }

    /** A left click on a painter-drawn button, as the mouse delivers it. */
    static void click (LMXTextButton& button) { button.mouseDown (widget_test::mouseAt (button, { 5, 5 })); }

    template <typename T>
    std::shared_ptr<T> dialogShown()
    {
        EXPECT_EQ (host->current.level, TestHost::dialog);
        auto dialog = std::dynamic_pointer_cast<T> (host->currentDialog);
        EXPECT_NE (dialog, nullptr);
        EXPECT_EQ (host->viewer.getContent(), host->currentDialog);
        return dialog;
    }

    /** Replaces a field's text as typing over a full selection does. */
    static void typeInto (LMXTextEditor& field, const String& text)
    {
        field.selectAll();
        field.insertTextAtCaret (text);
    }

    /** The row of a preset in the list the view shows now. */
    LMXPresetElement& rowOf (const std::string& name)
    {
        for (const auto& h : view->getList()->getHeaders())
            for (const auto& r : h->getRows())
                if (r->getRecord().name == String (name))
                    return *r;
        throw std::runtime_error ("no row " + name);
    }

    void backAtTheBrowser()
    {
        qvr_test::dispatchPendingMessages();
        EXPECT_EQ (host->current.level, TestHost::browser);
        EXPECT_EQ (host->viewer.getContent(), view);
    }

    void saveNewPreset (const String& name, const String& note)
    {
        click (*view->getGlyphButtons()[0].button);
        auto save = dialogShown<LMXPresetSaveModal>();
        ASSERT_NE (save, nullptr);
        typeInto (*save->nameField->editor, name);
        typeInto (*save->notesField->editor, note);
        click (*save->getButtonRow()->buttons[0]);
        backAtTheBrowser();
    }

    std::string uuidOf (const std::string& name) const { return userFilePreset (name).at ("uuid").get<std::string>(); }

    std::unique_ptr<ScopedVariable> configHome, dataHome;
    std::shared_ptr<LMXPresetView> view;
    std::unique_ptr<TestHost> host;
    std::unique_ptr<widget_test::DesktopWindow> window;
    std::vector<MenuItem> menuItems;
    std::function<void (int)> chooseFromMenu;
};

TEST_F (PanelEndToEnd, SaveRenameFavouriteMoveAndDeleteEachShowInTheUserFile)
{
    ASSERT_FALSE (userFile().exists());

    // Save: the user file is created with the preset, its note, the link and the values.
    saveNewPreset ("Night Drive", "dark and slow");
    ASSERT_TRUE (userFile().existsAsFile());
    EXPECT_EQ (userFileNames(), std::vector<std::string> { "Night Drive" });
    const auto saved = userFilePreset ("Night Drive");
    EXPECT_EQ (saved.at ("note"), "dark and slow");
    EXPECT_EQ (saved.at ("url"), "https://www.example.com/products/fenwa?v=3.15.0&ff=2500");
    EXPECT_EQ (saved.at ("values").at ("2"), 2500.0);
    EXPECT_NO_THROW (rowOf ("Night Drive")) << "the list was rebuilt with the new row";
    EXPECT_EQ (controller->getPresets()[controller->getCurrentPreset().get()].name, "Night Drive");

    saveNewPreset ("Morning", "");
    EXPECT_EQ (userFileNames(), (std::vector<std::string> { "Night Drive", "Morning" }));
    const auto nightUuid = uuidOf ("Night Drive");

    // Rename through the row's menu and the edit dialog.
    auto& night = rowOf ("Night Drive");
    night.mouseDown (mouseEvent (night, { 60, 5 }, { 60, 5 }, rightButton()));
    ASSERT_NE (chooseFromMenu, nullptr);
    ASSERT_EQ (menuItems.size(), 5u);
    chooseFromMenu (2);
    auto edit = dialogShown<LMXPresetEditModal>();
    ASSERT_NE (edit, nullptr);
    EXPECT_EQ (edit->nameField->editor->getText(), "Night Drive");
    typeInto (*edit->nameField->editor, "Night Ride");
    EXPECT_TRUE (edit->keyPressed (KeyPress (KeyPress::returnKey)));
    backAtTheBrowser();
    EXPECT_EQ (userFileNames(), (std::vector<std::string> { "Night Ride", "Morning" }));
    EXPECT_EQ (uuidOf ("Night Ride"), nightUuid);
    EXPECT_EQ (userFilePreset ("Night Ride").at ("note"), "dark and slow");

    // Favourite through the menu: recorded in the file, and the row shows the star.
    auto& ride = rowOf ("Night Ride");
    ride.mouseDown (mouseEvent (ride, { 60, 5 }, { 60, 5 }, rightButton()));
    chooseFromMenu (1);
    qvr_test::dispatchPendingMessages();
    EXPECT_EQ (readUser().at ("FW3X").at ("favorite"), nightUuid);
    EXPECT_EQ (rowOf ("Night Ride").painter->favoriteIndex.load(), rowOf ("Night Ride").getPresetIndex());

    // Move: drag Morning above Night Ride.
    auto& morning = rowOf ("Morning");
    const int up = -(morning.getHeight() / 2 + 2);
    morning.mouseDown (mouseEvent (morning, { 60, 8 }, { 60, 8 }));
    morning.mouseDrag (mouseEvent (morning, { 60.0f, 8.0f + (float) up }, { 60, 8 }, {}, true));
    morning.mouseUp (mouseEvent (morning, { 60.0f, 8.0f + (float) up }, { 60, 8 }, {}, true));
    qvr_test::dispatchPendingMessages();
    EXPECT_EQ (userFileNames(), (std::vector<std::string> { "Morning", "Night Ride" }));

    // Delete: select the row with a click, Delete on the keyboard, confirm.
    auto& toDelete = rowOf ("Night Ride");
    toDelete.mouseDown (mouseEvent (toDelete, { 60, 5 }, { 60, 5 }));
    toDelete.mouseUp (mouseEvent (toDelete, { 60, 5 }, { 60, 5 }));
    EXPECT_TRUE (view->keyPressed (KeyPress (KeyPress::deleteKey)));
    auto confirm = dialogShown<LMXPresetDeleteModal>();
    ASSERT_NE (confirm, nullptr);
    EXPECT_EQ (confirm->getTitleText(), String (CharPointer_UTF8 ("Delete \xE2\x80\x9CNight Ride\xE2\x80\x9D?")));
    click (*confirm->getButtonRow()->buttons[0]);
    backAtTheBrowser();
    EXPECT_EQ (userFileNames(), std::vector<std::string> { "Morning" });
    EXPECT_THROW (rowOf ("Night Ride"), std::runtime_error);

    // Escape in a dialog goes back to the browser; Escape in the browser closes the panel.
    click (*view->getGlyphButtons()[0].button);
    ASSERT_EQ (host->current.level, TestHost::dialog);
    host->viewer.keyPressed (KeyPress (KeyPress::escapeKey));
    backAtTheBrowser();
    view->keyPressed (KeyPress (KeyPress::escapeKey));
    EXPECT_EQ (host->current.level, TestHost::none);
    EXPECT_FALSE (host->viewer.isOpen());
}
} // namespace
