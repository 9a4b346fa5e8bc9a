// Preset files as they may lie on a disk: any bytes in the user presets file or the factory
// presets file. The library loads whatever it can read; the editing operations either work or
// report the file as damaged, never leave it half-written, and a preset they report as saved
// is in the library afterwards.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "presets/LMXPresetController.h"
#include "presets/LMXPresetDocument.h"
#include "presets/LMXPresetFileUpdate.h"
#include "presets/LMXPresetLocations.h"
#include "processor/LMXAudioProcessor.h"

namespace
{
juce::LMXAudioProcessor* processor = nullptr;
LMXPluginState* pluginState = nullptr;
std::shared_ptr<LMXPresetController> controller;
juce::File userFile;
juce::File factoryFile;

void write (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

/** The lists hang together the way every reader of the library relies on. */
void checkLibrary()
{
    const auto& presets = controller->getPresets();
    const auto& sections = controller->getSections();

    for (const auto& preset : presets)
        qvr_fuzz::require (preset.values.size() == kNumParameters);

    int32_t next = 0;
    for (const auto& section : sections)
    {
        qvr_fuzz::require (section.presetCount >= 1 && section.firstPreset >= next);
        qvr_fuzz::require (section.endPreset == section.firstPreset + section.presetCount);
        qvr_fuzz::require (static_cast<size_t> (section.endPreset) <= presets.size());
        next = section.endPreset;
    }

    if (! presets.empty())
        qvr_fuzz::require (controller->getFavoriteIndex() < presets.size());
    if (controller->getCurrentPreset().isValid())
        qvr_fuzz::require (controller->getCurrentPreset().value < presets.size());
}

/** Runs an editing operation; a failure must be one of the reported kinds. */
template <typename Operation>
bool attempt (Operation&& operation)
{
    try
    {
        operation();
        return true;
    }
    catch (const LMXPresetFileError&)
    {
        return false;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const auto home = qvr_fuzz::privateHome();
    processor = new juce::LMXAudioProcessor();
    pluginState = new LMXPluginState();
    userFile = LMXPresetLocations::getUserPresetsFile();
    factoryFile = juce::File (home.string()).getChildFile ("Fenwa.vst3/Contents/Resources/LMPresets.json");
    controller = std::make_shared<LMXPresetController> (*processor, *pluginState);
    controller->initPresetFiles (factoryFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    // The first byte says which file the bytes are and whether the editors run on them.
    const auto mode = data[0];
    const std::string bytes (reinterpret_cast<const char*> (data + 1), size - 1);
    const bool asUserFile = (mode & 1) != 0;
    const bool edit = (mode & 2) != 0;

    // Both folders start empty: copies of damaged files from earlier inputs would otherwise pile
    // up, and every later copy looks through all of them.
    userFile.getParentDirectory().deleteRecursively();
    factoryFile.getParentDirectory().deleteRecursively();
    write (asUserFile ? userFile : factoryFile, bytes);

    // The document functions on their own, as the loader and the editors call them.
    try
    {
        auto document = LMXPresetDocument::parse (bytes);
        (void) LMXPresetDocument::findEditingProblem (document);
        LMXPresetDocument::migrate (document);
        (void) LMXPresetDocument::serialise (document);
    }
    catch (const nlohmann::json::exception&)
    {
        // Not JSON, or a text that is not UTF-8: the callers report these.
    }

    controller->loadPresetLibrary();
    checkLibrary();

    if (edit && asUserFile)
    {
        LMXPresetController::PlainValues values {};
        for (size_t i = 0; i < kNumParameters; ++i)
            values[i] = kParameterInfoTable[i].defaultValue;

        juce::String uuid;
        if (attempt ([&] { uuid = controller->saveNewUserPreset ("Fuzz", "note", "url", values); }))
        {
            checkLibrary();
            const auto& presets = controller->getPresets();
            qvr_fuzz::require (std::any_of (presets.begin(), presets.end(), [&] (const auto& p) { return p.uuid == uuid; }));
        }

        if (! controller->getPresets().empty())
        {
            const auto last = static_cast<uint32_t> (controller->getPresets().size() - 1);
            attempt ([&] { controller->setFavoritePreset (last); });
            checkLibrary();
            if (! controller->getPresets().empty())
            {
                attempt ([&] { controller->moveUserPreset (0, 1); });
                checkLibrary();
            }
            if (! controller->getPresets().empty())
            {
                const auto record = controller->getPresets().front();
                attempt ([&] { controller->editUserPreset (record.uuid, record.name + " 2", "edited"); });
                checkLibrary();
            }
            if (! controller->getPresets().empty())
            {
                attempt ([&] { controller->deleteUserPreset (0); });
                checkLibrary();
            }
        }
    }
    return 0;
}
