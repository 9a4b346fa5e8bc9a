/*
 * Checks a preference store that keeps typed values by key and domain, each domain in its own JSON
 * file. The tests write through one Entry and read through another with the same key and domain,
 * so a value has to travel through the store. They reach the file itself by replacing it before
 * the first read or by reading it after synchronize. A read reports through ok whether the value
 * was there and fitted the type asked for.
 */
#include "util/QVRPreferences.h"

#include "platform/prefs/TempConfigFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
using QVRPreferences::Entry;

// Gives each test the domain of product code 0031. As a member initialiser, the appId call runs
// before SetUp.
class QVRPreferencesTest : public TempConfigFolder
{
protected:
    const std::string product = QVRPreferences::appId ("0031");
};

TEST (QVRPreferencesAppId, MakerDomainHasNoTrailingDotAndProductDomainAppendsTheCode)
{
    const auto maker = QVRPreferences::appId ("");
    EXPECT_FALSE (maker.empty());
    EXPECT_NE (maker.back(), '.');
    EXPECT_EQ (QVRPreferences::appId ("0031"), maker + ".0031");
}

TEST_F (QVRPreferencesTest, WrittenValuesReadBackWithTheirTypesBeforeAndAfterSynchronizing)
{
    // Nothing was written under this key, so ok is already false after construction, without a
    // read.
    EXPECT_FALSE (Entry ("k", product).ok);

    EXPECT_TRUE (Entry ("Scale", product).writeInt (-150).ok);
    EXPECT_TRUE (Entry ("Language", product).writeString ("Grüße 日本").ok);

    Entry scale ("Scale", product), language ("Language", product);
    EXPECT_EQ (scale.readInt(), -150);
    EXPECT_TRUE (scale.ok);
    EXPECT_EQ (language.readString(), "Grüße 日本");
    EXPECT_TRUE (language.ok);

    // Writing alone does not reach the file; synchronizing does.
    EXPECT_FALSE (std::filesystem::exists (fileOf (product)));
    QVRPreferences::synchronize (product);
    const auto onDisk = readFile (product);
    // The type is checked on its own because the JSON library compares numbers by value: -150.0
    // would also equal -150.
    EXPECT_TRUE (onDisk.at ("Scale").is_number_integer());
    EXPECT_EQ (onDisk.at ("Scale"), -150);
    EXPECT_EQ (onDisk.at ("Language"), "Grüße 日本");

    // The same Entry is read again, so synchronizing must not cut existing entries off from their
    // values.
    EXPECT_EQ (scale.readInt(), -150);
    EXPECT_TRUE (scale.ok);
}

TEST_F (QVRPreferencesTest, DomainsAreSeparate)
{
    const auto maker = QVRPreferences::appId ("");
    Entry ("Shared", maker).writeInt (1);
    Entry ("Shared", product).writeInt (2);

    Entry inMaker ("Shared", maker), inProduct ("Shared", product);
    EXPECT_EQ (inMaker.readInt(), 1);
    EXPECT_EQ (inProduct.readInt(), 2);
}

TEST_F (QVRPreferencesTest, MissingValueReadsAsZeroOrEmptyWithOkFalse)
{
    Entry number ("Nothing", product), text ("Nothing", product);
    // Set to true by hand, so that the false seen below must come from the reads and not from
    // construction.
    number.ok = text.ok = true;
    EXPECT_EQ (number.readInt(), 0);
    EXPECT_FALSE (number.ok);
    EXPECT_EQ (text.readString(), "");
    EXPECT_FALSE (text.ok);
}

