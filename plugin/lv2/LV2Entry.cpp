// The LV2 library's two exported entry points; everything else of the library stays hidden.

#include "plugin/lv2/LV2Descriptors.h"

extern "C"
{
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &LV2Descriptors::plugin() : nullptr;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &LV2Descriptors::editor() : nullptr;
}
}
