// Installing the shared text fonts: once, whole or not at all, never over a good font, and
// the plug-in's own copy whenever the folder cannot take it.

#include "gui/toolkit/LMXSharedFonts.h"

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace
{
using juce::LMXSharedFonts::load;
using juce::LMXSharedFonts::Source;

std::string readBytes (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

void writeBytes (const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories (file.parent_path());
    std::ofstream (file, std::ios::binary) << bytes;
}

std::string familyOf (const sk_sp<SkTypeface>& typeface)
{
    SkString name;
    if (typeface != nullptr)
        typeface->getFamilyName (&name);
    return name.c_str();
}

/** Everything in the folder, recursively, as paths relative to it. */
std::vector<std::string> listing (const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator (folder))
        names.push_back (std::filesystem::relative (entry.path(), folder).string());
    std::sort (names.begin(), names.end());
    return names;
}

class LMXSharedFontsTest : public ::testing::Test
{
protected:
    // The plug-in's copy is the generated text font; another readable font stands for a font
    // some other plug-in installed.
    const std::string ownCopy = readBytes (QVR_TEXT_FONT_FILE);
    const std::string otherFont = readBytes (QVR_TEXT2_FONT_FILE);
    TemporaryFolder temporary;
    std::filesystem::path file = temporary.path() / "Quaverly" / ".assets" / ".textv.1";

    void SetUp() override
    {
        ASSERT_FALSE (ownCopy.empty());
        ASSERT_FALSE (otherFont.empty());
        ASSERT_FALSE (temporary.path().empty());
    }
};

TEST_F (LMXSharedFontsTest, InstallsAMissingFontAndReadsItFromThere)
{
    const auto loaded = load (file, ownCopy);
    EXPECT_EQ (loaded.source, Source::installed);
    EXPECT_EQ (familyOf (loaded.typeface), "Inter");
    EXPECT_EQ (readBytes (file), ownCopy);
    // The folders were made, and no temporary file was left beside the font.
    EXPECT_EQ (listing (temporary.path()),
               (std::vector<std::string> { "Quaverly", "Quaverly/.assets", "Quaverly/.assets/.textv.1" }));
    struct stat info {};
    ASSERT_EQ (::stat (file.c_str(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0644u);

    // The next load finds it.
    const auto again = load (file, ownCopy);
    EXPECT_EQ (again.source, Source::sharedFile);
    EXPECT_EQ (familyOf (again.typeface), "Inter");
}

TEST_F (LMXSharedFontsTest, LeavesAReadableFontAloneAndReplacesADamagedOne)
{
    writeBytes (file, otherFont);
    const auto kept = load (file, ownCopy);
    EXPECT_EQ (kept.source, Source::sharedFile);
    EXPECT_EQ (familyOf (kept.typeface), "Noto Sans");
    EXPECT_EQ (readBytes (file), otherFont);

    for (const std::string& damage : { ownCopy.substr (0, 1000), std::string ("not a font"), std::string() })
    {
        writeBytes (file, damage);
        const auto repaired = load (file, ownCopy);
        EXPECT_EQ (repaired.source, Source::installed) << damage.size();
        EXPECT_EQ (familyOf (repaired.typeface), "Inter");
        EXPECT_EQ (readBytes (file), ownCopy);
    }
}

TEST_F (LMXSharedFontsTest, UsesItsOwnCopyWhenTheFolderCannotBeWritten)
{
    // A file where a folder should be: no user (root included) can make the folder.
    writeBytes (temporary.path() / "Quaverly", "a file, not a folder");
    const auto blocked = load (file, ownCopy);
    EXPECT_EQ (blocked.source, Source::embeddedCopy);
    EXPECT_EQ (familyOf (blocked.typeface), "Inter");
    EXPECT_EQ (listing (temporary.path()), (std::vector<std::string> { "Quaverly" }));

    // A folder where the font file should be.
    std::filesystem::remove (temporary.path() / "Quaverly");
    std::filesystem::create_directories (file);
    EXPECT_EQ (load (file, ownCopy).source, Source::embeddedCopy);

    // No data folder at all.
    const auto nowhere = load ({}, ownCopy);
    EXPECT_EQ (nowhere.source, Source::embeddedCopy);
    EXPECT_EQ (familyOf (nowhere.typeface), "Inter");
}

TEST_F (LMXSharedFontsTest, NothingReadableGivesNoTypefaceAndNoFile)
{
    const auto none = load (file, "not a font either");
    EXPECT_EQ (none.source, Source::none);
    EXPECT_EQ (none.typeface, nullptr);
    EXPECT_FALSE (std::filesystem::exists (temporary.path() / "Quaverly")) << "nothing unreadable is installed";
    EXPECT_EQ (load ({}, {}).source, Source::none);
}

TEST_F (LMXSharedFontsTest, ProcessesInstallingAtOnceLeaveOneWholeFont)
{
    // Threads stand in for several plug-ins starting together: each writes its own temporary
    // file and renames it over the others', so every reader sees a whole font.
    std::vector<std::thread> threads;
    std::vector<juce::LMXSharedFonts::Loaded> results (8);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back ([&, i] { results[i] = load (file, ownCopy); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
    {
        EXPECT_NE (result.source, Source::embeddedCopy);
        EXPECT_EQ (familyOf (result.typeface), "Inter");
    }
    EXPECT_EQ (readBytes (file), ownCopy);
    EXPECT_EQ (listing (file.parent_path()), (std::vector<std::string> { ".textv.1" }));
}

} // namespace
