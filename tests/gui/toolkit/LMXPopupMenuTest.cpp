/*
 * Checks the headers, hosted components and drawing choices that go into JUCE popup menus, both on
 * their own and in real menus on the desktop. The fixture opens a focused window, shows a menu
 * against a component in it, collects the callback results, and on the way out waits until the
 * menu windows are gone. Tests that need a live item search the desktop for it, because the window
 * works on its own copy of the menu. The items' closing delay runs on a manual clock, while
 * opening and closing menus depends on the message loop being pumped. The last tests render menus
 * and single items in both colour schemes and write screenshots.
 */
#include <gtest/gtest.h>

#include "gui/toolkit/LMXDrawWithSkia.h"
#include "gui/toolkit/LMXDrawableCustomComponent.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXPopupMenu.h"
#include "gui/toolkit/LMXSharedInstance.h"

#include "WidgetTestSupport.h"
#include "support/ManualClock.h"

namespace juce
{
namespace
{

/** Depth-first search of a component tree for the first component of type T. */
template <typename T>
T* findIn (Component& root)
{
    // The root itself can match, so it is tested before its children. The cast also accepts
    // classes derived from T.
    if (auto* found = dynamic_cast<T*> (&root))
        return found;
    for (auto* child : root.getChildren())
        if (auto* found = findIn<T> (*child))
            return found;
    return nullptr;
}

/** The first component of type T in any window on the desktop. */
template <typename T>
T* findOnDesktop()
{
    // Returns null when no window holds such a component, which one test uses to wait until an
    // item has been deleted. The pointer is borrowed: don't use it after the menu's window has
    // gone.
    auto& desktop = Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = findIn<T> (*desktop.getComponent (i)))
            return found;
    return nullptr;
}

// JUCE makes a menu window modal while it shows, so a modal component stands for an open menu.
// Other modal components would count as well; these tests open none.
bool aMenuIsOpen() { return ModalComponentManager::getInstance()->getNumModalComponents() > 0; }

/** A real click, delivered through the window's peer as the windowing system would. */
void clickThroughPeer (Component& target, Point<int> local)
{
    auto* peer = target.getPeer();
    ASSERT_NE (peer, nullptr);
    // The peer takes positions relative to its own window, so the point is converted from the
    // target's coordinates first.
    const auto position = peer->getComponent().getLocalPoint (&target, local).toFloat();
    const auto now = Time::currentTimeMillis();
    // A move with no button comes first, so JUCE knows which component is under the mouse before
    // the press arrives.
    peer->handleMouseEvent (MouseInputSource::InputSourceType::mouse, position, ModifierKeys(), 0.0f, 0.0f, now);
    qvr_test::dispatchPendingMessages();
    // Press and release carry times 200 and 300 ms after the move without any real waiting, so
    // JUCE sees events in rising order.
    peer->handleMouseEvent (MouseInputSource::InputSourceType::mouse, position,
                            ModifierKeys (ModifierKeys::leftButtonModifier), 0.0f, 0.0f, now + 200);
    peer->handleMouseEvent (MouseInputSource::InputSourceType::mouse, position, ModifierKeys(), 0.0f, 0.0f, now + 300);
    qvr_test::dispatchPendingMessages();
}

/** Menus open from a focused window, as in the editor: JUCE closes a menu of a process that
    has no focused window. */
class PopupMenuTest : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before any window is made.
        if (IsSkipped())
            return;
        window = std::make_unique<widget_test::DesktopWindow> (300, 200);
        opener.setBounds (10, 10, 60, 20);
        opener.setWantsKeyboardFocus (true);
        window->addAndMakeVisible (opener);
        ASSERT_TRUE (widget_test::DesktopWindow::focus (opener));
        // Counted after the window is on the desktop, so the number includes it. Anything above it
        // later is a menu window that JUCE has not deleted yet.
        windowsBefore = Desktop::getInstance().getNumComponents();
    }

    void TearDown() override
    {
        // The order matters: close the menus, let their modal state end, wait for their windows to
        // be deleted, and only then remove the window that holds their target component.
        PopupMenu::dismissAllActiveMenus();
        qvr_test::waitUntil ([] { return ! aMenuIsOpen(); }, 5.0);
        // JUCE deletes a closed menu's window a little later; the next test must not find it.
        qvr_test::waitUntil ([this] { return Desktop::getInstance().getNumComponents() <= windowsBefore; }, 5.0);
        window.reset();
    }

    /** Shows the menu below the opener (the window keeps its own copy of the menu) and waits
        until it is on screen. */
    void show (PopupMenu menu)
    {
        // Cleared first, so what a test reads afterwards belongs to this menu and not to one shown
        // before.
        results.clear();
        // The callback writes into the fixture, so it must not run after the fixture is gone;
        // TearDown waits for the menus for that reason too.
        menu.showMenuAsync (PopupMenu::Options().withTargetComponent (&opener),
                            [this] (int result) { results.push_back (result); });
        ASSERT_TRUE (qvr_test::waitUntil ([] { return aMenuIsOpen(); }));
    }

    /** Outlives the menus: their items keep timers on it until JUCE deletes the windows. */
    qvr_test::ManualClock clock;
    std::unique_ptr<widget_test::DesktopWindow> window;
    Component opener;
    // The desktop's window count with no menu open; waits compare against it to know that closed
    // menus are really gone.
    int windowsBefore = 0;

    std::shared_ptr<LMXLookAndFeelWrapper> lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get();
    // Results in the order the menu callbacks deliver them. It stays empty while the menu is open,
    // and a menu closed without a choice adds a 0.
    std::vector<int> results;
};

