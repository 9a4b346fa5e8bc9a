/*
 * Checks what saving, replacing, updating, renaming, deleting, moving and choosing a favourite do
 * to the user presets file, the loaded library and the controller's signals. A typical test writes
 * a user file or leaves it missing, calls load(), edits through the controller, and then compares
 * the file's JSON or raw bytes, the preset list and a SignalLog. The file must be in place before
 * load(), because the indices passed to the controller come from the list it loaded. The later
 * tests put damaged, unreadable, linked or read-only files at the path and expect an
 * LMXPresetFileError with the content untouched.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PresetTestSupport.h"
#include "presets/LMXPresetDocument.h"
#include "presets/LMXPresetFileUpdate.h"

namespace
{
using qvrtest::Json;
using qvrtest::makeProductFile;
using qvrtest::makeStoredPreset;
using qvrtest::makeStoredSection;
using qvrtest::SignalLog;
using PlainValues = LMXPresetController::PlainValues;

/** The table defaults with a few values of its own; 0.1 dB shows how single-precision values
    are widened when written. */
PlainValues makeValues (float frequency)
{
    PlainValues values {};
    for (std::size_t i = 0; i < kNumParameters; ++i)
        values[i] = kParameterInfoTable[i].defaultValue;
    values[kParamFilterFreq] = frequency;
    values[kParamOutputGain] = 0.1f;
    return values;
}

/** The "values" member a writer stores for these values. */
Json storedValues (const PlainValues& values)
{
    auto stored = Json::object();
    // The key is the parameter's index as decimal text. The cast widens the float exactly, so 0.1f
    // becomes 0.10000000149011612; comparing with a double 0.1 would fail.
    for (std::size_t i = 0; i < kNumParameters; ++i)
        stored[std::to_string (i)] = static_cast<double> (values[i]);
    return stored;
}

Json userPresetsOf (const Json& document, std::size_t section = 0)
{
    // Uses at() throughout, so a missing member throws and fails the test. On a const document,
    // operator[] with a missing key would be undefined behaviour.
    return document.at ("FW3X").at ("sections").at (section).at ("presets");
}

std::vector<std::string> namesIn (const Json& presetList)
{
    std::vector<std::string> names;
    for (const auto& p : presetList)
        names.push_back (p.at ("name").get<std::string>());
    return names;
}

/** A factory file with "F1" (the favourite) and "F2". */
class UserPresetEditing : public qvrtest::PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();
        // With no favourite in the user file, "f-1" is the one that counts, and tests rely on F1
        // being current after a plain load().
        writeFactory (makeProductFile ({ makeStoredSection ("Factory", { makeStoredPreset ("F1", "f-1"), makeStoredPreset ("F2", "f-2") }) }, "f-1"));
    }

    /** A user file with sections "User" (A, a preset without uuid, B, C) and "Second" (A
        again, D), written in another layout than the writer's. */
    void writeTwoSectionUserFile (const std::string& favourite = {})
    {
        // The uuid "a" is used again in the second section on purpose: it shows whether an edit
        // reaches one section or both. The note is there to prove that an update keeps it.
        auto a = makeStoredPreset ("A", "a", { { "2", 100 } });
        a["note"] = "note a";
        writeUser (makeProductFile ({ makeStoredSection ("User", { a, makeStoredPreset ("No Uuid", ""), makeStoredPreset ("B", "b"), makeStoredPreset ("C", "c") }),
                                      makeStoredSection ("Second", { makeStoredPreset ("A again", "a"), makeStoredPreset ("D", "d") }) },
                                    favourite));
    }

    uint32_t at (const std::string& name) const
    {
        // The index is that of the first preset with exactly this name, counted over the whole
        // list, user and factory presets together. A missing name gives -1, which is reported here
        // and then becomes the largest uint32_t.
        const auto i = indexOf (name);
        EXPECT_GE (i, 0) << name;
        return static_cast<uint32_t> (i);
    }
};

//==============================================================================
TEST (LMXPresetDocument, SerialisedFormSortsKeysIndentsFourAndEndsLinesWithCRLF)
{
    // Keys are ordered as text, so "10" comes before "9", and "9" before "f". The widened 18.0f
    // keeps its ".0" and so stays a floating-point number when read back, while the integer 1 has
    // none. Empty containers stay on one line, the two-byte é is written as it is, and no line end
    // follows the last brace.
    const Json document = { { "b", { 1, 2.5 } },
                            { "a", { { "z", "caf\xc3\xa9\n" }, { "10", static_cast<double> (18.0f) }, { "9", true }, { "f", static_cast<double> (0.1f) } } },
                            { "e", Json::array() },
                            { "o", Json::object() } };

    const std::string expected = "{\r\n"
                                 "    \"a\": {\r\n"
                                 "        \"10\": 18.0,\r\n"
                                 "        \"9\": true,\r\n"
                                 "        \"f\": 0.10000000149011612,\r\n"
                                 "        \"z\": \"caf\xc3\xa9\\n\"\r\n"
                                 "    },\r\n"
                                 "    \"b\": [\r\n"
                                 "        1,\r\n"
                                 "        2.5\r\n"
                                 "    ],\r\n"
                                 "    \"e\": [],\r\n"
                                 "    \"o\": {}\r\n"
                                 "}";

    EXPECT_EQ (LMXPresetDocument::serialise (document), expected);
    // A lone 0xff byte is not UTF-8. The serialiser throws instead of replacing the byte, so text
    // that cannot be written faithfully does not reach a file.
    EXPECT_THROW (LMXPresetDocument::serialise (Json ("\xff")), nlohmann::json::type_error);
}

