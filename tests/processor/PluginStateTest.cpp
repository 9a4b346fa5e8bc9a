/*
 * Pins how the plug-in state keeps its data in one XML element: the last preset, the version, the
 * parameter locks as JSON text and the MIDI map as nested JSON arrays. The tests write through the
 * setters or straight into the element, then read back the attribute text or the parsed map. Later
 * tests follow the two signals: edited answers changes to the locks and the map, and stateReplaced
 * answers the exchange of the whole element. The parsed map is cached, so several tests go through
 * replaceWith to make sure the stored text is what gets read.
 */
#include "processor/LMXPluginState.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace
{
TEST (LMXPluginState, NewInstanceHoldsNoPresetThisVersionAndNoLocks)
{
    LMXPluginState state;
    const auto& xml = state.getXml();

    EXPECT_TRUE (xml.hasTagName ("PluginState"));
    // Presence is checked on its own because getStringAttribute gives a default for a missing
    // attribute, so the value check alone could not tell the two apart.
    EXPECT_TRUE (xml.hasAttribute ("LastPresetRecorded"));
    EXPECT_EQ (xml.getStringAttribute ("LastPresetRecorded"), "");
    EXPECT_EQ (xml.getStringAttribute ("InstantiationVersion"), "3.15.0");
    EXPECT_FALSE (xml.hasAttribute ("MidiMap"));
    EXPECT_FALSE (xml.hasAttribute ("AdvancedPaneOpen"));
    EXPECT_FALSE (xml.hasAttribute ("AdvancedPaneIsOpen"));
    // The three are LastPresetRecorded, InstantiationVersion and ParameterLockStates. The count
    // catches an extra attribute that the named checks do not look for.
    EXPECT_EQ (xml.getNumAttributes(), 3);
}

TEST (LMXPluginState, LockStatesAreCompactJSONWithKeysInTextOrder)
{
    LMXPluginState state;
    // The keys are indexes turned into text and sorted as text, so "10" to "17" stand between "1"
    // and "2". Comparing the whole string also fixes the absence of spaces.
    EXPECT_EQ (state.getXml().getStringAttribute ("ParameterLockStates"),
               "{\"0\":false,\"1\":false,\"10\":false,\"11\":false,\"12\":false,\"13\":false,\"14\":false,"
               "\"15\":false,\"16\":false,\"17\":false,\"2\":false,\"3\":false,\"4\":false,\"5\":false,"
               "\"6\":false,\"7\":false,\"8\":false,\"9\":false}");

    // The empty braces set every element to false; without them a local array would start with
    // indeterminate values.
    std::array<bool, kNumParameters> locks {};
    locks[2] = true;
    locks[17] = true;
    state.setParameterLockStates (locks);

    const auto parsed = nlohmann::json::parse (state.getXml().getStringAttribute ("ParameterLockStates").toStdString());
    ASSERT_EQ (parsed.size(), 18u);
    // Looks each lock up by key, so the order of the keys plays no part here; at() throws if one
    // is missing. Only 2 and 17 may be true.
    for (std::size_t i = 0; i < kNumParameters; ++i)
        EXPECT_EQ (parsed.at (std::to_string (i)).get<bool>(), i == 2 || i == 17) << i;
}

TEST (LMXPluginState, RecordsTheLastPreset)
{
    LMXPluginState state;
    state.setLastPresetRecorded ("c0ffee00-0000-4000-8000-000000000001");
    EXPECT_EQ (state.getXml().getStringAttribute ("LastPresetRecorded"), "c0ffee00-0000-4000-8000-000000000001");
}

//==============================================================================
TEST (LMXPluginState, MidiMapIsWrittenCompactInMapOrder)
{
    LMXPluginState state;
    // The entries are given out of order on purpose. In the stored text each is [[kind, number],
    // parameter], sorted by kind and then number: pitch bend is 0, controller 1 and note 2, so the
    // note listed first here is written last. Pitch bend has no number of its own and carries -1.
    const LMXMidiMap map { { { kMidiNote, 60 }, 15 }, { { kMidiController, 74 }, 4 }, { { kMidiPitchBend, -1 }, 2 } };
    state.setMidiMap (map);

    EXPECT_EQ (state.getXml().getStringAttribute ("MidiMap"), "[[[0,-1],2],[[1,74],4],[[2,60],15]]");
    EXPECT_EQ (state.getMidiMap(), map);
}

struct StoredMapRow
{
    const char* text;
    LMXMidiMap expected;
};

TEST (LMXPluginState, StoredMapReadsUpToItsFirstMalformedElement)
{
    // A bad element ends the reading but keeps what came before it: in the second row the valid
    // [[1,8],4] is lost because "x" precedes it, and in the 1e30 row the entry for controller 9 is
    // never reached. An object is read through its values like a list. When a key repeats, the
    // later entry wins, so controller 7 ends at 5.
    const std::vector<StoredMapRow> rows {
        { "[[[0,-1],2],[[1,74],4],[[2,60],15]]", { { { kMidiPitchBend, -1 }, 2 }, { { kMidiController, 74 }, 4 }, { { kMidiNote, 60 }, 15 } } },
        { "[[[1,7],3],\"x\",[[1,8],4]]", { { { kMidiController, 7 }, 3 } } },
        { "{\"a\":[[1,7],3]}", { { { kMidiController, 7 }, 3 } } },
        { "[[1,7],3]", {} },                                      // a single entry is no list of entries
        { "", {} },
        { "[]", {} },
        { "null", {} },
        { "not json", {} },
        { "[[[1,7.9],3.2]]", { { { kMidiController, 7 }, 3 } } },  // floating-point numbers truncated
        { "[[[1,7],3],[[1,7],5]]", { { { kMidiController, 7 }, 5 } } },
        { "[[[1,7],40]]", { { { kMidiController, 7 }, 40 } } },    // index outside 0..17 kept
        { "[[[1,7],3],[[1,1e30],4],[[1,9],5]]", { { { kMidiController, 7 }, 3 } } },  // no int for 1e30
        { "[[[1,7],3],[[1,-2e10],4]]", { { { kMidiController, 7 }, 3 } } },
        { "[[[1,7],true]]", {} },
    };

    for (const auto& row : rows)
    {
        // A new state for each row, so that no map cached for an earlier row can answer for this
        // one.
        LMXPluginState state;
        // Written straight into the element, because setMidiMap could only produce well-formed
        // text.
        state.getXml().setAttribute ("MidiMap", row.text);
        EXPECT_EQ (state.getMidiMap(), row.expected) << row.text;
    }
}

TEST (LMXPluginState, AnIndexOutsideTheParametersSurvivesAWriteAndARead)
{
    LMXPluginState state;
    state.getXml().setAttribute ("MidiMap", "[[[1,7],-1],[[1,8],4]]");
    const auto map = state.getMidiMap();
    // Makes sure the entry with -1 was read at all; two empty maps would also pass the final
    // comparison.
    ASSERT_EQ (map.size(), 2u);

    // Written unsigned, as every stored map is, and read back as the same entry.
    state.setMidiMap (map);
    // Passing a copy of the element through replaceWith drops the cached map, so the last check
    // has to parse the written text.
    juce::XmlElement restored (state.getXml());
    state.replaceWith (restored);
    EXPECT_EQ (state.getMidiMap(), map);
}

//==============================================================================
class ReplacementLog : public LMXSignals::Trackable
{
public:
    void onReplaced() { ++count; }
    int count = 0;
};

TEST (LMXPluginState, EditedFollowsEveryChangeOfTheLocksAndTheMapAndNothingElse)
{
    LMXPluginState state;
    int edits = 0;
    state.edited.connect ([&edits] { ++edits; });

    std::array<bool, kNumParameters> lockOnFreq {};
    lockOnFreq[2] = true;
    // Differs from lockOnFreq in lock 9 alone. The correction drops that lock without an emission,
    // setting lockOnFreq then finds it already stored, and setting this array again counts as one
    // edit.
    auto lockOnFreqAndGain = lockOnFreq;
    lockOnFreqAndGain[9] = true;
    // Both attributes differ from what the state holds when this is restored, so the expected 0
    // emissions cannot come from equal contents.
    juce::XmlElement restored ("PluginState");
    restored.setAttribute ("ParameterLockStates", "{\"9\":true}");
    restored.setAttribute ("MidiMap", "[[[1,7],9]]");

    // Each step of the session, in order, with the emissions it must bring.
    const struct
    {
        const char* what;
        // The steps share one state, so each expected count depends on what the earlier rows left
        // behind; moving a row can change the counts after it.
        std::function<void()> step;
        int edits;
    } session[] = {
        { "a lock set", [&] { state.setParameterLockStates (lockOnFreq); }, 1 },
        { "the same locks again", [&] { state.setParameterLockStates (lockOnFreq); }, 0 },
        { "every lock cleared", [&] { state.setParameterLockStates ({}); }, 1 },
        { "every lock cleared again", [&] { state.setParameterLockStates ({}); }, 0 },
        { "an assignment added", [&] { state.setMidiMap ({ { { kMidiController, 74 }, 4 } }); }, 1 },
        { "the same map again", [&] { state.setMidiMap ({ { { kMidiController, 74 }, 4 } }); }, 0 },
        { "the controller given to another parameter", [&] { state.setMidiMap ({ { { kMidiController, 74 }, 5 } }); }, 1 },
        { "the assignment removed", [&] { state.setMidiMap ({}); }, 1 },
        { "a preset recorded", [&] { state.setLastPresetRecorded ("c0ffee00-0000-4000-8000-000000000001"); }, 0 },
        { "the advanced pane written", [&] { state.getXml().setAttribute ("AdvancedPaneOpen", 1); }, 0 },
        { "a restored element", [&] { state.replaceWith (restored); }, 0 },
        { "a lock set on the restored locks", [&] { state.setParameterLockStates (lockOnFreqAndGain); }, 1 },
        // A correction writes the locks as the setter does, and is no edit.
        { "the locks corrected, one dropped", [&] { state.correctParameterLockStates (lockOnFreq); }, 0 },
        { "the corrected locks set: already stored", [&] { state.setParameterLockStates (lockOnFreq); }, 0 },
        { "the dropped lock set again", [&] { state.setParameterLockStates (lockOnFreqAndGain); }, 1 },
    };

    for (const auto& s : session)
    {
        edits = 0;
        s.step();
        EXPECT_EQ (edits, s.edits) << s.what;
    }
}

TEST (LMXPluginState, ReplacingTheElementFillsTheVersionAndDropsTheCachedMap)
{
    LMXPluginState state;
    ReplacementLog log;
    state.stateReplaced.connect (&log, &ReplacementLog::onReplaced);

    // Gives the state a map of its own first. If the cache outlived replaceWith, the check below
    // would find controller 1 instead of 74.
    state.setMidiMap ({ { { kMidiController, 1 }, 2 } });

    juce::XmlElement restored ("PluginState");
    restored.setAttribute ("LastPresetRecorded", "abc");
    restored.setAttribute ("MidiMap", "[[[1,74],4]]");
    restored.setAttribute ("InstantiationVersion", "");
    state.replaceWith (restored);

    EXPECT_EQ (log.count, 1);
    // A restored element that lacks a usable version gets 3.6.4, not the 3.15.0 of a new instance,
    // while the 3.12.0 further down is kept as stored.
    EXPECT_EQ (state.getXml().getStringAttribute ("InstantiationVersion"), "3.6.4");
    EXPECT_EQ (state.getXml().getStringAttribute ("LastPresetRecorded"), "abc");
    EXPECT_FALSE (state.getXml().hasAttribute ("ParameterLockStates"));   // replaced as a whole
    EXPECT_EQ (state.getMidiMap(), (LMXMidiMap { { { kMidiController, 74 }, 4 } }));

    // Has no MidiMap attribute, so the map must come out empty and not keep controller 74 from the
    // first replacement.
    juce::XmlElement withVersion ("PluginState");
    withVersion.setAttribute ("InstantiationVersion", "3.12.0");
    state.replaceWith (withVersion);
    EXPECT_EQ (state.getXml().getStringAttribute ("InstantiationVersion"), "3.12.0");
    EXPECT_TRUE (state.getMidiMap().empty());
}
} // namespace
