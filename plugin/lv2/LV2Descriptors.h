#pragma once

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

/** The plug-in's and its editor's LV2 descriptors: the C entry points that hosts call, each
    forwarding to LV2Plugin or LV2EditorUI and letting no exception out. The library exports
    them through lv2_descriptor and lv2ui_descriptor (LV2Entry.cpp); tests call them here as
    a host would. */
namespace LV2Descriptors
{
const LV2_Descriptor& plugin();
const LV2UI_Descriptor& editor();
} // namespace LV2Descriptors
