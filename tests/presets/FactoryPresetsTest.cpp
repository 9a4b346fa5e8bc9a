/*
 * Checks the preset file the plug-in ships, both as raw text and as the controller loads it. The
 * fixture reads the file once, keeps its bytes and the parsed JSON, and places a copy at the
 * fixture's factory path before loading. Tests then either inspect the JSON or walk the
 * controller's presets, using the uuid to get from a loaded record back to its stored values.
 * Limits and defaults come from the parameter tables, so a change to those can fail tests here
 * with the presets untouched.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "PresetTestSupport.h"
#include "presets/LMXPresetDocument.h"
#include "product/QVRProduct.h"

namespace
{
using qvrtest::Json;

/** The factory presets the plug-in ships, as authored. */
class FactoryPresets : public qvrtest::PresetFixture
{
protected:
    // The copy has to be written before load(), and the ASSERT ends the set-up early if the
    // shipped file is missing, in which case GoogleTest does not run the test body.
    void SetUp() override
    {
        PresetFixture::SetUp();
        shipped = juce::File (QVR_FACTORY_PRESETS_FILE);
        ASSERT_TRUE (shipped.existsAsFile()) << shipped.getFullPathName();
        bytes = readBytes (shipped);
        document = Json::parse (bytes);
        writeBytes (factoryFile(), bytes);
        load();
    }

    // Searches the sections in file order and returns the first preset with the record's uuid. The
    // reference points into `document`, so it holds only while that is left unchanged. No match
    // throws, which GoogleTest reports as a failure of the running test.
    const Json& storedPresetOf (const LMXPresetRecord& record) const
    {
        for (const auto& section : document.at ("FW3X").at ("sections"))
            for (const auto& preset : section.at ("presets"))
                if (preset.at ("uuid") == record.uuid.toStdString())
                    return preset;
        throw std::runtime_error ("not in the file: " + record.name.toStdString());
    }

    juce::File shipped;
    std::string bytes;
    Json document;
};

//==============================================================================
TEST_F (FactoryPresets, AreWrittenInTheWritersOwnForm)
{
    // Compares byte for byte, so a hand edit that changes only the spacing fails too.
    EXPECT_EQ (bytes, LMXPresetDocument::serialise (document));
    EXPECT_EQ (document.size(), 1u) << "only this product's entry";
}

TEST_F (FactoryPresets, LoadInSectionsWithTheDefaultPresetAsFavourite)
{
    const auto& presets = controller->getPresets();
    ASSERT_GE (controller->getSections().size(), 3u);
    EXPECT_GE (presets.size(), 12u);
    EXPECT_LE (presets.size(), 30u);
    EXPECT_EQ (document.at ("FW3X").at ("sections").size(), controller->getSections().size()) << "no section was dropped";

    const auto& favourite = presets.at (controller->getFavoriteIndex());
    EXPECT_EQ (favourite.uuid, juce::String (kProductUUID));
    EXPECT_EQ (favourite.name, "Default");
    EXPECT_EQ (favourite.source, kFactoryPresetSource);
    EXPECT_EQ (controller->getCurrentPreset().get(), controller->getFavoriteIndex());
}

TEST_F (FactoryPresets, NamesAndUuidsAreUniqueAndUuidsAreVersionFour)
{
    std::set<juce::String> names, uuids;

    for (const auto& preset : controller->getPresets())
    {
        // insert() gives false in `second` for a value already in the set, so the later of two
        // duplicates is the one reported.
        EXPECT_TRUE (names.insert (preset.name).second) << preset.name;
        EXPECT_TRUE (uuids.insert (preset.uuid).second) << preset.uuid;
        EXPECT_TRUE (qvrtest::isVersion4Uuid (preset.uuid)) << preset.name;
        EXPECT_TRUE (preset.note.isNotEmpty()) << preset.name << " says what it is for";
    }
}

TEST_F (FactoryPresets, EveryStoredValueIsALegalValueOfItsParameter)
{
    std::set<float> filterTypes;

    for (const auto& record : controller->getPresets())
    {
        const auto& values = storedPresetOf (record).at ("values");
        for (const auto& [key, value] : values.items())
        {
            const auto index = static_cast<uint32_t> (std::stoul (key));
            // Has to be an ASSERT: the index addresses the spec table below, and an EXPECT would
            // go on to read past its end.
            ASSERT_LT (index, kNumParameters) << record.name;
            ASSERT_TRUE (value.is_number()) << record.name << " " << key;

            const auto plain = value.get<float>();
            const auto& spec = kDSPParameterSpecTable[index];
            EXPECT_GE (plain, spec.minValue) << record.name << " " << key;
            EXPECT_LE (plain, spec.maxValue) << record.name << " " << key;
            // Catches what the range checks let through: a value between the limits that
            // legalising would still move.
            EXPECT_EQ (legaliseParameterValue (index, plain), plain) << record.name << " " << key << " is on the grid";
        }

        // Presets never switch the plug-in off or fire the momentary meter reset.
        EXPECT_FALSE (values.contains ("0")) << record.name;
        EXPECT_FALSE (values.contains ("15")) << record.name;

        if (values.contains ("1"))
            filterTypes.insert (values.at ("1").get<float>());
    }

    // Equality works both ways: a type no preset uses fails, and so does a stray value such as 4.
    EXPECT_EQ (filterTypes, (std::set<float> { 0.0f, 1.0f, 2.0f, 3.0f })) << "LO, HI, BP and Off all appear";
}

TEST_F (FactoryPresets, DefaultPresetHoldsTheTableDefaultsOfEveryParameterItSets)
{
    const auto& favourite = controller->getPresets().at (controller->getFavoriteIndex());
    const auto& values = storedPresetOf (favourite).at ("values");

    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        // Presets leave these two out, so requiring them here would contradict the test above.
        if (i == kParamMasterOnOff || i == kParamResetMeters)
            continue;

        const auto key = std::to_string (i);
        ASSERT_TRUE (values.contains (key)) << "the default preset sets parameter " << i;
        // Exact comparison works because both sides are floats: a stored 0.1 narrows to the same
        // float as 0.1f.
        EXPECT_EQ (values.at (key).get<float>(), kParameterInfoTable[i].defaultValue) << i;
    }
}

TEST_F (FactoryPresets, EachPresetMatchesItselfOnceApplied)
{
    for (uint32_t i = 0; i < controller->getPresets().size(); ++i)
    {
        // Starts from true so that the check below cannot pass merely because the flag was never
        // set.
        controller->setPresetModified (true);
        ASSERT_TRUE (controller->selectPreset (i, false, true));

        controller->updateModifiedState ({}, {});
        EXPECT_FALSE (controller->isPresetModified()) << controller->getPresets()[i].name;
    }
}
} // namespace
