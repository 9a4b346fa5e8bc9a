// The editor's tooltip at a host's scale factor: the first picture its window shows, taken the
// moment the server has mapped it, is the tip as drawn, not the window's undrawn pixels.

#include <gtest/gtest.h>

// JUCE's X11 declarations, its table of Xlib functions among them, through which the test sees
// JUCE map the tip's window. Asked for before JUCE's header is first included.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "EditorTestSupport.h"
#include "MenuTestSupport.h"
#include "e2e/XDriver.h"
#include "toolkit/WidgetTestSupport.h"

#include "gui/toolkit/LMTaskButtonId.h"
#include "gui/toolkit/LMXToolbar.h"

namespace
{
using namespace juce;
using editor_test::EditorTest;

/** The pixels of an X window as the server has them, read through `display`. */
qvr_test::Pixels windowPixels (::Display* display, ::Window window)
{
    qvr_test::Pixels pixels;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0)
        return pixels;
    auto* image = XGetImage (display, window, 0, 0, static_cast<unsigned int> (attributes.width),
                             static_cast<unsigned int> (attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;

    pixels.width = attributes.width;
    pixels.height = attributes.height;
    pixels.rgba.reserve (static_cast<size_t> (pixels.width * pixels.height * 4));
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto p = XGetPixel (image, x, y);
            for (const auto byte : { (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, 0xffUL })
                pixels.rgba.push_back (static_cast<uint8_t> (byte));
        }
    XDestroyImage (image);
    return pixels;
}

/** Stands in JUCE's table of Xlib functions for its map request while it lives: when JUCE maps
    the tip's window, the server is made to finish that request (and every one before it) and
    the window's pixels are read at once, before JUCE sends anything more. Message thread. */
class FirstPictureOfTip
{
public:
    FirstPictureOfTip (Component& tipToWatch, ::Display* ownConnection) : tip (tipToWatch), own (ownConnection)
    {
        auto& symbols = *X11Symbols::getInstance();
        realMap = symbols.xMapWindow;
        active = this;
        symbols.xMapWindow = &mapAndLook;
    }

    ~FirstPictureOfTip()
    {
        X11Symbols::getInstance()->xMapWindow = realMap;
        active = nullptr;
    }

    FirstPictureOfTip (const FirstPictureOfTip&) = delete;
    FirstPictureOfTip& operator= (const FirstPictureOfTip&) = delete;

    bool taken = false;
    bool viewable = false;
    qvr_test::Pixels pixels;

private:
    static void mapAndLook (::Display* display, ::Window window)
    {
        auto* self = active;
        self->realMap (display, window);
        auto* peer = ComponentPeer::getPeerFor (&self->tip);
        if (self->taken || peer == nullptr || reinterpret_cast<::Window> (peer->getNativeHandle()) != window)
            return;

        XSync (display, False);
        XWindowAttributes attributes {};
        self->viewable = XGetWindowAttributes (self->own, window, &attributes) != 0 && attributes.map_state == IsViewable;
        self->pixels = windowPixels (self->own, window);
        self->taken = true;
    }

    static inline FirstPictureOfTip* active = nullptr;
    Component& tip;
    ::Display* own;
    X11Symbols::XMapWindow realMap = nullptr;
};

/** The editor in a window on the desktop at a host's scale factor, the pointer driven through
    the server as a mouse drives it. */
class EditorTooltip : public EditorTest, public ::testing::WithParamInterface<float>
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        if (IsSkipped())
            return;
        own = static_cast<::Display*> (qvr_test::openDisplay());
        ASSERT_NE (own, nullptr);
        ASSERT_TRUE (driver.isOpen()) << "the server has no XTEST";
        makeEditor();
        window = std::make_unique<widget_test::DesktopWindow> (1300, 800);
        window->addAndMakeVisible (*editor);
        menu_test::keepGLDriverOfEditor (*editor, clock);
        editor->setScaleFactor (GetParam());
        // JUCE shows tips only while the process is the active one.
        ASSERT_TRUE (widget_test::DesktopWindow::focus (*editor));
    }

