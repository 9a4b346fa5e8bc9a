/*
 * Checks how the preset library is built from two JSON files, the user's and the factory's, and
 * what remains when one is absent, old or damaged. A loading test writes its files through the
 * fixture, has the controller load them, and then reads the presets, sections, favourite and
 * current preset back. The files must be written before the load, since the load is what reads
 * them. User presets come first in one joint list, so an expected index depends on how many
 * presets the user file contributed. The table tests rewrite a file for each row and put the row's
 * text into the failure message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "PresetTestSupport.h"
#include "presets/LMXPresetDocument.h"
#include "presets/LMXPresetLocations.h"

namespace
{
using qvrtest::Json;
using qvrtest::makeProductFile;
using qvrtest::makeStoredPreset;
using qvrtest::makeStoredSection;
using qvrtest::PresetFixture;
using qvrtest::SignalLog;

/** Every record lies in the range of the section its index names, and the sections tile the
    list without gaps. */
void expectConsistentLists (const LMXPresetController& c)
{
    const auto& sections = c.getSections();
    const auto& presets = c.getPresets();
    // A cursor walks the sections in order, so a gap, an overlap or a wrong order shows up at the
    // section where it starts. With sections of 2, 1 and 2 presets the ranges are 0 to 2, 2 to 3
    // and 3 to 5, and the cursor ends at 5.
    int32_t next = 0;
    for (std::size_t s = 0; s < sections.size(); ++s)
    {
        const auto& section = sections[s];
        EXPECT_EQ (section.firstPreset, next) << section.name;
        // A section without presets must not be in the list at all; loading drops it.
        EXPECT_GE (section.presetCount, 1) << section.name;
        EXPECT_EQ (section.endPreset, section.firstPreset + section.presetCount) << section.name;
        for (auto i = section.firstPreset; i < section.endPreset; ++i)
        {
            EXPECT_EQ (presets[static_cast<std::size_t> (i)].sectionIndex, static_cast<int32_t> (s)) << presets[static_cast<std::size_t> (i)].name;
            EXPECT_EQ (presets[static_cast<std::size_t> (i)].source, section.source);
        }
        next = section.endPreset;
    }
    // The loop above sees only presets that some section covers. This comparison catches presets
    // left over behind the last range.
    EXPECT_EQ (static_cast<std::size_t> (next), presets.size());
    for (const auto& p : presets)
        EXPECT_EQ (p.values.size(), kNumParameters) << p.name;
}

using PresetLoading = PresetFixture;

//==============================================================================
TEST_F (PresetLoading, UserFileComesFirstThenFactorySectionsInFileOrder)
{
    // U2 is stored with an empty uuid and must still load, so a uuid cannot be relied on to
    // identify every preset.
    writeUser (makeProductFile ({ makeStoredSection ("Mine", { makeStoredPreset ("U1", "u-1"), makeStoredPreset ("U2", "") }) }));
    Json factory = makeProductFile ({ makeStoredSection ("A", { makeStoredPreset ("F1", "f-1") }),
                                      makeStoredSection ("B", { makeStoredPreset ("F2", "f-2"), makeStoredPreset ("F3", "f-3") }) });
    factory["FW3X"]["sections"][1]["presets"][0]["note"] = "bright";
    // A null note is accepted and reads back as an empty text, whereas a note of another type,
    // such as a number, is a fault that ends the file.
    factory["FW3X"]["sections"][1]["presets"][1]["note"] = nullptr;
    writeFactory (factory);

    auto& c = load();

    EXPECT_EQ (presetNames(), (std::vector<std::string> { "U1", "U2", "F1", "F2", "F3" }));
    EXPECT_EQ (sectionNames(), (std::vector<std::string> { "Mine", "A", "B" }));
    expectConsistentLists (c);

    const auto& p = c.getPresets();
    EXPECT_EQ (p[0].source, kUserPresetSource);
    EXPECT_EQ (p[2].source, kFactoryPresetSource);
    EXPECT_EQ (p[1].uuid, "");
    EXPECT_EQ (p[3].note, "bright");
    EXPECT_EQ (p[4].note, "");
    EXPECT_EQ (c.getSections()[0].source, kUserPresetSource);
}

