// Editing the user presets: LMXPresetController's save, replace, update, edit, delete, move
// and favourite operations, each a locked read-change-write of the user file and a reload.

#include "presets/LMXPresetController.h"

#include <algorithm>
#include <string>

#include "presets/LMXPresetDocument.h"
#include "presets/LMXPresetFileUpdate.h"
#include "presets/LMXPresetLocations.h"

namespace
{
    using Json = nlohmann::json;

    /** The section a user file starts with. */
    Json makeUserSection()
    {
        return Json { { "section", "User" }, { "about", "User presets. Hooray!\n" }, { "presets", Json::array() } };
    }

    /** The "values" member: "0" to "17", each a plain value widened to double. */
    Json makeStoredValues (const LMXPresetController::PlainValues& values)
    {
        auto stored = Json::object();
        for (std::size_t i = 0; i < values.size(); ++i)
            stored[std::to_string (i)] = static_cast<double> (values[i]);
        return stored;
    }

    Json makePreset (const juce::String& name, const juce::String& note, const juce::String& url,
                     const juce::String& uuid, const LMXPresetController::PlainValues& values)
    {
        return Json { { "name", name.toStdString() },
                      { "note", note.toStdString() },
                      { "url", url.toStdString() },
                      { "uuid", uuid.toStdString() },
                      { "values", makeStoredValues (values) } };
    }

    bool hasMember (const Json& element, const char* key, const juce::String& value)
    {
        if (! element.is_object())
            return false;

        const auto member = element.find (key);
        return member != element.end() && *member == value.toStdString();
    }

    /** Calls `visit` with the presets array of every section of the product entry that has one. */
    template <typename Visit>
    void forEachPresetList (Json& document, Visit&& visit)
    {
        if (! document.is_object())
            return;

        const auto entry = document.find (LMXPresetDocument::kProductKey);
        if (entry == document.end() || ! entry->is_object())
            return;

        const auto sectionList = entry->find ("sections");
        if (sectionList == entry->end() || ! sectionList->is_array())
            return;

        for (auto& section : *sectionList)
        {
            if (! section.is_object())
                continue;

            if (const auto presetList = section.find ("presets"); presetList != section.end() && presetList->is_array())
                visit (*presetList);
        }
    }

    /** The presets of the user file's first section, made on the way when missing. */
    Json& firstSectionPresets (Json& document)
    {
        auto& entry = document[LMXPresetDocument::kProductKey];
        if (entry.is_null())
            entry = Json::object();

        // A missing, null or empty section list gets a complete "User" section: a section
        // without a name would stop the loader, and the saved preset would never show.
        auto& sectionList = entry["sections"];
        if (sectionList.empty())
            sectionList = Json::array ({ makeUserSection() });

        auto& target = sectionList[0]["presets"];
        if (target.is_null())
            target = Json::array();
        return target;
    }

    /** The first preset of the product entry, in section order, whose "uuid" is the uuid;
        null when none has it. */
    Json* findStoredPreset (Json& document, const juce::String& uuid)
    {
        Json* found = nullptr;
        forEachPresetList (document, [&] (Json& presetList)
        {
            if (found != nullptr)
                return;

            const auto match = std::find_if (presetList.begin(), presetList.end(),
                                             [&] (const Json& element) { return hasMember (element, "uuid", uuid); });
            if (match != presetList.end())
                found = &*match;
        });
        return found;
    }

    /** Why no preset can be saved, where the file is, where its copy is, and what brings saving
        back. A dialog short of room drops text from the middle of a message, so the advice
        stands last and the technical reason in the middle. */
    [[noreturn]] void reportDamagedFile (const LMXPresetFileUpdate& update, const juce::File& file, const std::string& reason)
    {
        juce::String message = "The user presets file " + file.getFullPathName() + " is damaged ("
                               + juce::String::fromUTF8 (LMXPresetDocument::readableReason (reason).c_str())
                               + ") and was left as it is, so no preset can be saved. ";
        try
        {
            // Named beside the file: its path stands at the start already, and a second one
            // would double the length of the message.
            message << "A copy was kept beside it as " << update.keepAside().getFileName() << ". ";
        }
        catch (const LMXPresetFileError& e)
        {
            message << e.what() << ". ";
        }
        message << "To save again, move the file away or repair it.";

        throw LMXPresetFileError (message.toStdString());
    }
}

