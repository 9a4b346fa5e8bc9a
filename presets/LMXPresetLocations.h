#pragma once

#include <juce_core/juce_core.h>

/** Where the two preset files live.

    The user presets file sits in the user's Music folder and is shared by all of the maker's
    plug-ins, each under its own top-level key. The factory presets file ships inside the
    plug-in's bundle, at "Contents/Resources/LMPresets.json" below the bundle folder. On Linux
    the bundle folder is found from the plug-in binary:

    - VST3: the binary is "<name>.vst3/Contents/<arch>-linux/<name>.so", so the bundle folder
      is "<name>.vst3" and the file lands in VST3's own "Contents/Resources";
    - LV2: the binary is "<name>.lv2/lib<name>.so" and the bundle folder is "<name>.lv2";
    - Standalone: the folder that holds the executable.

    The build copies the factory file to that place for each format (see
    `qvr_bundle_factory_presets` in presets/CMakeLists.txt).

    Thread: any; nothing here touches a file, except the lookup of the running binary.
*/
namespace LMXPresetLocations
{
/** The user presets file; "~" is the user's home folder. */
inline constexpr const char* kUserPresetsPath = "~/Music/Quaverly/QvrUserPresets.json";

/** The factory presets file, relative to the bundle folder. */
inline constexpr const char* kFactoryPresetsPath = "Contents/Resources/LMPresets.json";

/** The user presets file, with "~" resolved against $HOME as it is now. */
juce::File getUserPresetsFile();

/** The bundle folder of a plug-in binary: the folder holding "Contents" when the binary lies
    in "Contents/<folder>/" (VST3), else the binary's own folder (LV2, Standalone). */
juce::File getBundleFolder (const juce::File& pluginBinary);

/** The factory presets file for a plug-in binary. */
juce::File getFactoryPresetsFile (const juce::File& pluginBinary);

/** The factory presets file of the running plug-in: the binary that holds this code. */
juce::File getFactoryPresetsFile();
} // namespace LMXPresetLocations