//==============================================================================
TEST_F (UserPresetEditing, FirstSaveCreatesTheFolderAndAFileWithOneUserSection)
{
    // The save has to create both the folder and the file, so neither may exist beforehand.
    ASSERT_FALSE (home.getChildFile ("Music").exists());
    load();
    SignalLog log (*controller);
    const auto values = makeValues (1000.0f);

    const auto uuid = controller->saveNewUserPreset ("Mine", "my note", "https://example.com/s?x", values);

    EXPECT_TRUE (qvrtest::isVersion4Uuid (uuid)) << uuid;
    // These three show that the uuid check can fail: the first has upper-case digits, which the
    // round trip through juce::Uuid turns to lower case; the second has 1 instead of 4 at position
    // 14; the third has no dashes and only 32 characters.
    EXPECT_FALSE (qvrtest::isVersion4Uuid ("9F63D42A-F996-4E3E-B774-864235F7B4F1"));
    EXPECT_FALSE (qvrtest::isVersion4Uuid ("9f63d42a-f996-1e3e-b774-864235f7b4f1"));
    EXPECT_FALSE (qvrtest::isVersion4Uuid ("9f63d42af9964e3eb774864235f7b4f1"));

    // Json::array is spelled out because a braced list whose elements are all pairs starting with
    // a text would be taken for an object.
    const Json expected = { { "FW3X", { { "sections", Json::array ({ { { "section", "User" },
                                                                       { "about", "User presets. Hooray!\n" },
                                                                       { "presets", Json::array ({ { { "name", "Mine" },
                                                                                                     { "note", "my note" },
                                                                                                     { "url", "https://example.com/s?x" },
                                                                                                     { "uuid", uuid.toStdString() },
                                                                                                     { "values", storedValues (values) } } }) } } }) } } } };
    const auto bytes = userBytes();
    EXPECT_EQ (Json::parse (bytes), expected);
    // Comparing parsed documents says nothing about layout or line ends, so the bytes are compared
    // with the serialised form too.
    EXPECT_EQ (bytes, LMXPresetDocument::serialise (expected));
    EXPECT_NE (bytes.find ("\"9\": 0.10000000149011612"), std::string::npos);
    EXPECT_NE (bytes.find ("\"about\": \"User presets. Hooray!\\n\",\r\n"), std::string::npos);

    // The new preset is current, with its values, as one undo step, and not modified.
    const auto current = controller->getCurrentPreset().get();
    EXPECT_EQ (controller->getPresets()[current].uuid, uuid);
    EXPECT_EQ (controller->getPresets()[current].source, kUserPresetSource);
    EXPECT_FLOAT_EQ (processor.parameter (kParamFilterFreq).getPlainValue(), 1000.0f);
    // "f-1" is left because the favourite was current after load(); the new preset is entered in
    // its place.
    EXPECT_TRUE (log.contains ("leaving:f-1"));
    EXPECT_TRUE (log.contains ("entered:" + uuid.toStdString()));
    // The modified flag has to be cleared last. A listener that sees it earlier could have it set
    // again by the parameter changes that come with the new preset.
    EXPECT_EQ (log.events.back(), "modified:0");
    EXPECT_FALSE (controller->isPresetModified());
}

TEST_F (UserPresetEditing, SavingUnderANameOfTheFirstUserSectionReplacesThatPresetInPlace)
{
    writeTwoSectionUserFile();
    load();
    const auto values = makeValues (3000.0f);

    // No stored preset has the uuid "z", so the match is made by the name "B". That preset keeps
    // its place at position 2, but note, link, uuid and values are all taken from the call, so "b"
    // gives way to "z".
    controller->replaceUserPreset ("z", "B", "new note", "link", values);

    const auto document = readUser();
    EXPECT_EQ (namesIn (userPresetsOf (document)), (std::vector<std::string> { "A", "No Uuid", "B", "C" }));
    EXPECT_EQ (userPresetsOf (document)[2], (Json { { "name", "B" }, { "note", "new note" }, { "url", "link" }, { "uuid", "z" }, { "values", storedValues (values) } }));
    EXPECT_EQ (namesIn (userPresetsOf (document, 1)), (std::vector<std::string> { "A again", "D" }));
    EXPECT_EQ (controller->getPresets()[controller->getCurrentPreset().get()].uuid, "z");

    // A name the section does not have is appended.
    controller->saveNewUserPreset ("E", "", "", values);
    EXPECT_EQ (namesIn (userPresetsOf (readUser())), (std::vector<std::string> { "A", "No Uuid", "B", "C", "E" }));
}

TEST_F (UserPresetEditing, APresetMadeForOtherChannelsIsNeverReplacedBySavingUnderItsName)
{
    // This stereo instance does not list the mono "Vocal": a save of that name is a new
    // preset, and a replace takes the "Vocal" it lists.
    auto mono = makeStoredPreset ("Vocal", "v-mono", { { "11", 100 } });
    // The one pair [1, 1] stands for mono. The preset stays in the file but is absent from this
    // instance's list, which is what the -1 below confirms.
    mono["channels"] = Json::array ({ Json::array ({ 1, 1 }) });
    writeUser (makeProductFile ({ makeStoredSection ("User", { mono }) }));
    load();
    ASSERT_EQ (indexOf ("Vocal"), -1);
    const auto values = makeValues (3000.0f);

    const auto uuid = controller->saveNewUserPreset ("Vocal", "", "", values);

    auto stored = userPresetsOf (readUser());
    ASSERT_EQ (stored.size(), 2u);
    // The mono preset must be equal in full, not just present: a match by name alone would have
    // overwritten its values.
    EXPECT_EQ (stored[0], mono);
    EXPECT_EQ (stored[1].at ("uuid"), uuid.toStdString());

    // Here the uuid belongs to the listed "Vocal", so the second entry is rewritten and the
    // section still holds two presets.
    controller->replaceUserPreset (uuid, "Vocal", "again", "", makeValues (5000.0f));

    stored = userPresetsOf (readUser());
    ASSERT_EQ (stored.size(), 2u);
    EXPECT_EQ (stored[0], mono);
    EXPECT_EQ (stored[1].at ("note"), "again");
    EXPECT_EQ (stored[1].at ("values"), storedValues (makeValues (5000.0f)));
}

TEST_F (UserPresetEditing, EveryMemberThatIsNotOursSurvivesARewrite)
{
    // The shapes are chosen to be awkward: a null deep inside an array, a fraction, a "favorite"
    // in another product's entry, and a top-level member that is no object at all.
    const Json others = { { "ZZ99", { { "deep", Json::array ({ 1, Json { { "x", nullptr } } }) }, { "n", 3.25 } } },
                          { "0031", { { "favorite", "old" } } },
                          { "aaa", "top" } };
    auto document = others;
    document["FW3X"] = makeProductFile ({ makeStoredSection ("User", { makeStoredPreset ("A", "a") }) })["FW3X"];
    // A member nobody here knows, but inside this product's own entry. It has to survive as well,
    // so the entry must be changed in place and not built anew.
    document["FW3X"]["colour"] = "red";
    writeUser (document);
    load();

    controller->saveNewUserPreset ("New", "", "", makeValues (500.0f));

    const auto after = readUser();
    for (const auto& [key, value] : others.items())
        EXPECT_EQ (after.at (key), value) << key;
    EXPECT_EQ (after.at ("FW3X").at ("colour"), "red");
    EXPECT_EQ (namesIn (userPresetsOf (after)), (std::vector<std::string> { "A", "New" }));
}

