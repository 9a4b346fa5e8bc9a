// The screen the editor fits its window to, on an X server with two screens: each display
// connection's own default screen (the second for a display named ":N.1"), whose root window the
// window manager declares its work area on, and JUCE puts the editor's windows on.

#include "editor/LMXHostWindow.h"
#include "e2e/ChildProcess.h"

#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
/** An X server of the test's own with two screens, and a connection to each. */
class TwoScreens : public ::testing::Test
{
protected:
    static constexpr const char* kServer = "/usr/bin/Xvfb";

    void SetUp() override
    {
        if (! std::filesystem::exists (kServer))
            GTEST_SKIP() << "no Xvfb";
        // The server picks a free display number and writes it down once it accepts connections.
        server.emplace (kServer, std::vector<std::string> { "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24",
                                                            "-screen", "1", "1024x768x24" },
                        std::map<std::string, std::string> {});
        ASSERT_TRUE (server->started());
        const std::regex number ("^[0-9]+$");
        ASSERT_TRUE (server->waitForLine ([&] (const std::string& line) { return std::regex_match (line, number); }, 30.0))
            << server->transcript();
        for (const auto& line : server->lines())
            if (std::regex_match (line, number))
                name = ":" + line;
        for (int screen = 0; screen < 2; ++screen)
        {
            displays[screen] = XOpenDisplay ((name + "." + std::to_string (screen)).c_str());
            ASSERT_NE (displays[screen], nullptr) << "no connection to screen " << screen;
            ASSERT_EQ (DefaultScreen (displays[screen]), screen);
        }
    }

    void TearDown() override
    {
        for (auto* display : displays)
            if (display != nullptr)
                XCloseDisplay (display);
        // Asked to end, the server takes its lock file and socket with it.
        if (server.has_value() && server->started())
        {
            ::kill (server->getPid(), SIGTERM);
            server->waitForExit (30.0);
        }
    }

    /** A window manager's work area on one screen's root; none for nothing. */
    void declare (int screen, std::optional<LMXHostWindow::Area> area)
    {
        auto* display = displays[screen];
        const auto property = XInternAtom (display, "_NET_WORKAREA", False);
        if (area.has_value())
        {
            const long values[] = { area->x, area->y, area->width, area->height };
            XChangeProperty (display, DefaultRootWindow (display), property, XA_CARDINAL, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (values), 4);
        }
        else
        {
            XDeleteProperty (display, DefaultRootWindow (display), property);
        }
        XSync (display, False);
    }

    std::optional<editor_e2e::ChildProcess> server;
    std::string name;
    Display* displays[2] = { nullptr, nullptr };
};

void expectArea (const std::optional<LMXHostWindow::Area>& found, const LMXHostWindow::Area& expected, const char* what)
{
    ASSERT_TRUE (found.has_value()) << what << ": no work area";
    EXPECT_EQ (found->x, expected.x) << what;
    EXPECT_EQ (found->y, expected.y) << what;
    EXPECT_EQ (found->width, expected.width) << what;
    EXPECT_EQ (found->height, expected.height) << what;
}

TEST_F (TwoScreens, EachDisplayReadsTheWorkAreaOfItsOwnScreen)
{
    const LMXHostWindow::Area first { 0, 0, 640, 440 }, second { 0, 24, 1024, 700 };
    declare (0, first);
    declare (1, second);
    expectArea (LMXHostWindow::workAreaOf (displays[0]), first, "the first screen");
    expectArea (LMXHostWindow::workAreaOf (displays[1]), second, "the second screen");

    // A screen without a declared area has none, whatever the other screen declares.
    declare (1, std::nullopt);
    EXPECT_FALSE (LMXHostWindow::workAreaOf (displays[1]).has_value()) << "the second screen took the first one's area";
    expectArea (LMXHostWindow::workAreaOf (displays[0]), first, "the first screen");
}
/** JUCE describes the first screen's monitors alone: the second screen's own size is known. */
TEST_F (TwoScreens, AScreenOtherThanTheFirstHasItsOwnSize)
{
    EXPECT_FALSE (LMXHostWindow::otherScreenSizeOf (displays[0]).has_value());
    const auto second = LMXHostWindow::otherScreenSizeOf (displays[1]);
    ASSERT_TRUE (second.has_value());
    EXPECT_EQ (*second, (LMXHostWindow::Size { 1024, 768 }));
    EXPECT_FALSE (LMXHostWindow::otherScreenSizeOf (nullptr).has_value());
}
} // namespace
