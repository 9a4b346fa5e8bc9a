#pragma once

/** Where the Standalone's window was stored, as the application hands it to the editor.

    JUCE's Standalone window opens at its stored place, moved as far as the window at the
    stored zoom needs to fit the screen; on a smaller screen than the one it was stored on, the
    editor then opens at a smaller zoom, and the window would stay where the larger one had to
    go. So the application gives its window these two properties (the stored top-left, in the
    desktop's units) before the editor's first frame, and the editor, once it has fitted the
    zoom to the screen, puts the window there, moved only as far as the work area needs.

    The place the window was moved to for a small screen is not the user's, as the zoom shown
    there is not: the editor gives the window the two "placed" properties, where it put it, and
    when the window is still there as the application closes (the user has not moved it), the
    application stores the stored place again in place of the one JUCE stores, where the window
    is. A place the user moved the window to is stored as JUCE stores it.
*/
namespace LMXStoredWindowPlace
{
inline constexpr const char* xProperty = "storedWindowX";
inline constexpr const char* yProperty = "storedWindowY";
inline constexpr const char* placedXProperty = "placedWindowX";
inline constexpr const char* placedYProperty = "placedWindowY";
} // namespace LMXStoredWindowPlace
