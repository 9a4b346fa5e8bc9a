#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include <sys/stat.h>

/** Reading a file from the user's folders, which is outside input: whatever lies at the path
    may be a named pipe with no writer, a link to a device that never ends, a folder, a loop of
    links or a file far larger than its kind ever is. Every reader of such a file goes through
    here, so none of them blocks, fills memory or reads for longer than its kind needs.

    Only a regular file (after following links) is read, and only when it holds at most the
    limit its reader gives; the path is looked at with stat before anything opens it (opening
    some devices does something), and the open never waits (O_NONBLOCK). Anything else is
    refused with a reason the user can read; the file itself is never changed.

    Thread: any thread that may wait on the disk, never the audio thread. Never throws.
*/
namespace QVRRegularFile
{
/** What a read found at the path. */
struct Contents
{
    enum class Status
    {
        read,      // a regular file within the limit: its bytes are in `bytes`
        missing,   // nothing there (a link to nothing included)
        refused    // something there that is not read: `reason` says why
    };

    Status status = Status::missing;
    std::string bytes;
    /** Why it was refused, for the user: "it is a named pipe", "it is larger than ... bytes", or
        the system's text for an error ("Permission denied"). */
    std::string reason;
    /** The errno behind a refusal that the system gave (EACCES, ELOOP, ENOTDIR ...); 0 for
        one that was ours (no regular file, too large). */
    int error = 0;
    /** What fstat said of the file that was read (its identity, size and time). */
    struct stat info {};

    bool isRead() const noexcept { return status == Status::read; }
    bool isMissing() const noexcept { return status == Status::missing; }
    bool isRefused() const noexcept { return status == Status::refused; }
};

/** Reads the whole file when it is a regular file of at most maxBytes bytes. */
Contents read (const std::filesystem::path& file, std::size_t maxBytes) noexcept;
} // namespace QVRRegularFile
