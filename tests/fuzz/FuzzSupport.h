#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

/** What the fuzz targets share: a private folder in memory (or /tmp) that stands in for the
    user's home, configuration and data folders, so that a run never touches the real ones and
    file round trips stay fast. */
namespace qvr_fuzz
{
/** The folder, removed again when the fuzzer exits normally. */
class PrivateHome
{
public:
    PrivateHome()
    {
        std::error_code ignored;
        const std::filesystem::path shm ("/dev/shm");
        const auto base = std::filesystem::is_directory (shm, ignored) ? shm : std::filesystem::temp_directory_path();
        std::string pattern = (base / "qvr-fuzz-XXXXXX").string();
        if (::mkdtemp (pattern.data()) == nullptr)
            std::abort();

        folder = pattern;
        std::filesystem::create_directories (folder / ".config");
        std::filesystem::create_directories (folder / ".local/share");
        ::setenv ("HOME", folder.c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", (folder / ".config").c_str(), 1);
        ::setenv ("XDG_DATA_HOME", (folder / ".local/share").c_str(), 1);
    }

    ~PrivateHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

    std::filesystem::path folder;
};

/** Creates the folder once, points HOME, XDG_CONFIG_HOME and XDG_DATA_HOME into it and returns
    it. Call from LLVMFuzzerInitialize. */
inline const std::filesystem::path& privateHome()
{
    static const PrivateHome home;
    return home.folder;
}

/** Ends the run as a finding when a property the product promises does not hold. */
inline void require (bool condition)
{
    if (! condition)
        __builtin_trap();
}
} // namespace qvr_fuzz
