#include "util/QVRFileReplacement.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <stdio.h>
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

    /** Writes the bytes to a new hidden file beside `file`, with the permissions, flushed to
        the disk. Returns 0 and its name in `temporary`, or the errno of the failing step (and
        no file). */
    int writeTemporaryBeside (const std::filesystem::path& file, std::string_view bytes, mode_t permissions,
                              std::string& temporary)
    {
        // Hidden, in the same folder (a rename never crosses file systems), and unique.
        std::string name = ".";
        name += file.filename().string();
        name += ".XXXXXX";
        temporary = (file.parent_path() / name).string();
        const int fd = ::mkostemp (temporary.data(), O_CLOEXEC);
        if (fd < 0)
            return errno;

        int error = 0;
        if (! writeAll (fd, bytes) || ::fchmod (fd, permissions) != 0 || ::fsync (fd) != 0)
            error = errno;
        if (::close (fd) != 0 && error == 0)
            error = errno; // a failed close can mean the bytes never reached the disk
        if (error != 0)
            ::unlink (temporary.c_str());
        return error;
    }

    /** The new name reaches the disk with its folder. */
    void syncFolderOf (const std::filesystem::path& file)
    {
        const int folder = ::open (file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0)
        {
            ::fsync (folder);
            ::close (folder);
        }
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
int resolveLinks (const std::filesystem::path& file, std::filesystem::path& target)
{
    constexpr int maxLinks = 40;   // as the kernel's own limit on a path's links
    target = file;

    for (int links = 0;; ++links)
    {
        struct stat info {};
        if (::lstat (target.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return 0;
        if (links == maxLinks)
            return ELOOP;

        std::string destination (static_cast<std::size_t> (info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const auto length = ::readlink (target.c_str(), destination.data(), destination.size());
        if (length < 0)
            return errno;
        if (static_cast<std::size_t> (length) >= destination.size())
            return ENAMETOOLONG;   // the link changed while it was read
        destination.resize (static_cast<std::size_t> (length));

        const std::filesystem::path next (destination);
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
}

int replaceAtomically (const std::filesystem::path& link, std::string_view bytes, mode_t newFilePermissions)
{
    // Renaming over a symbolic link would replace the link itself and leave the file it leads
    // to (in a synchronised folder, say) behind, no longer updated.
    std::filesystem::path file;
    if (const int error = resolveLinks (link, file))
        return error;

    // A replacement takes the old file's permissions, so a file the user made private stays so.
    // A file the user made read-only is not to be replaced at all, though the folder would
    // allow the rename.
    mode_t permissions = newFilePermissions;
    struct stat existing {};
    if (::stat (file.c_str(), &existing) == 0)
    {
        permissions = existing.st_mode & 07777;
        if ((permissions & 0222) == 0 || ::access (file.c_str(), W_OK) != 0)
            return EACCES;
    }

    std::string temporary;
    if (const int error = writeTemporaryBeside (file, bytes, permissions, temporary))
        return error;

    if (::rename (temporary.c_str(), file.c_str()) != 0)
    {
        const int error = errno;
        ::unlink (temporary.c_str());
        return error;
    }

    syncFolderOf (file);
    return 0;
}

int createAtomically (const std::filesystem::path& file, std::string_view bytes, mode_t permissions)
{
    struct stat existing {};
    if (::lstat (file.c_str(), &existing) == 0)
        return EEXIST;

    std::string temporary;
    if (const int error = writeTemporaryBeside (file, bytes, permissions, temporary))
        return error;

    // The rename that refuses to replace, so a file another process put there meanwhile stays;
    // a file system without it still makes a hard link only where no name is.
    int error = 0;
    if (::renameat2 (AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) != 0)
    {
        error = errno;
        if (error == EINVAL || error == ENOSYS)
            error = ::link (temporary.c_str(), file.c_str()) == 0 ? 0 : errno;
        ::unlink (temporary.c_str());
    }
    if (error != 0)
        return error;

    syncFolderOf (file);
    return 0;
}
} // namespace QVRFileReplacement
