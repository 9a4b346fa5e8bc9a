#pragma once

#include <cstdint>
#include <vector>

#include "dsp/QVRChannelBuffer.h"
#include "dsp/QVRFilterDesign.h"
#include "vector/QVRArray.h"

/** The product filter's displayed response at a fixed set of frequencies, in whole-array
    operations: the trigonometry of every frequency is computed once, so a frame that must
    redraw the curve costs a few vector passes.

    The model is the one `computeFilterResponseDb` evaluates for one frequency (see
    dsp/QVR0031FilterResponse.h): a Butterworth slope part and the peaking section, at 48 kHz.

    Threads: render thread (the product sketch's frame).
*/
class FilterResponseCalculator
{
public:
    /** The tables for n frequencies (Hz); frequencies below 0.1 Hz are raised to it for the
        section's trigonometry. Throws std::bad_alloc when memory cannot be had. */
    FilterResponseCalculator (const float* frequencies, uint32_t n);

    /** The response in dB of the plain values of parameters 0 to 11 at the n frequencies the
        tables were built for (`graphFrequencies` unchanged for the slope part), into outDb;
        scratch holds n values of work space. */
    void compute (const float values[12], const float* graphFrequencies, float* outDb, float* scratch);

    /** Multiplies the magnitudes of the first `sectionCount` sections and adds them in dB to
        outDb. */
    void evaluateSections (float* outDb);

    uint32_t pointCount = 0;
    float sampleRate = 48000.0f;
    QVRArray<float> cosW, cos2W, sinW, sin2W;
    /** The frequencies of the tables while they are built; work space afterwards. */
    QVRArray<float> frequencies;
    QVRChannelBuffer<float> scratch;
    uint32_t sectionCount = 0;
    uint32_t maxSections = 1;
    std::vector<BiquadSection<float>> sections;
};