//==============================================================================
bool LMXPresetController::rewriteUserFile (MissingUserFile whenMissing, const std::function<bool (Json&)>& change)
{
    const auto file = LMXPresetLocations::getUserPresetsFile();
    // Something that is no file (a folder, a pipe, a loop of links) is not missing: reading it
    // below refuses it, and the user hears why.
    if (whenMissing == MissingUserFile::leaveAlone && ! file.exists() && ! file.isSymbolicLink())
        return false;

    LMXPresetFileUpdate update (file);
    if (whenMissing == MissingUserFile::leaveAlone && ! update.fileExists())
        return false;

    std::string bytes;
    try
    {
        bytes = update.readBytes();
    }
    catch (const LMXPresetFileError& e)
    {
        // Something that is no presets file (a folder, a device, a file far too large) stands
        // where the file belongs: nothing can be saved until it is gone.
        throw LMXPresetFileError (std::string (e.what())
                                  + ", so no preset can be saved. To save again, move it away or put a presets file in its place.");
    }
    if (bytes.empty() && whenMissing == MissingUserFile::refuse)
        throw LMXPresetFileError (("The user presets file " + file.getFullPathName() + " is empty or missing").toStdString());

    Json document;
    try
    {
        document = LMXPresetDocument::parse (bytes);
    }
    catch (const Json::exception& e)
    {
        reportDamagedFile (update, file, e.what());
    }

    // Writing a document we do not understand could destroy what another product, or the
    // user, keeps in it.
    if (const auto problem = LMXPresetDocument::findEditingProblem (document))
        reportDamagedFile (update, file, *problem);

    bool changed = false;
    try
    {
        changed = change (document);
    }
    catch (const Json::exception& e)
    {
        reportDamagedFile (update, file, e.what());
    }

    if (! changed)
        return false;

    // What is written must read back completely, or the change would never show in the library.
    if (const auto problem = LMXPresetDocument::findEditingProblem (document))
        throw LMXPresetFileError (("The presets cannot be saved (" + juce::String (*problem) + "); the file "
                                   + file.getFullPathName() + " was left as it is").toStdString());

    update.write (document);
    return true;
}

std::optional<juce::String> LMXPresetController::findUserFileProblem()
{
    // The check every edit makes, with no change to write.
    try
    {
        rewriteUserFile (MissingUserFile::leaveAlone, [] (Json&) { return false; });
    }
    catch (const std::exception& e)
    {
        return juce::String::fromUTF8 (LMXPresetDocument::readableReason (e.what()).c_str());
    }
    return std::nullopt;
}

//==============================================================================
void LMXPresetController::writeUserPreset (const juce::String& name, const juce::String& note, const juce::String& url,
                                           const juce::String& uuid, const PlainValues& values)
{
    const auto inputs = processor->getMainBusNumInputChannels();
    const auto outputs = processor->getMainBusNumOutputChannels();

    rewriteUserFile (MissingUserFile::create, [&] (Json& document)
    {
        auto& target = firstSectionPresets (document);
        auto preset = makePreset (name, note, url, uuid, values);

        // Only a preset this instance lists can be replaced: one made for other channel counts
        // is not shown here, and the user could not know that saving would overwrite it.
        const auto sameName = std::find_if (target.begin(), target.end(), [&] (const Json& element) {
            return hasMember (element, "name", name) && LMXPresetDocument::readPreset (element).isMadeFor (inputs, outputs);
        });
        if (sameName != target.end())
            *sameName = std::move (preset);
        else
            target.push_back (std::move (preset));

        return true;
    });

    reloadAndSelectSaved (uuid);
}

void LMXPresetController::reloadAndSelectSaved (const juce::String& uuid)
{
    loadPresetLibrary();

    if (const auto saved = findPreset (uuid); saved.isValid())
        selectPreset (saved.value, true, true);

    modifiedChanged.emit (false);
}

juce::String LMXPresetController::saveNewUserPreset (const juce::String& name, const juce::String& note,
                                                     const juce::String& url, const PlainValues& values)
{
    const auto uuid = juce::Uuid().toDashedString();
    writeUserPreset (name, note, url, uuid, values);
    return uuid;
}

void LMXPresetController::replaceUserPreset (const juce::String& uuid, const juce::String& name, const juce::String& note,
                                             const juce::String& url, const PlainValues& values)
{
    writeUserPreset (name, note, url, uuid, values);
}

