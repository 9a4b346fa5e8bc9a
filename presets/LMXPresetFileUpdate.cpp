#include "presets/LMXPresetFileUpdate.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "presets/LMXPresetDocument.h"

namespace
{
    juce::String describeErrno (int error)
    {
        return juce::String (std::generic_category().message (error));
    }

    [[noreturn]] void fail (const juce::File& file, const juce::String& what)
    {
        throw LMXPresetFileError ((what + " (" + file.getFullPathName() + ")").toStdString());
    }

    /** Writes every byte, resuming after interruptions and partial writes (which is how a
        file-size limit or a nearly full disk shows itself). */
    bool writeAll (int fd, const std::string& bytes)
    {
        std::size_t written = 0;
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
            written += std::size_t (count);
        }
        return true;
    }
}

//==============================================================================
LMXPresetFileUpdate::LMXPresetFileUpdate (const juce::File& presetFile)
    : file (presetFile)
{
    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory() && folder.createDirectory().failed())
        fail (file, "The folder of the presets file cannot be created");

    const auto lockPath = getLockFile (file).getFullPathName();
    lockDescriptor = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockDescriptor < 0)
        fail (file, "The presets file cannot be locked: " + describeErrno (errno));

    while (::flock (lockDescriptor, LOCK_EX) != 0)
    {
        if (errno != EINTR)
        {
            const auto error = errno;
            ::close (lockDescriptor);
            lockDescriptor = -1;
            fail (file, "The presets file cannot be locked: " + describeErrno (error));
        }
    }
}

LMXPresetFileUpdate::~LMXPresetFileUpdate()
{
    // Closing the descriptor releases the lock.
    if (lockDescriptor >= 0)
        ::close (lockDescriptor);
}

juce::File LMXPresetFileUpdate::getLockFile (const juce::File& presetFile)
{
    return presetFile.getSiblingFile ("." + presetFile.getFileName() + ".lock");
}

//==============================================================================
bool LMXPresetFileUpdate::fileExists() const
{
    return file.existsAsFile();
}

std::string LMXPresetFileUpdate::readBytes() const
{
    if (! file.exists())
        return {};

    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        fail (file, "The presets file cannot be read");

    if (bytes.getSize() == 0)
        return {};

    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

void LMXPresetFileUpdate::write (const nlohmann::json& document)
{
    std::string text;
    try
    {
        text = LMXPresetDocument::serialise (document);
    }
    catch (const nlohmann::json::exception& e)
    {
        fail (file, juce::String ("The presets cannot be written: ") + e.what());
    }

    // A replacement takes the old file's permissions, so a file the user made private stays
    // so; a new file gets the usual ones.
    mode_t mode = 0644;
    struct stat existing {};
    const bool replacing = ::stat (file.getFullPathName().toRawUTF8(), &existing) == 0;
    if (replacing)
        mode = existing.st_mode & 07777;

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    const auto temporaryPath = temporary.getFile().getFullPathName();

    const int fd = ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        fail (file, "The presets file cannot be written: " + describeErrno (errno));

    const bool written = writeAll (fd, text) && (! replacing || ::fchmod (fd, mode) == 0) && ::fsync (fd) == 0;
    const auto writeError = errno;
    if (::close (fd) != 0 && written)
        fail (file, "The presets file cannot be written: " + describeErrno (errno));
    if (! written)
        fail (file, "The presets file cannot be written: " + describeErrno (writeError));

    if (::rename (temporaryPath.toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        fail (file, "The presets file cannot be replaced: " + describeErrno (errno));

    // The rename itself reaches the disk with its folder.
    const int folder = ::open (file.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync (folder);
        ::close (folder);
    }
}

juce::File LMXPresetFileUpdate::keepAside() const
{
    const auto folder = file.getParentDirectory();
    const auto stem = file.getFileName();

    for (int number = 1;; ++number)
    {
        const auto copy = folder.getChildFile (number == 1 ? stem + ".damaged"
                                                           : stem + " (" + juce::String (number) + ").damaged");
        if (! copy.exists())
        {
            if (! file.copyFileTo (copy))
                fail (file, "The damaged presets file cannot be copied to " + copy.getFullPathName());
            return copy;
        }

        if (copy.hasIdenticalContentTo (file))
            return copy;
    }
}
