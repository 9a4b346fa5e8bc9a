// The Standalone's window on a screen too small for a zoom: the editor in a window with a title
// bar, on a screen whose work area is lower than the window at the stored zoom. The zoom opens
// at the largest step whose window fits the work area, the window lies on it, and steps whose
// window would not fit are not offered, by the zoom buttons nor by the Window Size menu.

#include "EditorTestSupport.h"
#include "e2e/XDriver.h"

#include "editor/LMXStoredWindowPlace.h"
#include "gui/toolkit/LMTaskButtonId.h"
#include "gui/toolkit/LMXToolbar.h"

#include <optional>
#include <ostream>
#include <utility>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
using namespace juce;

/** The screen's work area, declared on the root window as a window manager does; the whole
    screen again afterwards. */
class DeclaredWorkArea
{
public:
    explicit DeclaredWorkArea (int height) : display (XOpenDisplay (nullptr)) { declare (height); }

    ~DeclaredWorkArea()
    {
        if (display == nullptr)
            return;
        declare (DisplayHeight (display, DefaultScreen (display)));
        XCloseDisplay (display);
    }

    bool isOpen() const noexcept { return display != nullptr; }

private:
    void declare (int height)
    {
        if (display == nullptr)
            return;
        const long area[] = { 0, 0, DisplayWidth (display, DefaultScreen (display)), height };
        XChangeProperty (display, DefaultRootWindow (display), XInternAtom (display, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                         PropModeReplace, reinterpret_cast<const unsigned char*> (area), 4);
        XSync (display, False);
    }

    Display* display;
};

/** The X server's size of a window, set from a connection of the test's own: what JUCE reads
    when it next handles a configure event of the window, as it reads a size the server (or a
    window manager yet to act on the application's last resize) still has from before. */
class ServerSide
{
public:
    ServerSide() : display (XOpenDisplay (nullptr)) {}
    ~ServerSide()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isOpen() const noexcept { return display != nullptr; }

    void resize (unsigned long window, int width, int height)
    {
        XResizeWindow (display, window, static_cast<unsigned> (width), static_cast<unsigned> (height));
        XSync (display, False);
    }

    std::pair<int, int> sizeOf (unsigned long window)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, window, &attributes) == 0)
            return { 0, 0 };
        return { attributes.width, attributes.height };
    }

private:
    Display* display;
};

struct ScreenCase
{
    const char* name;
    int workAreaHeight;
    int storedPercent;
    /** The step the editor opens at, and the largest offered. */
    int openedPercent;
    /** The advanced pane opens with the editor. */
    bool paneOpen = false;
};

void PrintTo (const ScreenCase& c, std::ostream* os)
{
    *os << c.name;
}

