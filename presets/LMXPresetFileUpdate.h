#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include "util/QVRFileReplacement.h"

/** A preset file could not be read, was damaged, or could not be written. The message says
    which file and why, in words the preset dialogs can show. */
class LMXPresetFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** One read-modify-write of a preset file, safe against every other writer.

    The user presets file is shared by all of the maker's plug-ins, and several instances (in
    one host or in several) may save at the same moment. So a rewrite holds a lock shared by
    every process for its whole read-change-write, and replaces the file in one step: the new
    text goes to a temporary file in the same folder, is flushed to the disk, and is then
    renamed over the old file. A reader therefore sees the old file or the new one, never a
    part of either, and a failed write (a full disk, a folder that is not writable) leaves the
    old file as it was.

    The lock is an advisory lock on a hidden file beside the preset file (".<name>.lock"),
    held through its own open file, so it also keeps apart two instances in one process.

    Thread: message thread (any thread that may block on the disk); an object belongs to the
    thread that made it.
*/
class LMXPresetFileUpdate
{
public:
    /** Takes the lock of the file, creating the file's folder when needed, and waits while
        another instance or process holds it. Throws LMXPresetFileError when the lock cannot
        be taken (the folder cannot be created or written). */
    explicit LMXPresetFileUpdate (const juce::File& file);

    /** Releases the lock. */
    ~LMXPresetFileUpdate();

    LMXPresetFileUpdate (const LMXPresetFileUpdate&) = delete;
    LMXPresetFileUpdate& operator= (const LMXPresetFileUpdate&) = delete;

    //==============================================================================
    /** Whether anything lies at the file's path now: a file, or something readBytes refuses
        (a folder, a named pipe, a link). */
    bool fileExists() const;

    /** The file's bytes as they are; empty for a missing file. Throws LMXPresetFileError when
        something is there that is not read (no regular file, larger than
        LMXPresetDocument::kMaxFileBytes, not readable): treating it as empty would let the next
        write destroy it. */
    std::string readBytes() const;

    /** Replaces the file with the document in the serialised form of the preset files
        (LMXPresetDocument::serialise), keeping the old file's permissions; a file reached
        through a symbolic link is replaced where it lies, and the link stays. Throws
        LMXPresetFileError when the document cannot be serialised or the file cannot be
        replaced (a read-only file included); the old file is then untouched. */
    void write (const nlohmann::json& document);

    /** Copies the file, as it is, beside itself ("<name>.damaged", or "<name> (2).damaged" and
        so on when that is taken by other content) and returns the copy. An earlier copy with
        the same content is reused. Throws LMXPresetFileError when no copy can be made. */
    juce::File keepAside() const;

    /** The copy keepAside made of `file` as it is now, found by reading alone; none when no
        copy beside it has its content. */
    static juce::File findKeptCopy (const juce::File& file);

    /** The file whose lock a preset file's rewrites share. */
    static juce::File getLockFile (const juce::File& file);

    /** While one lives, every `write` in this process fails with the errno it was given
        (ENOSPC for a full disk, EROFS for a read-only folder, ...) as the replacement of the
        file would, and leaves the file as it was. The running user cannot make every such
        failure happen for real (root writes into read-only folders), so tests of what the
        callers show and keep when a write fails inject it here. One at a time; message thread. */
    class ScopedWriteFailure
    {
    public:
        explicit ScopedWriteFailure (int error) noexcept;
        ~ScopedWriteFailure();

        ScopedWriteFailure (const ScopedWriteFailure&) = delete;
        ScopedWriteFailure& operator= (const ScopedWriteFailure&) = delete;
    };

private:
    /** The name of the numbered copy beside `file`: "<name>.damaged", "<name> (2).damaged"... */
    static juce::File keptCopyName (const juce::File& file, int number);

    juce::File file;
    std::unique_ptr<QVRFileReplacement::ExclusiveLock> lock;
};
