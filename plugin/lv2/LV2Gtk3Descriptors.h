#pragma once

#include <lv2/ui/ui.h>

/** The descriptor of the plug-in's GTK 3 UI (LV2Gtk3EditorUI), in a library of its own that
    links GTK 3 and nothing of the plug-in: hosts that never load GTK 3 never load it, and the
    plug-in, its processor and its editor exist once in the process, in the plug-in's library.

    Instantiating the UI takes the X11 UI from the plug-in's library in the same bundle, which
    the host has loaded to make the instance the UI edits; a library that is not loaded is not
    loaded for it, and an instance the host made from another copy of the library (its
    data-access feature tells) is refused. No exception leaves these functions.
*/
namespace LV2Gtk3Descriptors
{
const LV2UI_Descriptor& editor();
} // namespace LV2Gtk3Descriptors
