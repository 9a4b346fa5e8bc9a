// The preset list and the browser view: section heights, arrow stepping across sections,
// scrolling a preset's row into sight, the preset menu (its items, the requests it makes, and
// uuids that the library no longer or never held), the keys, coalesced rebuilds, the reload on
// showing, the title bar's layout and its painters.

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PresetPanelTestSupport.h"
#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXTextLine.h"
#include "presets/LMXPresetFileUpdate.h"
#include "processor/LMXPluginState.h"
#include "toolkit/WidgetTestSupport.h"

#include "platform/skia/core/SkMaskFilter.h"

using namespace juce;
using namespace preset_panel_test;

namespace
{
/** A view that counts its rebuilds from the message loop. */
class CountingView : public LMXPresetView
{
public:
    using LMXPresetView::LMXPresetView;
    // Adds to the count and then passes the call on, because the base version is what replaces the
    // list; without that call the message loop would turn and the old list would stay.
    void handleAsyncUpdate() override
    {
        ++asyncRebuilds;
        LMXPresetView::handleAsyncUpdate();
    }
    int asyncRebuilds = 0;
};

/** What a recorded menu was opened with. */
struct ShownMenu
{
    // Copied out of the PopupMenu, which the menu shower receives only by reference, so the items
    // can still be checked after the call has returned.
    std::vector<MenuItem> items;
    // Used only to compare addresses: the view for a right-clicked row, the menu button when the
    // menu was opened from the title bar.
    Component* target = nullptr;
    Rectangle<int> targetArea;
    // Kept so that a test can play the user's choice later, after changing the library if it
    // likes. It takes the chosen item's id, or 0 for a menu that was dismissed.
    std::function<void (int)> callback;
};

// Puts a view on the fixture's controller and records what the view asks of the outside world
// (menus, dialogs, closing), so the tests run without real popups or dialogs.
class ListAndView : public PanelFixture
{
protected:
    void SetUp() override
    {
        // A skip raised in the base SetUp returns only from that function, so it has to be asked
        // for here before a view is built on a fixture that may be only partly set up.
        PanelFixture::SetUp();
        if (IsSkipped())
            return;
        makeView (440, 294);
    }

    void TearDown() override
    {
        // The view works on the controller and its callbacks write into this fixture, so it goes
        // first, while everything it refers to still exists.
        view.reset();
        PanelFixture::TearDown();
    }

    void makeView (int width, int height)
    {
        // May be called again within a test for another size. All the hooks are attached here so
        // that the replacement view is recorded too; what earlier views recorded is not cleared.
        view = std::make_shared<CountingView> (controller);
        view->setBounds (0, 0, width, height);
        // Takes the place of really opening the menu. Nothing is chosen at this point: the menu
        // counts as open until the test calls the stored callback.
        view->setMenuShower ([this] (const PopupMenu& menu, const PopupMenu::Options& options, std::function<void (int)> callback) {
            menus.push_back ({ itemsOf (menu), options.getTargetComponent(), options.getTargetScreenArea(), std::move (callback) });
        });
        view->dialogRequested.connect ([this] (LMXModalViewer::ModalSettings s) { requests.push_back (s); });
        view->closeRequested.connect ([this] { ++closes; });
        view->menuOpenChanged.connect ([this] (bool open) { menuStates.push_back (open); });
    }

    // Looked up afresh on each call, because a rebuild replaces the whole list. References to
    // headers or rows taken before a rebuild should not be used after it.
    LMXPresetComponent& list() { return *view->getList(); }
    LMXHeaderElement& header (size_t s) { return *list().getHeaders().at (s); }

    /** The row of a preset in the current list. */
    LMXPresetElement& rowOf (const std::string& name)
    {
        // Searches the sections from top to bottom and returns the first row with that name, so
        // names should be unique within a test. A missing row throws, which lets a test check for
        // a row's presence with EXPECT_NO_THROW.
        for (const auto& h : list().getHeaders())
            for (const auto& r : h->getRows())
                if (r->getRecord().name == juce::String (name))
                    return *r;
        throw std::runtime_error ("no row " + name);
    }

