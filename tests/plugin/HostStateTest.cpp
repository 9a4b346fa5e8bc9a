// The host state: what a save holds, a restore into another instance, older and foreign
// documents, and damaged or hostile data that must never crash or push a value out of range.

#include "ProcessorTestSupport.h"
#include "presets/LMXParameterLockStates.h"
#include "presets/LMXPresetController.h"

using namespace plugin_test;

namespace
{
// JUCE writes this number little-endian at the start of every XML state block, so byte 0 is 0x56.
// The damaged-data test relies on that layout when it flips a single byte.
constexpr uint32_t kMagicXmlNumber = 0x21324356;

/** JUCE's binary wrapping of an XML text, written by hand so that the text may be anything. */
juce::MemoryBlock wrapText (const std::string& text)
{
    // The layout is a 4-byte magic number, a 4-byte length, the text and a closing zero. For "abc"
    // the length field holds 4, since it counts the zero here, and the block is 12 bytes long.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (static_cast<int> (kMagicXmlNumber));
    out.writeInt (static_cast<int> (text.size() + 1));
    out.write (text.data(), text.size());
    out.writeByte (0);
    // A MemoryOutputStream grows its target block ahead of need and trims it to the written size
    // on flush. The return value is formed before the stream's destructor runs, so without this
    // call the block could carry spare bytes at its end.
    out.flush();
    return block;
}

juce::MemoryBlock wrapXml (const juce::XmlElement& xml)
{
    // Goes through JUCE's own writer, so it suits documents that are well-formed; broken or
    // hand-spelled text needs wrapText.
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

std::array<float, kNumParameters> valuesOf (const juce::LMXAudioProcessor& processor)
{
    // These are the normalised values as stored, not the plain ones snapped to a step, so
    // comparing two arrays also shows a difference that lies between two steps.
    std::array<float, kNumParameters> values {};
    for (uint32_t i = 0; i < kNumParameters; ++i)
        values[i] = processor.parameters[i]->getValue();
    return values;
}

void restore (juce::LMXAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

class HostStateTest : public ::testing::Test
{
protected:
    /** A processor whose every part of the state differs from a new instance's. */
    void configure (juce::LMXAudioProcessor& processor)
    {
        // The values run from 0.1 at index 0 to 0.865 at index 17, so each stays inside 0 to 1 and
        // no two parameters share one. A restore that mixed up two indices would show.
        for (uint32_t i = 0; i < kNumParameters; ++i)
            if (i != 12 && i != 13)
                processor.parameters[i]->setValue (0.1f + 0.045f * static_cast<float> (i));
        processor.parameters[12]->setValue (1.0f);

        // The restore test looks for exactly these two locks, and for parameters 0 and 3 unlocked,
        // so a change here has to be made there too.
        std::array<bool, kNumParameters> locks {};
        locks[2] = locks[9] = true;
        processor.pluginState.setParameterLockStates (locks);
        // Each entry maps a message kind and number to a parameter index. The restore test sends
        // controller 74 and expects parameter 4 to move.
        processor.pluginState.setMidiMap ({ { { kMidiPitchBend, -1 }, 2 }, { { kMidiController, 74 }, 4 }, { { kMidiNote, 60 }, 15 } });
        processor.pluginState.setLastPresetRecorded ("8a27c116-3922-48c0-a2ce-5ce9c51dee7d");
        processor.pluginState.getXml().setAttribute ("AdvancedPaneOpen", "1");
        processor.pluginState.getXml().setAttribute ("AdvancedPaneIsOpen", "1");
    }

    // Being a fixture member, it exists before a test body creates its first processor and is
    // destroyed only after the body's local processors are gone.
    ScopedTemporaryHome home;
};
} // namespace

TEST_F (HostStateTest, ASavedDocumentHoldsEveryParameterAndThePluginState)
{
    juce::LMXAudioProcessor processor;
    configure (processor);
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "MYPLUGINSETTINGS");
    // The comparison is exact, so the attribute text must carry enough digits for the double read
    // from it to narrow to the very same float.
    for (uint32_t i = 0; i < kNumParameters; ++i)
        EXPECT_EQ (static_cast<float> (xml->getDoubleAttribute ("_" + juce::String (i))), processor.parameters[i]->getValue()) << i;
    ASSERT_EQ (xml->getNumChildElements(), 1);
    // The false argument makes the order of attributes count as well, so the saved child must
    // mirror the live element and not merely hold the same set.
    EXPECT_TRUE (xml->getChildElement (0)->isEquivalentTo (&processor.pluginState.getXml(), false));
}

TEST_F (HostStateTest, ARestoreIntoAnotherInstanceReproducesEverything)
{
    juce::MemoryBlock block;
    std::array<float, kNumParameters> saved {};
    // The tag is a placeholder until the assignment below. A copy is needed because the source,
    // and the element its getXml refers to, are gone before the target is compared.
    juce::XmlElement savedState ("none");
    {
        juce::LMXAudioProcessor source;
        configure (source);
        source.getStateInformation (block);
        saved = valuesOf (source);
        savedState = source.pluginState.getXml();
    }

    RecordingProcessor target;
    // Connected before the restore, so the count covers that restore alone; it must announce the
    // new map once, not once per entry.
    int mapChanges = 0;
    target.midiMapChanged.connect ([&mapChanges] { ++mapChanges; });
    restore (target, block);

    EXPECT_EQ (valuesOf (target), saved);
    EXPECT_TRUE (target.pluginState.getXml().isEquivalentTo (&savedState, false));
    EXPECT_EQ (mapChanges, 1);
    const auto locks = readParameterLockStates (target.pluginState);
    EXPECT_TRUE (locks[2] && locks[9]);
    EXPECT_FALSE (locks[0] || locks[3]);

    // The restored MIDI map drives the audio side.
    target.prepareToPlay (48000.0, 128);
    // Nothing here calls publishMidiMapToAudio, so the controller can only reach parameter 4 if
    // the restore itself handed the map to the audio side. The value 127 is the highest a
    // controller can send and must give a plain value of 18.
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    juce::MidiBuffer midi;
    addController (midi, 0, 74, 127);
    target.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (target.parameters[4]->getPlainValue(), 18.0f);
}

TEST_F (HostStateTest, ANewInstancesStateRestoresAsANewInstance)
{
    // The reverse of the previous test: the target starts fully configured and receives a default
    // state. A restore that merged attributes into the old element would leave the map and pane
    // settings behind.
    juce::MemoryBlock block;
    juce::XmlElement fresh ("none");
    std::array<float, kNumParameters> values {};
    {
        juce::LMXAudioProcessor source;
        source.getStateInformation (block);
        fresh = source.pluginState.getXml();
        values = valuesOf (source);
    }

    juce::LMXAudioProcessor target;
    configure (target);
    restore (target, block);

    EXPECT_EQ (valuesOf (target), values);
    const auto& xml = target.pluginState.getXml();
    EXPECT_TRUE (xml.isEquivalentTo (&fresh, false));
    EXPECT_EQ (xml.getStringAttribute ("InstantiationVersion"), "3.15.0");
    EXPECT_FALSE (xml.hasAttribute ("MidiMap")) << "attributes the restored element lacks are gone";
    EXPECT_FALSE (xml.hasAttribute ("AdvancedPaneOpen"));
    EXPECT_TRUE (target.pluginState.getMidiMap().empty());
}

TEST_F (HostStateTest, AnOlderStateWithoutAVersionIsMarkedWithTheOldestVersion)
{
    // The plug-in state child is present but has no InstantiationVersion, which is what triggers
    // the fallback; a document with no such child at all is covered by a separate test.
    juce::XmlElement document ("MYPLUGINSETTINGS");
    auto* state = document.createNewChildElement ("PluginState");
    state->setAttribute ("LastPresetRecorded", "");
    document.setAttribute ("_4", 0.5);

    juce::LMXAudioProcessor processor;
    restore (processor, wrapXml (document));
    EXPECT_EQ (processor.pluginState.getXml().getStringAttribute ("InstantiationVersion"), "3.6.4");
    EXPECT_FLOAT_EQ (processor.parameters[4]->getValue(), 0.5f);

    // Saving again shows that the fallback version became part of the state, so a later restore of
    // this save reads 3.6.4 rather than a missing version.
    juce::MemoryBlock again;
    processor.getStateInformation (again);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (again.getData(), static_cast<int> (again.getSize()));
    EXPECT_EQ (xml->getChildByName ("PluginState")->getStringAttribute ("InstantiationVersion"), "3.6.4");
}

TEST_F (HostStateTest, AMissingParameterKeepsItsValueAndTheHostStillHearsOfIt)
{
    juce::LMXAudioProcessor processor;
    processor.parameters[5]->setValue (0.37f);
    // Read back rather than assumed to be 0.37, so the later exact comparisons hold whatever the
    // parameter does with the value it is given.
    const auto kept = processor.parameters[5]->getValue();

    juce::XmlElement document ("MYPLUGINSETTINGS");
    for (int i = 0; i < 18; ++i)
        if (i != 5)
            document.setAttribute ("_" + juce::String (i), processor.parameters[static_cast<std::size_t> (i)]->getDefaultValue());

    // Attached only around the restore, so the setValue above cannot add to the log and the counts
    // of one event belong to the restore.
    ProcessorListenerLog listener;
    processor.addListener (&listener);
    restore (processor, wrapXml (document));
    processor.removeListener (&listener);

    EXPECT_EQ (processor.parameters[5]->getValue(), kept);
    const auto heard = listener.eventsFor (5);
    ASSERT_EQ (heard.size(), 1u);
    EXPECT_EQ (heard[0].value, kept);
    EXPECT_EQ (listener.eventsFor (0).size(), 1u);
}

TEST_F (HostStateTest, TheRootTagIsMatchedWithoutRegardToCase)
{
    // Both the root and the child are in lower case. Reading back 3.14.0 shows that the child's
    // tag was matched as loosely as the root's.
    juce::LMXAudioProcessor processor;
    restore (processor, wrapText (R"(<mypluginsettings _4="0.25"><pluginstate InstantiationVersion="3.14.0"/></mypluginsettings>)"));
    EXPECT_FLOAT_EQ (processor.parameters[4]->getValue(), 0.25f);
    EXPECT_EQ (processor.pluginState.getXml().getStringAttribute ("InstantiationVersion"), "3.14.0");
}

TEST_F (HostStateTest, ADocumentWithoutPluginStateRestoresOnlyTheParameters)
{
    juce::LMXAudioProcessor processor;
    configure (processor);
    // getXml gives access to the live element, so a copy has to be taken now; a reference would
    // compare the element with itself afterwards.
    const juce::XmlElement before (processor.pluginState.getXml());
    int mapChanges = 0;
    processor.midiMapChanged.connect ([&mapChanges] { ++mapChanges; });

    // Only parameter 1 is named, at its normalised maximum, which is 3.0 as a plain value. With no
    // child element, neither the plug-in state nor the MIDI map may be replaced or announced.
    restore (processor, wrapText (R"(<MYPLUGINSETTINGS _1="1.0"/>)"));
    EXPECT_FLOAT_EQ (processor.parameters[1]->getPlainValue(), 3.0f);
    EXPECT_TRUE (processor.pluginState.getXml().isEquivalentTo (&before, false));
    EXPECT_EQ (mapChanges, 0);
}

TEST_F (HostStateTest, DamagedOrForeignDataLeavesTheProcessorAsItWas)
{
    juce::LMXAudioProcessor source;
    configure (source);
    juce::MemoryBlock valid;
    source.getStateInformation (valid);
    const auto* bytes = static_cast<const char*> (valid.getData());

    struct Case
    {
        std::string what;
        juce::MemoryBlock data;
    };
    std::vector<Case> cases;
    cases.push_back ({ "empty", {} });
    // The header is 8 bytes, so 1 and 4 cut into it, 8 leaves no text and 9 leaves one character.
    // The last length drops the closing zero and the final character of the text, leaving the
    // root's end tag incomplete.
    for (std::size_t length : { std::size_t { 1 }, std::size_t { 4 }, std::size_t { 8 }, std::size_t { 9 }, std::size_t { 20 },
                                valid.getSize() / 2, valid.getSize() - 2 })
        cases.push_back ({ "truncated to " + std::to_string (length), juce::MemoryBlock (bytes, length) });

    auto badMagic = valid;
    // The XOR turns the first byte from 0x56 into 0x03 while everything after it stays valid, so
    // only the check of the magic number can reject this block.
    static_cast<char*> (badMagic.getData())[0] ^= 0x55;
    cases.push_back ({ "wrong magic number", badMagic });

    auto hugeLength = valid;
    // Byte 7 is the top byte of the little-endian length. Setting it to 0x7f claims more than two
    // billion bytes, the largest such range that is still positive as a signed int, while the
    // block is cut to a third of its size.
    static_cast<char*> (hugeLength.getData())[7] = 0x7f;
    hugeLength.setSize (valid.getSize() / 3);
    cases.push_back ({ "length beyond the data", hugeLength });

    cases.push_back ({ "not XML", wrapText ("<<<\x01\x02 not a document") });
    // This one is well-formed and holds both a parameter and a PluginState, so it must be refused
    // for its root tag alone, before anything inside is applied.
    cases.push_back ({ "another root", wrapText (R"(<OTHERSETTINGS _4="0.9"><PluginState MidiMap="[]"/></OTHERSETTINGS>)") });
    cases.push_back ({ "random bytes", juce::MemoryBlock ("\x43\x56\x32\x21\xff\xff\xff\xff\x00\x00", 10) });

    for (const auto& c : cases)
    {
        // A configured processor for every case: its values differ from the defaults, so a failed
        // restore that reset the instance would be noticed, and no case can affect the next.
        juce::LMXAudioProcessor processor;
        configure (processor);
        const auto values = valuesOf (processor);
        const juce::XmlElement state (processor.pluginState.getXml());

        restore (processor, c.data);

        EXPECT_EQ (valuesOf (processor), values) << c.what;
        EXPECT_TRUE (processor.pluginState.getXml().isEquivalentTo (&state, false)) << c.what;
    }

    juce::LMXAudioProcessor processor;
    const auto values = valuesOf (processor);
    // Null data with a positive size and real data with a negative size both have to be refused
    // before any byte is read.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (valid.getData(), -1);
    EXPECT_EQ (valuesOf (processor), values);
}

TEST_F (HostStateTest, ValuesOutOfRangeOrNotNumbersNeverLeaveTheRangeAndUnknownNamesAreIgnored)
{
    struct Case
    {
        const char* text;
        float expectedNormalised;   // -1: the parameter keeps its value (the text is not a value)
    };
    // Numbers beyond the range end at its nearest limit, including those too large for a double.
    // Text that starts with no number reads as 0, and "0.5xyz" gives its leading number. Only
    // "nan" leaves the old value in place.
    const Case cases[] = {
        { "7.5", 1.0f }, { "-3", 0.0f }, { "1e999", 1.0f }, { "-1e999", 0.0f }, { "abc", 0.0f },
        { "", 0.0f }, { "0.5xyz", 0.5f }, { "nan", -1.0f },
    };

    for (const auto& c : cases)
    {
        juce::LMXAudioProcessor processor;
        // The start value 0.25 matches none of the expected results 0, 0.5 and 1, so a value that
        // was kept cannot be mistaken for one that was read.
        processor.parameters[7]->setValue (0.25f);
        const auto before = processor.parameters[7]->getValue();

        juce::XmlElement document ("MYPLUGINSETTINGS");
        document.setAttribute ("_7", c.text);
        // Names just past the last index, below the first, and too large for a 32-bit int, so an
        // index that wrapped or was cut short could land on a real parameter.
        document.setAttribute ("_18", "0.5");
        document.setAttribute ("_-1", "0.5");
        document.setAttribute ("_999999999999", "0.5");

        ProcessorListenerLog listener;
        processor.addListener (&listener);
        restore (processor, wrapXml (document));
        processor.removeListener (&listener);

        const auto value = processor.parameters[7]->getValue();
        if (c.expectedNormalised < 0.0f)
            EXPECT_EQ (value, before) << c.text;
        else
            EXPECT_NEAR (value, c.expectedNormalised, 1e-6f) << c.text;

        for (const auto& event : listener.events)
        {
            EXPECT_GE (event.index, 0) << c.text;
            EXPECT_LT (event.index, 18) << c.text;
            if (event.kind == 'v')
            {
                EXPECT_GE (event.value, 0.0f) << c.text;
                EXPECT_LE (event.value, 1.0f) << c.text;
            }
        }
        // Just one valid parameter is named, yet the restore reports 18 events, as many as there
        // are parameters; the three unknown names must add none.
        EXPECT_EQ (listener.events.size(), 18u) << c.text;
    }
}

TEST_F (HostStateTest, AForeignPluginStateRestoresWhatIsValidAndIgnoresTheRest)
{
    const char* document = R"(<MYPLUGINSETTINGS _2="0.5">
        <PluginState LastPresetRecorded="00000000-dead-beef-0000-000000000000"
                     InstantiationVersion="9.9.9"
                     ParameterLockStates="{&quot;0&quot;:true,&quot;1&quot;:&quot;yes&quot;}"
                     MidiMap="[[[1,7],3],[[1,8],99],[[1,9],-4],[[7,1],2],&quot;x&quot;,[[1,10],5]]">
          <Unknown deep="1"><Deeper/></Unknown>
        </PluginState>
      </MYPLUGINSETTINGS>)";