void LMXPresetController::updateUserPreset (const juce::String& uuid, const juce::String& url, const PlainValues& values)
{
    const auto found = findPreset (uuid);
    if (! found.isValid() || presets[found.value].source == kFactoryPresetSource)
        return;

    // A copy: the reload below replaces the list.
    const auto record = presets[found.value];

    // The preset changes where it lies. Written by name into the first section, it would take
    // the place of another preset of that name there (renaming allows two), which was then
    // lost, and a preset of another section would gain a copy under its uuid.
    // An empty uuid names no preset: the record may stand for one without a "uuid" member.
    const bool updated = record.uuid.isNotEmpty() && rewriteUserFile (MissingUserFile::leaveAlone, [&] (Json& document)
    {
        auto* stored = findStoredPreset (document, record.uuid);
        if (stored == nullptr)
            return false;

        (*stored)["url"] = url.toStdString();
        (*stored)["values"] = makeStoredValues (values);
        return true;
    });

    if (updated)
        reloadAndSelectSaved (record.uuid);
    else
        // A preset without a uuid, or one removed from the file since the library was read:
        // written by its name into the first section.
        writeUserPreset (record.name, record.note, url, record.uuid, values);
}

void LMXPresetController::editUserPreset (const juce::String& uuid, const juce::String& name, const juce::String& note)
{
    const auto oldName = getPresetName (uuid).get();
    const auto oldNote = getPresetNote (uuid).get();
    if (name == oldName && note == oldNote)
        return;

    const bool written = rewriteUserFile (MissingUserFile::refuse, [&] (Json& document)
    {
        // Wherever it lies: the preset menu offers "Edit" for the presets of every user section.
        auto* stored = findStoredPreset (document, uuid);
        if (stored == nullptr)
            return false;

        (*stored)["name"] = name.toStdString();
        (*stored)["note"] = note.toStdString();
        return true;
    });

    if (! written)
        return;

    // Only once the new name is stored: a failed rename must not show the new name.
    if (getLastPresetUuid() == uuid)
        currentPresetNameChanged.emit (name, false);

    loadPresetLibrary();
}

void LMXPresetController::deleteUserPreset (uint32_t index)
{
    if (presets.empty())
        return;

    const auto uuid = presets.at (index).uuid;

    const bool written = rewriteUserFile (MissingUserFile::leaveAlone, [&] (Json& document)
    {
        forEachPresetList (document, [&] (Json& presetList)
        {
            presetList.erase (std::remove_if (presetList.begin(), presetList.end(),
                                              [&] (const Json& element) { return hasMember (element, "uuid", uuid); }),
                              presetList.end());
        });

        // Written even when nothing was removed: the file is always left in the serialised form.
        return true;
    });

    if (written)
        loadPresetLibrary();
}

void LMXPresetController::moveUserPreset (uint32_t index, uint32_t newPosition)
{
    if (presets.empty())
        return;

    const auto uuid = presets.at (index).uuid;
    const auto inputs = processor->getMainBusNumInputChannels();
    const auto outputs = processor->getMainBusNumOutputChannels();

    const bool written = rewriteUserFile (MissingUserFile::leaveAlone, [&] (Json& document)
    {
        forEachPresetList (document, [&] (Json& presetList)
        {
            const auto found = std::find_if (presetList.begin(), presetList.end(),
                                             [&] (const Json& element) { return hasMember (element, "uuid", uuid); });
            if (found == presetList.end())
                return;

            // The list counts only the presets it shows: those made for other channel counts
            // stand in the file between them. The preset goes before the shown one that is to
            // follow it, or to the end.
            const auto from = static_cast<std::size_t> (found - presetList.begin());
            auto to = presetList.size();
            uint32_t shown = 0;
            for (std::size_t i = 0; i < presetList.size(); ++i)
            {
                if (i == from || ! LMXPresetDocument::readPreset (presetList[i]).isMadeFor (inputs, outputs))
                    continue;
                if (shown++ == newPosition)
                {
                    to = i;
                    break;
                }
            }

            auto moved = std::move (*found);
            presetList.erase (found);
            if (to > from)
                --to;
            presetList.insert (presetList.begin() + static_cast<std::ptrdiff_t> (to), std::move (moved));
        });

        return true;
    });

    if (written)
        loadPresetLibrary();
}

void LMXPresetController::setFavoritePreset (uint32_t index)
{
    if (presets.empty() || index == favoriteIndex)
        return;

    const auto uuid = presets.at (index).uuid;

    rewriteUserFile (MissingUserFile::create, [&] (Json& document)
    {
        document[LMXPresetDocument::kProductKey]["favorite"] = uuid.toStdString();
        return true;
    });

    loadPresetLibrary();
    favoriteChanged.emit();
}

bool LMXPresetController::setFavoriteByUuid (const juce::String& uuid)
{
    const auto found = findPreset (uuid);
    if (! found.isValid())
        return false;

    setFavoritePreset (found.value);
    return true;
}
