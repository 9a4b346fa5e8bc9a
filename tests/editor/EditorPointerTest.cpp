// What the editor itself does with the pointer and its size: clicks refused while a menu is
// open, the context menu on a right click, the focus on a background click, the parameter the
// host is told about, the window sizes per scale and a host that keeps its own size.

#include "CommaLocale.h"
#include "EditorTestSupport.h"
#include "MenuTestSupport.h"
#include "toolkit/WidgetTestSupport.h"

#include "editor/LMXDiagnostic.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXTextButton.h"
#include "gui/toolkit/LMXToolbar.h"

namespace
{
using namespace juce;
using namespace menu_test;
using editor_test::EditorTest;

/** The editor in a window on the desktop, as a host shows it. */
class EditorPointer : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        if (IsSkipped())
            return;
        makeEditor();
        window = std::make_unique<widget_test::DesktopWindow> (1300, 800);
        window->addAndMakeVisible (*editor);
        keepGLDriverOfEditor (*editor, clock);
        windowsBefore = Desktop::getInstance().getNumComponents();
    }

    void TearDown() override
    {
        ModifierKeys::currentModifiers = ModifierKeys();
        PopupMenu::dismissAllActiveMenus();
        qvr_test::waitUntil ([] { return ! aMenuIsOpen(); }, 5.0);
        qvr_test::waitUntil ([this] { return Desktop::getInstance().getNumComponents() <= windowsBefore; }, 5.0);
        if (window != nullptr && editor != nullptr)
            window->removeChildComponent (editor.get());
        EditorTest::TearDown();
        window.reset();
    }

    std::shared_ptr<LMXControl> controlOf (uint32_t index) const
    {
        for (const auto& control : editor->getControls())
            if (control->getParameterIndex() == index)
                return control;
        return nullptr;
    }

    /** A real click, through the window's peer as the windowing system delivers it. */
    void clickAt (Component& target, Point<int> local, ModifierKeys buttonAndKeys)
    {
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto position = peer->getComponent().getLocalPoint (&target, local).toFloat();
        // The X peer keeps the keyboard's modifiers in JUCE's current modifiers; mouse events
        // take their keys from there. They are set for each event: an X event the peer handles
        // while messages run in between (the window's focus or the pointer's crossing, which
        // come late on a busy machine) sets them to the keys the server has, none.
        const auto keys = buttonAndKeys.withoutMouseButtons();
        const auto now = Time::currentTimeMillis();
        const auto send = [&] (ModifierKeys mods, int64 time) {
            ModifierKeys::currentModifiers = keys;
            peer->handleMouseEvent (MouseInputSource::InputSourceType::mouse, position, mods, 0.0f, 0.0f, time);
            qvr_test::dispatchPendingMessages();
        };
        send (keys, now);
        send (buttonAndKeys, now + 100);
        send (keys, now + 200);
        ModifierKeys::currentModifiers = ModifierKeys();
    }

    /** A point of the root layer that no showing control covers, on the right strip. */
    Point<int> backgroundPoint()
    {
        for (int y = 2; y < 340; y += 4)
            for (int x = 442; x < 500; x += 4)
            {
                bool covered = false;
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

    /** The title of the first section header of the open menu ("" when none). */
    static String openMenuHeader()
    {
        auto* modal = ModalComponentManager::getInstance()->getModalComponent (0);
        if (modal == nullptr)
            return {};
        std::function<String (Component&)> find = [&] (Component& c) -> String {
            if (auto* header = dynamic_cast<LMXPopupMenu::Header*> (&c))
                return header->getName();
            for (auto* child : c.getChildren())
                if (auto text = find (*child); text.isNotEmpty())
                    return text;
            return {};
        };
        return find (*modal);
    }

    std::unique_ptr<widget_test::DesktopWindow> window;
    int windowsBefore = 0;
};

//==============================================================================
TEST_F (EditorPointer, ClicksAreRefusedWhileAMenuIsOpen)
{
    EXPECT_TRUE (editor->hitTest (200, 100));
    editor->storeBoolFlag (true);
    EXPECT_FALSE (editor->hitTest (200, 100));
    EXPECT_FALSE (editor->hitTest (1, 1));
    LMXAudioProcessorEditor::handleMenuResult (0, editor.get(), {});
    EXPECT_TRUE (editor->hitTest (200, 100));
}

TEST_F (EditorPointer, AltAloneHidesEveryParameterFromTheHost)
{
    struct Case
    {
        int modifiers;
        bool hidden;
    };
    const Case cases[] = {
        { 0, false },
        { ModifierKeys::altModifier, true },
        { ModifierKeys::altModifier | ModifierKeys::leftButtonModifier, true },
        { ModifierKeys::altModifier | ModifierKeys::shiftModifier, false },
        { ModifierKeys::commandModifier, false },
    };
    for (const auto& c : cases)
    {
        ModifierKeys::currentModifiers = ModifierKeys (c.modifiers);
        for (const auto& control : editor->getControls())
            EXPECT_EQ (editor->getControlParameterIndex (*control), c.hidden ? -1 : static_cast<int> (control->getParameterIndex()))
                << c.modifiers;
        EXPECT_EQ (editor->getControlParameterIndex (editor->getRootLayer()), -1);
    }
}

TEST_F (EditorPointer, ARightClickOnAControlOpensItsMenuAndShiftRightClickDoesNot)
{
    ASSERT_TRUE (widget_test::DesktopWindow::focus (*editor));
    auto control = controlOf (2);
    ASSERT_NE (control, nullptr);
    const auto centre = control->getLocalBounds().getCentre();

    clickAt (*control, centre, ModifierKeys (ModifierKeys::rightButtonModifier | ModifierKeys::shiftModifier));
    EXPECT_FALSE (aMenuIsOpen()) << openMenuHeader();
    EXPECT_FALSE (editor->isPopupMenuOpen());

    clickAt (*control, centre, ModifierKeys (ModifierKeys::rightButtonModifier));
    ASSERT_TRUE (qvr_test::waitUntil ([] { return aMenuIsOpen(); }));
    EXPECT_TRUE (editor->isPopupMenuOpen());
    EXPECT_FALSE (editor->hitTest (10, 10));
    EXPECT_EQ (openMenuHeader(), "Filter Freq");

    // Dismissed: the editor takes clicks again.
    PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (qvr_test::waitUntil ([this] { return ! editor->isPopupMenuOpen(); }));
    EXPECT_TRUE (editor->hitTest (10, 10));
}

TEST_F (EditorPointer, ARightClickOnTheBackgroundOpensTheGeneralMenu)
{
    ASSERT_TRUE (widget_test::DesktopWindow::focus (*editor));
    editor->getRootLayer().mouseDown (widget_test::mouseAt (editor->getRootLayer(), backgroundPoint().toFloat(),
                                                           ModifierKeys (ModifierKeys::rightButtonModifier)));
    ASSERT_TRUE (qvr_test::waitUntil ([] { return aMenuIsOpen(); }));
    EXPECT_EQ (openMenuHeader(), "Plugin Settings");
}

TEST_F (EditorPointer, ABackgroundClickTakesTheFocusFromAControl)
{
    auto control = controlOf (2);
    ASSERT_NE (control, nullptr);
    ASSERT_TRUE (widget_test::DesktopWindow::focus (*control));

    editor->mouseDown (widget_test::mouseAt (*editor, backgroundPoint().toFloat()));
    EXPECT_FALSE (control->hasKeyboardFocus (false));
    EXPECT_TRUE (editor->hasKeyboardFocus (false));

    // With double-click entry the editor takes no focus: the control just gives it away.
    editor->setDoubleClickKeyEntry (1);
    ASSERT_TRUE (widget_test::DesktopWindow::focus (*control) || ! control->getWantsKeyboardFocus());
    control->grabKeyboardFocus();
    editor->mouseDown (widget_test::mouseAt (*editor, backgroundPoint().toFloat()));
    EXPECT_FALSE (control->hasKeyboardFocus (false));
    EXPECT_FALSE (editor->hasKeyboardFocus (false));
    editor->setDoubleClickKeyEntry (0);
}

//==============================================================================
TEST_F (EditorPointer, WindowSizesPerScale)
{
    struct Case
    {
        bool paneOpen;
        float scale;
        int width, height;
    };
    const Case cases[] = {
        { false, 1.0f, 502, 346 },   { true, 1.0f, 622, 346 },   { false, 2.0f, 1004, 692 },
        { true, 2.0f, 1244, 692 },   { false, 0.8f, 401, 276 },  { false, 1.2f, 602, 414 },
        { true, 1.4f, 870, 483 },    { false, -0.2f, 100, 68 },  { true, 5.0f, 2000, 1112 },
        { false, 0.0f, 100, 68 },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (editor->applyWindowScale (c.paneOpen, c.scale)) << c.scale;
        EXPECT_EQ (editor->getWidth(), c.width) << c.paneOpen << " " << c.scale;
        EXPECT_EQ (editor->getHeight(), c.height) << c.paneOpen << " " << c.scale;
        const float s = static_cast<float> (c.width) / static_cast<float> (c.paneOpen ? 622 : 502);
        EXPECT_FLOAT_EQ (editor->getWindowScale(), s);
        EXPECT_EQ (editor->getRootLayer().getTransform(), AffineTransform::scale (s));
    }

    // The zoom buttons follow: at 200 % (pane closed) only shrinking is left.
    editor->applyWindowScale (false, 2.0f);
    EXPECT_EQ (editor->getBannerToolbar()->getButton (17).getState(), 0u);
    EXPECT_EQ (editor->getBannerToolbar()->getButton (18).getState(), 1u);
    editor->applyWindowScale (false, 0.8f);
    EXPECT_EQ (editor->getBannerToolbar()->getButton (17).getState(), 1u);
    EXPECT_EQ (editor->getBannerToolbar()->getButton (18).getState(), 0u);
}

TEST_F (EditorPointer, ZoomTooltipsIgnoreTheHostsLocale)
{
    // A host that runs with a decimal comma (in C and in C++) still reads "1.2x".
    test_support::ScopedCommaLocale comma;
    if (comma.cLocaleActive)
    {
        EXPECT_EQ (test_support::ScopedCommaLocale::printfOneAndAHalf(), "1,5");
    }
    editor->applyWindowScale (false, 1.0f);
    EXPECT_EQ (editor->getBannerToolbar()->getButton (17).getTooltipText(), "Zoom: 1.2x");
    EXPECT_EQ (editor->getBannerToolbar()->getButton (18).getTooltipText().fromLastOccurrenceOf (": ", false, false), "0.8x");
}

TEST_F (EditorPointer, AnAaxHostNarrowsTheWidths)
{
    // A processor made inside the AAX wrapper.
    window->removeChildComponent (editor.get());
    editor.reset();
    processor.reset();
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_AAX);
    processor = std::make_unique<LMXAudioProcessor>();
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (processor->wrapperType, AudioProcessor::wrapperType_AAX);
    makeEditor();
    window->addAndMakeVisible (*editor);

    const std::vector<std::tuple<bool, float, int, int>> cases = {
        { false, 0.2f, 453, 312 }, { false, 0.8f, 453, 312 }, { true, 3.0f, 1511, 840 }, { false, 1.0f, 502, 346 },
    };
    for (const auto& [open, scale, width, height] : cases)
    {
        editor->applyWindowScale (open, scale);
        EXPECT_EQ (editor->getWidth(), width) << scale;
        EXPECT_EQ (editor->getHeight(), height) << scale;
    }
}

