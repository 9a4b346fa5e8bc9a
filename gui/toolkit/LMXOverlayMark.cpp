#include "gui/toolkit/LMXOverlayMark.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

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

    /** What zlib writes for a gzip member at level 9 when given no header: no name, time 0,
        extra flags 2 (slowest compression), system 3 (Unix). The generator's writing. */
    constexpr std::array<unsigned char, kFixedHeader> kGeneratorHeader { 0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00,
                                                                          0x00, 0x00, 0x02, 0x03 };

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

bool writtenLikeTheGenerator (std::string_view bytes, std::string_view text)
{
    if (bytes.size() < kFixedHeader || bytes.substr (0, kFixedHeader) != std::string_view (reinterpret_cast<const char*> (kGeneratorHeader.data()), kFixedHeader))
        return false;

    // The generator hands zlib the whole text at level 9 with its default window and memory
    // (Python's zlib.compress with a gzip wrapper); zlib's stream does not depend on how the
    // output is collected, so it is compared a piece at a time.
    z_stream stream {};
    if (deflateInit2 (&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;

    std::vector<unsigned char> piece (std::size_t (1) << 16);
    std::size_t compared = 0;
    bool same = true;
    std::size_t fed = 0;
    int result = Z_OK;
    while (same && result != Z_STREAM_END)
    {
        // zlib's length type is 32 bits: a longer text is fed in pieces, the last with the finish.
        if (stream.avail_in == 0 && fed < text.size())
        {
            const auto count = std::min<std::size_t> (text.size() - fed, std::size_t (1) << 30);
            stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (text.data() + fed));
            stream.avail_in = static_cast<uInt> (count);
            fed += count;
        }
        stream.next_out = piece.data();
        stream.avail_out = static_cast<uInt> (piece.size());
        result = deflate (&stream, fed == text.size() ? Z_FINISH : Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
        {
            same = false;
            break;
        }

        const std::size_t produced = piece.size() - stream.avail_out;
        same = produced <= bytes.size() - compared
               && std::string_view (reinterpret_cast<const char*> (piece.data()), produced) == bytes.substr (compared, produced);
        compared += produced;
    }
    deflateEnd (&stream);
    return same && compared == bytes.size();
}
} // namespace LMXOverlayMark

} // namespace juce
