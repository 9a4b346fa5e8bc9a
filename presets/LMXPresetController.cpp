/*
 * Tracks which preset is current and whether the parameters still match it. Uuids are turned into
 * list positions by findPreset before a preset is read or selected. The current preset changes
 * here through selectPreset alone, which sets parameters only when asked; the restore and follow
 * methods select without values and then settle the modified flag themselves. The comparisons
 * behind that flag, for the current preset as for a search of the whole list, end in one test that
 * puts both values on the parameter's grid first.
 */
#include "presets/LMXPresetController.h"

#include <algorithm>
#include <stdexcept>

#include "presets/LMXParameterLockStates.h"
#include "presets/LMXPresetDocument.h"
#include "presets/LMXPresetFileUpdate.h"
#include "presets/LMXPresetLocations.h"
#include "product/QVRProduct.h"
#include "util/QVRRegularFile.h"

namespace
{
/** A preset's name as the editor shows it: "None" for no preset or one without a name. */
juce::String shownName (const LMXPresetRecord* record)
{
    return record != nullptr && record->name.isNotEmpty() ? record->name : juce::String ("None");
}
} // namespace

LMXPresetController::LMXPresetController (juce::AudioProcessor& p, LMXPluginState& state)
    : processor (&p), pluginState (&state)
{
}

LMXPresetController::~LMXPresetController() = default;

//==============================================================================
QVRChecked<uint32_t> LMXPresetController::findPreset (const juce::String& uuid) const
{
    // Where a uuid occurs twice, the lower position wins, and the later preset can be reached by
    // index only.
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i].uuid == uuid)
            return static_cast<uint32_t> (i);

    return {};
}

void LMXPresetController::setSectionExpanded (uint32_t sectionIndex, bool expanded) noexcept
{
    if (sectionIndex < sections.size())
        sections[sectionIndex].expanded = expanded;
}

bool LMXPresetController::selectPreset (uint32_t index, bool notify, bool applyValues)
{
    // A position from before the last reload: nothing sensible to select.
    jassert (presets.empty() || index < presets.size());
    // The assertion is gone in release builds, so this test does the work there. An empty list
    // passes the assertion and ends here too.
    if (index >= presets.size())
        return false;

    // Selecting the current preset again goes on only while it is modified, which is how its
    // values are brought back. Otherwise the call ends here and no signal is sent.
    if (currentPreset.isValid() && currentPreset.value == index && ! modified)
        return false;

    const auto previous = currentPreset;
    // Set before any value goes out: a listener that calls updateModifiedState during the loop
    // below then compares with the new preset, not with the one being left.
    currentPreset = QVRChecked<uint32_t> (index);

    const auto& record = presets[index];
    const auto sectionIndex = record.sectionIndex;
    // sectionIndex is signed, so a negative one has to be ruled out before the cast makes a huge
    // position of it.
    if (sectionIndex >= 0 && static_cast<std::size_t> (sectionIndex) < sections.size()
        && ! sections[static_cast<std::size_t> (sectionIndex)].expanded)
    {
        sections[static_cast<std::size_t> (sectionIndex)].expanded = true;
        sectionExpanded.emit (static_cast<unsigned> (sectionIndex));
    }

    // Both bracket signals hang on this one flag, so a listener that opens a step on presetLeaving
    // also gets the presetEntered that closes it. Without a previous preset neither is sent.
    const bool bracketed = notify && previous.isValid();
    if (bracketed)
        presetLeaving.emit (presets[previous.value].uuid);

    if (applyValues)
    {
        // Read once before the loop, so one set of locks holds for the whole selection whatever
        // listeners do meanwhile.
        const auto locked = readParameterLockStates (*pluginState);
        const auto& hostParameters = processor->getParameters();

        for (uint32_t i = 0; i < kNumParameters; ++i)
        {
            if (locked[i] || i >= record.values.size() || ! record.values[i].isValid())
                continue;

            // The record holds normalised values while the table's bounds are plain, so the bounds
            // are normalised before they limit the value.
            const auto& spec = kDSPParameterSpecTable[i];
            const auto limited = juce::jlimit (normaliseParameterValue (i, spec.minValue),
                                               normaliseParameterValue (i, spec.maxValue),
                                               record.values[i].value);

            if (static_cast<int> (i) < hostParameters.size())
            {
                // What setValueNotifyingHost does, without a gesture: the parameter manager
                // records the whole selection as one state change instead.
                hostParameters[static_cast<int> (i)]->setValue (limited);
                hostParameters[static_cast<int> (i)]->sendValueChangedMessageToListeners (limited);
            }
        }

        // Cleared after the loop, because listeners told of single values may have set it while
        // the preset was only half applied.
        modified = false;
        modifiedChanged.emit (false);
    }

    currentPresetNameChanged.emit (record.name, true);
    currentPresetUuidChanged.emit (record.uuid);
    currentIndexChanged.emit (index);

    if (bracketed)
        presetEntered.emit (record.uuid);

    return true;
}