TEST_F (UserPresetEditing, EmptySectionListGetsACompleteUserSectionSoTheSavedPresetShows)
{
    // The product's entry exists but its list of sections is empty, so there is no section to
    // append to. One without a name would make the library stop reading, and the preset would be
    // saved but not shown.
    writeUser ({ { "FW3X", { { "sections", Json::array() } } } });
    load();

    const auto uuid = controller->saveNewUserPreset ("Shown", "", "", makeValues (700.0f));

    EXPECT_EQ (readUser().at ("FW3X").at ("sections").at (0).at ("section"), "User");
    EXPECT_GE (indexOf ("Shown"), 0);
    EXPECT_EQ (controller->getPresets()[controller->getCurrentPreset().get()].uuid, uuid);
}

//==============================================================================
TEST_F (UserPresetEditing, UpdatingKeepsNameNoteAndUuidAndLeavesFactoryPresetsAlone)
{
    writeTwoSectionUserFile();
    load();
    const auto before = userBytes();
    SignalLog log (*controller);
    const auto values = makeValues (4000.0f);

    // "f-1" is a factory uuid, which the user file does not hold. The call ends quietly: it
    // neither throws, writes nor emits a signal, unlike editUserPreset, which throws for a uuid it
    // does not find.
    controller->updateUserPreset ("f-1", "link", values);
    EXPECT_EQ (userBytes(), before);
    EXPECT_TRUE (log.events.empty());

    controller->updateUserPreset ("a", "new link", values);
    // Only the link and the values come from the call; name, note and uuid are read from the
    // stored preset and kept.
    const auto a = userPresetsOf (readUser())[0];
    EXPECT_EQ (a.at ("name"), "A");
    EXPECT_EQ (a.at ("note"), "note a");
    EXPECT_EQ (a.at ("uuid"), "a");
    EXPECT_EQ (a.at ("url"), "new link");
    EXPECT_EQ (a.at ("values"), storedValues (values));
}

TEST_F (UserPresetEditing, EditingRenamesAndTellsWhenTheRecordedPresetWasRenamed)
{
    writeTwoSectionUserFile();
    load();
    const auto before = userBytes();
    // The name signal is expected because the renamed preset is the one recorded here.
    state.setLastPresetRecorded ("a");
    SignalLog log (*controller);

    // The test file is indented by two, the writer's form by four, so even a rewrite with equal
    // content would change the bytes and be noticed.
    controller->editUserPreset ("a", "A", "note a");
    EXPECT_EQ (userBytes(), before) << "nothing changed, nothing written";

    controller->editUserPreset ("a", "Renamed", "other note");

    const auto first = userPresetsOf (readUser())[0];
    EXPECT_EQ (first.at ("name"), "Renamed");
    EXPECT_EQ (first.at ("note"), "other note");
    EXPECT_EQ (userPresetsOf (readUser(), 1)[0].at ("name"), "A again") << "only the first user section is edited";
    ASSERT_GE (log.events.size(), 2u);
    // Being the first event also proves that the edit without a change above emitted nothing. The
    // trailing 0 is the signal's second argument, false.
    EXPECT_EQ (log.events.front(), "name:Renamed:0");
    EXPECT_EQ (log.events.back(), "loaded");
    EXPECT_GE (indexOf ("Renamed"), 0);

    const auto renamed = userBytes();
    try
    {
        controller->editUserPreset ("nobody", "X", "");
        FAIL() << "an unknown uuid throws";
    }
    catch (const std::runtime_error& e)
    {
        // The whole text is compared, so changing the wording of this exception breaks the test.
        EXPECT_STREQ (e.what(), "QVRChecked: value not valid");
    }
    EXPECT_EQ (userBytes(), renamed);
}

TEST_F (UserPresetEditing, UpdatingAndEditingChangeThePresetWhereItLies)
{
    const auto values = makeValues (4000.0f);

    // A preset of the second section is changed there; the first section gains no copy.
    writeTwoSectionUserFile();
    load();
    // Taken as a snapshot to show that neither the update nor the rename below touches the first
    // section or adds a copy of "D" to it.
    const auto firstSection = userPresetsOf (readUser());

    controller->updateUserPreset ("d", "d link", values);

    auto d = userPresetsOf (readUser(), 1)[1];
    EXPECT_EQ (d.at ("uuid"), "d");
    EXPECT_EQ (d.at ("name"), "D");
    // value() with a default turns a missing link into an empty text, so the check fails with a
    // readable message instead of an exception.
    EXPECT_EQ (d.value ("url", ""), "d link");
    EXPECT_EQ (d.at ("values"), storedValues (values));
    EXPECT_EQ (userPresetsOf (readUser()), firstSection);
    EXPECT_EQ (controller->getCurrentPreset().get(), at ("D")) << "the updated preset is current";
    EXPECT_EQ (controller->getPresets()[at ("D")].sectionIndex, 1);

    controller->editUserPreset ("d", "D renamed", "d note");

    d = userPresetsOf (readUser(), 1)[1];
    EXPECT_EQ (d.at ("name"), "D renamed");
    EXPECT_EQ (d.at ("note"), "d note");
    EXPECT_EQ (userPresetsOf (readUser()), firstSection);
    // The list runs through the user sections in file order and then the factory presets; the
    // renamed preset keeps its place.
    EXPECT_EQ (presetNames(), (std::vector<std::string> { "A", "No Uuid", "B", "C", "A again", "D renamed", "F1", "F2" }));

    // Renaming allows two presets of one name; updating the second leaves the first as it is.
    writeUser (makeProductFile ({ makeStoredSection ("User", { makeStoredPreset ("Twin", "t-1", { { "11", 100 } }),
                                                               makeStoredPreset ("Twin", "t-2", { { "11", 200 } }) }) }));
    load();
    // The first twin must stay equal in full. An update that searched by the name "Twin" would
    // have hit it instead of "t-2".
    const auto firstTwin = userPresetsOf (readUser())[0];

    controller->updateUserPreset ("t-2", "twin link", values);

    const auto twins = userPresetsOf (readUser());
    ASSERT_EQ (twins.size(), 2u);
    EXPECT_EQ (twins[0], firstTwin);
    EXPECT_EQ (twins[1].at ("uuid"), "t-2");
    EXPECT_EQ (twins[1].at ("values"), storedValues (values));

    // A preset without a uuid can only be found by its name, not by a preset whose uuid is
    // an empty text.
    auto emptyUuid = makeStoredPreset ("Empty Uuid", "", { { "11", 300 } });
    // makeStoredPreset leaves the member out when the uuid is empty, so an empty text that is
    // really stored has to be set by hand.
    emptyUuid["uuid"] = "";
    writeUser (makeProductFile ({ makeStoredSection ("User", { makeStoredPreset ("No Uuid", "", { { "11", 100 } }), emptyUuid }) }));
    load();

    // The empty uuid stands for "none" here. "No Uuid", which lacks the member, is updated, and
    // the preset that stores an empty text stays as it was.
    controller->updateUserPreset ("", "no uuid link", values);

    const auto updated = userPresetsOf (readUser());
    ASSERT_EQ (namesIn (updated), (std::vector<std::string> { "No Uuid", "Empty Uuid" }));
    EXPECT_EQ (updated[0].at ("values"), storedValues (values));
    EXPECT_EQ (updated[1], emptyUuid);
}