TEST_F (QVRPreferencesTest, ValueOfAnotherTypeReadsAsZeroOrEmptyAndIsLeftAlone)
{
    replaceFile (product, R"({ "Text": "abc", "Number": 7, "Flag": true })");

    Entry asInt ("Text", product);
    EXPECT_EQ (asInt.readInt(), 0);
    EXPECT_FALSE (asInt.ok);

    Entry asString ("Number", product);
    EXPECT_EQ (asString.readString(), "");
    EXPECT_FALSE (asString.ok);

    // A JSON true is neither converted to 1 nor to the text "true".
    Entry flagAsInt ("Flag", product), flagAsString ("Flag", product);
    EXPECT_EQ (flagAsInt.readInt(), 0);
    EXPECT_FALSE (flagAsInt.ok);
    EXPECT_EQ (flagAsString.readString(), "");
    EXPECT_FALSE (flagAsString.ok);

    Entry text ("Text", product);
    EXPECT_EQ (text.readString(), "abc");
    EXPECT_TRUE (text.ok);

    // Comparing the whole document afterwards shows that the failed reads neither converted nor
    // dropped a value.
    QVRPreferences::synchronize (product);
    EXPECT_EQ (readFile (product), nlohmann::json::parse (R"({ "Text": "abc", "Number": 7, "Flag": true })"));
}

struct NumberCase
{
    const char* stored;   // as the file holds it
    int expected;
    bool ok;
};

TEST_F (QVRPreferencesTest, NumbersThatDoNotFitAnIntReadAsTheirConversionWithOkFalse)
{
    // The last row is the largest unsigned 64-bit number. Taken as signed it would be -1, so
    // INT_MAX shows that it is clamped by its real size.
    const NumberCase cases[] = {
        { "5", 5, true },
        { "5.0", 5, true },
        { "2147483647", INT_MAX, true },
        { "-2147483648", INT_MIN, true },
        { "2.75", 2, false },              // truncated toward zero
        { "-2.75", -2, false },
        { "0.5", 0, false },
        { "2147483648", INT_MAX, false },  // clamped to the nearest limit
        { "3000000000", INT_MAX, false },
        { "-2147483649", INT_MIN, false },
        { "1e300", INT_MAX, false },
        { "-1e300", INT_MIN, false },
        { "18446744073709551615", INT_MAX, false },
    };

    // Builds one document with the row index as key, {"0": 5, "1": 5.0, ...}. The numbers go in as
    // text, which keeps 5 and 5.0 distinct in the file.
    std::string file = "{";
    for (size_t i = 0; i < std::size (cases); ++i)
        file += (i > 0 ? ", \"" : "\"") + std::to_string (i) + "\": " + cases[i].stored;
    replaceFile (product, file + "}");

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].stored);
        Entry entry (std::to_string (i), product);
        EXPECT_EQ (entry.readInt(), cases[i].expected);
        EXPECT_EQ (entry.ok, cases[i].ok);
    }
}

TEST_F (QVRPreferencesTest, StringsUpTo8191BytesReadBackWholeAndLongerOnesFail)
{
    const std::string longest (8191, 'x');
    const std::string tooLong (8192, 'y');
    Entry ("Longest", product).writeString (longest);
    Entry ("TooLong", product).writeString (tooLong);
    QVRPreferences::synchronize (product);

    Entry fits ("Longest", product);
    EXPECT_EQ (fits.readString(), longest);
    EXPECT_TRUE (fits.ok);

    Entry fails ("TooLong", product);
    EXPECT_EQ (fails.readString(), "");
    EXPECT_FALSE (fails.ok);
    // The limit applies to reading only: the 8192 bytes were written and stand in the file whole.
    EXPECT_EQ (readFile (product).at ("TooLong"), tooLong);
}

TEST_F (QVRPreferencesTest, StringReadStopsAtTheFirstZeroByte)
{
    replaceFile (product, R"({ "Embedded": "before\u0000after" })");
    Entry entry ("Embedded", product);
    EXPECT_EQ (entry.readString(), "before");
    EXPECT_TRUE (entry.ok);
}

TEST_F (QVRPreferencesTest, TextThatIsNotUtf8IsRefusedAndTheOldValueKept)
{
    Entry ("Name", product).writeString ("good");
    // The bytes 0xFF and 0xFE never occur in UTF-8, so the whole text is refused, including its
    // readable start.
    const auto bad = Entry ("Name", product).writeString ("bad \xff\xfe");
    EXPECT_FALSE (bad.ok);

    QVRPreferences::synchronize (product);
    Entry name ("Name", product);
    EXPECT_EQ (name.readString(), "good");
    EXPECT_TRUE (name.ok);
}
} // namespace