bool LMXPresetController::selectPresetByUuid (const std::string& uuid)
{
    const auto found = findPreset (juce::String::fromUTF8 (uuid.data(), static_cast<int> (uuid.size())));
    if (! found.isValid())
        return false;

    // Also false when the preset is already current and unmodified, so a false result does not
    // prove the uuid unknown.
    return selectPreset (found.value, true, true);
}

void LMXPresetController::restoreCurrentPreset (const juce::String& uuid, bool newModified)
{
    const auto found = findPreset (uuid);
    if (! found.isValid())
        return;

    // Does nothing when the preset is already current and unmodified; the signals below are sent
    // all the same.
    selectPreset (found.value, false, false);

    modified = newModified;
    modifiedChanged.emit (newModified);

    const auto& record = presets[found.value];
    // A selection above has sent the name with true. Sending it again with false leaves listeners
    // with the mark of a restore.
    currentPresetNameChanged.emit (record.name, false);
    currentPresetUuidChanged.emit (record.uuid);
}

void LMXPresetController::setPresetModified (bool newModified)
{
    // Emits even when the flag stays the same, unlike updateModifiedState.
    modified = newModified;
    modifiedChanged.emit (newModified);
}

//==============================================================================
QVRChecked<juce::String> LMXPresetController::getPresetName (const juce::String& uuid) const
{
    const auto found = findPreset (uuid);
    return shownName (found.isValid() ? &presets[found.value] : nullptr);
}

QVRChecked<juce::String> LMXPresetController::getPresetNote (const juce::String& uuid) const
{
    const auto found = findPreset (uuid);
    if (! found.isValid())
        throw std::runtime_error ("QVRChecked: value not valid");

    return presets[found.value].note;
}

juce::String LMXPresetController::getLastPresetName() const
{
    const auto found = findPreset (pluginState->getXml().getStringAttribute (LMXPluginState::kLastPresetAttribute));
    // The name as stored: a preset without one gives an empty string here, not "None".
    return found.isValid() ? presets[found.value].name : juce::String();
}

juce::String LMXPresetController::getLastPresetUuid() const
{
    const auto recorded = pluginState->getXml().getStringAttribute (LMXPluginState::kLastPresetAttribute);
    return recorded.isNotEmpty() ? recorded : juce::String (kProductUUID);
}

juce::String LMXPresetController::getFactoryDefaultName() const
{
    // A position past the end of the list counts as no default.
    const bool listed = factoryDefaultIndex.isValid() && factoryDefaultIndex.value < presets.size();
    return shownName (listed ? &presets[factoryDefaultIndex.value] : nullptr);
}

//==============================================================================
QVRChecked<float> LMXPresetController::toQuantisedPlainValue (uint32_t parameterIndex, float normalised)
{
    // "Master On/Off" has no preset value to compare: it never makes a preset modified.
    if (parameterIndex == kParamMasterOnOff || parameterIndex >= kNumParameters)
        return 0.0f;

    // Values that land on the same grid point come out as the same float, which lets the modified
    // test compare with a plain !=.
    return legaliseParameterValue (parameterIndex, denormaliseParameterValue (parameterIndex, normalised));
}

bool LMXPresetController::parameterDiffersFromPreset (uint32_t parameterIndex, float normalised) const
{
    if (! currentPreset.isValid())
        return false;
    return parameterDiffersFromPresetAt (currentPreset.value, parameterIndex, normalised);
}

bool LMXPresetController::parameterDiffersFromPresetAt (uint32_t presetIndex, uint32_t parameterIndex, float normalised) const
{
    if (parameterIndex == kParamMasterOnOff || presetIndex >= presets.size())
        return false;

    const auto& values = presets[presetIndex].values;
    // A record may hold fewer values than there are parameters; one it lacks counts as not set and
    // cannot differ.
    if (parameterIndex >= values.size() || ! values[parameterIndex].isValid())
        return false;

    return toQuantisedPlainValue (parameterIndex, normalised).value
           != toQuantisedPlainValue (parameterIndex, values[parameterIndex].value).value;
}