//==============================================================================
TEST_F (PopupMenuTest, HeaderIsAnUntriggerableCustomItem)
{
    PopupMenu menu;
    LMXPopupMenu::addHeader (menu, "Presets");
    PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    const auto& item = it.getItem();
    // JUCE reports 0 for a menu closed without a choice, so the header's ID is kept different from
    // it.
    EXPECT_EQ (item.itemID, -1);
    EXPECT_EQ (item.text, "Presets");
    auto* header = dynamic_cast<LMXPopupMenu::Header*> (item.customComponent.get());
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (header->getName(), "Presets");
    // JUCE lets a click choose a custom item only when this is true, so false is what keeps a
    // header from acting as a choice.
    EXPECT_FALSE (header->isTriggeredAutomatically());
}

TEST_F (PopupMenuTest, ClickingAHeaderNeitherTriggersNorCloses)
{
    PopupMenu menu;
    LMXPopupMenu::addHeader (menu, "Presets");
    menu.addItem (7, "Save");
    show (menu);

    auto* header = findOnDesktop<LMXPopupMenu::Header>();
    ASSERT_NE (header, nullptr);
    // The click goes through the peer and not straight to the header, so the menu window's own
    // mouse handling runs as well; that is the part that would close the menu.
    clickThroughPeer (*header, header->getLocalBounds().getCentre());
    EXPECT_TRUE (aMenuIsOpen()) << "the menu stays open";
    EXPECT_TRUE (results.empty()) << "no result, and -1 never reaches the callback";
}

TEST_F (PopupMenuTest, HeaderSizeAndDrawingNeedOurLookAndFeel)
{
    LMXPopupMenu::Header header ("Language");
    int w = 0, h = 0, expectedW = 0, expectedH = 0;
    header.getIdealSize (w, h);
    // The expected size comes from the look-and-feel itself, for the same text with the header's
    // ID of -1 and the last flag set, so the header has to pass exactly these on.
    lookAndFeel->lookAndFeel.getPopupItemSize ("Language", false, -1, expectedW, expectedH, PopupMenu::Options(), true);
    EXPECT_EQ (w, expectedW);
    EXPECT_EQ (h, expectedH);
    // Two sizes that both stayed at 0 would also be equal; this lower bound rules that out.
    EXPECT_GT (w, 34);

    LookAndFeel_V4 plain;
    // A stock JUCE look-and-feel cannot size or draw our header. The header must cope with that,
    // because a component can be given another look-and-feel at any time.
    header.setLookAndFeel (&plain);
    // Arbitrary values that no calculation would give, so finding them unchanged shows that
    // getIdealSize did not write to them.
    w = 123;
    h = 45;
    header.getIdealSize (w, h);
    EXPECT_EQ (w, 123) << "JUCE's size is left alone";
    EXPECT_EQ (h, 45);

    header.setSize (120, 24);
    // The image starts out fully transparent, so a pixel with any alpha at all was drawn by the
    // header.
    Image image (Image::ARGB, 120, 24, true);
    {
        // The inner block ends the Graphics before the pixels are read.
        Graphics g (image);
        header.paint (g);
    }
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << "draws nothing";
    // The look-and-feel was declared after the header and is destroyed before it, so the header
    // has to let go of it here; JUCE components must not outlive one they still use.
    header.setLookAndFeel (nullptr);
}

