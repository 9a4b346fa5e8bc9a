// What the preset panel asks of the controller beyond selection and editing: a preset's index
// by uuid, the favourite by uuid (an unknown uuid changes nothing), the sections' open state,
// and write failures injected into the file layer.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "PresetTestSupport.h"
#include "presets/LMXPresetFileUpdate.h"

namespace
{
using qvrtest::makeProductFile;
using qvrtest::makeStoredPreset;
using qvrtest::makeStoredSection;
using qvrtest::SignalLog;

/** A user section "Mine" (U1, U2) and two factory sections: "Bass" (F1, the favourite, and a
    second preset carrying U1's uuid) and "Keys" (F2). */
class PresetLookup : public qvrtest::PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();
        writeFactory (makeProductFile ({ makeStoredSection ("Bass", { makeStoredPreset ("F1", "f-1"), makeStoredPreset ("Twin", "u-1") }),
                                         makeStoredSection ("Keys", { makeStoredPreset ("F2", "f-2") }) },
                                       "f-1"));
        writeUser (makeProductFile ({ makeStoredSection ("Mine", { makeStoredPreset ("U1", "u-1"), makeStoredPreset ("U2", "u-2") }) }));
        load();
    }
};

TEST_F (PresetLookup, IndexOfAUuidIsItsFirstPresetInListOrder)
{
    ASSERT_EQ (presetNames(), (std::vector<std::string> { "U1", "U2", "F1", "Twin", "F2" }));

    const struct
    {
        const char* uuid;
        bool found;
        uint32_t index;
    } rows[] = {
        { "u-1", true, 0 },   // the user preset, before the factory preset with the same uuid
        { "u-2", true, 1 },
        { "f-2", true, 4 },
        { "F-2", false, 0 },  // case matters
        { "gone", false, 0 },
        { "", false, 0 },
    };

    for (const auto& row : rows)
    {
        const auto index = controller->findPresetIndex (row.uuid);
        EXPECT_EQ (index.isValid(), row.found) << row.uuid;
        if (row.found && index.isValid())
        {
            EXPECT_EQ (index.value, row.index) << row.uuid;
        }
    }
}

TEST_F (PresetLookup, FavouriteByUuidWritesTheFileAndAnUnknownUuidChangesNothing)
{
    const auto before = userBytes();
    SignalLog log (*controller);

    EXPECT_FALSE (controller->setFavoriteByUuid ("from-another-machine"));
    EXPECT_EQ (userBytes(), before);
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (controller->getFavoriteIndex(), static_cast<uint32_t> (indexOf ("F1")));

    EXPECT_TRUE (controller->setFavoriteByUuid ("f-2"));
    EXPECT_EQ (readUser().at ("FW3X").at ("favorite"), "f-2");
    EXPECT_EQ (controller->getFavoriteIndex(), static_cast<uint32_t> (indexOf ("F2")));
    EXPECT_TRUE (log.contains ("favorite"));
}

TEST_F (PresetLookup, SectionsStayOpenOrClosedByNameAcrossReloads)
{
    const auto& sections = controller->getSections();
    ASSERT_EQ (sectionNames(), (std::vector<std::string> { "Mine", "Bass", "Keys" }));

    controller->setSectionExpanded (2, true);
    controller->setSectionExpanded (1, false);
    controller->setSectionExpanded (3, true); // outside the list: nothing
    controller->loadPresetLibrary();

    // The favourite F1 is current again after the reload, which opens its section "Bass".
    EXPECT_TRUE (sections[2].expanded);
    EXPECT_TRUE (sections[1].expanded);

    controller->setSectionExpanded (2, false);
    controller->loadPresetLibrary();
    EXPECT_FALSE (sections[2].expanded);
}

TEST_F (PresetLookup, AnInjectedWriteFailureIsReportedWithItsCauseAndLeavesTheFile)
{
    const auto before = userBytes();
    const auto presetCount = controller->getPresets().size();

    const struct
    {
        int error;
        const char* words;
    } rows[] = { { ENOSPC, "No space left on device" }, { EROFS, "Read-only file system" }, { EIO, "Input/output error" } };

    for (const auto& row : rows)
    {
        LMXPresetFileUpdate::ScopedWriteFailure failure (row.error);
        try
        {
            controller->saveNewUserPreset ("Lost", "", "", {});
            ADD_FAILURE() << "the failed write was not reported: " << row.words;
        }
        catch (const LMXPresetFileError& e)
        {
            EXPECT_THAT (e.what(), testing::HasSubstr ("cannot be written"));
            EXPECT_THAT (e.what(), testing::HasSubstr (row.words));
        }
    }

    EXPECT_EQ (userBytes(), before);
    EXPECT_EQ (controller->getPresets().size(), presetCount);

    // Gone with the last failure: writing works again.
    controller->saveNewUserPreset ("Kept", "", "", {});
    EXPECT_NE (indexOf ("Kept"), -1);
}
} // namespace