void LMXPresetController::updateModifiedState (QVRChecked<int> changedIndex, QVRChecked<float> changedValue)
{
    // The index is signed; a negative one counts as no change and never reaches the cast.
    const bool haveChange = changedIndex.isValid() && changedValue.isValid() && changedIndex.value >= 0;
    bool differs = haveChange && parameterDiffersFromPreset (static_cast<uint32_t> (changedIndex.value), changedValue.value);

    // A changed value that differs settles the matter alone. One that matches does not, since
    // another parameter may still differ: when parameter 5 returns to its preset value, the loop
    // checks 0 to 4 and 6 onwards, up to the first difference.
    if (! differs)
    {
        const auto& hostParameters = processor->getParameters();
        const auto count = std::min (static_cast<int> (kNumParameters), hostParameters.size());

        for (int i = 0; i < count && ! differs; ++i)
        {
            // The value handed in was judged above; the parameter object may still report its old
            // one while the change is being announced.
            if (changedIndex.isValid() && changedIndex.value == i)
                continue;

            differs = parameterDiffersFromPreset (static_cast<uint32_t> (i), hostParameters[i]->getValue());
        }
    }

    if (differs != modified)
    {
        modified = differs;
        modifiedChanged.emit (differs);
    }
}

bool LMXPresetController::parametersMatchPreset (uint32_t index) const
{
    const auto& hostParameters = processor->getParameters();
    const auto count = std::min (static_cast<int> (kNumParameters), hostParameters.size());
    for (int i = 0; i < count; ++i)
        if (parameterDiffersFromPresetAt (index, static_cast<uint32_t> (i), hostParameters[i]->getValue()))
            return false;
    // For an index outside the list no parameter counts as different, so the loop finds nothing
    // and this test has to turn that into false.
    return index < presets.size();
}

bool LMXPresetController::followRestoredState()
{
    const auto recorded = pluginState->getXml().getStringAttribute (LMXPluginState::kLastPresetAttribute);
    // An empty record is not looked up, because it would match a preset that has no uuid.
    const auto found = recorded.isNotEmpty() ? findPreset (recorded) : QVRChecked<uint32_t> {};
    if (found.isValid())
        selectPreset (found.value, false, false);
    // Needed after the selection, which leaves the flag alone when no values are applied. It reads
    // the parameters' current values, so they must be restored before this method is called.
    updateModifiedState ({}, {});
    return found.isValid() || recorded.isEmpty();
}

void LMXPresetController::followHostValues()
{
    if (presets.empty())
        return;

    // The current preset is tried first, so that it stays when several presets share the same
    // values.
    if (! currentPreset.isValid() || currentPreset.value >= presets.size() || ! parametersMatchPreset (currentPreset.value))
    {
        QVRChecked<uint32_t> match;
        if (favoriteIndex < presets.size() && parametersMatchPreset (favoriteIndex))
            match = QVRChecked<uint32_t> (favoriteIndex);
        // Runs only while nothing matched: with favourite 4, and presets 1 and 4 both matching, 4
        // is taken and 1 is never tried.
        for (uint32_t i = 0; i < presets.size() && ! match.isValid(); ++i)
            if (parametersMatchPreset (i))
                match = QVRChecked<uint32_t> (i);
        if (match.isValid())
            selectPreset (match.value, false, false);
    }
    updateModifiedState ({}, {});
}

//==============================================================================
std::optional<juce::String> LMXPresetController::describeUserFileProblem()
{
    const auto file = LMXPresetLocations::getUserPresetsFile();
    const auto path = file.getFullPathName();
    // The size limit goes to the reader, so an oversized file is refused there and never reaches
    // the JSON parser.
    const auto contents = QVRRegularFile::read (path.toStdString(), LMXPresetDocument::kMaxFileBytes);
    if (contents.isMissing())
        return std::nullopt;
    if (contents.isRefused())
        return path + " cannot be read (" + juce::String::fromUTF8 (contents.reason.c_str()) + ") and is left as it is";

    // The check every edit makes before it writes (see rewriteUserFile).
    std::string reason;
    // Parsing reports bad JSON by throwing, the editing check by returning a text; both end up in
    // reason, and an empty reason means the file can be edited.
    try
    {
        if (const auto problem = LMXPresetDocument::findEditingProblem (LMXPresetDocument::parse (contents.bytes)))
            reason = *problem;
    }
    catch (const std::exception& e)
    {
        reason = e.what();
    }
    if (reason.empty())
        return std::nullopt;

    auto text = path + " is damaged (" + juce::String::fromUTF8 (LMXPresetDocument::readableReason (reason).c_str())
                + ") and is left as it is";
    // Only looks for a copy kept earlier; a default File means there is none, and the text then
    // ends without naming one.
    if (const auto copy = LMXPresetFileUpdate::findKeptCopy (file); copy != juce::File())
        text << "; a copy is kept as " << copy.getFullPathName();
    return text;
}