    // Key 0 holds the kind of dialog. The tests below meet 0 for a new preset, 1 for update, 2 for
    // edit, 3 for delete and 5 for a notice, whose title is under key 5 and text under key 6.
    static int kindOf (const LMXModalViewer::ModalSettings& s) { return static_cast<int> (s.keyedValues.at (0)); }
    static std::string uuidOf (const LMXModalViewer::ModalSettings& s)
    {
        // Key 3 is left out when the dialog concerns no existing preset. The marker keeps that
        // case apart from a uuid that is present but empty.
        const auto found = s.keyedValues.find (3);
        return found == s.keyedValues.end() ? std::string ("<none>") : found->second.toString().toStdString();
    }

    // Goes straight to the view's key handler without needing keyboard focus. The result tells
    // whether the view took the key; false would leave it to the parent component.
    bool press (int keyCode, juce_wchar character = 0) { return view->keyPressed (KeyPress (keyCode, ModifierKeys(), character)); }
    // Sends the character as the key code too, which is how a plain letter key arrives without
    // modifiers.
    bool type (char character) { return press (character, (juce_wchar) character); }

    std::shared_ptr<CountingView> view;
    std::vector<ShownMenu> menus;
    std::vector<LMXModalViewer::ModalSettings> requests;
    std::vector<bool> menuStates;
    int closes = 0;
};

//==============================================================================
TEST_F (ListAndView, AnEmptyLibraryGivesAnEmptyListAndTheArrowsDoNothing)
{
    writeUser (Json::object());
    writeFactory (Json::object());
    controller->loadPresetLibrary();
    // Rebuilds at once instead of waiting for the message loop, so the checks below see the empty
    // list and not the one from SetUp.
    view->rebuildNow();

    EXPECT_TRUE (list().getHeaders().empty());
    EXPECT_EQ (list().getHeight(), 0);
    EXPECT_FALSE (list().keyPressed (KeyPress (KeyPress::downKey)));
    EXPECT_FALSE (list().keyPressed (KeyPress (KeyPress::upKey)));
    // Editing needs a current user preset, and here there is none, so the key is left for others.
    EXPECT_FALSE (type ('e'));
    EXPECT_TRUE (type ('f')) << "f is taken, and does nothing without a preset";
}

TEST_F (ListAndView, ArrowsStepThroughTheFlatListAcrossSectionsAndOpenClosedOnes)
{
    // Init is current; the user section above it and Keys below are closed.
    ASSERT_FALSE (controller->getSections()[0].expanded);
    ASSERT_FALSE (controller->getSections()[2].expanded);
    // A closed section is only its header, 21 high; once opened it must be higher, since its rows
    // are added below.
    const int closedHeight = header (0).getHeight();
    EXPECT_EQ (closedHeight, 21);

    // Init is the first preset of the middle section, so one step up crosses into the user section
    // and lands on its last preset, Gamma.
    EXPECT_TRUE (list().keyPressed (KeyPress (KeyPress::upKey)));
    EXPECT_EQ (controller->getCurrentPreset().get(), at ("Gamma"));
    EXPECT_TRUE (header (0).isExpanded()) << "selecting a preset opens its section";
    EXPECT_GT (header (0).getHeight(), 22);
    EXPECT_FLOAT_EQ (processor.parameter (2).getValue(), normaliseParameterValue (2, 1600.0f)) << "and applies it";

    // Each step starts where the one before it ended, so the order of the rows matters. The ASSERT
    // on the starting preset stops the loop at the first broken link instead of reporting every
    // later step as wrong.
    const struct
    {
        int key;
        const char* from;
        bool handled;
        const char* to;
    } steps[] = {
        { KeyPress::rightKey, "Gamma", true, "Init" },    // right counts as down
        { KeyPress::downKey, "Init", true, "Deep" },
        { KeyPress::downKey, "Deep", true, "Bright" },    // into the closed Keys section
        { KeyPress::downKey, "Bright", false, "Bright" }, // the last preset
        { KeyPress::leftKey, "Bright", true, "Deep" },    // left counts as up
    };
    for (const auto& step : steps)
    {
        ASSERT_EQ (controller->getCurrentPreset().get(), at (step.from));
        EXPECT_EQ (list().keyPressed (KeyPress (step.key)), step.handled) << step.from;
        EXPECT_EQ (controller->getCurrentPreset().get(), at (step.to)) << step.from;
    }
    // Opened by the step from Deep to Bright, and still open although the last step went back to
    // Deep: leaving a section does not close it.
    EXPECT_TRUE (header (2).isExpanded());

    // Index 0 is the top of the flat list, so there is nothing above it to step to; the selection
    // does not wrap round to the end.
    ASSERT_TRUE (controller->selectPreset (0, true, true));
    EXPECT_FALSE (list().keyPressed (KeyPress (KeyPress::upKey))) << "the first preset";
    EXPECT_FALSE (list().keyPressed (KeyPress (KeyPress::pageDownKey)));
}

TEST_F (ListAndView, ScrollingShowsTheWholeRowAlignedToTheNearerEdge)
{
    // A short view: 96 units of list are visible under the title bar.
    makeView (440, 120);
    // With all three sections open the list is higher than the 96 units in view (120 less the 24
    // of the title bar), so there is something to scroll.
    for (uint32_t s = 0; s < 3; ++s)
        controller->setSectionExpanded (s, true);
    view->rebuildNow();
    auto& viewport = view->getViewport();
    ASSERT_EQ (viewport.getViewHeight(), 96);
    ASSERT_GT (list().getHeight(), 96);

    // Far down: the row's bottom lands on the viewport's bottom edge.
    ASSERT_TRUE (controller->selectPreset (at ("Bright"), true, true));
    auto& bright = rowOf ("Bright");
    // A row's position is relative to its header, and the header's is relative to the list, so the
    // two are added to get list coordinates. The viewport's position should then be this bottom
    // edge less 96.
    const int brightBottom = header (2).getY() + bright.getBottom();
    EXPECT_EQ (viewport.getViewPositionY() + viewport.getViewHeight(), brightBottom);

    // A row that is visible already: no scrolling.
    const int before = viewport.getViewPositionY();
    // Deep is the row before Bright in the flat list, so it is still in view after the scroll to
    // Bright.
    ASSERT_TRUE (controller->selectPreset (at ("Deep"), true, true));
    EXPECT_EQ (viewport.getViewPositionY(), before);

    // Above the visible part: its top lands on the top edge.
    ASSERT_TRUE (controller->selectPreset (at ("Beta"), true, true));
    EXPECT_EQ (viewport.getViewPositionY(), header (0).getY() + rowOf ("Beta").getY());

    // A preset without a row scrolls to the top.
    view->scrollToPreset (999);
    EXPECT_EQ (viewport.getViewPositionY(), 0);
}

TEST_F (ListAndView, RowMenuOfAUserPresetHasEveryActionAndEachRequestsItsDialog)
{
    controller->setSectionExpanded (0, true);
    view->rebuildNow();
    auto& beta = rowOf ("Beta");
    // A right click inside the row. The menu shower is called during mouseDown, so the recorded
    // menu is there on the next line.
    beta.mouseDown (mouseEvent (beta, { 40, 5 }, { 40, 5 }, rightButton()));

    ASSERT_EQ (menus.size(), 1u);
    const auto& items = menus[0].items;
    ASSERT_EQ (items.size(), 5u);
    EXPECT_TRUE (items[0].isHeader);
    // The name stands between curly quotes, written as UTF-8 bytes. The literal is split because B
    // is a hex digit: joined together, the escape would run on into the name.
    EXPECT_EQ (items[0].text, "\xE2\x80\x9C" "Beta" "\xE2\x80\x9D");
    const std::vector<std::pair<int, std::string>> actions { { 1, "Make Default" }, { 2, "Edit" }, { 3, "Update" }, { 4, "Delete" } };
    for (size_t i = 0; i < actions.size(); ++i)
    {
        EXPECT_EQ (items[i + 1].id, actions[i].first);
        EXPECT_EQ (items[i + 1].text, actions[i].second);
    }
    EXPECT_EQ (menus[0].target, view.get()) << "at the mouse, over the view";
    EXPECT_TRUE (menus[0].targetArea.isEmpty());
    EXPECT_EQ (menuStates, std::vector<bool> { true });
    EXPECT_EQ (controller->getCurrentPreset().get(), at ("Init")) << "not selected";

    // Each choice: the menu's closing first, then its request.
    const struct
    {
        int result;
        int kind;
    } choices[] = { { 2, 2 }, { 3, 1 }, { 4, 3 } };
    for (const auto& choice : choices)
    {
        // Cleared in each round so that the counts below belong to this choice alone. The same
        // stored callback can be called repeatedly, as it keeps the preset it was opened for.
        requests.clear();
        menuStates.clear();
        menus[0].callback (choice.result);
        EXPECT_EQ (menuStates, std::vector<bool> { false });
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (kindOf (requests[0]), choice.kind);
        EXPECT_EQ (uuidOf (requests[0]), "u-beta");
        EXPECT_TRUE (requests[0].dismissable);
    }

    // Make Default writes the favourite into the user file.
    menus[0].callback (1);
    // The file names the favourite by uuid while the controller gives its index in the flat list,
    // so both sides are checked.
    EXPECT_EQ (readUser().at ("FW3X").at ("favorite"), "u-beta");
    EXPECT_EQ (controller->getFavoriteIndex(), at ("Beta"));
}

TEST_F (ListAndView, RowMenuOfAFactoryPresetOffersOnlyMakeDefaultAndDismissingChangesNothing)
{
    auto& deep = rowOf ("Deep");
    deep.mouseDown (mouseEvent (deep, { 40, 5 }, { 40, 5 }, rightButton()));
    ASSERT_EQ (menus.size(), 1u);
    // The heading and Make Default only: a factory preset cannot be edited, updated or deleted.
    ASSERT_EQ (menus[0].items.size(), 2u);
    EXPECT_EQ (menus[0].items[0].text, "\xE2\x80\x9C" "Deep" "\xE2\x80\x9D");
    EXPECT_EQ (menus[0].items[1].id, 1);

    // Comparing raw bytes also catches a rewrite of the file that leaves its meaning the same.
    const auto before = userBytes();
    menus[0].callback (0);
    EXPECT_EQ (menuStates, (std::vector<bool> { true, false }));
    EXPECT_TRUE (requests.empty());
    EXPECT_EQ (userBytes(), before);
}

TEST_F (ListAndView, AChoiceInTheMenuClearsTheMenuButtonsHoverLookAndState)
{
    // The pointer entered the menu button, then left it over the open menu, where the button
    // never hears of it.
    auto& menuButton = *view->getGlyphButtons()[1].button;
    menuButton.mouseEnter (mouseEvent (menuButton, { 5, 5 }, { 5, 5 }));
    ASSERT_TRUE (menuButton.painter->data.read().hovered);
    // An empty uuid asks for the menu of the current preset, which opens at the menu button
    // instead of at the mouse.
    view->showPresetMenu ({});
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (menus[0].target, &menuButton);

    menus[0].callback (0);
    EXPECT_TRUE (menuButton.painter->data.read().hovered) << "a dismissed menu changes nothing";

    // Item 3 requests the update dialog, which will cover the button. No mouseExit will come to
    // clear the hover state, so the view has to clear it.
    menus[0].callback (3);
    EXPECT_FALSE (menuButton.painter->data.read().hovered);
    EXPECT_FALSE (menuButton.isHovered()) << "the button knows it is no longer under the pointer";
    // A hover animation still running could go on changing the look after the state was cleared.
    for (const auto& animation : menuButton.painter->animations)
        EXPECT_FALSE (animation.running.load());
}

TEST_F (ListAndView, TheMenuButtonActsOnTheCurrentPresetNotOnARecordedUuidThisMachineLacks)
{
    // Beta is current when the host restores a project from another machine, which recorded a
    // user preset this machine does not have.
    ASSERT_TRUE (controller->selectPreset (at ("Beta"), true, true));
    // Changes only the recorded uuid, not the selection, so the recorded preset and the current
    // one now disagree.
    state.setLastPresetRecorded ("u-elsewhere");
    ASSERT_EQ (controller->getLastPresetUuid(), "u-elsewhere");

    view->getGlyphButtons()[1].button->clicked.emit (0, 1);
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (menus[0].target, view->getGlyphButtons()[1].button.get()) << "under the button";
    EXPECT_EQ (menus[0].items[0].text, "\xE2\x80\x9C" "Beta" "\xE2\x80\x9D");
    ASSERT_EQ (menus[0].items.size(), 5u);

    // The menu was opened for u-beta. Looking up the recorded uuid instead would find nothing in
    // this library.
    EXPECT_NO_THROW (menus[0].callback (1));
    EXPECT_EQ (controller->getFavoriteIndex(), at ("Beta"));
    menus[0].callback (2);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (uuidOf (requests[0]), "u-beta");

    // "f" does the same.
    ASSERT_TRUE (controller->selectPreset (at ("Deep"), true, true));
    state.setLastPresetRecorded ("u-elsewhere");
    EXPECT_TRUE (type ('f'));
    EXPECT_EQ (controller->getFavoriteIndex(), at ("Deep"));
    // The favourite is written to the user file even when it is a factory preset, as Deep is.
    EXPECT_EQ (readUser().at ("FW3X").at ("favorite"), "f-deep");
}

TEST_F (ListAndView, AMenuChoiceForAPresetDeletedMeanwhileIsIgnored)
{
    controller->setSectionExpanded (0, true);
    view->rebuildNow();
    auto& gamma = rowOf ("Gamma");
    gamma.mouseDown (mouseEvent (gamma, { 40, 5 }, { 40, 5 }, rightButton()));
    ASSERT_EQ (menus.size(), 1u);

    // Another instance deletes Gamma while the menu is open.
    writeUser (makeProductFile ({ makeStoredSection ("User", { makeStoredPreset ("Alpha", "u-alpha"), makeStoredPreset ("Beta", "u-beta") }) }));
    controller->loadPresetLibrary();
    // Taken after the deletion was written, so a later difference could only come from one of the
    // menu choices.
    const auto before = userBytes();

    // The choice looks up its uuid when it is made, not when the menu opened, so all four actions
    // find nothing and end without a dialog or a write.
    for (int result : { 1, 2, 3, 4 })
        EXPECT_NO_THROW (menus[0].callback (result));
    EXPECT_TRUE (requests.empty());
    EXPECT_EQ (userBytes(), before);

    // A row's uuid the library does not hold opens no menu at all.
    view->showPresetMenu (QVRChecked<std::string> (std::string ("u-gamma")));
    EXPECT_EQ (menus.size(), 1u);
}

TEST_F (ListAndView, KeysCloseAskForDialogsAndEditOnlyUserPresets)
{
    // The view only emits closeRequested; hiding the panel is left to whoever listens.
    EXPECT_TRUE (press (KeyPress::escapeKey));
    EXPECT_EQ (closes, 1);

    EXPECT_TRUE (type ('n'));
    ASSERT_EQ (requests.size(), 1u);
    // A new preset has no uuid yet, so the request carries none.
    EXPECT_EQ (kindOf (requests[0]), 0);
    EXPECT_EQ (uuidOf (requests[0]), "<none>");
    EXPECT_FALSE (type ('N')) << "characters are compared exactly";

    // A factory preset is current: the editing keys are not taken.
    requests.clear();
    // Init, from the factory file, is current here. Returning false instead of silently swallowing
    // the key lets a parent component use it.
    for (char c : { 'e', 'u' })
        EXPECT_FALSE (type (c)) << c;
    EXPECT_FALSE (press (KeyPress::deleteKey));
    EXPECT_FALSE (press (KeyPress::backspaceKey));
    EXPECT_TRUE (requests.empty());

    ASSERT_TRUE (controller->selectPreset (at ("Beta"), true, true));
    const struct
    {
        int keyCode;
        juce_wchar character;
        // Delete and Backspace both ask for the delete dialog. They are sent with no character, so
        // they have to be recognised by key code.
        int kind;
    } keys[] = { { 'e', 'e', 2 }, { 'u', 'u', 1 }, { KeyPress::deleteKey, 0, 3 }, { KeyPress::backspaceKey, 0, 3 } };
    for (const auto& key : keys)
    {
        requests.clear();
        EXPECT_TRUE (press (key.keyCode, key.character));
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (kindOf (requests[0]), key.kind);
        EXPECT_EQ (uuidOf (requests[0]), "u-beta");
    }
    EXPECT_FALSE (type ('x'));
}

TEST_F (ListAndView, MakingTheDefaultWhenTheFileCannotBeWrittenKeepsEverythingAndThrowsNothing)
{
    ASSERT_TRUE (controller->selectPreset (at ("Deep"), true, true));
    const auto before = userBytes();
    // Makes writes of the preset file fail with this error until the end of the test, without
    // touching the real file's permissions.
    LMXPresetFileUpdate::ScopedWriteFailure readOnly (EROFS);
    // The key still counts as taken although the write fails; the failure is reported in the
    // notice checked below.
    EXPECT_NO_THROW (EXPECT_TRUE (type ('f')));
    EXPECT_EQ (userBytes(), before);
    // Init was the favourite before. The one in memory must not run ahead of the file, or it would
    // be lost at the next load.
    EXPECT_EQ (controller->getFavoriteIndex(), at ("Init"));

    // The user is told why, in a notice, as the dialogs tell of their writes.
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (kindOf (requests[0]), 5);
    EXPECT_EQ (requests[0].keyedValues.at (5).toString(), "Make Default");
    const auto text = requests[0].keyedValues.at (6).toString();
    EXPECT_TRUE (text.contains (userFile().getFullPathName())) << text;
    EXPECT_TRUE (text.contains ("Read-only file system")) << text;
}

TEST_F (ListAndView, OpeningThePanelTellsOfADamagedUserFileOnceAndKeepsACopy)
{
    // The first two rows are not valid JSON. The third parses but has a string where the list of
    // sections belongs, so it has to be caught by a check on the shape.
    const struct
    {
        const char* what;
        std::string bytes;
        const char* reason;
    } rows[] = {
        { "cut short", R"({ "FW3X": { "sections": [ { "name": "User", "pres)", "parse error" },
        { "random bytes", std::string ("\x8f\x01\xfe\x7f garbage", 12), "parse error" },
        { "another shape", R"({ "FW3X": { "sections": "User" } })", "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        writeBytes (userFile(), row.bytes);
        requests.clear();

        // Hiding first makes the next call a real change of visibility, which is what sets off the
        // reload of the files.
        view->setVisible (false);
        view->setVisible (true);
        EXPECT_TRUE (requests.empty()) << "not while the modal layer switches to the panel";
        // The notice waits for the message loop, so it goes up only after the panel has been
        // shown.
        qvr_test::dispatchPendingMessages();

        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (kindOf (requests[0]), 5);
        EXPECT_EQ (requests[0].keyedValues.at (5).toString(), "User Presets");
        const auto text = requests[0].keyedValues.at (6).toString();
        const auto copy = userFile().getFullPathName() + ".damaged";
        EXPECT_TRUE (text.startsWith ("The user presets file " + userFile().getFullPathName() + " is damaged (")) << text;
        EXPECT_TRUE (text.contains (row.reason)) << text;
        EXPECT_TRUE (text.contains (") and was left as it is, so no preset can be saved. A copy was kept beside it as "
                                    "QvrUserPresets.json.damaged. "))
            << text;
        EXPECT_TRUE (text.endsWith ("To save again, move the file away or repair it.")) << text;
        // The copy must match the damaged file byte for byte, and the damaged file itself must
        // stay untouched so that the user can still repair it.
        EXPECT_EQ (readBytes (File (copy)), row.bytes);
        EXPECT_EQ (userBytes(), row.bytes);

        // Shown again (after the notice closes, say): the same problem is not told twice.
        requests.clear();
        view->setVisible (false);
        view->setVisible (true);
        qvr_test::dispatchPendingMessages();
        EXPECT_TRUE (requests.empty());
        // Removes the copy so that the next row has to make its own and cannot pass on this one.
        // The new bytes in that row are a new problem, so they are told again.
        File (copy).deleteFile();
    }

    // A sound file: nothing to tell.
    writeStandardFiles();
    requests.clear();
    view->setVisible (false);
    view->setVisible (true);
    qvr_test::dispatchPendingMessages();
    EXPECT_TRUE (requests.empty());
}

TEST_F (ListAndView, ReloadsAreCoalescedIntoOneRebuildAndShowingThePanelReloads)
{
    // Lets the rebuilds still waiting from SetUp run first; otherwise they would be counted along
    // with the ones tested here.
    qvr_test::dispatchPendingMessages();
    view->asyncRebuilds = 0;
    const auto first = view->getList();

    // The first load asks for a rebuild, and the next two fall into the same pending request:
    // three loads, one call of handleAsyncUpdate.
    controller->loadPresetLibrary();
    controller->loadPresetLibrary();
    controller->loadPresetLibrary();
    EXPECT_EQ (view->getList(), first) << "nothing until the message loop turns";
    qvr_test::dispatchPendingMessages();
    EXPECT_EQ (view->asyncRebuilds, 1);
    EXPECT_NE (view->getList(), first);

    // Another instance adds a preset; the panel shows it after it is shown again.
    auto document = readUser();
    // Section 0 is the user section. Only the file changes here, so the controller learns of Delta
    // when showing the panel makes it read the files again.
    document["FW3X"]["sections"][0]["presets"].push_back (makeStoredPreset ("Delta", "u-delta"));
    writeUser (document);
    view->setVisible (false);
    view->setVisible (true);
    qvr_test::dispatchPendingMessages();
    EXPECT_NO_THROW (rowOf ("Delta"));
}

TEST_F (ListAndView, OpeningThePanelInTheModalLayerReadsThePresetFilesOnce)
{
    int loads = 0;
    controller->libraryLoaded.connect ([&loads] { ++loads; });

    LMXModalViewer viewer;
    // Presenting makes the view visible, and that alone should load the library. A count of 2 here
    // would mean that a second path reads the files as well.
    viewer.present (view, dialogSettings (0), false);
    EXPECT_EQ (loads, 1);

    // Closing adds no load of its own: the total goes from 1 to 2 over the close and the second
    // opening together.
    viewer.close();
    viewer.present (view, dialogSettings (0), false);
    EXPECT_EQ (loads, 2) << "every opening reads them again";
    viewer.close();
}

TEST_F (ListAndView, ATitleBarWithThreeGlyphButtonsAndTheListBelowIt)
{
    // The component is 48 high although the painted bar is 24. The lower half leaves room for the
    // shadow and overlaps the top of the viewport, so taking clicks there would block the rows
    // beneath.
    EXPECT_EQ (view->getToolbar()->getBounds(), Rectangle<int> (0, 0, 440, 48));
    bool self = true, children = true;
    view->getToolbar()->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children) << "the bar never takes clicks";
    const auto& buttons = view->getGlyphButtons();
    // Each button is 20 square with a margin of 2, which fills the bar's 24. The last one is set
    // from the right edge: 440 - 2 - 20 = 418.
    EXPECT_EQ (buttons[0].button->getBounds(), Rectangle<int> (2, 2, 20, 20));
    EXPECT_EQ (buttons[1].button->getBounds(), Rectangle<int> (26, 2, 20, 20));
    EXPECT_EQ (buttons[2].button->getBounds(), Rectangle<int> (418, 2, 20, 20));
    // The viewport takes what the bar leaves: 294 - 24 = 270.
    EXPECT_EQ (view->getViewport().getBounds(), Rectangle<int> (0, 24, 440, 270));
    EXPECT_EQ (list().getWidth(), 440);

    // The buttons lie above the viewport; the viewport is the first child.
    EXPECT_EQ (view->getChildComponent (0), &view->getViewport());
    EXPECT_EQ (view->getIndexOfChildComponent (buttons[2].button.get()), view->getNumChildComponents() - 1);

    // The buttons' clicks.
    buttons[0].button->clicked.emit (0, 0);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (kindOf (requests[0]), 0);
    buttons[2].button->clicked.emit (0, 2);
    EXPECT_EQ (closes, 1);
}

TEST_F (ListAndView, PaintersFillThePanelDrawTheBarWithItsShadowAndTitle)
{
    const auto panel = lookAndFeel->lookAndFeel.getPaletteColour (panelColourId);
    const auto fill = widget_test::drawsOf (widget_test::recordFrame (*view), SkDrawCall::Kind::kDrawRect);
    ASSERT_EQ (fill.size(), 1u);
    // The palette's red, green and blue are kept and the alpha is replaced by 0xF2, 242 of 255, so
    // the panel is slightly see-through.
    EXPECT_EQ (fill[0].paint.getColor(), (panel & 0x00FFFFFFu) | 0xF2000000u);
    EXPECT_EQ (fill[0].rect, SkRect::MakeWH (440, 294));

    // The bar is a component of its own and is recorded separately. The order of the calls
    // matters: the shadow has to be drawn first, or it would darken the bar.
    const auto calls = widget_test::recordFrame (*view->getToolbar());
    const auto rects = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawRect);
    ASSERT_EQ (rects.size(), 2u);
    EXPECT_EQ (rects[0].rect, SkRect::MakeLTRB (2, 2, 438, 22)) << "the shadow: the bar inset by 2";
    EXPECT_EQ (rects[0].paint.getColor(), 0xBF000000u);
    // The mask filter is what softens the edges; without it the shadow would be a hard rectangle
    // hidden behind the bar.
    ASSERT_NE (rects[0].paint.getMaskFilter(), nullptr);
    EXPECT_EQ (rects[1].rect, SkRect::MakeWH (440, 24));
    EXPECT_EQ (rects[1].paint.getColor(), lookAndFeel->lookAndFeel.getPaletteColour (toolbarColourId) | 0xFF000000u);
    const auto title = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawTextBlob);
    ASSERT_EQ (title.size(), 1u);
    EXPECT_TRUE (shows (title[0], "Presets"));
    // The title is centred on the full width, 440 / 2 = 220, and not between the buttons. The
    // tolerance allows for glyph widths.
    EXPECT_NEAR (centreOf (title[0], "Presets"), 220.0f, 1.0f);
}