TEST_F (EditorPointer, AScaleIsStoredRoundedAndOnlyWhenTheHostTakesIt)
{
    auto& lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get()->lookAndFeel;

    EXPECT_TRUE (editor->setWindowScale (99.5f));
    EXPECT_EQ (editor->getWidth(), 502);
    EXPECT_EQ (editor->getPreferences().uiScale.value, 100);

    EXPECT_TRUE (editor->setWindowScale (140.4f));
    EXPECT_EQ (editor->getWidth(), 702);
    EXPECT_EQ (editor->getPreferences().uiScale.value, 140);
    EXPECT_EQ (lookAndFeel.getUIScalePercent(), 140);

    EXPECT_FALSE (editor->setWindowScale (std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ (editor->getPreferences().uiScale.value, 140);
    editor->setWindowScale (100.0f);
}

/** A host window that keeps its editor at 800 x 600 whatever the editor asks for. */
struct RefusingHost : Component
{
    void childBoundsChanged (Component* child) override
    {
        if (child != nullptr && (child->getWidth() != 800 || child->getHeight() != 600))
            child->setSize (800, 600);
    }
};

TEST_F (EditorPointer, AHostThatKeepsItsSizeIsFollowed)
{
    auto& lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get()->lookAndFeel;
    window->removeChildComponent (editor.get());
    RefusingHost host;
    host.setBounds (0, 0, 1200, 800);
    window->addAndMakeVisible (host);
    host.addAndMakeVisible (*editor);

    EXPECT_FALSE (editor->applyWindowScale (false, 2.0f));
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_FLOAT_EQ (editor->getWindowScale(), 800.0f / 502.0f);
    EXPECT_EQ (editor->getRootLayer().getTransform(), AffineTransform::scale (800.0f / 502.0f));

    // The preference and the look-and-feel keep the size the user had.
    EXPECT_FALSE (editor->setWindowScale (200.0f));
    EXPECT_EQ (editor->getPreferences().uiScale.value, 100);
    EXPECT_EQ (lookAndFeel.getUIScalePercent(), 100);
    {
        LMXUserPrefs stored;
        EXPECT_EQ (stored.uiScale.value, 100);
    }

    // The zoom buttons speak of the size the host kept (159 %): both ways open.
    EXPECT_EQ (editor->getBannerToolbar()->getButton (17).getState(), 1u);
    EXPECT_EQ (editor->getBannerToolbar()->getButton (18).getState(), 1u);

    host.removeChildComponent (editor.get());
    window->removeChildComponent (&host);
    window->addAndMakeVisible (*editor);
}

TEST_F (EditorPointer, TheHostScaleIsAppliedOnceAndReported)
{
    EXPECT_EQ (editor->getHostScale(), 1.0f);
    editor->setScaleFactor (1.5f);
    EXPECT_EQ (editor->getHostScale(), 1.5f);
    EXPECT_EQ (editor->getTransform(), AffineTransform::scale (1.5f));
    EXPECT_EQ (LMXDiagnostic::collectInfo (*editor, true).at ("scale"), "1.50");

    // The same scale again changes nothing.
    editor->setTransform ({});
    editor->setScaleFactor (1.5f);
    EXPECT_TRUE (editor->getTransform().isIdentity());
    editor->setScaleFactor (1.0f);
}
} // namespace