/** The editor in a window with a title bar, as the Standalone shows it. */
class EditorInAStandaloneWindow : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<LMXAudioProcessor>();
        AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);
    }

    void TearDown() override
    {
        if (window != nullptr)
            window->clearContentComponent();
        window.reset();
        editor.reset();
        processor.reset();
        qvr_test::dispatchPendingMessages();
    }

    /** The editor at the stored zoom in a window with a title bar, as the Standalone shows it,
        placed where the window at that zoom would reach below the work area, or where JUCE's
        Standalone window puts a window stored at `storedPlace`: there, moved as far as the
        window at the stored zoom needs to fit the screen. */
    void open (int storedPercent, bool paneOpen = false, std::optional<Point<int>> storedPlace = std::nullopt)
    {
        auto prefs = editor_test::testPreferences();
        prefs.uiScale = storedPercent;
        prefs.alwaysOpenAdvPane = paneOpen ? 1 : 0;
        editor_test::storePreferences (prefs);
        editor = std::make_unique<LMXAudioProcessorEditor> (*processor, clock);
        window = std::make_unique<DocumentWindow> ("Fenwa", Colours::black, DocumentWindow::closeButton, true);
        window->setUsingNativeTitleBar (false);
        window->setContentNonOwned (editor.get(), true);
        if (storedPlace.has_value())
        {
            const auto screen = Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
            window->setTopLeftPosition (jlimit (screen.getX(), jmax (screen.getX(), screen.getRight() - window->getWidth()), storedPlace->x),
                                        jlimit (screen.getY(), jmax (screen.getY(), screen.getBottom() - window->getHeight()), storedPlace->y));
            window->getProperties().set (LMXStoredWindowPlace::xProperty, storedPlace->x);
            window->getProperties().set (LMXStoredWindowPlace::yProperty, storedPlace->y);
        }
        else
        {
            window->setTopLeftPosition (40, 40);
        }
        window->setVisible (true);
        ASSERT_TRUE (editor_test::framesRendered (*editor, clock, 2)) << "no frame rendered";
        qvr_test::keepGLDriverLoaded();
    }

    /** Gives the window `size` on the server, as a window manager does, and waits (up to 30 s)
        until JUCE has taken it: false when it had not. The size is given again whenever the
        server has another, as a window manager answers each request: a resize of the editor's
        own can reach the server after the size was given. Frame ticks run meanwhile, as the
        editor's timer runs them: JUCE handles a configure event only when something wakes its
        message loop on the connection, and another request on that connection (the render
        thread's, a round trip of the message thread's) may have read the event into Xlib's queue,
        where it waits until a tick hands it to JUCE. The size is looked at before each tick: the
        tick after JUCE took a size reported late asks for the editor's own again. */
    bool serverGivesTheWindow (ServerSide& server, std::pair<int, int> size)
    {
        const auto handle = reinterpret_cast<unsigned long> (window->getPeer()->getNativeHandle());
        return qvr_test::waitUntil ([&] {
            if (window->getWidth() == size.first && window->getHeight() == size.second)
                return true;
            if (server.sizeOf (handle) != size)
                server.resize (handle, size.first, size.second);
            clock.advanceMs (LMXAudioProcessorEditor::kFrameIntervalMs);
            return false;
        });
    }

    static int storedScale()
    {
        LMXUserPrefs stored;
        return stored.uiScale.value;
    }

    /** The items of the Window Size submenu: text, enabled, ticked. */
    struct SizeItem
    {
        String text;
        bool enabled = false, ticked = false;
    };
    std::vector<SizeItem> windowSizeItems()
    {
        std::vector<SizeItem> items;
        const auto menu = editor->buildPreferencesMenu();
        for (PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().subMenu != nullptr && it.getItem().text == "Window Size")
                for (PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                    if (! sub.getItem().isSeparator)
                        items.push_back ({ sub.getItem().text, sub.getItem().isEnabled, sub.getItem().isTicked });
        return items;
    }

    qvr_test::ManualClock clock;
    std::unique_ptr<LMXAudioProcessor> processor;
    std::unique_ptr<LMXAudioProcessorEditor> editor;
    std::unique_ptr<DocumentWindow> window;
};

class EditorOnAScreen : public EditorInAStandaloneWindow, public ::testing::WithParamInterface<ScreenCase>
{
};

TEST_P (EditorOnAScreen, TheZoomOpensAtTheLargestStepThatFitsAndNoLargerIsOffered)
{
    const auto& c = GetParam();
    const DeclaredWorkArea workArea (c.workAreaHeight);
    if (! workArea.isOpen())
        GTEST_SKIP() << "no X display";
    open (c.storedPercent, c.paneOpen);
    ASSERT_EQ (editor->isAdvancedPaneOpen(), c.paneOpen);

    // The window at the step: floor (percent / 100 x 502 or 622) units wide, the height the
    // whole units of that width's scale, and the title bar above.
    const int base = c.paneOpen ? 622 : 502;
    const int width = c.openedPercent * base / 100;
    EXPECT_EQ (editor->getWidth(), width);
    EXPECT_EQ (editor->getHeight(), 346 * width / base);
    EXPECT_FLOAT_EQ (editor->getWindowScale(), static_cast<float> (width) / static_cast<float> (base));
    EXPECT_EQ (editor->getPreferences().uiScale.value, c.openedPercent) << "the step shown is not the one the menu ticks";
    EXPECT_EQ (storedScale(), c.storedPercent) << "the step this screen fits was stored as the user's zoom";

    // The window lies on the work area, title bar and all.
    const auto bounds = window->getScreenBounds();
    EXPECT_GE (bounds.getY(), 0);
    EXPECT_LE (bounds.getBottom(), c.workAreaHeight) << "the bottom toolbar is off the work area";

    // The zoom-in button offers nothing beyond the step, nor does the menu, and the largest
    // step asked for directly (Command on the zoom-in button) is the one shown.
    const auto& banner = *editor->getBannerToolbar();
    EXPECT_EQ (banner.getButton (zoomInButton).getState(), 0u);
    EXPECT_EQ (banner.getButton (zoomOutButton).getState(), 1u);
    for (const auto& item : windowSizeItems())
    {
        const int percent = item.text.contains ("2.0x") ? 200 : item.text.contains ("1.4x") ? 140 : item.text.contains ("1.2x") ? 120 : item.text.contains ("1.0x") ? 100 : 80;
        EXPECT_EQ (item.enabled, percent <= c.openedPercent) << item.text;
        EXPECT_EQ (item.ticked, percent == c.openedPercent) << item.text;
    }
    editor->handleToolbarElementAlternate (zoomInButton);
    EXPECT_EQ (editor->getWidth(), width);
    EXPECT_EQ (editor->getPreferences().uiScale.value, c.openedPercent);

    // A step down and up again: back at the largest that fits, now picked by the user.
    editor->handleToolbarElement (zoomOutButton, 0);
    EXPECT_LT (editor->getWidth(), width);
    editor->handleToolbarElement (zoomInButton, 0);
    EXPECT_EQ (editor->getWidth(), width);
    EXPECT_EQ (editor->getPreferences().uiScale.value, c.openedPercent);
    EXPECT_EQ (storedScale(), c.openedPercent) << "a step the user picked was not stored";
}