    RecordingProcessor processor;
    restore (processor, wrapText (document));

    // The map keeps the entries read before the first element of another shape.
    const auto map = processor.pluginState.getMidiMap();
    // The four kept entries include targets 99 and -4 and the message kind 7: reading the map
    // checks an entry's shape, not whether its parameter exists. Controller 10 comes after the "x"
    // and is lost.
    EXPECT_EQ (map.size(), 4u);
    EXPECT_EQ (map.count ({ kMidiController, 10 }), 0u);

    const auto locks = readParameterLockStates (processor.pluginState);
    EXPECT_TRUE (locks[0]);
    // The stored "yes" is a string, not a boolean, and so counts as unlocked without spoiling the
    // entry for parameter 0.
    EXPECT_FALSE (locks[1]);

    EXPECT_EQ (processor.presetController->getLastPresetName(), "") << "a preset this machine does not have";
    EXPECT_FLOAT_EQ (processor.parameters[2]->getPlainValue(), legalPlain (2, 0.5f));

    // Entries naming parameters that do not exist never move one; the valid one does.
    processor.prepareToPlay (48000.0, 64);
    const auto values = valuesOf (processor);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    // Controllers 8 and 9 are the ones mapped to 99 and -4. If the audio side used those numbers
    // as they stand, it would index outside the parameters.
    addController (midi, 0, 8, 127);
    addController (midi, 1, 9, 127);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (valuesOf (processor), values);