//==============================================================================
// The hosted-component item (the diagnostics report)

std::unique_ptr<Component> reportOfSize (int w, int h)
{
    // A plain component is enough, as the item asks its content only for its size and shows it as
    // a child.
    auto c = std::make_unique<Component>();
    c->setSize (w, h);
    return c;
}

TEST_F (PopupMenuTest, CustomComponentTakesItsContentsSize)
{
    // The item takes ownership of its content, and then the closing delay in milliseconds and the
    // clock that measures it.
    LMXPopupMenu::CustomComponent item (reportOfSize (260, 140), 850, clock);
    int w = 0, h = 0;
    item.getIdealSize (w, h);
    EXPECT_EQ (w, 260);
    EXPECT_EQ (h, 140);
    ASSERT_NE (item.getContent(), nullptr);
    EXPECT_EQ (item.getContent()->getParentComponent(), &item);
    EXPECT_TRUE (item.getContent()->isVisible());
    EXPECT_FALSE (item.isTriggeredAutomatically());
}

TEST_F (PopupMenuTest, CustomComponentHighlightIsInsetByOne)
{
    LMXPopupMenu::CustomComponent item (reportOfSize (40, 20), 0, clock);
    item.setSize (40, 20);

    // Paints into a new transparent image each time, so the highlighted picture holds nothing of
    // the plain one.
    auto paintItem = [&item] {
        Image image (Image::ARGB, 40, 20, true);
        Graphics g (image);
        item.paint (g);
        return image;
    };

    auto plain = paintItem();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (plain.getPixelAt (x, y).getAlpha(), 0) << "not highlighted: no background";

    item.setHighlighted (true);
    auto lit = paintItem();
    const auto highlight = item.findColour (PopupMenu::highlightedBackgroundColourId);
    // An inset of one in a 40 x 20 item leaves x 1 to 38 and y 1 to 18. The corners (0, 0) and
    // (39, 19) stay clear, while (1, 1) and (38, 18) carry the colour's full alpha.
    EXPECT_EQ (lit.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (lit.getPixelAt (39, 19).getAlpha(), 0);
    EXPECT_EQ (lit.getPixelAt (1, 1).getAlpha(), highlight.getAlpha());
    EXPECT_EQ (lit.getPixelAt (38, 18).getAlpha(), highlight.getAlpha()) << "hard edges, not anti-aliased";
}

TEST_F (PopupMenuTest, ClickOnTheItemClosesEveryMenuAfterItsDelay)
{
    {
        // The menu leaves its scope before the item is looked up, so the item found is one that
        // the open window keeps alive by itself.
        PopupMenu menu;
        menu.addItem (1, "Undo");
        menu.addCustomItem (351, std::make_unique<LMXPopupMenu::CustomComponent> (reportOfSize (200, 40), 850, clock),
                            nullptr, "");
        show (menu);
    }
    auto* item = findOnDesktop<LMXPopupMenu::CustomComponent>();
    ASSERT_NE (item, nullptr);

    // The handler is called directly: the press alone starts the delay, with no release needed.
    item->mouseDown (widget_test::mouseAt (*item, { 10, 10 }));
    EXPECT_TRUE (item->isDismissPending());
    // One millisecond short of 850, so nothing may be due yet. The messages are still pumped, so
    // that a close sent too early would show up here and not go unnoticed.
    clock.advanceMs (849);
    qvr_test::dispatchPendingMessages();
    EXPECT_TRUE (aMenuIsOpen());

    clock.advanceMs (1);
    // Closing runs through JUCE's message loop, so it needs a wait in real time even though the
    // delay itself is on the manual clock.
    EXPECT_TRUE (qvr_test::waitUntil ([] { return ! aMenuIsOpen(); }));
    ASSERT_TRUE (qvr_test::waitUntil ([this] { return ! results.empty(); }));
    EXPECT_EQ (results, std::vector<int> { 0 }) << "closed without a choice";
}

TEST_F (PopupMenuTest, ItemWithoutADelayNeverClosesMenus)
{
    {
        PopupMenu menu;
        // A delay of 0 turns closing off; it does not mean closing at once. The press therefore
        // leaves nothing pending, and 5000 ms on the clock change nothing.
        menu.addCustomItem (351, std::make_unique<LMXPopupMenu::CustomComponent> (reportOfSize (200, 40), 0, clock),
                            nullptr, "");
        show (menu);
    }
    auto* item = findOnDesktop<LMXPopupMenu::CustomComponent>();
    ASSERT_NE (item, nullptr);
    item->mouseDown (widget_test::mouseAt (*item, { 10, 10 }));
    EXPECT_FALSE (item->isDismissPending());
    clock.advanceMs (5000);
    qvr_test::dispatchPendingMessages();
    EXPECT_TRUE (aMenuIsOpen());
}

TEST_F (PopupMenuTest, PendingCloseGoesWithItsItemAndSparesALaterMenu)
{
    {
        PopupMenu menu;
        menu.addCustomItem (351, std::make_unique<LMXPopupMenu::CustomComponent> (reportOfSize (200, 40), 850, clock),
                            nullptr, "");
        show (menu);
    }
    auto* item = findOnDesktop<LMXPopupMenu::CustomComponent>();
    ASSERT_NE (item, nullptr);
    item->mouseDown (widget_test::mouseAt (*item, { 10, 10 }));

    // The user closes that menu at once (Escape, a click elsewhere): the item goes with it.
    PopupMenu::dismissAllActiveMenus();
    // Waits until the item is deleted, not just until the menu has closed, because JUCE removes
    // the window later and the timer goes with the item. From here on the pointer above must not
    // be used.
    ASSERT_TRUE (qvr_test::waitUntil ([] { return findOnDesktop<LMXPopupMenu::CustomComponent>() == nullptr; }));
    EXPECT_EQ (clock.armedTimers(), 0u) << "the item's delayed close was cancelled with it";

    // A menu opened meanwhile outlives the old item's delay.
    PopupMenu later;
    later.addItem (2, "Redo");
    show (later);
    // Well past the old item's 850 ms: a timer that had survived would dismiss every open menu,
    // including this new one.
    clock.advanceMs (2000);
    qvr_test::dispatchPendingMessages();
    EXPECT_TRUE (aMenuIsOpen());
    // show emptied the list when the second menu opened, so a result here could only mean that
    // this menu had closed.
    EXPECT_TRUE (results.empty());
}

//==============================================================================
// Drawing choices

LMDrawable rectangleDrawing (float x, float y, float w, float h, uint32_t colour)
{
    LMDrawable d;
    d.path.addRect (SkRect::MakeXYWH (x, y, w, h));
    d.fillColour = colour;
    // The bounds are x, y, width and height, not two corners, and they are set by hand beside the
    // path. Both come from the same numbers here, so size and ink agree.
    d.bounds[0] = x;
    d.bounds[1] = y;
    d.bounds[2] = w;
    d.bounds[3] = h;
    return d;
}

TEST_F (PopupMenuTest, DrawingChoiceSizeIsTheDrawingsUnionPlusTheTickColumn)
{
    PopupMenu::Item item ("LO");
    item.itemID = 1;

    LMXDrawableCustomComponent empty (item, {}, {});
    // Started at -1 so that the height of 0 below has to be written by the call.
    int w = -1, h = -1;
    empty.getIdealSize (w, h);
    // With no drawings at all, only the 16 units of the tick column remain.
    EXPECT_EQ (w, 16);
    EXPECT_EQ (h, 0);

    LMDrawableList list;
    // Across, the union ends at max (40.5, 10 + 60) = 70, and the tick column makes it 86. Down,
    // it ends at max (20.2, 5 + 10) = 20.2, which is rounded up to 21 so that nothing is cut off.
    // If the drawing without a width counted, the height would be 500.
    list.drawables.push_back (rectangleDrawing (0, 0, 40.5f, 20.2f, 0xFFFF0000));
    list.drawables.push_back (rectangleDrawing (10, 5, 60, 10, 0xFFFF0000));
    list.drawables.push_back (rectangleDrawing (0, 0, 0, 500, 0xFFFF0000)); // no width: skipped
    LMXDrawableCustomComponent choice (item, list, {});
    choice.getIdealSize (w, h);
    EXPECT_EQ (w, 70 + 16);
    EXPECT_EQ (h, 21);

    // A single drawing that starts at the origin keeps its full size: 622 + 16 = 638 wide and 346
    // high.
    LMXDrawableCustomComponent fullArea (item, [] { LMDrawableList l; l.drawables.push_back (rectangleDrawing (0, 0, 622, 346, 1)); return l; }(), {});
    fullArea.getIdealSize (w, h);
    EXPECT_EQ (w, 638);
    EXPECT_EQ (h, 346);
}

TEST_F (PopupMenuTest, DrawingChoiceAddsAnAutomaticallyTriggeredItem)
{
    PopupMenu menu;
    PopupMenu::Item item;
    item.itemID = 3;
    item.isTicked = true;
    addDrawableChoice (menu, item, {}, {});
    PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, 3);
    auto* choice = dynamic_cast<LMXDrawableCustomComponent*> (it.getItem().customComponent.get());
    ASSERT_NE (choice, nullptr);
    // Unlike a header, a drawing choice has to be chosen by a click, so JUCE must be allowed to
    // trigger it with its item's ID.
    EXPECT_TRUE (choice->isTriggeredAutomatically());
}

