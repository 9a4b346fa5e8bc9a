#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>
#include <nlohmann/json.hpp>

#include "presets/LMXPresetRecord.h"
#include "processor/LMXPluginState.h"
#include "processor/LMXUndoablePresetState.h"
#include "product/QVRParameterSpec.h"
#include "util/LMXSignals.h"
#include "util/QVRChecked.h"

/** The preset library of one plug-in instance.

    The library is the flat list of presets read from the user presets file and the factory
    presets file (user file first), grouped into sections, with a favourite preset (the
    default: the current preset of a new instance and the source of the parameters' default
    values) and a current preset. Applying a preset sets the parameters it sets, except the
    locked ones; the controller then follows the parameters and reports whether they still
    match the current preset ("modified"), ignoring differences smaller than a parameter's
    step and changes of "Master On/Off".

    The files are the only store: every load starts from scratch, and every edit of a user
    preset is one locked read-modify-write of the whole user file followed by a full reload.
    Members of the file that this product does not own (other products' entries, the legacy
    entry, unknown members) survive every rewrite. A rewrite that fails leaves the file and the
    library as they were and throws LMXPresetFileError; a user file that cannot be edited
    safely (not JSON, or of the wrong shape) is never written: a copy of it is kept beside it
    and the operation throws.

    Everything the controller does is reported through its nine signals, to which the
    processor, the parameter manager, the editor and the preset panel connect. List positions
    that others hold are stale after `libraryLoaded`.

    The processor owns the controller through a std::shared_ptr (undo snapshots keep weak
    references) and must outlive it, as must the plug-in state.

    Thread: message thread only, every function; files are read and written synchronously.
*/
class LMXPresetController : public LMXUndoablePresetState,
                            public LMXSignals::Trackable
{
public:
    /** 18 plain values in parameter order, each in its parameter's own unit (Hz, dB, %, ms or
        a choice index): what a preset file stores. */
    using PlainValues = std::array<float, kNumParameters>;

    /** An empty library for the processor's parameters, buses and plug-in state. Nothing is
        read until initPresetFiles. */
    LMXPresetController (juce::AudioProcessor& processor, LMXPluginState& pluginState);
    ~LMXPresetController() override;

    //==============================================================================
    // Library loading

    /** Registers the user presets file and the running plug-in's factory presets file, then
        loads the library. Called once, after the processor connected the signals. */
    void initPresetFiles();

    /** The same with the factory presets file given (tests, tools). */
    void initPresetFiles (const juce::File& factoryPresetsFile);

    /** Rebuilds the sections and presets from the files, migrating a file that holds only the
        legacy entry, keeping only presets made for the current channel configuration, then
        chooses the favourite and the current preset (the recorded one, else the favourite;
        its values are not applied) and emits `libraryLoaded`. A file that is missing, not
        JSON or malformed contributes what was read completely before the fault; it never
        stops the other file. */
    void loadPresetLibrary();

    /** What stands in the way of editing the user presets file, as the next edit would report
        it: a damaged file (a copy is then kept beside it, as an edit would keep one), or one that
        cannot be read or locked. None when the file is missing or can be edited. Writes nothing
        else; for telling the user before they save. */
    std::optional<juce::String> findUserFileProblem();

    /** What is wrong with the user presets file, found by reading it alone: refused (a folder, a
        pipe, a device, larger than a preset file is, not readable) or damaged as the next edit
        would find it, with the copy of it kept beside it when there is one (an edit or the
        browser's notice keeps it). None when it is missing or can be edited. Takes no lock,
        keeps no copy and writes nothing, so that looking at it (the diagnostics report) changes
        nothing on the disk. */
    static std::optional<juce::String> describeUserFileProblem();

    //==============================================================================
    // Selection and state

    /** Makes the preset at `index` current: opens its section, with `applyValues` sets the
        parameters it sets (locked ones excepted, values limited to their ranges, the host
        told) and clears `modified`, and with `notify` brackets everything in `presetLeaving`
        and `presetEntered` so that the parameter manager records one undo step. Returns false,
        doing nothing, when the preset is already current and not modified, or when `index`
        names no preset. */
    bool selectPreset (uint32_t index, bool notify, bool applyValues);

    /** selectPreset, notifying and applying, of the first preset with that uuid. Returns false
        and changes nothing when no preset has it (a project from another machine can name a
        user preset this machine does not have). */
    bool selectPresetByUuid (const std::string& uuid);

    /** Index of the first preset with that uuid (exact comparison); invalid when no preset has
        it. */
    QVRChecked<uint32_t> findPresetIndex (const juce::String& uuid) const { return findPreset (uuid); }

    /** Makes the preset with that uuid current again without touching the parameters, and
        sets `modified`; for undo and A/B. Nothing happens for an unknown uuid. */
    void restoreCurrentPreset (const juce::String& uuid, bool modified) override;

    /** The name of the first preset with that uuid; "None" when there is none or its name is
        empty. Always valid. */
    QVRChecked<juce::String> getPresetName (const juce::String& uuid) const;

    /** The note of the first preset with that uuid. Throws std::runtime_error ("QVRChecked:
        value not valid") when no preset has it. */
    QVRChecked<juce::String> getPresetNote (const juce::String& uuid) const;

    /** The name of the first preset whose uuid is the recorded "LastPresetRecorded" (an empty
        record matches a preset without uuid); empty when none matches. */
    juce::String getLastPresetName() const;

    /** The recorded "LastPresetRecorded", or the default preset's uuid (kProductUUID) while
        none is recorded. */
    juce::String getLastPresetUuid() const;

    /** The name of the factory file's default preset (its favourite, else its first preset
        listed) as the editor shows a preset's name: "None" when the factory file gave no preset
        or the preset has no name. What a new instance starts with when the user has chosen no
        favourite of their own; the user file has no part in it. */
    juce::String getFactoryDefaultName() const;

    /** Whether a normalised value of a parameter counts as a change against the current
        preset: never for "Master On/Off", without a current preset, or for a parameter the
        preset does not set; otherwise when the two values differ on the parameter's grid. */
    bool parameterDiffersFromPreset (uint32_t parameterIndex, float normalised) const;

    /** The plain value of a normalised value on the parameter's legal grid, as the parameter
        objects quantise it; the value that the modified test compares. 0 for "Master On/Off"
        and for an index above 17. Always valid. */
    static QVRChecked<float> toQuantisedPlainValue (uint32_t parameterIndex, float normalised);

    /** Recomputes `modified` after a parameter change (the changed index and its new
        normalised value; both invalid to look at every parameter's current value) and emits
        `modifiedChanged` when it changed. */
    void updateModifiedState (QVRChecked<int> changedIndex, QVRChecked<float> changedValue);

    /** After a host restored the state: the preset the state records ("LastPresetRecorded")
        becomes current without touching the parameters, and `modified` says whether the
        values differ from it. A recorded uuid that names no preset leaves the current preset,
        marked modified where the values differ from it; the record stays as restored. False
        then; true when the record names a preset or is empty (a state saved before presets
        were recorded, for which the current preset stays likewise). */
    bool followRestoredState();

    /** After a host set the parameters itself (its own preset or defaults of port values, its
        controls): the current preset stays when the values still match it; otherwise the first
        preset they match (the default preset first, then in list order) becomes current
        without touching the parameters; with none, the current preset is marked modified.
        "Master On/Off" and parameters a preset does not set are not compared. */
    void followHostValues();

    /** Whether no parameter's current value counts as a change against the preset at that
        index, as parameterDiffersFromPreset compares against the current one. */
    bool parametersMatchPreset (uint32_t index) const;

    bool isPresetModified() const override { return modified; }

    /** Stores `modified` and emits `modifiedChanged` with it. */
    void setPresetModified (bool newModified) override;

    //==============================================================================
    // User preset editing. Each throws LMXPresetFileError when the user file cannot be read,
    // is damaged (a copy is then kept beside it) or cannot be written; nothing has changed
    // then, neither the file nor the library nor `modified`. An index names a preset of the
    // current list; one that does not throws std::out_of_range before anything is touched.

    /** Saves a new preset into the first user section (replacing a preset of that section with
        the same name that this instance lists), makes it current with its values applied, and
        returns its new uuid. */
    juce::String saveNewUserPreset (const juce::String& name, const juce::String& note,
                                    const juce::String& url, const PlainValues& values);

    /** Saves a preset under the given uuid, replacing the preset of the first user section
        that carries the name (whatever its uuid) and is made for the current channel counts,
        else appending it. */
    void replaceUserPreset (const juce::String& uuid, const juce::String& name, const juce::String& note,
                            const juce::String& url, const PlainValues& values);

    /** Stores new values and url into a user preset where it lies in the user file, keeping
        its name, note, uuid and place; a preset no longer in the file is saved afresh into
        the first user section. Nothing happens for an unknown uuid or a factory preset. */
    void updateUserPreset (const juce::String& uuid, const juce::String& url, const PlainValues& values);

    /** Renames a user preset and replaces its note: the first preset of the user file, in
        section order, with the uuid. Nothing happens when both are unchanged or no preset of
        the user file has the uuid. Throws std::runtime_error
        ("QVRChecked: value not valid") for a uuid that names no preset. */
    void editUserPreset (const juce::String& uuid, const juce::String& name, const juce::String& note);

    /** Removes every preset with the uuid of the preset at `index` from the user file. Nothing
        happens when the library or the user file is empty or missing. */
    void deleteUserPreset (uint32_t index);

    /** Moves the user preset with the uuid of the preset at `index` to `newPosition` within its
        section, counted as the preset list counts: among the presets it shows (those made for
        the current channel counts) without the moved one. A position past the end puts it at
        the end. Nothing happens when the library is empty or the user file is missing. */
    void moveUserPreset (uint32_t index, uint32_t newPosition);

    /** Makes the preset at `index` the favourite, recorded in the user file, and emits
        `favoriteChanged`. Nothing happens when it already is. */
    void setFavoritePreset (uint32_t index);

    /** setFavoritePreset of the first preset with that uuid. Returns false and changes nothing
        when no preset has it: uuids outlive reloads (a menu opened before another instance
        deleted the preset) and travel in projects from other machines. */
    bool setFavoriteByUuid (const juce::String& uuid);

    /** Writes a preset into the first user section, in place of the first preset there with
        its name that is made for the current channel counts, creating the file and the section
        when needed; reloads, makes the preset current with its values applied and emits
        `modifiedChanged` (false). */
    void writeUserPreset (const juce::String& name, const juce::String& note, const juce::String& url,
                          const juce::String& uuid, const PlainValues& values);

    //==============================================================================
    // The library as loaded

    /** Index of the favourite preset; below the number of presets whenever there are any. */
    uint32_t getFavoriteIndex() const noexcept { return favoriteIndex; }

    /** Index of the current preset; invalid when a load found nothing to select. */
    QVRChecked<uint32_t> getCurrentPreset() const noexcept { return currentPreset; }

    const std::vector<LMXPresetSection>& getSections() const noexcept { return sections; }

    /** Opens or closes a section as the preset list shows it. The flag is kept by section name
        across reloads, and selecting a preset opens its section again. Nothing happens for an
        index outside the section list; emits nothing. */
    void setSectionExpanded (uint32_t sectionIndex, bool expanded) noexcept;
    const std::vector<LMXPresetRecord>& getPresets() const noexcept { return presets; }
    const std::vector<LMXPresetFile>& getFiles() const noexcept { return files; }

    //==============================================================================
    // Signals, all emitted on the message thread

    /** The favourite preset was set. */
    LMXSignals::Signal<void()> favoriteChanged;
    /** New value of `modified`. */
    LMXSignals::Signal<void (bool)> modifiedChanged;
    /** Name of the current preset; true when a selection produced it, false for an undo
        restore or a rename. */
    LMXSignals::Signal<void (const juce::String&, bool)> currentPresetNameChanged;
    /** Uuid of the current preset. */
    LMXSignals::Signal<void (const juce::String&)> currentPresetUuidChanged;
    /** Uuid of the preset a notifying selection leaves. */
    LMXSignals::Signal<void (juce::String)> presetLeaving;
    /** Index of the current preset. */
    LMXSignals::Signal<void (unsigned)> currentIndexChanged;
    /** Index of a section that a selection opened. */
    LMXSignals::Signal<void (unsigned)> sectionExpanded;
    /** Uuid of the preset a notifying selection entered. */
    LMXSignals::Signal<void (juce::String)> presetEntered;
    /** The lists were rebuilt. */
    LMXSignals::Signal<void()> libraryLoaded;

private:
    /** What a rewrite does when the user file is missing. */
    enum class MissingUserFile
    {
        create,       // start from an empty document
        leaveAlone,   // do nothing at all
        refuse        // the operation needs presets from the file: report it
    };

    /** One locked read-change-write of the user file. `change` edits the document and says
        whether anything is to be written. Returns whether the file was written. */
    bool rewriteUserFile (MissingUserFile whenMissing, const std::function<bool (nlohmann::json&)>& change);

    /** After a preset was written: reloads, makes the preset with that uuid current with its
        values applied and emits `modifiedChanged` (false). */
    void reloadAndSelectSaved (const juce::String& uuid);

    /** Appends what one file holds to the lists (see loadPresetLibrary). */
    void readPresetFile (const LMXPresetFile& file, std::vector<std::string>& favourites);

    /** The index of the first preset with that uuid. */
    QVRChecked<uint32_t> findPreset (const juce::String& uuid) const;

    /** parameterDiffersFromPreset against the preset at that index. */
    bool parameterDiffersFromPresetAt (uint32_t presetIndex, uint32_t parameterIndex, float normalised) const;

    juce::AudioProcessor* processor;
    LMXPluginState* pluginState;
    uint32_t favoriteIndex = 0;
    QVRChecked<uint32_t> factoryDefaultIndex;
    QVRChecked<uint32_t> currentPreset { 0, true };
    bool modified = false;
    std::vector<LMXPresetSection> sections;
    std::vector<LMXPresetRecord> presets;
    std::vector<LMXPresetFile> files;

    JUCE_DECLARE_NON_COPYABLE (LMXPresetController)
};
