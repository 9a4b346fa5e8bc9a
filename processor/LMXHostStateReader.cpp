#include "processor/LMXHostStateReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include <pugixml.hpp>

#include "util/QVRNumberText.h"
#include "util/QVRUtf8.h"

namespace LMXHostStateReader
{
namespace
{
    std::uint32_t readLittleEndian32 (const unsigned char* bytes) noexcept
    {
        return std::uint32_t (bytes[0]) | (std::uint32_t (bytes[1]) << 8) | (std::uint32_t (bytes[2]) << 16)
               | (std::uint32_t (bytes[3]) << 24);
    }

    /** pugixml's text as a JUCE string, when it is well-formed UTF-8: character references
        (&#xD800;, &#x110000;) can decode into bytes that are not. */
    std::optional<juce::String> toJuceString (const char* text)
    {
        const std::string_view bytes (text);
        if (! QVRUtf8::isValid (bytes))
            return std::nullopt;
        return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
    }

    /** Copies an element and what lies below it. False when something below is nested deeper
        than kMaxDepth or holds text that is not UTF-8; the copy is then incomplete and must be
        dropped. */
    bool copyInto (juce::XmlElement& target, const pugi::xml_node& source, int depth)
    {
        for (const auto& attribute : source.attributes())
        {
            const auto name = toJuceString (attribute.name());
            const auto value = toJuceString (attribute.value());
            if (! name || ! value)
                return false;

            // A name JUCE cannot write back would make the next save a document nobody reads.
            if (juce::XmlElement::isValidXmlName (*name))
                target.setAttribute (*name, *value);
        }

        for (const auto& child : source.children())
        {
            const auto type = child.type();

            if (type == pugi::node_element)
            {
                if (depth >= kMaxDepth)
                    return false;

                const auto tag = toJuceString (child.name());
                if (! tag)
                    return false;
                if (! juce::XmlElement::isValidXmlName (*tag))
                    continue;

                auto element = std::make_unique<juce::XmlElement> (*tag);
                if (! copyInto (*element, child, depth + 1))
                    return false;
                target.addChildElement (element.release());
            }
            // Text carries nothing of the state (it is all attributes), and JUCE's single-line
            // writer, which every save uses, writes a null line ending after a text node that
            // is followed by an element with long attributes: a restored text would crash the
            // next save. Comments, processing instructions and declarations carry nothing either.
        }

        return true;
    }
} // namespace

//==============================================================================
std::optional<std::string_view> unwrapText (const void* data, std::size_t sizeInBytes) noexcept
{
    constexpr std::size_t headerBytes = 8;
    if (data == nullptr || sizeInBytes <= headerBytes)
        return std::nullopt;

    const auto* bytes = static_cast<const unsigned char*> (data);
    if (readLittleEndian32 (bytes) != kMagicXmlNumber)
        return std::nullopt;

    // JUCE declares the text's length without the zero byte that follows it; a declared size
    // that runs past the data is a damaged (or forged) block, not a shorter text.
    const std::size_t declared = readLittleEndian32 (bytes + 4);
    if (declared == 0 || declared > sizeInBytes - headerBytes || declared > kMaxTextBytes)
        return std::nullopt;

    const auto* text = reinterpret_cast<const char*> (bytes + headerBytes);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, declared));
    return std::string_view (text, zero != nullptr ? static_cast<std::size_t> (zero - text) : declared);
}

std::unique_ptr<juce::XmlElement> parseText (std::string_view text) noexcept
{
    try
    {
        if (text.size() > kMaxTextBytes || ! QVRUtf8::isValid (text))
            return nullptr;

        // Entities are decoded; white space inside attribute values and line endings are kept
        // as they are, as JUCE's own reader keeps them.
        pugi::xml_document document;
        const auto result = document.load_buffer (text.data(), text.size(), pugi::parse_escapes | pugi::parse_cdata,
                                                  pugi::encoding_utf8);
        if (! result)
            return nullptr;

        const auto root = document.document_element();
        if (root.empty())
            return nullptr;

        const auto tag = toJuceString (root.name());
        if (! tag || ! juce::XmlElement::isValidXmlName (*tag))
            return nullptr;

        auto element = std::make_unique<juce::XmlElement> (*tag);
        if (! copyInto (*element, root, 1))
            return nullptr;

        return element;
    }
    catch (...)
    {
        // Out of memory while copying: the state is not read at all.
        return nullptr;
    }
}

std::unique_ptr<juce::XmlElement> readDocument (const void* data, std::size_t sizeInBytes) noexcept
{
    const auto text = unwrapText (data, sizeInBytes);
    return text ? parseText (*text) : nullptr;
}

float readNormalisedValue (const juce::String& attributeText) noexcept
{
    const auto* utf8 = attributeText.toRawUTF8();
    const auto number = QVRNumberText::readLeadingNumber (std::string_view (utf8, std::strlen (utf8))).value_or (0.0);
    if (std::isnan (number))
        return std::numeric_limits<float>::quiet_NaN();

    // Limited before it becomes a float: a value beyond float's range has no float to become.
    return static_cast<float> (std::clamp (number, 0.0, 1.0));
}
} // namespace LMXHostStateReader
