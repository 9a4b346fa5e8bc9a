// Creating a shared file only where nothing is: whatever stands under the name (a file, a
// folder, a link, even a broken one) is left as it was, a new file arrives whole with the
// permissions asked for, and no temporary file is left behind, whether it worked or not.

#include "util/QVRFileReplacement.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <stdlib.h>
#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;

class CreateAtomically : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qvr-create-XXXXXX").string();
        ASSERT_NE (::mkdtemp (pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all (folder, ignored);
    }

    static std::string contents (const fs::path& file)
    {
        std::ifstream in (file, std::ios::binary);
        return { std::istreambuf_iterator<char> (in), {} };
    }

    /** Every name in the folder: nothing but what the test expects may be there. */
    size_t entries() const { return static_cast<size_t> (std::distance (fs::directory_iterator (folder), {})); }

    fs::path folder;
};

TEST_F (CreateAtomically, PutsTheBytesWhereNothingIsWithTheAskedPermissions)
{
    const auto file = folder / "0031_i18n.gz";
    // Binary, with NULs inside: the length is the literal's, less its terminator.
    static const char raw[] = "\x1f\x8b\x08\0overlay\0bytes";
    const std::string bytes (raw, sizeof (raw) - 1);
    EXPECT_EQ (QVRFileReplacement::createAtomically (file, bytes, 0644), 0);
    EXPECT_EQ (contents (file), bytes);
    struct stat info {};
    ASSERT_EQ (::stat (file.c_str(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0644u);
    EXPECT_EQ (entries(), 1u) << "no temporary file beside it";
}

TEST_F (CreateAtomically, LeavesWhateverStandsUnderTheNameAsItWas)
{
    struct Case
    {
        const char* name;
        void (*make) (const fs::path&);
        void (*check) (const fs::path&);
    };
    const Case cases[] = {
        { "a file of the user's",
          [] (const fs::path& p) { std::ofstream (p, std::ios::binary) << "the user's own"; },
          [] (const fs::path& p) { EXPECT_EQ (contents (p), "the user's own"); } },
        { "an empty file",
          [] (const fs::path& p) { std::ofstream { p }; },
          [] (const fs::path& p) { EXPECT_EQ (fs::file_size (p), 0u); } },
        { "a folder",
          [] (const fs::path& p) { fs::create_directory (p); },
          [] (const fs::path& p) { EXPECT_TRUE (fs::is_directory (p)); } },
        { "a link to a missing file",
          [] (const fs::path& p) { fs::create_symlink (p.parent_path() / "missing", p); },
          [] (const fs::path& p) {
              EXPECT_TRUE (fs::is_symlink (p));
              EXPECT_FALSE (fs::exists (p.parent_path() / "missing")) << "the link is not followed";
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fs::remove_all (folder);
        fs::create_directory (folder);
        const auto file = folder / "0031_i18n.gz";
        c.make (file);
        EXPECT_EQ (QVRFileReplacement::createAtomically (file, "new bytes", 0644), EEXIST);
        c.check (file);
        EXPECT_EQ (entries(), 1u) << "no temporary file left";
    }
}

TEST_F (CreateAtomically, AMissingFolderFailsAndLeavesNothing)
{
    const auto file = folder / "not there" / "0031_i18n.gz";
    EXPECT_EQ (QVRFileReplacement::createAtomically (file, "bytes", 0644), ENOENT);
    EXPECT_FALSE (fs::exists (file.parent_path()));
    EXPECT_EQ (entries(), 0u);
}
} // namespace
