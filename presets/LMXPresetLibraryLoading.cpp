// Loading the preset library: LMXPresetController's initPresetFiles, loadPresetLibrary and the
// reading of one preset file.

#include "presets/LMXPresetController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "presets/LMXPresetDocument.h"
#include "presets/LMXPresetFileUpdate.h"
#include "presets/LMXPresetLocations.h"
#include "product/QVRProduct.h"
#include "util/QVRRegularFile.h"

namespace
{
    using Json = nlohmann::json;

    juce::String toJuceString (const std::string& utf8)
    {
        return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
    }

    /** A stored number as single precision; numbers beyond its range become its largest
        value, as converting them would be undefined. */
    float toFloat (double value)
    {
        constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
        return static_cast<float> (std::clamp (value, -largest, largest));
    }

    /** The 18 normalised values a preset sets. A member that is not a number leaves its
        parameter unset, and so does a number that has no normalised value at all (a negative
        frequency has no logarithm). */
    std::vector<QVRChecked<float>> readValues (const Json& preset)
    {
        std::vector<QVRChecked<float>> values (kNumParameters, QVRChecked<float> (0.0f, false));

        const auto stored = preset.find ("values");
        if (stored == preset.end() || ! stored->is_object())
            return values;

        for (uint32_t i = 0; i < kNumParameters; ++i)
        {
            const auto member = stored->find (std::to_string (i));
            if (member == stored->end() || ! member->is_number())
                continue;

            const auto normalised = normaliseParameterValue (i, toFloat (member->get<double>()));
            if (! std::isnan (normalised))
                values[i] = QVRChecked<float> (normalised);
        }

        return values;
    }

    /** Preset links: a parameter copies another's value (or its inverse) when a third one is
        on. Taken in index order, each seeing the results of the ones before. This product's
        records define none. */
    void applyPresetLinks (std::vector<QVRChecked<float>>& values)
    {
        for (std::size_t j = 0; j < kNumParameters; ++j)
        {
            const auto& info = kParameterInfoTable[j];
            if (info.presetLinkEnabled == 0)
                continue;

            const auto& condition = values.at (static_cast<std::size_t> (info.presetLinkCondition));
            const auto& source = values.at (static_cast<std::size_t> (info.presetLinkSource));
            if (condition.isValid() && condition.value == 1.0f && source.isValid())
                values[j] = QVRChecked<float> (info.presetLinkInvert == 1 ? 1.0f - source.value : source.value);
        }
    }

    /** The bytes of a preset file; empty when it is missing or is refused (no regular file,
        larger than a preset file is). The user hears of a refused user file from the preset
        panel, which reads it again. */
    std::string readFileBytes (const juce::File& file)
    {
        auto contents = QVRRegularFile::read (file.getFullPathName().toStdString(), LMXPresetDocument::kMaxFileBytes);
        return contents.isRead() ? std::move (contents.bytes) : std::string();
    }
}

//==============================================================================
void LMXPresetController::initPresetFiles()
{
    initPresetFiles (LMXPresetLocations::getFactoryPresetsFile());
}

void LMXPresetController::initPresetFiles (const juce::File& factoryPresetsFile)
{
    files.push_back ({ kUserPresetSource, LMXPresetLocations::kUserPresetsPath });
    files.push_back ({ kFactoryPresetSource, factoryPresetsFile.getFullPathName() });
    loadPresetLibrary();
}

