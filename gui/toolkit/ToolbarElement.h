#pragma once

#include <cstdint>

#include "product/LMXLayoutRect.h"

/** The fixed place of one toolbar element or task button in the editor.

    The toolbars and the task-button column build one button per element and put it at `area`;
    the editor anchors an element's pop-up menu at the top-left corner of `area`.
*/
struct ToolbarElement
{
    /** The element id; equals its key in the element table. */
    int32_t id = 0;
    /** The element's rectangle in the unscaled 622 by 346 editor space. */
    LMXLayoutRect area;
    /** Glyph size of a task button; the toolbars do not read it. */
    int32_t size = 0;
    /** 0 the task buttons in the sidebar, 1 the main toolbar (upper strip), 2 the banner toolbar (lower strip). */
    int32_t row = 0;
};
