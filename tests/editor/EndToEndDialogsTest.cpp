// The preset dialogs in the Standalone, opened the ways a user opens them: by clicking an item of
// the editor's right-button menu and of the preset browser's gear menu, and by the browser's "+"
// button. Each dialog must take typing, Return and Escape at once, whichever way it was opened.
// The pointer and the keys go through the X server's test extension; what the dialogs did is
// read back from the user presets file, and what they showed from the screen.

#include "e2e/ChildProcess.h"
#include "e2e/DrivenDisplayTest.h"
#include "e2e/EndToEndSupport.h"
#include "e2e/XDriver.h"

#include "support/GuiTestSupport.h"
#include "support/Screenshot.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace
{
using editor_e2e::ChildProcess;
using editor_e2e::ScreenRect;

using editor_e2e::kDeadline;

/** The names of the user presets in the file, in file order; empty without a file. */
std::vector<std::string> userPresetNames (const std::filesystem::path& home)
{
    std::ifstream in (home / "Music" / "Quaverly" / "QvrUserPresets.json");
    std::vector<std::string> names;
    if (! in)
        return names;
    std::stringstream text;
    text << in.rdbuf();
    const auto document = nlohmann::json::parse (text.str(), nullptr, false);
    if (document.is_discarded())
        return names;
    // Every section of every product key: arrays of presets, each with a "name".
    const std::function<void (const nlohmann::json&)> collect = [&] (const nlohmann::json& value) {
        if (value.is_object())
        {
            if (const auto name = value.find ("name"); name != value.end() && name->is_string() && value.contains ("uuid"))
                names.push_back (name->get<std::string>());
            for (const auto& [key, child] : value.items())
                collect (child);
        }
        else if (value.is_array())
        {
            for (const auto& child : value)
                collect (child);
        }
    };
    collect (document);
    return names;
}

bool contains (const std::vector<std::string>& names, const std::string& name)
{
    return std::find (names.begin(), names.end(), name) != names.end();
}

std::string fileText (const std::filesystem::path& home)
{
    std::ifstream in (home / "Music" / "Quaverly" / "QvrUserPresets.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class EndToEndDialogs : public editor_e2e::DrivenDisplayTest
{
protected:
    void SetUp() override
    {
        DrivenDisplayTest::SetUp();
        if (IsSkipped())
            return;

        home = editor_e2e::makeHome ("dialogs");
        app = std::make_unique<ChildProcess> (QVR_STANDALONE, std::vector<std::string> {}, editor_e2e::environmentFor (home));
        ASSERT_TRUE (app->started());

        ASSERT_TRUE (editor_e2e::waitFor (
            [&] {
                window = x.findTopLevel (app->getPid());
                if (window == 0)
                    return false;
                editor = x.findChildOfSize (window, 502, 346);
                return editor.has_value() && editor_e2e::showsAFrame (x.grab (*editor));
            },
            kDeadline))
            << "no drawn editor in the Standalone's window\n"
            << x.describeWindows() << app->transcript();
    }

    void TearDown() override
    {
        if (app != nullptr && app->started())
        {
            x.requestClose (x.findTopLevel (app->getPid()));
            EXPECT_EQ (app->waitForExit (kDeadline), 0) << app->transcript();
        }
    }

    /** A point of the editor, in editor units (the window is at 100 %). */
    std::pair<int, int> at (int unitsX, int unitsY) const { return { editor->x + unitsX, editor->y + unitsY }; }

    void clickAt (int unitsX, int unitsY, int button = 1)
    {
        const auto [sx, sy] = at (unitsX, unitsY);
        x.click (sx, sy, button);
    }

    /** The open popup menu's area once it shows. */
    std::optional<ScreenRect> waitForMenu()
    {
        std::optional<ScreenRect> menu;
        editor_e2e::waitFor (
            [&] {
                menu = x.findOtherTopLevel (app->getPid(), window);
                return menu.has_value();
            },
            kDeadline);
        menuSeen = std::chrono::steady_clock::now();
        editor_e2e::waitFor ([&] { return menu.has_value() && editor_e2e::showsAFrame (x.grab (*menu)); }, kDeadline);
        return menu;
    }

    /** The highlighted band of the menu (rows relative to its top) in a column right of the
        texts, against the menu's background; nothing while no item is highlighted. */
    std::optional<std::pair<int, int>> highlightedBand (const ScreenRect& menu)
    {
        const auto strip = x.grab ({ menu.x + menu.width - 8, menu.y, 1, menu.height });
        if (strip.height < 8)
            return {};
        const auto background = strip.at (0, 3);
        int top = -1, bottom = -1;
        // From below the bottom border up.
        for (int y = strip.height - 3; y >= 0; --y)
        {
            const auto c = strip.at (0, y);
            const bool differs = std::abs (c.r - background.r) + std::abs (c.g - background.g) + std::abs (c.b - background.b) > 24;
            if (differs && bottom < 0)
                bottom = y;
            if (! differs && bottom >= 0)
            {
                top = y + 1;
                break;
            }
        }
        if (bottom < 0 || top < 0 || bottom - top < 10)
            return {};
        return std::make_pair (top, bottom);
    }

    /** Clicks the menu's item `fromBottom` items above its last one (0: the last), as a user
        does: the pointer goes to the last item, whose highlight gives the items' height, then
        to the item, and clicks once that one is highlighted. JUCE ignores a click that comes
        too soon after a menu opened, so the click is repeated until the menu has gone. */
    void clickMenuItem (int fromBottom)
    {
        const auto menu = waitForMenu();
        ASSERT_TRUE (menu.has_value()) << "no menu opened\n" << x.describeWindows();

        x.moveTo (menu->centreX(), menu->y + menu->height - 6);
        x.sync();
        std::optional<std::pair<int, int>> last;
        ASSERT_TRUE (editor_e2e::waitFor ([&] { return (last = highlightedBand (*menu)).has_value(); }, kDeadline))
            << "the last item was not highlighted";

        // Up one item at a time: just above the highlighted band is the item above it.
        auto band = *last;
        for (int step = 0; step < fromBottom; ++step)
        {
            const int above = band.first - 4;
            x.moveTo (menu->centreX(), menu->y + above);
            x.sync();
            std::optional<std::pair<int, int>> next;
            ASSERT_TRUE (editor_e2e::waitFor (
                [&] {
                    next = highlightedBand (*menu);
                    return next.has_value() && next->first <= above && above <= next->second;
                },
                kDeadline))
                << "the item above was not highlighted";
            band = *next;
        }
        const int target = (band.first + band.second) / 2;
        x.moveTo (menu->centreX(), menu->y + target);
        x.sync();

        // A menu takes no click in the first 250 ms after it was made, which was before the
        // test saw it: a later click is one that a hand gives.
        std::this_thread::sleep_until (menuSeen + std::chrono::milliseconds (300));
        x.click (menu->centreX(), menu->y + target);
        ASSERT_TRUE (editor_e2e::waitFor ([&] { return ! x.findOtherTopLevel (app->getPid(), window).has_value(); }, kDeadline))
            << "the menu stayed open";
    }

    /** The editor's picture once it differs from `before` within the area (editor units). */
    bool waitForChange (const qvr_test::Pixels& before, const ScreenRect& areaInUnits, double threshold = 8.0)
    {
        return editor_e2e::waitFor (
            [&] { return editor_e2e::meanDifference (before, x.grab (*editor), areaInUnits) > threshold; }, kDeadline);
    }

    /** Does what opens a dialog and returns the editor's picture once the dialog shows (its
        backdrop darkens the title area), or an empty picture. */
    qvr_test::Pixels openDialog (const std::function<void()>& open)
    {
        const auto before = x.grab (*editor);
        open();
        if (! editor_e2e::waitFor ([&] { return darker (x.grab (*editor), before); }, kDeadline))
        {
            ADD_FAILURE() << "no dialog showed\n" << x.describeWindows();
            if (const auto whole = x.areaOf (window))
                qvr_test::writeScreenshot ("e2e_dialogs_not_opened", x.grab (*whole));
            return {};
        }
        return x.grab (*editor);
    }

    /** Whether the title area of `now` is much darker than in `before`: the dialog's backdrop. */
    static bool darker (const qvr_test::Pixels& now, const qvr_test::Pixels& before)
    {
        if (now.width != before.width || now.height != before.height)
            return false;
        double a = 0.0, b = 0.0;
        for (int y = kTitleArea.y; y < kTitleArea.y + kTitleArea.height; ++y)
            for (int x = kTitleArea.x; x < kTitleArea.x + kTitleArea.width; ++x)
            {
                const auto p = now.at (x, y), q = before.at (x, y);
                a += p.r + p.g + p.b;
                b += q.r + q.g + q.b;
            }
        return a < 0.8 * b;
    }

    void screenshot (const std::string& name) { qvr_test::writeScreenshot ("e2e_dialogs_" + name, x.grab (*editor)); }

    /** The dialog's title area, which the editor without a dialog shows otherwise. */
    static constexpr ScreenRect kTitleArea { 150, 40, 200, 30 };
    /** Where the name field's text goes, right of its caret's start. */
    static constexpr ScreenRect kNameArea { 230, 76, 150, 36 };

    /** When the test first found the menu that is open now. */
    std::chrono::steady_clock::time_point menuSeen;
    std::filesystem::path home;
    std::unique_ptr<ChildProcess> app;
    unsigned long window = 0;
    std::optional<ScreenRect> editor;
};

//==============================================================================
TEST_F (EndToEndDialogs, TheSaveDialogFromTheRightButtonMenuTakesTypingReturnAndEscapeAtOnce)
{
    // A right click on "Filter Freq" (a control: the menu ends with the preset section, whose
    // last item is "Create New Preset").
    auto dialog = openDialog ([this] { clickAt (95, 70, 3); clickMenuItem (0); });
    ASSERT_FALSE (dialog.rgba.empty()) << "no dialog opened";
    screenshot ("save_from_context_menu");

    x.typeText ("Warm");
    EXPECT_TRUE (waitForChange (dialog, kNameArea, 1.5)) << "typing did not reach the name field";
    screenshot ("save_from_context_menu_typed");
    x.pressKey ("Return");
    EXPECT_TRUE (editor_e2e::waitFor ([&] { return contains (userPresetNames (home), "Warm"); }, kDeadline))
        << "Return did not save\n" << fileText (home);
    ASSERT_TRUE (waitForChange (dialog, kTitleArea)) << "the dialog did not close";

    // The dialog again, closed by Escape: nothing is written and the editor shows again.
    dialog = openDialog ([this] { clickAt (95, 70, 3); clickMenuItem (0); });
    ASSERT_FALSE (dialog.rgba.empty()) << "no dialog opened";
    x.pressKey ("Escape");
    EXPECT_TRUE (waitForChange (dialog, kTitleArea)) << "Escape did not close the dialog";
    EXPECT_EQ (userPresetNames (home), std::vector<std::string> { "Warm" });
}

TEST_F (EndToEndDialogs, TheEditAndUpdateDialogsFromTheGearMenuTakeTypingReturnAndEscapeAtOnce)
{
    // The browser, from the preset name in the main toolbar.
    const auto plain = x.grab (*editor);
    clickAt (218, 309);
    ASSERT_TRUE (waitForChange (plain, { 20, 40, 200, 200 })) << "no browser opened";

    // A user preset to work on, saved through the browser's "+" button.
    auto dialog = openDialog ([this] { clickAt (12, 12); });
    ASSERT_FALSE (dialog.rgba.empty()) << "no dialog opened by +";
    x.typeText ("Warm");
    x.pressKey ("Return");
    ASSERT_TRUE (editor_e2e::waitFor ([&] { return contains (userPresetNames (home), "Warm"); }, kDeadline))
        << "the save dialog of the + button lost the typing\n" << fileText (home);
    ASSERT_TRUE (waitForChange (dialog, kTitleArea)) << "the dialog did not close";

    // The gear menu of the current preset ("Warm") ends with Edit, Update and Delete.
    dialog = openDialog ([this] { clickAt (36, 12); clickMenuItem (2); });
    ASSERT_FALSE (dialog.rgba.empty()) << "no edit dialog opened";
    screenshot ("edit_from_gear_menu");
    x.pressKey ("End");
    x.typeText ("er");
    EXPECT_TRUE (waitForChange (dialog, kNameArea, 1.5)) << "typing did not reach the name field";
    screenshot ("edit_from_gear_menu_typed");
    x.pressKey ("Return");
    EXPECT_TRUE (editor_e2e::waitFor ([&] { return contains (userPresetNames (home), "Warmer"); }, kDeadline))
        << "the edit dialog from the menu lost the typing or Return\n" << fileText (home);
    ASSERT_TRUE (waitForChange (dialog, kTitleArea)) << "the dialog did not close";

    // Update from the same menu: Return saves the current values into the preset. The input
    // trim, usable beside the browser, changes them first (-6 dB).
    clickAt (305, 334);
    x.type ("-6", true);
    const auto before = fileText (home);
    dialog = openDialog ([this] { clickAt (36, 12); clickMenuItem (1); });
    ASSERT_FALSE (dialog.rgba.empty()) << "no update dialog opened";
    screenshot ("update_from_gear_menu");
    x.pressKey ("Return");
    EXPECT_TRUE (editor_e2e::waitFor ([&] { return fileText (home) != before; }, kDeadline))
        << "Return in the update dialog from the menu wrote nothing";
    ASSERT_TRUE (waitForChange (dialog, kTitleArea)) << "the dialog did not close";

    // Escape closes an edit dialog opened from the menu without writing what was typed.
    const auto written = fileText (home);
    dialog = openDialog ([this] { clickAt (36, 12); clickMenuItem (2); });
    ASSERT_FALSE (dialog.rgba.empty()) << "no edit dialog opened";
    x.typeText ("Cold");
    x.pressKey ("Escape");
    EXPECT_TRUE (waitForChange (dialog, kTitleArea)) << "Escape did not close the edit dialog";
    EXPECT_EQ (fileText (home), written);
}
} // namespace
