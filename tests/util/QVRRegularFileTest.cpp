// The one reader of files from the user's folders: a regular file within its limit is read
// whole; anything else (too large, a pipe, a device, a loop of links, a folder) is refused at
// once, with a reason, and left as it was.

#include "util/QVRRegularFile.h"

#include "UserFileFixtures.h"

#include <fstream>

#include <gtest/gtest.h>

namespace
{
using qvr_test::OddFile;
using Status = QVRRegularFile::Contents::Status;

// Far longer than any of these reads needs, so only a read that hangs, such as one waiting for a
// pipe's writer, runs into it.
constexpr double kDeadlineSeconds = 10.0;

// Replaces earlier contents. The temporary stream is closed at the end of the statement, so the
// bytes are in the file before the caller goes on.
void writeFile (const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream (path, std::ios::binary) << bytes;
}

TEST (QVRRegularFile, ReadsARegularFileUpToItsLimitAndNoByteMore)
{
    qvr_test::TemporaryFolder folder;
    const auto file = folder.path / "file";
    const auto link = folder.path / "link";
    // The relative target is resolved from the link's own folder, not the working directory. The
    // link is made once, before the file exists, and follows every later rewrite of it.
    std::filesystem::create_symlink ("file", link);

    const struct
    {
        const char* what;
        std::size_t size;
        std::size_t limit;
        Status status;
    } rows[] = {
        { "empty", 0, 16, Status::read },
        { "below the limit", 15, 16, Status::read },
        { "at the limit", 16, 16, Status::read },
        { "one byte over", 17, 16, Status::refused },
        { "larger than a read buffer, at the limit", 40000, 40000, Status::read },
        { "larger than a read buffer, one over", 40001, 40000, Status::refused },
    };

    for (const auto& row : rows)
    {
        std::string bytes (row.size, '\0');
        // The letters repeat every 26 bytes, so blocks put together in the wrong order show up:
        // 4096 leaves a remainder of 14, and each such block starts at another letter.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char> ('a' + i % 26);
        writeFile (file, bytes);

        for (const auto& path : { file, link })
        {
            SCOPED_TRACE (std::string (row.what) + (path == link ? " (through a link)" : ""));
            const auto contents = QVRRegularFile::read (path, row.limit);
            EXPECT_EQ (contents.status, row.status);
            if (row.status == Status::read)
            {
                EXPECT_EQ (contents.bytes, bytes);
                EXPECT_TRUE (contents.reason.empty());
                // Through the link too, info must describe the file: the link's own size would be
                // 4, the length of its target "file".
                EXPECT_EQ (static_cast<std::size_t> (contents.info.st_size), row.size);
            }
            else
            {
                // A refused file yields no bytes at all, not the part up to the limit.
                EXPECT_TRUE (contents.bytes.empty());
                EXPECT_EQ (contents.reason, "it is larger than " + std::to_string (row.limit) + " bytes");
            }
        }
    }
}

TEST (QVRRegularFile, NothingThereIsMissingAndALinkToNothingToo)
{
    qvr_test::TemporaryFolder folder;
    std::filesystem::create_symlink ("nowhere", folder.path / "dangling");

    for (const auto& path : { folder.path / "absent", folder.path / "dangling" })
    {
        const auto contents = QVRRegularFile::read (path, 1024);
        EXPECT_EQ (contents.status, Status::missing) << path;
        EXPECT_TRUE (contents.bytes.empty());
    }
}

TEST (QVRRegularFile, RefusesWhatIsNoRegularFileAtOnceAndLeavesItAsItIs)
{
    // The error is ELOOP for the loop, which the system reports when it follows the links; the
    // other refusals leave it 0. The 1048576 in the first reason is the 1 << 20 passed to read
    // below.
    const struct
    {
        OddFile odd;
        const char* reason;
        int error;
    } rows[] = {
        { OddFile::overLimit, "it is larger than 1048576 bytes", 0 },
        { OddFile::namedPipe, "it is a named pipe", 0 },
        { OddFile::linkToZero, "it is a device", 0 },
        { OddFile::linkLoop, "it is a loop of symbolic links", ELOOP },
        { OddFile::folder, "it is a folder", 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (qvr_test::nameOf (row.odd));
        // A new folder for each row, since every odd file is made under the same name.
        qvr_test::TemporaryFolder folder;
        const auto path = folder.path / "settings.json";
        qvr_test::makeOddFile (path, row.odd);
        const auto before = qvr_test::PathState::of (path);

        QVRRegularFile::Contents contents;
        // If the deadline passes, the assertion leaves the test, so contents is examined only
        // after the read has come back.
        ASSERT_TRUE (qvr_test::returnsWithin (kDeadlineSeconds, [&] { contents = QVRRegularFile::read (path, 1 << 20); }))
            << "the read did not come back";
        EXPECT_EQ (contents.status, Status::refused);
        EXPECT_EQ (contents.reason, row.reason);
        EXPECT_EQ (contents.error, row.error);
        EXPECT_TRUE (contents.bytes.empty());
        EXPECT_EQ (qvr_test::PathState::of (path), before);
    }
}

TEST (QVRRegularFile, AFolderOnTheWayIsRefusedWithTheSystemsReason)
{
    qvr_test::TemporaryFolder folder;
    // A plain file stands where the path needs a folder, so the system answers ENOTDIR. That
    // counts as refused, unlike an absent name, which is missing.
    writeFile (folder.path / "config", "a file where a folder should be");

    const auto contents = QVRRegularFile::read (folder.path / "config" / "prefs.json", 1024);
    EXPECT_EQ (contents.status, Status::refused);
    EXPECT_EQ (contents.error, ENOTDIR);
    EXPECT_EQ (contents.reason, "Not a directory");
}
} // namespace