//==============================================================================
TEST_F (UserPresetEditing, DeletingRemovesTheUuidFromEverySectionAndKeepsPresetsWithoutOne)
{
    writeTwoSectionUserFile();
    load();

    // The index names one preset, but removal goes by its uuid "a", so "A again" disappears from
    // the second section too. "No Uuid" has nothing to match and stays.
    controller->deleteUserPreset (at ("A"));

    const auto document = readUser();
    EXPECT_EQ (namesIn (userPresetsOf (document)), (std::vector<std::string> { "No Uuid", "B", "C" }));
    EXPECT_EQ (namesIn (userPresetsOf (document, 1)), (std::vector<std::string> { "D" }));
    EXPECT_EQ (userPresetsOf (document)[0], makeStoredPreset ("No Uuid", ""));
    EXPECT_EQ (indexOf ("A"), -1);
}

TEST_F (UserPresetEditing, DeletingTheFavouriteFallsBackToTheNextFavourite)
{
    writeTwoSectionUserFile ("b");
    load();
    // A favourite in the user file wins over the factory file's "f-1". That is why F1 is what
    // remains once "b" is gone.
    ASSERT_EQ (controller->getFavoriteIndex(), at ("B"));

    controller->deleteUserPreset (at ("B"));

    EXPECT_EQ (controller->getFavoriteIndex(), at ("F1"));
}

TEST_F (UserPresetEditing, DeletingAFactoryPresetOnlyRewritesTheUserFileInItsSerialisedForm)
{
    writeTwoSectionUserFile();
    load();
    const auto before = readUser();

    // The uuid "f-2" matches nothing in the user file, so no preset is removed. The file is still
    // written out again: its content is equal, but its layout changes to the writer's.
    controller->deleteUserPreset (at ("F2"));

    EXPECT_EQ (readUser(), before);
    EXPECT_EQ (userBytes(), LMXPresetDocument::serialise (before));
    EXPECT_GE (indexOf ("F2"), 0);
}

TEST_F (UserPresetEditing, DeletingOrMovingWithoutAUserFileDoesNothingAtAll)
{
    load();
    SignalLog log (*controller);

    // With no user file there is nothing to rewrite, and neither call may create one, reload the
    // library or emit a signal.
    controller->deleteUserPreset (at ("F2"));
    controller->moveUserPreset (at ("F2"), 0);

    EXPECT_FALSE (userFile().exists());
    EXPECT_TRUE (log.events.empty());
}

// One move: the preset's name, the position asked for, and the names in the first user section
// afterwards.
struct MoveRow
{
    const char* preset;
    uint32_t newPosition;
    std::vector<std::string> expected;
};

TEST_F (UserPresetEditing, MovingPutsThePresetAtItsPositionCountedAfterItsRemoval)
{
    // The preset is taken out first and the position is counted in what remains. For "B" to 1 the
    // rest is A, No Uuid, C, and inserting at 1 gives A, B, No Uuid, C. For "A" to 3 the rest has
    // three entries, so 3 is the end, and 99 is cut down to the same place.
    const std::vector<MoveRow> rows {
        { "A", 3, { "No Uuid", "B", "C", "A" } },
        { "C", 0, { "C", "A", "No Uuid", "B" } },
        { "B", 1, { "A", "B", "No Uuid", "C" } },
        { "A", 99, { "No Uuid", "B", "C", "A" } },
    };

    for (const auto& row : rows)
    {
        // Written afresh for each row, because the move before has changed the order.
        writeTwoSectionUserFile();
        load();

        controller->moveUserPreset (at (row.preset), row.newPosition);

        EXPECT_EQ (namesIn (userPresetsOf (readUser())), row.expected) << row.preset << " to " << row.newPosition;
        EXPECT_EQ (presetNames()[0], row.expected[0]) << "the library was reloaded";
    }

    // "A" also stands in the second section, where it moves by the same rule.
    EXPECT_EQ (namesIn (userPresetsOf (readUser(), 1)), (std::vector<std::string> { "D", "A again" }));
}

