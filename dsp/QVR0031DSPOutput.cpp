// The end of the product engine's block and its meter data: the clip stage at -0.01 dB, the
// gain-reduction reading, and the host-rate stage (output gain with the limiter's makeup and
// "Lim/Sat Auto Gain", and in the oversampled engine a second clip stage at the host rate).
//
// Level balance at "Master Mix" 100: with the limiter on, the drive (-threshold dB) and the
// makeup (+threshold dB) cancel for signals below the ceiling, so "Output Gain" alone sets the
// level and limited peaks leave at about threshold - 0.1 dB. "Lim/Sat Auto Gain" at a above the
// threshold (and not -20, which is Off) adds a - threshold dB. "Master Mix" scales drive, makeup
// and "Output Gain" alike.
//
// Meter keys (type, index): (3, 0) the input block, (2, 0) and (2, 1) the side-chain block, (1, 0)
// the block's gain reduction in dB, (3, 1) the output block at the host rate. A write copies at
// most as many frames as the consumer's slot holds (the oversampled engine's blocks are twice
// the host's), and a full queue drops the block and raises the registry's overflow flag.

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

#include "dsp/QVR0031DSP.h"
#include "dsp/QVR0031DSPRules.h"
#include "platform/accelerate/vDSP.h"
#include "product/QVRParameterSpec.h"

using namespace QVR0031DSPRules;

namespace
{
constexpr double kClipLevel = 0.9988493699365049; // -0.01 dB
constexpr float kAutoGainOff = -20.0f;
constexpr MeterKey kInputMeter { 3, 0 };
constexpr MeterKey kSideChainMeter { 2, 0 };
constexpr MeterKey kSideChainMeterSecond { 2, 1 };
constexpr MeterKey kGainReductionMeter { 1, 0 };
constexpr MeterKey kOutputMeter { 3, 1 };
/** Meter blocks carry nothing below 2^-200 (1200 dB below full scale) but as +0: what a filter
    at rest may keep (QVRAbstractDSP::kRestRemnant) stays far below it, so a meter opened after
    a silence reads the same whether or not the holder left silent blocks out. */
constexpr double kMeterSilence = 0x1p-200;

/** Clips every channel of buffer at the clip level into scratch and blends it back by mix (in
    place when the mix has settled at 1). */
void clipAndBlend (QVRChannelBuffer<double>& buffer, QVRChannelBuffer<double>& scratch,
                   const QVREasingFloat<double>& mix, uint32_t n)
{
    if (settledAtZero (mix))
        return;

    const double low = -kClipLevel, high = kClipLevel;
    if (settledAtOne (mix))
    {
        for (uint32_t j = 0; j < buffer.getNumChannels(); ++j)
            vDSP_vclipD (buffer.getChannel (j), 1, &low, &high, buffer.getChannel (j), 1, n);
        return;
    }

    for (uint32_t j = 0; j < buffer.getNumChannels(); ++j)
    {
        vDSP_vclipD (buffer.getChannel (j), 1, &low, &high, scratch.getChannel (j), 1, n);
        blendInto (scratch.getChannel (j), buffer.getChannel (j), mix, n);
    }
}
} // namespace

//==============================================================================
void QVR0031DSP::runClipStage (uint32_t n)
{
    if (changed (kParamLimSatOnOff) || changed (kParamMasterMix))
        clipMix.setTarget ((double) value (kParamLimSatOnOff) * ((double) value (kParamMasterMix) * 0.01), 0.25);
    clipMix.advance (n);
    clipAndBlend (mainBuffer, scratchBuffer, clipMix, n);
}

void QVR0031DSP::reportGainReduction()
{
    const float totalDb = stage1MinGainDb + stage2MinGainDb;
    meterValues[0] = 1.0f - std::exp (0.115129255f * totalDb);
    if (meterMessaging->isRegistered())
        meterMessaging->writeValue (kGainReductionMeter, totalDb);
}

void QVR0031DSP::writeInputMeter (const QVRChannelBuffer<float>& input, uint32_t n)
{
    if (meterMessaging->isRegistered())
        meterMessaging->writeBuffer (kInputMeter, input, n);
}

