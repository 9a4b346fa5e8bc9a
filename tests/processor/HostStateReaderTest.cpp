// Reading saved host states without JUCE's XML parser: every state JUCE writes reads as JUCE
// reads it, and damaged data (short, forged, not UTF-8, not XML, too deep, too large) reads as
// nothing, in bounded time.

#include "processor/LMXHostStateReader.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

namespace
{
using LMXHostStateReader::kMagicXmlNumber;

juce::MemoryBlock wrapXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

/** The binary wrapper around any bytes, with the declared size given (JUCE declares the text
    without its trailing zero byte). */
std::string wrapBytes (const std::string& text, std::uint32_t declared)
{
    std::string block;
    for (auto word : { kMagicXmlNumber, declared })
        for (int shift = 0; shift < 32; shift += 8)
            block.push_back (static_cast<char> ((word >> shift) & 0xFF));
    block += text;
    block.push_back ('\0');
    return block;
}

std::string wrapBytes (const std::string& text)
{
    return wrapBytes (text, static_cast<std::uint32_t> (text.size()));
}

std::unique_ptr<juce::XmlElement> read (const std::string& block)
{
    return LMXHostStateReader::readDocument (block.data(), block.size());
}

std::unique_ptr<juce::XmlElement> read (const juce::MemoryBlock& block)
{
    return LMXHostStateReader::readDocument (block.getData(), block.getSize());
}

juce::MemoryBlock loadFixture (const char* name)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (juce::File (QVR_TEST_DATA_DIR).getChildFile (name).loadFileAsData (block)) << name;
    return block;
}

/** Runs the read on another thread and fails when it has not ended within a deadline of
    seconds: a reader that loops would otherwise hang the whole suite. */
