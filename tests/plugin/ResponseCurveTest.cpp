// The processor's response curve for hosts: only the equaliser curve, its ranges, a snapshot
// of the parameter values taken when asked, and values that follow the filter model (worked
// cases at the cut-off, where the model has a closed form).

#include <cmath>
#include <limits>

#include "ProcessorTestSupport.h"
#include "product/QVRParameterValues.h"

namespace
{
using plugin_test::ScopedTemporaryHome;
using CurveType = juce::AudioProcessor::CurveData::Type;

class ResponseCurveTest : public ::testing::Test
{
protected:
    /** Sets a parameter to a plain value. */
    void set (uint32_t index, float plain)
    {
        processor.parameters[index]->setValueNotifyingHost (normaliseParameterValue (index, plain));
    }

    ScopedTemporaryHome home;
    juce::LMXAudioProcessor processor;
};

TEST_F (ResponseCurveTest, OnlyTheEqualiserCurveIsOffered)
{
    for (const auto type : { CurveType::Dynamics, CurveType::GainReduction, CurveType::Unknown })
    {
        const auto curve = processor.getResponseCurve (type);
        EXPECT_FALSE (curve.curve) << (int) type;
        EXPECT_EQ (curve.xRange, juce::Range<float>());
        EXPECT_EQ (curve.yRange, juce::Range<float>());
    }

    const auto eq = processor.getResponseCurve (CurveType::EQ);
    ASSERT_TRUE (eq.curve);
    EXPECT_EQ (eq.xRange, juce::Range<float> (20.0f, 20000.0f));
    EXPECT_EQ (eq.yRange, juce::Range<float> (-18.0f, 18.0f));
    EXPECT_TRUE (eq.xMeterID.isEmpty());
    EXPECT_TRUE (eq.yMeterID.isEmpty());
}

TEST_F (ResponseCurveTest, AtTheCutOffTheSlopeGivesHalfThePowerAndThePeakItsGain)
{
    // Full mix and 18 dB/Oct: order 3. At fc the slope part is 1 / sqrt (2), -3.0103 dB, and a
    // peaking section's magnitude at its centre is its gain (resonance x mix, here 6 dB). In
    // band-pass both sides meet at fc (-6.0206 dB) and the peak's gain is resonance + 3.
    struct Case
    {
        float type;
        float resonance;
        float expected;
    };
    for (const Case& c : { Case { 0, 6, 6.0f - 3.0103f }, Case { 1, 6, 6.0f - 3.0103f }, Case { 2, 6, 9.0f - 6.0206f },
                           Case { 0, 0, -3.0103f }, Case { 3, 6, 0.0f } })
    {
        set (1, c.type);
        set (2, 1000.0f);
        set (3, 18.0f);
        set (4, c.resonance);
        set (5, 100.0f);
        set (10, 100.0f);
        const auto curve = processor.getResponseCurve (CurveType::EQ);
        EXPECT_NEAR (curve.curve (1000.0f), c.expected, 0.005f) << "type " << c.type << ", resonance " << c.resonance;
    }
}

TEST_F (ResponseCurveTest, TheCurveKeepsTheValuesOfTheMomentItWasMadeIn)
{
    set (1, 0.0f);
    set (2, 500.0f);
    set (3, 24.0f);
    set (5, 100.0f);
    set (10, 100.0f);
    const auto curve = processor.getResponseCurve (CurveType::EQ);
    const float before = curve.curve (8000.0f);
    EXPECT_LT (before, -60.0f) << "four octaves above a 24 dB/Oct low-pass";

    set (1, 3.0f);
    EXPECT_EQ (curve.curve (8000.0f), before);
    EXPECT_EQ (processor.getResponseCurve (CurveType::EQ).curve (8000.0f), 0.0f) << "a new curve sees Off";

    // Far beyond the cut-off the slope stops at -96 dB and the result stays within the range.
    set (1, 0.0f);
    set (2, 20.0f);
    set (3, 96.0f);
    const auto steep = processor.getResponseCurve (CurveType::EQ);
    EXPECT_NEAR (steep.curve (20000.0f), -96.0f, 0.1f);
}

TEST_F (ResponseCurveTest, AFrequencyWithNoResponseReadsAsZeroDecibels)
{
    // A steep high-pass with a resonant peak: at a real frequency the curve is far from 0 dB,
    // so a 0 dB answer below can only come from the fallback.
    set (1, 1.0f);
    set (2, 1000.0f);
    set (3, 48.0f);
    set (4, 12.0f);
    set (5, 100.0f);
    set (10, 100.0f);
    const auto curve = processor.getResponseCurve (CurveType::EQ);
    ASSERT_LT (curve.curve (100.0f), -40.0f);

    for (const float frequency : { 0.0f, -0.0f, -5.0f, -20000.0f, std::nanf (""), -std::numeric_limits<float>::infinity() })
        EXPECT_EQ (curve.curve (frequency), 0.0f) << frequency;

    // Beyond every audio rate the answer is still a number within the curve's limits.
    const float far = curve.curve (std::numeric_limits<float>::infinity());
    EXPECT_FALSE (std::isnan (far));
    EXPECT_LE (std::abs (far), 144.0f);
}
} // namespace