TEST_F (PresetLoading, MissingFilesGiveAnEmptyLibraryThatStillReportsItsLoad)
{
    // The controller is built by hand here, so that the log is connected before initPresetFiles()
    // runs. A log attached after load() would miss the "loaded" signal.
    controller = std::make_shared<LMXPresetController> (processor, state);
    SignalLog log (*controller);
    controller->initPresetFiles (factoryFile());

    EXPECT_TRUE (controller->getPresets().empty());
    EXPECT_TRUE (controller->getSections().empty());
    // The favourite index is 0 even for an empty list, so it may be used to index the presets only
    // after checking that there are some. The current preset, by contrast, is invalid.
    EXPECT_EQ (controller->getFavoriteIndex(), 0u);
    EXPECT_FALSE (controller->getCurrentPreset().isValid());
    EXPECT_EQ (log.events, (std::vector<std::string> { "loaded" }));
    EXPECT_FALSE (userFile().exists()) << "loading never creates the user file";
}

//==============================================================================
struct StoredValueRow
{
    const char* what;
    Json values;
    // The entry to look at after loading. It can differ from the stored key: the row for a missing
    // key stores "4" and looks at 5.
    uint32_t index;
    bool expectSet;
    // Compared only when expectSet is true; the 0 in the other rows has no meaning.
    float expected;
};

// Stored files hold plain values, while the loaded preset holds normalised ones. Frequency is
// logarithmic from 20 Hz to 20 kHz: 2000 Hz gives log(100) / log(1000) = 2/3. Slope is linear: (51
// - 6) / 90 = 0.5. An output gain of 20 becomes 1.2222222 and stays above 1, because limiting
// happens when a preset is applied and not when it is loaded. A value that cannot be converted
// leaves its entry unset but keeps the preset.
TEST_F (PresetLoading, StoredPlainValuesBecomeNormalisedValuesByEachParametersRule)
{
    const std::vector<StoredValueRow> rows {
        { "frequency 2000 Hz", { { "2", 2000 } }, 2, true, 0.6666667f },
        { "frequency as a float", { { "2", 2000.0 } }, 2, true, 0.6666667f },
        { "output gain above its maximum is not limited", { { "9", 20 } }, 9, true, 1.2222222f },
        { "filter type", { { "1", 2 } }, 1, true, 2.0f / 3.0f },
        { "slope", { { "3", 51 } }, 3, true, (51.0f - 6.0f) / 90.0f },
        { "threshold", { { "7", -18 } }, 7, true, (-18.0f + 36.0f) / 36.0f },
        { "auto gain off", { { "11", -20 } }, 11, true, 0.0f },
        { "glide is linear", { { "14", 1255 } }, 14, true, (1255.0f - 10.0f) / 2490.0f },
        { "input trim", { { "16", 15 } }, 16, true, (15.0f + 30.0f) / 60.0f },
        { "master switch", { { "0", 1 } }, 0, true, 1.0f },
        { "a boolean is no number", { { "2", true } }, 2, false, 0.0f },
        { "a text is no number", { { "5", "50" } }, 5, false, 0.0f },
        { "a missing key", { { "4", 3 } }, 5, false, 0.0f },
        { "a negative frequency has no normalised value", { { "2", -5 } }, 2, false, 0.0f },
    };

    for (const auto& row : rows)
    {
        writeFactory (makeProductFile ({ makeStoredSection ("S", { makeStoredPreset ("P", "p", row.values) }) }));
        auto& c = load();
        // Ends the test if the preset was not loaded, since the next statement indexes the first
        // preset.
        ASSERT_EQ (c.getPresets().size(), 1u) << row.what;

        const auto& entry = c.getPresets()[0].values[row.index];
        EXPECT_EQ (entry.isValid(), row.expectSet) << row.what;
        if (row.expectSet)
        {
            EXPECT_NEAR (entry.value, row.expected, 1e-6f) << row.what;
        }
    }
}