    void TearDown() override
    {
        if (editor != nullptr)
        {
            driver.moveTo (1, 1);
            editor->getTooltipWindow().hideTip();
            window->removeChildComponent (editor.get());
        }
        window.reset();
        EditorTest::TearDown();
        if (own != nullptr)
            XCloseDisplay (own);
    }

    editor_e2e::XDriver driver;
    ::Display* own = nullptr;
    std::unique_ptr<widget_test::DesktopWindow> window;
};

TEST_P (EditorTooltip, TheTipsWindowShowsTheDrawnTipFromTheMomentItIsMapped)
{
    const float scale = GetParam();
    auto& tip = editor->getTooltipWindow();
    auto& button = editor->getBannerToolbar()->getButton (preferencesButton);
    ASSERT_EQ (button.getTooltipText(), "Preferences");

    // The pointer goes there once the editor has been laid out at the scale: JUCE finds the
    // component under the pointer when the pointer moves.
    const auto centre = button.getScreenBounds().getCentre();
    ASSERT_TRUE (qvr_test::waitUntil ([&] {
        const auto* under = window->getComponentAt (window->getLocalPoint (nullptr, centre));
        return under == &button || button.isParentOf (under);
    }, 10.0)) << "the button is not where it is drawn";

    FirstPictureOfTip first (tip, own);
    // A pointer event that reached the editor while it still settled at the scale can leave
    // JUCE's idea of what is under the pointer behind; the pointer then moves by a pixel, as a
    // hand on a mouse does, until the button has it.
    int moves = 0;
    ASSERT_TRUE (qvr_test::waitUntil ([&] {
        if (button.isHovered())
            return true;
        driver.moveTo (centre.x + moves++ % 2, centre.y);
        return false;
    }, 10.0)) << "the button never had the pointer";
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return first.taken; }, 10.0)) << "no tip was shown";
    ASSERT_TRUE (first.viewable);

    // The tip once JUCE has drawn it into its window.
    auto* peer = ComponentPeer::getPeerFor (&tip);
    ASSERT_NE (peer, nullptr);
    peer->performAnyPendingRepaintsNow();
    XSync (XWindowSystem::getInstance()->getDisplay(), False);
    const auto drawn = windowPixels (own, reinterpret_cast<::Window> (peer->getNativeHandle()));

    // The window has the tip's size in units at the host's scale, in pixels.
    EXPECT_NEAR (drawn.width, tip.getWidth() * scale, 1.0);
    EXPECT_NEAR (drawn.height, tip.getHeight() * scale, 1.0);
    // The drawn tip: the light theme's tip background at its corner, and dark text in it.
    EXPECT_EQ (drawn.at (1, 1).r, 0xF2);
    EXPECT_EQ (drawn.at (1, 1).g, 0xF2);
    EXPECT_EQ (drawn.at (1, 1).b, 0xF2);
    int ink = 0;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
            ink += drawn.at (x, y).r < 0x80 ? 1 : 0;
    EXPECT_GT (ink, 20) << "no text in the tip";

    // The first picture is that tip.
    ASSERT_EQ (first.pixels.width, drawn.width);
    ASSERT_EQ (first.pixels.height, drawn.height);
    const double difference = editor_e2e::meanDifference (first.pixels, drawn, { 0, 0, drawn.width, drawn.height });
    if (difference >= 1.0)
    {
        qvr_test::writeScreenshot ("tooltip_first_picture_" + std::to_string (roundToInt (scale * 100)), first.pixels);
        qvr_test::writeScreenshot ("tooltip_drawn_" + std::to_string (roundToInt (scale * 100)), drawn);
    }
    EXPECT_LT (difference, 1.0) << "the first picture of the tip's window is not the drawn tip";
}

INSTANTIATE_TEST_SUITE_P (HostScales, EditorTooltip, ::testing::Values (1.0f, 1.5f, 2.0f),
                          [] (const ::testing::TestParamInfo<float>& info) {
                              return "Scale" + std::to_string (roundToInt (info.param * 100));
                          });
} // namespace