    // A second buffer keeps the earlier events out of this block, so the move of parameter 3 comes
    // from controller 7 alone.
    juce::MidiBuffer valid;
    addController (valid, 0, 7, 127);
    processor.processBlock (buffer, valid);
    EXPECT_FLOAT_EQ (processor.parameters[3]->getPlainValue(), 96.0f);
}

TEST_F (HostStateTest, HostValuesBetweenTheStepsComeBackFromTheState)
{
    // Host automation leaves values between the steps on the switches and choices; a host
    // that takes a state and restores it later reads back what it had set, within the steps
    // too, and so does every listener that is told of the restore.
    struct Row
    {
        uint32_t index;
        float given;
    };
    const Row rows[] = {
        { kParamMasterOnOff, 0.17068f }, { kParamFilterType, 0.4629f }, { kParamLimSatOnOff, 0.538756f },
        { kParamLimSatStereoLink, 0.554918f }, { kParamHQMode, 0.31f }, { kParamResetMeters, 0.2607f },
        { kParamFilterFreq, 0.9f }, { kParamOutputGain, 0.7376f },
    };

    juce::MemoryBlock block;
    {
        juce::LMXAudioProcessor source;
        for (const auto& row : rows)
            source.parameters[row.index]->setValue (row.given);
        source.getStateInformation (block);
    }

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);

    juce::LMXAudioProcessor target;
    // The target starts from the mirrored value, for example 0.82932 against 0.17068, so no row
    // can pass merely because the restore did nothing.
    for (const auto& row : rows)
        target.parameters[row.index]->setValue (1.0f - row.given);
    ProcessorListenerLog listener;
    target.addListener (&listener);
    restore (target, block);
    target.removeListener (&listener);

    for (const auto& row : rows)
    {
        EXPECT_EQ (static_cast<float> (xml->getDoubleAttribute ("_" + juce::String (row.index))), row.given) << row.index;
        EXPECT_EQ (target.parameters[row.index]->getValue(), row.given) << row.index;
        // The two getters differ on purpose: getValue returns what the host set, while
        // getPlainValue gives the legal step that it falls on.
        EXPECT_EQ (target.parameters[row.index]->getPlainValue(), legalPlain (row.index, row.given)) << row.index;

        const auto heard = listener.eventsFor (static_cast<int> (row.index));
        ASSERT_FALSE (heard.empty()) << row.index;
        // The last event is the one that counts, since it is the value a listener is left with
        // after the restore.
        EXPECT_EQ (heard.back().value, row.given) << row.index;
    }
}

