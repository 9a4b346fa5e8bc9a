// The editor's modal layer: the levels and their stack, what each level dims, the dialog in the
// modal viewer and its geometry, and dialogs released only after their own callbacks.

#include <functional>

#include <gtest/gtest.h>

#include "editor/LMXModalSwitcher.h"
#include "gui/presets/LMXPresetModal.h"
#include "gui/presets/LMXPresetView.h"
#include "gui/toolkit/LMXTextButton.h"
#include "gui/toolkit/LMXToolbar.h"

#include "product/QVRProductConstants.h"

#include "ActionsTestSupport.h"

namespace
{
using juce::LMXModalSwitcher;
using State = LMXModalSwitcher::State;
using Settings = juce::LMXModalViewer::ModalSettings;

// A dialog's kind travels as a keyed value under kindKey, next to whatever other keyed values the
// dialog takes. The tests use kind 0 for a dialog that can be built and kind 9 for one that
// cannot.
Settings dialogSettings (int kind, bool dismissable = true)
{
    Settings s;
    s.dismissable = dismissable;
    s.keyedValues[juce::LMXPresetModal::kindKey] = kind;
    return s;
}

// Puts a real processor, preset view and viewer behind one switcher. The switcher gets raw
// pointers to most of these parts, so the fixture owns them and has to keep them alive for as long
// as the switcher exists.
class ModalSwitching : public actions_test::ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so this one has to leave
        // as well before it uses the processor. TearDown still runs after a skip, and there
        // resetting the empty pointers does nothing.
        if (IsSkipped())
            return;
        window = std::make_unique<actions_test::ControlsWindow> (*processor);
        presetView = std::make_shared<juce::LMXPresetView> (processor->presetController);
        presetView->setBounds (0, 0, 440, 294);
        // Starts hidden, so a test that later finds it visible knows the switcher has shown it.
        presetView->setVisible (false);
        window->addChildComponent (*presetView);
        window->addChildComponent (viewer);

        LMXModalSwitcher::Parts parts;
        parts.processor = processor.get();
        parts.viewer = &viewer;
        parts.controls = &window->controls;
        parts.mainToolbar = &toolbar;
        parts.presetView = presetView.get();
        parts.presetController = processor->presetController;
        // Reads the member on each call instead of copying it, so a test can change paneOpen
        // between two dialogs and see the next one sized for the new value.
        parts.isAdvancedPaneOpen = [this] { return paneOpen; };
        parts.presetMenuOpenChanged = [this] (bool open) { menuOpen = open; };
        switcher = std::make_unique<LMXModalSwitcher> (parts);

        // The viewer only reports that it was dismissed; this connection turns the report into a
        // pop. Without it, Escape in the viewer would leave the switcher's state as it was.
        viewer.dismissed.connect ([this] { switcher->popModal(); });
        juce::connectPresetView (*presetView, *switcher);
    }

    void TearDown() override
    {
        // The switcher goes first because it was given raw pointers into the window, the preset
        // view and the processor, all of which are released after it.
        switcher.reset();
        window.reset();
        presetView.reset();
        ProcessorTest::TearDown();
    }

    // Lists the levels below the current one, lowest first. The current level is not among them:
    // with the browser open over the controls this gives { none }, while getState() gives
    // presetBrowser.
    std::vector<State> stackStates() const
    {
        std::vector<State> states;
        for (const auto& entry : switcher->getStack())
            states.push_back (entry.state);
        return states;
    }

    // Null when the viewer has no content and also when its content is some other component, so
    // tests check the result before using it.
    juce::LMXPresetModal* shownDialog() const { return dynamic_cast<juce::LMXPresetModal*> (viewer.getContent().get()); }

    std::unique_ptr<actions_test::ControlsWindow> window;
    std::shared_ptr<juce::LMXPresetView> presetView;
    juce::LMXModalViewer viewer;
    juce::LMXMainToolbar toolbar { 0 };
    std::unique_ptr<LMXModalSwitcher> switcher;
    bool paneOpen = true;
    bool menuOpen = false;
};

