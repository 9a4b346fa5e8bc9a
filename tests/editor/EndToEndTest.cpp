// The editor the way hosts run it, out of process: the Standalone, and the VST3 and LV2 bundles
// in a small JUCE host. The test moves the real pointer through the X server's test extension,
// drags a slider and clicks a toggle, and checks that the host hears the parameter change and
// that the picture changes where the control is.

#include "e2e/ChildProcess.h"
#include "e2e/DrivenDisplayTest.h"
#include "e2e/EndToEndSupport.h"
#include "e2e/XDriver.h"

#include "support/GuiTestSupport.h"
#include "support/Screenshot.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <optional>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace
{
using editor_e2e::ChildProcess;
using editor_e2e::makeHome;
using editor_e2e::environmentFor;
using editor_e2e::paramValue;
using editor_e2e::showsAFrame;
using editor_e2e::ScreenRect;

using editor_e2e::kDeadline;

/** Editor units to screen pixels at scale 1. */
ScreenRect unitsToScreen (const ScreenRect& editor, float x, float y, float w, float h)
{
    return { editor.x + static_cast<int> (x), editor.y + static_cast<int> (y), static_cast<int> (w), static_cast<int> (h) };
}

ScreenRect relativeTo (const ScreenRect& editor, const ScreenRect& r)
{
    return { r.x - editor.x, r.y - editor.y, r.width, r.height };
}

class EditorEndToEnd : public editor_e2e::DrivenDisplayTest
{
protected:
    /** The editor's area on the screen once a drawn frame shows there. */
    std::optional<ScreenRect> waitForEditor (int pid, int width, int height)
    {
        std::optional<ScreenRect> area;
        const bool found = editor_e2e::waitFor (
            [&] {
                const auto window = x.findTopLevel (pid);
                if (window == 0)
                    return false;
                area = x.findChildOfSize (window, width, height);
                return area.has_value() && showsAFrame (x.grab (*area));
            },
            kDeadline);
        if (! found)
            if (const auto window = x.findTopLevel (pid); window != 0)
                if (const auto whole = x.areaOf (window))
                    qvr_test::writeScreenshot ("e2e_no_editor_" + std::to_string (pid), x.grab (*whole));
        return found ? area : std::nullopt;
    }

    /** A later picture of the area that differs from `before` within the region (relative to
        the area), or an empty picture. */
    qvr_test::Pixels waitForChange (const ScreenRect& area, const qvr_test::Pixels& before, const ScreenRect& region)
    {
        qvr_test::Pixels after;
        editor_e2e::waitFor (
            [&] {
                after = x.grab (area);
                return editor_e2e::meanDifference (before, after, region) > 2.0;
            },
            kDeadline);
        return after;
    }

    /** Takes the watched window's updates every few milliseconds until it went `quietSeconds`
        without one; false when it still drew at the deadline. `report` tells how many updates
        came and when the last did, for a failure's message. */
    bool waitUntilQuiet (double quietSeconds, std::string& report)
    {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto last = start;
        int updates = 0;
        const bool quiet = editor_e2e::waitFor (
            [&] {
                const auto now = Clock::now();
                if (const int taken = x.takeUpdates(); taken > 0)
                {
                    updates += taken;
                    last = now;
                }
                return std::chrono::duration<double> (now - last).count() >= quietSeconds;
            },
            kDeadline);
        report = std::to_string (updates) + " updates, the last ";
        report += std::to_string (std::chrono::duration<double> (last - start).count());
        report += " s after the start";
        return quiet;
    }

    /** The watched window's updates over the seconds, taken every few milliseconds. Watching
        for this long is the test: an idle editor must draw nothing in it. */
    int updatesOver (double seconds)
    {
        int updates = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            updates += x.takeUpdates();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return updates + x.takeUpdates();
    }

};

/** How many times the host heard that the plug-in's state changed other than through a
    parameter: what makes a host count its project unsaved. */
int stateChanges (const ChildProcess& host)
{
    const auto lines = host.lines();
    return static_cast<int> (std::count (lines.begin(), lines.end(), std::string ("state changed")));
}

//==============================================================================
/** The two programs an end-to-end check runs in turn: the Standalone, and the test host with
    the VST3 plug-in. */
struct ProgramRun
{
    const char* format;
    std::vector<std::string> arguments;
};

std::vector<ProgramRun> standaloneAndVst3Host()
{
    return { { "standalone", {} }, { "vst3_host", { "vst3", QVR_VST3_BUNDLE } } };
}

TEST_F (EditorEndToEnd, StandaloneShowsTheEditorAndTheUserChangesValuesByPointer)
{
    const auto home = makeHome ("standalone");
    ChildProcess app (QVR_STANDALONE, {}, environmentFor (home));
    ASSERT_TRUE (app.started());

    const auto editor = waitForEditor (app.getPid(), 502, 346);
    ASSERT_TRUE (editor.has_value()) << "no drawn editor in the Standalone's window\n"
                                     << x.describeWindows() << app.transcript();
    auto before = x.grab (*editor);
    qvr_test::writeScreenshot ("e2e_standalone_before", before);

    // "Filter Freq": a horizontal slider at (0, 36, 190, 68); drag along its track.
    const auto freq = unitsToScreen (*editor, 0, 36, 190, 68);
    x.drag (freq.x + 30, freq.centreY(), freq.x + 160, freq.centreY());
    auto after = waitForChange (*editor, before, relativeTo (*editor, freq));
    qvr_test::writeScreenshot ("e2e_standalone_after_drag", after);
    EXPECT_GT (editor_e2e::meanDifference (before, after, relativeTo (*editor, freq)), 2.0)
        << "the slider's picture did not change";
    // Far away from the slider, nothing moved ("Output Gain").
    EXPECT_LT (editor_e2e::meanDifference (before, after, relativeTo (*editor, unitsToScreen (*editor, 380, 40, 56, 190))), 1.0);

    // "Lim/Sat On/Off": a toggle at (250, 0, 126, 36); its "OFF" half is the lower right.
    before = after;
    const auto limSat = unitsToScreen (*editor, 250, 0, 126, 36);
    x.click (limSat.x + 108, limSat.y + 26);
    after = waitForChange (*editor, before, relativeTo (*editor, limSat));
    qvr_test::writeScreenshot ("e2e_standalone_after_click", after);
    EXPECT_GT (editor_e2e::meanDifference (before, after, relativeTo (*editor, limSat)), 2.0)
        << "the toggle's picture did not change";

    // Closing the window saves the plug-in's state.
    x.requestClose (x.findTopLevel (app.getPid()));
    EXPECT_EQ (app.waitForExit (kDeadline), 0) << app.transcript();
}

//==============================================================================
TEST_F (EditorEndToEnd, StandaloneDrawsNothingWhileIdleAndADragDrawsUntilItEnds)
{
    // The pointer away from where the window shows (the middle of the screen), so that no
    // control is hovered.
    x.moveTo (0, 0);
    x.sync();

    const auto home = makeHome ("standalone_idle");
    ChildProcess app (QVR_STANDALONE, {}, environmentFor (home));
    ASSERT_TRUE (app.started());
    const auto editor = waitForEditor (app.getPid(), 502, 346);
    ASSERT_TRUE (editor.has_value()) << "no drawn editor in the Standalone's window\n"
                                     << x.describeWindows() << app.transcript();
    ASSERT_TRUE (x.watchUpdates (x.findTopLevel (app.getPid()))) << "the X server has no DAMAGE extension";

    // The first frames ease the meters and the graph in and let the gain-reduction trace cross
    // its graph; then the picture is still, and nothing is drawn.
    std::string report;
    ASSERT_TRUE (waitUntilQuiet (2.0, report)) << "the editor never stopped drawing: " << report;
    EXPECT_EQ (updatesOver (3.0), 0) << "updates while nothing changed";

    // A drag along "Filter Freq" (a horizontal slider at (0, 36, 190, 68)): every step of the
    // pointer moves the slider and draws a frame.
    const auto freq = unitsToScreen (*editor, 0, 36, 190, 68);
    x.moveTo (freq.x + 30, freq.centreY());
    x.sync();
    x.press();
    x.sync();
    for (int step = 1; step <= 8; ++step)
    {
        x.takeUpdates();
        x.moveTo (freq.x + 30 + 15 * step, freq.centreY());
        x.sync();
        EXPECT_TRUE (editor_e2e::waitFor ([&] { return x.takeUpdates() > 0; }, kDeadline)) << "step " << step << " drew nothing";
    }
    x.release();
    x.sync();

    // Once the slider and the graph have come to rest under the still pointer, nothing is drawn.
    EXPECT_TRUE (waitUntilQuiet (2.0, report)) << "the editor kept drawing after the drag: " << report;
    EXPECT_EQ (updatesOver (3.0), 0) << "updates after the drag came to rest";

    x.requestClose (x.findTopLevel (app.getPid()));
    EXPECT_EQ (app.waitForExit (kDeadline), 0) << app.transcript();
}

//==============================================================================
TEST_F (EditorEndToEnd, StandaloneStartsPastADamagedSettingsFileAndKeepsItAside)
{
    // JUCE's settings reader loops for ever on the first; a named pipe blocks any reader.
    const struct
    {
        const char* name;
        std::string bytes;   // empty: a named pipe
    } rows[] = {
        { "standalone_looping_settings", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><?x?>G" },
        { "standalone_piped_settings", "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto home = makeHome (row.name);
        const auto settings = home / ".config" / "Fenwa.settings";
        if (row.bytes.empty())
            ASSERT_EQ (::mkfifo (settings.c_str(), 0600), 0);
        else
            std::ofstream (settings, std::ios::binary) << row.bytes;

        ChildProcess app (QVR_STANDALONE, {}, environmentFor (home));
        ASSERT_TRUE (app.started());
        const auto editor = waitForEditor (app.getPid(), 502, 346);
        ASSERT_TRUE (editor.has_value()) << "no drawn editor in the Standalone's window\n"
                                         << x.describeWindows() << app.transcript();
        qvr_test::writeScreenshot ("e2e_" + std::string (row.name), x.grab (*editor));

        // The damaged file lies beside, unchanged; the application started without it.
        const auto kept = home / ".config" / "Fenwa.settings.damaged";
        if (row.bytes.empty())
        {
            EXPECT_TRUE (std::filesystem::is_fifo (kept));
        }
        else
        {
            std::ifstream in (kept, std::ios::binary);
            EXPECT_EQ (std::string (std::istreambuf_iterator<char> (in), {}), row.bytes);
        }

        // Closing saves the plug-in's state into a new settings file, as JUCE writes it.
        x.requestClose (x.findTopLevel (app.getPid()));
        EXPECT_EQ (app.waitForExit (kDeadline), 0) << app.transcript();
        ASSERT_TRUE (std::filesystem::is_regular_file (settings));
        std::ifstream in (settings, std::ios::binary);
        const std::string saved (std::istreambuf_iterator<char> (in), {});
        EXPECT_NE (saved.find ("<PROPERTIES>"), std::string::npos) << saved;
        EXPECT_NE (saved.find ("name=\"filterState\""), std::string::npos) << saved;
    }
}

//==============================================================================
TEST_F (EditorEndToEnd, StandaloneShowsItsEditorAndEndsPastOddFilesInPlaceOfItsOwn)
{
    // Each of these kept the editor from appearing, the process from ending on close, or both.
    enum class Odd
    {
        pipe,
        large,
        linkToZero
    };
    const struct
    {
        const char* name;
        std::filesystem::path file;   // below the home folder
        Odd odd;
    } rows[] = {
        { "standalone_piped_preferences", ".config/com.quaverly.json", Odd::pipe },
        { "standalone_large_preferences", ".config/com.quaverly.json", Odd::large },
        { "standalone_zero_product_preferences", ".config/com.quaverly.0031.json", Odd::linkToZero },
        { "standalone_piped_user_presets", "Music/Quaverly/QvrUserPresets.json", Odd::pipe },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto home = makeHome (row.name);
        const auto file = home / row.file;
        std::filesystem::create_directories (file.parent_path());
        std::filesystem::remove (file);
        switch (row.odd)
        {
            case Odd::pipe: ASSERT_EQ (::mkfifo (file.c_str(), 0600), 0); break;
            case Odd::linkToZero: std::filesystem::create_symlink ("/dev/zero", file); break;
            case Odd::large:
            {
                // Well-formed, and 50 MB: a long run of numbers under a key of no product.
                std::ofstream out (file, std::ios::binary);
                out << R"({"DarkMode": 0, "Language": "English", "Tooltips": 0, "Run": [0)";
                const std::string chunk = [] { std::string c; for (int i = 0; i < 4096; ++i) c += ", 0"; return c; }();
                for (std::size_t written = 0; written < (std::size_t (50) << 20); written += chunk.size())
                    out << chunk;
                out << "]}";
                break;
            }
        }
        struct stat before {};
        ASSERT_EQ (::lstat (file.c_str(), &before), 0);

        ChildProcess app (QVR_STANDALONE, {}, environmentFor (home));
        ASSERT_TRUE (app.started());
        const auto editor = waitForEditor (app.getPid(), 502, 346);
        ASSERT_TRUE (editor.has_value()) << "no drawn editor in the Standalone's window\n"
                                         << x.describeWindows() << app.transcript();
        qvr_test::writeScreenshot ("e2e_" + std::string (row.name), x.grab (*editor));

        x.requestClose (x.findTopLevel (app.getPid()));
        EXPECT_EQ (app.waitForExit (kDeadline), 0) << app.transcript();

        // What was there is still there, as it was.
        struct stat after {};
        ASSERT_EQ (::lstat (file.c_str(), &after), 0);
        EXPECT_EQ (after.st_ino, before.st_ino);
        EXPECT_EQ (after.st_mode, before.st_mode);
        EXPECT_EQ (after.st_size, before.st_size);
        EXPECT_EQ (after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ (after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        if (row.odd == Odd::large)
            std::filesystem::remove (file);
    }
}

//==============================================================================
TEST_F (EditorEndToEnd, Vst3HostHearsPointerChangesAndTheMetersKeepMovingAcrossReopening)
{
    const auto home = makeHome ("vst3_host");
    ChildProcess host (QVR_EDITOR_HOST, { "vst3", QVR_VST3_BUNDLE }, environmentFor (home));
    ASSERT_TRUE (host.started());
    ASSERT_TRUE (host.waitForLine ([] (const std::string& l) { return l == "ready"; }, kDeadline)) << host.transcript();

    auto editor = waitForEditor (host.getPid(), 502, 346);
    ASSERT_TRUE (editor.has_value()) << "no drawn editor in the host's window\n" << x.describeWindows() << host.transcript();

    // The meters move: the output meter's area changes from frame to frame while the host
    // plays its sine wave.
    const auto meters = relativeTo (*editor, unitsToScreen (*editor, 376, 36, 64, 204));
    // The first picture shows the meters before any level reached them.
    const auto silent = x.grab (*editor);
    EXPECT_FALSE (waitForChange (*editor, silent, meters).rgba.empty());
    qvr_test::writeScreenshot ("e2e_vst3_host_playing", x.grab (*editor));

    // Opening the editor and playing change nothing the host would save.
    EXPECT_EQ (stateChanges (host), 0) << host.transcript();

    // A drag on "Filter Freq" reaches the host as changes of that parameter, and once it ends,
    // as a change of the state: JUCE's wrapper sets the host's dirty flag.
    const auto freq = unitsToScreen (*editor, 0, 36, 190, 68);
    x.drag (freq.x + 160, freq.centreY(), freq.x + 40, freq.centreY());
    EXPECT_TRUE (host.waitForLine ([] (const std::string& l) { return paramValue (l, "Filter_Freq").has_value(); }, kDeadline))
        << host.transcript();
    EXPECT_TRUE (host.waitForLine ([] (const std::string& l) { return l == "state changed"; }, kDeadline)) << host.transcript();

    // A click on "HI" of "Filter Type" sets it to 1 of 0..3.
    const auto type = unitsToScreen (*editor, 0, 0, 250, 36);
    x.click (type.x + 93, type.centreY());
    EXPECT_TRUE (host.waitForLine (
        [] (const std::string& l) {
            const auto v = paramValue (l, "Filter_Type");
            return v.has_value() && std::abs (*v - 1.0 / 3.0) < 1e-4;
        },
        kDeadline))
        << host.transcript();
    // A click on the input trim (a number field at 284, 324) and a typed value: -6 dB, which is
    // (-6 + 30) / 60 = 0.4 of its range.
    const auto trim = unitsToScreen (*editor, 284, 324, 42, 21);
    x.click (trim.centreX(), trim.centreY());
    x.type ("-6", true);
    EXPECT_TRUE (host.waitForLine (
        [] (const std::string& l) {
            const auto v = paramValue (l, "Preprocess_Input_Gain");
            return v.has_value() && std::abs (*v - 0.4) < 1e-4;
        },
        kDeadline))
        << host.transcript();
    qvr_test::writeScreenshot ("e2e_vst3_host_after_input", x.grab (*editor));

    // Closed and opened again, the editor shows moving meters once more.
    host.send ("close");
    ASSERT_TRUE (host.waitForLine ([] (const std::string& l) { return l == "editor closed"; }, kDeadline));
    host.send ("open");
    ASSERT_TRUE (host.waitForLine ([] (const std::string& l) { return l.rfind ("editor open", 0) == 0; }, kDeadline));
    editor = waitForEditor (host.getPid(), 502, 346);
    ASSERT_TRUE (editor.has_value()) << x.describeWindows() << host.transcript();
    // A steady sine holds the meters at one level, which a reopened editor may show from its
    // first grabbed frame on: what counts is that they show a level at all, not the silent
    // picture of meters that never registered again.
    const auto moved = waitForChange (*editor, silent, meters);
    EXPECT_GT (editor_e2e::meanDifference (silent, moved, meters), 2.0) << "the meters stand still after reopening";
    qvr_test::writeScreenshot ("e2e_vst3_host_reopened", moved);

    host.send ("quit");
    EXPECT_EQ (host.waitForExit (kDeadline), 0) << host.transcript();
    // Once per edit, not once per value of the drag: the drag, the click and the typed value;
    // closing and opening the editor added none.
    EXPECT_EQ (stateChanges (host), 3) << host.transcript();
}

/** Pixels of an area (relative to the picture) that stand out from its most common colour: a
    label drawn there, or nothing. */
int inkIn (const qvr_test::Pixels& p, const ScreenRect& area)
{
    std::map<int, int> counts;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
        {
            const auto c = p.at (x, y);
            ++counts[(c.r << 16) | (c.g << 8) | c.b];
        }
    int ground = 0, most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most)
            ground = colour, most = count;
    int ink = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
        {
            const auto c = p.at (x, y);
            ink += std::abs (c.r - (ground >> 16)) + std::abs (c.g - ((ground >> 8) & 255)) + std::abs (c.b - (ground & 255)) > 90;
        }
    return ink;
}

TEST_F (EditorEndToEnd, AChosenLanguageLabelsEverythingFromAFreshHomeInTheStandaloneAndAVst3Host)
{
    // Label areas of the main editor, in editor units: OUTPUT over its meter, FREQUENCY under
    // its slider, MASTER MIX beside its slider, THRESHOLD under its meter, ON and OFF of the
    // limiter's switch.
    const ScreenRect labels[] = { { 380, 8, 56, 20 }, { 50, 88, 90, 14 }, { 8, 254, 50, 26 },
                                  { 252, 226, 60, 12 }, { 318, 4, 36, 28 } };
    const auto overlayIn = [] (const std::filesystem::path& home)
    { return home / ".local" / "share" / "Quaverly" / "v3.15.0" / "0031_i18n.gz"; };

    const auto runs = standaloneAndVst3Host();
    for (const auto& run : runs)
    {
        SCOPED_TRACE (run.format);
        std::map<std::string, qvr_test::Pixels> pictures;
        for (const std::string language : { "English", "Japanese" })
        {
            const auto home = makeHome (std::string ("language_") + run.format + "_" + language, 0, 100, 0, language);
            ASSERT_FALSE (std::filesystem::exists (home / ".local")) << "nothing of ours there yet";
            ChildProcess app (run.arguments.empty() ? QVR_STANDALONE : QVR_EDITOR_HOST, run.arguments, environmentFor (home));
            ASSERT_TRUE (app.started());
            const auto editor = waitForEditor (app.getPid(), 502, 346);
            ASSERT_TRUE (editor.has_value()) << x.describeWindows() << app.transcript();
            // The picture once it holds still where the labels are (the first frames may come
            // before every control's first paint).
            qvr_test::Pixels shot = x.grab (*editor), last;
            editor_e2e::waitFor ([&] {
                last = std::exchange (shot, x.grab (*editor));
                for (const auto& area : labels)
                    if (editor_e2e::meanDifference (last, shot, area) > 0.0)
                        return false;
                return true;
            }, kDeadline);
            pictures[language] = shot;
            qvr_test::writeScreenshot ("e2e_" + std::string (run.format) + "_" + language, shot);

            if (language != "English")
            {
                std::ifstream installed (overlayIn (home), std::ios::binary), own (QVR_I18N_OVERLAY_FILE, std::ios::binary);
                const std::string bytes (std::istreambuf_iterator<char> (installed), {});
                const std::string generated (std::istreambuf_iterator<char> (own), {});
                ASSERT_GT (bytes.size(), 24u) << "the overlay is installed into the fresh home";
                // The plug-in's own overlay with its mark (a 12-byte extra field, subfield "Qv")
                // in the gzip header: the same compressed text after it.
                EXPECT_EQ (bytes.substr (12, 2), "Qv");
                EXPECT_EQ (bytes.substr (24), generated.substr (10));
            }

            if (run.arguments.empty())
                x.requestClose (x.findTopLevel (app.getPid()));
            else
                app.send ("quit");
            EXPECT_EQ (app.waitForExit (kDeadline), 0) << app.transcript();
        }

        for (const auto& area : labels)
        {
            SCOPED_TRACE (std::to_string (area.x) + "," + std::to_string (area.y));
            EXPECT_GE (inkIn (pictures["English"], area), 8);
            EXPECT_GE (inkIn (pictures["Japanese"], area), 8) << "a blank label";
            EXPECT_GT (editor_e2e::meanDifference (pictures["English"], pictures["Japanese"], area), 2.0)
                << "the label is still in English";
        }
    }
}

/** The colour most pixels of the picture have (its background), as 0xRRGGBB. */
int groundOf (const qvr_test::Pixels& p)
{
    std::map<int, int> counts;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const auto c = p.at (x, y);
            ++counts[(c.r << 16) | (c.g << 8) | c.b];
        }
    int ground = 0, most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most)
            ground = colour, most = count;
    return ground;
}

/** Pixels of the area (relative to the picture) in the controls' teal, which the grey and white
    of the light theme's backgrounds, lines and labels never come near. */
int tealIn (const qvr_test::Pixels& p, const ScreenRect& area)
{
    int teal = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
        {
            const auto c = p.at (x, y);
            teal += c.g - c.r > 30 && c.b - c.r > 30;
        }
    return teal;
}

TEST_F (EditorEndToEnd, ToolbarMenusAreLightInTheStandaloneAndAVst3HostAndHoverMarkersLeaveWithThePointer)
{
    // "Filter Freq" at (0, 36, 190, 68) in editor units draws its hover markers, corner marks
    // in its teal, at the corners of (1.5, 2, 186.5, 64) inside it while the pointer is over it.
    // Nothing else teal comes within these squares around the four corners.
    const ScreenRect frequency { 0, 36, 190, 68 };
    const ScreenRect corners[] = { { 0, 36, 10, 10 }, { 180, 36, 10, 10 }, { 0, 94, 10, 10 }, { 180, 94, 10, 10 } };
    const auto markerInk = [&] (const qvr_test::Pixels& p)
    {
        int ink = 0;
        for (const auto& corner : corners)
            ink += tealIn (p, corner);
        return ink;
    };
    // The Preferences (12) and Language (15) buttons of the bottom toolbar, centres in editor
    // units, and the menus' backgrounds of the two themes.
    struct Menu
    {
        const char* name;
        int x, y;
    };
    const Menu menus[] = { { "preferences", 95, 335 }, { "language", 171, 335 } };
    constexpr int kLightMenuGround = 0xF2F2F2, kDarkMenuGround = 0x2A2A2A;

    const auto runs = standaloneAndVst3Host();
    for (const auto& run : runs)
    {
        SCOPED_TRACE (run.format);
        const std::string name = run.format;
        const auto home = makeHome ("look_" + name);
        ChildProcess app (run.arguments.empty() ? QVR_STANDALONE : QVR_EDITOR_HOST, run.arguments, environmentFor (home));
        ASSERT_TRUE (app.started());
        // Away from every window of the program: the screen's far corner.
        const auto parkPointer = [&] {
            x.moveTo (1270, 1010);
            x.sync();
        };
        parkPointer();
        const auto editor = waitForEditor (app.getPid(), 502, 346);
        ASSERT_TRUE (editor.has_value()) << x.describeWindows() << app.transcript();

        // The picture once the control went a while without a change: the markers fade in and
        // out over half a second, a frame every 16 ms.
        const auto settled = [&] {
            using Clock = std::chrono::steady_clock;
            qvr_test::Pixels shot = x.grab (*editor);
            auto since = Clock::now();
            editor_e2e::waitFor (
                [&] {
                    auto next = x.grab (*editor);
                    if (editor_e2e::meanDifference (shot, next, frequency) > 0.0)
                    {
                        shot = std::move (next);
                        since = Clock::now();
                    }
                    return Clock::now() - since >= std::chrono::milliseconds (700);
                },
                kDeadline);
            return shot;
        };

        // The pointer passes over the control and leaves. Only in the Standalone: in the VST3
        // host, whose meters draw a frame after frame, the plug-in's X events at times wait in
        // the display's queue until another event comes, the pointer's leaving among them.
        if (run.arguments.empty())
        {
            EXPECT_EQ (markerInk (settled()), 0) << "markers before the pointer came";

            // Once the pointer has come or gone, the markers fade in or out: the picture is
            // taken once they show in full or are gone, within the deadline. (A picture merely
            // unchanged for a while can be one taken mid-fade on a starved render thread.)
            const auto shownWithin = [&] (const std::function<bool (int)>& inkDone) {
                qvr_test::Pixels shot;
                editor_e2e::waitFor (
                    [&] {
                        shot = x.grab (*editor);
                        return inkDone (markerInk (shot));
                    },
                    kDeadline);
                return shot;
            };
            x.moveTo (editor->x + 95, editor->y + 60);
            x.sync();
            const auto over = shownWithin ([] (int ink) { return ink > 20; });
            qvr_test::writeScreenshot ("e2e_hover_" + name + "_over", over);
            EXPECT_GT (markerInk (over), 20) << "no markers while the pointer is over the control";
            parkPointer();
            const auto left = shownWithin ([] (int ink) { return ink == 0; });
            qvr_test::writeScreenshot ("e2e_hover_" + name + "_left", left);
            EXPECT_EQ (markerInk (left), 0) << "the markers stayed after the pointer left";

            // A drag on the control that ends inside it, then the pointer goes to a click on
            // another control ("HI" of the filter type) and away.
            x.drag (editor->x + 130, editor->y + 76, editor->x + 70, editor->y + 76);
            x.click (editor->x + 93, editor->y + 18);
            parkPointer();
            const auto afterDrag = shownWithin ([] (int ink) { return ink == 0; });
            qvr_test::writeScreenshot ("e2e_hover_" + name + "_after_drag", afterDrag);
            EXPECT_EQ (markerInk (afterDrag), 0) << "the markers stayed after a drag and a click elsewhere";
        }

        for (const auto& menu : menus)
        {
            SCOPED_TRACE (menu.name);
            const auto window = x.findTopLevel (app.getPid());
            // The picture is taken of a menu window that shows its ground, the menu's first
            // frame drawn (until then the window can show what was under it), not of the first
            // window found. A click opens no menu while the editor still refuses clicks, until
            // the handler of the menu before it has run: in the VST3 host the click can come
            // first, after that menu's window has gone. And a menu can close again before its
            // first frame: JUCE closes a menu once it finds none of the plug-in's windows
            // focused, which in the VST3 host happens at times while the keyboard focus passes
            // between the host's window and the plug-in's. Either way no menu window is left,
            // and the click is given again: at once after a menu closed, otherwise once the last
            // click has had a while to open one. A click is given only while no menu shows.
            using Clock = std::chrono::steady_clock;
            std::optional<ScreenRect> popup;
            qvr_test::Pixels picture;
            std::optional<Clock::time_point> lastClick;
            bool menuShowed = false;
            const bool drawn = editor_e2e::waitFor (
                [&] {
                    if ((popup = x.findOtherTopLevel (app.getPid(), window)).has_value())
                    {
                        menuShowed = true;
                        picture = x.grab (*popup);
                        const int ground = groundOf (picture);
                        return ground == kLightMenuGround || ground == kDarkMenuGround;
                    }
                    if (! lastClick.has_value() || menuShowed || Clock::now() - *lastClick >= std::chrono::seconds (2))
                    {
                        x.click (editor->x + menu.x, editor->y + menu.y);
                        lastClick = Clock::now();
                        menuShowed = false;
                    }
                    return false;
                },
                kDeadline);
            ASSERT_TRUE (drawn) << (lastClick.has_value() && menuShowed ? "no menu was drawn" : "no menu opened") << "\n"
                                << x.describeWindows();
            qvr_test::writeScreenshot ("e2e_menu_" + name + "_" + menu.name, picture);
            EXPECT_EQ (groundOf (picture), kLightMenuGround) << "the menu is not drawn in the light theme";

            // Escape closes it. In the VST3 host the key can wait in the plug-in's queue as above
            // until another event comes: the parked pointer moves a pixel now and then, which
            // leaves everything else as it was.
            x.pressKey ("Escape");
            int nudge = 0;
            const bool closed = editor_e2e::waitFor (
                [&] {
                    if (editor_e2e::waitFor ([&] { return ! x.findOtherTopLevel (app.getPid(), window).has_value(); }, 2.0))
                        return true;
                    x.moveTo (1270 - (++nudge % 2), 1010);
                    x.sync();
                    return false;
                },
                kDeadline);
            ASSERT_TRUE (closed) << "the menu stayed open";
        }

        if (run.arguments.empty())
            x.requestClose (x.findTopLevel (app.getPid()));
        else
            app.send ("quit");
        EXPECT_EQ (app.waitForExit (kDeadline), 0) << app.transcript();
    }
}

TEST_F (EditorEndToEnd, Lv2HostOpensClosesAndReopensTheEditor)
{
    // JUCE's own LV2 hosting nests the plug-in's window in two XEmbed sockets, and the inner
    // one does not always take the plug-in window's size, so what shows cannot be checked by
    // its pixels here; that the editor opens at its size, in its window, and closes cleanly can.
    const auto home = makeHome ("lv2_host");
    ChildProcess host (QVR_EDITOR_HOST, { "lv2", std::filesystem::path (QVR_LV2_BUNDLE).parent_path().string(), QVR_LV2_URI },
                       environmentFor (home));
    ASSERT_TRUE (host.started());
    ASSERT_TRUE (host.waitForLine ([] (const std::string& l) { return l == "editor open 502 346"; }, kDeadline)) << host.transcript();

    const auto openedInItsWindow = [&] {
        return editor_e2e::waitFor (
            [&] {
                const auto window = x.findTopLevel (host.getPid());
                return window != 0 && x.findChildOfSize (window, 502, 346).has_value();
            },
            kDeadline);
    };
    EXPECT_TRUE (openedInItsWindow()) << x.describeWindows();

    for (int round = 0; round < 2; ++round)
    {
        host.send ("close");
        ASSERT_TRUE (host.waitForLine ([] (const std::string& l) { return l == "editor closed"; }, kDeadline)) << host.transcript();
        host.send ("open");
        ASSERT_TRUE (host.waitForLine ([] (const std::string& l) { return l == "editor open 502 346"; }, kDeadline))
            << host.transcript();
    }
    EXPECT_TRUE (openedInItsWindow()) << x.describeWindows();

    host.send ("quit");
    EXPECT_EQ (host.waitForExit (kDeadline), 0) << host.transcript();
}

TEST_F (EditorEndToEnd, Lv2HostHearsOfEachEditAsAChangeOfState)
{
    // An LV2 host learns that the plug-in's state changed only from state:StateChanged on the
    // plug-in's output, which JUCE's LV2 hosting passes on as a change of state that is not a
    // parameter: without it Ardour leaves the session unmarked and quits without asking.
    const auto home = makeHome ("lv2_host_state");
    ChildProcess host (QVR_EDITOR_HOST, { "lv2", std::filesystem::path (QVR_LV2_BUNDLE).parent_path().string(), QVR_LV2_URI },
                       environmentFor (home));
    ASSERT_TRUE (host.started());
    ASSERT_TRUE (host.waitForLine ([] (const std::string& l) { return l == "editor open 502 346"; }, kDeadline)) << host.transcript();

    const auto editor = waitForEditor (host.getPid(), 502, 346);
    ASSERT_TRUE (editor.has_value()) << "no drawn editor in the host's window\n" << x.describeWindows() << host.transcript();
    EXPECT_EQ (stateChanges (host), 0) << "opening the editor and playing changed nothing\n" << host.transcript();

    // A drag on "Filter Freq" (a horizontal slider at (0, 36, 190, 68)).
    const auto freq = unitsToScreen (*editor, 0, 36, 190, 68);
    x.drag (freq.x + 160, freq.centreY(), freq.x + 40, freq.centreY());
    EXPECT_TRUE (host.waitForLine ([] (const std::string& l) { return l == "state changed"; }, kDeadline))
        << "the drag\n" << host.transcript();

    // A click on "HI" of "Filter Type" (a toggle at (0, 0, 250, 36)): a second edit.
    const auto type = unitsToScreen (*editor, 0, 0, 250, 36);
    x.click (type.x + 93, type.centreY());
    EXPECT_TRUE (editor_e2e::waitFor ([&] { return stateChanges (host) >= 2; }, kDeadline)) << "the click\n" << host.transcript();

    host.send ("quit");
    EXPECT_EQ (host.waitForExit (kDeadline), 0) << host.transcript();
    EXPECT_EQ (stateChanges (host), 2) << "once per edit\n" << host.transcript();
}
} // namespace