TEST_F (UserPresetEditing, MovingCountsOnlyThePresetsTheListShowsPastOnesMadeForOtherChannels)
{
    // "Mono" is made for mono only: this stereo instance does not list it, so the list shows
    // A, B, C and counts its drop positions among those three.
    auto mono = makeStoredPreset ("Mono", "m");
    mono["channels"] = Json::array ({ Json::array ({ 1, 1 }) });
    // The positions count listed presets, not stored ones. For "A" to 1 the file without A is
    // Mono, B, C: inserting at stored position 1 would put A before B, and the list would not
    // change. Counted among B and C, position 1 lies after B, which gives B, A, C.
    const std::vector<MoveRow> rows {
        { "A", 1, { "B", "A", "C" } },
        { "A", 2, { "B", "C", "A" } },
        { "C", 0, { "C", "A", "B" } },
        { "C", 1, { "A", "C", "B" } },
        { "B", 2, { "A", "C", "B" } },
    };

    for (const auto& row : rows)
    {
        writeUser (makeProductFile ({ makeStoredSection ("User", { makeStoredPreset ("A", "a"), mono, makeStoredPreset ("B", "b"),
                                                                   makeStoredPreset ("C", "c") }) }));
        load();
        ASSERT_EQ (presetNames(), (std::vector<std::string> { "A", "B", "C", "F1", "F2" }));

        controller->moveUserPreset (at (row.preset), row.newPosition);

        const auto listed = presetNames();
        // The three user presets come first in the list; F1 and F2 follow and are left out of the
        // comparison.
        EXPECT_EQ (std::vector<std::string> (listed.begin(), listed.begin() + 3), row.expected) << row.preset << " to " << row.newPosition;
        const auto stored = namesIn (userPresetsOf (readUser()));
        // Where the mono preset ends up among the others is left open. It must only be there once,
        // with the total still four.
        EXPECT_EQ (std::count (stored.begin(), stored.end(), "Mono"), 1) << "the preset for mono stays in the file";
        EXPECT_EQ (stored.size(), 4u);
    }
}

//==============================================================================
TEST_F (UserPresetEditing, FavouriteIsRecordedInTheUserFile)
{
    load();
    SignalLog log (*controller);

    // Choosing the preset that is already the favourite returns without writing, so no user file
    // comes into being.
    controller->setFavoritePreset (at ("F1"));
    EXPECT_FALSE (userFile().exists()) << "already the favourite";
    EXPECT_TRUE (log.events.empty());

    controller->setFavoritePreset (at ("F2"));

    // Recording a favourite creates an entry with that one member. No empty user section is added
    // along with it.
    EXPECT_EQ (readUser(), (Json { { "FW3X", { { "favorite", "f-2" } } } }));
    EXPECT_EQ (controller->getFavoriteIndex(), at ("F2"));
    EXPECT_EQ (log.events.back(), "favorite");
}

TEST_F (UserPresetEditing, AnIndexOutsideTheListThrowsBeforeTouchingTheFile)
{
    writeTwoSectionUserFile();
    load();
    const auto before = userBytes();
    // The number of presets is one past the last valid index, so it is the smallest value that has
    // to be refused.
    const auto count = static_cast<uint32_t> (controller->getPresets().size());

    EXPECT_THROW (controller->deleteUserPreset (count), std::out_of_range);
    EXPECT_THROW (controller->moveUserPreset (count, 0), std::out_of_range);
    EXPECT_THROW (controller->setFavoritePreset (count), std::out_of_range);
    EXPECT_EQ (userBytes(), before);
}

