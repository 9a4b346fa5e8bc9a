#pragma once

#include <cstdint>
#include <vector>

#include <juce_core/juce_core.h>

#include "util/QVRChecked.h"

/** The records of the preset library: one preset, one section of the preset list, and one of
    the preset files the library is read from.

    They are plain values: the preset controller rebuilds them on every load, and the
    processor and the preset panel keep copies of them.
*/

/** Which file a preset or section came from. */
enum LMXPresetSource : int32_t
{
    kFactoryPresetSource = 0,
    kUserPresetSource = 1
};

/** One preset. */
struct LMXPresetRecord
{
    /** Index of its section in the controller's section list. */
    int32_t sectionIndex = 0;
    juce::String name;
    /** Empty when the file gives none. */
    juce::String note;
    /** Empty when the file gives none. */
    juce::String uuid;
    /** 18 entries by parameter index: the normalised value, valid when the preset sets that
        parameter. Not limited to 0..1: a stored value outside its range is limited only when
        the preset is applied. */
    std::vector<QVRChecked<float>> values;
    /** kUserPresetSource or kFactoryPresetSource. */
    int32_t source = kFactoryPresetSource;
};

/** One section of the preset list: a run of consecutive records. */
struct LMXPresetSection
{
    juce::String name;
    /** The section is open in the preset list. */
    bool expanded = false;
    /** Its records are presets [firstPreset, endPreset). */
    int32_t firstPreset = 0;
    /** At least 1: a section without presets is not listed. */
    int32_t presetCount = 0;
    int32_t endPreset = 0;
    int32_t source = kFactoryPresetSource;
    /** Position of the section in its file's section list, counting the sections that are not
        listed (those without presets for this channel configuration). */
    int32_t positionInFile = 0;
};

/** A preset file the library is read from. */
struct LMXPresetFile
{
    /** kUserPresetSource or kFactoryPresetSource; an entry with any other value is passed over. */
    int32_t isUserFile = kFactoryPresetSource;
    /** Full path; a leading "~" stands for the user's home folder at the time of reading. */
    juce::String path;
};