TEST_F (PresetLoading, KeysThatNameNoParameterAreIgnored)
{
    // None of the three keys names a parameter: "18" and "-1" lie outside the index range and "x"
    // is no number. They cost the preset nothing but their own values, so it is still listed, with
    // every entry unset.
    writeFactory (makeProductFile ({ makeStoredSection ("S", { makeStoredPreset ("P", "p", { { "18", 1 }, { "x", 2 }, { "-1", 3 } }) }) }));
    auto& c = load();
    ASSERT_EQ (c.getPresets().size(), 1u);
    for (const auto& entry : c.getPresets()[0].values)
        EXPECT_FALSE (entry.isValid());
}

//==============================================================================
TEST_F (PresetLoading, LegacyOnlyFileIsMigratedKeepingEveryOtherMember)
{
    // The entry is kept in a variable because it is compared twice after the load: once under the
    // new key and once under the legacy key, which must both hold it unchanged.
    const Json legacyEntry = { { "favorite", "old-1" },
                               { "sections", Json::array ({ makeStoredSection ("Old", { makeStoredPreset ("Legacy", "old-1", { { "5", 50 } }) }) }) } };
    // With "0031" present and "FW3X" absent, loading copies the legacy entry to the new key and
    // writes the file. The unrelated "ZZ00" entry, with its mixed array, shows that members the
    // loader does not use survive the rewrite.
    writeUser ({ { "0031", legacyEntry }, { "ZZ00", { { "keep", { 1, 2.5, "x" } } } } });

    auto& c = load();

    EXPECT_EQ (presetNames(), (std::vector<std::string> { "Legacy" }));
    EXPECT_EQ (c.getFavoriteIndex(), 0u);

    // The raw bytes are kept besides the parsed form, because parsing hides layout. Serialising
    // the parsed document again must give the same bytes.
    const auto bytes = userBytes();
    const auto migrated = Json::parse (bytes);
    EXPECT_EQ (migrated.at ("FW3X"), legacyEntry);
    EXPECT_EQ (migrated.at ("0031"), legacyEntry) << "the legacy entry stays";
    EXPECT_EQ (migrated.at ("ZZ00"), (Json { { "keep", { 1, 2.5, "x" } } }));
    EXPECT_EQ (bytes, LMXPresetDocument::serialise (migrated)) << "rewritten in the serialised form";
}

TEST_F (PresetLoading, FileWithBothKeysIsNotRewritten)
{
    // The legacy entry holds no sections, so the preset "N" can only come from the "FW3X" entry.
    // Once that key exists the legacy one is not migrated again, otherwise it would overwrite
    // newer presets.
    writeUser ({ { "0031", makeProductFile ({})["FW3X"] },
                 { "FW3X", makeProductFile ({ makeStoredSection ("New", { makeStoredPreset ("N", "n") }) })["FW3X"] } });
    // Taken before the load, so that even a rewrite which changes nothing but the layout is
    // noticed.
    const auto before = userBytes();

    load();

    EXPECT_EQ (presetNames(), (std::vector<std::string> { "N" }));
    EXPECT_EQ (userBytes(), before);
}

//==============================================================================
struct ChannelRow
{
    const char* what;
    // Stored as the preset's "channels" member: a list of pairs, each with the input count first
    // and the output count second.
    Json channels;
    bool takenInStereo;
    bool takenInMono;
};