// The title bar is 26 pixels: at 200 % the window is 692 + 26 high, at 140 % 483 + 26, at
// 120 % 414 + 26.
INSTANTIATE_TEST_SUITE_P (Editor, EditorOnAScreen,
                          ::testing::Values (ScreenCase { "TooLowFor200", 700, 200, 140 }, ScreenCase { "TooLowFor140", 480, 140, 120 },
                                             ScreenCase { "TooLowFor200Or140", 480, 200, 120 },
                                             ScreenCase { "PaneOpenTooLowFor200", 700, 200, 140, true },
                                             ScreenCase { "PaneOpenTooLowFor200Or140", 480, 200, 120, true }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (EditorInAStandaloneWindow, OnAScreenLargeEnoughEveryStepIsOffered)
{
    const DeclaredWorkArea workArea (1024);
    if (! workArea.isOpen())
        GTEST_SKIP() << "no X display";
    open (200);
    EXPECT_EQ (editor->getWidth(), 1004);
    EXPECT_EQ (editor->getPreferences().uiScale.value, 200);
    for (const auto& item : windowSizeItems())
        EXPECT_TRUE (item.enabled) << item.text;
}
/** The window stored at a place where the window at the stored zoom would not fit the screen:
    JUCE's Standalone window opens moved as far as it needs, and once the editor has opened at
    the step that fits, the window goes to its stored place where it fits there, and otherwise
    only as far from it as the work area needs. */
struct PlaceCase
{
    const char* name;
    Point<int> stored;
    /** The fitted window fits the work area (1280 x 700) at the stored place; otherwise it
        ends at the work area's right and bottom edges. */
    bool fitsThere;
};

void PrintTo (const PlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorWindowPlace : public EditorInAStandaloneWindow, public ::testing::WithParamInterface<PlaceCase>
{
};

TEST_P (EditorWindowPlace, TheFittedWindowOpensAtItsStoredPlace)
{
    const auto& c = GetParam();
    const DeclaredWorkArea workArea (700);
    if (! workArea.isOpen())
        GTEST_SKIP() << "no X display";
    open (200, false, c.stored);

    // 140 %: 702 x 483 units, in a window with its title bar and frame.
    ASSERT_EQ (editor->getWidth(), 702);
    const auto expected = c.fitsThere ? c.stored : Point<int> (1280 - window->getWidth(), 700 - window->getHeight());
    EXPECT_EQ (window->getScreenPosition(), expected);
    EXPECT_EQ (storedScale(), 200);
}

// The screen is 1280 wide: the window at 200 % (1004 units wide) stored at x = 450 opens at 276
// at most; the window at 140 % (702 units) fits at 450, not at 900.
INSTANTIATE_TEST_SUITE_P (Editor, EditorWindowPlace,
                          ::testing::Values (PlaceCase { "FitsThere", { 450, 100 }, true }, PlaceCase { "FitsNearby", { 900, 400 }, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

/** The advanced pane opened in the Standalone's window near the work area's right-hand edge:
    the window, grown past it, is moved back onto the work area only as far as it needs, and
    stays there as the pane closes. That place is not the user's: until the user moves the
    window again, the place the application stores for it is the one it was moved from, its
    stored place or the place the user had moved it to. The work area is 1280 x 700; at 140 %
    the window with the pane is 870 units wide and its frame, without it 702. */
struct PanePlaceCase
{
    const char* name;
    /** Where the user moves the window once it has opened at its stored place, if anywhere. */
    std::optional<Point<int>> movedTo;
    /** The window with the pane fits the work area where it is. */
    bool fitsThere;
};

void PrintTo (const PanePlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorPaneOnTheWorkArea : public EditorInAStandaloneWindow, public ::testing::WithParamInterface<PanePlaceCase>
{
protected:
    /** The place the application stores as it closes (LMXStoredWindowPlace): the user's place
        the editor gave the window while the window is where the editor put it, and otherwise
        where the window is. */
    Point<int> placeToStore() const
    {
        const auto& properties = window->getProperties();
        const auto at = [&] (const char* x, const char* y) {
            return properties.contains (x) && properties.contains (y)
                       ? std::optional<Point<int>> (Point<int> (static_cast<int> (properties[x]), static_cast<int> (properties[y])))
                       : std::nullopt;
        };
        const auto placed = at (LMXStoredWindowPlace::placedXProperty, LMXStoredWindowPlace::placedYProperty);
        const auto users = at (LMXStoredWindowPlace::usersXProperty, LMXStoredWindowPlace::usersYProperty);
        if (placed.has_value() && users.has_value() && *placed == window->getScreenPosition())
            return *users;
        return window->getScreenPosition();
    }
};

TEST_P (EditorPaneOnTheWorkArea, TheWindowStaysOnItAndTheUsersPlaceIsKept)
{
    const auto& c = GetParam();
    const DeclaredWorkArea workArea (700);
    if (! workArea.isOpen())
        GTEST_SKIP() << "no X display";
    const Point<int> stored (560, 100);
    open (140, false, stored);
    ASSERT_EQ (editor->getWidth(), 702);
    ASSERT_EQ (window->getScreenPosition(), stored) << "the window does not open at its stored place";
    if (c.movedTo.has_value())
        window->setTopLeftPosition (*c.movedTo);
    const auto usersPlace = c.movedTo.value_or (stored);
    ASSERT_EQ (placeToStore(), usersPlace);

    editor->setAdvancedPaneOpen (true, false);
    ASSERT_TRUE (editor->isAdvancedPaneOpen());
    ASSERT_EQ (editor->getWidth(), 870);
    const auto opened = window->getScreenBounds();
    EXPECT_EQ (opened.getX(), c.fitsThere ? usersPlace.x : 1280 - opened.getWidth()) << "the window is not on the work area, or moved more than it needs";
    EXPECT_EQ (opened.getY(), usersPlace.y) << "the window moved down or up";
    EXPECT_EQ (placeToStore(), usersPlace) << "the place the window was moved to is taken for the user's";

    editor->setAdvancedPaneOpen (false, false);
    ASSERT_EQ (editor->getWidth(), 702);
    EXPECT_EQ (window->getScreenPosition(), opened.getPosition()) << "the window moved as the pane closed";
    EXPECT_EQ (placeToStore(), usersPlace);

    // Moved by the user from there, near the edge again: the pane moves it from the user's new
    // place, which it stands for.
    window->setTopLeftPosition (900, 120);
    editor->setAdvancedPaneOpen (true, false);
    EXPECT_EQ (window->getScreenPosition(), Point<int> (1280 - window->getWidth(), 120));
    EXPECT_EQ (placeToStore(), Point<int> (900, 120)) << "the user's last place was lost";
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorPaneOnTheWorkArea,
                          ::testing::Values (PanePlaceCase { "AtItsStoredPlace", std::nullopt, false },
                                             PanePlaceCase { "MovedByTheUserNearTheEdge", Point<int> (500, 60), false },
                                             PanePlaceCase { "MovedByTheUserWhereThePaneFits", Point<int> (100, 60), true }),
                          [] (const auto& info) { return std::string (info.param.name); });

/** The Standalone's window is the editor's own: a size the window system reports that the
    editor did not ask for is one it reports late, never a decision to follow. The advanced
    pane opens at 140 % on a screen too low for the stored 200 %, and the server then reports
    the window at its size before the pane opened, as it does when JUCE reads the size of a
    window whose resize the server or a window manager has not taken yet. */
TEST_F (EditorInAStandaloneWindow, TheWindowKeepsTheEditorsSizeWhenTheWindowSystemReportsAnOlderOne)
{
    const DeclaredWorkArea workArea (700);
    ServerSide server;
    if (! workArea.isOpen() || ! server.isOpen())
        GTEST_SKIP() << "no X display";
    open (200);
    ASSERT_EQ (editor->getWidth(), 702);
    const auto closed = window->getBounds();

    // 140 % of the 622 units with the pane: 870 x 483 (floor (346 x 870 / 622)).
    editor->setAdvancedPaneOpen (true, false);
    ASSERT_TRUE (editor->isAdvancedPaneOpen());
    ASSERT_EQ (editor->getWidth(), 870);
    ASSERT_EQ (editor->getHeight(), 483);
    const auto opened = window->getBounds();
    const auto handle = reinterpret_cast<unsigned long> (window->getPeer()->getNativeHandle());
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return server.sizeOf (handle) == std::pair (opened.getWidth(), opened.getHeight()); }))
        << "the server never had the window with the pane";

    ASSERT_TRUE (serverGivesTheWindow (server, { closed.getWidth(), closed.getHeight() })) << "JUCE never took the window's size from the server";

    // By the next frame the window has the editor's size again, and the picture the pane at 140 %.
    ASSERT_TRUE (editor_test::framesRendered (*editor, clock, 1)) << "no frame rendered";
    EXPECT_EQ (editor->getWidth(), 870);
    EXPECT_EQ (editor->getHeight(), 483);
    EXPECT_FLOAT_EQ (editor->getWindowScale(), 870.0f / 622.0f) << "the picture was fitted to the size reported late";
    EXPECT_TRUE (editor->isAdvancedPaneOpen());
    EXPECT_EQ (window->getBounds(), opened);
    EXPECT_TRUE (qvr_test::waitUntil ([&] { return server.sizeOf (handle) == std::pair (opened.getWidth(), opened.getHeight()); }))
        << "the window stays at the size reported late";
    EXPECT_EQ (editor->getPreferences().uiScale.value, 140);
    EXPECT_EQ (storedScale(), 200);
}
} // namespace

namespace
{
/** A window manager that gives the Standalone's window a size of its own (a tiling one), or
    keeps the size before the editor's resize however often the editor asks again, is followed
    as a host is: the picture fits the window, and the editor does not ask for its size at every
    tick. */
struct ImposingCase
{
    const char* name;
    bool keepsTheOldSize;
};

void PrintTo (const ImposingCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorInAWindowManagersSize : public EditorInAStandaloneWindow, public ::testing::WithParamInterface<ImposingCase>
{
};

TEST_P (EditorInAWindowManagersSize, IsFollowedNotFought)
{
    const DeclaredWorkArea workArea (700);
    ServerSide server;
    if (! workArea.isOpen() || ! server.isOpen())
        GTEST_SKIP() << "no X display";
    open (200);
    const auto closed = window->getBounds();
    editor->setAdvancedPaneOpen (true, false);
    ASSERT_EQ (editor->getWidth(), 870);
    const auto opened = window->getBounds();
    const auto handle = reinterpret_cast<unsigned long> (window->getPeer()->getNativeHandle());
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return server.sizeOf (handle) == std::pair (opened.getWidth(), opened.getHeight()); }));

    // The window manager's size, given again whenever the editor asked for its own.
    const std::pair<int, int> imposed = GetParam().keepsTheOldSize ? std::pair (closed.getWidth(), closed.getHeight()) : std::pair (800, 520);
    for (int round = 0; round < 2 * LMXAudioProcessorEditor::kStaleSizeRestores + 2; ++round)
    {
        ASSERT_TRUE (serverGivesTheWindow (server, imposed)) << "JUCE never took the window's size from the server";
        ASSERT_TRUE (editor_test::framesRendered (*editor, clock, 1)) << "no frame rendered";
    }
    EXPECT_EQ (window->getWidth(), imposed.first) << "the editor goes on asking for its own size";
    EXPECT_EQ (server.sizeOf (handle), imposed);
    const float fitted = LMXAudioProcessorEditor::scaleToFit (editor->getWidth(), editor->getHeight(), true);
    EXPECT_FLOAT_EQ (editor->getWindowScale(), fitted) << "the picture does not fit the window manager's size";
    EXPECT_EQ (storedScale(), 200);
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorInAWindowManagersSize,
                          ::testing::Values (ImposingCase { "ASizeOfItsOwn", false }, ImposingCase { "TheSizeBefore", true }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
