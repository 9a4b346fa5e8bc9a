#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/toolkit/LMXColorPalette.h"
#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXControlLookAndFeelMethods.h"
#include "gui/toolkit/LMXParagraph.h"
#include "gui/toolkit/LMXTextStyle.h"

class SkCanvas;

namespace juce
{

/** The editor's one look-and-feel.

    JUCE's popup menus, tooltip window and text buttons ask it (as JUCE's default look-and-feel)
    for fonts, sizes and drawing; it measures and draws menu items and tooltips with Skia in the
    framework's fonts. Painters reach its colour palette through their Scaffold's `findColour`;
    the same colours are written into JUCE's colour table for JUCE-side code. The controls ask it
    for their colour.

    Menu and tooltip texts are shaped once and kept in two small first-in first-out caches, so
    JUCE's repeated size queries and repaints of an open menu reuse the layouts.

    Threads: everything runs on the message thread, except the palette, which painters read on
    the render thread (lookups take no lock: the id set never changes, colours are atomics), and
    the scheme and scale, which are atomics.

    The process holds at most one, inside `LMXLookAndFeelWrapper`.
*/
class LMXLookAndFeel : public LookAndFeel_V4,
                       public LMXControlLookAndFeelMethods
{
public:
    //==============================================================================
    /** A cached layout's key: the text and the style fields that change its layout or colour.
        Outline and typeface take no part, so keys that differ only there share an entry. */
    struct LayoutKey
    {
        std::string text;
        LMXTextStyle style;

        /** Text as bytes, then font id, size, colour and justification. */
        bool operator< (const LayoutKey& other) const;
    };

    /** Laid-out paragraphs by key, evicted first in first out once `capacity` is reached: a hit
        does not refresh an entry. Message thread. */
    class LayoutCache
    {
    public:
        explicit LayoutCache (int32_t capacity);

        int32_t getCapacity() const noexcept { return capacity; }
        size_t size() const noexcept { return layouts.size(); }
        bool contains (const std::string& text, const LMXTextStyle& style) const;

    private:
        friend class LMXLookAndFeel;

        int32_t capacity;
        std::deque<LayoutKey> insertionOrder;
        std::map<LayoutKey, LMXParagraph> layouts;
    };

    //==============================================================================
    /** Light colours at 100 %, with every palette colour also set in JUCE's colour table.
        Message thread. */
    LMXLookAndFeel();
    ~LMXLookAndFeel() override;

    //==============================================================================
    /** 1 selects the dark colours, any other value the light ones: replaces the scheme's colours
        in the palette and writes the palette into JUCE's colour table. Message thread. */
    void setColourScheme (int32_t scheme);
    int32_t getColourScheme() const noexcept { return colourScheme.load(); }

    /** The editor window's scale in percent; tooltips are placed in the display area divided
        by it. Message thread (read on any). */
    void setUIScalePercent (int32_t percent) noexcept { uiScalePercent.store (percent); }
    int32_t getUIScalePercent() const noexcept { return uiScalePercent.load(); }

    /** The scheme's colours by colour id. Any thread. */
    const LMXColorPalette& getPalette() const noexcept { return palette; }

    /** The palette colour of an id, or 0 (transparent black) when the palette lacks it. Any thread. */
    uint32_t getPaletteColour (int32_t colourId) const noexcept;

    /** Fills `pairs` with the 9 colours that every scheme shares when `schemeList` is false;
        otherwise with the 14 scheme colours, dark for scheme 1 and light for any other. */
    static void buildColourList (std::vector<LMXColorPalette::Pair>& pairs, int32_t scheme, bool schemeList);

    //==============================================================================
    /** The parameter's light or dark control colour (by the current scheme), each component
        clamped to 0..1 and scaled to a byte, opaque. Throws std::out_of_range above 17. */
    Colour getControlColour (int32_t parameterIndex) const override;

    /** One 0..1 colour component as a byte: 0 at or below 0, 255 at or above 1, else rounded. */
    static uint8 componentToByte (float value) noexcept;

    //==============================================================================
    // JUCE's look-and-feel operations (message thread).
    Font getTextButtonFont (TextButton&, int buttonHeight) override;
    void drawPopupMenuItemWithOptions (Graphics&, const Rectangle<int>& area, bool isHighlighted,
                                       const PopupMenu::Item&, const PopupMenu::Options&) override;
    void getIdealPopupMenuItemSizeWithOptions (const String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const PopupMenu::Options&) override;
    Rectangle<int> getTooltipBounds (const String& tipText, Point<int> screenPos, Rectangle<int> parentArea) override;
    void drawTooltip (Graphics&, const String& text, int width, int height) override;

    //==============================================================================
    // Helpers of the overrides and of the popup-menu components (message thread).

    /** The cached paragraph of (text, style), laid out at a width of 300 on a miss. The
        reference stays valid until the entry is evicted, so use it at once. */
    static LMXParagraph& getCachedTextLayout (LayoutCache& cache, const std::string& text, const LMXTextStyle& style);

    /** Tooltip and menu text: regular text font, size 14, left-justified, in `colour`. */
    static LMXParagraph& layoutTooltipText (LayoutCache& cache, const std::string& text, uint32_t colour);

    /** A menu item's size: 50 x 8 for a separator; else the text's measured size plus
        (34, 4), or (34, 7) for a header, plus 30 in width with an icon or the options' minimum
        width without. The standard height is not used. */
    void getPopupItemSize (const String& text, bool isSeparator, int standardHeight, int& width, int& height,
                           const PopupMenu::Options& options, bool header);

    /** The glyph shown before a well-known menu text (in the symbol font), or empty. */
    static std::string getMenuItemIcon (const std::string& text, bool header);

    /** Draws one menu item: separator, highlight, tick, submenu arrow, icon and text. */
    void drawPopupItem (SkCanvas& canvas, Rectangle<int> area, bool isHighlighted, const PopupMenu::Item& item,
                        const PopupMenu::Options& options, bool header);

    /** Where a tooltip of size (width, height) goes for a pointer at `position` (the tooltip
        window's coordinates): 8 right of and 18 below the pointer, or 8 left of / above it where
        that side would leave the parent area, which is first divided by the UI scale. */
    static Rectangle<int> placeTooltip (int width, int height, Point<int> position, Rectangle<int> parentArea,
                                        int32_t uiScalePercent);

    LayoutCache& getTooltipLayouts() noexcept { return tooltipLayouts; }
    LayoutCache& getMenuLayouts() noexcept { return menuLayouts; }

private:
    /** Writes every palette colour into JUCE's colour table. */
    void copyPaletteToColourTable();

    std::atomic<int32_t> colourScheme { 2 };
    std::atomic<int32_t> uiScalePercent { 100 };
    LayoutCache tooltipLayouts { 2 };
    LayoutCache menuLayouts { 20 };
    LMXColorPalette palette;

    JUCE_DECLARE_NON_COPYABLE (LMXLookAndFeel)
};

//==============================================================================
/** Draws a short text in the symbol font, centred horizontally by its advance and vertically by
    its cap height in the box from `topLeft` to `bottomRight`. For ticks, arrows and icons.
    Any thread that owns the canvas. */
void drawPlainText (SkCanvas& canvas, const std::string& text, uint32_t colour, SkPoint topLeft, SkPoint bottomRight,
                    float size);

//==============================================================================
/** The process-wide holder of the look-and-feel: JUCE's default look-and-feel while it lives.

    Obtained only through `LMXSharedInstance<LMXLookAndFeelWrapper>::get`: the editor and every
    component's Scaffold share one. The last owner can be a render-thread object (a render node
    holding a Scaffold), so the holder releases it on the message thread, where JUCE requires a
    look-and-feel to die.
*/
class LMXLookAndFeelWrapper
{
public:
    static constexpr bool releaseOnMessageThread = true;

    /** Builds the look-and-feel and makes it JUCE's default. Message thread. */
    LMXLookAndFeelWrapper();

    /** Stops being JUCE's default (unless a newer instance already took over), then destroys
        the look-and-feel. Message thread. */
    ~LMXLookAndFeelWrapper();

    LMXLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (LMXLookAndFeelWrapper)
};

} // namespace juce