// A preset is kept if one of its usable pairs equals the channel counts of the main buses, or if
// it has no usable pair at all. The pair 1, 2 therefore fails for both layouts tested, since they
// are 1 in, 1 out and 2 in, 2 out. Fractions are cut off, so 2.9, 2.2 counts as 2, 2. A list of
// three numbers is not a pair and is passed over, which leaves 2, 2 to decide in that row.
TEST_F (PresetLoading, ChannelsKeepOnlyPresetsMadeForTheMainBuses)
{
    const std::vector<ChannelRow> rows {
        { "stereo only", Json::array ({ { 2, 2 } }), true, false },
        { "mono or stereo", Json::array ({ { 1, 1 }, { 2, 2 } }), true, true },
        { "mono to stereo", Json::array ({ { 1, 2 } }), false, false },
        { "empty list", Json::array(), true, true },
        { "null", nullptr, true, true },
        { "counts are truncated", Json::array ({ { 2.9, 2.2 } }), true, false },
        { "booleans count 1 and 0", Json::array ({ { true, true } }), false, true },
        { "other elements are passed over", Json::array ({ "x", { 1, 1, 1 }, { 2, 2 } }), true, false },
        { "no usable pair at all", Json::array ({ "x", 7 }), true, true },
    };

    for (const bool mono : { false, true })
    {
        const auto set = mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        // The layout has to be in place before load(), because presets are filtered against it
        // while loading. If it were refused, the rows would be judged against the former layout,
        // so the test stops here.
        ASSERT_TRUE (processor.setBusesLayout (layout));

        for (const auto& row : rows)
        {
            auto preset = makeStoredPreset ("P", "p");
            preset["channels"] = row.channels;
            writeFactory (makeProductFile ({ makeStoredSection ("S", { preset }) }));

            auto& c = load();
            EXPECT_EQ (c.getPresets().size(), (mono ? row.takenInMono : row.takenInStereo) ? 1u : 0u)
                << row.what << (mono ? " (mono)" : " (stereo)");
        }
    }
}

TEST_F (PresetLoading, SectionWhosePresetsAreAllDroppedGivesItsIndexToTheNext)
{
    // Three ways for a section to end up empty are tried: its only preset is filtered out, its
    // list is empty, or it has no "presets" member. None of them is a fault, as the section after
    // them still loads.
    auto monoOnly = makeStoredPreset ("Mono", "m");
    monoOnly["channels"] = Json::array ({ { 1, 1 } });
    writeFactory (makeProductFile ({ makeStoredSection ("Gone", { monoOnly }),
                                     makeStoredSection ("Empty", Json::array()),
                                     { { "section", "No presets member" } },
                                     makeStoredSection ("Kept", { makeStoredPreset ("K", "k") }) }));

    auto& c = load();

    EXPECT_EQ (sectionNames(), (std::vector<std::string> { "Kept" }));
    ASSERT_EQ (c.getPresets().size(), 1u);
    // The index counts the sections that were kept and not those in the file, where "Kept" is the
    // fourth.
    EXPECT_EQ (c.getPresets()[0].sectionIndex, 0);
}

//==============================================================================
TEST_F (PresetLoading, UserFavouriteNamingAFactoryPresetWins)
{
    // A user file may consist of a favourite alone. Its uuid is looked up in the joint list, so it
    // can name a factory preset: f-2 at index 1 wins over the factory file's own choice, f-1 at 0.
    writeUser ({ { "FW3X", { { "favorite", "f-2" } } } });
    writeFactory (makeProductFile ({ makeStoredSection ("A", { makeStoredPreset ("F1", "f-1"), makeStoredPreset ("F2", "f-2") }) }, "f-1"));

    auto& c = load();

    EXPECT_EQ (c.getFavoriteIndex(), 1u);
    EXPECT_EQ (c.getCurrentPreset().get(), 1u) << "a new instance starts at the favourite";
}

struct FavouriteRow
{
    const char* what;
    // A raw JSON value and not a string, so that null and empty containers can be stored as well.
    Json userFavourite;
    uint32_t expectedIndex;
};

