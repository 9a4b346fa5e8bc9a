#pragma once

#include <cstdint>

namespace juce
{

/** The framework's own colour ids. They live next to JUCE's colour ids in the look-and-feel's
    palette and in JUCE's colour table, in a range of their own (0x03000000 + n) that no JUCE
    widget uses. Number 10 was retired and stays free, so stored overrides keep their meaning.
*/
enum LMXColourIds : int32_t
{
    /** The preset list's drag insertion line. */
    dropIndicatorColourId = 0x03000001,
    /** The modal viewer's backdrop and the preset dialogs' button row. */
    modalBackdropColourId = 0x03000002,
    /** Glyphs drawn on the modal backdrop, such as the dismiss button. */
    modalGlyphColourId = 0x03000003,
    /** Text of a preset dialog's text field. */
    modalFieldTextColourId = 0x03000004,
    /** The main text colour of widgets and menus. */
    mainTextColourId = 0x03000005,
    /** A neutral shade; kept in the palette for components that ask for it. */
    shadeColourId = 0x03000006,
    /** The selected preset row. */
    selectionColourId = 0x03000007,
    /** Section headers and the preset panel background. */
    panelColourId = 0x03000008,
    /** The preset toolbar background. */
    toolbarColourId = 0x03000009,
    /** The overlay path of the slider painter. */
    controlOverlayColourId = 0x0300000B
};

} // namespace juce