//==============================================================================
/** Makes every write beyond a few bytes fail, as a full disk does, while it lives. */
class FileSizeLimit
{
public:
    // The limit is per process, so it hits every regular file written while the object lives; keep
    // its scope small.
    explicit FileSizeLimit (rlim_t bytes)
    {
        // Going past the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write fails with an error code instead, so this has to come before the
        // limit is lowered.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        ::getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        // Only the soft limit is lowered. The hard limit stays, because a process without
        // privileges could not raise it again in the destructor.
        limited.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        // Restored after the limit, so that the signal's old action is not back while the small
        // limit still holds.
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

TEST_F (UserPresetEditing, FailedWriteIsReportedAndLeavesFileLibraryAndModifiedAlone)
{
    writeTwoSectionUserFile();
    load();
    ASSERT_TRUE (controller->selectPreset (at ("B"), false, true));
    // Set so that a failed save which wrongly cleared the flag would be seen. The log is made
    // after this, so the selection and this change are not in it.
    controller->setPresetModified (true);
    const auto before = userBytes();
    const auto presetCount = controller->getPresets().size();
    SignalLog log (*controller);

    {
        // The document to be written is far longer than 64 bytes, so each write below breaks off.
        // The block ends the limit before the checks that follow.
        FileSizeLimit limit (64);
        try
        {
            controller->saveNewUserPreset ("Lost", "", "", makeValues (900.0f));
            ADD_FAILURE() << "the failed write was not reported";
        }
        catch (const LMXPresetFileError& e)
        {
            EXPECT_THAT (e.what(), testing::HasSubstr ("cannot be written"));
        }
        EXPECT_THROW (controller->editUserPreset ("b", "Renamed", ""), LMXPresetFileError);
        // The index is still valid after two failed edits, because the list in memory has not
        // changed either.
        EXPECT_THROW (controller->setFavoritePreset (at ("F2")), LMXPresetFileError);
    }

    EXPECT_EQ (userBytes(), before);
    EXPECT_TRUE (log.events.empty()) << "no modifiedChanged (false), no new name: nothing was saved";
    EXPECT_TRUE (controller->isPresetModified());
    EXPECT_EQ (controller->getPresets().size(), presetCount);
    EXPECT_EQ (controller->getFavoriteIndex(), at ("F1"));

    // Nothing of the failed writes is left in the folder but the file and its lock.
    const auto leftOver = userFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
    // The two are the user file and its lock; a temporary file that was not cleaned up would make
    // three.
    EXPECT_EQ (leftOver.size(), 2);
}

TEST_F (UserPresetEditing, UserPathThatCannotBeReadIsNeverReplaced)
{
    // A folder stands where the file should be. The text inside shows whether a save tried to
    // clear the folder out of its way.
    ASSERT_TRUE (userFile().createDirectory().wasOk());
    ASSERT_TRUE (userFile().getChildFile ("keep.txt").replaceWithText ("mine"));
    load();

    EXPECT_THROW (controller->saveNewUserPreset ("X", "", "", makeValues (900.0f)), LMXPresetFileError);
    EXPECT_EQ (userFile().getChildFile ("keep.txt").loadFileAsString(), "mine");
}

//==============================================================================
struct DamagedFileRow
{
    // A name for the failure messages, and the exact bytes of the file. They are raw bytes and not
    // a Json, because several rows cannot be expressed as one.
    const char* what;
    std::string bytes;
};

TEST_F (UserPresetEditing, DamagedUserFileIsNeverWrittenButKeptAsideAndReported)
{
    // The last 20 bytes hold only closing brackets and white space, so the truncated row has all
    // its data and is still not valid JSON.
    const auto valid = makeProductFile ({ makeStoredSection ("User", { makeStoredPreset ("A", "a") }) }).dump (4);
    const std::vector<DamagedFileRow> rows {
        { "not JSON", "{ this is not json" },
        { "truncated", valid.substr (0, valid.size() - 20) },
        { "root is an array", "[1, 2, 3]" },
        { "product entry is a number", R"({"FW3X": 3, "ZZ99": {"keep": true}})" },
        { "sections is an object", R"({"FW3X": {"sections": {"a": 1}}})" },
        { "a section is a text", R"({"FW3X": {"sections": ["x"]}})" },
        { "presets is a text", R"({"FW3X": {"sections": [{"section": "User", "presets": "p"}]}})" },
        { "a preset is a number", R"({"FW3X": {"sections": [{"section": "User", "presets": [1]}]}})" },
        { "invalid UTF-8", "{\"FW3X\": {\"sections\": [{\"section\": \"\xff\"}]}}" },
        // the parser stops at bytes that are no UTF-8 and quotes them in its reason
        { "stray bytes between members", "{\"FW3X\": {\"sections\": [{\"section\": \"Old\", \x80\x80\x80\x80\"presets\": []}]}}" },

        // Shapes the editing walk could work on, but the library stops reading at: a preset
        // saved into such a file would never show.
        { "a preset's name is a number", R"({"FW3X": {"sections": [{"section": "User", "presets": [{"name": 5, "uuid": "a"}]}]}})" },
        { "a preset without a name", R"({"FW3X": {"sections": [{"section": "User", "presets": [{"uuid": "a"}]}]}})" },
        { "a section without a name", R"({"FW3X": {"sections": [{"presets": []}]}})" },
        { "a section's name is null", R"({"FW3X": {"sections": [{"section": null, "presets": []}]}})" },
        { "the favourite is a number", R"({"FW3X": {"favorite": 3, "sections": [{"section": "User", "presets": []}]}})" },
        { "a note is a number", R"({"FW3X": {"sections": [{"section": "User", "presets": [{"name": "A", "note": 1}]}]}})" },
        { "a uuid is null", R"({"FW3X": {"sections": [{"section": "User", "presets": [{"name": "A", "uuid": null}]}]}})" },
        { "a channel count is a text", R"({"FW3X": {"sections": [{"section": "User", "presets": [{"name": "A", "channels": [["2", 2]]}]}]}})" },
        { "a channel count beyond int32", R"({"FW3X": {"sections": [{"section": "User", "presets": [{"name": "A", "channels": [[1e30, 2]]}]}]}})" },
        { "a channel pair is an object", R"({"FW3X": {"sections": [{"section": "User", "presets": [{"name": "A", "channels": [{"i": 2, "o": 2}]}]}]}})" },
        { "damage in a later section",
          R"({"FW3X": {"sections": [{"section": "User", "presets": [{"name": "A", "uuid": "a"}]}, {"section": "More", "presets": [{"name": false}]}]}})" },
    };

    for (const auto& row : rows)
    {
        writeBytes (userFile(), row.bytes);
        load();
        // Damage in the user file does not keep the factory presets from loading. The operations
        // below need this, since they look up "F2".
        ASSERT_GE (indexOf ("F1"), 0) << row.what << ": the library is usable";
        SignalLog log (*controller);

        // Deleting or moving "F2" would change nothing in the user file, but both read it first
        // and so have to report the damage. Without a user file the same two calls do nothing.
        const std::vector<std::pair<const char*, std::function<void()>>> operations {
            { "save", [this] { controller->saveNewUserPreset ("X", "", "", makeValues (900.0f)); } },
            { "favourite", [this] { controller->setFavoritePreset (at ("F2")); } },
            { "delete", [this] { controller->deleteUserPreset (at ("F2")); } },
            { "move", [this] { controller->moveUserPreset (at ("F2"), 0); } },
        };

        // The operations run one after another on the same damaged file, so the copy is asked for
        // four times and may be made only once.
        for (const auto& [name, operation] : operations)
        {
            try
            {
                operation();
                ADD_FAILURE() << row.what << ": " << name << " did not report the damage";
            }
            catch (const LMXPresetFileError& e)
            {
                EXPECT_NE (std::string (e.what()).find (".damaged"), std::string::npos) << e.what();
                // shown in a dialog, whose text reader takes UTF-8 only
                EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (e.what(), INT_MAX)) << row.what << ": " << name;
            }
            EXPECT_EQ (userBytes(), row.bytes) << row.what << ": " << name;
        }

        const auto copy = userFile().getSiblingFile ("QvrUserPresets.json.damaged");
        EXPECT_EQ (readBytes (copy), row.bytes) << row.what;
        EXPECT_FALSE (userFile().getSiblingFile ("QvrUserPresets.json (2).damaged").exists()) << row.what << ": one copy is enough";
        EXPECT_TRUE (log.events.empty()) << row.what;
        // A copy left here would differ from the next row's bytes, and that row's copy would then
        // get the name with " (2)".
        copy.deleteFile();
    }
}

/** What stands at the user file's path, and whether it is a damaged presets file (a copy is
    kept) or no presets file at all. */
struct RefusedFileRow
{
    // The first is for the failure messages, the second puts the file, folder or link at the given
    // path, and the third tells which of the two message forms to expect.
    const char* what;
    std::function<void (const juce::File&)> make;
    bool damaged;
};

TEST_F (UserPresetEditing, EveryRefusalNamesTheFileAndItsCopyAndEndsWithHowToSaveAgain)
{
    // Builds a maker for plain file content. The bytes are captured by value, because the argument
    // is gone when the maker is called.
    const auto write = [] (std::string bytes) { return [bytes] (const juce::File& file) { writeBytes (file, bytes); }; };
    // The last three are refused without a copy. /dev/zero never ends, so reading it to the end
    // would not return. The large file is stretched by truncate to one byte above the limit, which
    // needs no such amount of data to be written.
    const RefusedFileRow rows[] = {
        { "not JSON", write ("{ \"FW3X\": { \"sections\": [ "), true },
        { "a section without a name", write (R"({"FW3X": {"sections": [{"presets": []}]}})"), true },
        { "a folder", [] (const juce::File& file) { ASSERT_TRUE (file.createDirectory().wasOk()); }, false },
        { "a link to a device",
          [] (const juce::File& file)
          {
              ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
              ASSERT_EQ (::symlink ("/dev/zero", file.getFullPathName().toRawUTF8()), 0);
          },
          false },
        { "a file larger than any presets file",
          [] (const juce::File& file)
          {
              writeBytes (file, "{}");
              ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) LMXPresetDocument::kMaxFileBytes + 1), 0);
          },
          false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        ::unlink (userFile().getFullPathName().toRawUTF8());
        // The unlink before this removes a file or the link itself but fails on a folder, which is
        // what this line is for: the row after "a folder" finds it still there.
        userFile().deleteRecursively();
        // A copy from an earlier row would push the next one to another name, and the rows without
        // damage expect none at all.
        userFile().getSiblingFile ("QvrUserPresets.json.damaged").deleteFile();
        row.make (userFile());
        load();

