#pragma once

// What the end-to-end programs share: a clean home for each program they start, its
// environment, and whether the editor's area shows a drawn frame yet.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "support/Screenshot.h"

namespace editor_e2e
{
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
    return { { "HOME", home.string() },
             { "XDG_CONFIG_HOME", (home / ".config").string() },
             { "XDG_DATA_HOME", (home / ".local" / "share").string() } };
}

/** Whether the area shows a drawn frame: mostly neither the editor's grey clear nor the black of
    a window nothing has been drawn into yet. */
inline bool showsAFrame (const qvr_test::Pixels& p)
{
    if (p.width == 0)
        return false;
    int drawn = 0, total = 0;
    for (int y = 0; y < p.height; y += 4)
        for (int x = 0; x < p.width; x += 4)
        {
            const auto c = p.at (x, y);
            const bool grey = std::abs (c.r - 51) <= 3 && std::abs (c.g - 51) <= 3 && std::abs (c.b - 51) <= 3;
            const bool black = c.r + c.g + c.b <= 6;
            drawn += (grey || black) ? 0 : 1;
            ++total;
        }
    return drawn > total / 2;
}
} // namespace editor_e2e
