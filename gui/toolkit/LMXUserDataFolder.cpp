#include "gui/toolkit/LMXUserDataFolder.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace juce
{
namespace LMXUserDataFolder
{
    std::filesystem::path dataHome()
    {
        // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
        if (const char* data = std::getenv ("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
            return data;

        if (const char* home = std::getenv ("HOME"); home != nullptr && home[0] == '/')
            return std::filesystem::path (home) / ".local" / "share";

        std::vector<char> buffer (16384);
        struct passwd entry {};
        struct passwd* result = nullptr;
        if (::getpwuid_r (::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr
            && result->pw_dir != nullptr && result->pw_dir[0] == '/')
            return std::filesystem::path (result->pw_dir) / ".local" / "share";

        return {};
    }

    std::filesystem::path sharedFile (const std::string& makerPath)
    {
        constexpr std::string_view makerFolder = "/Library/Application Support/";
        std::string_view rest = makerPath;
        if (rest.substr (0, makerFolder.size()) == makerFolder)
            rest.remove_prefix (makerFolder.size());

        const auto relative = std::filesystem::path (rest).relative_path().lexically_normal();
        const auto home = dataHome();
        // A path that climbs out of the data folder (or names nothing) has no place in it.
        if (home.empty() || relative.empty() || *relative.begin() == "..")
            return {};
        return home / relative;
    }
} // namespace LMXUserDataFolder

} // namespace juce