        std::string told;
        try
        {
            controller->saveNewUserPreset ("X", "", "", makeValues (900.0f));
            ADD_FAILURE() << "the save was not refused";
        }
        catch (const LMXPresetFileError& e)
        {
            told = e.what();
        }

        // Where the file is, where a damaged file's copy is, and (last, so that a dialog short of
        // room keeps it) what brings saving back. The JSON library's identifiers, which mean
        // nothing to the user, are left out.
        const auto path = userFile().getFullPathName().toStdString();
        // The spaces around the path make sure that it stands as a word of its own, without quotes
        // or punctuation joined to it.
        EXPECT_THAT (told, testing::HasSubstr (" " + path + " "));
        EXPECT_THAT (told, testing::HasSubstr ("no preset can be saved"));
        EXPECT_THAT (told, testing::Not (testing::HasSubstr ("[json.exception")));
        if (row.damaged)
        {
            EXPECT_THAT (told, testing::StartsWith ("The user presets file " + path + " is damaged ("));
            EXPECT_THAT (told, testing::HasSubstr ("A copy was kept beside it as QvrUserPresets.json.damaged. "));
            EXPECT_THAT (told, testing::EndsWith ("To save again, move the file away or repair it."));
            EXPECT_TRUE (userFile().getSiblingFile ("QvrUserPresets.json.damaged").existsAsFile());
        }
        else
        {
            EXPECT_THAT (told, testing::StartsWith ("The presets file " + path + " cannot be read ("));
            EXPECT_THAT (told, testing::EndsWith ("To save again, move it away or put a presets file in its place."));
            EXPECT_FALSE (userFile().getSiblingFile ("QvrUserPresets.json.damaged").exists()) << "nothing was read to keep";
        }

        // The browser's notice tells the same before any save.
        EXPECT_EQ (controller->findUserFileProblem().value_or ("").toStdString(), told);
    }
    ::unlink (userFile().getFullPathName().toRawUTF8());
}

TEST_F (UserPresetEditing, ASaveIntoAFileTheLibraryCannotReadWholeFailsInsteadOfVanishing)
{
    // The library drops the user file at the preset whose name is not a text; a save that
    // reported success here would leave the user looking for a preset that never appears.
    const std::string bytes = R"({"FW3X": {"sections": [{"section": "User", "presets": [{"name": ["A"], "uuid": "a"}]}]}})";
    // This is valid JSON and its sections and presets are where they belong; only the name is a
    // list instead of a text.
    writeBytes (userFile(), bytes);
    load();
    EXPECT_LT (indexOf ("A"), 0);
    const auto presetCount = controller->getPresets().size();

    try
    {
        controller->saveNewUserPreset ("Mine", "", "", makeValues (900.0f));
        ADD_FAILURE() << "the save reported success";
    }
    catch (const LMXPresetFileError& e)
    {
        // The message gives the reason in the terms of the file, so the user can find the member
        // to repair.
        EXPECT_THAT (e.what(), testing::HasSubstr ("\"name\" of a preset is not a text"));
        EXPECT_THAT (e.what(), testing::HasSubstr (".damaged"));
    }

    EXPECT_EQ (userBytes(), bytes);
    EXPECT_EQ (controller->getPresets().size(), presetCount);
    EXPECT_LT (indexOf ("Mine"), 0);
}

TEST_F (UserPresetEditing, EarlierCopyWithOtherContentIsKeptToo)
{
    // The two contents differ, so the earlier copy cannot stand in for the new one. It may not be
    // overwritten either, which leaves a second name.
    writeBytes (userFile().getSiblingFile ("QvrUserPresets.json.damaged"), "older damage");
    writeBytes (userFile(), "newer damage");
    load();

    EXPECT_THROW (controller->saveNewUserPreset ("X", "", "", makeValues (900.0f)), LMXPresetFileError);

    EXPECT_EQ (readBytes (userFile().getSiblingFile ("QvrUserPresets.json.damaged")), "older damage");
    EXPECT_EQ (readBytes (userFile().getSiblingFile ("QvrUserPresets.json (2).damaged")), "newer damage");
}