TEST_F (PresetLoading, FavouriteFallsBackToTheFactoryFileThenToItsFirstPreset)
{
    // User presets U1, U2 at 0 and 1; factory presets F1, F2 at 2 and 3; the factory file
    // names F2.
    const std::vector<FavouriteRow> rows {
        { "names no loaded preset", "nobody", 3 },
        { "null counts as absent", nullptr, 3 },
        { "an empty object counts as absent", Json::object(), 3 },
        { "an empty array counts as absent", Json::array(), 3 },
        { "names a user preset", "u-2", 1 },
    };

    for (const auto& row : rows)
    {
        auto user = makeProductFile ({ makeStoredSection ("U", { makeStoredPreset ("U1", "u-1"), makeStoredPreset ("U2", "u-2") }) });
        user["FW3X"]["favorite"] = row.userFavourite;
        writeUser (user);
        writeFactory (makeProductFile ({ makeStoredSection ("A", { makeStoredPreset ("F1", "f-1"), makeStoredPreset ("F2", "f-2") }) }, "f-2"));
        EXPECT_EQ (load().getFavoriteIndex(), row.expectedIndex) << row.what;
    }

    // Nobody names a usable favourite: the first factory preset, after the user's presets.
    writeUser (makeProductFile ({ makeStoredSection ("U", { makeStoredPreset ("U1", "u-1") }) }, "nobody"));
    // With U1 at 0, the first factory preset is at 1. A result of 0 would mean that the fallback
    // took the first preset of the whole list.
    writeFactory (makeProductFile ({ makeStoredSection ("A", { makeStoredPreset ("F1", "f-1") }) }, "also nobody"));
    EXPECT_EQ (load().getFavoriteIndex(), 1u);
}

struct FactoryDefaultRow
{
    const char* what;
    std::optional<Json> factory; ///< none: no factory file
    // The text "None" stands both for a missing factory file and for a favourite whose name is
    // empty.
    std::string expectedName;
};

TEST_F (PresetLoading, TheFactoryDefaultIsTheFactoryFilesFavouriteWhateverTheUserChose)
{
    // The user file holds U1 (u-1) and names it the favourite; the factory file varies.
    const auto factory = [] (const std::string& secondName, const std::string& favourite)
    { return makeProductFile ({ makeStoredSection ("A", { makeStoredPreset ("F1", "f-1"), makeStoredPreset (secondName, "f-2") }) }, favourite); };
    // The lookup is confined to the factory's presets. In the row with "u-1" the uuid does exist
    // in the library, but it belongs to the user's U1, so the result is F1, the factory's first.
    const std::vector<FactoryDefaultRow> rows {
        { "the factory file's favourite", factory ("F2", "f-2"), "F2" },
        { "a favourite the factory file does not hold: its first preset", factory ("F2", "nobody"), "F1" },
        { "a favourite naming the user's preset: the factory's first", factory ("F2", "u-1"), "F1" },
        { "no favourite: the factory's first", factory ("F2", ""), "F1" },
        { "a favourite without a name", factory ("", "f-2"), "None" },
        { "no factory file", std::nullopt, "None" },
    };

    for (const auto& row : rows)
    {
        writeUser (makeProductFile ({ makeStoredSection ("U", { makeStoredPreset ("U1", "u-1") }) }, "u-1"));
        // Removes the file of the previous row; otherwise the row without a factory file would
        // read that one.
        factoryFile().deleteFile();
        if (row.factory.has_value())
            writeFactory (*row.factory);

        auto& c = load();

        EXPECT_EQ (c.getFactoryDefaultName(), juce::String (row.expectedName)) << row.what;
        EXPECT_EQ (c.getPresets()[c.getFavoriteIndex()].name, "U1") << row.what << ": the library's favourite stays the user's";
    }
}

TEST_F (PresetLoading, FavouriteOfAnotherTypeEndsTheReadingOfItsFile)
{
    // A number is neither a uuid nor an absent value, so it counts as a fault. It costs the whole
    // user file, including the intact U1, while null or an empty object costs only the favourite.
    // The factory file is read regardless.
    auto user = makeProductFile ({ makeStoredSection ("U", { makeStoredPreset ("U1", "u-1") }) });
    user["FW3X"]["favorite"] = 5;
    writeUser (user);
    writeFactory (makeProductFile ({ makeStoredSection ("A", { makeStoredPreset ("F1", "f-1") }) }));

    load();

    EXPECT_EQ (presetNames(), (std::vector<std::string> { "F1" }));
}

