#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "product/LMXLayoutRect.h"
#include "util/QVRChecked.h"

/** The definition of one meter or graph area of the editor.

    Every sketch looks its own record up by its number at construction: where it sits, what it
    is called in the context menu, which control it lies over and which parameter takes the
    keyboard focus from it.
*/
struct LMXSketchInfo
{
    /** The sketch number; equals its key in the sketch table. */
    int32_t number = 0;
    /** The parameter whose control lies beneath; a sketch with one lets mouse events through to it. */
    QVRChecked<int32_t> boundParameter;
    /** Shown in the editor's context menu. */
    const char* displayName = "";
    const char* identifier = "";
    /** Anchor of the sketch's help in the manual; empty in this product. */
    const char* manualAnchor = "";
    /** The area in the editor's unscaled 622 by 346 space. */
    LMXLayoutRect area;
    /** The sketch shows meter data. */
    uint8_t isMeter = 0;
    std::array<float, 3> lightColour {};
    std::array<float, 3> darkColour {};
    uint8_t inAdvancedPane = 0;
    /** 4: the sketch moves with the advanced pane's offset. */
    int32_t kind = 0;
    std::string auxText;
    /** The parameters the context menu's commands for this sketch apply to. */
    std::vector<uint32_t> linkedParameters;
    int32_t auxIndex = -1;
    std::map<int32_t, int32_t> extras;
    /** The parameter that takes the keyboard focus from this sketch. */
    QVRChecked<int32_t> focusParameter;
};