void QVR0031DSP::writeSilentInputMeters (uint32_t n)
{
    if (! meterMessaging->isRegistered())
        return;

    // What writeInputMeter and writeSideChainMeter write for a block of zeros at rest: an
    // input of +0 (the holder's trimmed input, or in HQ what the up-converter makes of it) and
    // a detector chain whose remnants lie far below the side-chain meter's silence.
    meterMessaging->writeSilentBuffer<float> (kInputMeter, numInputs, n);
    meterMessaging->writeSilentBuffer<double> (kSideChainMeter, meterBuffer.getNumChannels(), n);
    meterMessaging->writeSilentBuffer<double> (kSideChainMeterSecond, meterBuffer.getNumChannels(), n);
}

void QVR0031DSP::writeSilentOutputMeter (uint32_t n)
{
    // The host-rate output, zeros that the meter takes as +0 (the holder's output channels).
    if (meterMessaging->isRegistered())
        meterMessaging->writeSilentBuffer<float> (kOutputMeter, numOutputs, n);
}

void QVR0031DSP::writeSideChainMeter (uint32_t n)
{
    if (! meterMessaging->isRegistered())
        return;

    // The detector chain's output at the input's level: the drive divided out again. Both
    // buffers have the engine's input channels.
    for (uint32_t c = 0; c < meterBuffer.getNumChannels(); ++c)
    {
        double* level = meterBuffer.getChannel (c);
        divideByGain (drive, detectorBuffer.getChannel (c), level, n);
        for (uint32_t i = 0; i < n; ++i)
            level[i] = std::abs (level[i]) < kMeterSilence ? 0.0 : level[i];
    }
    meterMessaging->writeBuffer (kSideChainMeter, meterBuffer, n);
    meterMessaging->writeBuffer (kSideChainMeterSecond, meterBuffer, n);
}

//==============================================================================
void QVR0031DSP::processAtHostRate (QVRChannelBuffer<float>& buffer, uint32_t n)
{
    jassert (n <= hostBlockSize);
    if (n == 0)
        return;

    if (changed (kParamOutputGain) || changed (kParamLimSatThreshold) || changed (kParamLimSatOnOff)
        || changed (kParamLimSatAutoGain) || changed (kParamMasterMix))
    {
        // Makeup for the drive, and Auto Gain's extra above the threshold (in single precision).
        double gainDb = value (kParamOutputGain);
        if (value (kParamLimSatOnOff) == 1.0f)
        {
            gainDb += value (kParamLimSatThreshold);
            if (value (kParamLimSatAutoGain) != kAutoGainOff)
                gainDb += std::max (value (kParamLimSatAutoGain) - value (kParamLimSatThreshold), 0.0f);
        }
        outputGain.setTarget ((double) value (kParamMasterMix) * 0.01 * gainDb, 0.25);
    }

    convertChannels (buffer, mainBuffer, n);

    // The down-converter's filters can overshoot what the internal clip stage left.
    if (oversamplingFactor > 1)
    {
        if (changed (kParamLimSatOnOff) || changed (kParamMasterMix))
            hostClipMix.setTarget ((double) value (kParamLimSatOnOff) * ((double) value (kParamMasterMix) * 0.01), 0.25);
        hostClipMix.advance (n);
        clipAndBlend (mainBuffer, scratchBuffer, hostClipMix, n);
    }

    outputGain.advance (n);
    applyGain (outputGain, mainBuffer, n);

    convertChannels (mainBuffer, buffer, n);
    if (meterMessaging->isRegistered())
    {
        // A float below 2^-126 is a zero, of either sign: the meter takes +0 (the holder's
        // output gets the same treatment).
        for (uint32_t c = 0; c < buffer.getNumChannels(); ++c)
            vQVR_vsAdd (buffer.getChannel (c), 0.0f, buffer.getChannel (c), n);
        meterMessaging->writeBuffer (kOutputMeter, buffer, n);
    }
}
