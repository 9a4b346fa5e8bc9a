/*
 * Checks a preference store that keeps one JSON file per domain, by looking at what it leaves in a
 * temporary configuration folder. A value that is set stays pending in the process, where reads
 * see it at once, until appSynchronize merges it into the file. The tests play the other process
 * by replacing the file between those calls, or fork real writers, and then compare the parsed
 * file, the folder listing and the values read back. They share one domain name, so a test that
 * sets values in this process ends by synchronizing them.
 */
#include "platform/prefs/QVRPreferenceFiles.h"

#include "platform/prefs/TempConfigFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace Files = QVRPreferenceFiles;

class QVRPreferenceFilesTest : public TempConfigFolder
{
protected:
    const std::string domain = "com.example.test";

    // Gives the raw bytes, which damaged files need because readFile would throw on them. A file
    // that cannot be opened reads as an empty string.
    static std::string readText (const std::filesystem::path& path)
    {
        std::ifstream in (path, std::ios::binary);
        return std::string (std::istreambuf_iterator<char> (in), {});
    }

    // Lists bare names, so a test can compare the whole folder with an exact set and notice an
    // unexpected leftover.
    std::set<std::string> folderContents() const
    {
        std::set<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator (folder))
            names.insert (item.path().filename().string());
        return names;
    }
};

TEST_F (QVRPreferenceFilesTest, FolderFollowsAnAbsoluteXdgConfigHomeAndIgnoresARelativeOne)
{
    EXPECT_EQ (Files::folder(), folder);

    ::setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    // Only an absolute HOME gives a known fallback. Otherwise the test can just require that the
    // relative path was not used.
    const char* home = std::getenv ("HOME");
    if (home != nullptr && home[0] == '/')
        EXPECT_EQ (Files::folder(), std::filesystem::path (home) / ".config");
    else
        EXPECT_NE (Files::folder(), std::filesystem::path ("relative/config"));
}

TEST_F (QVRPreferenceFilesTest, SynchronizeKeepsWhatOthersWroteMeanwhileAndLeavesNoTemporaryFiles)
{
    ASSERT_TRUE (Files::setAppValue (domain, "mine", 1));
    // After this first synchronize "mine" is in the file and no longer pending, so the next one
    // has only "second" to add.
    ASSERT_TRUE (Files::appSynchronize (domain));

    // Another process adds a key and changes none of ours.
    replaceFile (domain, R"({ "mine": 1, "theirs": "hello" })");

    ASSERT_TRUE (Files::setAppValue (domain, "second", true));
    ASSERT_TRUE (Files::appSynchronize (domain));

    // Writing back a remembered copy of the file would have lost "theirs"; the merge has to start
    // from the file as it is now.
    EXPECT_EQ (readFile (domain), nlohmann::json::parse (R"({ "mine": 1, "theirs": "hello", "second": true })"));
    EXPECT_EQ (folderContents(), (std::set<std::string> { domain + ".json", domain + ".json.lock" }));
}

TEST_F (QVRPreferenceFilesTest, ReadsSeeAFileReplacedByAnotherProcess)
{
    replaceFile (domain, R"({ "key": 1 })");
    EXPECT_EQ (Files::copyAppValue (domain, "key"), nlohmann::json (1));

    replaceFile (domain, R"({ "key": 2, "added": "x" })");
    // No synchronize stands between the replacement and this read, so a value remembered from the
    // first read must not be served again.
    EXPECT_EQ (Files::copyAppValue (domain, "key"), nlohmann::json (2));
    EXPECT_EQ (Files::copyAppValue (domain, "added"), nlohmann::json ("x"));
}

TEST_F (QVRPreferenceFilesTest, PendingValuesWinOverTheFileUntilSynchronized)
{
    replaceFile (domain, R"({ "key": 1 })");
    ASSERT_TRUE (Files::setAppValue (domain, "key", 5));
    // The file changes after the value was set, yet 5 must win over both the old 1 and the new 2,
    // first in reads and then on disk.
    replaceFile (domain, R"({ "key": 2 })");
    EXPECT_EQ (Files::copyAppValue (domain, "key"), nlohmann::json (5));

    ASSERT_TRUE (Files::appSynchronize (domain));
    EXPECT_EQ (readFile (domain).at ("key"), 5);
}