void LMXPresetController::loadPresetLibrary()
{
    const auto previousSections = std::move (sections);
    sections.clear();
    presets.clear();
    std::vector<std::string> favourites;
    std::optional<std::string> factoryFavourite;

    for (const auto& file : files)
    {
        if (file.isUserFile != kUserPresetSource && file.isUserFile != kFactoryPresetSource)
            continue;

        const auto favouritesBefore = favourites.size();
        try
        {
            readPresetFile (file, favourites);
        }
        catch (const std::exception&)
        {
            // A damaged file gives what was read of it completely; the next file still loads.
        }
        if (file.isUserFile == kFactoryPresetSource && ! factoryFavourite.has_value() && favourites.size() > favouritesBefore)
            factoryFavourite = favourites[favouritesBefore];
    }

    for (auto& section : sections)
    {
        const auto same = std::find_if (previousSections.begin(), previousSections.end(),
                                         [&] (const auto& old) { return old.name == section.name; });
        if (same != previousSections.end())
            section.expanded = same->expanded;
    }

    favoriteIndex = 0;
    bool favouriteFound = false;
    for (const auto& favourite : favourites)
    {
        if (const auto found = findPreset (toJuceString (favourite)); found.isValid())
        {
            favoriteIndex = found.value;
            favouriteFound = true;
            break;
        }
    }

    // The factory file's own default: its favourite, else its first preset listed. The library's
    // favourite falls back to that first preset as well.
    const auto isFactory = [] (const LMXPresetRecord& p) { return p.source == kFactoryPresetSource; };
    const auto firstFactory = std::find_if (presets.begin(), presets.end(), isFactory);
    auto factoryDefault = presets.end();
    if (factoryFavourite.has_value())
        factoryDefault = std::find_if (firstFactory, presets.end(), [&isFactory, uuid = toJuceString (*factoryFavourite)] (const auto& p)
                                       { return isFactory (p) && p.uuid == uuid; });
    if (factoryDefault == presets.end())
        factoryDefault = firstFactory;
    factoryDefaultIndex = factoryDefault != presets.end() ? QVRChecked<uint32_t> (static_cast<uint32_t> (factoryDefault - presets.begin()))
                                                          : QVRChecked<uint32_t> {};

    if (! favouriteFound)
        favoriteIndex = firstFactory != presets.end() ? static_cast<uint32_t> (firstFactory - presets.begin()) : 0;

    currentPreset.invalidate();

    const auto recorded = pluginState->getXml().getStringAttribute (LMXPluginState::kLastPresetAttribute);
    const auto recordedPreset = recorded.isNotEmpty() ? findPreset (recorded) : QVRChecked<uint32_t> {};
    const auto candidate = recordedPreset.isValid() ? recordedPreset.value : favoriteIndex;

    if (! presets.empty())
    {
        const auto sectionIndex = presets[candidate].sectionIndex;
        if (sectionIndex >= 0 && static_cast<std::size_t> (sectionIndex) < sections.size())
        {
            selectPreset (candidate, false, false);
            sections[static_cast<std::size_t> (sectionIndex)].expanded = true;

            // A recorded preset keeps the modified flag it had; the favourite chosen in its
            // place has to be compared with the parameters.
            if (! recordedPreset.isValid())
                updateModifiedState ({}, {});
        }
    }

    libraryLoaded.emit();
}

void LMXPresetController::readPresetFile (const LMXPresetFile& file, std::vector<std::string>& favourites)
{
    const juce::File location (file.path);

    auto document = LMXPresetDocument::parse (readFileBytes (location));

    if (LMXPresetDocument::needsMigration (document))
    {
        // Under the writers' lock, so a migration cannot undo another instance's save. When
        // the file cannot be written (a factory file in a read-only bundle) this throws and
        // the file contributes nothing.
        LMXPresetFileUpdate update (location);
        document = LMXPresetDocument::parse (update.readBytes());
        if (LMXPresetDocument::migrate (document))
            update.write (document);

        document = LMXPresetDocument::parse (update.readBytes());
    }

    if (! document.is_object() || ! document.contains (LMXPresetDocument::kProductKey))
        return;

    const auto inputs = processor->getMainBusNumInputChannels();
    const auto outputs = processor->getMainBusNumOutputChannels();

    // Records join the list only with their whole section, so that a fault inside a section
    // cannot leave records whose section index names another section.
    int32_t positionInFile = 0;
    LMXPresetDocument::readProductEntry (
        document,
        [&favourites] (const std::string& favourite) { favourites.push_back (favourite); },
        [&] (LMXPresetDocument::StoredSection&& section)
        {
            const auto position = positionInFile++;
            std::vector<LMXPresetRecord> records;
            const auto sectionIndex = static_cast<int32_t> (sections.size());

            for (const auto& preset : section.presets)
            {
                if (! preset.isMadeFor (inputs, outputs))
                    continue;

                LMXPresetRecord record;
                record.sectionIndex = sectionIndex;
                record.name = toJuceString (preset.name);
                record.note = toJuceString (preset.note);
                record.uuid = toJuceString (preset.uuid);
                record.source = file.isUserFile;
                record.values = readValues (*preset.object);
                applyPresetLinks (record.values);
                records.push_back (std::move (record));
            }

            if (records.empty())
                return;

            LMXPresetSection listed;
            listed.name = toJuceString (section.name);
            listed.firstPreset = static_cast<int32_t> (presets.size());
            listed.presetCount = static_cast<int32_t> (records.size());
            listed.endPreset = listed.firstPreset + listed.presetCount;
            listed.source = file.isUserFile;
            listed.positionInFile = position;
            sections.push_back (listed);

            for (auto& record : records)
                presets.push_back (std::move (record));
        });
}
