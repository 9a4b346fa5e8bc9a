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

    /** Replaces the file with the bytes in one step. A file that exists keeps its permission
        bits; a new one gets newFilePermissions. Returns 0, or the errno of the step that
        failed, in which case the old file is untouched and no temporary file is left. */
    int replaceAtomically (const std::filesystem::path& file, std::string_view bytes, mode_t newFilePermissions);
}
