#pragma once

#include <stdint.h>

#include <lv2/ui/ui.h>

/** What the plug-in's GTK 3 UI asks the X11 UI it embeds for the window it holds the editor's
    window in: an extension of the X11 UI (its extension_data), the plug-in's own. No host sees
    it.

    The embedder's window shows wherever the editor's does not cover it (around the editor's
    window in a larger widget) and, as X windows do, what it has as its background from the
    moment it is mapped; in the editor's colour it shows as part of the editor.

    Threads: the host's UI thread. */

/** The X11 UI's extension: extension_data (QVR_LV2_UI__editorBackground) gives an
    LV2EditorBackground. */
#define QVR_LV2_UI__editorBackground QVR_LV2_PLUGIN_URI ":editorBackground"

struct LV2EditorBackground
{
    /** The colour the editor shows where its picture is not, now (0xAARRGGBB, alpha 0xFF): its
        theme's background, light or dark. 0 while the view holds no editor. */
    uint32_t (*colour) (LV2UI_Handle ui);
};
