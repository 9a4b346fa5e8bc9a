#pragma once

#include <cstdint>
#include <memory>

class QVRResetter;

/** What every building block of an engine is constructed with: the largest block it will be
    asked to process, the rate it runs at, the resetter it registers in, and its channel count.

    An engine makes a handful of these (main, input, mono, stereo, host-rate) that all share the
    engine's resetter, so that one reset reaches every block built from them. A block with inner
    blocks hands them a copy that carries its own resetter instead. A null resetter builds a block
    that nothing resets from outside (the bypass fader's position, the holder's swap fade).

    Also known inside the engine as QVRAbstractDSP::BlockConfig.
*/
struct QVRBlockConfig
{
    uint32_t blockSize = 0;
    double sampleRate = 0.0;
    std::shared_ptr<QVRResetter> resetter;
    uint32_t numChannels = 0;
};
