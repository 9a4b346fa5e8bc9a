#include "gui/toolkit/LMXOverlayMark.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include <juce_cryptography/juce_cryptography.h>
#include <zlib.h>

namespace juce
{
namespace LMXOverlayMark
{
namespace
{
    /** The fixed part of a gzip member's header: magic, method, flags, time, extra flags, system. */
    constexpr std::size_t kFixedHeader = 10;
    constexpr std::size_t kFlagsAt = 3;
    constexpr unsigned char kExtraFlag = 0x04;

    /** The subfield that marks the plug-in's own installation: its two-byte id and the length of
        its data (CRC-32 and length, four bytes each, least significant first). */
    constexpr char kSubfieldId[2] = { 'Q', 'v' };
    constexpr std::size_t kMarkData = 8;

    bool isGzipMember (std::string_view bytes)
    {
        return bytes.size() >= kFixedHeader && static_cast<unsigned char> (bytes[0]) == 0x1f
               && static_cast<unsigned char> (bytes[1]) == 0x8b && static_cast<unsigned char> (bytes[2]) == 0x08;
    }

    unsigned byteAt (std::string_view bytes, std::size_t index) { return static_cast<unsigned char> (bytes[index]); }

    void appendLE16 (std::string& out, std::size_t value)
    {
        out += static_cast<char> (value & 0xff);
        out += static_cast<char> ((value >> 8) & 0xff);
    }

    void appendLE32 (std::string& out, uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            out += static_cast<char> ((value >> shift) & 0xff);
    }

    /** The CRC-32 of the bytes (zlib's, as the gzip trailer uses), in pieces zlib's length type holds. */
    uint32_t crcOf (std::string_view bytes)
    {
        uLong crc = ::crc32 (0L, Z_NULL, 0);
        constexpr std::size_t piece = std::size_t (1) << 30;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
        {
            const auto count = std::min (piece, bytes.size() - at);
            crc = ::crc32 (crc, reinterpret_cast<const Bytef*> (bytes.data() + at), static_cast<uInt> (count));
        }
        return static_cast<uint32_t> (crc);
    }

    /** The mark's data for the bytes it covers. */
    std::string markData (std::string_view covered)
    {
        std::string data;
        appendLE32 (data, crcOf (covered));
        appendLE32 (data, static_cast<uint32_t> (covered.size()));
        return data;
    }
} // namespace

std::string marked (std::string_view overlay)
{
    if (! isGzipMember (overlay) || byteAt (overlay, kFlagsAt) != 0)
        return std::string (overlay);

    const auto rest = overlay.substr (kFixedHeader);
    std::string out (overlay.substr (0, kFixedHeader));
    out[kFlagsAt] = static_cast<char> (kExtraFlag);
    appendLE16 (out, 4 + kMarkData);
    out.append (kSubfieldId, 2);
    appendLE16 (out, kMarkData);
    out += markData (rest);
    out.append (rest);
    return out;
}

bool carriesIntactMark (std::string_view bytes)
{
    if (! isGzipMember (bytes) || (byteAt (bytes, kFlagsAt) & kExtraFlag) == 0 || bytes.size() < kFixedHeader + 2)
        return false;

    const std::size_t extraLength = byteAt (bytes, kFixedHeader) | (byteAt (bytes, kFixedHeader + 1) << 8);
    const std::size_t extraStart = kFixedHeader + 2;
    if (bytes.size() - extraStart < extraLength)
        return false;

    // The subfields of the extra field, each an id, a length and its data.
    const auto covered = bytes.substr (extraStart + extraLength);
    for (std::size_t at = extraStart; at + 4 <= extraStart + extraLength;)
    {
        const std::size_t length = byteAt (bytes, at + 2) | (byteAt (bytes, at + 3) << 8);
        const auto dataStart = at + 4;
        if (dataStart + length > extraStart + extraLength)
            return false;
        if (bytes[at] == kSubfieldId[0] && bytes[at + 1] == kSubfieldId[1])
            return length == kMarkData && bytes.substr (dataStart, kMarkData) == markData (covered);
        at = dataStart + length;
    }
    return false;
}

std::span<const UnmarkedInstall> unmarkedInstalls()
{
    // The overlays the builds from the first that installed one (3837989) up to the mark
    // (e64d0c2) put into the data folder. Each was made again from its commit's generator, run
    // as resources/CMakeLists.txt runs it over Debian's fonts, and measured with sha256sum. Of
    // the overlay's inputs only resources/generator changed in those builds; its six versions
    // there give four overlays:
    //   124031 bytes  3837989 up to 568edb3 (before every word had a row in the table)
    //   166866 bytes  568edb3
    //   166558 bytes  96553e8 and a2ca558
    //   166864 bytes  d716dd9 up to the mark, and the branches begun before it (the generator
    //                 of a757843 and f24b1dd writes the same bytes)
    // No build installs an unmarked overlay any more, so the list is complete.
    static constexpr UnmarkedInstall installs[] = {
        { 124031, "8842d83c8ad5c4140013405bba4234ad03f8bc3efcdf1d0c6f568ede2b86a208" },
        { 166866, "b390902dd7e529d1ba5075fd9fc40ee88a3c45b0876ae503170bed889c9d1295" },
        { 166558, "0324753ff0b42808cc6ef14ccd5e0fd5e796a464ff096bd6c9e162b0865c1951" },
        { 166864, "652b58411d0d086e13d3b011b2a25e39aa33ebadf3774f5f9883e5ee65c153d3" },
    };
    return installs;
}

bool isUnmarkedInstall (std::string_view bytes, std::span<const UnmarkedInstall> known)
{
    std::optional<std::string> digest;
    for (const auto& install : known)
    {
        if (install.length != bytes.size())
            continue;
        if (! digest)
            digest = sha256Hex (bytes);
        if (*digest == install.sha256)
            return true;
    }
    return false;
}

std::string sha256Hex (std::string_view bytes)
{
    return SHA256 (bytes.data(), bytes.size()).toHexString().toStdString();
}
} // namespace LMXOverlayMark

} // namespace juce
