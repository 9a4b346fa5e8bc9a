#pragma once

#include "platform/skia/core/SkTypeface.h"

#include <filesystem>
#include <string_view>

namespace juce
{
/** The shared text fonts: font files that all of the maker's plug-ins read from one place in the
    user's data folder (see `LMXUserDataFolder`), so that every plug-in draws the same letters.
    Each plug-in carries its own copy and installs it there when the file is missing.

    Installing writes a temporary file beside the target, flushes it to the disk and renames it
    into place, so another plug-in (or another process of this one) reading at the same moment
    sees no file or the whole file, never part of one. A file that is there but is not a
    readable font (cut short, overwritten) counts as missing and is replaced; a readable one is
    left alone, whichever plug-in put it there. Something at that path that is no regular file
    (a folder, a named pipe, a link to a device) or is larger than any font file of ours is not
    read and not replaced: the plug-in's own copy is used.

    When the folder cannot be made or written, the plug-in's own copy is used straight from
    memory: text looks the same, and nothing is reported.

    Runs on the first use of a text font (message or render thread; one thread per font, behind
    the font table's once-only initialisation). Blocks on the disk once per font per process.
*/
namespace LMXSharedFonts
{
    /** Where the typeface of `load` came from. */
    enum class Source
    {
        sharedFile,   ///< the file was already installed
        installed,    ///< this call installed the file, then read it
        embeddedCopy, ///< the file could not be installed or read: the plug-in's own copy
        none          ///< nothing readable, not even the plug-in's copy
    };

    struct Loaded
    {
        sk_sp<SkTypeface> typeface; ///< null only with Source::none
        Source source = Source::none;
    };

    /** The shared font at `file` (face 0), installing `embeddedCopy` there first when the file is
        missing or holds no font; the embedded copy itself when installing fails, the file is
        refused (see above) or `file` is empty. */
    Loaded load (const std::filesystem::path& file, std::string_view embeddedCopy);

    /** Writes the bytes to `file` atomically, making its folders first. Returns 0, or the errno of
        the step that failed (no temporary file is left behind). */
    int install (const std::filesystem::path& file, std::string_view bytes);
} // namespace LMXSharedFonts

} // namespace juce
