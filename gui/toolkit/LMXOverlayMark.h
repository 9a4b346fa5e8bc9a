#pragma once

#include <string>
#include <string_view>

namespace juce
{
/** How the plug-in tells the translations overlay it installed in the user's data folder from
    one the user put or changed there.

    The version folder the overlay lives in does not change between builds, so a file this
    plug-in installed may come from an earlier build, with that build's words; such a file is
    the plug-in's to replace. A file the user placed there, or changed, is never replaced.

    The mark: the plug-in installs its overlay with an extra field in the gzip header (RFC 1952
    FEXTRA, subfield "Qv") holding the CRC-32 and the length of every byte that follows the
    field, so of the compressed text and the gzip trailer. Every gzip reader skips the field,
    so the file is still the gzip-compressed JSON any reader of the overlay reads. A file whose
    bytes still match its mark is the plug-in's own; one the user decompressed, edited and
    compressed again has lost the field (no gzip tool keeps it) or no longer matches it.

    Earlier builds installed their overlay unmarked, exactly as the resource generator wrote it:
    zlib at level 9 with no name and a zero time stamp. `writtenLikeTheGenerator` recognises that
    writing: the same ten header bytes and, byte for byte, the stream zlib makes of the file's
    text. A text edited by hand and compressed with gzip, or with a language's default gzip
    writer, has another header or another stream.

    Thread: any. Never throws but for running out of memory.
*/
namespace LMXOverlayMark
{
    /** The overlay as the plug-in installs it: the same gzip member with the mark added to its
        header. An overlay whose header already has optional fields (or that is no gzip member)
        is returned as it is, and installed unmarked. */
    std::string marked (std::string_view overlay);

    /** Whether the bytes carry the plug-in's mark and are still the bytes it was written with. */
    bool carriesIntactMark (std::string_view bytes);

    /** Whether the bytes are exactly what the resource generator's gzip writing makes of `text`
        (what the bytes decompress to): its ten header bytes, then zlib's level-9 stream of the
        text and the trailer. Compares as it compresses and stops at the first byte that differs,
        so a file written otherwise costs little. */
    bool writtenLikeTheGenerator (std::string_view bytes, std::string_view text);
} // namespace LMXOverlayMark

} // namespace juce
