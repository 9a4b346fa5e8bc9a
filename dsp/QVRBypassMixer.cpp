/*
 * Keeps a copy of each block's unprocessed input, delays it when a delay line exists, and blends
 * it with the processed signal. captureDry has to run before mixWithDry in the same block, since
 * the second reads what the first stored. With a delay line, dryBuffer is mere scratch space
 * between the two calls; without one it carries the block from capture to mix.
 */
#include "dsp/QVRBypassMixer.h"

#include <algorithm>

#include "vector/QVRDispatch.h"

QVRBypassMixer::QVRBypassMixer (uint32_t numChannelsToUse, uint32_t blockSize, double sampleRate, uint32_t maxLatencySamples)
    : numChannels (numChannelsToUse),
      maxLatency (maxLatencySamples),
      dryBuffer (numChannelsToUse, blockSize),
      fader (blockSize, sampleRate)
{
    if (maxLatency > 0)
    {
        dryDelay = std::make_unique<QVRDelay<float>>();
        dryDelay->prepare (numChannels, blockSize, maxLatency);
    }
}

void QVRBypassMixer::captureDry (const QVRChannelBuffer<float>& input, uint32_t numSamples)
{
    if (dryDelay != nullptr && input.getNumChannels() == numChannels)
    {
        dryDelay->write (input, numSamples);
        return;
    }

    // Reached without a delay line or with a differing channel count. The copy applies the channel
    // rule, so a mono input fills both channels of a stereo mixer before the line sees it.
    dryBuffer.copyFrom (input, numSamples);
    if (dryDelay != nullptr)
        dryDelay->write (dryBuffer, numSamples);
}

void QVRBypassMixer::mixWithDry (QVRChannelBuffer<float>& output, uint32_t numSamples, uint32_t delay)
{
    if (fader.isFading())
    {
        if (dryDelay != nullptr)
            dryDelay->read (delay, dryBuffer, numSamples);
        crossfade (output, numSamples);
        return;
    }

    // The output already holds the processed signal, so there is nothing to do.
    if (fader.getCurrent())
        return;

    if (dryDelay != nullptr)
        dryDelay->read (delay, output, numSamples);
    else
        output.copyFrom (dryBuffer, numSamples);
}

void QVRBypassMixer::crossfade (QVRChannelBuffer<float>& output, uint32_t numSamples)
{
    const QVRSIMD& simd = *vQVR_activeSIMD;
    const auto& position = fader.getPosition();

    // g is the share of the state being entered: processed -> dry while current is true.
    const bool toDry = fader.getCurrent();
    // Output channels beyond the common count keep the processed signal.
    const uint32_t channels = std::min (dryBuffer.getNumChannels(), output.getNumChannels());

    if (position.isEasing())
    {
        const float* g = position.getValues();
        for (uint32_t ch = 0; ch < channels; ++ch)
        {
            // out is both the processed source and the destination. Going to dry with g = 0.25
            // gives 0.25 dry + 0.75 processed.
            float* out = output.getChannel (ch);
            const float* dry = dryBuffer.getChannel (ch);
            // vCrossfade (a, b, g) = a g + b - b g
            if (toDry)
                simd.vCrossfade (dry, out, g, out, numSamples);
            else
                simd.vCrossfade (out, dry, g, out, numSamples);
        }
        return;
    }

    // The last block of a crossfade: one constant share for the whole block.
    const float g0 = position.getValue();
    for (uint32_t ch = 0; ch < channels; ++ch)
    {
        float* out = output.getChannel (ch);
        const float* dry = dryBuffer.getChannel (ch);
        const float* entered = toDry ? dry : out;
        const float* left = toDry ? out : dry;

        // Shares of exactly 0 or 1 need no arithmetic: the block is copied from dry, or left alone
        // when the wanted signal is already in out.
        if (g0 == 0.0f)
        {
            if (left != out)
                std::copy (left, left + numSamples, out);
        }
        else if (g0 == 1.0f)
        {
            if (entered != out)
                std::copy (entered, entered + numSamples, out);
        }
        else
        {
            simd.vsMulsMulAdd (entered, g0, left, 1.0f - g0, out, numSamples);
        }
    }
}