TEST_F (PresetLoading, PresetNameIsNoneForAnUnknownUuidOrAnEmptyName)
{
    // F1 is the ordinary case. The second preset has a uuid but an empty name, which must be told
    // apart from an unknown uuid by other means, since both give "None".
    writeFactory (makeProductFile ({ makeStoredSection ("A", { makeStoredPreset ("F1", "f-1"), makeStoredPreset ("", "f-2") }) }));
    auto& c = load();

    EXPECT_EQ (c.getPresetName ("f-1").get(), "F1");
    // An unknown uuid still gives a valid result, so callers cannot use isValid() to learn whether
    // the preset exists.
    const auto unknown = c.getPresetName ("missing");
    EXPECT_TRUE (unknown.isValid());
    EXPECT_EQ (unknown.get(), "None");
    EXPECT_EQ (c.getPresetName ("f-2").get(), "None");
}

//==============================================================================
TEST_F (PresetLoading, FaultInsideASectionDropsThatWholeSectionButKeepsWhatCameBefore)
{
    writeUser (makeProductFile ({ makeStoredSection ("Mine", { makeStoredPreset ("U1", "u-1") }) }));
    // The second preset of "Broken" has no name. That drops the section together with its good
    // preset B1, and "After" is not read any more, while "Complete" was already finished and
    // stays.
    writeFactory (makeProductFile ({ makeStoredSection ("Complete", { makeStoredPreset ("C1", "c-1") }),
                                     makeStoredSection ("Broken", { makeStoredPreset ("B1", "b-1"), Json { { "uuid", "b-2" } } }),
                                     makeStoredSection ("After", { makeStoredPreset ("A1", "a-1") }) },
                                   "b-1"));

    auto& c = load();

    EXPECT_EQ (presetNames(), (std::vector<std::string> { "U1", "C1" }));
    EXPECT_EQ (sectionNames(), (std::vector<std::string> { "Mine", "Complete" }));
    expectConsistentLists (c);
    // The favourite b-1 was dropped with its section, so the index falls back to the first factory
    // preset: C1 at 1, behind the user's U1 at 0.
    EXPECT_EQ (c.getFavoriteIndex(), 1u) << "the favourite of a half-read file still counts, but names nothing here";
}

struct FaultRow
{
    const char* what;
    // Placed as the last preset of a section whose first preset is good, so that each row also
    // shows whether the good one is dropped with it.
    Json brokenPreset;
};

TEST_F (PresetLoading, EachKindOfFaultEndsTheFileAtThatPoint)
{
    // Channel lists have a fine line between skipping and failing. A text in place of a pair is
    // passed over, but a text inside a pair is a fault, and so is an object in place of a pair.
    // The count 1e30 has to be caught before conversion, because turning a double outside the
    // integer's range into an int32 is undefined in C++.
    const std::vector<FaultRow> rows {
        { "name missing", Json { { "uuid", "x" } } },
        { "name not a string", Json { { "name", 7 } } },
        { "note neither string nor null", Json { { "name", "X" }, { "note", 3 } } },
        { "uuid null", Json { { "name", "X" }, { "uuid", nullptr } } },
        { "preset not an object", Json ("X") },
        { "channel count not a number", Json { { "name", "X" }, { "channels", Json::array ({ Json::array ({ "a", 2 }) }) } } },
        { "channel pair as an object", Json { { "name", "X" }, { "channels", Json::array ({ Json { { "in", 2 }, { "out", 2 } } }) } } },
        { "channel count beyond int32", Json { { "name", "X" }, { "channels", Json::array ({ Json::array ({ 1e30, 2 }) }) } } },
    };

    for (const auto& row : rows)
    {
        // The fault sits in the user file, so the factory preset F also proves that a fault ends
        // only the file it is in. "Before" must vanish with its section, and "Good" must stay.
        writeUser (makeProductFile ({ makeStoredSection ("Good", { makeStoredPreset ("G", "g") }),
                                      makeStoredSection ("Bad", { makeStoredPreset ("Before", "before"), row.brokenPreset }) }));
        writeFactory (makeProductFile ({ makeStoredSection ("Factory", { makeStoredPreset ("F", "f") }) }));

        auto& c = load();
        EXPECT_EQ (presetNames(), (std::vector<std::string> { "G", "F" })) << row.what;
        expectConsistentLists (c);
    }
}

