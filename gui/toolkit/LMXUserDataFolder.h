#pragma once

#include <filesystem>
#include <string>

namespace juce
{
/** Where the files that the maker's plug-ins share for one user live on this system.

    On macOS they sit in the maker's folder under "/Library/Application Support", and the
    product constants name them there (the shared text fonts, the translations overlay). Here
    they go to the user's data folder of the XDG base directories: `$XDG_DATA_HOME` when it is
    an absolute path, else `~/.local/share`. So "/Library/Application Support/Quaverly/.assets/
    .textv.1" becomes "~/.local/share/Quaverly/.assets/.textv.1".

    Reads the environment on every call (tests point it elsewhere). Any thread.
*/
namespace LMXUserDataFolder
{
    /** `$XDG_DATA_HOME` when set to an absolute path, else the home folder's ".local/share" (from
        `$HOME` when absolute, else the password database); empty when there is no home. */
    std::filesystem::path dataHome();

    /** The file in dataHome() that stands for a path in the maker's shared folder: the part after
        "/Library/Application Support/" (or, for any other path, the path without its root)
        appended to dataHome(). Empty when there is no data home or nothing is left of the path. */
    std::filesystem::path sharedFile (const std::string& makerPath);
} // namespace LMXUserDataFolder

} // namespace juce
