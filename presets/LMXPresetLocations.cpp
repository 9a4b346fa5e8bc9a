#include "presets/LMXPresetLocations.h"

namespace LMXPresetLocations
{
juce::File getUserPresetsFile()
{
    return juce::File (kUserPresetsPath);
}

juce::File getBundleFolder (const juce::File& pluginBinary)
{
    const auto binaryFolder = pluginBinary.getParentDirectory();
    const auto contents = binaryFolder.getParentDirectory();

    if (contents.getFileName() == "Contents" && contents != binaryFolder)
        return contents.getParentDirectory();

    return binaryFolder;
}

juce::File getFactoryPresetsFile (const juce::File& pluginBinary)
{
    return getBundleFolder (pluginBinary).getChildFile (kFactoryPresetsPath);
}

juce::File getFactoryPresetsFile()
{
    // In a plug-in this is the shared library the host loaded, not the host's executable.
    return getFactoryPresetsFile (juce::File::getSpecialLocation (juce::File::currentApplicationFile));
}
} // namespace LMXPresetLocations
