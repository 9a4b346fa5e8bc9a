/*
 * These GoogleTest cases pin down how a parameter turns a host's normalised value into a legal
 * plain value, and how it reports that value back to the host, the editor and linked parameters.
 * Most build a fresh TestProcessor and reach its parameters by table index, so no state passes
 * from one test to the next; a few construct a bare parameter instead. Expected numbers come from
 * hand-written rows or from the range formula. Gesture tests attach a ListenerLog and count its
 * begin ('b'), value ('v') and end ('e') events. Link tests need setUpLinks to run before any
 * value moves.
 */
#include "processor/LMXAudioParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "TestProcessor.h"

namespace
{
using juce::LMXAudioParameter;
using qvrtest::ListenerLog;
using qvrtest::TestProcessor;

// Wide enough for several float roundings, since neighbouring floats just below 1 are about 6e-8
// apart, yet far finer than a grid step: 0.1 dB of a 36 dB range is about 0.0028. A value on the
// wrong step therefore still fails.
constexpr float kNormalisedTolerance = 1e-6f;

/** A parameter's normalised value from the range formula, in double for an independent reference. */
float linearNormalised (uint32_t index, double plain)
{
    // Linear only, so it suits the gains but not the filter frequency, whose mapping is
    // logarithmic. For the output gain, -24 to 12 dB, a plain 9 gives (9 + 24) / 36 = 33/36.
    const auto& spec = kDSPParameterSpecTable[index];
    return static_cast<float> ((plain - spec.minValue) / (spec.maxValue - spec.minValue));
}

//==============================================================================
TEST (LMXAudioParameter, IdentifiersNamesAndVersionHintsFollowTheTable)
{
    TestProcessor processor;

    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        auto& p = processor.parameter (i);
        EXPECT_EQ (p.getParameterID(), juce::String (i));
        EXPECT_EQ (p.getName (100), juce::String (kParameterInfoTable[i].name));
        EXPECT_TRUE (p.getLabel().isEmpty());

        // major in bits 16..23, minor in 8..15: 1.0.0, 3.10.0 for "Reset Meters", 3.12.0 for the trims
        const int expectedHint = i <= 14 ? 65536 : (i == 15 ? 199168 : 199680);
        EXPECT_EQ (p.getVersionHint(), expectedHint) << "parameter " << i;
    }

    // The valid indexes are 0 to 17, so 18 is the first one past the end. The constructor must
    // throw instead of reading beyond the table.
    EXPECT_THROW (LMXAudioParameter (18, 0.0f), std::out_of_range);
}

TEST (LMXAudioParameter, StepsAndKindsFollowTheTable)
{
    TestProcessor processor;
    // The counts include both ends of the range. The output gain spans 36 dB in 0.1 dB steps, so
    // 360 intervals make 361 values. The frequency count of 19981 is 20 to 20000 Hz at 1 Hz,
    // although stored frequencies land on coarser steps higher up.
    const std::vector<int> expectedSteps { 2, 4, 19981, 901, 181, 101, 2, 361, 201, 361, 101, 201, 2, 2, 499, 2, 601, 601 };

    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        auto& p = processor.parameter (i);
        EXPECT_EQ (p.getNumSteps(), expectedSteps[i]) << "parameter " << i;
        // These are exactly the entries with 2 or 4 steps above: the switches and the choices. A
        // table change that alters one list must alter the other.
        const bool discrete = i == 0 || i == 1 || i == 6 || i == 12 || i == 13 || i == 15;
        EXPECT_EQ (p.isDiscrete(), discrete) << "parameter " << i;
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_FALSE (p.isMetaParameter());
        // Holds for the two-step switches as well: they count as discrete but are not announced as
        // boolean.
        EXPECT_FALSE (p.isBoolean());
    }
}

//==============================================================================
struct NormalisationRow
{
    uint32_t index;
    float plain;
    float normalised;
};