std::unique_ptr<juce::XmlElement> readWithDeadline (const std::string& block)
{
    auto reading = std::async (std::launch::async, [block] { return read (block); });
    if (reading.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
    {
        ADD_FAILURE() << "reading the state did not end";
        std::_Exit (1);   // the looping thread cannot be joined
    }
    return reading.get();
}

//==============================================================================
TEST (HostStateReader, ReadsEveryDocumentJuceWritesAsJuceReadsIt)
{
    std::vector<juce::XmlElement> documents;

    juce::XmlElement plain ("MYPLUGINSETTINGS");
    plain.setAttribute ("_0", 1.0);
    plain.setAttribute ("_2", 0.1894005835056305);
    plain.setAttribute ("_14", 0.09638553857803345);
    plain.setAttribute ("_15", 1e-7);
    plain.createNewChildElement ("PluginState")->setAttribute ("LastPresetRecorded", "");
    documents.push_back (plain);

    // Every kind of character JUCE escapes: markup, quotes, line endings, tabs, control
    // characters and everything beyond ASCII (written as numeric character references).
    juce::XmlElement awkward ("MYPLUGINSETTINGS");
    auto* state = awkward.createNewChildElement ("PluginState");
    state->setAttribute ("LastPresetRecorded", juce::String::fromUTF8 ("a <&> \"q\" 'a'\n\r\tb \x01\x1f \xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9"));
    state->setAttribute ("MidiMap", "[[[0,-1],2],[[1,74],4]]");
    state->setAttribute ("Empty", "");
    auto* child = state->createNewChildElement ("Unknown");
    child->setAttribute ("long", juce::String::repeatedString ("attribute ", 20));
    child->createNewChildElement ("Deeper")->setAttribute ("x", "1");
    documents.push_back (awkward);

    for (const auto& document : documents)
    {
        const auto block = wrapXml (document);
        const auto expected = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
        const auto actual = read (block);
        ASSERT_NE (expected, nullptr);
        ASSERT_NE (actual, nullptr);
        EXPECT_TRUE (actual->isEquivalentTo (expected.get(), false)) << actual->toString() << "\n" << expected->toString();
    }
}

TEST (HostStateReader, ReadsTheStatesThisVersionSavedAsJuceReadsThem)
{
    for (const auto* name : { "state-3.15.0-new-instance.bin", "state-3.15.0-configured.bin" })
    {
        const auto block = loadFixture (name);
        const auto expected = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
        const auto actual = read (block);
        ASSERT_NE (expected, nullptr) << name;
        ASSERT_NE (actual, nullptr) << name;
        EXPECT_TRUE (actual->isEquivalentTo (expected.get(), false)) << name;

        // And written again, it is the same bytes.
        EXPECT_EQ (wrapXml (*actual), block) << name;
    }
}

TEST (HostStateReader, RefusesDataThatIsNotAWrappedText)
{
    const std::string document = R"(<MYPLUGINSETTINGS _4="0.5"/>)";
    std::string wrongMagic = wrapBytes (document);
    wrongMagic[0] ^= 0x55;

    const struct
    {
        const char* what;
        std::string block;
    } rows[] = {
        { "nothing", "" },
        { "only the header", wrapBytes ("").substr (0, 8) },
        { "a wrong magic number", wrongMagic },
        { "a declared size of 0", wrapBytes (document, 0) },
        { "a declared size beyond the data", wrapBytes (document, static_cast<std::uint32_t> (document.size() + 2)) },
        { "a declared size near 4 GB", wrapBytes (document, 0xFFFFFFFFu) },
        { "a text beyond the size limit",
          wrapBytes ("<MYPLUGINSETTINGS a=\"" + std::string (LMXHostStateReader::kMaxTextBytes, 'x') + "\"/>") },
    };

    for (const auto& row : rows)
        EXPECT_EQ (read (row.block), nullptr) << row.what;

    EXPECT_EQ (LMXHostStateReader::readDocument (nullptr, 100), nullptr);

    // The text ends at the declared size, or at the zero byte before it, whichever comes first.
    ASSERT_NE (read (wrapBytes (document)), nullptr);
    EXPECT_NE (read (wrapBytes (document + std::string ("\0garbage", 8))), nullptr);
    EXPECT_NE (read (wrapBytes (document + "garbage", static_cast<std::uint32_t> (document.size()))), nullptr);
}

TEST (HostStateReader, RefusesTextsThatAreNotWellFormedUtf8OrXml)
{
    const struct
    {
        const char* what;
        std::string text;
    } rows[] = {
        // JUCE's parser reads past its buffer on this one (its DTD reader trusts the lead bytes).
        { "invalid UTF-8 in a processing instruction",
          std::string ("\x3c\x3f\xff\xff\xff\xff\xff\x08\xd3\xd3\xff\xff\x3f\x3e", 14) },
        { "invalid UTF-8 in an attribute", "<MYPLUGINSETTINGS _4=\"0.5\xC0\xAF\"/>" },
        { "a character reference to a surrogate", "<MYPLUGINSETTINGS><PluginState a=\"&#xD800;\"/></MYPLUGINSETTINGS>" },
        { "a character reference beyond Unicode", "<MYPLUGINSETTINGS a=\"&#x110000;\"/>" },
        { "an unclosed root", "<MYPLUGINSETTINGS _4=\"0.5\">" },
        { "mismatched tags", "<MYPLUGINSETTINGS><PluginState></MYPLUGINSETTINGS></PluginState>" },
        { "no element at all", "<?xml version=\"1.0\"?>" },
        { "an unquoted attribute", "<MYPLUGINSETTINGS _4=0.5/>" },
        { "a tag JUCE cannot hold", "<1MYPLUGINSETTINGS/>" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (read (wrapBytes (row.text)), nullptr) << row.what;
}

TEST (HostStateReader, EndsOnTheTextThatMadeJucesParserLoopForGood)
{
    // JUCE steps back over the processing instruction and reads it again, for ever.
    EXPECT_EQ (readWithDeadline (wrapBytes ("<MYPLUGINSETTINGS><?x?>G")), nullptr);
    EXPECT_NE (readWithDeadline (wrapBytes ("<MYPLUGINSETTINGS><?x?>G</MYPLUGINSETTINGS>")), nullptr)
        << "with its closing tag the same text is a document";
}

TEST (HostStateReader, RefusesNestingDeeperThanTheLimitAndKeepsWhatIsWithinIt)
{
    auto nested = [] (int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<e" + std::to_string (i) + ">";
        for (int i = depth - 1; i >= 0; --i)
            text += "</e" + std::to_string (i) + ">";
        return text;
    };

    EXPECT_NE (read (wrapBytes (nested (LMXHostStateReader::kMaxDepth))), nullptr);
    EXPECT_EQ (read (wrapBytes (nested (LMXHostStateReader::kMaxDepth + 1))), nullptr);
    // Deep enough to overflow the stack of a reader or a destructor that recurses per level.
    EXPECT_EQ (readWithDeadline (wrapBytes (nested (200000))), nullptr);
}

TEST (HostStateReader, LeavesOutTextWhichTheStateNeverHolds)
{
    // JUCE's single-line writer writes a null line ending after a text followed by an element
    // with long attributes (more than 60 characters): a restored text crashed the next save.
    const std::string longAttributes = std::string (" a=\"") + std::string (80, 'x') + "\"";
    const auto document = read (wrapBytes ("<MYPLUGINSETTINGS>text<![CDATA[more]]><PluginState" + longAttributes
                                           + ">inner<Deeper" + longAttributes + "/>tail</PluginState></MYPLUGINSETTINGS>"));
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getNumChildElements(), 1);
    const auto* state = document->getChildElement (0);
    ASSERT_NE (state, nullptr);
    EXPECT_FALSE (state->isTextElement());
    ASSERT_EQ (state->getNumChildElements(), 1);
    EXPECT_EQ (state->getChildElement (0)->getTagName(), "Deeper");

    juce::MemoryBlock saved;
    juce::AudioProcessor::copyXmlToBinary (*document, saved);
    const auto again = read (saved);
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (again->isEquivalentTo (document.get(), false));
}

TEST (HostStateReader, LeavesOutNamesJuceCannotWriteBackButReadsTheRest)
{
    // pugixml takes any character beyond ASCII in a name; JUCE takes only the ranges XML
    // allows, and "\xc3\x97" (U+00D7) is not among them.
    const auto document = read (wrapBytes ("<MYPLUGINSETTINGS _4=\"0.5\" \xc3\x97" "b=\"1\"><\xc3\x97" "State x=\"1\"/>"
                                           "<PluginState y=\"2\"/></MYPLUGINSETTINGS>"));
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("_4"), "0.5");
    EXPECT_EQ (document->getNumAttributes(), 1);
    ASSERT_EQ (document->getNumChildElements(), 1);
    EXPECT_EQ (document->getChildElement (0)->getStringAttribute ("y"), "2");
}

TEST (HostStateReader, ParameterValuesReadAsTheirLeadingNumberWithinZeroToOne)
{
    const struct
    {
        const char* text;
        float expected;
    } rows[] = {
        { "0.5", 0.5f },
        { "0.1894005835056305", 0.1894005835056305f },
        { "1.0", 1.0f },
        { "0.0", 0.0f },
        { "7.5", 1.0f },
        { "-3", 0.0f },
        { "1e999", 1.0f },
        { "-1e999", 0.0f },
        { "03.e133333402872086", 1.0f },   // overflowed a signed integer inside JUCE's reader
        { "inf", 1.0f },
        { "0.25xyz", 0.25f },
        { "  0.75", 0.75f },
        { "", 0.0f },
        { "abc", 0.0f },
    };

    for (const auto& row : rows)
        EXPECT_EQ (LMXHostStateReader::readNormalisedValue (row.text), row.expected) << row.text;

    EXPECT_TRUE (std::isnan (LMXHostStateReader::readNormalisedValue ("nan")));
}
} // namespace