//==============================================================================
TEST_F (PresetLoading, RecordedPresetBecomesCurrentWithoutApplyingItsValues)
{
    writeFactory (makeProductFile ({ makeStoredSection ("A", { makeStoredPreset ("F1", "f-1", { { "5", 0 } }) }),
                                     makeStoredSection ("B", { makeStoredPreset ("F2", "f-2", { { "5", 10 } }) }) },
                                   "f-1"));
    // Recorded before the controller exists, because the load looks for the recorded uuid. It
    // takes precedence over the favourite f-1.
    state.setLastPresetRecorded ("f-2");
    // F2 stores 10 for this parameter. Comparing with the value from before the load shows that
    // becoming current does not apply it.
    const auto mixBefore = parameterValue (kParamFilterMix);

    controller = std::make_shared<LMXPresetController> (processor, state);
    SignalLog log (*controller);
    controller->initPresetFiles (factoryFile());

    EXPECT_EQ (controller->getCurrentPreset().get(), 1u);
    EXPECT_EQ (parameterValue (kParamFilterMix), mixBefore);
    EXPECT_FALSE (controller->isPresetModified()) << "a recorded preset keeps the flag it had";
    // The order matters to listeners: by the time "loaded" arrives, the section is open and the
    // current preset has been announced.
    EXPECT_EQ (log.events, (std::vector<std::string> { "expanded:1", "name:F2:1", "uuid:f-2", "index:1", "loaded" }));
    EXPECT_TRUE (controller->getSections()[1].expanded);
    EXPECT_FALSE (controller->getSections()[0].expanded);
}

TEST_F (PresetLoading, FavouriteChosenInsteadIsComparedWithTheParameters)
{
    // Filter Mix is at its table default of 100 %; the favourite stores 10 %.
    writeFactory (makeProductFile ({ makeStoredSection ("A", { makeStoredPreset ("F1", "f-1", { { "5", 10 } }) }) }, "f-1"));
    // A record that matches no loaded preset is passed over, and the favourite becomes current in
    // its place.
    state.setLastPresetRecorded ("not here");

    auto& c = load();

    EXPECT_EQ (c.getCurrentPreset().get(), 0u);
    // The favourite's values are not applied either. The mix still stands at 100 % against the
    // stored 10 %, so the preset counts as modified from the start.
    EXPECT_TRUE (c.isPresetModified());
}

TEST_F (PresetLoading, SectionsKeepTheirOpenStateAcrossLoadsByName)
{
    writeUser (makeProductFile ({ makeStoredSection ("U", { makeStoredPreset ("U1", "u-1") }) }));
    writeFactory (makeProductFile ({ makeStoredSection ("A", { makeStoredPreset ("F1", "f-1") }),
                                     makeStoredSection ("B", { makeStoredPreset ("F2", "f-2") }) },
                                   "f-1"));
    // The load makes the favourite F1 current, which opens its section "A". That is section 1, as
    // the user section "U" comes first.
    auto& c = load();
    ASSERT_TRUE (c.getSections()[1].expanded);
    // Selecting F2 opens "B". Going back to U1 afterwards leaves "B" open, so its state has to
    // survive the reload without the current preset's help.
    ASSERT_TRUE (c.selectPreset (2, false, false));
    ASSERT_TRUE (c.getSections()[2].expanded);
    ASSERT_TRUE (c.selectPreset (0, false, false));

    // The user section disappears: "A" and "B" move up and keep their states by name, and the
    // favourite (nothing is recorded) becomes current in "A".
    writeUser (Json::object());
    // Reloads the same controller, since the open states to be carried over are held there.
    // Matching by index would go wrong here: "A" moves from 1 to 0 and "B" from 2 to 1.
    c.loadPresetLibrary();

    EXPECT_EQ (sectionNames(), (std::vector<std::string> { "A", "B" }));
    EXPECT_TRUE (c.getSections()[0].expanded);
    EXPECT_TRUE (c.getSections()[1].expanded);

    // A collapsed section stays collapsed unless the current preset lies in it.
    writeFactory (makeProductFile ({ makeStoredSection ("A", { makeStoredPreset ("F1", "f-1") }),
                                     makeStoredSection ("C", { makeStoredPreset ("F3", "f-3") }) },
                                   "f-1"));
    c.loadPresetLibrary();
    EXPECT_TRUE (c.getSections()[0].expanded);
    // "C" has no former state under its name and starts closed, although "B" was open at the same
    // index.
    EXPECT_FALSE (c.getSections()[1].expanded);
}

