#pragma once

// What the end-to-end programs share: a clean home for each program they start, its
// environment, and whether the editor's area shows a drawn frame yet.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <system_error>

#include "support/Screenshot.h"

#include <nlohmann/json.hpp>

namespace editor_e2e
{
/** How long a test waits for what a program it started should do (show its window, answer,
    store, end). Such a program starts in a fresh home, reading fonts, caches and the drawing
    data anew, and on a machine busy with other programs that can take many times the few
    seconds it takes alone; the wait ends as soon as the program has done it. */
inline constexpr double kDeadline = 60.0;

/** A clean home under the build's end-to-end folder for one program: its preferences (light
    theme unless asked, English unless asked (a language's preference name), no tooltips, the
    scale and pane asked for) and nothing else. */
inline std::filesystem::path makeHome (const std::string& name, int darkMode = 0, int uiScale = 100, int paneOpen = 0,
                                       const std::string& language = "English")
{
    const std::filesystem::path home = std::filesystem::path (QVR_E2E_HOME) / name;
    // A desktop service started by an earlier run's child may still be writing its cache
    // there while the folder goes: removal is tried again until nothing is left.
    std::error_code error;
    for (int attempt = 0; attempt < 100 && std::filesystem::exists (home); ++attempt)
        std::filesystem::remove_all (home, error);
    std::filesystem::create_directories (home / ".config");
    std::ofstream (home / ".config" / "com.quaverly.json")
        << R"({"DarkMode":)" << darkMode << R"(,"Language":")" << language << R"(","Tooltips":0})";
    std::ofstream (home / ".config" / "com.quaverly.0031.json")
        << R"({"UIScale":)" << uiScale << R"(,"AlwaysOpenAdvPane":)" << paneOpen << "}";
    return home;
}

/** HOME and the XDG folders of a program started with that home. */
inline std::map<std::string, std::string> environmentFor (const std::filesystem::path& home)
{
    std::map<std::string, std::string> environment { { "HOME", home.string() },
                                                     { "XDG_CONFIG_HOME", (home / ".config").string() },
                                                     { "XDG_DATA_HOME", (home / ".local" / "share").string() } };
    keepGLDriverForLeakCheck (environment);
    return environment;
}

/** Whether the area shows a drawn frame: mostly neither the editor's grey clear nor the black of
    a window nothing has been drawn into yet, and not only the background colour its windows
    show before the first frame (0xF7F7F7, or 0x1B1E1F in the dark theme), which the editor's
    own picture has in no more than half of it. */
inline bool showsAFrame (const qvr_test::Pixels& p)
{
    if (p.width == 0)
        return false;
    const auto near = [] (const qvr_test::Pixels::RGBA& c, int r, int g, int b) {
        return std::abs (c.r - r) <= 3 && std::abs (c.g - g) <= 3 && std::abs (c.b - b) <= 3;
    };
    int undrawn = 0, background = 0, total = 0;
    for (int y = 0; y < p.height; y += 4)
        for (int x = 0; x < p.width; x += 4)
        {
            const auto c = p.at (x, y);
            undrawn += (near (c, 51, 51, 51) || c.r + c.g + c.b <= 6) ? 1 : 0;
            background += (near (c, 0xF7, 0xF7, 0xF7) || near (c, 0x1B, 0x1E, 0x1F)) ? 1 : 0;
            ++total;
        }
    return undrawn < total / 2 && undrawn + background < total - total / 5;
}
/** Normalised value of a "param" line of the test host ("param <index> <name> <value>", spaces
    in the name as underscores), when it is about the parameter of that name. The formats list
    the parameters in their own orders, so the index says nothing. */
inline std::optional<double> paramValue (const std::string& line, const std::string& name)
{
    if (line.rfind ("param ", 0) != 0)
        return std::nullopt;
    const auto lastSpace = line.rfind (' ');
    const auto nameStart = line.find (' ', 6);
    if (nameStart == std::string::npos || lastSpace <= nameStart || line.substr (nameStart + 1, lastSpace - nameStart - 1) != name)
        return std::nullopt;
    return std::stod (line.substr (lastSpace + 1));
}

/** Where the Standalone started with that home stored its window ("windowX", "windowY" in its
    settings file, as JUCE writes them); nothing when it stored none. */
inline std::optional<std::pair<int, int>> storedWindowPlace (const std::filesystem::path& home)
{
    std::ifstream in (home / ".config" / "Fenwa.settings");
    const std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    const auto valueOf = [&text] (const std::string& name) -> std::optional<int> {
        std::smatch match;
        if (! std::regex_search (text, match, std::regex ("<VALUE name=\"" + name + "\" val=\"(-?[0-9]+)\"/>")))
            return std::nullopt;
        return std::stoi (match[1].str());
    };
    const auto x = valueOf ("windowX"), y = valueOf ("windowY");
    if (! x.has_value() || ! y.has_value())
        return std::nullopt;
    return std::pair (*x, *y);
}

/** The window scale a program started with that home stored ("UIScale"), or -1. */
inline int storedScale (const std::filesystem::path& home)
{
    std::ifstream in (home / ".config" / "com.quaverly.0031.json");
    const auto json = nlohmann::json::parse (in, nullptr, false);
    return json.is_object() && json.contains ("UIScale") && json["UIScale"].is_number_integer() ? json["UIScale"].get<int>() : -1;
}
} // namespace editor_e2e