TEST_F (HostStateTest, StatesSavedByThisVersionRestoreAndSaveAgainByteForByte)
{
    // Written by the plug-in before its state reader changed: a new instance's state and one
    // with every part set (MIDI map, locks, advanced pane, a recorded name with characters
    // that need escaping).
    for (const auto* name : { "state-3.15.0-new-instance.bin", "state-3.15.0-configured.bin" })
    {
        juce::MemoryBlock saved;
        ASSERT_TRUE (juce::File (QVR_TEST_DATA_DIR).getChildFile (name).loadFileAsData (saved)) << name;

        juce::LMXAudioProcessor processor;
        restore (processor, saved);
        juce::MemoryBlock again;
        processor.getStateInformation (again);
        // Comparing bytes also fixes the order of attributes, the number formatting and the
        // escaping, so a change to any of these in the writer fails here even if the state still
        // means the same.
        EXPECT_EQ (again, saved) << name;
    }
}

TEST_F (HostStateTest, DataThatHungOrOverranJucesParserLeavesTheProcessorAsItWas)
{
    const struct
    {
        const char* what;
        std::string text;
    } rows[] = {
        { "a processing instruction JUCE's parser loops on", "<MYPLUGINSETTINGS><?x?>G" },
        { "invalid UTF-8 JUCE's parser reads past", std::string ("\x3c\x3f\xff\xff\xff\xff\xff\x08\xd3\xd3\xff\xff\x3f\x3e", 14) },
    };

    // A loop in the parser would show as a test that does not end, so reaching the checks is part
    // of the result; they then require that nothing was applied.
    for (const auto& row : rows)
    {
        juce::LMXAudioProcessor processor;
        configure (processor);
        const auto values = valuesOf (processor);
        const juce::XmlElement state (processor.pluginState.getXml());

        restore (processor, wrapText (row.text));

        EXPECT_EQ (valuesOf (processor), values) << row.what;
        EXPECT_TRUE (processor.pluginState.getXml().isEquivalentTo (&state, false)) << row.what;
    }

    // An exponent that overflowed an int inside JUCE's number reader is just a large number.
    juce::LMXAudioProcessor processor;
    // The exponent is 133333402872086, far above the int limit of 2147483647. The result is
    // limited to 1.0, and the same text given to getValueForText must agree.
    restore (processor, wrapText (R"(<MYPLUGINSETTINGS _4="03.e133333402872086"/>)"));
    EXPECT_EQ (processor.parameters[4]->getValue(), 1.0f);
    EXPECT_EQ (processor.parameters[4]->getValueForText ("03.e133333402872086"), 1.0f);
}

