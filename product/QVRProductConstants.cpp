/*
 * Builds the two id-keyed maps, toolbar elements and sketches, that initialise the header's
 * constants, and looks sketches up in the second. Both builders run during static initialisation,
 * so they draw only on compile-time constants and local rows. The lookup needs the finished sketch
 * map, so it must not run before that map is built.
 */
#include "product/QVRProductConstants.h"

#include <stdexcept>

std::map<int32_t, ToolbarElement> makeToolbarElementLayout()
{
    std::map<int32_t, ToolbarElement> layout;
    // A repeated id would keep its first entry, because emplace never overwrites. The map iterates
    // by id, so the build order (3, 2, 1, 0, 4, ...) survives only in the array.
    for (const auto& element : kToolbarElements)
        layout.emplace (element.id, element);
    return layout;
}

namespace
{
    // The sketches' control colour, 0, 136, 150 in 8 bits (8/15 and 10/17 exactly), in both themes.
    constexpr float kTealGreen = 8.0f / 15.0f;
    constexpr float kTealBlue = 10.0f / 17.0f;

    LMXSketchInfo makeSketchInfo (int32_t number, QVRChecked<int32_t> boundParameter, const char* displayName,
                                  const char* identifier, LMXLayoutRect area, bool isMeter, float red, float green,
                                  float blue, int32_t kind, int32_t focusParameter)
    {
        LMXSketchInfo info;
        info.number = number;
        info.boundParameter = boundParameter;
        info.displayName = displayName;
        info.identifier = identifier;
        info.manualAnchor = "";
        info.area = area;
        info.isMeter = isMeter ? 1 : 0;
        info.lightColour = { red, green, blue };
        info.darkColour = { red, green, blue };
        info.kind = kind;
        info.focusParameter = QVRChecked<int32_t> (focusParameter);
        return info;
    }
}

std::map<int32_t, LMXSketchInfo> makeSketchNames()
{
    // Index 0 is a real parameter, so the false flag, not the number, has to mark the absence.
    const QVRChecked<int32_t> noParameter (0, false);

    // Areas are x, y, width, height. The Sidebar row spans x 444 to 498 and so fits the sidebar
    // area, 440 to 502.
    const LMXSketchInfo rows[] = {
        // number bound parameter  display name        identifier        area                  meter  colour                     kind focus
        makeSketchInfo (0, 5,           "Mix Indicator",   "MixIndicator",   { 190, 36, 60, 204 }, false, 0, kTealGreen, kTealBlue, 0,   5),
        makeSketchInfo (1, noParameter, "GR History",      "GRHistory",      { 250, 36, 126, 56 }, true,  0, kTealGreen, kTealBlue, 0,   6),
        makeSketchInfo (2, 7,           "Sidechain Meter", "SidechainMeter", { 250, 92, 63, 148 }, true,  0, kTealGreen, kTealBlue, 0,   7),
        makeSketchInfo (3, 9,           "Output Level",    "OutputLevel",    { 376, 36, 64, 204 }, true,  0, kTealGreen, kTealBlue, 0,   9),
        makeSketchInfo (4, noParameter, "Sidebar",         "Sidebar",        { 444, 54, 54, 64 },  false, 1, 1, 1,                  1,   0),
    };

    std::map<int32_t, LMXSketchInfo> sketches;
    for (const auto& row : rows)
        sketches.emplace (row.number, row);
    return sketches;
}

const LMXSketchInfo& getSketchInfo (int32_t number)
{
    const auto found = kSketchNames.find (number);
    if (found == kSketchNames.end())
        throw std::out_of_range ("map::at:  key not found");
    // The reference points into the constant map, so it stays valid until static destruction.
    return found->second;
}
