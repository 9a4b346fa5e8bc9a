#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "product/QVRParameterSpec.h"

/** The ports of the LV2 plug-in, as its description (dsp.ttl) declares them and its binding
    connects them: one place, so that the two cannot disagree.

    The audio ports keep the symbols of the JUCE-wrapped build, which hosts' sessions name. Then
    one input control port per parameter in product order, in plain units, named after the
    parameter ("Filter Freq" -> `filter_freq`); the latency output and the host's enabled and
    free-wheeling inputs; last the two atom ports (MIDI and the transport in, state:StateChanged
    out), both optional for hosts that handle no atoms.

    Threads: any; everything here is constant or computed from what it is given.
*/
namespace LV2PortLayout
{
/** The plug-in's URI, as the JUCE-wrapped builds named it (sessions and presets refer to it),
    and its editor's: the X11 UI, and the same editor in a GTK 3 widget. lilv lists a plug-in's
    UIs in the order of their URIs, and GTK 3 hosts take the first they can embed, which would
    be the X11 UI where that comes first: the GTK 3 UI's URI sorts before the X11 UI's. */
inline constexpr const char* kPluginURI = QVR_LV2_PLUGIN_URI;
inline constexpr const char* kEditorURI = QVR_LV2_PLUGIN_URI ":UI";
inline constexpr const char* kGtk3EditorURI = QVR_LV2_PLUGIN_URI ":Gtk3UI";

inline constexpr uint32_t kAudioIn1 = 0;
inline constexpr uint32_t kAudioIn2 = 1;
inline constexpr uint32_t kAudioOut1 = 2;
inline constexpr uint32_t kAudioOut2 = 3;
inline constexpr uint32_t kFirstParameter = 4;
inline constexpr uint32_t kLatency = kFirstParameter + static_cast<uint32_t> (kNumParameters);
inline constexpr uint32_t kFreeWheeling = kLatency + 1;
inline constexpr uint32_t kEnabled = kLatency + 2;
inline constexpr uint32_t kEventsIn = kLatency + 3;
inline constexpr uint32_t kNotifyOut = kLatency + 4;
inline constexpr uint32_t kNumPorts = kLatency + 5;

/** The smallest atom buffers the plug-in asks hosts for, in bytes (rsz:minimumSize). */
inline constexpr uint32_t kEventsInMinimumSize = 8192;
inline constexpr uint32_t kNotifyOutMinimumSize = 256;

/** The parameter a port stands for; nothing for any other port. */
constexpr std::optional<uint32_t> parameterOfPort (uint32_t port) noexcept
{
    if (port >= kFirstParameter && port < kLatency)
        return port - kFirstParameter;
    return std::nullopt;
}

constexpr uint32_t portOfParameter (uint32_t parameter) noexcept { return kFirstParameter + parameter; }

/** The parameter's name in lower case, every run of characters other than ASCII letters and
    digits made one '_' ("Lim/Sat Threshold" -> "lim_sat_threshold"), without a leading or
    trailing '_'. */
std::string symbolOf (uint32_t parameter);

/** The values a new instance starts at, as the processor gives them to its parameters: the
    default preset's value of each parameter (the table's default where it sets none), limited
    to the range, on the parameter's legal grid. Read from the factory presets file's text
    (LMPresets.json); text that cannot be read gives the table's defaults. The favourite of the
    user's own presets file plays no part: the bundle's description cannot know it. */
std::array<float, kNumParameters> startValues (const std::string& factoryPresetsText);
} // namespace LV2PortLayout
