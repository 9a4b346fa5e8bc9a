#include "util/QVRFileReplacement.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QVRFileReplacement
{
namespace
{
    /** Writes every byte, resuming after interruptions and partial writes (which is how a
        file-size limit or a nearly full disk shows itself). */
    bool writeAll (int fd, std::string_view bytes)
    {
        size_t written = 0;
        while (written < bytes.size())
        {
            const auto count = ::write (fd, bytes.data() + written, bytes.size() - written);
            if (count < 0)
            {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (count == 0)
            {
                errno = EIO;
                return false;
            }
            written += size_t (count);
        }
        return true;
    }
} // namespace

//==============================================================================
ExclusiveLock::ExclusiveLock (const std::filesystem::path& lockFile, mode_t permissions)
{
    const int fd = ::open (lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, permissions);
    if (fd < 0)
    {
        failure = errno;
        return;
    }

    while (::flock (fd, LOCK_EX) != 0)
    {
        if (errno != EINTR)
        {
            failure = errno;
            ::close (fd);
            return;
        }
    }
    descriptor = fd;
}

ExclusiveLock::~ExclusiveLock()
{
    // Closing the descriptor releases the lock.
    if (descriptor >= 0)
        ::close (descriptor);
}

//==============================================================================
int replaceAtomically (const std::filesystem::path& file, std::string_view bytes, mode_t newFilePermissions)
{
    // A replacement takes the old file's permissions, so a file the user made private stays so.
    mode_t permissions = newFilePermissions;
    struct stat existing {};
    if (::stat (file.c_str(), &existing) == 0)
        permissions = existing.st_mode & 07777;

    // Hidden, in the same folder (a rename never crosses file systems), and unique.
    std::string name = ".";
    name += file.filename().string();
    name += ".XXXXXX";
    std::string temporary = (file.parent_path() / name).string();
    const int fd = ::mkostemp (temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;

    int error = 0;
    if (! writeAll (fd, bytes) || ::fchmod (fd, permissions) != 0 || ::fsync (fd) != 0)
        error = errno;
    if (::close (fd) != 0 && error == 0)
        error = errno; // a failed close can mean the bytes never reached the disk
    if (error == 0 && ::rename (temporary.c_str(), file.c_str()) != 0)
        error = errno;

    if (error != 0)
    {
        ::unlink (temporary.c_str());
        return error;
    }

    // The rename itself reaches the disk with its folder.
    const int folder = ::open (file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync (folder);
        ::close (folder);
    }
    return 0;
}
} // namespace QVRFileReplacement