TEST_F (ModalSwitching, TheLevelsAndTheirStack)
{
    struct Step
    {
        const char* what;
        std::function<void (LMXModalSwitcher&)> act;
        State state;
        std::vector<State> stack;
    };
    // The steps share one switcher and each starts where the one before it ended, so their order
    // matters. Opening the browser twice with equal settings pushes nothing the second time, while
    // a dialog with other settings over a dialog does push. Asking for three pops with two levels
    // below ends at none with an empty stack.
    const Step steps[] = {
        { "open the browser", [] (auto& s) { s.openModal (State::presetBrowser, {}); }, State::presetBrowser, { State::none } },
        { "the same again", [] (auto& s) { s.openModal (State::presetBrowser, {}); }, State::presetBrowser, { State::none } },
        { "a dialog over it", [] (auto& s) { s.openModal (State::presetDialog, dialogSettings (0)); }, State::presetDialog,
          { State::none, State::presetBrowser } },
        { "the dialog closes one level", [] (auto& s) { s.popModals (1); }, State::presetBrowser, { State::none } },
        { "a dialog again", [] (auto& s) { s.showPresetDialog (dialogSettings (0)); }, State::presetDialog,
          { State::none, State::presetBrowser } },
        { "closing two levels", [] (auto& s) { s.popModals (2); }, State::none, {} },
        { "popping an empty stack", [] (auto& s) { s.popModal(); }, State::none, {} },
        { "a dialog from the controls", [] (auto& s) { s.showModal (State::presetDialog, true, dialogSettings (0)); },
          State::presetDialog, { State::none } },
        { "another dialog kind over it", [] (auto& s) { s.openModal (State::presetDialog, dialogSettings (0, false)); },
          State::presetDialog, { State::none, State::presetDialog } },
        { "popping three with two below", [] (auto& s) { s.popModals (3); }, State::none, {} },
        { "the browser without push", [] (auto& s) { s.showModal (State::presetBrowser, false, {}); }, State::presetBrowser, {} },
    };
    for (const auto& step : steps)
    {
        step.act (*switcher);
        EXPECT_EQ (switcher->getState(), step.state) << step.what;
        EXPECT_EQ (stackStates(), step.stack) << step.what;
    }
}

TEST_F (ModalSwitching, TheDialogsStackedBeneathComeBackWithTheirSettings)
{
    switcher->openModal (State::presetBrowser, {});
    switcher->openModal (State::presetDialog, dialogSettings (0));
    // Differs from the first dialog in dismissable and in the value under key 1, so the checks can
    // tell which of the two dialogs a level holds.
    auto replace = dialogSettings (0, false);
    replace.keyedValues[1] = "a name";
    switcher->openModal (State::presetDialog, replace);
    ASSERT_EQ (switcher->getStack().size(), 3u) << "the controls, the browser and the first dialog";
    // The stack keeps the settings of the level that was covered; those of the level now shown
    // come from getSettings().
    EXPECT_EQ (switcher->getStack().back().settings, dialogSettings (0));
    EXPECT_EQ (switcher->getSettings(), replace);

    switcher->popModal();
    EXPECT_EQ (switcher->getSettings(), dialogSettings (0));
    ASSERT_NE (shownDialog(), nullptr);
    EXPECT_EQ (shownDialog()->getSettings(), dialogSettings (0)) << "built afresh from its settings";
}

TEST_F (ModalSwitching, TheBrowserDimsOnlyTheMainControlsAndADialogDimsAll)
{
    switcher->openModal (State::presetBrowser, {});
    EXPECT_TRUE (presetView->isVisible());
    EXPECT_FALSE (viewer.isVisible());
    EXPECT_FALSE (viewer.isOpen());
    for (const auto& control : window->controls)
    {
        // The expected dimming is worked out for each control from its parameter's group, so
        // controls outside the main panel are checked to stay undimmed too.
        const auto group = kParameterInfoTable[control->getParameterIndex()].group;
        EXPECT_EQ (control->isDimmed(), group == kGroupMainPanel) << control->getParameterIndex();
    }

    switcher->openModal (State::presetDialog, dialogSettings (0));
    EXPECT_FALSE (presetView->isVisible());
    EXPECT_TRUE (viewer.isVisible());
    EXPECT_TRUE (viewer.isOpen());
    for (const auto& control : window->controls)
        EXPECT_TRUE (control->isDimmed()) << control->getParameterIndex();

    switcher->popModal();
    for (const auto& control : window->controls)
    {
        const auto group = kParameterInfoTable[control->getParameterIndex()].group;
        EXPECT_EQ (control->isDimmed(), group == kGroupMainPanel) << "back in the browser: " << control->getParameterIndex();
    }

    // Sets the button by hand, so the 0 read after the pop can only come from the switcher leaving
    // the browser.
    toolbar.getButton (7).setState (1, false);
    switcher->popModal();
    EXPECT_FALSE (presetView->isVisible());
    EXPECT_FALSE (viewer.isOpen());
    for (const auto& control : window->controls)
        EXPECT_FALSE (control->isDimmed()) << control->getParameterIndex();
    EXPECT_EQ (toolbar.getButton (7).getState(), 0u) << "the preset button is released";
}

