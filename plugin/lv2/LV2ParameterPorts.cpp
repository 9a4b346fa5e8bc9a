#include "plugin/lv2/LV2ParameterPorts.h"

#include <algorithm>

#include "product/QVRParameterValues.h"

LV2ParameterPorts::LV2ParameterPorts (const std::array<float, kNumParameters>& startValues) noexcept
{
    for (uint32_t p = 0; p < kNumParameters; ++p)
    {
        ports[p].seen = startValues[p];
        ports[p].host.store (legalOf (p, startValues[p]));
    }
}

void LV2ParameterPorts::setSampleRate (double rate) noexcept
{
    // A quarter of a second: far longer than any host takes to hand a write to its audio thread,
    // short enough that a host that refuses the write (an automation lane playing) wins soon.
    echoPatience = static_cast<uint64_t> (std::max (1.0, rate * 0.25));
}

float LV2ParameterPorts::legalOf (uint32_t parameter, float raw) noexcept
{
    const auto& spec = kDSPParameterSpecTable[parameter];
    return legaliseParameterValue (parameter, std::clamp (raw, spec.minValue, spec.maxValue));
}

void LV2ParameterPorts::noteWritten (uint32_t parameter, float legal) noexcept
{
    auto& port = ports[parameter];
    port.host.store (legal, std::memory_order_release);
    port.echoSince.store (framesRunShared.load (std::memory_order_acquire), std::memory_order_release);
    port.echo.store (legal, std::memory_order_release);
}

void LV2ParameterPorts::noteRestored (const std::array<float, kNumParameters>& restored,
                                      const std::array<float, kNumParameters>& held) noexcept
{
    for (uint32_t p = 0; p < kNumParameters; ++p)
    {
        ports[p].held.store (held[p], std::memory_order_release);
        ports[p].restored.store (restored[p], std::memory_order_release);
        ports[p].restoredTold.store (restored[p], std::memory_order_release);
    }
    restoreNoted = true;
    restoreSerial.fetch_add (1, std::memory_order_acq_rel);
}

bool LV2ParameterPorts::restoreMarksLive() const noexcept
{
    if (seenRestoreSerialShared.load (std::memory_order_acquire) != restoreSerial.load (std::memory_order_acquire))
        return true;
    return framesRunShared.load (std::memory_order_acquire) - restoreSince.load (std::memory_order_acquire) < echoPatience;
}

bool LV2ParameterPorts::noteHostEvent (uint32_t parameter, float raw, float& legal) noexcept
{
    if (raw != raw)
        return false;
    legal = legalOf (parameter, raw);
    auto& port = ports[parameter];
    if (restoreMarksLive() && takeRestoreMark (port, &Port::restoredTold, legal))
        return false;   // the host tells of the value of the state or preset just restored
    const float echo = port.echo.load (std::memory_order_acquire);
    if (echo == echo && legal == echo)
        return false;   // the host tells of the editor's own write
    if (legal == port.host.load (std::memory_order_acquire))
        return false;   // the value the port held already: hosts tell a new UI every port's value

    // The host's own value, which replaces whatever the editor wrote before it.
    port.echo.store (kNone, std::memory_order_release);
    port.host.store (legal, std::memory_order_release);
    return true;
}
