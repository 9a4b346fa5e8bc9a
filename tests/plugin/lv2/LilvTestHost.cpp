// qvr_lv2_lilv_host: a small LV2 host on Debian's lilv (no JUCE in this program: JUCE carries
// a lilv of its own, and the two would meet in one process) that plays a sine wave through the
// built plug-in the way hosts configure it, and prints what came out.
//
// Usage: qvr_lv2_lilv_host [options] <folder holding Fenwa.lv2> <plug-in URI>
//   --set SYMBOL=VALUE     a control port's value before the first run (repeatable)
//   --block N              frames per run (default 512)
//   --max-block N          the maximum block length announced in the options (default: the block)
//   --length-type T        int4 (atom:Int of 4 bytes, default), int8 (atom:Int of 8 bytes),
//                          long (atom:Long), none (no block lengths in the options)
//   --no-bounded           no bufs:boundedBlockLength feature
//   --no-features          no features at all, as lv2apply instantiates
//   --seconds S            how long the sine plays (default 2)
// Prints one line "rms_in_db=<dB> rms_out_db=<dB> latency=<frames>", the RMS over the last second
// of the input and of the output (per channel, the larger), then "controls" lines with each
// input control port's value after the runs. Exit status 0 on success.

#include "LilvHostURIDs.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
using lilv_test_host::map;
using lilv_test_host::unmap;

double toDb (double rms) { return 20.0 * std::log10 (std::max (rms, 1.0e-12)); }