TEST_F (ModalSwitching, TheDialogCoversTheEditorWithTheDismissButtonOnlyWhenDismissable)
{
    struct Case
    {
        bool paneOpen;
        bool dismissable;
        int width;
    };
    // Crosses both pane states with both kinds of dialog. The width depends on the pane alone, 622
    // open and 502 closed, and the height stays 346.
    for (const auto& c : { Case { true, true, 622 }, Case { false, true, 502 }, Case { true, false, 622 }, Case { false, false, 502 } })
    {
        paneOpen = c.paneOpen;
        // Opened without a push, so the stack stays empty and a single pop leads straight back to
        // none.
        switcher->showModal (State::presetDialog, false, dialogSettings (0, c.dismissable));
        EXPECT_EQ (viewer.getBounds(), juce::Rectangle<int> (0, 0, c.width, 346)) << c.width;
        EXPECT_EQ (viewer.painter->backdropAlpha.load(), 0.925f);
        ASSERT_NE (viewer.getContent(), nullptr);
        EXPECT_EQ (viewer.getContent()->getBounds(), viewer.getLocalBounds()) << "the dialog covers the viewer";

        auto& dismiss = *viewer.getDismissButton();
        // Both halves are needed: the index is -1 when the button is not a child of the viewer,
        // and a child can still be hidden.
        const bool dismissShown = viewer.getIndexOfChildComponent (&dismiss) >= 0 && dismiss.isVisible();
        EXPECT_EQ (dismissShown, c.dismissable);
        if (c.dismissable)
        {
            // For a width of 622 the button starts at x = 590 and ends at 618, which leaves 4
            // pixels to the right edge, the same as at the top.
            EXPECT_EQ (dismiss.getBounds(), juce::Rectangle<int> (c.width - 32, 4, 28, 28));
            EXPECT_EQ (viewer.getIndexOfChildComponent (&dismiss), viewer.getNumChildComponents() - 1) << "on top of the dialog";
        }

        // Escape closes only a dismissable dialog.
        viewer.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_EQ (switcher->getState(), c.dismissable ? State::none : State::presetDialog);
        // Brings down the dialog that Escape could not close. After a dismissable one the state is
        // already none, and popping an empty stack changes nothing.
        switcher->popModals (1);
        ASSERT_EQ (switcher->getState(), State::none);
    }
}

TEST_F (ModalSwitching, AReplacedDialogIsReleasedOnlyAfterTheCurrentCallback)
{
    switcher->openModal (State::presetBrowser, {});
    switcher->openModal (State::presetDialog, dialogSettings (0));
    // A weak pointer watches the dialog without keeping it alive; a shared one here would stop it
    // from ever being released.
    std::weak_ptr<juce::Component> first = viewer.getContent();
    ASSERT_FALSE (first.expired());

    // The dialog's own cancel closes it: it must survive until its handler has returned.
    auto* dialog = shownDialog();
    ASSERT_NE (dialog, nullptr);
    // On return the state has changed and the viewer has let go of its content, yet the object
    // still exists. The raw pointer must not be used after the wait below.
    dialog->cancel();
    EXPECT_EQ (switcher->getState(), State::presetBrowser);
    EXPECT_FALSE (first.expired()) << "still alive inside its own callback";
    EXPECT_EQ (viewer.getContent(), nullptr);

    ASSERT_TRUE (qvr_test::waitUntil ([&] { return first.expired(); }, 10.0)) << "released on a later turn of the loop";
    EXPECT_EQ (viewer.getNumRetiredContents(), 0u);
}

TEST_F (ModalSwitching, TheBrowsersRequestsReachTheSwitcher)
{
    switcher->openModal (State::presetBrowser, {});

    // Emitted on the view itself, so the request passes through the connections made by
    // connectPresetView in SetUp and not through a direct call to the switcher.
    presetView->dialogRequested.emit (dialogSettings (0));
    EXPECT_EQ (switcher->getState(), State::presetDialog);
    EXPECT_EQ (stackStates(), (std::vector<State> { State::none, State::presetBrowser }));

    switcher->popModal();
    presetView->menuOpenChanged.emit (true);
    EXPECT_TRUE (menuOpen);
    presetView->menuOpenChanged.emit (false);
    EXPECT_FALSE (menuOpen);

    presetView->closeRequested.emit();
    EXPECT_EQ (switcher->getState(), State::none);
    EXPECT_FALSE (presetView->isVisible());
}

TEST_F (ModalSwitching, ADialogThatCannotBeBuiltChangesNothing)
{
    switcher->openModal (State::presetBrowser, {});

    Settings noKind;
    noKind.dismissable = true;
    // One kind that cannot be built and one set of settings with no kind at all. Both run against
    // the same open browser, so a change left by the first would also show in the second.
    for (const auto& bad : { dialogSettings (9), noKind })
    {
        switcher->openModal (State::presetDialog, bad);
        EXPECT_EQ (switcher->getState(), State::presetBrowser);
        EXPECT_EQ (stackStates(), std::vector<State> { State::none });
        EXPECT_TRUE (presetView->isVisible());
        EXPECT_FALSE (viewer.isOpen());
    }
}

TEST_F (ModalSwitching, ADialogCarriesTheCurrentValuesAndTheirLink)
{
    setPlain (2, 1000.0f);
    setPlain (4, 3.0f);
    const auto values = switcher->captureParameterValues();
    EXPECT_EQ (values[2], 1000.0f);
    EXPECT_EQ (values[4], 3.0f);
    // Only the two changed parameters appear in the query, since the others are still at their
    // defaults.
    EXPECT_EQ (switcher->formatSettingsURL (values), juce::String (kProductPageURL) + "/3.15.0?frq=1000&res=3");
}

} // namespace