TEST (LMXAudioParameter, NormalisesByTheRangeFormula)
{
    // The expected fractions follow (plain - min) / (max - min). Entry 9 runs from -24 to 12, so 0
    // gives 24/36; entry 16 runs from -30 to 30, so 15 gives 45/60 = 0.75. Entry 2 is the
    // logarithmic exception.
    const NormalisationRow rows[] = {
        { 0, 1.0f, 1.0f },
        { 1, 2.0f, 2.0f / 3.0f },
        { 2, 20.0f, 0.0f },
        { 2, 200.0f, 1.0f / 3.0f },          // ln (200 / 20) / ln 1000
        { 3, 51.0f, 0.5f },
        { 4, 9.0f, 0.5f },
        { 5, 25.0f, 0.25f },
        { 7, -9.0f, 0.75f },
        { 8, 50.0f, 0.25f },
        { 9, 0.0f, 24.0f / 36.0f },
        { 10, 100.0f, 1.0f },
        { 11, -10.0f, 0.5f },
        { 14, 1255.0f, 0.5f },               // linear, despite the glide skew kind
        { 16, 15.0f, 0.75f },
        { 17, -30.0f, 0.0f },
    };

    for (const auto& row : rows)
    {
        // The constructor's plain value becomes both the current value and the default, so one row
        // checks the two getters. No processor is needed for this.
        LMXAudioParameter parameter (row.index, row.plain);
        EXPECT_NEAR (parameter.getValue(), row.normalised, kNormalisedTolerance) << "parameter " << row.index;
        EXPECT_NEAR (parameter.getDefaultValue(), row.normalised, kNormalisedTolerance) << "parameter " << row.index;
    }
}

TEST (LMXAudioParameter, HostValuesLandOnTheStepGrid)
{
    TestProcessor processor;
    auto& frequency = processor.parameter (kParamFilterFreq);

    // exp (6.9077554 x + 2.9957323): 0.5 gives 632.46 Hz (1 Hz steps), 0.9 gives 10024 Hz (100 Hz steps)
    frequency.setValue (0.5f);
    EXPECT_EQ (frequency.getPlainValue(), 632.0f);
    frequency.setValue (0.9f);
    EXPECT_EQ (frequency.getPlainValue(), 10000.0f);

    auto& outputGain = processor.parameter (kParamOutputGain);
    // 3.04 dB becomes 27.04/36, about 0.7511. Mapping that back gives 3.04 again, which the 0.1 dB
    // grid rounds to 3.0.
    outputGain.setValue (linearNormalised (kParamOutputGain, 3.04));
    EXPECT_FLOAT_EQ (outputGain.getPlainValue(), 3.0f);
}

struct LegaliseRow
{
    uint32_t index;
    float input;
    float legal;
};

// Legalising clamps to the range and rounds to the step that applies at that magnitude, since the
// mix and the frequency change step size along their range. 9.96 is still in the 0.1 region of the
// mix and rounds up to 10.0, where whole steps begin.
TEST (LMXAudioParameter, LegalisesPlainValues)
{
    const LegaliseRow rows[] = {
        { kParamMasterMix, 5.04f, 5.0f },     // 0.1 steps below 10
        { kParamMasterMix, 9.96f, 10.0f },
        { kParamMasterMix, 55.4f, 55.0f },    // whole steps from 10
        { kParamFilterGlideTime, 12.0f, 10.0f },
        { kParamFilterGlideTime, 13.0f, 15.0f },
        { kParamFilterGlideTime, 12.5f, 15.0f },  // halves away from zero
        { kParamFilterFreq, 1234.5f, 1230.0f },   // 10 Hz steps from 1000 Hz
        { kParamOutputGain, 20.0f, 12.0f },       // outside the range: the nearer end
        { kParamOutputGain, -40.0f, -24.0f },
    };

    TestProcessor processor;
    for (const auto& row : rows)
    {
        auto& p = processor.parameter (row.index);
        EXPECT_FLOAT_EQ (p.getLegalised (row.input), row.legal) << "parameter " << row.index << " at " << row.input;
        // The cached result for a repeated input is the same.
        EXPECT_FLOAT_EQ (p.getLegalised (row.input), row.legal);
    }
}

// The logarithmic mapping makes the clamp essential: a normalised 1e30 would overflow the
// exponential to infinity. Finite overshoots and true infinities must both end at 20 or 20000 Hz,
// while NaN has no nearer end and leaves the stored value alone.
TEST (LMXAudioParameter, OutsideHostValuesEndAtTheNearerEndAndNaNIsRejected)
{
    TestProcessor processor;
    auto& frequency = processor.parameter (kParamFilterFreq);

    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<float, float>> rows {
        { 1.5f, 20000.0f }, { -0.5f, 20.0f }, { 1e30f, 20000.0f }, { -1e30f, 20.0f }, { inf, 20000.0f }, { -inf, 20.0f },
    };

    for (const auto& [normalised, plain] : rows)
    {
        frequency.setValue (normalised);
        EXPECT_EQ (frequency.getPlainValue(), plain) << "normalised " << normalised;
    }

    // A value in the middle of the range is stored first, so that a NaN wrongly clamped to either
    // end, or reset to a default, would show as something other than 632.
    frequency.setValue (0.5f);
    frequency.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (frequency.getPlainValue(), 632.0f);
}

