#pragma once

#include <cstdint>
#include <optional>

#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

/** What a host tells the plug-in through LV2's options when it instantiates it: the block
    lengths it will run with, and the sample rate where it says so there too.

    Hosts differ in how they write a number: Ardour and jalv give an atom:Int of 4 bytes,
    Audacity an atom:Int of 8 bytes, others an atom:Long; some give no maximum at all, or no
    options. Every form is read; what is missing stays empty, and the binding chooses a sound
    size of its own. A value that is not positive counts as missing.

    Threads: any; reads only what it is given.
*/
struct LV2HostOptions
{
    std::optional<int64_t> maxBlockLength;
    std::optional<int64_t> nominalBlockLength;
    std::optional<int64_t> minBlockLength;
    std::optional<double> sampleRate;
    /** ui:scaleFactor, for the editor's options. */
    std::optional<float> scaleFactor;

    /** Reads the options array (terminated by an entry whose key is 0); null reads as none. */
    static LV2HostOptions read (const LV2_Options_Option* options, const LV2_URID_Map& map) noexcept;

    /** A number of an atom type this reads (Int or Long of 4 or 8 bytes, Float, Double);
        nothing for any other type or size. */
    static std::optional<double> readNumber (const LV2_Options_Option& option, const LV2_URID_Map& map) noexcept;
};
