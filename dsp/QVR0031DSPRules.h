#pragma once

#include <algorithm>
#include <cstdint>

#include "dsp/QVRChannelBuffer.h"
#include "dsp/QVREasingFloat.h"
#include "platform/accelerate/vDSP.h"
#include "vector/QVRVectorFunctions.h"

/** The few rules every step of the product engine follows: how a copy maps channels, how a
    smoother is applied as a gain or a divisor, and how a processed channel is blended back by a
    smoother. Each costs nothing per sample when the smoother has settled on its neutral value.
    Audio thread; nothing allocates.
*/
namespace QVR0031DSPRules
{
/** Calls copy (sourceChannel, destinationChannel) for each channel pair of a copy from S into D
    channels: channel by channel when S equals D; the one source channel into every destination
    channel when S is 1; otherwise the common channels, the others left untouched. */
template <typename Copy>
void forEachMappedChannel (uint32_t sourceChannels, uint32_t destinationChannels, Copy&& copy)
{
    if (sourceChannels == 1)
    {
        for (uint32_t d = 0; d < destinationChannels; ++d)
            copy (0u, d);
        return;
    }
    for (uint32_t c = 0; c < std::min (sourceChannels, destinationChannels); ++c)
        copy (c, c);
}

inline void copyChannels (const QVRChannelBuffer<double>& source, QVRChannelBuffer<double>& destination, uint32_t n)
{
    forEachMappedChannel (source.getNumChannels(), destination.getNumChannels(), [&] (uint32_t s, uint32_t d)
    {
        std::copy_n (source.getChannel (s), n, destination.getChannel (d));
    });
}

inline void convertChannels (const QVRChannelBuffer<float>& source, QVRChannelBuffer<double>& destination, uint32_t n)
{
    forEachMappedChannel (source.getNumChannels(), destination.getNumChannels(), [&] (uint32_t s, uint32_t d)
    {
        vDSP_vspdp (source.getChannel (s), 1, destination.getChannel (d), 1, n);
    });
}

inline void convertChannels (const QVRChannelBuffer<double>& source, QVRChannelBuffer<float>& destination, uint32_t n)
{
    forEachMappedChannel (source.getNumChannels(), destination.getNumChannels(), [&] (uint32_t s, uint32_t d)
    {
        vDSP_vdpsp (source.getChannel (s), 1, destination.getChannel (d), 1, n);
    });
}

/** x[i] *= g[i] while g eases, else x *= g's value unless it is exactly 1. */
inline void applyGain (const QVREasingFloat<double>& gain, double* x, uint32_t n)
{
    if (gain.isEasing())
        vQVR_vMul (gain.getValues(), x, n);
    else if (const double g = gain.getValue(); g != 1.0)
        vQVR_vsMul (x, g, x, n);
}

inline void applyGain (const QVREasingFloat<double>& gain, QVRChannelBuffer<double>& buffer, uint32_t n)
{
    for (uint32_t c = 0; c < buffer.getNumChannels(); ++c)
        applyGain (gain, buffer.getChannel (c), n);
}

/** out[i] = x[i] / g[i] while g eases, else x / g's value, or a plain copy when it is exactly 1. */
inline void divideByGain (const QVREasingFloat<double>& gain, const double* x, double* out, uint32_t n)
{
    if (gain.isEasing())
        vDSP_vdivD (gain.getValues(), 1, x, 1, out, 1, n);
    else if (const double g = gain.getValue(); g != 1.0)
        vDSP_vsdivD (x, 1, &g, out, 1, n);
    else if (out != x)
        std::copy_n (x, n, out);
}

/** Blends the processed channel p into d, which holds the unprocessed signal, by the smoother g:
    d = p g + d (1 - g) while g eases; once settled, 0 leaves d, 1 copies p, any other value v
    gives d + v (p - d). */
inline void blendInto (const double* p, double* d, const QVREasingFloat<double>& g, uint32_t n)
{
    if (g.isEasing())
    {
        vQVR_vCrossfade (p, d, g.getValues(), d, n);
        return;
    }
    const double v = g.getValue();
    if (v == 0.0)
        return;
    if (v == 1.0)
        std::copy_n (p, n, d);
    else
        vDSP_vintbD (d, 1, p, 1, &v, d, 1, n);
}

/** The smoother leaves the signal as it is: settled on exactly 0. */
inline bool settledAtZero (const QVREasingFloat<double>& g)
{
    return ! g.isEasing() && g.getValue() == 0.0;
}

/** The smoother takes the processed signal alone: settled on exactly 1, where blendInto only
    copies it and never reads the unprocessed one. */
inline bool settledAtOne (const QVREasingFloat<double>& g)
{
    return ! g.isEasing() && g.getValue() == 1.0;
}
} // namespace QVR0031DSPRules