struct HostValueRow
{
    uint32_t index;
    float given;        // what the host sets
    float plain;        // the legal plain value it becomes
    double onGrid;      // that plain value's normalised value, from the range formula
    float readBack;     // what getValue gives the host afterwards
};

// The parameter keeps two normalised values: the one the host gave, returned by getValue, and the
// one on the grid, used by the editor. For the filter type, 0.5 means 0.5 * 3 = 1.5, which rounds
// to 2; the host reads back 0.5 while the editor sees 2/3.
TEST (LMXAudioParameter, TheHostReadsBackTheValueItSetWhileItStandsForThePlainValue)
{
    const double lnRange = std::log (1000.0);
    const HostValueRow rows[] = {
        // Between the steps of the switches and choices: the host's own value comes back.
        { kParamMasterOnOff, 0.17068f, 0.0f, 0.0, 0.17068f },
        { kParamMasterOnOff, 0.538756f, 1.0f, 1.0, 0.538756f },
        { kParamLimSatOnOff, 0.554918f, 1.0f, 1.0, 0.554918f },
        { kParamHQMode, 0.31f, 0.0f, 0.0, 0.31f },
        { kParamResetMeters, 0.75f, 1.0f, 1.0, 0.75f },
        { kParamFilterType, 0.5f, 2.0f, 2.0 / 3.0, 0.5f },        // 1.5 rounds up to BP
        { kParamFilterType, 0.1f, 0.0f, 0.0, 0.1f },
        { kParamFilterFreq, 0.9f, 10000.0f, std::log (10000.0 / 20.0) / lnRange, 0.9f },
        { kParamOutputGain, 0.75f, 3.0f, 27.0 / 36.0, 0.75f },
        // Outside 0..1 no host holds the value: the plain value's own normalised value.
        { kParamFilterType, 7.0f, 3.0f, 1.0, 1.0f },
        { kParamMasterOnOff, -0.5f, 0.0f, 0.0, 0.0f },
        { kParamFilterFreq, 1.5f, 20000.0f, 1.0, 1.0f },
    };

    for (const auto& row : rows)
    {
        // A new processor for each row keeps the host value and the change flag of an earlier row
        // from influencing this one.
        TestProcessor processor;
        auto& parameter = processor.parameter (row.index);
        parameter.setValue (row.given);

        EXPECT_EQ (parameter.getPlainValue(), row.plain) << "parameter " << row.index << " at " << row.given;
        EXPECT_NEAR (parameter.getValue(), row.readBack, kNormalisedTolerance) << "parameter " << row.index << " at " << row.given;

        // The editor shows and steps from the value on the grid.
        EXPECT_NEAR (parameter.getNormalisedValue(), row.onGrid, kNormalisedTolerance) << "parameter " << row.index << " at " << row.given;
        float normalised = -1.0f, previous = -1.0f;
        // The change must be flagged even when a row stores the value the parameter already had.
        // The reported number is the grid value, not the host's own.
        ASSERT_TRUE (parameter.consumeChange (normalised, previous));
        EXPECT_NEAR (normalised, row.onGrid, kNormalisedTolerance) << "parameter " << row.index << " at " << row.given;
    }
}

TEST (LMXAudioParameter, TheHostValueFollowsEveryLaterStore)
{
    TestProcessor processor;
    auto& power = processor.parameter (kParamMasterOnOff);

    // Another value for the same plain value replaces it.
    power.setValue (0.3f);
    power.setValue (0.2f);
    EXPECT_EQ (power.getValue(), 0.2f);

    // A store that moves the plain value leaves nothing of the old one.
    power.setValue (1.0f);
    EXPECT_EQ (power.getValue(), 1.0f);
    // A value arriving through a link is kept for read-back just as a host value is: 0.45 rounds
    // to off, yet getValue returns 0.45.
    power.setValueFromLink (0.45f);
    EXPECT_EQ (power.getPlainValue(), 0.0f);
    EXPECT_EQ (power.getValue(), 0.45f);

    // A negative zero reads back as zero, which a state writes as it always did.
    power.setValue (-0.0f);
    EXPECT_EQ (power.getValue(), 0.0f);
    EXPECT_FALSE (std::signbit (power.getValue()));
    power.setValueFromLink (0.45f);

    // A value the parameter ignores changes nothing.
    power.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (power.getValue(), 0.45f);
    // Disabling must block the whole store. If only the plain value were guarded, getValue would
    // return 0.9 while the switch still stood at off.
    power.setEnabled (false);
    power.setValue (0.9f);
    EXPECT_EQ (power.getValue(), 0.45f);
    EXPECT_EQ (power.getPlainValue(), 0.0f);
}