int usage()
{
    std::fprintf (stderr, "usage: qvr_lv2_lilv_host [--set SYM=VAL] [--block N] [--max-block N] [--length-type int4|int8|long|none]"
                          " [--no-bounded] [--no-features] [--seconds S] <folder> <uri>\n");
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    std::map<std::string, float> settings;
    uint32_t block = 512;
    int64_t maxBlock = -1;
    std::string lengthType = "int4";
    bool bounded = true, features = true;
    double seconds = 2.0;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        const auto next = [&] { return i + 1 < argc ? std::string (argv[++i]) : std::string(); };
        if (a == "--set")
        {
            const auto s = next();
            const auto eq = s.find ('=');
            if (eq == std::string::npos)
                return usage();
            settings[s.substr (0, eq)] = std::stof (s.substr (eq + 1));
        }
        else if (a == "--block") block = static_cast<uint32_t> (std::stoul (next()));
        else if (a == "--max-block") maxBlock = std::stoll (next());
        else if (a == "--length-type") lengthType = next();
        else if (a == "--no-bounded") bounded = false;
        else if (a == "--no-features") features = false;
        else if (a == "--seconds") seconds = std::stod (next());
        else rest.push_back (a);
    }
    if (rest.size() != 2 || block == 0)
        return usage();
    if (maxBlock < 0)
        maxBlock = block;

    LilvWorld* world = lilv_world_new();
    const std::string bundlePath = rest[0] + "/Fenwa.lv2/";
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, bundlePath.c_str());
    lilv_world_load_bundle (world, bundle);
    LilvNode* uri = lilv_new_uri (world, rest[1].c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    if (plugin == nullptr)
        return std::fprintf (stderr, "no plug-in <%s> in %s\n", rest[1].c_str(), bundlePath.c_str()), 1;

    const double rate = 48000.0;
    LV2_URID_Map mapFeature { nullptr, map };
    LV2_URID_Unmap unmapFeature { nullptr, unmap };
    const int32_t max32 = static_cast<int32_t> (std::min<int64_t> (maxBlock, INT32_MAX));
    const int64_t max64 = maxBlock;
    std::vector<LV2_Options_Option> options;
    if (lengthType == "int4")
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, map (nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (nullptr, LV2_ATOM__Int), &max32 });
    else if (lengthType == "int8")
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, map (nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof (int64_t), map (nullptr, LV2_ATOM__Int), &max64 });
    else if (lengthType == "long")
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, map (nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof (int64_t), map (nullptr, LV2_ATOM__Long), &max64 });
    else if (lengthType != "none")
        return usage();
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

    LV2_Feature mapF { LV2_URID__map, &mapFeature }, unmapF { LV2_URID__unmap, &unmapFeature };
    LV2_Feature optionsF { LV2_OPTIONS__options, options.data() }, boundedF { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    std::vector<const LV2_Feature*> featureList { &mapF, &unmapF, &optionsF };
    if (bounded)
        featureList.push_back (&boundedF);
    featureList.push_back (nullptr);

    LilvInstance* instance = lilv_plugin_instantiate (plugin, rate, features ? featureList.data() : nullptr);
    if (instance == nullptr)
        return std::fprintf (stderr, "the plug-in did not instantiate\n"), 1;

    // Every port, as its description says: control inputs at their defaults (or the settings),
    // the audio through buffers of one block, atom ports left unconnected.
    const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
    std::vector<float> defaults (numPorts, 0.0f);
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
    LilvNode* inputClass = lilv_new_uri (world, LILV_URI_INPUT_PORT);
    LilvNode* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
    LilvNode* controlClass = lilv_new_uri (world, LILV_URI_CONTROL_PORT);
    std::vector<float> controls (numPorts, 0.0f);
    std::vector<std::vector<float>> audio;
    std::vector<uint32_t> audioIn, audioOut;
    int latencyPort = -1;
    for (uint32_t p = 0; p < numPorts; ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
        const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
        const bool input = lilv_port_is_a (plugin, port, inputClass);
        if (lilv_port_is_a (plugin, port, controlClass))
        {
            controls[p] = std::isnan (defaults[p]) ? 0.0f : defaults[p];
            if (const auto found = settings.find (symbol); found != settings.end())
            {
                controls[p] = found->second;
                settings.erase (found);
            }
            if (! input && symbol == "latency")
                latencyPort = static_cast<int> (p);
            lilv_instance_connect_port (instance, p, &controls[p]);
        }
        else if (lilv_port_is_a (plugin, port, audioClass))
        {
            (input ? audioIn : audioOut).push_back (p);
        }
        else
        {
            lilv_instance_connect_port (instance, p, nullptr);
        }
    }
    if (! settings.empty())
        return std::fprintf (stderr, "no control port %s\n", settings.begin()->first.c_str()), 1;
    audio.assign (audioIn.size() + audioOut.size(), std::vector<float> (block, 0.0f));
    for (size_t i = 0; i < audioIn.size(); ++i)
        lilv_instance_connect_port (instance, audioIn[i], audio[i].data());
    for (size_t i = 0; i < audioOut.size(); ++i)
        lilv_instance_connect_port (instance, audioOut[i], audio[audioIn.size() + i].data());

    lilv_instance_activate (instance);
    const auto totalFrames = static_cast<uint64_t> (seconds * rate);
    const auto measureFrom = totalFrames > static_cast<uint64_t> (rate) ? totalFrames - static_cast<uint64_t> (rate) : 0;
    std::vector<double> sumIn (audioIn.size(), 0.0), sumOut (audioOut.size(), 0.0);
    uint64_t measured = 0;
    for (uint64_t frame = 0; frame < totalFrames; frame += block)
    {
        const auto n = static_cast<uint32_t> (std::min<uint64_t> (block, totalFrames - frame));
        for (size_t c = 0; c < audioIn.size(); ++c)
            for (uint32_t i = 0; i < n; ++i)
                audio[c][i] = static_cast<float> (0.25 * std::sin (2.0 * M_PI * 440.0 * static_cast<double> (frame + i) / rate));
        lilv_instance_run (instance, n);
        for (uint32_t i = 0; i < n; ++i)
        {
            if (frame + i < measureFrom)
                continue;
            for (size_t c = 0; c < audioIn.size(); ++c)
                sumIn[c] += static_cast<double> (audio[c][i]) * audio[c][i];
            for (size_t c = 0; c < audioOut.size(); ++c)
                sumOut[c] += static_cast<double> (audio[audioIn.size() + c][i]) * audio[audioIn.size() + c][i];
            ++measured;
        }
    }
    lilv_instance_deactivate (instance);

    const auto largest = [measured] (const std::vector<double>& sums)
    {
        double most = 0.0;
        for (const auto s : sums)
            most = std::max (most, std::sqrt (s / static_cast<double> (std::max<uint64_t> (measured, 1))));
        return most;
    };
    std::printf ("rms_in_db=%.3f rms_out_db=%.3f latency=%d\n", toDb (largest (sumIn)), toDb (largest (sumOut)),
                 latencyPort >= 0 ? static_cast<int> (controls[static_cast<size_t> (latencyPort)]) : -1);
    for (uint32_t p = 0; p < numPorts; ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
        if (lilv_port_is_a (plugin, port, controlClass) && lilv_port_is_a (plugin, port, inputClass))
            std::printf ("control %s=%g\n", lilv_node_as_string (lilv_port_get_symbol (plugin, port)), static_cast<double> (controls[p]));
    }
    std::fflush (stdout);

    lilv_instance_free (instance);
    for (auto* node : { inputClass, audioClass, controlClass, uri, bundle })
        lilv_node_free (node);
    lilv_world_free (world);
    return 0;
}
