// The mark the plug-in writes into the translations overlay it installs, read back from the
// bytes alone, and the recognition of an overlay an earlier build installed unmarked, by its
// length and SHA-256 digest.

#include "gui/toolkit/LMXOverlayMark.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{
using namespace juce;

// Binary mode keeps the bytes exact, which the checksums and digests depend on. A file that cannot
// be opened gives an empty string; the tests assert against that before going on.
std::string readFile (const char* path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// Lowest byte first, as gzip stores its numbers: le (8, 2) is 08 00. At most four bytes may be
// asked for, since a shift by 32 or more is undefined for this type.
std::string le (uint32_t value, int bytes)
{
    std::string out;
    for (int k = 0; k < bytes; ++k)
        out += static_cast<char> ((value >> (8 * k)) & 0xff);
    return out;
}

uint32_t crcOf (const std::string& bytes)
{
    return static_cast<uint32_t> (::crc32 (0, reinterpret_cast<const Bytef*> (bytes.data()), static_cast<uInt> (bytes.size())));
}

/** A gzip member's header with the given extra field (RFC 1952), then the member's own stream
    and trailer. */
std::string withExtraField (const std::string& member, const std::string& field)
{
    std::string out = member.substr (0, 10);
    // Replaces the whole flag byte with the extra-field bit alone. That suits only a member whose
    // plain ten-byte header is followed directly by the compressed stream.
    out[3] = 0x04;
    // The field's length goes before it in two bytes; a full mark of 12 bytes gives 0C 00.
    return out + le (static_cast<uint32_t> (field.size()), 2) + field + member.substr (10);
}

/** The mark's subfield for the bytes it covers. */
std::string markFor (const std::string& covered, uint32_t length = 8)
{
    // The identifier and length take four bytes, then come the checksum and the covered size, four
    // each. With a length of 4 the size is cut to nothing and only the checksum remains; a length
    // below 4 would wrap around.
    return "Qv" + le (length, 2) + le (crcOf (covered), 4) + le (static_cast<uint32_t> (covered.size()), 4).substr (0, length - 4);
}

/** A text through zlib with a gzip wrapper, as given. */
std::string deflated (const std::string& text, int level)
{
    // The 64 spare bytes leave room for the gzip wrapper, which is larger than the zlib one
    // compressBound reckons with, so a single deflate call can finish.
    uLongf size = compressBound (static_cast<uLong> (text.size())) + 64;
    std::string out (size, '\0');
    z_stream stream {};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer.
    deflateInit2 (&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (text.data()));
    stream.avail_in = static_cast<uInt> (text.size());
    stream.next_out = reinterpret_cast<Bytef*> (out.data());
    stream.avail_out = static_cast<uInt> (out.size());
    deflate (&stream, Z_FINISH);
    // The buffer was sized for the worst case; only the bytes written belong to the member.
    out.resize (stream.total_out);
    deflateEnd (&stream);
    return out;
}

/** The text a gzip member holds. */
std::string inflated (const std::string& member)
{
    z_stream stream {};
    inflateInit2 (&stream, 15 + 16);
    std::string out;
    std::string piece (1 << 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (member.data()));
    stream.avail_in = static_cast<uInt> (member.size());
    int result = Z_OK;
    // Ends at the end of the stream or at an error. Input that is cut short ends it too, since
    // zlib reports a buffer error when it can make no progress; the text so far is returned.
    while (result == Z_OK)
    {
        stream.next_out = reinterpret_cast<Bytef*> (piece.data());
        stream.avail_out = static_cast<uInt> (piece.size());
        result = inflate (&stream, Z_NO_FLUSH);
        out.append (piece.data(), piece.size() - stream.avail_out);
    }
    inflateEnd (&stream);
    return out;
}

TEST (LMXOverlayMark, TheMarkIsReadFromTheHeaderAndHoldsOnlyForTheBytesItWasWrittenWith)
{
    const auto generated = readFile (QVR_I18N_OVERLAY_FILE);
    // Stops on a missing file, whose bytes would be empty, before substr (10) could throw.
    ASSERT_GT (generated.size(), 10u);
    // The mark covers the stream and trailer but not the header, because marking itself changes
    // the flag byte and inserts the field there.
    const auto covered = generated.substr (10);
    const auto marked = LMXOverlayMark::marked (generated);
    EXPECT_EQ (marked, withExtraField (generated, markFor (covered)));
    EXPECT_EQ (inflated (marked), inflated (generated)) << "a gzip reader skips the mark";

    auto changed = marked;
    // Flipping one bit keeps the length the same, so only the checksum can reveal the change.
    changed[changed.size() / 2] = static_cast<char> (changed[changed.size() / 2] ^ 1);
    auto withName = generated;
    // Sets the flag for a stored file name, which makes the header no longer plain; no name is
    // inserted.
    withName[3] = 0x08;

    struct Case
    {
        const char* what;
        std::string bytes;
        bool intact;
    };
    // The damaged cases differ in where reading must stop. Cut to 20 bytes, the file has 10 of
    // header, 2 of length and only 8 of the 12 field bytes announced. The subfield claiming 9
    // bytes has 8 left in its field. Under "AB" the payload is right but the identifier is not. A
    // valid mark behind another subfield must still be found, so the reader has to walk through
    // them.
    const Case cases[] = {
        { "as the plug-in installs it", marked, true },
        { "after another subfield", withExtraField (generated, "AB" + le (2, 2) + "xy" + markFor (covered)), true },
        { "the overlay unmarked", generated, false },
        { "a byte of the stream changed", changed, false },
        { "the trailer cut off", marked.substr (0, marked.size() - 8), false },
        { "a mark of four bytes", withExtraField (generated, markFor (covered, 4)), false },
        { "another subfield only", withExtraField (generated, "AB" + le (8, 2) + markFor (covered).substr (4)), false },
        { "an extra field longer than the file", marked.substr (0, 20), false },
        { "a subfield longer than its field", withExtraField (generated, "Qv" + le (9, 2) + markFor (covered).substr (4)), false },
        { "no gzip", "{\"param-labels\": {}}", false },
        { "nothing", "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LMXOverlayMark::carriesIntactMark (c.bytes), c.intact) << c.what;

    // Only a plain header is marked; anything else is installed as it is.
    EXPECT_EQ (LMXOverlayMark::marked (withName), withName);
    EXPECT_EQ (LMXOverlayMark::marked ("not gzip"), "not gzip");
}

TEST (LMXOverlayMark, Sha256GivesTheStandardsDigests)
{
    // The examples of FIPS 180-2 (appendix B) and the digest of nothing.
    EXPECT_EQ (LMXOverlayMark::sha256Hex ("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // This message is 56 bytes long, so the padding and length no longer fit its 64-byte block and
    // spill into a second.
    EXPECT_EQ (LMXOverlayMark::sha256Hex ("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes fill exactly 15625 blocks of 64, which puts the padding in a block of its
    // own.
    EXPECT_EQ (LMXOverlayMark::sha256Hex (std::string (1000000, 'a')),
               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    EXPECT_EQ (LMXOverlayMark::sha256Hex (""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST (LMXOverlayMark, AnUnmarkedInstallIsRecognisedByItsExactBytesOnly)
{
    const auto generated = readFile (QVR_I18N_OVERLAY_FILE);
    const auto text = inflated (generated);
    ASSERT_FALSE (text.empty());
    // Taken over the file as it stands, header included, not over the text it holds.
    const auto digest = LMXOverlayMark::sha256Hex (generated);

    // Another overlay of the same length listed first: the lookup goes on to the next entry.
    const auto other = std::string (64, '0');
    const LMXOverlayMark::UnmarkedInstall listed[] = { { generated.size(), other }, { generated.size(), digest } };
    EXPECT_TRUE (LMXOverlayMark::isUnmarkedInstall (generated, listed));

    auto streamChanged = generated;
    // The length still matches both entries, so the digest alone has to reject it.
    streamChanged[generated.size() / 2] = static_cast<char> (streamChanged[generated.size() / 2] ^ 1);
    auto timed = generated;
    // Byte 4 begins the header's time field. The member still inflates to the same text, but its
    // digest differs.
    timed[4] = 1;
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // These are near misses: some hold the very same text and some the same length, yet none has
    // the listed bytes.
    const Case cases[] = {
        { "marked", LMXOverlayMark::marked (generated) },
        { "the same text at zlib's default level", deflated (text, Z_DEFAULT_COMPRESSION) },
        { "with a time in the header, of the same length", timed },
        { "a byte of the stream changed, of the same length", streamChanged },
        { "cut short", generated.substr (0, generated.size() - 1) },
        { "with bytes after the member", generated + "x" },
        { "nothing", "" },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (LMXOverlayMark::isUnmarkedInstall (c.bytes, listed)) << c.what;

    // The digest alone, or the length alone, is not enough.
    const LMXOverlayMark::UnmarkedInstall otherLength[] = { { generated.size() + 1, digest } };
    EXPECT_FALSE (LMXOverlayMark::isUnmarkedInstall (generated, otherLength));
    const LMXOverlayMark::UnmarkedInstall otherDigest[] = { { generated.size(), other } };
    EXPECT_FALSE (LMXOverlayMark::isUnmarkedInstall (generated, otherDigest));
    // An empty list recognises nothing, whatever the bytes.
    EXPECT_FALSE (LMXOverlayMark::isUnmarkedInstall (generated, {}));
}

TEST (LMXOverlayMark, TheEarlierBuildsInstallsAreListedAsSha256sumPrintsThem)
{
    // A digest mistyped in the list would never match, and that build's file would stay for good.
    const auto installs = LMXOverlayMark::unmarkedInstalls();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE (installs.empty());
    for (const auto& install : installs)
    {
        // Anything no longer than the ten-byte gzip header could not be an overlay.
        EXPECT_GT (install.length, 10u) << install.sha256;
        EXPECT_EQ (install.sha256.size(), 64u) << install.sha256;
        // Upper case is refused as well, since sha256Hex gives lower-case digits and a digest
        // spelled otherwise would not be equal to it.
        EXPECT_EQ (install.sha256.find_first_not_of ("0123456789abcdef"), std::string_view::npos) << install.sha256;
        for (const auto& another : installs)
        {
            // Entries are told apart by address, so both loops must bind references; with copies
            // an entry would be compared with itself and fail.
            if (&another != &install)
            {
                EXPECT_NE (another.sha256, install.sha256);
            }
        }
    }
}
} // namespace