//==============================================================================
struct DamagedFileRow
{
    const char* what;
    // Written as raw bytes, because several rows are not valid JSON and could not pass through the
    // JSON helpers.
    std::string bytes;
};

TEST_F (PresetLoading, DamagedUserFileIsLeftAsItIsAndTheFactoryPresetsStillLoad)
{
    // A valid file as text, from which the truncated row takes the first half. The cut leaves its
    // brackets unclosed.
    const auto valid = makeProductFile ({ makeStoredSection ("U", { makeStoredPreset ("U1", "u-1") }) }).dump (4);
    // The rows move from text that does not parse to JSON that parses but has the wrong type at
    // some level: root, product entry, section list or section. The bytes 0xff and 0xfe cannot
    // occur in UTF-8.
    const std::vector<DamagedFileRow> rows {
        { "not JSON", "this is not json" },
        { "truncated", valid.substr (0, valid.size() / 2) },
        { "root is an array", "[1, 2, 3]" },
        { "product entry is a number", R"({"FW3X": 3})" },
        { "sections is an object", R"({"FW3X": {"sections": {"a": 1}}})" },
        { "section is a text", R"({"FW3X": {"sections": ["x"]}})" },
        { "invalid UTF-8", "{\"FW3X\": {\"sections\": [{\"section\": \"\xff\xfe\"}]}}" },
    };

    for (const auto& row : rows)
    {
        writeBytes (userFile(), row.bytes);
        writeFactory (makeProductFile ({ makeStoredSection ("A", { makeStoredPreset ("F1", "f-1") }) }));

        auto& c = load();
        EXPECT_EQ (presetNames(), (std::vector<std::string> { "F1" })) << row.what;
        EXPECT_EQ (c.getCurrentPreset().get(), 0u) << row.what;
        // The damaged file must stay byte for byte, so that its presets can still be recovered by
        // hand. Loading must therefore not replace it with an empty or repaired document.
        EXPECT_EQ (userBytes(), row.bytes) << row.what;
    }
}

//==============================================================================
struct BundleRow
{
    const char* format;
    const char* binary;
    const char* factoryFile;
};

TEST (PresetLocations, FactoryFileLiesInEachFormatsBundle)
{
    // The VST3 binary lies in an architecture folder inside "Contents", so "Resources" is found
    // next to that folder. For LV2 and the standalone program, "Contents" lies beside the binary
    // itself.
    const std::vector<BundleRow> rows {
        { "VST3", "/p/VST3/Fenwa.vst3/Contents/x86_64-linux/Fenwa.so", "/p/VST3/Fenwa.vst3/Contents/Resources/LMPresets.json" },
        { "LV2", "/p/LV2/Fenwa.lv2/libFenwa.so", "/p/LV2/Fenwa.lv2/Contents/Resources/LMPresets.json" },
        { "Standalone", "/p/Standalone/Fenwa", "/p/Standalone/Contents/Resources/LMPresets.json" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (LMXPresetLocations::getFactoryPresetsFile (juce::File (row.binary)).getFullPathName(),
                   juce::String (row.factoryFile)) << row.format;
}

TEST_F (PresetLoading, UserFileFollowsTheHomeFolder)
{
    // Files are compared by path, so the user file need not exist for this check.
    EXPECT_EQ (LMXPresetLocations::getUserPresetsFile(), userFile());
}
} // namespace
