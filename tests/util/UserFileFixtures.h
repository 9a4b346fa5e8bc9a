#pragma once

// Odd things a user's folder can hold where a program expects one of its files: what the tests
// of every reader of such files put in the file's place, and how they tell that the thing is
// still there unchanged and that the reader came back in time.

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace qvr_test
{
/** A regular file larger than any file the readers take; sparse, so it costs no disk. */
inline constexpr off_t kHugeFileBytes = off_t (64) << 20;

enum class OddFile
{
    overLimit,   // a regular file of kHugeFileBytes
    namedPipe,   // a FIFO nobody writes to
    linkToZero,  // a symbolic link to /dev/zero, which never ends
    linkLoop,    // a link to a link back to it
    folder       // an empty folder
};

inline const char* nameOf (OddFile odd)
{
    switch (odd)
    {
        case OddFile::overLimit: return "a regular file over the limit";
        case OddFile::namedPipe: return "a named pipe";
        case OddFile::linkToZero: return "a link to /dev/zero";
        case OddFile::linkLoop: return "a link loop";
        case OddFile::folder: return "a folder";
    }
    return "?";
}

inline constexpr OddFile kEveryOddFile[] = { OddFile::overLimit, OddFile::namedPipe, OddFile::linkToZero,
                                             OddFile::linkLoop, OddFile::folder };

/** Puts the odd thing at the path (its folder is made first). */
inline void makeOddFile (const std::filesystem::path& path, OddFile odd)
{
    std::filesystem::create_directories (path.parent_path());
    switch (odd)
    {
        case OddFile::overLimit:
        {
            const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE (fd, 0);
            ASSERT_EQ (::ftruncate (fd, kHugeFileBytes), 0);
            ::close (fd);
            break;
        }
        case OddFile::namedPipe: ASSERT_EQ (::mkfifo (path.c_str(), 0600), 0); break;
        case OddFile::linkToZero: std::filesystem::create_symlink ("/dev/zero", path); break;
        case OddFile::linkLoop:
        {
            auto other = path;
            other += ".loop";
            std::filesystem::create_symlink (other.filename(), path);
            std::filesystem::create_symlink (path.filename(), other);
            break;
        }
        case OddFile::folder: std::filesystem::create_directory (path); break;
    }
}

/** What lies at a path, as far as "unchanged" goes: kind, inode, size, time, link target. */
struct PathState
{
    bool exists = false;
    mode_t mode = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    std::string linkTarget;

    bool operator== (const PathState&) const = default;

    static PathState of (const std::filesystem::path& path)
    {
        PathState state;
        struct stat info {};
        if (::lstat (path.c_str(), &info) != 0)
            return state;
        state.exists = true;
        state.mode = info.st_mode;
        state.inode = info.st_ino;
        state.size = info.st_size;
        state.modifiedNs = std::int64_t (info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        if (S_ISLNK (info.st_mode))
            state.linkTarget = std::filesystem::read_symlink (path).string();
        return state;
    }
};

inline std::ostream& operator<< (std::ostream& out, const PathState& s)
{
    return out << (s.exists ? "mode " + std::to_string (s.mode) + " size " + std::to_string (s.size) + " -> " + s.linkTarget
                            : std::string ("nothing"));
}

/** Runs the call on a thread of its own and waits for it to end, at most `seconds`. A call that
    has not ended by then is left running (it may be blocked for good on a pipe) and counts as
    a failure: the readers must come back at once. */
inline bool returnsWithin (double seconds, std::function<void()> call)
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    auto shared = std::make_shared<Shared>();
    std::thread ([shared, call = std::move (call)] {
        call();
        const std::lock_guard lock (shared->mutex);
        shared->done = true;
        shared->ended.notify_all();
    }).detach();

    std::unique_lock lock (shared->mutex);
    return shared->ended.wait_for (lock, std::chrono::duration<double> (seconds), [&] { return shared->done; });
}

/** A fresh folder under the temporary folder, removed with the object. */
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvr-user-files-XXXXXX").string();
        if (::mkdtemp (pattern.data()) != nullptr)
            path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code error;
        std::filesystem::remove_all (path, error);
    }
    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    std::filesystem::path path;
};
} // namespace qvr_test