TEST_F (HostStateTest, ARestoredStateWithTextNeverMakesTheNextSaveFail)
{
    // Text in the plug-in state followed by an element with attributes longer than 60
    // characters: JUCE's single-line writer, which every save uses, then writes a null line
    // ending. Found by fuzzing; the save that followed the restore crashed the host.
    const std::string longText (80, 'x');
    // At 80 characters each attribute passes the 60 at which the writer wants to break the line.
    // One element follows the text directly and the other is nested, so both positions are
    // written.
    juce::LMXAudioProcessor processor;
    restore (processor, wrapText ("<MYPLUGINSETTINGS _4=\"0.5\"><PluginState InstantiationVersion=\"3.15.0\">text<Extra a=\""
                                  + longText + "\"><More b=\"" + longText + "\"/></Extra></PluginState></MYPLUGINSETTINGS>"));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 0u);

    // A second round through another instance shows that the first save was complete and readable,
    // not just non-empty, and that the unknown elements and their long attributes survive it.
    juce::LMXAudioProcessor other;
    restore (other, saved);
    juce::MemoryBlock again;
    other.getStateInformation (again);
    EXPECT_EQ (again, saved);
    EXPECT_FLOAT_EQ (other.parameters[4]->getValue(), 0.5f);
    EXPECT_EQ (other.pluginState.getXml().getChildByName ("Extra")->getStringAttribute ("a"), juce::String (longText));
}