TEST_F (QVRPreferenceFilesTest, DamagedFileReadsAsEmptyAndTheNextSynchronizeReplacesIt)
{
    // A number too large for any type is no JSON either (the parser says so with another error).
    for (const char* damaged : { "{ \"key\": ", "[1, 2, 3]", "\"text\"", "", "{ \"key\": 1e999999 }" })
    {
        SCOPED_TRACE (damaged);
        replaceFile (domain, damaged);
        EXPECT_EQ (Files::copyAppValue (domain, "key"), std::nullopt);

        ASSERT_TRUE (Files::setAppValue (domain, "key", "fresh"));
        ASSERT_TRUE (Files::appSynchronize (domain));
        EXPECT_EQ (readFile (domain), nlohmann::json::parse (R"({ "key": "fresh" })"));
    }
}

TEST_F (QVRPreferenceFilesTest, ADamagedFileIsKeptAsideBeforeTheSynchronizeThatReplacesIt)
{
    // Three settings and a trailing comma: not JSON, but every setting is still there to see.
    const std::string damaged = "{ \"A\": 1, \"B\": \"x\", \"C\": true, }";
    replaceFile (domain, damaged);
    EXPECT_EQ (Files::copyAppValue (domain, "A"), std::nullopt);
    // Reading alone keeps no copy; that happens when a synchronize is about to replace the file.
    EXPECT_EQ (Files::damagedFileKeptAs (domain), std::nullopt);

    ASSERT_TRUE (Files::setAppValue (domain, "Z0", 0));
    ASSERT_TRUE (Files::appSynchronize (domain));

    const auto copy = folder / (domain + ".json.damaged");
    EXPECT_EQ (readText (copy), damaged);
    EXPECT_EQ (Files::damagedFileKeptAs (domain), copy);
    EXPECT_EQ (readFile (domain), nlohmann::json::parse (R"({ "Z0": 0 })"));

    // Other damage later gets a copy of its own; the same damage again reuses its copy.
    replaceFile (domain, "[1, 2]");
    ASSERT_TRUE (Files::setAppValue (domain, "Z1", 1));
    ASSERT_TRUE (Files::appSynchronize (domain));
    // A second, different damage must not overwrite the first copy, so its name gets a number.
    const auto second = folder / (domain + ".json (2).damaged");
    EXPECT_EQ (readText (second), "[1, 2]");
    EXPECT_EQ (readText (copy), damaged);

    replaceFile (domain, damaged);
    ASSERT_TRUE (Files::setAppValue (domain, "Z2", 2));
    ASSERT_TRUE (Files::appSynchronize (domain));
    // The reported path goes back to the first copy, and the listing below shows that no third one
    // was made.
    EXPECT_EQ (Files::damagedFileKeptAs (domain), copy);
    EXPECT_EQ (folderContents(), (std::set<std::string> { domain + ".json", domain + ".json.lock", domain + ".json.damaged",
                                                          domain + ".json (2).damaged" }));
}

TEST_F (QVRPreferenceFilesTest, AReadOnlyFileIsNeverReplacedAndALinkedOneIsReplacedWhereItLies)
{
    replaceFile (domain, R"({ "other": 1 })");
    // The folder stays writable, and POSIX lets a rename replace a read-only file in such a
    // folder, so the refusal has to come from the store.
    std::filesystem::permissions (fileOf (domain), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);

    ASSERT_TRUE (Files::setAppValue (domain, "mine", 2));
    EXPECT_FALSE (Files::appSynchronize (domain));
    EXPECT_EQ (readFile (domain), nlohmann::json::parse (R"({ "other": 1 })"));
    EXPECT_EQ (Files::copyAppValue (domain, "mine"), nlohmann::json (2)) << "still pending";

    // Kept in another folder and linked into the configuration folder.
    std::filesystem::remove (fileOf (domain));
    const auto elsewhere = folder / "elsewhere";
    std::filesystem::create_directory (elsewhere);
    {
        // The block closes the stream, so the text is on disk before the link to it is used.
        std::ofstream out (elsewhere / "prefs.json");
        out << R"({ "other": 1 })";
    }
    // A relative link target is resolved from the folder that holds the link.
    std::filesystem::create_symlink ("elsewhere/prefs.json", fileOf (domain));

    // Nothing is set again: this retry writes the "mine" that the refused synchronize left
    // pending. Renaming a new file over the link itself would fail the is_symlink check below.
    EXPECT_TRUE (Files::appSynchronize (domain));
    EXPECT_TRUE (std::filesystem::is_symlink (fileOf (domain)));
    EXPECT_EQ (readFile (domain), nlohmann::json::parse (R"({ "other": 1, "mine": 2 })"));
}

