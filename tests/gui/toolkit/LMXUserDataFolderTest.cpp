// Where the maker's shared files go for this user: the XDG data folder, with the product's
// macOS paths carried over below it.

#include "gui/toolkit/LMXUserDataFolder.h"
#include "product/QVRProductConstants.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace
{
using juce::LMXUserDataFolder::dataHome;
using juce::LMXUserDataFolder::sharedFile;

// Reads the home folder of the real user id from the password database, the fallback expected when
// HOME is relative or unset. A missing entry or folder gives an empty string, because a
// std::string must not be built from a null pointer.
std::string passwordHome()
{
    const passwd* entry = ::getpwuid (::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

TEST (LMXUserDataFolderTest, DataHomeFollowsTheXdgRules)
{
    struct Case
    {
        const char* xdgDataHome;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        { "/srv/data", "/home/ann", "/srv/data" },
        { "relative/data", "/home/ann", "/home/ann/.local/share" }, // relative: ignored
        { "", "/home/ann", "/home/ann/.local/share" },               // empty: ignored
        { nullptr, "/home/ann", "/home/ann/.local/share" },
        { nullptr, "not/absolute", passwordHome() + "/.local/share" },
        { nullptr, nullptr, passwordHome() + "/.local/share" },
    };
    for (const auto& c : cases)
    {
        ScopedEnvironment environment;
        // Both variables are set in each case, null meaning unset, so that no value from the
        // machine running the test can decide the result.
        environment.set ("XDG_DATA_HOME", c.xdgDataHome);
        environment.set ("HOME", c.home);
        EXPECT_EQ (dataHome().string(), c.expected)
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
}

TEST (LMXUserDataFolderTest, SharedFilesKeepTheirPlaceBelowTheMakersFolder)
{
    ScopedEnvironment environment;
    environment.set ("XDG_DATA_HOME", "/srv/data");
    struct Case
    {
        std::string makerPath;
        std::string expected;
    };
    // The folder /Library/Application Support/ is cut from the front and the rest goes below
    // XDG_DATA_HOME, while a path from another root only loses its leading slash. The cut comes
    // before the check for climbing out: what is left of the sixth path is ../../etc/passwd, which
    // would leave the data folder, so the result is empty.
    const Case cases[] = {
        { kTextVariableFontPath, "/srv/data/Quaverly/.assets/.textv.1" },
        { kText2VariableFontPath, "/srv/data/Quaverly/.assets/.text2v.1" },
        { kI18nOverlayPath, "/srv/data/Quaverly/v3.15.0/0031_i18n.gz" },
        { "Quaverly/notes.txt", "/srv/data/Quaverly/notes.txt" },           // already relative
        { "/opt/Quaverly/notes.txt", "/srv/data/opt/Quaverly/notes.txt" },  // another root
        { "/Library/Application Support/../../etc/passwd", "" },             // climbs out
        { "/Library/Application Support/", "" },                              // names nothing
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (sharedFile (c.makerPath).string(), c.expected) << c.makerPath;
}

} // namespace