/** Maximum alpha of the ink in the columns [x0, x1) of an image. */
int inkIn (const Image& image, int x0, int x1, Colour background)
{
    // Each differing pixel counts as its alpha plus one, so 0 means that nothing differs from the
    // background, and a differing pixel with no alpha still counts as 1.
    int most = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = x0; x < x1; ++x)
            if (image.getPixelAt (x, y) != background)
                most = std::max (most, 1 + (int) image.getPixelAt (x, y).getAlpha());
    return most;
}

TEST_F (PopupMenuTest, DrawingChoiceShowsTheTickLeftOfItsDrawing)
{
    LMDrawableList normal, highlighted;
    // Both drawings cover the same place and differ only in colour, so one pixel tells which of
    // them was painted.
    normal.drawables.push_back (rectangleDrawing (4, 6, 30, 10, 0xFFFF0000));
    highlighted.drawables.push_back (rectangleDrawing (4, 6, 30, 10, 0xFF0000FF));

    auto paintChoice = [&] (bool enabled, bool ticked, bool lit) {
        PopupMenu::Item item;
        item.itemID = 2;
        item.isEnabled = enabled;
        item.isTicked = ticked;
        LMXDrawableCustomComponent choice (item, normal, highlighted);
        choice.setSize (80, 22);
        choice.setHighlighted (lit);
        Image image (Image::ARGB, 80, 22, true);
        Graphics g (image);
        choice.paint (g);
        return image;
    };

    const auto current = paintChoice (true, true, false);
    // The drawing spans x 4 to 34, moved by 16 to 20 to 50, and y 6 to 16. The point (31, 11) lies
    // inside it, and x = 18 lies just left of it.
    EXPECT_EQ (current.getPixelAt (16 + 15, 11), Colour (0xFFFF0000)) << "the drawing sits 16 units right";
    EXPECT_EQ (current.getPixelAt (16 + 2, 11).getAlpha(), 0) << "its own coordinates otherwise";
    // Columns 0 to 18 end before the drawing's left edge at 20, so any ink there belongs to the
    // tick.
    EXPECT_GT (inkIn (current, 0, 19, Colours::transparentBlack), 0) << "the tick, left of the drawing";
    EXPECT_EQ (inkIn (paintChoice (true, false, false), 0, 19, Colours::transparentBlack), 0) << "no tick";

    EXPECT_EQ (paintChoice (true, false, true).getPixelAt (16 + 15, 11), Colour (0xFF0000FF))
        << "the highlighted drawing while highlighted";

    const auto enabledTick = inkIn (current, 0, 19, Colours::transparentBlack);
    const auto disabledTick = inkIn (paintChoice (false, true, false), 0, 19, Colours::transparentBlack);
    // Take a peak of 256 from inkIn: half is 128. The tolerance of 8 covers the one that inkIn
    // adds and the rounding of the alpha.
    EXPECT_NEAR (disabledTick, enabledTick / 2, 8) << "a disabled tick at half alpha";
}

} // namespace
} // namespace juce

