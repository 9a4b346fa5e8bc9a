// The GTK 3 UI library's one exported entry point; everything else of the library stays hidden.

#include "plugin/lv2/LV2Gtk3Descriptors.h"

extern "C"
{
LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &LV2Gtk3Descriptors::editor() : nullptr;
}
}
