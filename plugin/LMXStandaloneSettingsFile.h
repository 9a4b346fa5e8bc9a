#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

/** The Standalone application's settings file ("~/.config/Fenwa.settings": the plug-in's state
    and the audio set-up), looked at before JUCE's settings class reads it.

    JUCE reads that file with its own XML parser, which trusts what it is given: a processing
    instruction followed by text inside an element sends it round one loop for ever, a DOCTYPE
    makes it read whatever file the document names, deep nesting runs it out of stack, and a
    named pipe or a huge file blocks or fills memory before any of that. A file it cannot read
    it silently replaces with defaults on quit. So the file reaches JUCE only when it is a
    regular file of at most kMaxBytes holding well-formed UTF-8 and well-formed XML (checked by
    pugixml, which does not recurse and always ends) of the shape JUCE writes: a "PROPERTIES"
    document element, at most kMaxDepth levels, no processing instruction but the XML
    declaration, no document type. Anything else at that path is damaged: it is moved aside,
    unchanged, as "<file>.damaged" (" (2).damaged" and so on when that name is taken), so that
    the application starts with its defaults and the user's settings stay on the disk.

    Thread: any; the functions never block on the file (a pipe is not opened for reading).
*/
namespace LMXStandaloneSettingsFile
{
/** The largest settings file read. It holds the plug-in's state in base64 (a state text of up
    to a megabyte, so about 1.4 MB) and the audio set-up. */
inline constexpr std::size_t kMaxBytes = std::size_t (4) << 20;

/** The deepest nesting of elements read (the document element is level 1). JUCE writes four
    at most: the document, a value, the audio set-up, a MIDI input. */
inline constexpr int kMaxDepth = 16;

/** What lies at the settings file's path. */
struct Check
{
    enum class Kind
    {
        missing,   // nothing there: JUCE starts from its defaults
        usable,    // JUCE may read it
        damaged    // JUCE must not read it
    };

    Kind kind = Kind::missing;
    /** Why a damaged file is damaged, for the user. */
    std::string reason;
};

/** Looks at the file without changing anything. Never throws. */
Check check (const std::filesystem::path& file) noexcept;

/** What `prepare` did. */
struct Outcome
{
    enum class Kind
    {
        readable,     // missing or usable: JUCE may read (or create) the file
        keptAside,    // it was damaged and now lies at keptAs; JUCE starts without it
        unusable      // it is damaged and could not be moved: it must be neither read nor replaced
    };

    Kind kind = Kind::readable;
    std::filesystem::path keptAs;
    std::string reason;
};

/** Checks the file and moves a damaged one aside. Never throws. */
Outcome prepare (const std::filesystem::path& file) noexcept;

//==============================================================================
/** What the user must know of `prepare`'s outcome for the file, one line: a damaged file moved
    aside ("damaged (<reason>), moved aside as <copy>; started from the default settings"), or
    one that could not be moved ("<file> is damaged (<reason>) and could not be moved aside;
    left as it is, and the settings of this run are not saved"). Empty when the file was
    readable or missing. The application hands it to the diagnostics report through
    `QVRSettingsFileNotice`. */
std::string describe (const std::filesystem::path& file, const Outcome& outcome);
} // namespace LMXStandaloneSettingsFile