namespace juce
{
namespace
{

/** A menu as the editor builds them, for a person to look at. */
PopupMenu sampleMenu()
{
    // The two flags after the text are enabled and ticked. Between them the entries cover a
    // header, a tick, a disabled item, a separator and a submenu, so that one picture shows them
    // all.
    PopupMenu menu;
    LMXPopupMenu::addHeader (menu, "Presets");
    menu.addItem (1, "Save As...");
    menu.addItem (2, "Make Default", true, true);
    menu.addItem (3, "Delete", false);
    menu.addSeparator();
    PopupMenu languages;
    languages.addItem (20, "English", true, true);
    languages.addItem (21, "Deutsch");
    menu.addSubMenu ("Language", languages);
    menu.addItem (4, "Preferences");
    menu.addItem (5, "MIDI Learn");
    menu.addItem (6, "Diagnostics");
    menu.addItem (7, "Fenwa Manual");
    menu.addItem (8, "Copy as URL");
    menu.addItem (9, "Reset Meters");
    return menu;
}

TEST_F (PopupMenuTest, ScreenshotsInBothThemes)
{
    for (const int scheme : { 0, 1 })
    {
        // Set before the menu is shown, so the window is created and painted in this scheme.
        lookAndFeel->lookAndFeel.setColourScheme (scheme);
        show (sampleMenu());
        auto* header = findOnDesktop<LMXPopupMenu::Header>();
        ASSERT_NE (header, nullptr);
        // The header was only a way to find the menu: its top-level component is the menu's
        // window, which is what gets captured.
        auto* menuWindow = header->getTopLevelComponent();
        const auto shot = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true, 2.0f);
        EXPECT_FALSE (qvr_test::writeScreenshot (scheme == 1 ? "popup_menu_dark" : "popup_menu_light", shot).empty());

        // The menu's background is the scheme's.
        const auto background = scheme == 1 ? Colour (0xFF2A2A2A) : Colour (0xFFF2F2F2);
        // The point is centred and three pixels above the bottom edge, at 2 pixels to the unit, so
        // no item text is hit. Alpha is forced to 255 on the sample because only the colour is
        // compared.
        EXPECT_EQ (shot.getPixelAt (shot.getWidth() / 2, shot.getHeight() - 3).withAlpha (uint8 (255)), background);

        PopupMenu::dismissAllActiveMenus();
        // The old window must be gone before the next round, or the search could return the header
        // of the previous scheme.
        ASSERT_TRUE (qvr_test::waitUntil ([this] { return Desktop::getInstance().getNumComponents() <= windowsBefore; }));
    }
    // The look-and-feel is a shared instance, so the scheme is put back for whatever uses it next.
    lookAndFeel->lookAndFeel.setColourScheme (0);
}

/** Every kind of item drawn by the look-and-feel, one of them highlighted (which a snapshot of a
    real menu cannot show without a pointer over it). */
TEST_F (PopupMenuTest, ItemSheetScreenshotsInBothThemes)
{
    auto& lf = lookAndFeel->lookAndFeel;
    for (const int scheme : { 0, 1 })
    {
        lf.setColourScheme (scheme);
        const int width = 220, scale = 2;
        // The image is measured in pixels, the drawing in units: 220 x 275 units at 2 pixels each,
        // with the transform below making up the difference.
        Image image (Image::ARGB, width * scale, 275 * scale, true);
        Graphics g (image);
        g.addTransform (AffineTransform::scale ((float) scale));
        g.fillAll (Colour (lf.getPaletteColour (PopupMenu::backgroundColourId)));

        int y = 4;
        // Draws one item at the current y and moves y down by the item's own height, so separators
        // and text items stack without gaps.
        auto drawItem = [&] (const PopupMenu::Item& item, bool highlighted) {
            int w = 0, h = 0;
            lf.getIdealPopupMenuItemSizeWithOptions (item.text, item.isSeparator, 17, w, h, PopupMenu::Options());
            // Restores origin and clip after each item. Without it the next setOrigin would add to
            // this one, and the clips would shrink to nothing.
            Graphics::ScopedSaveState state (g);
            g.setOrigin (0, y);
            g.reduceClipRegion (0, 0, width, h);
            lf.drawPopupMenuItemWithOptions (g, { 0, 0, width, h }, highlighted, item, PopupMenu::Options());
            y += h;
        };

        {
            LMXPopupMenu::Header header ("Presets");
            int w = 0, h = 0;
            header.getIdealSize (w, h);
            // A menu of its own supplies the complete item, with text and ID as addHeader sets
            // them. It owns the header component, so it has to stay alive while that is used.
            PopupMenu holder;
            LMXPopupMenu::addHeader (holder, "Presets");
            PopupMenu::MenuItemIterator it (holder);
            it.next();
            auto* held = dynamic_cast<LMXPopupMenu::Header*> (it.getItem().customComponent.get());
            ASSERT_NE (held, nullptr);
            held->setSize (width, h);
            // Items know their item only inside a menu window; draw the header as the window would.
            Graphics::ScopedSaveState state (g);
            g.setOrigin (0, y);
            LMXHelpers::drawWithSkia (
                g, [&] (SkCanvas* canvas) { lf.drawPopupItem (*canvas, { 0, 0, width, h }, false, it.getItem(), PopupMenu::Options(), true); },
                Rectangle<float> (0, 0, (float) width, (float) h));
            y += h;
        }

        auto item = [] (int id, const char* text) { PopupMenu::Item i (text); i.itemID = id; return i; };
        drawItem (item (1, "Save As..."), false);
        drawItem (item (2, "Save As... (highlighted)"), true);
        auto ticked = item (3, "Make Default");
        ticked.isTicked = true;
        drawItem (ticked, false);
        auto disabled = item (4, "Delete (disabled)");
        disabled.isEnabled = false;
        // Drawn with the highlight asked for although the item is disabled, so the sheet shows how
        // the two states combine.
        drawItem (disabled, true);
        PopupMenu::Item separator;
        separator.isSeparator = true;
        drawItem (separator, false);
        // A submenu with one entry in it, so the item is drawn as one that opens another menu.
        auto sub = item (5, "Language");
        sub.subMenu = std::make_unique<PopupMenu>();
        sub.subMenu->addItem (1, "English");
        drawItem (sub, false);
        // Plain entries to fill the sheet; only the one with ID 8 is highlighted.
        for (auto [id, text] : { std::pair { 6, "Preferences" }, { 7, "MIDI Learn" }, { 8, "Diagnostics" },
                                 { 9, "Fenwa Manual" }, { 10, "Copy as URL" }, { 11, "Reset Meters" } })
            drawItem (item (id, text), id == 8);

        EXPECT_FALSE (qvr_test::writeScreenshot (scheme == 1 ? "popup_items_dark" : "popup_items_light", image).empty());
    }
    lf.setColourScheme (0);
}

} // namespace
} // namespace juce
