#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include <juce_core/juce_core.h>

/** Reads a saved host state: the XML document inside JUCE's binary wrapper.

    A host hands back whatever its project file holds, and a damaged or hostile project must
    not be able to hang the host or make it read out of bounds. So the bytes never reach
    JUCE's XML parser: the wrapper is checked (magic number, a declared text size that lies
    within the data and below kMaxTextBytes), the text must be well-formed UTF-8 and is parsed
    by pugixml, which does not recurse and always ends, and only then is the document copied
    into a juce::XmlElement for the rest of the processor. Element and attribute names that
    JUCE would not accept are left out, and so is text (the state is all attributes, and JUCE's
    single-line writer fails on text followed by an element); documents nested deeper than
    kMaxDepth are refused. So the copy is always one that JUCE can hold, write and destroy.

    What is read stays what the processor writes: `juce::AudioProcessor::copyXmlToBinary` of
    the state element, so every state saved by this or an earlier version reads as before.

    Thread: any; the functions only look at the data they are given.
*/
namespace LMXHostStateReader
{
/** The magic number at the start of JUCE's binary wrapper (little-endian). */
inline constexpr std::uint32_t kMagicXmlNumber = 0x21324356;

/** The longest state text read. A saved state is about a kilobyte; a full MIDI map adds a few. */
inline constexpr std::size_t kMaxTextBytes = std::size_t (1) << 20;

/** The deepest nesting of elements read (the document element is level 1). The state has two. */
inline constexpr int kMaxDepth = 16;

/** The text inside JUCE's binary wrapper, up to its first zero byte: none when the data is not
    such a wrapper (too short, another magic number, a declared size of 0, or one beyond the
    data or kMaxTextBytes). */
std::optional<std::string_view> unwrapText (const void* data, std::size_t sizeInBytes) noexcept;

/** The document of a wrapped state, or null when the wrapper, the text or the XML is not
    usable. Never throws. */
std::unique_ptr<juce::XmlElement> readDocument (const void* data, std::size_t sizeInBytes) noexcept;

/** The document of a state text (no wrapper): null when the text is longer than kMaxTextBytes,
    not well-formed UTF-8, not well-formed XML, or nested too deep. Never throws. */
std::unique_ptr<juce::XmlElement> parseText (std::string_view text) noexcept;

/** An attribute holding a parameter's normalised value, as the state writes it (JUCE's text of
    a double): the leading number of the text, limited to 0..1 (what the parameter would make
    of it); 0 when the text does not start with a number. "nan" reads as a NaN, which the
    parameters ignore, as they always did. */
float readNormalisedValue (const juce::String& attributeText) noexcept;
} // namespace LMXHostStateReader
