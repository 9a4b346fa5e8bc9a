#pragma once

/** Where the Standalone's window was stored, as the application hands it to the editor.

    JUCE's Standalone window opens at its stored place, moved as far as the window at the
    stored zoom needs to fit the screen; on a smaller screen than the one it was stored on, the
    editor then opens at a smaller zoom, and the window would stay where the larger one had to
    go. So the application gives its window these two properties (the stored top-left, in the
    desktop's units) before the editor's first frame, and the editor, once it has fitted the
    zoom to the screen, puts the window there, moved only as far as the work area needs.
*/
namespace LMXStoredWindowPlace
{
inline constexpr const char* xProperty = "storedWindowX";
inline constexpr const char* yProperty = "storedWindowY";
} // namespace LMXStoredWindowPlace