//==============================================================================
TEST (LMXAudioParameter, ConsumeChangeReportsNewAndPreviousValueOnce)
{
    TestProcessor processor;
    auto& gain = processor.parameter (kParamOutputGain);
    float normalised = -1.0f, previous = -1.0f;

    // With nothing stored yet, the call returns false and leaves its output arguments untouched,
    // which is why they start at the impossible value -1.
    EXPECT_FALSE (gain.consumeChange (normalised, previous));
    EXPECT_EQ (normalised, -1.0f);

    gain.setValue (linearNormalised (kParamOutputGain, 9.0));
    ASSERT_TRUE (gain.consumeChange (normalised, previous));
    EXPECT_NEAR (normalised, 33.0f / 36.0f, kNormalisedTolerance);
    EXPECT_NEAR (previous, 24.0f / 36.0f, kNormalisedTolerance);
    // Consuming clears the flag, so a second call without a new store reports nothing.
    EXPECT_FALSE (gain.consumeChange (normalised, previous));
}

TEST (LMXAudioParameter, StoringTheSameValueKeepsThePreviousValueButFlagsTheEditor)
{
    TestProcessor processor;
    auto& gain = processor.parameter (kParamOutputGain);
    float normalised = 0.0f, previous = 0.0f;

    gain.setValue (linearNormalised (kParamOutputGain, 3.0));
    ASSERT_TRUE (gain.consumeChange (normalised, previous));

    gain.setValue (linearNormalised (kParamOutputGain, 3.0));
    // Two notions of "previous" differ here. getPreviousPlainValue still gives the 0 dB from
    // before the first store, because an equal store does not shift it. consumeChange instead
    // gives the value it last reported, 27/36, so previous and new are equal.
    EXPECT_FLOAT_EQ (gain.getPreviousPlainValue(), 0.0f);
    ASSERT_TRUE (gain.consumeChange (normalised, previous));
    EXPECT_NEAR (previous, 27.0f / 36.0f, kNormalisedTolerance);
    EXPECT_NEAR (normalised, 27.0f / 36.0f, kNormalisedTolerance);
}

TEST (LMXAudioParameter, DisabledOrNotFollowingParametersIgnoreValues)
{
    TestProcessor processor;
    ListenerLog log;
    processor.addListener (&log);
    auto& mix = processor.parameter (kParamFilterMix);

    mix.setEnabled (false);
    mix.setValue (0.25f);
    EXPECT_FLOAT_EQ (mix.getPlainValue(), 100.0f);

    // The listeners still hear of it, without a gesture.
    mix.setValueFromUI (true, 0.25f);
    EXPECT_FLOAT_EQ (mix.getPlainValue(), 100.0f);
    EXPECT_EQ (log.count ('v'), 1);
    EXPECT_EQ (log.count ('b'), 0);

    mix.setEnabled (true);
    mix.setValue (0.25f);
    EXPECT_FLOAT_EQ (mix.getPlainValue(), 25.0f);
    // Locals are destroyed in reverse order, so the log goes before the processor. Removing it
    // first keeps the processor from holding a pointer to a dead listener.
    processor.removeListener (&log);
}

TEST (LMXAudioParameter, DefaultValueIsClampedToTheHostRange)
{
    // 20 dB lies above the 12 dB maximum. The default is clamped to 1.0 for the host, but the
    // plain value given to the constructor is stored as it is, as the last check shows.
    LMXAudioParameter gain (kParamOutputGain, 20.0f);
    EXPECT_EQ (gain.getDefaultValue(), 1.0f);

    gain.setDefaultPlainValue (-30.0f);
    EXPECT_EQ (gain.getDefaultValue(), 0.0f);
    EXPECT_FLOAT_EQ (gain.getPlainValue(), 20.0f);   // only the default moved
}

