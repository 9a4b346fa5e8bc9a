#pragma once

/** Where the Standalone's window was stored, as the application hands it to the editor, and
    the place the editor hands back for the application to store.

    JUCE's Standalone window opens at its stored place, moved as far as the window at the
    stored zoom needs to fit the screen; on a smaller screen than the one it was stored on, the
    editor then opens at a smaller zoom, and the window would stay where the larger one had to
    go. So the application gives its window the two "stored" properties (the stored top-left, in
    the desktop's units) before the editor's first frame, and the editor, once it has fitted the
    zoom to the screen, puts the window there, moved only as far as the work area needs. Every
    size the editor gives the window later (the advanced pane opened, a larger zoom) keeps it on
    the work area in the same way, from where it is.

    A place the window was moved to to stay on the work area is not the user's, as the zoom shown
    on a small screen is not: each time the editor places the window, it gives the window the
    two "placed" properties, where it put it, and the two "users" properties, the place that
    stands for it: the stored place, or the one the editor moved the window from last while the
    user has not moved it since, or else where the user had put it. When the window is still
    where the editor placed it as the application closes (the user has not moved it), the
    application stores the user's place in place of the one JUCE stores, where the window is. A
    place the user moved the window to is stored as JUCE stores it.
*/
namespace LMXStoredWindowPlace
{
inline constexpr const char* xProperty = "storedWindowX";
inline constexpr const char* yProperty = "storedWindowY";
inline constexpr const char* placedXProperty = "placedWindowX";
inline constexpr const char* placedYProperty = "placedWindowY";
inline constexpr const char* usersXProperty = "usersWindowX";
inline constexpr const char* usersYProperty = "usersWindowY";
} // namespace LMXStoredWindowPlace
