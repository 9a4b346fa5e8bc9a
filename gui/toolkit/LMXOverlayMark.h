#pragma once

#include <cstddef>
#include <span>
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

    Earlier builds installed their overlay unmarked, as the resource generator wrote it. Those
    builds are few and their overlays known, so such a file is recognised by its exact bytes
    (its length and SHA-256 digest) and by nothing else: an edit packed again the generator's
    way (Python's gzip, zlib at level 9) gives bytes no build installed, and is the user's.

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

    /** An overlay a build installed unmarked: its length in bytes and its SHA-256 digest in
        lower-case hexadecimal, as sha256sum prints it. */
    struct UnmarkedInstall
    {
        std::size_t length;
        std::string_view sha256;
    };

    /** Every overlay that builds before the mark installed. */
    std::span<const UnmarkedInstall> unmarkedInstalls();

    /** Whether the bytes are one of `known`, byte for byte: a length in the list, then that
        entry's digest. Bytes of no listed length are not hashed. */
    bool isUnmarkedInstall (std::string_view bytes, std::span<const UnmarkedInstall> known = unmarkedInstalls());

    /** The SHA-256 digest of the bytes (JUCE's SHA256), in lower-case hexadecimal, as
        sha256sum prints it. */
    std::string sha256Hex (std::string_view bytes);
} // namespace LMXOverlayMark

} // namespace juce