TEST (LMXAudioParameter, AllowedValuesLieInTheRangeAndOutsideTheExclusions)
{
    TestProcessor processor;
    auto& type = processor.parameter (kParamFilterType);

    EXPECT_TRUE (type.isValueAllowed (0.0f));
    EXPECT_TRUE (type.isValueAllowed (3.0f));
    EXPECT_FALSE (type.isValueAllowed (3.5f));
    EXPECT_FALSE (type.isValueAllowed (-1.0f));
    EXPECT_FALSE (type.isValueAllowed (std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE (type.isValueAllowed (1e30f));

    // 2 lies inside the range of 0 to 3, so only the exclusion can make it fail. Clearing the
    // exclusions must allow it again.
    type.addExcludedValue (2.0f);
    EXPECT_FALSE (type.isValueAllowed (2.0f));
    type.clearExcludedValues();
    EXPECT_TRUE (type.isValueAllowed (2.0f));
}

//==============================================================================
TEST (LMXAudioParameter, OverlappingGesturesOfSeveralSourcesMakeOneHostGesture)
{
    TestProcessor processor;
    ListenerLog log;
    processor.addListener (&log);
    auto& freq = processor.parameter (kParamFilterFreq);

    // Gestures are counted per source, but the host sees one: begin is sent when the first source
    // opens and end when the last one closes. Closing the programmatic source while the pointer is
    // still down must therefore send no end.
    freq.beginGesture (LMXAudioParameter::kPointerGesture);
    freq.beginGesture (LMXAudioParameter::kProgrammaticGesture);
    freq.endGesture (LMXAudioParameter::kProgrammaticGesture);
    EXPECT_EQ (log.count ('e'), 0);
    EXPECT_EQ (freq.getGestureCount (LMXAudioParameter::kPointerGesture), 1);
    EXPECT_EQ (freq.getGestureCount (LMXAudioParameter::kProgrammaticGesture), 0);
    // Asking about a source id that was never opened gives zero.
    EXPECT_EQ (freq.getGestureCount (42), 0);

    // A source that is not open ends nothing.
    freq.endGesture (LMXAudioParameter::kKeyboardGesture);
    EXPECT_EQ (log.count ('e'), 0);

    freq.endGesture (LMXAudioParameter::kPointerGesture);
    EXPECT_EQ (log.count ('b'), 1);
    EXPECT_EQ (log.count ('e'), 1);
    EXPECT_EQ (freq.getGestureCount (LMXAudioParameter::kPointerGesture), 0);

    // Without an open gesture an end does nothing; a new source id gets its own count.
    freq.endGesture (LMXAudioParameter::kPointerGesture);
    freq.beginGesture (7);
    freq.endGesture (7);
    EXPECT_EQ (log.count ('b'), 2);
    EXPECT_EQ (log.count ('e'), 2);
    processor.removeListener (&log);
}

TEST (LMXAudioParameter, ValueFromUIIsOneProgrammaticGesture)
{
    TestProcessor processor;
    ListenerLog log;
    processor.addListener (&log);
    auto& mix = processor.parameter (kParamFilterMix);

    // The order matters to a recording host: begin, value, end. The log must hold exactly these
    // three events.
    mix.setValueFromUI (true, 0.5f);
    ASSERT_EQ (log.events.size(), 3u);
    EXPECT_EQ (log.events[0].kind, 'b');
    EXPECT_EQ (log.events[1].kind, 'v');
    EXPECT_EQ (log.events[1].value, 0.5f);
    EXPECT_EQ (log.events[2].kind, 'e');
    EXPECT_FLOAT_EQ (mix.getPlainValue(), 50.0f);

    // With false as the first argument the value is stored but the listeners hear nothing, so the
    // count of value events stays at 1.
    mix.setValueFromUI (false, 0.25f);
    EXPECT_EQ (log.count ('v'), 1);
    EXPECT_FLOAT_EQ (mix.getPlainValue(), 25.0f);
    processor.removeListener (&log);
}

TEST (LMXAudioParameter, ScopedGestureEndsWhenAnExceptionLeaves)
{
    TestProcessor processor;
    ListenerLog log;
    processor.addListener (&log);

    try
    {
        // The gesture ends in the destructor, which runs while the stack unwinds, before the catch
        // block. Without it the host would be left with a gesture that never closes.
        LMXAudioParameter::ScopedGesture gesture (processor.parameter (3), LMXAudioParameter::kKeyboardGesture);
        throw std::runtime_error ("typed entry failed");
    }
    catch (const std::runtime_error&)
    {
    }

    EXPECT_EQ (log.count ('b'), 1);
    EXPECT_EQ (log.count ('e'), 1);
    processor.removeListener (&log);
}

//==============================================================================
/** A master (Output Gain) passes its value to a target (Postprocess Output Gain) while a
    switch (Stereo Link) is on. The product's table defines no links; these records do. */
class ParameterLinks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The records are a copy, so the links added below do not reach the shared table, and the
        // fixture is rebuilt for every test.
        records.assign (kParameterInfoTable.begin(), kParameterInfoTable.end());
        records[kParamOutputGain].followEnabled = 1;
        // The master names itself as the source and lists its targets. The switch's record below
        // must list the same target, as it decides when the link is active.
        records[kParamOutputGain].followSource = kParamOutputGain;
        records[kParamOutputGain].followTargets = { kParamPostprocessOutputGain };
        records[kParamLimSatStereoLink].followLinks = { { kParamLimSatStereoLink, { kParamPostprocessOutputGain } } };
    }

    TestProcessor processor;
    std::vector<LMXParameterInfo> records;
};

