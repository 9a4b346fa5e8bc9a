/*
 * Carries out the locked rewrite of a preset file and keeps copies of damaged ones. Constructing
 * the object takes the lock, which stays held until destruction, so a caller reads, changes and
 * writes within one object's lifetime. Failures leave as LMXPresetFileError, with the file's path
 * in the message. The copy functions number their files from 1 and compare contents, so both walk
 * the same sequence of names.
 */
#include "presets/LMXPresetFileUpdate.h"

#include <atomic>
#include <cerrno>
#include <system_error>

#include "presets/LMXPresetDocument.h"
#include "util/QVRFileReplacement.h"
#include "util/QVRRegularFile.h"

namespace
{
    /** The errno every write fails with while a ScopedWriteFailure lives; 0 otherwise. */
    std::atomic<int> injectedWriteFailure { 0 };

    juce::String describeErrno (int error)
    {
        return juce::String (std::generic_category().message (error));
    }

    // Never returns, so callers need no return or else after it; write relies on this when
    // serialising fails.
    [[noreturn]] void fail (const juce::File& file, const juce::String& what)
    {
        throw LMXPresetFileError ((what + " (" + file.getFullPathName() + ")").toStdString());
    }
}

//==============================================================================
LMXPresetFileUpdate::LMXPresetFileUpdate (const juce::File& presetFile)
    : file (presetFile)
{
    const auto folder = file.getParentDirectory();
    // The folder has to exist first, because the lock file is created inside it.
    if (! folder.isDirectory() && folder.createDirectory().failed())
        fail (file, "The folder of the presets file cannot be created");

    lock = std::make_unique<QVRFileReplacement::ExclusiveLock> (getLockFile (file).getFullPathName().toStdString(), 0644);
    if (! lock->isLocked())
        fail (file, "The presets file cannot be locked: " + describeErrno (lock->error()));
}

LMXPresetFileUpdate::~LMXPresetFileUpdate() = default;

juce::File LMXPresetFileUpdate::getLockFile (const juce::File& presetFile)
{
    return presetFile.getSiblingFile ("." + presetFile.getFileName() + ".lock");
}

//==============================================================================
bool LMXPresetFileUpdate::fileExists() const
{
    // exists() follows links, so a link whose target is gone counts as missing there; the second
    // test still reports it.
    return file.exists() || file.isSymbolicLink();
}

std::string LMXPresetFileUpdate::readBytes() const
{
    auto contents = QVRRegularFile::read (file.getFullPathName().toStdString(), LMXPresetDocument::kMaxFileBytes);
    if (contents.isRefused())
        throw LMXPresetFileError (("The presets file " + file.getFullPathName() + " cannot be read ("
                                   + juce::String::fromUTF8 (contents.reason.c_str()) + ") and was left as it is")
                                      .toStdString());

    return std::move (contents.bytes);
}

void LMXPresetFileUpdate::write (const nlohmann::json& document)
{
    std::string text;
    try
    {
        // Serialised in full before the disk is touched, so a string with invalid UTF-8 throws
        // while the old file is still whole.
        text = LMXPresetDocument::serialise (document);
    }
    catch (const nlohmann::json::exception& e)
    {
        fail (file, juce::String ("The presets cannot be written: ") + e.what());
    }

    // An injected errno takes the place of the replacement, so the error handling below runs as
    // for a real failure.
    int error = injectedWriteFailure.load();
    if (error == 0)
        error = QVRFileReplacement::replaceAtomically (file.getFullPathName().toStdString(), text, 0644);

    if (error != 0)
    {
        if (error == EACCES)
            fail (file, "The presets file cannot be written: it is read-only, so it was left as it is");
        fail (file, "The presets file cannot be written: " + describeErrno (error));
    }
}

juce::File LMXPresetFileUpdate::keptCopyName (const juce::File& file, int number)
{
    const auto stem = file.getFileName();
    return file.getSiblingFile (number == 1 ? stem + ".damaged" : stem + " (" + juce::String (number) + ").damaged");
}

juce::File LMXPresetFileUpdate::findKeptCopy (const juce::File& file)
{
    for (int number = 1;; ++number)
    {
        const auto copy = keptCopyName (file, number);
        // keepAside fills the first free number, so the search ends there too.
        if (! copy.exists())
            return {};
        if (copy.hasIdenticalContentTo (file))
            return copy;
    }
}

juce::File LMXPresetFileUpdate::keepAside() const
{
    // A name taken by other content is never overwritten: if "x.damaged" differs, the copy goes to
    // "x (2).damaged".
    for (int number = 1;; ++number)
    {
        const auto copy = keptCopyName (file, number);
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

//==============================================================================
LMXPresetFileUpdate::ScopedWriteFailure::ScopedWriteFailure (int error) noexcept
{
    jassert (injectedWriteFailure.load() == 0);
    injectedWriteFailure.store (error);
}

LMXPresetFileUpdate::ScopedWriteFailure::~ScopedWriteFailure()
{
    // Resets to 0 instead of an earlier value, so a nested instance would end the outer one's
    // failure too; hence the assertion in the constructor.
    injectedWriteFailure.store (0);
}