TEST_F (ListAndView, ALookAndFeelChangeRestylesTheButtonsAndRebuildsTheList)
{
    const auto before = view->getList();
    lookAndFeel->lookAndFeel.setColourScheme (1);
    // Handled within the call, so the list is already a new one without a turn of the message
    // loop.
    view->sendLookAndFeelChange();

    // Read after the scheme has changed, so this is the new scheme's colour.
    const auto dark = lookAndFeel->lookAndFeel.getPaletteColour (mainTextColourId);
    EXPECT_NE (view->getList(), before);
    // A button's text run stores its colour, so changing the palette alone would leave the glyphs
    // in the old one.
    for (const auto& slot : view->getGlyphButtons())
        EXPECT_EQ (slot.button->getStateButtonData (0)->textLine->runs.at (0).style.colour, dark);

    const auto blobs = widget_test::drawsOf (widget_test::recordFrame (rowOf ("Init")), SkDrawCall::Kind::kDrawTextBlob);
    // back() on an empty vector is undefined, so the test stops here if the row drew no text.
    ASSERT_FALSE (blobs.empty());
    EXPECT_EQ (blobs.back().paint.getColor(), dark) << "the rows are laid out in the new text colour";
}

TEST_F (ListAndView, EveryRebuildGivesTheListTheKeyboardFocusWhileShowing)
{
    // Keyboard focus needs a component that is showing in a real window, which the other tests do
    // without.
    widget_test::DesktopWindow window (440, 294);
    window.addAndMakeVisible (*view);
    // The focus starts on the viewport, so finding it on the list afterwards shows that the
    // rebuild moved it there.
    ASSERT_TRUE (widget_test::DesktopWindow::focus (view->getViewport()));

    view->rebuildNow();
    // The window system may deliver the focus late, so this waits up to five seconds, asking for
    // the current list each time.
    ASSERT_TRUE (qvr_test::waitUntil ([this] { return view->getList()->hasKeyboardFocus (false); }, 5.0));

    // The arrows step from there; keys the list does not take reach the view.
    auto* focused = Component::getCurrentlyFocusedComponent();
    ASSERT_NE (focused, nullptr);
    // selectPreset may return false when Init is current already. Either way the step down has to
    // start from Init.
    ASSERT_TRUE (controller->selectPreset (at ("Init"), true, true) || controller->getCurrentPreset().get() == at ("Init"));
    focused->keyPressed (KeyPress (KeyPress::downKey));
    EXPECT_EQ (controller->getCurrentPreset().get(), at ("Deep"));
    // The view belongs to the fixture and outlives the local window, so it is taken out while the
    // window still exists.
    window.removeChildComponent (view.get());
}
} // namespace