TEST_F (ParameterLinks, TargetFollowsTheMasterWhileTheSwitchIsOn)
{
    LMXAudioParameter::setUpLinks (processor.parameters, records);
    auto& master = processor.parameter (kParamOutputGain);
    auto& linkSwitch = processor.parameter (kParamLimSatStereoLink);
    auto& target = processor.parameter (kParamPostprocessOutputGain);

    EXPECT_EQ (master.getLinkKind(), LMXMetaParameter::kMasterLink);
    EXPECT_EQ (linkSwitch.getLinkKind(), LMXMetaParameter::kSwitchLink);
    EXPECT_TRUE (master.isMetaParameter());
    // Following here means that the target obeys its own values. It is true while the switch is
    // off and turns false once the master drives the target.
    EXPECT_TRUE (target.isFollowing());
    EXPECT_FLOAT_EQ (target.getPlainValue(), 0.0f);

    // Switch on: the target takes the master's normalised 24/36, which is 10 dB on its own range.
    linkSwitch.setValue (1.0f);
    EXPECT_FALSE (target.isFollowing());
    EXPECT_NEAR (target.getPlainValue(), 10.0f, 1e-4f);

    // The master moves to 6 dB (30/36): the target takes 60 * 30/36 - 30 = 20 dB; its own value is ignored.
    master.setValue (30.0f / 36.0f);
    EXPECT_NEAR (target.getPlainValue(), 20.0f, 1e-4f);
    target.setValue (0.5f);
    EXPECT_NEAR (target.getPlainValue(), 20.0f, 1e-4f);

    // Switch off: the target keeps its value and follows its own again.
    linkSwitch.setValue (0.0f);
    EXPECT_TRUE (target.isFollowing());
    EXPECT_NEAR (target.getPlainValue(), 20.0f, 1e-4f);
    target.setValue (0.5f);
    EXPECT_FLOAT_EQ (target.getPlainValue(), 0.0f);
}

TEST_F (ParameterLinks, ALinkToAMissingParameterThrows)
{
    // Index 18 is one past the last parameter. Setup must refuse it with an exception rather than
    // leave a link pointing at nothing.
    records[kParamOutputGain].followTargets = { 18 };
    EXPECT_THROW (LMXAudioParameter::setUpLinks (processor.parameters, records), std::out_of_range);
}

TEST (LMXAudioParameter, TheProductTableDefinesNoLinks)
{
    TestProcessor processor;
    // The span stops at kNumParameters, so setup sees one record for each parameter. With no links
    // defined, each parameter must keep obeying its own values and stay an ordinary, non-meta
    // parameter.
    LMXAudioParameter::setUpLinks (processor.parameters, std::span<const LMXParameterInfo> (kParameterInfoTable.data(), kNumParameters));

    for (auto* p : processor.parameters)
    {
        EXPECT_EQ (p->getLinkKind(), LMXMetaParameter::kNoLink);
        EXPECT_TRUE (p->isFollowing());
        EXPECT_FALSE (p->isMetaParameter());
    }
}
} // namespace