TEST_F (UserPresetEditing, RewriteKeepsThePermissionsTheUserGaveTheFile)
{
    writeTwoSectionUserFile();
    // Narrower than what a new file normally gets, so the mode is only still there afterwards if
    // the writer carries it over to the file it puts in place.
    ASSERT_EQ (::chmod (userFile().getFullPathName().toRawUTF8(), 0600), 0);
    load();

    controller->saveNewUserPreset ("Private", "", "", makeValues (900.0f));

    struct stat info {};
    ASSERT_EQ (::stat (userFile().getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits and keeps the permission bits with set-user, set-group and
    // sticky.
    EXPECT_EQ (info.st_mode & 07777, 0600u);
}

//==============================================================================
/** How the user file reaches its content: through a link to a file kept elsewhere (a
    synchronised folder, say), absolute or relative, directly or through a second link. */
struct LinkRow
{
    // The name goes into the messages and the folder names; "relative" says how the user file's
    // own link is written; "twoLinks" puts a second link, always absolute, between it and the
    // content.
    const char* what;
    bool relative;
    bool twoLinks;
};

TEST_F (UserPresetEditing, AUserFileThatIsASymbolicLinkStaysALinkAndTheFileItLeadsToIsReplaced)
{
    const LinkRow rows[] = {
        { "absolute link", false, false },
        { "relative link", true, false },
        { "link to a link", false, true },
    };

    for (const auto& row : rows)
    {
        // Each row has a folder of its own, so the count of its children further down sees that
        // row's files only.
        const auto synced = home.getChildFile (std::string ("Sync ") + row.what + "/Presets.json");
        writeBytes (synced, makeProductFile ({ makeStoredSection ("User", { makeStoredPreset ("A", "a") }) }).dump (2));
        ASSERT_EQ (::chmod (synced.getFullPathName().toRawUTF8(), 0640), 0);

        // What the user file's link points at: the content itself, or the link in between.
        // "synced" is the real file in both cases.
        auto leadsTo = synced;
        if (row.twoLinks)
        {
            leadsTo = home.getChildFile (std::string ("Links ") + row.what + "/presets-link.json");
            ASSERT_TRUE (leadsTo.getParentDirectory().createDirectory().wasOk());
            ASSERT_EQ (::symlink (synced.getFullPathName().toRawUTF8(), leadsTo.getFullPathName().toRawUTF8()), 0);
        }

        // Takes away the link of the row before; symlink fails when the name is already in use.
        userFile().deleteFile();
        ASSERT_TRUE (userFile().getParentDirectory().createDirectory().wasOk());
        // A relative link is resolved from the folder that holds it, not from the working
        // directory. From Music/Quaverly in the home folder the text starts with "../../Sync
        // relative link".
        const auto linkText = row.relative ? leadsTo.getRelativePathFrom (userFile().getParentDirectory()) : leadsTo.getFullPathName();
        ASSERT_EQ (::symlink (linkText.toRawUTF8(), userFile().getFullPathName().toRawUTF8()), 0) << row.what;
        load();

        controller->saveNewUserPreset ("Saved", "", "", makeValues (900.0f));
        // A second rewrite, which only reaches the real file if the first one left the link in
        // place.
        controller->deleteUserPreset (at ("A"));

        struct stat info {};
        // lstat describes the link itself, whereas stat would follow it and report a regular file
        // even for an intact link.
        ASSERT_EQ (::lstat (userFile().getFullPathName().toRawUTF8(), &info), 0) << row.what;
        EXPECT_TRUE (S_ISLNK (info.st_mode)) << row.what << ": the link was replaced by a file";
        // Read at its real path and not through the link, so this proves that the content went
        // there.
        EXPECT_EQ (namesIn (userPresetsOf (Json::parse (readBytes (synced)))), (std::vector<std::string> { "Saved" })) << row.what;
        ASSERT_EQ (::stat (synced.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, 0640u) << row.what;
        // The count of one also means that no lock file is made in the folder the link leads to.
        EXPECT_EQ (synced.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
            << row.what << ": no temporary file is left beside the file the link leads to";
        EXPECT_GE (indexOf ("Saved"), 0) << row.what;
    }
}

TEST_F (UserPresetEditing, ALinkThatLeadsToItselfIsReportedAndNothingIsWritten)
{
    ASSERT_TRUE (userFile().getParentDirectory().createDirectory().wasOk());
    const auto other = userFile().getSiblingFile ("other.json");
    // The two links point at each other, so following either one never reaches a file. The writer
    // has to give up with an error and may not replace one of them.
    ASSERT_EQ (::symlink (other.getFullPathName().toRawUTF8(), userFile().getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (userFile().getFullPathName().toRawUTF8(), other.getFullPathName().toRawUTF8()), 0);
    load();

    EXPECT_THROW (controller->saveNewUserPreset ("X", "", "", makeValues (900.0f)), LMXPresetFileError);

    struct stat info {};
    ASSERT_EQ (::lstat (userFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISLNK (info.st_mode));
    ASSERT_EQ (::lstat (other.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISLNK (info.st_mode));
}

TEST_F (UserPresetEditing, AReadOnlyUserFileIsRefusedWithAClearErrorThoughItsFolderIsWritable)
{
    writeTwoSectionUserFile();
    // Replacing a file by renaming another over it needs write permission for the folder only. The
    // file's own mode therefore has to be looked at, or the user's protection would have no
    // effect.
    ASSERT_EQ (::chmod (userFile().getFullPathName().toRawUTF8(), 0444), 0);
    load();
    const auto before = userBytes();
    const auto presetCount = controller->getPresets().size();
    SignalLog log (*controller);

    // Each call would change the file if it were writable: "b" is stored in it, and F2 is not yet
    // the favourite. So none of them can pass by having nothing to write.
    const std::vector<std::pair<const char*, std::function<void()>>> operations {
        { "save", [this] { controller->saveNewUserPreset ("X", "", "", makeValues (900.0f)); } },
        { "edit", [this] { controller->editUserPreset ("b", "Renamed", ""); } },
        { "update", [this] { controller->updateUserPreset ("b", "link", makeValues (900.0f)); } },
        { "favourite", [this] { controller->setFavoritePreset (at ("F2")); } },
        { "delete", [this] { controller->deleteUserPreset (at ("B")); } },
        { "move", [this] { controller->moveUserPreset (at ("B"), 0); } },
    };

    for (const auto& [name, operation] : operations)
    {
        try
        {
            operation();
            ADD_FAILURE() << name << " rewrote a read-only file";
        }
        catch (const LMXPresetFileError& e)
        {
            EXPECT_THAT (e.what(), testing::HasSubstr ("read-only")) << name;
        }
    }

    EXPECT_EQ (userBytes(), before);
    struct stat info {};
    ASSERT_EQ (::stat (userFile().getFullPathName().toRawUTF8(), &info), 0);
    // The mode is checked as well, because a writer could have made the file writable for a moment
    // and left it that way.
    EXPECT_EQ (info.st_mode & 07777, 0444u);
    EXPECT_EQ (controller->getPresets().size(), presetCount);
    EXPECT_TRUE (log.events.empty());
}

TEST_F (UserPresetEditing, EmptyUserFileIsStartedAfresh)
{
    // No bytes at all are not valid JSON either, but here they count as a file not yet begun: the
    // save goes through and adds the user section, where the damaged files above are refused.
    writeBytes (userFile(), "");
    load();

    controller->saveNewUserPreset ("First", "", "", makeValues (900.0f));

    EXPECT_EQ (namesIn (userPresetsOf (readUser())), (std::vector<std::string> { "First" }));
}
} // namespace