TEST_F (QVRPreferenceFilesTest, UnreadableFileIsNotOverwrittenAndPendingValuesStay)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their permissions";

    replaceFile (domain, R"({ "other": 1 })");
    // The existing keys cannot be merged when they cannot be read, so writing the pending value
    // alone would lose "other".
    std::filesystem::permissions (fileOf (domain), std::filesystem::perms::none);

    ASSERT_TRUE (Files::setAppValue (domain, "mine", 2));
    EXPECT_FALSE (Files::appSynchronize (domain));
    EXPECT_EQ (Files::copyAppValue (domain, "mine"), nlohmann::json (2));

    std::filesystem::permissions (fileOf (domain), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE (Files::appSynchronize (domain));
    EXPECT_EQ (readFile (domain), nlohmann::json::parse (R"({ "other": 1, "mine": 2 })"));
}

TEST_F (QVRPreferenceFilesTest, RefusesWhatItCannotStore)
{
    const nlohmann::json storable = 1;
    // The last name is built with its length, since the literal would otherwise end at the zero
    // byte and become the valid name "a".
    for (const std::string& badDomain : { std::string(), std::string ("."), std::string (".."),
                                         std::string ("a/b"), std::string ("../escape"), std::string ("a\0b", 3) })
    {
        SCOPED_TRACE (badDomain);
        EXPECT_FALSE (Files::setAppValue (badDomain, "key", storable));
        EXPECT_EQ (Files::copyAppValue (badDomain, "key"), std::nullopt);
        EXPECT_FALSE (Files::appSynchronize (badDomain));
    }

    EXPECT_FALSE (Files::setAppValue (domain, "key", nlohmann::json::array ({ 1 })));
    EXPECT_FALSE (Files::setAppValue (domain, "key", nullptr));
    // The byte 0xff occurs nowhere in UTF-8, and 0xc3 starts a two-byte sequence that is missing
    // its second byte. Keys and string values are both refused.
    EXPECT_FALSE (Files::setAppValue (domain, "\xff", storable));
    EXPECT_FALSE (Files::setAppValue (domain, "key", "\xc3"));

    // A refused call must not even create the lock file.
    EXPECT_TRUE (folderContents().empty());
}

TEST_F (QVRPreferenceFilesTest, TwoProcessesWritingDifferentKeysAtOnceLoseNothing)
{
    constexpr int keysPerProcess = 100;
    int startPipe[2];
    ASSERT_EQ (::pipe (startPipe), 0);

    auto spawnWriter = [&] (const std::string& prefix) {
        const pid_t pid = ::fork();
        // The child closes its own copy of the write end first. While a copy is open anywhere,
        // read would keep waiting instead of seeing the end of the pipe.
        if (pid == 0)
        {
            ::close (startPipe[1]);
            char ignored;
            (void) ::read (startPipe[0], &ignored, 1); // released when the parent closes the pipe

            bool allSynchronized = true;
            for (int i = 0; i < keysPerProcess; ++i)
            {
                // Unlike &&, the &= form evaluates its right side even after a failure, so each
                // key is still set and synchronized. The child leaves through _exit, which skips
                // the exit handlers it inherited from the test process.
                allSynchronized &= Files::setAppValue (domain, prefix + std::to_string (i), i);
                allSynchronized &= Files::appSynchronize (domain);
            }
            ::_exit (allSynchronized ? 0 : 1);
        }
        return pid;
    };

    const pid_t first = spawnWriter ("first-");
    const pid_t second = spawnWriter ("second-");
    ASSERT_GT (first, 0);
    ASSERT_GT (second, 0);
    ::close (startPipe[0]);
    ::close (startPipe[1]); // both writers start together

    for (const pid_t pid : { first, second })
    {
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        // A writer killed by a signal has no exit status to read, so this comes before
        // WEXITSTATUS.
        ASSERT_TRUE (WIFEXITED (status));
        EXPECT_EQ (WEXITSTATUS (status), 0);
    }

    const auto onDisk = readFile (domain);
    EXPECT_EQ (onDisk.size(), size_t (2 * keysPerProcess));
    for (int i = 0; i < keysPerProcess; ++i)
    {
        // The default of -1 lies outside the written values 0 to 99, so a lost key cannot pass as
        // present.
        EXPECT_EQ (onDisk.value ("first-" + std::to_string (i), -1), i);
        EXPECT_EQ (onDisk.value ("second-" + std::to_string (i), -1), i);
    }

    // This process sees them too.
    EXPECT_EQ (Files::copyAppValue (domain, "second-" + std::to_string (keysPerProcess - 1)),
               nlohmann::json (keysPerProcess - 1));
}
} // namespace
