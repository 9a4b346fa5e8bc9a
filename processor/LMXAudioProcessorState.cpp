#include "processor/LMXAudioProcessor.h"

#include "presets/LMXPresetController.h"
#include "processor/LMXHostStateReader.h"
#include "product/QVRProduct.h"

namespace juce
{
namespace
{
    constexpr const char* kDocumentTag = "MYPLUGINSETTINGS";

    /** "_" and the parameter's product index. The index, not the host identifier, names the
        parameter here, so that a state moves between the plug-in formats whatever identifiers
        a format gives the parameters. */
    String attributeNameOf (uint32_t index)
    {
        return "_" + String (index);
    }

    /** The first child with the tag, compared without regard to case. */
    const XmlElement* findChildIgnoringCase (const XmlElement& parent, StringRef tag)
    {
        for (const auto* child : parent.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (tag))
                return child;
        return nullptr;
    }
}

//==============================================================================
void LMXAudioProcessor::getStateInformation (MemoryBlock& destData)
{
    try
    {
        XmlElement document (kDocumentTag);
        document.addChildElement (new XmlElement (pluginState.getXml()));

        for (const auto* parameter : parameters)
            document.setAttribute (attributeNameOf (parameter->getIndex()), static_cast<double> (parameter->getValue()));

        copyXmlToBinary (document, destData);
    }
    catch (...)
    {
        // The host keeps an empty block rather than half a document.
        destData.reset();
    }
}

void LMXAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreHostState (data, sizeInBytes);
}

LMXAudioProcessor::HostStateRestore LMXAudioProcessor::restoreHostState (const void* data, int sizeInBytes)
{
    HostStateRestore result;
    if (data == nullptr || sizeInBytes <= 0)
        return result;

    try
    {
        // Never JUCE's own XML parser: a damaged project can make it loop for good or read
        // past the data.
        const auto document = LMXHostStateReader::readDocument (data, static_cast<std::size_t> (sizeInBytes));
        if (document == nullptr || ! document->getTagName().equalsIgnoreCase (kDocumentTag))
            return result;

        const auto* restored = findChildIgnoringCase (*document, LMXPluginState::kTagName);
        bool holdsValues = false;
        for (const auto* parameter : parameters)
            holdsValues = holdsValues || document->hasAttribute (attributeNameOf (parameter->getIndex()));
        // A document of the right name that holds nothing of a state (what a damaged or foreign
        // block may come down to) restores nothing, and says so.
        if (restored == nullptr && ! holdsValues)
            return result;

        // The plug-in state and with it the MIDI map are in place before any parameter moves.
        if (restored != nullptr)
            pluginState.replaceWith (*restored);
        result.restored = true;

        // A program chosen on another thread and not yet applied is older than this state:
        // Ardour sets the program a session chose before it restores the session's state, which
        // holds the values the user left there, changed since the choice or not.
        requestedProgram.store (-1);

        for (auto* parameter : parameters)
        {
            const auto name = attributeNameOf (parameter->getIndex());
            const auto value = document->hasAttribute (name)
                                   ? LMXHostStateReader::readNormalisedValue (document->getStringAttribute (name))
                                   : parameter->getValue();
            parameter->setValue (value);

            // The host hears the value the parameter took: a text that is not a number, or
            // a number outside 0..1, from a damaged or foreign document never reaches it.
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
        }

        // The preset bar names what the restored state names, as when the editor opens on it.
        if (restored != nullptr)
            result.presetUnknown = ! presetController->followRestoredState();
        else
            presetController->updateModifiedState ({}, {});
    }
    catch (...)
    {
        // Whatever was restored before the failure stays; nothing half-written is reported.
    }
    return result;
}

} // namespace juce
