#pragma once

#include <filesystem>
#include <string_view>

#include <sys/types.h>

/** Safe rewriting of files that several processes share: the user presets file (one file for
    all of the maker's plug-ins) and the preferences domains.

    A rewrite holds an exclusive lock for its whole read-change-write, so two instances, in one
    host or in several, never lose each other's changes; and the new text replaces the file in
    one step (a temporary file in the same folder, flushed to the disk, renamed over the old
    one), so a reader sees the old file or the new one and a failed write leaves the old one
    as it was.

    Thread: any thread that may block on the disk, never the audio thread.
*/
namespace QVRFileReplacement
{
    /** An exclusive advisory lock (flock) on a lock file of its own, held for the object's
        lifetime. The lock belongs to the open file, so it also keeps apart two objects in one
        process. Waits while another holder has it. */
    class ExclusiveLock
    {
    public:
        /** Creates the lock file when missing (with the given permission bits) and takes the
            lock. Check isLocked(); error() gives the errno of the failing step otherwise. */
        ExclusiveLock (const std::filesystem::path& lockFile, mode_t permissions);

        /** Releases the lock. */
        ~ExclusiveLock();

        ExclusiveLock (const ExclusiveLock&) = delete;
        ExclusiveLock& operator= (const ExclusiveLock&) = delete;

        bool isLocked() const noexcept { return descriptor >= 0; }
        int error() const noexcept { return failure; }

    private:
        int descriptor = -1;
        int failure = 0;
    };

    /** The file a path names once symbolic links are followed, each link's target read
        relative to the link's folder; the path itself when it is no link or does not exist (a
        link to a missing file names that missing file). Returns 0, or ELOOP after 40 links, or
        the errno of a link that cannot be read; the result goes to `target`. */
    int resolveLinks (const std::filesystem::path& file, std::filesystem::path& target);

    /** Replaces the file with the bytes in one step. A symbolic link stays a link: the file it
        leads to is replaced, beside itself. A file that exists keeps its permission bits; a new
        one gets newFilePermissions. A file that is read-only (no write permission for anyone,
        or none for this process) is refused with EACCES, however writable its folder is.
        Returns 0, or the errno of the step that failed, in which case the old file is untouched
        and no temporary file is left. */
    int replaceAtomically (const std::filesystem::path& file, std::string_view bytes, mode_t newFilePermissions);

    /** Puts a new file with the bytes in place in one step, unless something is already there:
        a file, a folder or a link (even a broken one) under that name is never replaced, and
        gives EEXIST, also when another process put it there while this one was writing. The
        folder must exist. Returns 0, EEXIST, or the errno of the step that failed; no temporary
        file is left. */
    int createAtomically (const std::filesystem::path& file, std::string_view bytes, mode_t permissions);
}
