#pragma once

#include <cstdint>

#include "dsp/QVRBlockConfig.h"
#include "dsp/QVRResettable.h"

/** A resettable block that knows the largest block it processes and the rate it runs at.

    Both come from the block configuration it is built with and never change.
*/
class QVRAudioBase : public QVRResettable
{
public:
    explicit QVRAudioBase (const QVRBlockConfig& config)
        : QVRResettable (config.resetter), blockSize (config.blockSize), sampleRate (config.sampleRate) {}

    uint32_t getBlockSize() const noexcept { return blockSize; }
    double getSampleRate() const noexcept { return sampleRate; }

protected:
    uint32_t blockSize;
    double sampleRate;
};

/** A QVRAudioBase that also knows its channel count. */
class QVRAudioBaseM : public QVRAudioBase
{
public:
    explicit QVRAudioBaseM (const QVRBlockConfig& config)
        : QVRAudioBase (config), numChannels (config.numChannels) {}

    uint32_t getNumChannels() const noexcept { return numChannels; }

protected:
    uint32_t numChannels;
};
